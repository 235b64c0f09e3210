// Assignments as the false branch of ?: (1563), copy assignment in abstract classes
// (9151), binary operators returning references (1747), semicolons right after function
// bodies (1902), repeated access specifiers (1736), indirection through decayed arrays
// (663), addresses of functions and arrays (546, 545), addresses of static locals not
// explicitly initialized passed as pointers to const (738), arrays decaying in call
// arguments (9132), structures passed through an ellipsis (437), and the argument
// semantics pod and noliteral (1415, 2960, 2460); values that are neither literals nor
// Boolean returned as or passed for a bool (977).
#include "ast/AncestorSearch.h"
#include "ast/DeclUsageInfo.h"
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "checks/expressions/BooleanValues.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Lex/Lexer.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/raw_ostream.h"
#include "ast/ExpressionServices.h"
#include "contexts/LintContextManager.h"
#include "exprs/SideEffects.h"
#include "options/LintContext.h"
#include "strong/StrongTypeOf.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Type.h"
#include "clang/AST/Attr.h"

namespace tarvex {

// Only implicit casts are removed from the false branch, so parentheses mark the assignment as
// deliberate: `c ? a : b = 1` is reported, `c ? a : (b = 1)` is not. Compound assignments such as
// `+=` count too; an overloaded `operator=` is a call node, not a BinaryOperator, and does not
// match.
void CheckAssignInTernaryFalse(LintASTAnalyzer &analyzer, const clang::ConditionalOperator *e) {
  const clang::Expr *otherwise = e->getFalseExpr()->IgnoreImpCasts();
  const auto *b = llvm::dyn_cast<clang::BinaryOperator>(otherwise);
  if (b && b->isAssignmentOp())
    analyzer.diag(e->getCond()->getBeginLoc(), e, diag::assign_in_ternary_false) << otherwise->getSourceRange();
}

void CheckCopyAssignmentOpInAbstractClass(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // An operator the class explicitly defaults is not implicit, so it passes this test and can
  // still be reported.
  if (!m->isCopyAssignmentOperator() || m->isImplicit())
    return;
  const clang::CXXRecordDecl *c = m->getParent();
  // The definition must be known to exist before isAbstract() is asked, because that answer is
  // stored with the definition. A deleted, protected or private operator cannot be called by
  // outside code through a base reference, so those are left out.
  if (!c->hasDefinition() || !c->isAbstract() || m->isDeleted() || m->getAccess() != clang::AS_public)
    return;
  analyzer.diag(m->getLocation(), m, diag::copy_assignment_op_in_abstract_class)
      << static_cast<const clang::NamedDecl *>(c) << m;
}

void CheckBinaryOperatorReturnsRef(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  // Testing the first declaration only keeps a later redeclaration or an out-of-class definition
  // from repeating the message.
  if (!f->isFirstDecl())
    return;
  // Compound assignments, comparisons and shifts fall to the default: `a += b`, for one,
  // customarily returns a reference to its left operand.
  switch (f->getOverloadedOperator()) {
  case clang::OO_Plus: case clang::OO_Minus: case clang::OO_Star: case clang::OO_Slash:
  case clang::OO_Percent: case clang::OO_Caret: case clang::OO_Amp: case clang::OO_Pipe:
  case clang::OO_AmpAmp: case clang::OO_PipePipe:
    break;
  default:
    return;
  }
  if (!f->getReturnType()->isReferenceType())
    return;
  const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(f);
  // `+`, `-`, `*` and `&` also have unary forms, so the parameters are counted. A non-static
  // member has its left operand as the object: one parameter means binary and none means unary. A
  // free operator needs two, so `operator-(T)` with a single parameter drops out here.
  bool binary = m && !m->isStatic() ? f->getNumParams() == 1 : f->getNumParams() == 2;
  if (binary)
    analyzer.diag(f->getLocation(), f, diag::binary_operator_returns_ref)
        << f << f->getReturnType() << f->getReturnTypeSourceRange();
}

void CheckSemicolonAfterFunctionDefinition(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  // The check reads source text, so it needs a body that is written out. A template instantiation
  // shares the braces of its pattern and would report the same semicolon again.
  if (!f->doesThisDeclarationHaveABody() || f->isImplicit() || f->isDefaulted() || f->isDeleted() ||
      f->isTemplateInstantiation())
    return;
  // The semicolon after a lambda's body, as in `auto f = [] {};`, ends the surrounding statement
  // and is required.
  if (const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(f); m && m->getParent()->isLambda())
    return;
  clang::SourceManager &sm = *analyzer.sourceManager;
  const clang::LangOptions &lang = analyzer.astContext->getLangOpts();
  clang::SourceLocation after = clang::Lexer::getLocForEndOfToken(f->getBodyRBrace(), 0, sm, lang);
  clang::Token token;
  // getRawToken returns true on failure, and with white space not ignored a blank at the location
  // is a failure. So `void f() {};` is reported, while `void f() {} ;` is not. The location must
  // be tested first, since none may be available when the brace comes from a macro.
  if (after.isInvalid() || clang::Lexer::getRawToken(after, token, sm, lang, /*IgnoreWhiteSpace=*/false))
    return;
  if (token.is(clang::tok::semi))
    analyzer.diagAtLocation(after, diag::func_def_semi);
}

void CheckRedundantAccess(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  // Implicit instantiations repeat the access specifiers of their template, so only the written
  // class is looked at.
  if (!c->isThisDeclarationADefinition() || !analyzer.instantiationStack.empty() ||
      c->getTemplateSpecializationKind() == clang::TSK_ImplicitInstantiation)
    return;
  // The last specifier seen, whatever members stand between. It starts null, so a first `private:`
  // that merely restates the default access of a class is not reported.
  const clang::AccessSpecDecl *previous = nullptr;
  for (const clang::Decl *d : c->decls()) {
    const auto *spec = llvm::dyn_cast<clang::AccessSpecDecl>(d);
    if (!spec)
      continue;
    if (previous && previous->getAccess() == spec->getAccess()) {
      analyzer.diag(spec->getBeginLoc(), spec, diag::redundant_access) << accessSpecifierName(spec->getAccess());
      analyzer.diag(previous->getBeginLoc(), previous, diag::note_previous_use);
    }
    // Advances after a report as well: of three `public:` in a row, the third is compared with the
    // second, and its note points there.
    previous = spec;
  }
}

// In `a->x` with an array `a`, the base of the member expression is the implicit conversion of the
// array to a pointer. Array parameters are already pointers by type and have no such conversion,
// so they are not reported.
void CheckIndirectThroughArray(LintASTAnalyzer &analyzer, const clang::MemberExpr *e) {
  const auto *decay = llvm::dyn_cast<clang::ImplicitCastExpr>(e->getBase());
  if (!decay || decay->getCastKind() != clang::CK_ArrayToPointerDecay)
    return;
  // Null for an array without a constant bound, which is therefore reported. An array of one
  // element is exempt: `T a[1]` has no other element that `a->x` could be confused with.
  const clang::ConstantArrayType *array = analyzer.astContext->getAsConstantArrayType(decay->getSubExpr()->getType());
  if (array && array->getSize() == 1)
    return;
  analyzer.diag(e->getBeginLoc(), e, diag::indirect_through_array);
}

void CheckAddrOfFunc(LintASTAnalyzer &analyzer, const clang::UnaryOperator *e) {
  // Forming a member pointer, `&S::f`, requires the `&`; for an ordinary function name in C the
  // operator adds nothing, since the name converts to a pointer by itself.
  if (analyzer.astContext->getLangOpts().CPlusPlus || e->getOpcode() != clang::UO_AddrOf ||
      e->getType()->isMemberPointerType())
    return;
  if (ignoreParenImpCasts(e->getSubExpr())->getType()->isFunctionType())
    analyzer.diag(e->getOperatorLoc(), e, diag::addr_of_func);
}

void CheckAddrOfArray(LintASTAnalyzer &analyzer, const clang::UnaryOperator *e) {
  if (e->getOpcode() != clang::UO_AddrOf)
    return;
  // The type of the operand is tested, not that of the whole expression: for `int a[4]`, `&a` is a
  // pointer to an array. The canonical type below makes a typedef of an array count as well.
  clang::QualType type = ignoreParenImpCasts(e->getSubExpr())->getType();
  if (!type.getCanonicalType()->isArrayType())
    return;
  // A va_list is an array only by the target's choice (x86-64 makes it one element of
  // __va_list_tag); taking its address is how a va_list is handed to another function.
  if (analyzer.astContext->hasSameUnqualifiedType(type, analyzer.astContext->getBuiltinVaListType()))
    return;
  analyzer.diag(e->getOperatorLoc(), e, diag::addr_of_array);
}

namespace {

/// The function a call calls, and the index of its first argument that matches the first
/// parameter (1 for a member operator's object operand, else 0).
const clang::FunctionDecl *calledFunction(const clang::CallExpr *call, unsigned &firstArgument) {
  // May return null, as for a call through a pointer; firstArgument is then 0 and callers must
  // stop on the null function.
  const auto *f = call->getCallee() ? directCalleeOf(call) : nullptr;
  // An operator call lists the object among its arguments. For `obj(5)` with a member
  // `operator()(int)` the arguments are obj and 5, so parameter 0 belongs to argument 1. An
  // ordinary member call `obj.f(5)` keeps the object apart and starts at 0.
  firstArgument = f && llvm::isa<clang::CXXOperatorCallExpr>(call) && llvm::isa<clang::CXXMethodDecl>(f) &&
                          !llvm::cast<clang::CXXMethodDecl>(f)->isStatic()
                      ? 1
                      : 0;
  return f;
}

} // namespace

void CheckNonLiteralNonBooleanReturn(LintASTAnalyzer &analyzer, const clang::ReturnStmt *s) {
  const clang::Expr *value = s->getRetValue();
  // The returned expression already includes the conversion to the function's return type, so
  // `return n;` with an int n in a bool function is Boolean here. Dependent values have no final
  // type yet and are skipped.
  if (!value || value->isTypeDependent() || value->isValueDependent() || value->getType()->isDependentType() ||
      !value->getType()->isBooleanType())
    return;
  reportNonLiteralNonBoolean(analyzer, value, "return value", s->getReturnLoc());
}

void CheckNonLiteralNonBooleanArgument(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  unsigned first = 0;
  const clang::FunctionDecl *f = calledFunction(call, first);
  if (!f)
    return;
  // Parameter i pairs with argument first + i, and the loop ends with the shorter list, so
  // arguments matched to an ellipsis are never looked at.
  for (unsigned i = 0; first + i < call->getNumArgs() && i < f->getNumParams(); ++i) {
    const clang::ParmVarDecl *p = f->getParamDecl(i);
    if (!p)
      break;
    clang::QualType t = p->getType();
    // The parameter's type selects the arguments to examine; reportNonLiteralNonBoolean then
    // judges the expression passed.
    if (t->isDependentType() || !t->isBooleanType())
      continue;
    const clang::Expr *arg = call->getArg(first + i);
    reportNonLiteralNonBoolean(analyzer, arg, "argument", arg->getBeginLoc());
  }
}

void CheckAddressOfNotExplicitlyInitialized(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  for (const clang::Expr *arg : call->arguments()) {
    // This is the type after conversion to the parameter, hence what the callee receives. A
    // pointer to const says that the callee is expected to read the object, not fill it in.
    clang::QualType t = arg->getType();
    if (t->isDependentType() || !t.getCanonicalType()->isPointerType() ||
        !t.getCanonicalType()->getPointeeType().isConstQualified())
      continue;
    // Passing `&v` of a non-const variable as a pointer to const puts a conversion directly over
    // the `&`. Exactly one cast is removed, so an address passed without a cast, as for a variable
    // that is itself const, does not match.
    const auto *cast = llvm::dyn_cast<clang::CastExpr>(arg);
    const auto *address = cast ? llvm::dyn_cast<clang::UnaryOperator>(cast->getSubExpr()) : nullptr;
    if (!address || address->getOpcode() != clang::UO_AddrOf)
      continue;
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(address->getSubExpr());
    const clang::VarDecl *v = ref ? isUnevaluatedReference(analyzer, ref) : nullptr;
    if (!v)
      continue;
    // A block-scope `thread_local` has static storage duration even without the word `static`, and
    // its storage class then stays SC_None, so it needs a test of its own.
    bool isStatic = v->getStorageClass() == clang::SC_Static ||
                    (v->getStorageClass() == clang::SC_None && v->getTSCSpec() == clang::TSCS_thread_local);
    // Variables of a file or namespace and static data members are left out, which leaves static
    // locals.
    const clang::DeclContext *context = v->getDeclContext();
    if (!isStatic || context->isFileContext() || context->isRecord())
      continue;
    analyzer.diag(ref->getLocation(), ref, diag::address_of_not_explcitly_initialized) << v;
    // The mark is kept with the variable's usage record. This function sets it without testing it,
    // so a further argument of the same kind still gets a message.
    usageInfo(v).uninitializedUseReported = 1;
  }
}

// The decay may lie under further implicit casts: passing `char b[8]` to a `const void *`
// parameter converts the array first and the pointer afterwards. The inner loop therefore walks
// down the whole chain of casts.
void CheckArgumentArrayToPointerDecay(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  for (const clang::Expr *arg : call->arguments())
    for (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(arg); cast;
         cast = llvm::dyn_cast<clang::ImplicitCastExpr>(cast->getSubExpr()))
      if (cast->getCastKind() == clang::CK_ArrayToPointerDecay) {
        // A string literal has to decay in order to be passed as a pointer, so it is exempt.
        if (!llvm::isa<clang::StringLiteral>(ignoreParenImpCasts(cast->getSubExpr())))
          analyzer.diag(arg->getBeginLoc(), arg, diag::argument_array_to_pointer_decay);
        // Ends the walk for this argument whether or not it was reported; the next argument starts
        // afresh.
        break;
      }
}

void CheckStructEllipsis(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  unsigned first = 0;
  const clang::FunctionDecl *f = calledFunction(call, first);
  if (!f || !f->isVariadic())
    return;
  // The ellipsis of a builtin the compiler checks itself (`__builtin_constant_p(x)`, which
  // does not even evaluate x; the type-generic ones) is no variable argument list.
  if (unsigned id = f->getBuiltinID(); id && analyzer.astContext->BuiltinInfo.hasCustomTypechecking(id))
    return;
  // Starts at the first argument without a parameter: for `printf("%d", s)` first is 0 and there
  // is one named parameter, so the loop begins at argument 1.
  for (unsigned i = first + f->getNumParams(); i < call->getNumArgs(); ++i) {
    const clang::Expr *arg = call->getArg(i);
    clang::QualType t = arg->getType();
    // Unions do not pass this test and are not reported.
    if (!t->isStructureOrClassType())
      continue;
    // Selects the wording of the message: 0 for a type declared with `class`, 1 otherwise.
    analyzer.diag(arg->getBeginLoc(), arg, diag::struct_ellipsis) << (t->isClassType() ? 0 : 1);
    analyzer.diag(f->getLocation(), f, diag::note_declared_at);
  }
}

namespace {

/// Calls `visit(n, argument, function)` for each argument number n (from 1) of a call of a
/// function with semantics whose flags for n carry `flag`, while both a parameter and an
/// argument exist; type-dependent arguments are left out.
template <class Visit>
void forEachFlaggedArgument(LintASTAnalyzer &analyzer, const clang::CallExpr *call, uint64_t flag, Visit visit) {
  unsigned first = 0;
  const clang::FunctionDecl *f = calledFunction(call, first);
  // A function without recorded semantics has no flagged arguments, so for it the visitor is not
  // called.
  const FunctionSemantics *semantics = f ? analyzer.semanticsOf(f) : nullptr;
  if (!semantics)
    return;
  // The subtraction cannot wrap: first is 1 only for an operator call on an object, and that
  // object is itself an argument.
  unsigned count = std::min<unsigned>(f->getNumParams(), call->getNumArgs() - first);
  for (unsigned n = 1; n <= count; ++n) {
    if (!(semantics->argumentFlags(static_cast<int32_t>(n)) & flag))
      continue;
    // Semantics number arguments from 1 and getArg from 0. Argument n = 1 is getArg(0) in a plain
    // call, but getArg(1) when the object operand comes first.
    const clang::Expr *arg = call->getArg(first + n - 1);
    if (arg && !arg->isTypeDependent())
      visit(n, arg, f);
  }
}

} // namespace

void CheckNonPodClassPtr(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  forEachFlaggedArgument(analyzer, call, Arg_pod, [&](unsigned n, const clang::Expr *arg, const clang::FunctionDecl *f) {
    // The type before implicit casts is needed, since a `void *` parameter would otherwise hide
    // the class pointed to.
    clang::QualType t = arg->IgnoreImpCasts()->getType().getCanonicalType();
    if (!t->isPointerType())
      return;
    clang::QualType pointee = t->getPointeeType();
    // Whether a type is POD cannot be decided while it is incomplete, so void and merely declared
    // classes are skipped rather than reported.
    if (pointee->isVoidType() || pointee->isIncompleteType() || pointee.isPODType(*analyzer.astContext))
      return;
    analyzer.diag(arg->getBeginLoc(), arg, diag::non_pod_class_ptr) << pointee << f << ("arg. no. " + std::to_string(n));
  });
}

// The two reports are independent. A literal 0 gets both, `-1` or an enumerator gets only the one
// for constants because it is not a literal node, and a string gets only the one for literals.
void CheckArgumentSemantics(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  clang::ASTContext &context = *analyzer.astContext;
  forEachFlaggedArgument(analyzer, call, Arg_noliteral, [&](unsigned n, const clang::Expr *arg, const clang::FunctionDecl *f) {
    const clang::Expr *v = ignoreParenImpCasts(arg);
    const std::string which = "noliteral(" + std::to_string(n) + ")";
    // A value-dependent expression must not be evaluated, so this test has to stay ahead of
    // getIntegerConstantExpr.
    if (!v->isValueDependent())
      if (std::optional<llvm::APSInt> value = v->getIntegerConstantExpr(context)) {
        LintDiagBuilder report = analyzer.diag(v->getBeginLoc(), v, diag::argument_semantic_no_literal_ice);
        report << which << f;
        if (value->getSignificantBits() > 64)
          report << llvm::toString(*value, 10);
        else if (value->isSigned())
          report << static_cast<long long>(value->getExtValue());
        else
          report << static_cast<unsigned long long>(value->getZExtValue());
      }
    // Stays null for an argument that is no literal, and the second report is then skipped.
    const char *kind = nullptr;
    std::string text;
    if (const auto *s = llvm::dyn_cast<clang::StringLiteral>(v)) {
      kind = "string";
      llvm::raw_string_ostream out(text);
      s->outputString(out);
    } else if (llvm::isa<clang::IntegerLiteral, clang::FloatingLiteral, clang::CharacterLiteral>(v)) {
      kind = llvm::isa<clang::IntegerLiteral>(v) ? "integer" : llvm::isa<clang::FloatingLiteral>(v) ? "floating" : "character";
      text = firstTokenSpelling(v, context);
    }
    if (kind)
      analyzer.diag(v->getBeginLoc(), v, diag::argument_semantic_no_literal) << kind << which << f << text;
  });
}

} // namespace tarvex

