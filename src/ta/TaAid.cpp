/*
 * Builds the text keys that identify functions, variables and mutexes, and sorts declarations and
 * types by how the thread analysis treats them. A key starts from the cross-module key, or from
 * the qualified name where there is none. An entity without visible linkage also gets its module
 * or enclosing function and its declaration number, so that equal names stay apart. These numbers
 * come from currentLint() and currentUnit(), so the right module must be current when a key is
 * built. The tests for library types and functions match names against tables in .def files.
 */
#include "ta/TaAid.h"

#include "ast/CrossModuleKeys.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintGlobalContext.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"
#include "ta/UnitImp.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "llvm/ADT/StringSwitch.h"

namespace tarvex::ta {

namespace {

/// What `getQualifiedNameAsString` gives, found at less cost for a plain name at file scope
/// (most names of C): the name alone.
std::string qualifiedName(const clang::NamedDecl *d) {
  if (const clang::IdentifierInfo *id = d->getIdentifier(); id && d->getDeclContext()->isTranslationUnit())
    return id->getName().str();
  return d->getQualifiedNameAsString();
}

std::string crossModuleKey(const clang::Decl *d) {
  if (hasCrossModuleKey(d))
    return intermoduleKey(d);
  if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(d))
    return qualifiedName(named);
  return std::string();
}

// A static function has internal linkage and an automatic variable has none, so both give false
// and their keys need a local part.
bool isVisible(const clang::NamedDecl *d) {
  clang::Linkage linkage = d->getFormalLinkage();
  return linkage == clang::Linkage::VisibleNone || linkage == clang::Linkage::Module ||
         linkage == clang::Linkage::External;
}

/// The declaration's number in its syntax tree (the unit remembers where its blocks lie).
int64_t declNumber(const clang::Decl *d) {
  UnitImp *unit = currentUnit();
  return unit ? unit->declNumber(d) : d->getID();
}

std::string moduleScope() { return "#u" + std::to_string(currentLint().moduleNumber); }

// For a file-scope variable with visible false, module 3, prefix "#v", declaration number 41 and
// the cross-module key count, the result is #u3#v41#ncount.
std::string scopedKey(bool visible, const clang::Decl *d, const char *prefix, const std::string &path) {
  std::string key = crossModuleKey(d);
  if (!path.empty())
    key += "#p" + path;
  if (visible)
    return key;
  std::string local = prefix + std::to_string(declNumber(d)) + "#n" + key;
  // An entity declared in a function body hangs on the key of that function, which already carries
  // the module number when the function is local too.
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d->getLexicalDeclContext()))
    return functionKey(f) + local;
  return moduleScope() + local;
}

} // namespace

namespace {
/// The key of a function seen in its own module only: what tells it apart there, then `key`
/// (built in one piece: there is one for nearly every function of C).
std::string localFunctionKey(const clang::FunctionDecl *c, llvm::StringRef key) {
  const std::string number = std::to_string(declNumber(c));
  std::string local = moduleScope();
  local.reserve(local.size() + 4 + number.size() + key.size());
  local.append("#f").append(number).append("#n").append(key.data(), key.size());
  return local;
}
} // namespace

std::string functionKey(const clang::FunctionDecl *function) {
  const clang::FunctionDecl *c = function->getCanonicalDecl();
  std::string key = crossModuleKey(c);
  if (isVisible(c))
    return key;
  return localFunctionKey(c, key);
}

// Must give the same key as the overload above: without a cross-module key that one falls back to
// the qualified name, which is just what entityName returns.
std::string functionKey(const clang::FunctionDecl *function, std::string &name) {
  const clang::FunctionDecl *c = function->getCanonicalDecl();
  name = entityName(c);
  if (hasCrossModuleKey(c))
    return isVisible(c) ? intermoduleKey(c) : localFunctionKey(c, intermoduleKey(c));
  return isVisible(c) ? name : localFunctionKey(c, name);
}

std::string sharedVariableKey(const clang::VarDecl *variable) {
  const clang::VarDecl *c = variable->getCanonicalDecl();
  return scopedKey(isVisible(c), c, "#v", "");
}

// A local mutex gets "#m" where the same declaration as a variable gets "#v"; for a visible one
// both keys are the same text.
std::string mutexVariableKey(const clang::ValueDecl *declaration) {
  const auto *c = llvm::cast<clang::ValueDecl>(declaration->getCanonicalDecl());
  return scopedKey(isVisible(c), c, "#m", "");
}

// The caller settles visibility here, and the member is used as given, not through its canonical
// declaration. For a local one the key holds the module, "#e" with the number, "#n" with the
// member's key, then "#p" with the path.
std::string entityKey(const std::string &path, const clang::Decl *member, bool visible) {
  std::string key = crossModuleKey(member);
  if (!path.empty())
    key += "#p" + path;
  if (visible)
    return key;
  return moduleScope() + "#e" + std::to_string(declNumber(member)) + "#n" + key;
}

