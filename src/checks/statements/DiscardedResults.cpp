// Expression statements whose top operation does nothing (522) or whose whole evaluation
// does nothing (523), discarded results of
// post-increments and post-decrements (1757 overloaded, 2902 built-in), allocations
// used in pointer arithmetic without being saved (815), and calls whose return value is
// thrown away (534, with the function's declaration as supplemental 891).
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/program/Purity.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/IgnoreExpr.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"

#include <string>
#include <utility>

namespace tarvex {

namespace {

/// The statement on the walk directly above `s` (null for a declaration), and the one
/// above that; false when `s` is not on the walk.
bool walkParents(const LintASTAnalyzer &analyzer, const clang::Stmt *s, const clang::Stmt *&parent,
                 const clang::Stmt *&grandparent) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] != s)
      continue;
    parent = i > 0 ? path[i - 1] : nullptr;
    grandparent = i > 1 && parent ? path[i - 2] : nullptr;
    return true;
  }
  return false;
}

/// Whether `s`, under `parent` and `grandparent` on the walk, stands as a statement and
/// is not the value of a GNU statement expression.
bool standsAsDiscardedStatement(const clang::Stmt *s, const clang::Stmt *parent, const clang::Stmt *grandparent) {
  if (!takesAsStatement(parent, s))
    return false;
  if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(parent))
    if (!block->body_empty() && block->body_back() == s && llvm::isa_and_nonnull<clang::StmtExpr>(grandparent))
      return false;
  return true;
}

/// standsAsDiscardedStatement, remembered: the answer depends on the node and the two
/// statements above it alone, and the checks of one node ask in turn.
bool isDiscardedUnder(LintASTAnalyzer &analyzer, const clang::Stmt *s, const clang::Stmt *parent,
                      const clang::Stmt *grandparent) {
  LintASTAnalyzer::DiscardedStatementAnswer &last = analyzer.lastDiscardedStatement;
  if (last.node != s || last.parent != parent || last.grandparent != grandparent)
    last = {s, parent, grandparent, standsAsDiscardedStatement(s, parent, grandparent)};
  return last.discarded;
}

/// The answer isDiscardedUnder remembered, when it is that of `s` as the node being
/// visited, under the two statements now above it on the walk; null otherwise. The
/// statement checks of one node ask in turn, and after the first the parents need no search.
[[gnu::always_inline]] inline const LintASTAnalyzer::DiscardedStatementAnswer *
rememberedAnswer(const LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  const LintASTAnalyzer::DiscardedStatementAnswer &last = analyzer.lastDiscardedStatement;
  const size_t n = path.size();
  // With a statement as parent, walkParents gives the one above it as grandparent.
  if (last.node == s && n >= 3 && path[n - 1] == s && path[n - 2] && last.parent == path[n - 2] &&
      last.grandparent == path[n - 3])
    return &last;
  return nullptr;
}

/// isDiscardedStatement with its parents looked for on the walk.
[[gnu::noinline]] bool isDiscardedOnWalk(LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  const clang::Stmt *parent = nullptr, *grandparent = nullptr;
  return walkParents(analyzer, s, parent, grandparent) && isDiscardedUnder(analyzer, s, parent, grandparent);
}

/// Whether `s`, met on the walk, stands as a statement and is not the value of a GNU
/// statement expression. The statement checks that ask are never called for an operand of
/// an expression (their slots skip the node below an expression on the walk), so no test
/// of that comes first; for one, the answer would be no all the same.
[[gnu::always_inline]] inline bool isDiscardedStatement(LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  if (const LintASTAnalyzer::DiscardedStatementAnswer *known = rememberedAnswer(analyzer, s))
    return known->discarded;
  return isDiscardedOnWalk(analyzer, s);
}

