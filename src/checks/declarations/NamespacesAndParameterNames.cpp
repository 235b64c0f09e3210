// Declarations whose form the code reader must notice: plain char written as a type (971),
// parameters without a name in a function declaration (955) or definition (9215),
// anonymous namespaces in headers (1751), namespaces inside extern "C" (450) and using
// directives (9144).
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/TypeLoc.h"
#include "clang/Basic/SourceManager.h"

#include <string>

namespace tarvex {

void CheckUseOfPlainChar(LintASTAnalyzer &analyzer, const clang::TypeLoc *tl) {
  clang::QualType type = tl->getType();
  // A typedef names the type once for all its uses; its own declaration is not a use.
  if (type.isNull() || analyzer.insideTypedef || type->getAs<clang::TypedefType>())
    return;
  if (const auto *specialization = type->getAs<clang::TemplateSpecializationType>())
    if (specialization->isTypeAlias())
      return;
  // Only the type location that names the builtin type itself: outer locations (pointers,
  // arrays, qualifiers) reach it as nested locations.
  if (!tl->getAs<clang::BuiltinTypeLoc>())
    return;
  const auto *builtin = type.getCanonicalType()->getAs<clang::BuiltinType>();
  if (builtin && (builtin->getKind() == clang::BuiltinType::Char_S ||
                  builtin->getKind() == clang::BuiltinType::Char_U))
    analyzer.diagAtLocation(tl->getBeginLoc(), diag::use_of_plain_char);
}

void CheckMissingParameterNameInDeclaration(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->isThisDeclarationADefinition() || f->isImplicit())
    return;
  unsigned number = 0;
  for (const clang::ParmVarDecl *parameter : f->parameters()) {
    ++number;
    if (parameter->getIdentifier())
      continue;
    analyzer.diag(parameter->getOuterLocStart(), parameter, diag::missing_parameter_name_in_declaration)
        << std::to_string(number) << parameter->getType() << static_cast<const clang::NamedDecl *>(f);
  }
}

void CheckUnnamedParameter(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->isThisDeclarationADefinition() || f->isDefaulted() || f->getCanonicalDecl()->isDeleted() ||
      f->isTemplateInstantiation() || f->isImplicit())
    return;
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f);
  const char *kind = method && method->isVirtual() ? "virtual" : "non-virtual";
  for (const clang::ParmVarDecl *parameter : f->parameters())
    if (!parameter->getIdentifier())
      analyzer.diag(parameter->getLocation(), parameter, diag::unnamed_function_parameter)
          << kind << static_cast<const clang::NamedDecl *>(f);
}

void CheckAnonymousNamespaceInHeader(LintASTAnalyzer &analyzer, const clang::NamespaceDecl *n) {
  if (n->isAnonymousNamespace() && !analyzer.sourceManager->isInMainFile(n->getBeginLoc()))
    analyzer.diag(n->getBeginLoc(), n, diag::anonymous_namespace_in_header);
}

void CheckExternCNamespace(LintASTAnalyzer &analyzer, const clang::NamespaceDecl *n) {
  if (n->isExternCContext())
    analyzer.diag(n->getBeginLoc(), n, diag::extern_c_namespace) << static_cast<const clang::NamedDecl *>(n);
}

void CheckUsingDirectiveUsed(LintASTAnalyzer &analyzer, const clang::UsingDirectiveDecl *u) {
  const clang::NamedDecl *nominated = u->getNominatedNamespaceAsWritten();
  if (nominated)
    analyzer.diag(u->getBeginLoc(), u, diag::using_directive_used) << nominated->getNameAsString();
}

} // namespace tarvex
