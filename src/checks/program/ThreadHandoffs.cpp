// Facts of the walk for the thread analysis, and member semantics copied to base classes.
#include "checks/program/ThreadHandoffs.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintGlobalContext.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"

#include <set>

namespace tarvex {

namespace {

// Feeds the thread analysis from declarations met during the walk. The variable and enumerator
// hooks read the calling thread's unit model and return at once when it is null. A shared variable
// is first tried as a mutex itself, then searched member by member for mutexes, while a separate
// hook scans its initializer for functions whose address it takes. Function definitions go to the
// run-wide model instead. Independently of both models, semantics registered for a class's members
// are copied up to base classes that declare the same names.
thread_local TaUnit *unitModel = nullptr;
TaGlobal *runModel = nullptr;

/// A variable whose value threads may share.
bool isSharedVariableCandidate(const TaUnit &ta, const clang::VarDecl *v) {
  if (!ta.isActiveOutsideFunction())
    return false;
  // The cheap tests before the declaration's: most variables are local.
  if (v->hasLocalStorage() || v->isStaticLocal() || v->getTLSKind() != clang::VarDecl::TLS_None)
    return false;
  if (v->getType().isConstQualified() || v->getType().getCanonicalType().isConstQualified())
    return false;
  return ta.isTrackedDecl(v->getCanonicalDecl());
}

bool isMutexInitializer(const FunctionSemantics *semantics) {
  return semantics && semantics->threadSemanticKind == ThreadKind_mutex_initialize &&
         (semantics->argumentFlags(0) & Arg_mutex) != 0;
}

// Returns true only when the variable's own constructor makes a mutex, which tells
// RecordThreadVariable not to search its members. The states start from the constructor's flags
// and are then refined by constant arguments.
bool recordMutexInitializer(TaUnit &ta, const clang::VarDecl *v, clang::SourceLocation loc) {
  const clang::Expr *init = v->getInit();
  const auto *construct = init ? llvm::dyn_cast<clang::CXXConstructExpr>(ignoreParenImpCasts(init)) : nullptr;
  if (!construct)
    return false;
  const FunctionSemantics *semantics = ta.getCallSemantics(construct->getConstructor(), loc);
  if (!isMutexInitializer(semantics))
    return false;
  const uint64_t flags = semantics->argumentFlags(0);
  int recursive = 0, shared = 0;
  if ((flags & Arg_mutex_attribute) == 0) {
    recursive = (flags & Arg_mutex_is_recursive) ? 1 : 2;
    shared = (flags & Arg_mutex_is_shared) ? 1 : 2;
    bool recursiveMarked = (flags & Arg_mutex_is_recursive) != 0, sharedMarked = (flags & Arg_mutex_is_shared) != 0;
    const clang::ASTContext &context = v->getASTContext();
    for (unsigned i = 0; i < construct->getNumArgs(); ++i) {
      // Argument i of the constructor has its flags at i + 1, as index 0 is taken by the object
      // itself.
      uint64_t argument = semantics->argumentFlags(int32_t(i + 1));
      std::optional<llvm::APSInt> value;
      // A value-dependent argument has no value yet and must not be evaluated; one that is not an
      // integer constant leaves the value empty.
      if (argument & (Arg_mutex_is_recursive | Arg_mutex_is_shared))
        if (!construct->getArg(i)->isValueDependent())
          value = construct->getArg(i)->getIntegerConstantExpr(context);
      auto apply = [&](uint64_t bit, int &state, bool &marked) {
        if (!(argument & bit))
          return;
        marked = true;
        // Only an unknown state is settled, so a 1 from the constructor's own flags stands
        // whatever the argument says.
        if (value && state == 2)
          state = value->isZero() ? 0 : 1;
      };
      apply(Arg_mutex_is_recursive, recursive, recursiveMarked);
      apply(Arg_mutex_is_shared, shared, sharedMarked);
    }
    // Once one property is marked, an unmarked one is taken as no rather than unknown. If the sole
    // flagged argument is Arg_mutex_is_recursive, passing constant 1 gives recursive 1 and shared
    // 0, and a non-constant argument gives recursive 2 and shared 0. With nothing marked both stay
    // 2.
    if (recursiveMarked || sharedMarked) {
      if (!recursiveMarked)
        recursive = 0;
      if (!sharedMarked)
        shared = 0;
    }
  }
  ta.noteMutexUse(ta.mutexIndexOf(v), recursive, shared, loc);
  return true;
}

// Judges a member by the default constructor of its class. No arguments are looked at, so an
// unflagged property is 0 here, not 2. On false the caller descends into the member's class.
bool recordMutexMember(TaUnit &ta, const clang::FieldDecl *field, const clang::CXXRecordDecl *c,
                       const std::string &path, bool linkage, clang::SourceLocation loc) {
  const clang::CXXRecordDecl *def = c->getDefinition();
  if (!def || !(def->hasDefaultConstructor()))
    return false;
  const clang::CXXConstructorDecl *chosen = nullptr;
  for (const clang::CXXConstructorDecl *ctor : def->ctors())
    if (!ctor->isDeleted() && ctor->isDefaultConstructor()) {
      chosen = ctor;
      break;
    }
  const FunctionSemantics *semantics = ta.getCallSemantics(chosen, loc);
  if (!isMutexInitializer(semantics))
    return false;
  const uint64_t flags = semantics->argumentFlags(0);
  int recursive = 0, shared = 0;
  if ((flags & Arg_mutex_attribute) == 0) {
    recursive = (flags & Arg_mutex_is_recursive) ? 1 : 0;
    shared = (flags & Arg_mutex_is_shared) ? 1 : 0;
  }
  std::string key = ta.entityKey(path, field, linkage);
  unsigned index = ta.getMutexIndex(key, path + "." + field->getName().str());
  ta.noteMutexUse(index, recursive, shared, loc);
  return true;
}

// Descends through fields held by value; pointers, references and arrays yield no class from
// getAsCXXRecordDecl and end the search there. A field that is itself a mutex is not entered.
void recordMutexMembers(TaUnit &ta, const clang::CXXRecordDecl *c, const std::string &path, bool linkage,
                        clang::SourceLocation loc, unsigned depth = 0) {
  const clang::CXXRecordDecl *def = c->getDefinition();
  if (!def || depth > 256)
    return;
  for (const clang::FieldDecl *field : def->fields()) {
    const clang::CXXRecordDecl *type = field->getType()->getAsCXXRecordDecl();
    if (!type || recordMutexMember(ta, field, type, path, linkage, loc))
      continue;
    recordMutexMembers(ta, type, path + "." + field->getName().str(), linkage, loc, depth + 1);
  }
}

/// Functions named in an initializer, other than as the callee of a call.
void recordAddressTaken(TaUnit &ta, const clang::Stmt *s) {
  if (!s)
    return;
  // The callee is skipped and only the arguments are searched: f(g) notes g but not f.
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s)) {
    for (const clang::Expr *argument : call->arguments())
      recordAddressTaken(ta, argument);
    return;
  }
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s))
    if (const auto *function = llvm::dyn_cast<clang::FunctionDecl>(ref->getDecl())) {
      ta.noteFunctionAddressTaken(function, ref->getBeginLoc());
      return;
    }
  for (const clang::Stmt *child : s->children())
    recordAddressTaken(ta, child);
}