std::pair<std::string, std::string> describeOperation(const clang::Expr *e) {
  const clang::Expr *x = ignoreParenImpCasts(e);
  using P = std::pair<std::string, std::string>;
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(x))
    return P("operator", clang::UnaryOperator::getOpcodeStr(unary->getOpcode()).str());
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(x))
    return P("operator", binary->getOpcodeStr().str());
  if (const auto *trait = llvm::dyn_cast<clang::UnaryExprOrTypeTraitExpr>(x)) {
    if (trait->getKind() == clang::UETT_SizeOf)
      return P("operator", "sizeof");
    if (trait->getKind() == clang::UETT_AlignOf)
      return P("operator", "alignof");
    return P("", "unclassified expression");
  }
  if (llvm::isa<clang::TypeTraitExpr>(x))
    return P("a", "type trait");
  if (llvm::isa<clang::StringLiteral, clang::IntegerLiteral, clang::ImaginaryLiteral, clang::GNUNullExpr,
                clang::FloatingLiteral, clang::CharacterLiteral, clang::CXXNullPtrLiteralExpr,
                clang::CXXBoolLiteralExpr>(x))
    return P("a", "constant");
  if (llvm::isa<clang::StmtExpr>(x))
    return P("a", "GNU statement expression");
  if (llvm::isa<clang::OffsetOfExpr>(x))
    return P("an", "offsetof expression");
  if (llvm::isa<clang::MemberExpr>(x))
    return P("a", "member expression");
  if (llvm::isa<clang::LambdaExpr>(x))
    return P("a", "lambda expression");
  if (llvm::isa<clang::GenericSelectionExpr>(x))
    return P("a", "generic selection");
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(x))
    return P("symbol reference", ref->getDecl() ? ref->getDecl()->getQualifiedNameAsString() : "unknown");
  if (llvm::isa<clang::CompoundLiteralExpr>(x))
    return P("a", "compound literal");
  if (llvm::isa<clang::CXXStaticCastExpr, clang::CXXReinterpretCastExpr, clang::CXXDynamicCastExpr,
                clang::CXXConstCastExpr, clang::CXXFunctionalCastExpr, clang::CStyleCastExpr>(x))
    return P("a", "cast");
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(x)) {
    const auto *f = directCalleeOf(call);
    return P("function", f ? f->getQualifiedNameAsString() : "unknown");
  }
  if (llvm::isa<clang::CXXTypeidExpr>(x))
    return P("a", "typeid");
  if (llvm::isa<clang::CXXThisExpr>(x))
    return P("a", "this pointer");
  if (const auto *rewritten = llvm::dyn_cast<clang::CXXRewrittenBinaryOperator>(x))
    return P("rewritten operator", rewritten->getOpcodeStr().str());
  if (llvm::isa<clang::ArraySubscriptExpr>(x))
    return P("an", "array subscript");
  if (llvm::isa<clang::AddrLabelExpr>(x))
    return P("an", "address of a label");
  if (llvm::isa<clang::AbstractConditionalOperator>(x))
    return P("a", "conditional operator");
  return P("", "unclassified expression");
}

bool isVolatile(clang::QualType type) {
  return !type.isNull() && (type.isVolatileQualified() || type.getCanonicalType().isVolatileQualified());
}

bool castHasSideEffects(const clang::CastExpr *cast) {
  switch (cast->getCastKind()) {
  case clang::CK_Dynamic:
  case clang::CK_ArrayToPointerDecay:
  case clang::CK_FunctionToPointerDecay:
  case clang::CK_NullToPointer:
  case clang::CK_NullToMemberPointer:
  case clang::CK_BaseToDerivedMemberPointer:
  case clang::CK_DerivedToBaseMemberPointer:
  case clang::CK_MemberPointerToBoolean:
  case clang::CK_ReinterpretMemberPointer:
  case clang::CK_IntegralToPointer:
  case clang::CK_PointerToIntegral:
  case clang::CK_PointerToBoolean:
  case clang::CK_IntegralCast:
  case clang::CK_IntegralToBoolean:
  case clang::CK_IntegralToFloating:
  case clang::CK_FloatingToIntegral:
  case clang::CK_FloatingToBoolean:
  case clang::CK_BooleanToSignedIntegral:
  case clang::CK_FloatingCast:
  case clang::CK_FloatingRealToComplex:
  case clang::CK_FloatingComplexToReal:
  case clang::CK_FloatingComplexToBoolean:
  case clang::CK_FloatingComplexCast:
  case clang::CK_FloatingComplexToIntegralComplex:
  case clang::CK_IntegralRealToComplex:
  case clang::CK_IntegralComplexToReal:
  case clang::CK_IntegralComplexToBoolean:
  case clang::CK_IntegralComplexCast:
  case clang::CK_IntegralComplexToFloatingComplex:
  case clang::CK_BuiltinFnToFnPtr:
    return false;
  case clang::CK_NoOp: {
    const auto *inner = llvm::dyn_cast<clang::ImplicitCastExpr>(cast->getSubExpr());
    return inner && inner->getCastKind() != clang::CK_LValueToRValue;
  }
  default:
    return true;
  }
}

