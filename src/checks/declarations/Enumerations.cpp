// Enumerations: an enumerator beyond the range of int in C (575), enumerators that reuse
// a value (488, 849), mixed explicit and implicit values (9148), unscoped enumerations and
// unwritten underlying types in C++11 (9419, 9418).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "llvm/ADT/StringMap.h"

#include <algorithm>

namespace tarvex {

void CheckExcessiveEnumSize(LintASTAnalyzer &analyzer, const clang::EnumConstantDecl *e) {
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const SizeOptions &sizes = currentContext().sizes;
  int64_t limit = int64_t(sizes.sb) * sizes.sc * sizes.si;
  if (int64_t(e->getInitVal().getActiveBits()) > limit)
    analyzer.diagAtLocation(e->getLocation(), diag::excessive_enum_size);
}

namespace {

/// The key under which equal values meet: the value, its signedness and its bit width.
std::string valueKey(const llvm::APSInt &v) {
  return decimalText(v) + (v.isUnsigned() ? "u" : "s") + std::to_string(v.getBitWidth());
}

/// Whether the enumerator's value is written as a reference to an enumerator of `e`.
bool namesSibling(const clang::EnumConstantDecl *c, const clang::EnumDecl *e) {
  const clang::Expr *init = c->getInitExpr();
  if (!init)
    return false;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(init->IgnoreImpCasts());
  if (!ref)
    return false;
  const auto *named = llvm::dyn_cast<clang::EnumConstantDecl>(ref->getDecl());
  return named && named->getDeclContext() == e;
}

} // namespace

void CheckEnumValueReuse(LintASTAnalyzer &analyzer, const clang::EnumDecl *e) {
  if (e->isDependentContext() || !e->isThisDeclarationADefinition())
    return;
  // Enumerators grouped by value: only the pairs of equal values are looked at, in the
  // order of the earlier enumerator, then the later one.
  std::vector<const clang::EnumConstantDecl *> constants(e->enumerator_begin(), e->enumerator_end());
  llvm::StringMap<std::vector<unsigned>> groups;
  for (unsigned i = 0; i < constants.size(); ++i)
    groups[valueKey(constants[i]->getInitVal())].push_back(i);
  std::vector<std::pair<unsigned, unsigned>> pairs;
  for (auto &group : groups) {
    const std::vector<unsigned> &members = group.getValue();
    for (size_t a = 0; a < members.size(); ++a)
      for (size_t b = a + 1; b < members.size(); ++b)
        if (!namesSibling(constants[members[b]], e))
          pairs.emplace_back(members[a], members[b]);
  }
  std::sort(pairs.begin(), pairs.end());
  for (auto [a, b] : pairs) {
    const clang::EnumConstantDecl *earlier = constants[a], *later = constants[b];
    std::string value = decimalText(later->getInitVal());
    if (!earlier->getInitExpr() || !later->getInitExpr()) {
      analyzer.diag(later->getLocation(), later, diag::implicit_enum_reuse)
          << value << static_cast<const clang::NamedDecl *>(later) << static_cast<const clang::NamedDecl *>(earlier);
      analyzer.diag(earlier->getLocation(), earlier, diag::note_previous_use);
    }
    analyzer.diag(later->getLocation(), later, diag::enum_reuse)
        << value << static_cast<const clang::NamedDecl *>(later) << static_cast<const clang::NamedDecl *>(earlier);
    analyzer.diag(earlier->getLocation(), earlier, diag::note_previous_use);
  }
}

void CheckEnumMixedInit(LintASTAnalyzer &analyzer, const clang::EnumDecl *e) {
  if (!e->isThisDeclarationADefinition())
    return;
  unsigned n = 0, k = 0;
  bool firstInitialized = false;
  for (const clang::EnumConstantDecl *c : e->enumerators()) {
    if (c->getInitExpr()) {
      ++k;
      if (n == 0)
        firstInitialized = true;
    }
    ++n;
  }
  if (k >= 1 && k != n && !(k == 1 && firstInitialized))
    analyzer.diag(e->getLocation(), e, diag::enum_mixed_init) << static_cast<const clang::NamedDecl *>(e);
}

void CheckEnumUnscoped(LintASTAnalyzer &analyzer, const clang::EnumDecl *e) {
  if (!analyzer.instantiationStack.empty() || !analyzer.astContext->getLangOpts().CPlusPlus11 ||
      !e->isCompleteDefinition())
    return;
  if (!e->isScoped())
    analyzer.diag(e->getLocation(), e, diag::enum_unscoped) << static_cast<const clang::NamedDecl *>(e);
  if (!e->getIntegerTypeSourceInfo())
    analyzer.diag(e->getLocation(), e, diag::enum_without_fixed_base) << static_cast<const clang::NamedDecl *>(e);
}

} // namespace tarvex
