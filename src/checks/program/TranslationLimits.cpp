// Counts of what a module uses, compared with the minimum translation limits of its
// language (C90, C99 and later C, C++). Each limit has an index; its value comes from the
// option context (-lang_limit, else the built-in default of the column). Class counts
// over the inheritance graph follow every path, counted per class once by dynamic
// programming, so stacked diamonds cost no more than their classes.
#include "checks/program/TranslationLimits.h"

#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "options/OptionGroups.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/CXXInheritance.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "clang/Lex/MacroInfo.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"

namespace tarvex {

namespace {

// Limit indices.
enum : int {
  // The value is the key by which a limit and its description are looked up, so renumbering an
  // entry would compare with another limit. Gaps do not matter here, as no code runs through the
  // indices.
  ExternalIdentifiers = 0,
  InternalIdentifierChars = 1,
  MacroIdentifierChars = 2,
  ExternalIdentifierChars = 3,
  FunctionParameters = 4,
  FunctionArguments = 5,
  MacroParameters = 6,
  StringLiteralLength = 8,
  CaseLabels = 11,
  StructureMembers = 12,
  EnumerationConstants = 13,
  BaseClasses = 22,
  DirectBaseClasses = 23,
  ClassMembers = 24,
  FinalFunctions = 25,
  VirtualBaseClasses = 26,
  StaticMembers = 27,
  FriendDecls = 28,
  AccessDecls = 29,
  CtorInitializers = 30,
  ScopeQualifiers = 31,
  TemplateArguments = 35,
  TryHandlers = 37,
  ThrowSpecs = 38,
};

/// The external identifiers counted in the unit being walked (canonical declarations);
/// emptied when a unit's walk begins.
thread_local llvm::DenseSet<const clang::Decl *> countedExternalIdentifiers;

// Clamps instead of wrapping: for a = UINT64_MAX - 1 and b = 2 the answer is UINT64_MAX. Path
// counts can double at each stacked diamond, and a wrapped sum could fall below the limit and go
// unreported.
uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

/// What the walk of a class and its bases counts, every inheritance path separately.
struct ClassCounts {
  uint64_t dataMembers = 0;
  uint64_t staticMembers = 0;
  uint64_t bases = 0;
  // Counts virtual base specifiers per path, not shared subobjects: with B and C each deriving
  // virtually from A, a D deriving from B and C has bases 4 and virtualBases 2.
  uint64_t virtualBases = 0;
};

// Remembers the counts per class, so a class reached by many paths is walked once and its totals
// are added once per path. Callers pass the canonical declaration so that all redeclarations share
// one entry. The returned reference points into the map, and a later call that inserts may
// invalidate it.
class ClassCounter {
public:
  /// The counts of `c`'s walk: its bases (each with its own walk), then its own fields and
  /// static members.
  const ClassCounts &countsOf(const clang::CXXRecordDecl *c) {
    auto found = memo_.find(c);
    if (found != memo_.end())
      return found->second;
    memo_[c] = ClassCounts(); // a class being counted contributes nothing to itself
    ClassCounts counts;
    if (const clang::CXXRecordDecl *def = c->getDefinition()) {
      for (const clang::CXXBaseSpecifier &base : def->bases()) {
        counts.bases = saturatingAdd(counts.bases, 1);
        if (base.isVirtual())
          counts.virtualBases = saturatingAdd(counts.virtualBases, 1);
        if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl()) {
          ClassCounts inner = countsOf(b->getCanonicalDecl());
          counts.dataMembers = saturatingAdd(counts.dataMembers, inner.dataMembers);
          counts.staticMembers = saturatingAdd(counts.staticMembers, inner.staticMembers);
          counts.bases = saturatingAdd(counts.bases, inner.bases);
          counts.virtualBases = saturatingAdd(counts.virtualBases, inner.virtualBases);
        }
      }
      for (const clang::Decl *d : def->decls()) {
        if (llvm::isa<clang::FieldDecl>(d))
          counts.dataMembers = saturatingAdd(counts.dataMembers, 1);
        else if (llvm::isa<clang::VarDecl>(d))
          counts.staticMembers = saturatingAdd(counts.staticMembers, 1);
        else if (const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(d); m && m->isStatic() && !m->isImplicit())
          counts.staticMembers = saturatingAdd(counts.staticMembers, 1);
      }
    }
    // Looked up afresh, as the recursion may have grown the map and moved the entry made above.
    return memo_[c] = counts;
  }

private:
  llvm::DenseMap<const clang::CXXRecordDecl *, ClassCounts> memo_;
};

int languageColumn(const clang::LangOptions &lang) {
  if (lang.CPlusPlus)
    return 2;
  return lang.C99 ? 1 : 0;
}

// The prefix chain is followed to its start: N::C::f gives 2, and a leading :: is a link of its
// own, so ::N::f gives 2 too.
unsigned scopeQualifierCount(const clang::NestedNameSpecifier *qualifier) {
  unsigned n = 0;
  for (; qualifier; qualifier = qualifier->getPrefix())
    ++n;
  return n;
}

} // namespace

