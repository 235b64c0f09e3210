// A variable that controls a for loop and is modified in the loop's braced body (850):
// the variables named by a loop's condition become candidates when the loop is met, and
// each modification inside a body whose condition and increment both name the variable
// reports it once.
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/Builtins.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

using DeclSet = llvm::SmallPtrSet<const clang::Decl *, 4>;

/// The variables that a condition or increment compares or assigns.
void collectConditionVariables(const clang::Expr *e, DeclSet &out) {
  while (e) {
    e = ignoreParenImpCasts(e);
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
      if (!isEffectivelyBooleanType(ref->getDecl()->getType()))
        out.insert(ref->getDecl());
      return;
    }
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
      if (binary->isComparisonOp() || binary->isLogicalOp()) {
        for (const clang::Expr *operand : {binary->getLHS(), binary->getRHS()}) {
          if (binary->isLogicalOp() && llvm::isa<clang::DeclRefExpr>(ignoreParenImpCasts(operand)))
            continue;
          collectConditionVariables(operand, out);
        }
        return;
      }
      if (binary->isAssignmentOp()) {
        e = binary->getLHS();
        continue;
      }
      return;
    }
    if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
      e = subscript->getBase();
      continue;
    }
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
      if (unary->getOpcode() == clang::UO_LNot)
        return;
      e = unary->getSubExpr();
      continue;
    }
    if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(e)) {
      if (isEffectivelyBooleanType(cast->getType()) &&
          !llvm::isa<clang::BinaryOperator>(ignoreParenImpCasts(cast->getSubExpr())))
        return;
      e = cast->getSubExpr();
      continue;
    }
    return;
  }
}

bool namesVariable(const clang::Expr *e, const clang::Decl *v) {
  DeclSet names;
  collectConditionVariables(e, names);
  return names.count(v);
}

/// Whether the statement lies, at any depth, inside the braced body of a for statement
/// whose condition and increment both name the variable.
bool isInBodyOfForControlledBy(const LintASTAnalyzer &analyzer, const clang::Stmt *s, const clang::Decl *v) {
  bool found = false;
  const clang::Stmt *below = nullptr; // the compound statement just passed
  auto visit = [&](const clang::Stmt *parent, const clang::Stmt *child) {
    if (below) {
      const auto *loop = llvm::dyn_cast<clang::ForStmt>(parent);
      if (loop && loop->getBody() == below && loop->getCond() && loop->getInc() &&
          namesVariable(loop->getCond(), v) && namesVariable(loop->getInc(), v)) {
        found = true;
        return true;
      }
    }
    below = llvm::isa<clang::CompoundStmt>(parent) ? parent : nullptr;
    return false;
  };
  if (visitWalkAncestors(analyzer, s, visit, true))
    return found;
  return false;
}

/// Whether the expression stands in the header of a for statement (or forms its unbraced
/// body): the climb through enclosing expressions reaches a for statement.
bool isInForHeader(const LintASTAnalyzer &analyzer, const clang::Stmt *e) {
  bool inHeader = false;
  visitWalkAncestors(analyzer, e, [&](const clang::Stmt *parent, const clang::Stmt *) {
    if (llvm::isa<clang::ForStmt>(parent)) {
      inHeader = true;
      return true;
    }
    return !llvm::isa<clang::Expr>(parent);
  });
  return inHeader;
}

/// The variables an operand designates directly or through the arms of a conditional.
void collectReferencedVariables(const clang::Expr *e, llvm::SmallVectorImpl<const clang::DeclRefExpr *> &out) {
  e = ignoreParenImpCasts(e);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    out.push_back(ref);
  } else if (const auto *cond = llvm::dyn_cast<clang::ConditionalOperator>(e)) {
    collectReferencedVariables(cond->getTrueExpr(), out);
    collectReferencedVariables(cond->getFalseExpr(), out);
  }
}

/// Reports a candidate once and forgets it.
void reportIndexModified(LintASTAnalyzer &analyzer, const clang::Decl *v, clang::SourceLocation loc,
                         const void *node) {
  auto it = analyzer.forIndexCandidates.find(v);
  if (it == analyzer.forIndexCandidates.end())
    return;
  analyzer.diag(loc, node, diag::for_index_modified) << llvm::cast<clang::NamedDecl>(v);
  analyzer.forIndexCandidates.erase(it);
}

/// The modified operand's variables in order, up to the first one outside a body that
/// its loop controls.
/// Whether an operand designates a variable still to be reported: only such an operand
/// needs the climbs through the enclosing statements.
bool namesCandidate(const LintASTAnalyzer &analyzer, const clang::Expr *operand) {
  llvm::SmallVector<const clang::DeclRefExpr *, 2> refs;
  collectReferencedVariables(operand, refs);
  return llvm::any_of(refs, [&](const clang::DeclRefExpr *ref) {
    return analyzer.forIndexCandidates.count(ref->getDecl()) != 0;
  });
}

void checkModifiedOperand(LintASTAnalyzer &analyzer, const clang::Expr *operator_, const clang::Expr *operand) {
  if (analyzer.forIndexCandidates.empty() || !namesCandidate(analyzer, operand) ||
      isInForHeader(analyzer, operator_))
    return;
  llvm::SmallVector<const clang::DeclRefExpr *, 2> refs;
  collectReferencedVariables(operand, refs);
  for (const clang::DeclRefExpr *ref : refs) {
    if (!isInBodyOfForControlledBy(analyzer, operator_, ref->getDecl()))
      return;
    reportIndexModified(analyzer, ref->getDecl(), operator_->getExprLoc(), operator_);
  }
}

