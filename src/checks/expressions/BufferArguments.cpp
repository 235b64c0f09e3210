// Calls of library functions whose semantics name their kind: a buffer passed both as
// destination and as a source (464), pointees of incompatible types given to memcmp,
// memcpy or memmove (857), memcmp over pointees whose essential type byte comparison does
// not suit (9098, C only); and two declaration checks: `static` between the brackets of an
// array parameter (9043) and, in C, a static variable whose initializer has side effects
// (35).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "checks/expressions/BooleanValues.h"
#include "core/StatementComparison.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"
#include "misra/EssentialTypes.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"

#include <algorithm>

namespace tarvex {

namespace {

/// The function kind the semantics give the callee of `call` (0: no semantics).
int32_t calleeKind(LintASTAnalyzer &analyzer, const clang::CallExpr *call, const clang::FunctionDecl *&callee) {
  // `callee` is set even when the result is 0, and is null for a call without a direct callee. A
  // non-zero kind therefore guarantees a non-null callee with semantics, and the callers rely on
  // this.
  callee = directCalleeOf(call);
  const FunctionSemantics *semantics = callee ? analyzer.semanticsOf(callee) : nullptr;
  return semantics ? semantics->functionKind : 0;
}

/// Reports 9098 for one memcmp argument whose pointee, when not a pointer, is not
/// essentially Boolean, signed, unsigned or an enumeration.
void reportUnfitMemcmpPointee(LintASTAnalyzer &analyzer, const clang::Expr *argument, unsigned number,
                              const clang::FunctionDecl *callee) {
  // Callers strip implicit conversions first, so this is the type the argument had before it
  // became `const void *`. An array whose decay was stripped is not a pointer and ends here.
  const auto *pointer = argument->getType().getCanonicalType()->getAs<clang::PointerType>();
  if (!pointer || pointer->getPointeeType()->isPointerType())
    return;
  // Accepted categories are listed and everything else is reported, so a category added to the
  // enumeration is reported until it gets a case here.
  switch (essentialTypeOfType(pointer->getPointeeType(), *analyzer.astContext).category) {
  case EssentialTypeCategory::Boolean:
  case EssentialTypeCategory::Signed:
  case EssentialTypeCategory::Unsigned:
  case EssentialTypeCategory::Enum:
  case EssentialTypeCategory::UnrelatedEnum:
    return;
  default:
    break;
  }
  analyzer.diag(argument->getBeginLoc(), argument, diag::memcmp_bad_essential_type)
      << number << argument->getType() << static_cast<const clang::NamedDecl *>(callee);
}

} // namespace

// Reports 464 by comparing the argument expressions, not run-time addresses. How the sources are
// found depends on the kind: a fixed second argument for the copying functions, a search from the
// format onwards for sprintf.
void CheckSelfClobberingBufferArgument(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const clang::FunctionDecl *callee = nullptr;
  int32_t kind = calleeKind(analyzer, call, callee);
  const clang::ASTContext &context = *analyzer.astContext;
  switch (kind) {
  // These functions take the destination first and the source second, and the standard does not
  // allow the two to overlap. memmove is absent because it is defined for overlapping buffers.
  case FunctionKind_mbstowcs:
  case FunctionKind_memcpy:
  case FunctionKind_strcat:
  case FunctionKind_strcpy:
  case FunctionKind_strncat:
  case FunctionKind_strncpy:
  case FunctionKind_strxfrm:
  case FunctionKind_wcstombs:
    // Casts are stripped on both sides, so `memcpy(p, (char *)p, n)` still counts as the same
    // buffer. The 1 and 2 in the message are one-based argument numbers.
    if (call->getNumArgs() > 1 &&
        isSameStatement(context, call->getArg(0)->IgnoreParenCasts(), call->getArg(1)->IgnoreParenCasts(), false))
      analyzer.diag(call->getArg(0)->getBeginLoc(), call, diag::self_clobbering_buffer_argument)
          << call->getArg(1)->getSourceRange() << 1 << 2 << static_cast<const clang::NamedDecl *>(callee);
    return;
  case FunctionKind_sprintf: {
    // The format position is one-based. Clamping at 0 keeps a negative value from turning into a
    // huge unsigned one. The semantics can be dereferenced because the kind is non-zero.
    unsigned format = unsigned(std::max(analyzer.semanticsOf(callee)->printfFormatArgument, 0));
    // The destination occupies position 1, so a format position below 2 cannot describe this call,
    // and a call with too few arguments has no format to start from.
    if (format < 2 || call->getNumArgs() < format)
      return;
    // `i` is one-based like the message, hence `i - 1` for getArg. For `sprintf(buf, "%s", buf)`
    // the format is 2; argument 2 differs from the destination, argument 3 matches, and 3 is
    // reported.
    for (unsigned i = format; i <= call->getNumArgs(); ++i)
      if (isSameStatement(context, call->getArg(0)->IgnoreImpCasts(), call->getArg(i - 1)->IgnoreImpCasts(), false)) {
        analyzer.diag(call->getArg(0)->getBeginLoc(), call, diag::self_clobbering_buffer_argument)
            << call->getArg(i - 1)->getSourceRange() << 1 << i << static_cast<const clang::NamedDecl *>(callee);
        // One message per call is enough, even if the destination is repeated among later
        // arguments.
        return;
      }
    return;
  }
  default:
    return;
  }
}

void CheckSemSourceDestPointerIncompatibility(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const clang::FunctionDecl *callee = nullptr;
  int32_t kind = calleeKind(analyzer, call, callee);
  if ((kind != FunctionKind_memcmp && kind != FunctionKind_memcpy && kind != FunctionKind_memmove) ||
      call->getNumArgs() < 2)
    return;
  // The parameters are `void *`, so the implicit conversions must be removed to see what the
  // caller's pointers really point to.
  const clang::Expr *first = ignoreParenImpCasts(call->getArg(0));
  const clang::Expr *second = ignoreParenImpCasts(call->getArg(1));
  clang::QualType t1 = first->getType().getCanonicalType(), t2 = second->getType().getCanonicalType();
  // Arrays are accepted beside pointers because stripping the conversions also undoes array decay.
  auto pointerOrArray = [](clang::QualType t) { return t->isPointerType() || t->isArrayType(); };
  if (!pointerOrArray(t1) || !pointerOrArray(t2))
    return;
  // Qualifiers are dropped so that copying from `const int *` to `int *` compares int with int. An
  // array contributes its element type: `char buf[4]` against an `int *` compares char with int
  // and is reported.
  clang::QualType p1 = clang::QualType(t1->getPointeeOrArrayElementType(), 0).getUnqualifiedType();
  clang::QualType p2 = clang::QualType(t2->getPointeeOrArrayElementType(), 0).getUnqualifiedType();
  if (analyzer.astContext->typesAreCompatible(p1, p2))
    return;
  analyzer.diag(call->getBeginLoc(), call, diag::sem_source_dest_pointer_incompatibility)
      << first->getType() << second->getType() << static_cast<const clang::NamedDecl *>(callee)
      << first->getSourceRange() << second->getSourceRange();
}

void CheckMemcmpBadEssentialType(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const clang::FunctionDecl *callee = nullptr;
  if (calleeKind(analyzer, call, callee) != FunctionKind_memcmp || call->getNumArgs() < 2)
    return;
  // Each argument is judged on its own, so one call can give two messages; the number tells them
  // apart.
  reportUnfitMemcmpPointee(analyzer, ignoreParenImpCasts(call->getArg(0)), 1, callee);
  reportUnfitMemcmpPointee(analyzer, ignoreParenImpCasts(call->getArg(1)), 2, callee);
}

void CheckStaticArrayParm(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  for (const clang::ParmVarDecl *parameter : f->parameters()) {
    // A parameter declared as an array is adjusted to a pointer, which loses the brackets. For
    // `int a[static 4]` getType gives `int *`, and only the original type still holds the
    // `static`.
    const auto *array = analyzer.astContext->getAsArrayType(parameter->getOriginalType());
    if (array && array->getSizeModifier() == clang::ArraySizeModifier::Static)
      analyzer.diagAtLocation(parameter->getBeginLoc(), diag::static_array_parm);
  }
}

void CheckStaticInitializerHasSideEffects(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // Without an initializer there is nothing to examine, and C++ is excluded.
  if (v->getStorageClass() != clang::SC_Static || !v->getInit() || analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const clang::Expr *init = v->getInit();
  if (analyzer.sideEffects().hasAnySideEffect(init, /*inAsm=*/false))
    analyzer.diag(init->getExprLoc(), init, diag::static_initializer_has_side_effects);
}

void CheckNonLiteralNonBooleanAssignment(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  const clang::Expr *left = op->getLHS();
  // Compound assignments are not judged. The left operand's dependence is tested before its type
  // is used; the right operand's is tested by the shared helper.
  if (op->getOpcode() != clang::BO_Assign || !left || left->isTypeDependent() ||
      !left->getType()->isBooleanType())
    return;
  // The message stands at the start of the target, while the type it names is that of the value.
  reportNonLiteralNonBoolean(analyzer, op->getRHS(), "assignment", left->getBeginLoc());
}

void CheckNonLiteralNonBooleanInitializer(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // ParmVarDecl derives from VarDecl, and its initializer is a default argument, which is not an
  // initialization of this kind.
  if (llvm::isa<clang::ParmVarDecl>(v) || v->getType()->isDependentType() || !v->getType()->isBooleanType())
    return;
  // A declaration such as `bool b;` passes a null initializer, which the helper ignores.
  reportNonLiteralNonBoolean(analyzer, v->getInit(), "initialization", v->getLocation());
}

} // namespace tarvex