// Operators, calls and temporaries: side effects on both sides of an operator (931) and on
// the right of `&&` or `||` (9007), the comma operator (9008) and a comma whose left operand
// does nothing (505), a signed operand mixed into an unsigned division (573), p =
// realloc(p, n) (698), a Boolean passed where no Boolean is expected (730), a call that may
// throw from a destructor outside a try block (1551) and the creation of a temporary (1901).
namespace tarvex {

namespace {

// The checks for 931, 9007 and 505 all ask here, so they agree on what counts as a side effect.
bool hasEffect(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  return analyzer.sideEffects().hasAnySideEffect(e, walkInsideAsm(analyzer));
}

/// The operand before the usual arithmetic conversion: at most one implicit cast removed.
const clang::Expr *beforeConversion(const clang::Expr *e) {
  // For `u / s` with an int s, the outer cast is the conversion to unsigned, and removing it shows
  // the int again. Where no conversion was needed, the cast removed is just the load of the
  // variable, which leaves the kind of type unchanged.
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
    return cast->getSubExpr();
  return e;
}

/// The variable (canonical) that an expression names, parentheses and implicit casts
/// removed; null for anything else.
const clang::ValueDecl *referencedDecl(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(e));
  // The canonical declaration makes two references compare equal even when they were resolved to
  // different redeclarations of one variable.
  return ref ? llvm::cast<clang::ValueDecl>(ref->getDecl()->getCanonicalDecl()) : nullptr;
}

bool hasPointerType(const clang::Expr *e) {
  return !e->getType().isNull() && e->getType().getCanonicalType()->isPointerType();
}

/// Reports the first argument whose stripped form is Boolean while its parameter is not.
/// The object of an overloaded member operator, its first argument, has no parameter;
/// arguments matched to an ellipsis are not looked at.
template <typename Node>
void reportBooleanArgument(LintASTAnalyzer &analyzer, const Node *call, const clang::FunctionDecl *callee) {
  unsigned params = callee->getNumParams(), args = call->getNumArgs();
  // The object operand is recognized by there being one argument more than parameters. Constructor
  // calls have none and start at 0.
  unsigned first = llvm::isa<clang::CXXOperatorCallExpr>(call) && llvm::isa<clang::CXXMethodDecl>(callee) &&
                           args == params + 1
                       ? 1
                       : 0;
  unsigned n = std::min(params, args - first);
  for (unsigned i = 0; i < n; ++i) {
    const clang::Expr *arg = call->getArg(i + first);
    if (!arg || isDependent(arg))
      continue;
    clang::QualType paramType = callee->getParamDecl(i)->getType();
    if (paramType.isNull() || paramType->isDependentType())
      continue;
    if (isEffectivelyBooleanType(ignoreParenImpCasts(arg)->getType()) && !isEffectivelyBooleanType(paramType)) {
      // The number counts parameters from 1 and leaves the object operand out. Only the first
      // match of a call is reported.
      analyzer.diag(call->getExprLoc(), call, diag::boolean_argument_to_function) << callee << (i + 1);
      return;
    }
  }
}

} // namespace

