// The written form of lambda expressions: a lambda inside another (9442), a default
// capture (1970), a parameter list left out (9424), a return type left to deduction
// (3903); and a return statement whose std::initializer_list refers to elements that
// die with the function (2427).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Sema/Sema.h"

namespace tarvex {

// The check stays silent while a template instantiation is being walked, so a lambda written once
// in a template is not reported again for its instantiations. A depth of 1 passes; the report
// starts at 2.
void CheckNestedLambda(LintASTAnalyzer &analyzer, const clang::LambdaExpr *lambda) {
  if (analyzer.instantiationStack.empty() && analyzer.lambdaDepth > 1)
    analyzer.diag(lambda->getIntroducerRange().getBegin(), lambda, diag::nested_lambda);
}

// LCD_None leaves the function from inside the switch, so kind is set to one of the two words by
// the time it is streamed into the diagnostic.
void CheckLambdaDefaultCapture(LintASTAnalyzer &analyzer, const clang::LambdaExpr *lambda) {
  const char *kind = nullptr;
  switch (lambda->getCaptureDefault()) {
  case clang::LCD_ByCopy:
    kind = "copy";
    break;
  case clang::LCD_ByRef:
    kind = "reference";
    break;
  case clang::LCD_None:
    return;
  }
  analyzer.diag(lambda->getCaptureDefaultLoc(), lambda, diag::lambda_default_capture) << kind;
}

void CheckLambdaParameterList(LintASTAnalyzer &analyzer, const clang::LambdaExpr *lambda) {
  if (analyzer.instantiationStack.empty() && !lambda->hasExplicitParameters())
    analyzer.diag(lambda->getIntroducerRange().getBegin(), lambda, diag::lambda_without_parens);
}

// The return type of the call operator is read in two ways: as spelled, to see whether auto or
// decltype(auto) was written, and in canonical form, to see what was deduced. Both feed the
// message, the type first and then the number in written.
void CheckLambdaExplicitReturnType(LintASTAnalyzer &analyzer, const clang::LambdaExpr *lambda) {
  const clang::CXXMethodDecl *call = lambda->getCallOperator();
  if (!call)
    return;
  clang::QualType result = call->getReturnType();
  // 0 means that no return type was written, 1 that it was auto and 2 that it was decltype(auto).
  // For example, []() -> decltype(auto) { return 1; } gives 2, whereas the same lambda with -> int
  // returns early because its type is no AutoType.
  int written = 0;
  if (lambda->hasExplicitResultType()) {
    const auto *writtenAuto = llvm::dyn_cast<clang::AutoType>(result.getTypePtr());
    if (!writtenAuto)
      return;
    written = writtenAuto->isDecltypeAuto() ? 2 : 1;
  }
  // A lambda that returns void has nothing worth spelling out, so it is exempt even if auto was
  // written.
  if (result->isVoidType() || !analyzer.instantiationStack.empty())
    return;
  LintDiagBuilder builder = analyzer.diag(lambda->getExprLoc(), lambda, diag::lambda_no_explicit_return_type);
  // Once deduction has succeeded, the canonical type is the deduced type itself. An AutoType that
  // survives canonicalisation without a deduced type therefore has no type to print, and fixed
  // text takes its place.
  const auto *autoType = llvm::dyn_cast<clang::AutoType>(result.getCanonicalType().getTypePtr());
  if (autoType && autoType->getDeducedType().isNull())
    builder << "undeduced type";
  else
    builder << result;
  builder << written;
}

namespace {

/// Whether the returned value is a std::initializer_list whose elements live in the
/// returning function: a braced list, or a local (not static) initializer_list variable,
/// possibly copied through a constructor or a functional cast.
bool isReturnedLocalInitializerList(clang::Sema &sema, const clang::Expr *e) {
  // Each round peels one layer and tests the type again, so a constructor or cast whose operand is
  // not itself a std::initializer_list ends the search with false.
  while (e) {
    if (!sema.isStdInitializerList(e->getType(), nullptr))
      return false;
    e = e->IgnoreImplicit();
    if (llvm::isa<clang::CXXStdInitializerListExpr>(e))
      return true;
    if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(e)) {
      // A copy or move has exactly one argument to follow. Any other count gives no single source
      // object, so the answer is no.
      if (construct->getNumArgs() != 1)
        return false;
      e = construct->getArg(0);
      continue;
    }
    if (const auto *cast = llvm::dyn_cast<clang::CXXFunctionalCastExpr>(e)) {
      e = cast->getSubExpr()->IgnoreImplicit();
      continue;
    }
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(e));
    const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
    // Static and thread_local variables outlive the call and are excluded. A parameter also passes
    // this test, because its declaration context is the function.
    return var && var->getDeclContext()->isFunctionOrMethod() && !var->isStaticLocal() &&
           var->getTSCSpec() == clang::TSCS_unspecified && var->getStorageClass() != clang::SC_Static;
  }
  return false;
}

} // namespace

void CheckReturnInitializerList(LintASTAnalyzer &analyzer, const clang::ReturnStmt *ret) {
  const clang::Expr *value = ret->getRetValue();
  // A bare return has no value to inspect, and getSema() may be called only when a Sema exists, so
  // these tests must precede the call below.
  if (!value || !analyzer.astContext->getLangOpts().CPlusPlus || !analyzer.compilerInstance->hasSema())
    return;
  if (!isReturnedLocalInitializerList(analyzer.compilerInstance->getSema(), value))
    return;
  analyzer.diag(value->getBeginLoc(), value, diag::return_temp_local_initializer_list)
      << clang::CharSourceRange::getTokenRange(value->getSourceRange());
}

} // namespace tarvex