bool reportTranslationLimit(LintASTAnalyzer &analyzer, clang::SourceLocation loc, int index, uint64_t count) {
  int32_t limit = currentContext().languageLimits.limit(languageColumn(analyzer.astContext->getLangOpts()), index);
  // A count equal to the limit passes: with a limit of 127, 127 is silent and 128 is reported. The
  // cast through uint32_t reads a negative limit as a very large one.
  if (limit == 0 || count <= uint64_t(uint32_t(limit)))
    return false;
  analyzer.diagAtLocation(loc, diag::ansi_limit_exceeded) << unsigned(limit) << languageLimitDescription(index);
  return true;
}

// Has to run before a unit's declarations are checked: the set holds addresses of declarations,
// and an entry left from an earlier unit could match a new declaration and keep it from being
// counted.
void ForgetCountedExternalIdentifiers(LintASTAnalyzer &, const clang::TranslationUnitDecl *) {
  countedExternalIdentifiers.clear();
}

void CheckIdentifierLimits(LintASTAnalyzer &analyzer, const clang::NamedDecl *d) {
  if (d->isImplicit() || !d->getDeclName().isIdentifier() || !d->getIdentifier())
    return;
  uint64_t length = d->getName().size();
  // A parameter or another variable of local storage, the commonest named declarations,
  // has no linkage: it is not asked.
  const auto *variable = llvm::dyn_cast<clang::VarDecl>(d);
  if ((variable && !variable->hasLocalStorage()) || llvm::isa<clang::FunctionDecl>(d)) {
    clang::Linkage linkage = d->getFormalLinkage();
    if (linkage == clang::Linkage::External || linkage == clang::Linkage::Module ||
        linkage == clang::Linkage::VisibleNone) {
      // A redeclaration leaves here, before the length test, so extern int x; followed by int x;
      // adds 1, and a long name is reported at most once.
      if (!countedExternalIdentifiers.insert(d->getCanonicalDecl()).second)
        return;
      ++analyzer.externalIdentifierCount;
      // The count keeps growing with each further name; the flag limits the report to the first
      // excess.
      if (!analyzer.externalIdentifierLimitReported)
        analyzer.externalIdentifierLimitReported =
            reportTranslationLimit(analyzer, d->getLocation(), ExternalIdentifiers,
                                   uint64_t(analyzer.externalIdentifierCount));
      reportTranslationLimit(analyzer, d->getLocation(), ExternalIdentifierChars, length);
      return;
    }
  }
  reportTranslationLimit(analyzer, d->getLocation(), InternalIdentifierChars, length);
}

void CheckMacroLimits(LintASTAnalyzer &analyzer, const clang::IdentifierInfo &name, const clang::MacroInfo &macro) {
  static const unsigned gate[] = {793};
  if (currentContext().flag(Flag::dbg_g) < 1 && !canIssueAnyMessage(currentContext(), gate, 1))
    return;
  reportTranslationLimit(analyzer, macro.getDefinitionLoc(), MacroIdentifierChars, name.getLength());
  if (macro.isFunctionLike())
    reportTranslationLimit(analyzer, macro.getDefinitionLoc(), MacroParameters, macro.getNumParams());
}

void CheckFunctionParameterLimit(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  reportTranslationLimit(analyzer, f->getLocation(), FunctionParameters, f->getNumParams());
  // A function without a prototype has no exception specification to read. throw(A, B) counts 2,
  // while throw() and noexcept are of other kinds and are not compared.
  const auto *proto = f->getType()->getAs<clang::FunctionProtoType>();
  if (proto && proto->getExceptionSpecType() == clang::EST_Dynamic)
    reportTranslationLimit(analyzer, f->getLocation(), ThrowSpecs, proto->getNumExceptions());
}

void CheckFunctionArgumentLimit(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  reportTranslationLimit(analyzer, call->getBeginLoc(), FunctionArguments, call->getNumArgs());
}

// Adjacent literals are already joined: "ab" "cd" has length 4, without the terminator, and is
// reported at its first token. The length is in characters of the literal's type, not bytes.
void CheckStringLiteralLengthLimit(LintASTAnalyzer &analyzer, const clang::StringLiteral *s) {
  reportTranslationLimit(analyzer, s->getStrTokenLoc(0), StringLiteralLength, s->getLength());
}