void CheckSignedUnsignedDivisionMixing(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if ((op->getOpcode() != clang::BO_Div && op->getOpcode() != clang::BO_Rem) || isDependent(op))
    return;
  // Only a division carried out in an unsigned type converts a signed operand; one of a
  // narrow unsigned type promoted to int mixes nothing.
  if (op->getType().isNull() || !op->getType()->isUnsignedIntegerOrEnumerationType())
    return;
  // Both operands already have the common unsigned type, so their signedness can only be read
  // beneath the conversion.
  const clang::Expr *left = beforeConversion(op->getLHS()), *right = beforeConversion(op->getRHS());
  if (left->getType().isNull() || right->getType().isNull())
    return;
  const clang::Expr *signedOperand = nullptr;
  if (left->getType()->isUnsignedIntegerOrEnumerationType() && right->getType()->isSignedIntegerOrEnumerationType())
    signedOperand = op->getRHS();
  else if (right->getType()->isUnsignedIntegerOrEnumerationType() && left->getType()->isSignedIntegerOrEnumerationType())
    signedOperand = op->getLHS();
  else
    return;
  // The operand is evaluated together with its conversion, so a negative constant shows as a set
  // top bit: -1 becomes 4294967295 in 32 bits and is reported, while `u / 2` is not. An operand
  // that is not constant may be negative and is reported.
  std::optional<llvm::APSInt> value = integerConstant(signedOperand, *analyzer.astContext);
  if (value && !value->isSignBitSet())
    return;
  analyzer.diag(op->getOperatorLoc(), op, diag::signed_unsigned_division_mixing);
}

