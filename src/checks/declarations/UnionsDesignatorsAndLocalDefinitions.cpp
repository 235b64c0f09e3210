// Initializer lists and definitions: a union initialized without designators (708), a
// list that mixes a chained designator with positional initializers (2903, C only), a
// chained designator and a positional braced list that initialize the same sub-object
// (2904, C only, with the conflicting list and the containing list as supplementals), a
// local variable defined without an initializer (901) and a static variable whose class
// has a non-trivial destructor (1937). Each list is judged once, in the form the walk
// meets as written.
#include "ast/AncestorSearch.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tarvex {

namespace {

/// The written form of a list the walk meets: null for a semantic form that has a written
/// form of its own (the walk meets that one).
const clang::InitListExpr *writtenList(const clang::InitListExpr *list) {
  return list->isSemanticForm() && list->getSyntacticForm() ? nullptr : list;
}

} // namespace

void CheckUnionInitialization(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  const clang::InitListExpr *written = writtenList(list);
  if (!written)
    return;
  const clang::InitListExpr *semantic = written->isSemanticForm() ? written : written->getSemanticForm();
  if (!semantic)
    return;
  const clang::RecordDecl *record = semantic->getType()->getAsRecordDecl();
  if (!record || !record->isUnion())
    return;
  unsigned fields = 0;
  for (auto it = record->field_begin(); it != record->field_end() && fields < 2; ++it)
    ++fields;
  if (fields < 2)
    return;
  // An argument passed for a transparent union parameter (the C library's socket address
  // arguments) is made a union by the front end: a list without braces that nobody wrote.
  if (record->hasAttr<clang::TransparentUnionAttr>() && written->getLBraceLoc().isInvalid())
    return;
  for (const clang::Expr *init : written->inits())
    if (llvm::isa<clang::DesignatedInitExpr>(init))
      return;
  analyzer.diag(semantic->getBeginLoc(), semantic, diag::union_initialization);
}

void CheckChainedDesignatorMix(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const clang::InitListExpr *written = writtenList(list);
  if (!written)
    return;
  bool positional = false, chained = false;
  for (const clang::Expr *init : written->inits()) {
    const auto *designated = llvm::dyn_cast<clang::DesignatedInitExpr>(init);
    if (!designated)
      positional = true;
    else if (designated->size() >= 2)
      chained = true;
    if (positional && chained) {
      analyzer.diag(init->getBeginLoc(), init, diag::chained_designator_positional_init_mix);
      analyzer.diag(written->getBeginLoc(), written, diag::containing_init_list_location);
      return;
    }
  }
}

namespace {

/// The walk of one outermost designated list for chained designators and positional
/// braced lists that initialize the same sub-object. A path holds one word per
/// designator from the outermost list: a field (bit 63 set) or an array index.
class DesignatorConflicts {
public:
  explicit DesignatorConflicts(LintASTAnalyzer &analyzer) : analyzer_(analyzer) {}

  void walk(const clang::InitListExpr *list, const std::vector<uint64_t> &path, unsigned depth) {
    if (list->getNumInits() == 0)
      return;
    const unsigned here = depth + 1;
    struct Chained {
      std::vector<uint64_t> path;
      const clang::Expr *at;
    };
    llvm::SmallVector<Chained, 2> chained;
    bool hasPositional = false;
    for (const clang::Expr *init : list->inits()) {
      const auto *designated = llvm::dyn_cast<clang::DesignatedInitExpr>(init);
      if (!designated) {
        hasPositional = true;
        continue;
      }
      std::vector<uint64_t> inner = path;
      appendWords(designated, inner);
      const auto *braced = llvm::dyn_cast<clang::InitListExpr>(designated->getInit()->IgnoreParens());
      if (braced && (braced->getLBraceLoc().isInvalid() || braced->getRBraceLoc().isInvalid()))
        braced = nullptr;
      if (designated->size() > 1 && !braced)
        chained.push_back({std::move(inner), designated});
      else if (braced)
        walk(braced, inner, here);
    }
    for (const Chained &c : chained) {
      if (const Positional *found = equivalent(c.path, here)) {
        analyzer_.diag(c.at->getBeginLoc(), c.at, diag::positional_braced_init_list_and_chained_desginator_same_sub_obj);
        analyzer_.diag(found->list->getBeginLoc(), found->list, diag::conflicting_init_expr);
        analyzer_.diag(list->getBeginLoc(), list, diag::containing_init_list_location);
      }
    }
    if (hasPositional && !path.empty()) {
      auto [it, inserted] = positional_.try_emplace(path, Positional{here, list});
      if (!inserted) {
        analyzer_.diag(list->getBeginLoc(), list, diag::positional_braced_init_list_and_chained_desginator_same_sub_obj);
        analyzer_.diag(it->second.list->getBeginLoc(), it->second.list, diag::conflicting_init_expr);
      }
    }
  }

private:
  struct Positional {
    unsigned depth;
    const clang::InitListExpr *list;
  };