/// Whether an argument is an lvalue of a type that is not const, which the callee may modify
/// through a reference. The argument of a C function never is one: it is passed as a value.
bool isModifiableLvalue(const clang::Expr *arg) {
  return arg->isLValue() && !arg->getType().isConstQualified() &&
         !arg->getType().getCanonicalType().isConstQualified();
}

/// Whether the parameter that receives argument `index` of the call is a forwarding
/// reference (`T &&` of the function template's own `T`): it takes lvalues as they are,
/// without saying that it modifies them.
bool bindsForwardingReference(const clang::CallExpr *call, unsigned index) {
  const auto *f = directCalleeOf(call);
  const clang::FunctionDecl *pattern = f ? f->getTemplateInstantiationPattern() : nullptr;
  if (!pattern)
    return false;
  if (llvm::isa<clang::CXXOperatorCallExpr>(call) && llvm::isa<clang::CXXMethodDecl>(f)) {
    if (index == 0)
      return false;
    --index;
  }
  const clang::ParmVarDecl *param = nullptr;
  unsigned k = 0;
  for (const clang::ParmVarDecl *each : pattern->parameters()) {
    if (each->isParameterPack() || k++ == index) {
      param = each;
      break;
    }
  }
  if (!param)
    return false;
  clang::QualType type = param->getType();
  if (const auto *expansion = type->getAs<clang::PackExpansionType>())
    type = expansion->getPattern();
  const auto *reference = type->getAs<clang::RValueReferenceType>();
  if (!reference)
    return false;
  clang::QualType pointee = reference->getPointeeType();
  return !pointee.hasQualifiers() && pointee->getAs<clang::TemplateTypeParmType>();
}

/// Whether the statement modifies the variable: an increment or decrement of it, an
/// assignment to it, or an argument naming it bound to a reference to non-const.
bool modifiesVariable(const clang::Stmt *s, const clang::ValueDecl *v) {
  if (!s)
    return false;
  auto names = [&](const clang::Expr *e) {
    llvm::SmallVector<const clang::DeclRefExpr *, 2> refs;
    collectReferencedVariables(e, refs);
    return llvm::any_of(refs, [&](const clang::DeclRefExpr *ref) { return ref->getDecl() == v; });
  };
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s)) {
    if ((unary->isIncrementDecrementOp() || unary->getOpcode() == clang::UO_AddrOf) && names(unary->getSubExpr()))
      return true;
  } else if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s)) {
    if (binary->isAssignmentOp() && names(binary->getLHS()))
      return true;
  } else if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s)) {
    for (unsigned i = 0; i < call->getNumArgs(); ++i) {
      const clang::Expr *arg = call->getArg(i);
      if (isModifiableLvalue(arg) && !bindsForwardingReference(call, i) && names(arg))
        return true;
    }
  } else if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(s)) {
    return modifiesVariable(lambda->getBody(), v);
  }
  for (const clang::Stmt *child : s->children())
    if (modifiesVariable(child, v))
      return true;
  return false;
}

} // namespace

void CollectForIndexVariables(LintASTAnalyzer &analyzer, const clang::ForStmt *loop) {
  if (!loop->getCond())
    return;
  if (const clang::FunctionDecl *f = analyzer.currentFunction(); f && f->isDependentContext())
    return;
  DeclSet names;
  collectConditionVariables(loop->getCond(), names);
  analyzer.forIndexCandidates.insert(names.begin(), names.end());
}

void CheckForIndexModifiedByUnaryOperator(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (op->isIncrementDecrementOp())
    checkModifiedOperand(analyzer, op, op->getSubExpr());
}

void CheckForIndexModifiedByAssignment(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->isAssignmentOp())
    checkModifiedOperand(analyzer, op, op->getLHS());
}

void CheckForIndexModifiedByCall(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  // Only an argument the callee may modify counts, so the others are not looked into.
  if (analyzer.forIndexCandidates.empty() ||
      llvm::none_of(call->arguments(),
                    [&](const clang::Expr *arg) { return isModifiableLvalue(arg) && namesCandidate(analyzer, arg); }) ||
      isInForHeader(analyzer, call))
    return;
  // std::move and std::forward only name their argument; what receives the result may
  // modify it, and that is the call judged.
  if (unsigned builtin = call->getBuiltinCallee();
      builtin == clang::Builtin::BImove || builtin == clang::Builtin::BIforward)
    return;
  for (unsigned i = 0; i < call->getNumArgs(); ++i) {
    const clang::Expr *arg = call->getArg(i);
    if (!isModifiableLvalue(arg) || bindsForwardingReference(call, i))
      continue;
    llvm::SmallVector<const clang::DeclRefExpr *, 2> refs;
    collectReferencedVariables(arg, refs);
    for (const clang::DeclRefExpr *ref : refs)
      if (isInBodyOfForControlledBy(analyzer, arg, ref->getDecl()))
        reportIndexModified(analyzer, ref->getDecl(), arg->getExprLoc(), arg);
  }
}

void CheckForIndexModifiedByLambda(LintASTAnalyzer &analyzer, const clang::LambdaExpr *lambda) {
  if (analyzer.forIndexCandidates.empty() || isInForHeader(analyzer, lambda))
    return;
  for (const clang::LambdaCapture &capture : lambda->captures()) {
    if (capture.getCaptureKind() != clang::LCK_ByRef || !capture.capturesVariable())
      continue;
    // A capture by reference that the lambda only reads modifies nothing.
    const clang::ValueDecl *v = capture.getCapturedVar();
    if (analyzer.forIndexCandidates.count(v) && isInBodyOfForControlledBy(analyzer, lambda, v) &&
        modifiesVariable(lambda->getBody(), v))
      reportIndexModified(analyzer, v, lambda->getExprLoc(), lambda);
  }
}

} // namespace tarvex