// Walks upward from the class, copying the semantics of className::name to a public method of that
// name in a base. The names still looked for are in pending, passed by value so that each base
// branch drops names without affecting its siblings.
void applyClassSemanticsToBases(SemanticsRegistry &registry, const std::string &className,
                                const clang::CXXRecordDecl *c, std::set<std::string> pending, bool isBase,
                                unsigned depth) {
  const clang::CXXRecordDecl *def = c->getDefinition();
  if (!def || depth > 256)
    return;
  std::set<std::string> noted;
  for (const clang::CXXMethodDecl *m : def->methods()) {
    if (m->isDeleted() || !m->getDeclName().isIdentifier() || !pending.count(m->getName().str()))
      continue;
    const std::string name = m->getName().str();
    // A name the class declares itself leaves the search; only names it lacks are sought in its
    // bases.
    if (!isBase) {
      noted.insert(name);
      continue;
    }
    if (m->getAccess() != clang::AS_public)
      continue;
    std::string baseKey = def->getQualifiedNameAsString() + "::" + name;
    if (registry.hasSemanticsNamed(baseKey))
      continue;
    // If Derived has semantics for lock but inherits the method from Base, Base::lock receives
    // those of Derived::lock.
    registry.getOrCreateSemantics(baseKey) = registry.getOrCreateSemantics(className + "::" + name);
    noted.insert(name);
  }
  for (const std::string &name : noted)
    pending.erase(name);
  if (pending.empty())
    return;
  for (const clang::CXXBaseSpecifier &base : def->bases())
    if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl())
      applyClassSemanticsToBases(registry, className, b, pending, true, depth + 1);
}

} // namespace