  void appendWords(const clang::DesignatedInitExpr *designated, std::vector<uint64_t> &path) const {
    for (unsigned i = 0; i < designated->size(); ++i) {
      const clang::DesignatedInitExpr::Designator *d = designated->getDesignator(i);
      if (d->isFieldDesignator()) {
        const clang::FieldDecl *field = d->getFieldDecl();
        path.push_back((field ? uint64_t(reinterpret_cast<uintptr_t>(field->getCanonicalDecl())) : 0) |
                       (uint64_t(1) << 63));
      } else if (d->isArrayDesignator()) {
        clang::Expr::EvalResult value;
        const clang::Expr *index = designated->getArrayIndex(*d);
        uint64_t word = ~uint64_t(0);
        if (index && !index->isValueDependent() && index->EvaluateAsInt(value, *analyzer_.astContext) &&
            value.Val.getInt().getActiveBits() <= 64)
          word = value.Val.getInt().getZExtValue();
        path.push_back(word & ~(uint64_t(1) << 63));
      }
    }
  }

  /// A positional list on the chained designator's path: on a shorter part of it, when
  /// it lies at least as deep as the designator's list; on the whole path at any depth.
  const Positional *equivalent(const std::vector<uint64_t> &path, unsigned depth) const {
    std::vector<uint64_t> prefix;
    for (size_t k = 0; k < path.size(); ++k) {
      prefix.push_back(path[k]);
      auto it = positional_.find(prefix);
      if (it != positional_.end() && (k + 1 == path.size() || it->second.depth >= depth))
        return &it->second;
    }
    return nullptr;
  }

  LintASTAnalyzer &analyzer_;
  std::map<std::vector<uint64_t>, Positional> positional_;
};

} // namespace

void CheckDesignatorConflict(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const clang::InitListExpr *written = writtenList(list);
  if (!written)
    return;
  // A braced list given to a designator is walked with the list that holds it.
  bool nested = false;
  visitWalkAncestors(analyzer, written, [&](const clang::Stmt *parent, const clang::Stmt *) {
    nested = llvm::isa<clang::DesignatedInitExpr>(parent);
    return !llvm::isa<clang::ParenExpr, clang::ImplicitCastExpr>(parent);
  });
  if (nested)
    return;
  DesignatorConflicts(analyzer).walk(written, {}, 0);
}

void CheckVariableInitialized(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (llvm::isa<clang::ParmVarDecl>(v) || v->isExceptionVariable() || v->hasInit() || !v->hasLocalStorage() ||
      v->isImplicit())
    return;
  analyzer.diag(v->getLocation(), v, diag::uninitialized_variable)
      << static_cast<const clang::NamedDecl *>(v) << v->getType();
}

void CheckStaticNontrivialDestructor(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (v->hasLocalStorage() || v->getTSCSpec() != clang::TSCS_unspecified ||
      v->isThisDeclarationADefinition() != clang::VarDecl::Definition)
    return;
  const clang::CXXRecordDecl *record = v->getType()->getAsCXXRecordDecl();
  if (!record || !record->hasDefinition() || record->getDefinition()->hasTrivialDestructor())
    return;
  analyzer.diag(v->getLocation(), v, diag::static_variable_has_nontrivial_destructor)
      << static_cast<const clang::NamedDecl *>(v) << v->getType();
}

} // namespace tarvex
