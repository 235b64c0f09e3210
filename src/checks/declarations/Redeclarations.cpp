// Harmless-looking differences between the declarations of one function: a parameter
// named differently, or a parameter or return type spelled through another type alias.
// Each function is examined once per unit, at the first of its declarations the walk
// reaches, over all of its declarations in source order and then over the methods it
// overrides.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/QualTypeNames.h"
#include "clang/AST/Type.h"
#include "llvm/ADT/DenseSet.h"

#include <vector>

namespace tarvex {

namespace {

/// The functions examined in the unit being walked (canonical declarations). Emptied when
/// a unit's walk begins, so an address reused by a later unit is examined again.
thread_local llvm::DenseSet<const clang::FunctionDecl *> examinedFunctions;

/// A type whose sugar, peeled one level at a time, shows a substituted template parameter.
bool isSubstitutedTemplateParameter(clang::QualType type, const clang::ASTContext &context) {
  while (!type.isNull()) {
    if (llvm::isa<clang::SubstTemplateTypeParmType>(type.getTypePtr()))
      return true;
    clang::QualType next = type.getSingleStepDesugaredType(context);
    if (next == type)
      return false;
    type = next;
  }
  return false;
}

std::string qualifiedSpelling(clang::QualType type, const clang::ASTContext &context) {
  return clang::TypeName::getFullyQualifiedName(type, context, context.getPrintingPolicy(),
                                                /*WithGlobalNsPrefix=*/false);
}

/// Whether a recorded type and a later one differ only in how they are spelled.
bool differsBySpelling(clang::QualType recorded, clang::QualType later, const clang::ASTContext &context) {
  if (recorded.isNull() || later.isNull() || recorded == later ||
      isSubstitutedTemplateParameter(recorded, context))
    return false;
  return qualifiedSpelling(recorded, context) != qualifiedSpelling(later, context);
}

/// The return type as written, when the declaration's written type is directly a
/// function type; null otherwise.
clang::QualType writtenReturnType(const clang::FunctionDecl *f) {
  const clang::TypeSourceInfo *info = f->getTypeSourceInfo();
  if (!info)
    return {};
  const auto *type = llvm::dyn_cast<clang::FunctionType>(info->getType().getTypePtr());
  return type ? type->getReturnType() : clang::QualType();
}

struct ParameterRecord {
  clang::QualType type;
  clang::SourceLocation typeLocation;
  const clang::ParmVarDecl *named = nullptr;
};

class RedeclarationComparison {
public:
  RedeclarationComparison(LintASTAnalyzer &analyzer, const clang::FunctionDecl *canonical)
      : analyzer_(analyzer), context_(*analyzer.astContext), canonical_(canonical),
        parameters_(canonical->getNumParams()) {}

  void compareDeclaration(const clang::FunctionDecl *d) {
    unsigned count = std::min<unsigned>(d->getNumParams(), parameters_.size());
    for (unsigned i = 0; i < count; ++i) {
      const clang::ParmVarDecl *p = d->getParamDecl(i);
      ParameterRecord &r = parameters_[i];
      if (differsBySpelling(r.type, p->getType(), context_)) {
        analyzer_.diagAtLocation(p->getTypeSpecStartLoc(), diag::parameter_nugatory_type_difference)
            << i + 1 << d << p->getType() << r.type;
        analyzer_.diagAtLocation(r.typeLocation, diag::note_previous_declaration);
      }
      r.type = p->getType();
      r.typeLocation = p->getTypeSpecStartLoc();
      if (!p->getDeclName().isIdentifier() || !p->getIdentifier())
        continue;
      if (r.named && r.named->getName() != p->getName()) {
        analyzer_.diag(p->getLocation(), p, diag::parameter_name_difference) << i + 1 << d << p << r.named;
        analyzer_.diagAtLocation(r.named->getLocation(), diag::note_previous_declaration);
      }
      r.named = p;
    }
    clang::QualType result = writtenReturnType(d);
    if (result.isNull())
      return;
    if (differsBySpelling(returnType_, result, context_)) {
      analyzer_.diagAtLocation(d->getTypeSpecStartLoc(), diag::return_type_nugatory_difference)
          << d << result << returnType_;
      analyzer_.diagAtLocation(returnLocation_, diag::note_previous_declaration);
    }
    returnType_ = result;
    returnLocation_ = d->getTypeSpecStartLoc();
  }

  void compareOverridden(const clang::CXXMethodDecl *m) {
    unsigned count = std::min<unsigned>(m->getNumParams(), parameters_.size());
    for (unsigned i = 0; i < count; ++i) {
      const clang::ParmVarDecl *q = m->getParamDecl(i);
      ParameterRecord &r = parameters_[i];
      if (differsBySpelling(r.type, q->getType(), context_)) {
        analyzer_.diagAtLocation(r.typeLocation, diag::parameter_nugatory_type_difference_overridden)
            << i + 1 << canonical_ << m << r.type << q->getType();
        analyzer_.diagAtLocation(q->getTypeSpecStartLoc(), diag::note_previous_declaration);
      }
      r.type = q->getType();
      r.typeLocation = q->getTypeSpecStartLoc();
      if (!q->getDeclName().isIdentifier() || !q->getIdentifier())
        continue;
      if (r.named && r.named->getName() != q->getName()) {
        analyzer_.diag(r.named->getLocation(), r.named, diag::parameter_name_difference_overridden)
            << i + 1 << canonical_ << m << r.named << q;
        analyzer_.diagAtLocation(q->getLocation(), diag::note_previous_declaration);
      }
      r.named = q;
    }
    clang::QualType result = writtenReturnType(m);
    if (result.isNull())
      return;
    if (differsBySpelling(returnType_, result, context_)) {
      analyzer_.diagAtLocation(canonical_->getTypeSpecStartLoc(), diag::return_type_nugatory_difference_overridden)
          << canonical_ << m << returnType_ << result;
      analyzer_.diagAtLocation(m->getTypeSpecStartLoc(), diag::note_previous_declaration);
    }
    returnType_ = result;
  }

private:
  LintASTAnalyzer &analyzer_;
  const clang::ASTContext &context_;
  const clang::FunctionDecl *canonical_;
  std::vector<ParameterRecord> parameters_;
  clang::QualType returnType_;
  clang::SourceLocation returnLocation_;
};

} // namespace

void ForgetExaminedFunctions(LintASTAnalyzer &, const clang::TranslationUnitDecl *) {
  examinedFunctions.clear();
}

void CheckRedeclarationDifferences(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  const clang::FunctionDecl *canonical = f->getCanonicalDecl();
  if (!examinedFunctions.insert(canonical).second)
    return;
  std::vector<const clang::FunctionDecl *> declarations;
  for (const clang::FunctionDecl *d = f->getMostRecentDecl(); d; d = d->getPreviousDecl())
    declarations.push_back(d);
  RedeclarationComparison comparison(analyzer, canonical);
  for (auto it = declarations.rbegin(); it != declarations.rend(); ++it)
    comparison.compareDeclaration(*it);
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(canonical))
    for (const clang::CXXMethodDecl *m : method->overridden_methods())
      comparison.compareOverridden(m);
}

} // namespace tarvex
