// Class design: pure functions overriding impure ones, downcasts of polymorphic classes,
// virtual inheritance and non-virtual bases reached along several paths; MISRA C++
// bitwise operands of differing underlying types; gotos to labels above them; and the
// header and referenced facts of tag definitions.
#include "ast/DeclUsageInfo.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/UnderlyingTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/MapVector.h"
#include "llvm/ADT/SmallPtrSet.h"

namespace tarvex {

namespace {

uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

/// How many non-virtual paths lead from a class to each of its bases (every base specifier
/// on the path non-virtual), in the order of a depth-first walk in declaration order.
using PathCounts = llvm::MapVector<const clang::CXXRecordDecl *, uint64_t>;

/// Non-virtual path counts per class, each class counted once (dynamic programming over
/// the base graph), so stacked diamonds cost no more than their classes; counts saturate.
class NonVirtualPaths {
public:
  /// The counts of `c`; null when a base specifier anywhere below is dependent.
  const PathCounts *of(const clang::CXXRecordDecl *c) {
    c = c->getCanonicalDecl();
    auto found = memo_.find(c);
    if (found != memo_.end())
      return found->second.dependent ? nullptr : found->second.counts.get();
    // While its bases are walked a class reaches nothing through itself.
    memo_[c].counts = std::make_unique<PathCounts>();
    auto owned = std::make_unique<PathCounts>();
    PathCounts &counts = *owned;
    const clang::CXXRecordDecl *def = c->getDefinition();
    for (const clang::CXXBaseSpecifier &base : def->bases()) {
      if (base.getType()->isDependentType())
        return markDependent(c);
      const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl();
      if (!b || base.isVirtual())
        continue; // a virtual base is one subobject however it is reached
      b = b->getCanonicalDecl();
      counts[b] = saturatingAdd(counts[b], 1);
      if (!b->hasDefinition())
        continue;
      const PathCounts *inner = of(b);
      if (!inner)
        return markDependent(c);
      for (const auto &[x, n] : *inner)
        counts[x] = saturatingAdd(counts[x], n);
    }
    Entry &entry = memo_[c];
    entry.counts = std::move(owned);
    return entry.counts.get();
  }

private:
  struct Entry {
    std::unique_ptr<PathCounts> counts;
    bool dependent = false;
  };
  const PathCounts *markDependent(const clang::CXXRecordDecl *c) {
    memo_[c].dependent = true;
    return nullptr;
  }
  llvm::DenseMap<const clang::CXXRecordDecl *, Entry> memo_;
};

bool isBitwiseOperator(clang::BinaryOperatorKind op) {
  return op == clang::BO_And || op == clang::BO_Xor || op == clang::BO_Or || op == clang::BO_AndAssign ||
         op == clang::BO_XorAssign || op == clang::BO_OrAssign;
}

} // namespace

void CheckPureOverridesNonPure(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!m->getCanonicalDecl()->isVirtual() || !m->isPureVirtual())
    return;
  for (const clang::CXXMethodDecl *overridden : m->overridden_methods())
    if (!overridden->isPureVirtual())
      analyzer.diagAtLocation(m->getOuterLocStart(), diag::pure_overrides_non_pure) << m << overridden;
}

void CheckPolymorphicDowncast(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *e) {
  if (e->isTypeDependent())
    return;
  clang::QualType to = e->getType().getCanonicalType(), from = e->getSubExpr()->getType().getCanonicalType();
  if (!to->isPointerType() || !from->isPointerType())
    return;
  const clang::CXXRecordDecl *target = to->getPointeeType()->getAsCXXRecordDecl();
  const clang::CXXRecordDecl *source = from->getPointeeType()->getAsCXXRecordDecl();
  if (!target || !source || !target->hasDefinition() || !source->hasDefinition())
    return;
  if (!source->getDefinition()->isPolymorphic() || !target->getDefinition()->isDerivedFrom(source->getDefinition()))
    return;
  analyzer.diag(e->getBeginLoc(), e, diag::polymorphic_downcast)
      << e->getSubExpr()->getType()->getPointeeType() << e->getType()->getPointeeType();
}

void CheckMisraCppRule5_0_20(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (!isBitwiseOperator(e->getOpcode()) || e->isTypeDependent() || e->isValueDependent())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // An operand that first reads a variable is no constant: asked so, a chain of operators
  // costs its length.
  auto constant = [&](const clang::Expr *x) {
    return !analyzer.readsVariableFirst(x) && x->isIntegerConstantExpr(context);
  };
  if (constant(e->getLHS()) || constant(e->getRHS()))
    return;
  clang::QualType left = misraCppUnderlyingType(e->getLHS(), context);
  clang::QualType right = misraCppUnderlyingType(e->getRHS(), context);
  if (left.isNull() || right.isNull() || left == right)
    return;
  analyzer.diag(e->getOperatorLoc(), e, diag::misra_cxx_rule_5_0_20)
      << e->getOpcodeStr() << left.getUnqualifiedType() << right.getUnqualifiedType();
}

void CheckVirtualInheritanceUsed(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isThisDeclarationADefinition() || !c->isCompleteDefinition() || c->isDependentContext())
    return;
  for (const clang::CXXBaseSpecifier &base : c->vbases())
    analyzer.diagAtLocation(c->getLocation(), diag::virtual_inheritance_used) << base.getType() << c;
}

void CheckMultipleNonVirtualInheritance(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isThisDeclarationADefinition() || !c->isCompleteDefinition() || c->isDependentContext())
    return;
  // The subobjects of each base: one per non-virtual path from the class or from one of
  // its virtual bases, and one more for a virtual base itself.
  NonVirtualPaths paths;
  const PathCounts *own = paths.of(c);
  if (!own)
    return;
  PathCounts nonVirtual = *own;
  llvm::SmallPtrSet<const clang::CXXRecordDecl *, 8> virtualBases;
  for (const clang::CXXBaseSpecifier &v : c->vbases()) {
    const clang::CXXRecordDecl *vb = v.getType()->getAsCXXRecordDecl();
    if (!vb)
      continue;
    virtualBases.insert(vb->getCanonicalDecl());
    if (!vb->hasDefinition())
      continue;
    const PathCounts *below = paths.of(vb);
    if (!below)
      return;
    for (const auto &[x, n] : *below)
      nonVirtual[x] = saturatingAdd(nonVirtual[x], n);
  }
  for (const auto &[base, n] : nonVirtual)
    if (n >= 1 && saturatingAdd(n, virtualBases.count(base)) > 1)
      analyzer.diagAtLocation(c->getBeginLoc(), diag::multiple_non_virtual_inheritance) << base << c;
}

void CheckGotoReferencesEarlierLabel(LintASTAnalyzer &analyzer, const clang::GotoStmt *g) {
  const clang::LabelDecl *label = g->getLabel();
  if (!label || !analyzer.sourceManager->isBeforeInTranslationUnit(label->getLocation(), g->getGotoLoc()))
    return;
  analyzer.diag(g->getLabelLoc(), g, diag::goto_references_earlier_label) << label;
}

void RecordRecordDeclaration(LintASTAnalyzer &analyzer, const clang::TagDecl *t) {
  if (!t->isCompleteDefinition() || t->isEmbeddedInDeclarator())
    return;
  DeclUsageInfo &info = usageInfo(t);
  info.declaredOutsideMainFile = !analyzer.sourceManager->isInMainFile(t->getLocation());
  // Raised only: the walk's own recorders may have found a reference the front end did
  // not mark.
  for (const clang::TagDecl *r : t->redecls())
    if (r->isReferenced())
      info.referenced = 1;
}

} // namespace tarvex