bool isNonConstTarget(clang::QualType pointee) {
  return !pointee.isConstQualified() && !pointee.getCanonicalType().isConstQualified();
}

bool callHasSideEffects(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *f = directCalleeOf(call);
  // A call that never returns transfers control, which is effect enough.
  if (!f || f->isNoReturn())
    return true;
  CheckFunctionCouldBePure(analyzer, f);
  if (isKnownImpure(f))
    return true;
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f); method && method->isInstance()) {
    // A lambda may modify what it captured by reference.
    if (method->getParent()->isLambda())
      for (const clang::LambdaCapture &capture : method->getParent()->captures())
        if (capture.getCaptureKind() == clang::LCK_ByRef || capture.capturesThis())
          return true;
    const auto *prototype = method->getType()->getAs<clang::FunctionProtoType>();
    if (!prototype || !prototype->getMethodQuals().hasConst())
      return true;
  }
  const clang::FunctionDecl *definition = nullptr;
  if (!f->hasWrittenPrototype() && !(f->hasBody(definition) && definition && definition->hasWrittenPrototype()))
    return true;
  unsigned argument = 0;
  // The object argument of a member operator has no parameter.
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f);
      method && method->isInstance() && llvm::isa<clang::CXXOperatorCallExpr>(call))
    argument = 1;
  for (unsigned i = 0; i < f->getNumParams() && argument < call->getNumArgs(); ++i, ++argument) {
    clang::QualType type = f->getParamDecl(i)->getType().getCanonicalType();
    if (const auto *reference = type->getAs<clang::ReferenceType>())
      if (isNonConstTarget(reference->getPointeeType()))
        return true;
    if (const auto *pointer = type->getAs<clang::PointerType>())
      if (!pointer->getPointeeType()->isFunctionType() && isNonConstTarget(pointer->getPointeeType()))
        return true;
  }
  return false;
}

/// The expression inside its parentheses. `__extension__` is an operation of its own here,
/// one with an effect (`Expr::IgnoreParens` would pass it): the C library's macros that
/// update an object in a statement expression, CPU_SET among them, wrap it in one.
const clang::Expr *withoutParentheses(const clang::Expr *e) {
  for (;;) {
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e); unary && unary->getOpcode() == clang::UO_Extension)
      return e;
    const clang::Expr *inner = clang::IgnoreParensSingleStep(const_cast<clang::Expr *>(e));
    if (inner == e)
      return e;
    e = inner;
  }
}

/// Whether the top operation of the expression may have a side effect of its own.
bool operationHasSideEffects(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  while (const auto *cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(e))
    e = cleanups->getSubExpr();
  const clang::Expr *x = withoutParentheses(e);
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(x)) {
    switch (unary->getOpcode()) {
    case clang::UO_Plus: {
      const clang::Expr *operand = ignoreParenImpCasts(unary->getSubExpr());
      return operand->isGLValue() && isVolatile(operand->getType());
    }
    case clang::UO_AddrOf:
    case clang::UO_Deref:
    case clang::UO_Minus:
    case clang::UO_Not:
    case clang::UO_LNot:
      return false;
    default:
      return true;
    }
  }
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(x))
    return !ref->getDecl() || isVolatile(ref->getDecl()->getType());
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(x))
    return cast->getCastKind() == clang::CK_LValueToRValue && isVolatile(cast->getSubExpr()->getType());
  if (llvm::isa<clang::CXXStaticCastExpr, clang::CXXReinterpretCastExpr, clang::CXXDynamicCastExpr,
                clang::CXXConstCastExpr, clang::CXXFunctionalCastExpr, clang::CStyleCastExpr>(x))
    return castHasSideEffects(llvm::cast<clang::CastExpr>(x));
  if (llvm::isa<clang::CXXMemberCallExpr, clang::CXXOperatorCallExpr, clang::UserDefinedLiteral,
                clang::CUDAKernelCallExpr>(x) ||
      x->getStmtClass() == clang::Stmt::CallExprClass)
    return callHasSideEffects(analyzer, llvm::cast<clang::CallExpr>(x));
  if (x->getStmtClass() == clang::Stmt::BinaryOperatorClass) {
    const auto *binary = llvm::cast<clang::BinaryOperator>(x);
    return binary->isCommaOp() || binary->isAssignmentOp();
  }
  if (llvm::isa<clang::UnaryExprOrTypeTraitExpr, clang::StringLiteral, clang::StmtExpr, clang::IntegerLiteral,
                clang::ImaginaryLiteral, clang::GNUNullExpr, clang::FloatingLiteral, clang::CompoundLiteralExpr,
                clang::CharacterLiteral, clang::CXXNullPtrLiteralExpr, clang::CXXBoolLiteralExpr,
                clang::ArraySubscriptExpr>(x))
    return false;
  return true;
}