std::string functionMutexKey(const clang::FunctionDecl *function) { return functionKey(function) + "#M"; }

std::string entityName(const clang::NamedDecl *declaration) { return qualifiedName(declaration); }

bool isTrackedDecl(const clang::Decl *declaration) {
  if (!declaration || !declaration->getCanonicalDecl())
    return false;
  return isIntermoduleEntity(declaration->getCanonicalDecl());
}

namespace {
bool isPlainTrackable(clang::QualType canonical) {
  if (canonical->isFunctionType() || canonical->isMemberPointerType() || canonical->isEnumeralType() ||
      canonical->isBooleanType() || canonical->isReferenceType())
    return false;
  if (const auto *r = canonical->getAsCXXRecordDecl())
    if (r->isInterface())
      return false;
  return true;
}
} // namespace

// One array level is accepted, and its elements must be neither records nor arrays: int[4] passes,
// while int[2][3], bool[8] and an array of structures fail, though a single structure passes.
bool isTrackableType(clang::QualType type) {
  clang::QualType canonical = type.getCanonicalType();
  if (!isPlainTrackable(canonical))
    return false;
  const clang::ArrayType *array = canonical->getAsArrayTypeUnsafe();
  if (!array)
    return true;
  clang::QualType element = array->getElementType().getCanonicalType().getUnqualifiedType();
  if (element->isRecordType() || element->isArrayType())
    return false;
  return isPlainTrackable(element);
}

bool isAtomicType(clang::QualType type) {
  clang::QualType canonical = type.getCanonicalType();
  if (canonical->isAtomicType())
    return true;
  const clang::CXXRecordDecl *r = canonical->getAsCXXRecordDecl();
  if (!r || !r->getIdentifier() || r->getName() != "atomic")
    return false;
  return r->isInStdNamespace();
}

bool isSharedVariableCandidate(const clang::VarDecl *variable) {
  if (!variable)
    return false;
  // The cheap tests first: most variables a body names are its own.
  const auto *c = variable->getCanonicalDecl();
  // Static locals pass this test, since they have no local storage; thread-local variables fail,
  // as each thread has its own copy.
  if (c->hasLocalStorage() || c->getTLSKind() != clang::VarDecl::TLS_None)
    return false;
  if (c->getType().isConstQualified() || c->getType().getCanonicalType().isConstQualified())
    return false;
  return isTrackedDecl(variable);
}

namespace {
bool isSynchronizedStream(llvm::StringRef name) {
  return llvm::StringSwitch<bool>(name)
#define TRVX_SYNCHRONIZED_OBJECT(name) .Case(name, true)
#include "ta/SynchronizedObjects.def"
      .Default(false);
}
/// 0: no synchronized class or typedef; 1: one made for concurrent use; 2: a mutex.
int synchronizedClassKind(llvm::StringRef name) {
  return llvm::StringSwitch<int>(name)
#define TRVX_SYNCHRONIZED_CLASS(name, lock) .Case(name, (lock) ? 2 : 1)
#include "ta/SynchronizedObjects.def"
      .Default(0);
}
int synchronizedTypedefKind(llvm::StringRef name) {
  return llvm::StringSwitch<int>(name)
#define TRVX_SYNCHRONIZED_TYPEDEF(name, lock) .Case(name, (lock) ? 2 : 1)
#include "ta/SynchronizedObjects.def"
      .Default(0);
}

// Strips every array level but leaves the element's typedefs in place, which synchronizedKind
// needs to recognise C library types.
clang::QualType elementType(clang::QualType type) {
  while (const clang::ArrayType *array = type->getAsArrayTypeUnsafe())
    type = array->getElementType();
  return type;
}

/// The kind (as above) of a type, arrays of it included.
int synchronizedKind(clang::QualType type) {
  type = elementType(type);
  // A C library type is known by its typedef at file scope, through any typedef of it.
  for (clang::QualType t = type; const auto *typedefType = t->getAs<clang::TypedefType>();
       t = typedefType->desugar()) {
    const clang::TypedefNameDecl *name = typedefType->getDecl();
    // getRedeclContext steps out of an extern "C" block, where C headers put their typedefs when
    // compiled as C++. A name not in the table lets the loop go on to the typedef beneath.
    if (name->getIdentifier() && name->getDeclContext()->getRedeclContext()->isTranslationUnit())
      if (int kind = synchronizedTypedefKind(name->getName()))
        return kind;
  }
  const clang::CXXRecordDecl *r = type->getAsCXXRecordDecl();
  if (!r || !r->getIdentifier() || !r->isInStdNamespace())
    return 0;
  return synchronizedClassKind(r->getName());
}

/// Nesting of members and bases looked through for a mutex.
constexpr unsigned kGuardDepth = 4;

// guardsItself starts with depth 4, so a mutex up to four levels of members or bases below the
// variable is found: at depth 0 a type is still tested for being a mutex but no longer opened.
bool holdsMutex(clang::QualType type, unsigned depth) {
  type = elementType(type);
  if (synchronizedKind(type) == 2)
    return true;
  const clang::RecordDecl *r = type->getAsRecordDecl();
  // A plain pointer or reference member such as std::mutex * stops here, as it is no record; so
  // does a class that is only declared.
  if (!r || depth == 0 || !(r = r->getDefinition()))
    return false;
  for (const clang::FieldDecl *field : r->fields())
    if (holdsMutex(field->getType(), depth - 1))
      return true;
  if (const auto *c = llvm::dyn_cast<clang::CXXRecordDecl>(r))
    for (const clang::CXXBaseSpecifier &base : c->bases())
      if (holdsMutex(base.getType(), depth - 1))
        return true;
  return false;
}
} // namespace

