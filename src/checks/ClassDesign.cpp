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

namespace tarvex {

namespace {

uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

/// How often a base class is reached from a class over every inheritance path, and how
/// many of those paths enter it through a virtual base specifier.
struct ReachCount {
  uint64_t paths = 0;
  uint64_t virtualPaths = 0;
};

using ReachMap = llvm::MapVector<const clang::CXXRecordDecl *, ReachCount>;

/// Path counts per class, each class counted once (dynamic programming over the base
/// graph), so stacked diamonds cost no more than their classes. Bases appear in the order
/// of a depth-first walk in declaration order.
class BaseReach {
public:
  /// The reach map of `c`; null when a base specifier anywhere below is dependent.
  const ReachMap *reachOf(const clang::CXXRecordDecl *c) {
    auto found = memo_.find(c);
    if (found != memo_.end())
      return found->second.dependent ? nullptr : found->second.map.get();
    // While its bases are walked a class reaches nothing through itself.
    memo_[c].map = std::make_unique<ReachMap>();
    auto owned = std::make_unique<ReachMap>();
    ReachMap &reach = *owned;
    const clang::CXXRecordDecl *def = c->getDefinition();
    for (const clang::CXXBaseSpecifier &base : def->bases()) {
      if (base.getType()->isDependentType())
        return markDependent(c);
      const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl();
      if (!b)
        continue;
      b = b->getCanonicalDecl();
      ReachCount &direct = reach[b];
      direct.paths = saturatingAdd(direct.paths, 1);
      if (base.isVirtual())
        direct.virtualPaths = saturatingAdd(direct.virtualPaths, 1);
      if (!b->hasDefinition())
        continue;
      const ReachMap *inner = reachOf(b);
      if (!inner)
        return markDependent(c);
      for (const auto &[x, count] : *inner) {
        ReachCount &r = reach[x];
        r.paths = saturatingAdd(r.paths, count.paths);
        r.virtualPaths = saturatingAdd(r.virtualPaths, count.virtualPaths);
      }
    }
    Entry &entry = memo_[c];
    entry.map = std::move(owned);
    return entry.map.get();
  }

private:
  struct Entry {
    std::unique_ptr<ReachMap> map;
    bool dependent = false;
  };
  const ReachMap *markDependent(const clang::CXXRecordDecl *c) {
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
  if (e->getLHS()->isIntegerConstantExpr(context) || e->getRHS()->isIntegerConstantExpr(context))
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
  BaseReach reach;
  const ReachMap *counts = reach.reachOf(c);
  if (!counts)
    return;
  for (const auto &[base, count] : *counts)
    if (count.paths > 1 && count.paths != count.virtualPaths)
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