// Returned by reference so that the analysis can install or clear the model by assignment; the
// slot is the calling thread's own.
TaUnit *&threadAnalysisUnit() { return unitModel; }
TaGlobal *&globalThreadAnalysis() { return runModel; }

void RecordThreadVariable(LintASTAnalyzer &, const clang::VarDecl *v) {
  TaUnit *ta = unitModel;
  if (!ta || !isSharedVariableCandidate(*ta, v) || !ta->isTrackableType(v->getType()))
    return;
  clang::SourceLocation loc = v->getLocation();
  if (recordMutexInitializer(*ta, v, loc))
    return;
  const clang::CXXRecordDecl *c = v->getType()->getAsCXXRecordDecl();
  if (!c)
    return;
  clang::Linkage linkage = v->getFormalLinkage();
  bool visible = linkage == clang::Linkage::VisibleNone || linkage == clang::Linkage::Module ||
                 linkage == clang::Linkage::External;
  recordMutexMembers(*ta, c, v->getName().str(), visible, loc);
}

// isTrackableType is not asked here, since what is recorded is the functions named in the
// initializer, not the variable.
void RecordThreadVariableInitializer(LintASTAnalyzer &, const clang::VarDecl *v) {
  TaUnit *ta = unitModel;
  if (!ta || !v->getInit() || !isSharedVariableCandidate(*ta, v))
    return;
  recordAddressTaken(*ta, v->getInit());
}

void RecordThreadEnumerator(LintASTAnalyzer &, const clang::EnumConstantDecl *e) {
  if (TaUnit *ta = unitModel)
    ta->noteRecursiveMutexEnumerator(e);
}

namespace {

/// The declaration's name is the plain identifier `name` and so is its fully qualified name
/// (nothing inside a namespace, a class or a scoped enumeration).
bool isGlobalIdentifierNamed(const clang::NamedDecl *d, llvm::StringRef name) {
  const clang::IdentifierInfo *identifier = d->getIdentifier();
  return identifier && identifier->getName() == name && d->getQualifiedNameAsString() == name;
}

} // namespace

void recordRecursiveMutexEnumerator(LintASTAnalyzer &, const clang::EnumConstantDecl *e) {
  TaUnit *ta = unitModel;
  if (!ta || !(isGlobalIdentifierNamed(e, "PTHREAD_MUTEX_RECURSIVE") ||
               isGlobalIdentifierNamed(e, "PTHREAD_MUTEX_RECURSIVE_NP")))
    return;
  const llvm::APSInt &value = e->getInitVal();
  // getExtValue requires a value that fits in 64 signed bits.
  if (value.isRepresentableByInt64())
    ta->addRecursiveMutexTypeValue(value.getExtValue());
}

// The check comes before the null test, so callers must be in the wrap-up run even when no
// run-wide analysis is installed. Inline functions and template specializations are not handed
// over.
void RecordThreadAnalysisFunction(LintASTAnalyzer &, const clang::FunctionDecl *f) {
  TRVX_CHECK(currentLint().wrapUpRun); // only the wrap-up unit's functions are handed over
  if (!runModel || f->isInlined() || f->getTemplateSpecializationKind() != clang::TSK_Undeclared)
    return;
  runModel->checkFunctionDefinition(f);
}

void applyClassSemantics(LintASTAnalyzer &, const clang::CXXRecordDecl *c) {
  if (!c->isThisDeclarationADefinition() || !c->hasDefinition())
    return;
  SemanticsRegistry &registry = currentLint().globalContext().semanticsRegistry;
  const std::string name = c->getQualifiedNameAsString();
  const std::set<std::string> *members = registry.findClassMemberNames(name);
  if (!members || members->empty())
    return;
  applyClassSemanticsToBases(registry, name, c, *members, false, 0);
}

} // namespace tarvex