/// Whether the expression's value is thrown away: it stands in a block, is a for
/// statement's increment, or the left operand of a comma (or the right one of a comma
/// that is itself discarded); parentheses and the implicit wrappers of temporaries are
/// looked through.
bool isDiscardedResult(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  bool discarded = false;
  visitWalkAncestors(analyzer, e, [&](const clang::Stmt *parent, const clang::Stmt *child) {
    if (llvm::isa<clang::CompoundStmt>(parent)) {
      discarded = true;
      return true;
    }
    if (const auto *loop = llvm::dyn_cast<clang::ForStmt>(parent)) {
      discarded = loop->getInc() == child;
      return true;
    }
    if (const auto *comma = llvm::dyn_cast<clang::BinaryOperator>(parent); comma && comma->isCommaOp()) {
      if (comma->getLHS() == child) {
        discarded = true;
        return true;
      }
      return false;
    }
    return !llvm::isa<clang::ParenExpr, clang::ExprWithCleanups, clang::CXXBindTemporaryExpr,
                       clang::MaterializeTemporaryExpr>(parent);
  });
  return discarded;
}

} // namespace

namespace {

/// Whether `s` is an expression of known type and value, free of errors, that stands as a
/// statement: the few nodes the statement checks look at further.
[[gnu::always_inline]] inline bool isCheckedStatement(LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  const auto *e = llvm::dyn_cast<clang::Expr>(s);
  return e && !e->isTypeDependent() && !e->isValueDependent() && !e->containsErrors() &&
         isDiscardedStatement(analyzer, s);
}

// The statement checks proper, out of line: the test above, met by every node of the walk,
// stays in their entry points.
[[gnu::noinline]] void checkHighestOperation(LintASTAnalyzer &analyzer, const clang::Expr *e);
[[gnu::noinline]] void checkStatementEffect(LintASTAnalyzer &analyzer, const clang::Expr *e);

} // namespace

void CheckHighestOperationSideEffects(LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  if (isCheckedStatement(analyzer, s))
    checkHighestOperation(analyzer, llvm::cast<clang::Expr>(s));
}

void CheckStatementSideEffects(LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  if (isCheckedStatement(analyzer, s))
    checkStatementEffect(analyzer, llvm::cast<clang::Expr>(s));
}

namespace {

void checkHighestOperation(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  const clang::Expr *x = e;
  while (const auto *cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(x))
    x = cleanups->getSubExpr();
  x = withoutParentheses(x);
  const char *rewrittenSpelling = nullptr;
  std::string rewrittenName;
  if (const auto *rewritten = llvm::dyn_cast<clang::CXXRewrittenBinaryOperator>(x)) {
    clang::BinaryOperatorKind op = rewritten->getOpcode();
    rewrittenName = rewritten->getOpcodeStr().str();
    rewrittenSpelling = rewrittenName.c_str();
    const clang::Expr *y = rewritten->getSemanticForm();
    while (const auto *cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(y))
      y = cleanups->getSubExpr();
    y = y->IgnoreParens();
    if (op == clang::BO_NE) {
      if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(y))
        y = unary->getSubExpr();
    } else if (op == clang::BO_LT || op == clang::BO_GT || op == clang::BO_LE || op == clang::BO_GE) {
      llvm::SmallVector<const clang::Expr *, 2> operands;
      if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(y))
        operands = {binary->getLHS(), binary->getRHS()};
      else if (const auto *call = llvm::dyn_cast<clang::CXXOperatorCallExpr>(y))
        operands.append(call->arg_begin(), call->arg_end());
      for (const clang::Expr *o : operands) {
        if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(o);
            cast && cast->getCastKind() == clang::CK_UserDefinedConversion) {
          o = cast->getSubExpr();
          if (operationHasSideEffects(analyzer, o))
            return;
          if (const auto *member = llvm::dyn_cast<clang::CXXMemberCallExpr>(o))
            o = member->getImplicitObjectArgument()->IgnoreImplicit();
        }
        if (operationHasSideEffects(analyzer, o))
          return;
      }
    }
    x = y;
  }
  if (operationHasSideEffects(analyzer, x))
    return;
  auto [kind, name] = describeOperation(x);
  if (rewrittenSpelling) {
    kind = "rewritten operator";
    name = rewrittenSpelling;
  }
  analyzer.diag(x->getExprLoc(), x, diag::highest_op_no_side_effects) << kind << name;
}