void CheckBothSidesHaveSideEffects(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  // A comma is normally written for the effect of its left side, so it is excluded. Assignments
  // are not: `a[i++] = j++` has an effect on both sides.
  if (op->getOpcode() == clang::BO_Comma || isDependent(op->getLHS()) || isDependent(op->getRHS()))
    return;
  if (hasEffect(analyzer, op->getLHS()) && hasEffect(analyzer, op->getRHS()))
    analyzer.diag(op->getOperatorLoc(), op, diag::both_sides_have_side_effects);
}

void CheckRhsOfLogicalOpHasSideEffects(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  // The right operand runs only when the left one does not settle the result, so in `p && n++` the
  // increment may not happen.
  if (!op->isLogicalOp() || op->isInstantiationDependent())
    return;
  if (hasEffect(analyzer, op->getRHS()))
    analyzer.diag(op->getOperatorLoc(), op, diag::rhs_of_logical_op_has_side_effects) << op->getOpcodeStr();
}

void CheckCommaUsed(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() == clang::BO_Comma)
    analyzer.diag(op->getOperatorLoc(), op, diag::comma_used);
}

void CheckRedundantLeftArgumentToComma(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() != clang::BO_Comma || isDependent(op->getLHS()))
    return;
  // The left value is discarded, so without an effect it contributes nothing: `(x, y)` is
  // reported, `(i++, y)` is not.
  if (!hasEffect(analyzer, op->getLHS()))
    analyzer.diag(op->getOperatorLoc(), op, diag::redundant_left_argument_to_comma);
}

