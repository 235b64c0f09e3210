// The size of what a defined function takes and returns by value: a return type of
// plain-old-data type larger than the return-value threshold gets 2713 at the function,
// each such parameter larger than the parameter threshold 2712 at the parameter. A
// threshold of 0 checks nothing; dependent types are judged in the instantiations.
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/Basic/DiagnosticSema.h"
#include "clang/AST/Decl.h"

namespace tarvex {

void CheckParameterAndReturnSizes(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->doesThisDeclarationHaveABody() || f->isDependentContext() || f->isInvalidDecl())
    return;
  const SizeThresholds &thresholds = currentContext().sizeThresholds;
  const clang::ASTContext &context = *analyzer.astContext;
  clang::QualType result = f->getReturnType();
  if (thresholds.returnValues > 0 && !result->isDependentType() && !result->isVoidType() &&
      !result->isIncompleteType() && result.isPODType(context)) {
    int64_t size = context.getTypeSizeInChars(result).getQuantity();
    if (size > thresholds.returnValues)
      analyzer.diag(f->getLocation(), f, diag::warn_return_value_size) << f << size << result;
  }
  if (thresholds.parameters <= 0)
    return;
  for (const clang::ParmVarDecl *p : f->parameters()) {
    clang::QualType type = p->getType();
    if (type->isDependentType() || type->isIncompleteType() || !type.isPODType(context))
      continue;
    int64_t size = context.getTypeSizeInChars(type).getQuantity();
    if (size > thresholds.parameters)
      analyzer.diag(p->getLocation(), p, diag::warn_parameter_size) << p << size << f << type;
  }
}

} // namespace tarvex