/// A cast to void says the value is dropped on purpose, unless what it drops is void; so
/// does a comma whose operands all are such casts (`(void)a, (void)b;`).
bool isDroppedOnPurpose(const clang::Expr *e) {
  while (const auto *cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(e))
    e = cleanups->getSubExpr();
  e = e->IgnoreParens();
  if (const auto *comma = llvm::dyn_cast<clang::BinaryOperator>(e); comma && comma->isCommaOp())
    return isDroppedOnPurpose(comma->getLHS()) && isDroppedOnPurpose(comma->getRHS());
  const auto *toVoid = llvm::dyn_cast<clang::ExplicitCastExpr>(e);
  return toVoid && toVoid->getType()->isVoidType() && !toVoid->IgnoreParenCasts()->getType()->isVoidType();
}

void checkStatementEffect(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  if (isDroppedOnPurpose(e))
    return;
  if (analyzer.sideEffects().hasAnySideEffect(e, walkInsideAsm(analyzer)))
    return;
  auto [kind, name] = describeOperation(e);
  analyzer.diag(e->getBeginLoc(), e, diag::complete_statement_has_no_side_effects) << kind << name;
}

} // namespace

void CheckDiscardedMemberPostIncDec(LintASTAnalyzer &analyzer, const clang::CXXOperatorCallExpr *call) {
  if (call->isTypeDependent() || call->isValueDependent() || !analyzer.instantiationStack.empty())
    return;
  clang::OverloadedOperatorKind op = call->getOperator();
  if ((op != clang::OO_PlusPlus && op != clang::OO_MinusMinus) || call->getNumArgs() < 2)
    return;
  if (!call->getArg(call->getNumArgs() - 1)->getType()->isSignedIntegerType())
    return;
  if (!isDiscardedResult(analyzer, call))
    return;
  analyzer.diag(call->getExprLoc(), call, diag::discard_post_inc_dec)
      << (op == clang::OO_PlusPlus ? "increment" : "decrement");
}

void CheckDiscardedPostIncDec(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (op->getOpcode() != clang::UO_PostInc && op->getOpcode() != clang::UO_PostDec)
    return;
  if (!isDiscardedResult(analyzer, op))
    return;
  analyzer.diag(op->getOperatorLoc(), op, diag::post_inc_dec_non_class)
      << (op->getOpcode() == clang::UO_PostInc ? "increment" : "decrement");
}

namespace {

void reportUnsavedPointerArithmetic(LintASTAnalyzer &analyzer, const clang::Expr *operand, const clang::Expr *node) {
  const clang::Expr *p = operand->IgnoreParenCasts();
  bool allocation = llvm::isa<clang::CXXNewExpr>(p);
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(p)) {
    const auto *f = directCalleeOf(call);
    const FunctionSemantics *semantics = f ? analyzer.semanticsOf(f) : nullptr;
    allocation = semantics && (semantics->functionKind == FunctionKind_calloc ||
                               semantics->functionKind == FunctionKind_malloc ||
                               semantics->functionKind == FunctionKind_new ||
                               semantics->functionKind == FunctionKind_newarray);
  }
  if (allocation)
    analyzer.diag(node->getExprLoc(), node, diag::arithmetic_modification_of_alloc) << p->getSourceRange();
}

} // namespace

void CheckUnsavedPointerArithmeticBinary(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() == clang::BO_Assign)
    return;
  reportUnsavedPointerArithmetic(analyzer, op->getLHS(), op);
  reportUnsavedPointerArithmetic(analyzer, op->getRHS(), op);
}

void CheckUnsavedPointerArithmeticSubscript(LintASTAnalyzer &analyzer, const clang::ArraySubscriptExpr *s) {
  reportUnsavedPointerArithmetic(analyzer, s->getBase(), s);
}