// When realloc fails it returns null and leaves the old block allocated; assigning that null to
// the only pointer loses the block.
void CheckReallocSelfAssign(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() != clang::BO_Assign || !hasPointerType(op->getLHS()) || !hasPointerType(op->getRHS()))
    return;
  // Null unless the left side is a plain variable, so `s.p = realloc(s.p, n)` is not matched.
  const clang::ValueDecl *target = referencedDecl(op->getLHS());
  // Explicit casts are removed too, because C++ needs one here: `p = (char *)realloc(p, n)`.
  const auto *call = llvm::dyn_cast<clang::CallExpr>(ignoreParenImpCasts(op->getRHS())->IgnoreCasts());
  if (!target || !call || call->getNumArgs() == 0)
    return;
  const auto *callee = directCalleeOf(call);
  const FunctionSemantics *semantics = callee ? analyzer.semanticsOf(callee) : nullptr;
  // The recorded function kind decides, not the name, so another function with realloc semantics
  // is treated alike.
  if (!semantics || semantics->functionKind != FunctionKind_realloc)
    return;
  const clang::Expr *first = call->getArg(0);
  if (referencedDecl(first) != target)
    return;
  analyzer.diag(first->getBeginLoc(), first, diag::realloc_selfassign)
      << llvm::cast<clang::NamedDecl>(target) << op->getLHS()->getSourceRange() << first->getSourceRange();
}