bool isSynchronizedObject(const clang::VarDecl *variable) {
  if (variable->getIdentifier() && variable->isInStdNamespace() && isSynchronizedStream(variable->getName()))
    return true;
  return synchronizedKind(variable->getType()) != 0;
}

bool guardsItself(const clang::VarDecl *variable) {
  clang::QualType type = elementType(variable->getType());
  // holdsMutex is true of a mutex itself, so kind 0 is required to leave out plain mutexes and
  // other synchronized objects.
  return type->isRecordType() && synchronizedKind(type) == 0 && holdsMutex(type, kGuardDepth);
}

bool isContainerRead(const clang::CXXMethodDecl *method) {
  const clang::CXXRecordDecl *r = method->getParent();
  if (!r->getIdentifier() || !r->isInStdNamespace())
    return false;
  int container = llvm::StringSwitch<int>(r->getName())
#define TRVX_SEQUENCE_CONTAINER(name) .Case(name, 1)
#define TRVX_ASSOCIATIVE_CONTAINER(name) .Case(name, 2)
#include "ta/ContainerReads.def"
                      .Default(0);
  // Needed before the comparison below, where an unknown member of an unknown class would pass as
  // 0 >= 0.
  if (container == 0)
    return false;
  int member = llvm::StringSwitch<int>(method->getNameAsString())
#define TRVX_CONTAINER_READ(name) .Case(name, 2)
#define TRVX_SEQUENCE_READ(name) .Case(name, 1)
#include "ta/ContainerReads.def"
                   .Default(0);
  // Both values are ranks, and a member counts when its rank reaches the container's. A read
  // listed for sequences only, such as operator[], has rank 1: it passes for a sequence (1 >= 1)
  // and fails for an associative container (1 >= 2), where it may insert.
  return member >= container;
}

bool isAtomicBuiltin(const clang::FunctionDecl *function) {
  if (!function->getBuiltinID() || !function->getIdentifier())
    return false;
  llvm::StringRef name = function->getName();
  for (llvm::StringRef prefix : {
#define TRVX_ATOMIC_BUILTIN(prefix) llvm::StringRef(prefix),
#include "ta/AtomicBuiltins.def"
#undef TRVX_ATOMIC_BUILTIN
       })
    if (name.starts_with(prefix))
      return true;
  return false;
}

bool isReferenceOnly(const clang::FunctionDecl *function) {
  // Member functions are left out, and functions without an identifier, such as operators, must be
  // turned away before getName is called.
  if (!function->getIdentifier() || !function->isInStdNamespace() || llvm::isa<clang::CXXMethodDecl>(function))
    return false;
  return llvm::StringSwitch<bool>(function->getName())
#define TRVX_REFERENCE_ONLY(name) .Case(name, true)
#include "ta/ReferenceOnly.def"
#undef TRVX_REFERENCE_ONLY
      .Default(false);
}

const FunctionSemantics *semanticsOfFunction(const clang::FunctionDecl *function) {
  if (!function)
    return nullptr;
  return currentLint().globalContext().semanticsRegistry.lookupSemantics(*function);
}

// The record pointer selects the other overload, which accepts null, so a null function gives
// false.
bool hasThreadSemantics(const clang::FunctionDecl *function) { return hasThreadSemantics(semanticsOfFunction(function)); }

bool hasThreadSemantics(const FunctionSemantics *s) {
  return s && (s->threadSemanticKind != 0 || s->thread_lock || s->thread_unlock);
}

} // namespace tarvex::ta