namespace {

/// A call whose value a statement, a clause of a for or the left operand of a comma
/// throws away: the full-expression and temporary wrappers and no-op casts around it
/// are looked through.
const clang::CallExpr *discardedCall(const clang::Expr *e) {
  while (true) {
    if (const auto *cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(e))
      e = cleanups->getSubExpr();
    else if (const auto *bind = llvm::dyn_cast<clang::CXXBindTemporaryExpr>(e))
      e = bind->getSubExpr();
    else if (const auto *materialize = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(e))
      e = materialize->getSubExpr();
    else if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(e))
      e = paren->getSubExpr();
    else if (const auto *comma = llvm::dyn_cast<clang::BinaryOperator>(e); comma && comma->getOpcode() == clang::BO_Comma)
      e = comma->getRHS();
    else if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
             cast && (cast->getCastKind() == clang::CK_NoOp || cast->getCastKind() == clang::CK_ConstructorConversion ||
                      cast->getCastKind() == clang::CK_LValueToRValue))
      e = cast->getSubExpr();
    else
      break;
  }
  return llvm::dyn_cast<clang::CallExpr>(e);
}

bool isAssignmentOperator(clang::OverloadedOperatorKind op) {
  switch (op) {
  case clang::OO_Equal: case clang::OO_PlusEqual: case clang::OO_MinusEqual: case clang::OO_StarEqual:
  case clang::OO_SlashEqual: case clang::OO_PercentEqual: case clang::OO_CaretEqual: case clang::OO_AmpEqual:
  case clang::OO_PipeEqual: case clang::OO_LessLessEqual: case clang::OO_GreaterGreaterEqual:
    return true;
  default:
    return false;
  }
}

void checkIgnoredReturnValue(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  if (e->isTypeDependent() || e->containsErrors())
    return;
  const clang::CallExpr *call = discardedCall(e);
  if (!call || call->getType()->isVoidType())
    return;
  const auto *fd = directCalleeOf(call);
  if (!fd || fd->isImplicit() || !fd->hasPrototype())
    return;
  clang::QualType result = fd->getReturnType();
  if (result->isVoidType())
    return;
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(fd)) {
    if (method->isCopyAssignmentOperator() || method->isMoveAssignmentOperator())
      return;
    // A member returning a reference to its own class gives back the object it was
    // called on (`s.append(t)`, a fluent builder): nothing is lost.
    if (const auto *reference = result->getAs<clang::LValueReferenceType>(); reference && method->isInstance())
      if (const clang::CXXRecordDecl *returned = reference->getPointeeType()->getAsCXXRecordDecl())
        if (returned->getCanonicalDecl() == method->getParent()->getCanonicalDecl())
          return;
  }
  if (const auto *op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(call)) {
    if (isAssignmentOperator(op->getOperator()))
      return;
    // A discarded member post-increment or post-decrement has its own message.
    if ((op->getOperator() == clang::OO_PlusPlus || op->getOperator() == clang::OO_MinusMinus) &&
        op->getNumArgs() == 2)
      return;
    if (result->isReferenceType() && !result.isConstQualified())
      return;
  }
  analyzer.diagNaming(call->getCallee()->getExprLoc(), call, diag::ignoring_return_value, fd);
  analyzer.diagAtLocation(fd->getLocation(), diag::note_declared_at);
}

} // namespace

void CheckIgnoredReturnValue(LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  const auto *e = llvm::dyn_cast<clang::Expr>(s);
  // The slot skips an operand, whose parent is an expression: neither a for statement nor
  // a statement's place.
  if (!e)
    return;
  const clang::Stmt *parent = nullptr, *grandparent = nullptr;
  if (const LintASTAnalyzer::DiscardedStatementAnswer *known = rememberedAnswer(analyzer, s)) {
    parent = known->parent;
    grandparent = known->grandparent;
  } else if (!walkParents(analyzer, s, parent, grandparent)) {
    return;
  }
  if (const auto *loop = llvm::dyn_cast_or_null<clang::ForStmt>(parent)) {
    if (loop->getInit() != s && loop->getInc() != s)
      return;
  } else if (!isDiscardedUnder(analyzer, s, parent, grandparent)) {
    return;
  }
  checkIgnoredReturnValue(analyzer, e);
}

void CheckIgnoredCommaOperand(LintASTAnalyzer &analyzer, const clang::BinaryOperator *comma) {
  if (comma->getOpcode() == clang::BO_Comma)
    checkIgnoredReturnValue(analyzer, comma->getLHS());
}

} // namespace tarvex