// A default label is not counted, and the labels of a nested switch are in that switch's own list.
void CheckCaseLabelLimit(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  uint64_t cases = 0;
  for (const clang::SwitchCase *c = s->getSwitchCaseList(); c; c = c->getNextSwitchCase())
    if (llvm::isa<clang::CaseStmt>(c))
      ++cases;
  reportTranslationLimit(analyzer, s->getSwitchLoc(), CaseLabels, cases);
}

void CheckClassMemberLimits(LintASTAnalyzer &analyzer, const clang::RecordDecl *r) {
  if (!r->isCompleteDefinition())
    return;
  const auto *c = llvm::dyn_cast<clang::CXXRecordDecl>(r);
  if (!c) {
    uint64_t fields = std::distance(r->field_begin(), r->field_end());
    reportTranslationLimit(analyzer, r->getBeginLoc(), StructureMembers, fields);
    return;
  }
  // The walk gives totals over all bases, while the loop below counts only what the class itself
  // declares.
  ClassCounter counter;
  ClassCounts walk = counter.countsOf(c->getCanonicalDecl());
  uint64_t friends = 0, usings = 0, members = 0;
  for (const clang::Decl *d : c->decls()) {
    if (d->isImplicit())
      continue; // members the front end declares on its own are not declared in the class
    if (llvm::isa<clang::FriendDecl>(d))
      ++friends;
    else if (llvm::isa<clang::UsingDecl>(d))
      ++usings;
    else if (llvm::isa<clang::FieldDecl, clang::VarDecl, clang::FunctionDecl>(d))
      ++members;
  }
  clang::SourceLocation name = c->getLocation();
  reportTranslationLimit(analyzer, name, AccessDecls, usings);
  reportTranslationLimit(analyzer, name, FriendDecls, friends);
  reportTranslationLimit(analyzer, name, ClassMembers, members);
  reportTranslationLimit(analyzer, name, StaticMembers, walk.staticMembers);
  reportTranslationLimit(analyzer, name, BaseClasses, walk.bases);
  reportTranslationLimit(analyzer, name, VirtualBaseClasses, walk.virtualBases);
  reportTranslationLimit(analyzer, name, DirectBaseClasses, c->getNumBases());
  // The overrider map can be built only when the bases are known, hence not for a dependent class.
  if (c->isPolymorphic() && !c->isDependentContext()) {
    clang::CXXFinalOverriderMap overriders;
    c->getFinalOverriders(overriders);
    uint64_t entries = 0;
    // A method has one entry for each base subobject it occurs in, so a virtual function of a base
    // inherited twice without virtual inheritance adds 2.
    for (const auto &[method, overriding] : overriders)
      entries += overriding.size();
    reportTranslationLimit(analyzer, name, FinalFunctions, entries);
  }
  // Inherited fields are included: a class with 2 fields over a base with 3 is compared as 5.
  reportTranslationLimit(analyzer, c->getBeginLoc(), StructureMembers, walk.dataMembers);
}

void CheckEnumerationConstantLimit(LintASTAnalyzer &analyzer, const clang::EnumDecl *e) {
  if (!e->isCompleteDefinition())
    return;
  uint64_t n = std::distance(e->enumerator_begin(), e->enumerator_end());
  reportTranslationLimit(analyzer, e->getBeginLoc(), EnumerationConstants, n);
}

// A constructor declared without a body holds no initializers, so its count is 0 and passes.
void CheckMemberInitializerLimit(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *c) {
  reportTranslationLimit(analyzer, c->getLocation(), CtorInitializers, c->getNumCtorInitializers());
}

void CheckScopeQualifierLimit(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *e) {
  if (const clang::NestedNameSpecifier *q = e->getQualifier())
    reportTranslationLimit(analyzer, e->getLocation(), ScopeQualifiers, scopeQualifierCount(q));
}

// A parameter pack counts as one parameter.
void CheckTemplateParameterLimit(LintASTAnalyzer &analyzer, const clang::TemplateDecl *t) {
  if (const clang::TemplateParameterList *params = t->getTemplateParameters())
    reportTranslationLimit(analyzer, t->getLocation(), TemplateArguments, params->size());
}

// Each catch clause counts, catch (...) included.
void CheckTryHandlerLimit(LintASTAnalyzer &analyzer, const clang::CXXTryStmt *t) {
  reportTranslationLimit(analyzer, t->getTryLoc(), TryHandlers, t->getNumHandlers());
}

} // namespace tarvex