void CheckBooleanArgumentToFunction(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *callee = directCalleeOf(call);
  if (callee)
    reportBooleanArgument(analyzer, call, callee);
}

// Calls and constructions share no base class that offers arguments, which is why both go through
// the template above.
void CheckBooleanArgumentToConstructor(LintASTAnalyzer &analyzer, const clang::CXXConstructExpr *construct) {
  if (const clang::CXXConstructorDecl *constructor = construct->getConstructor())
    reportBooleanArgument(analyzer, construct, constructor);
}

void CheckFunctionInDestructorThrows(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  // Destructors are C++'s.
  if (!analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const auto *callee = directCalleeOf(call);
  if (!callee || callee->getType().isNull())
    return;
  const auto *prototype = callee->getType()->getAs<clang::FunctionProtoType>();
  if (!prototype)
    return;
  // A function with C linkage is taken not to throw unless the xt flag is on, and even then a
  // nothrow attribute exempts it.
  if (callee->isExternC() && (!currentContext().isOn(Flag::xt) || callee->hasAttr<clang::NoThrowAttr>()))
    return;
  // canThrow() must not be called on an unresolved exception specification, so the order of these
  // two tests matters. A function with no specification may throw and goes on.
  if (clang::isUnresolvedExceptionSpec(prototype->getExceptionSpecType()) ||
      prototype->canThrow() == clang::CT_Cannot)
    return;
  const clang::CXXDestructorDecl *destructor = enclosingDestructorOutsideTry(analyzer, call);
  if (!destructor)
    return;
  analyzer.diag(call->getBeginLoc(), call, diag::function_in_destructor_throws) << callee << destructor;
}

// The syntax tree has such a node where a value must become an object, for example when a
// reference is bound to the result of a call.
void CheckCreatingTemporary(LintASTAnalyzer &analyzer, const clang::MaterializeTemporaryExpr *temporary) {
  if (temporary->getType().isNull())
    return;
  analyzer.diag(temporary->getExprLoc(), temporary, diag::creating_a_temporary) << temporary->getType();
}

} // namespace tarvex
