// Keys, names and tests of the thread analysis: texts that name one function, variable or
// mutex alike in every module (and keep apart the entities one module sees alone), the
// display names, and which declarations and types the analysis follows.
#pragma once
#include "clang/AST/Type.h"

#include <string>

namespace clang {
class Decl;
class FunctionDecl;
class NamedDecl;
class CXXMethodDecl;
class ValueDecl;
class VarDecl;
} // namespace clang

namespace tarvex {
class FunctionSemantics;
}

namespace tarvex::ta {

std::string functionKey(const clang::FunctionDecl *function);
/// The key, and `entityName` of the canonical declaration in `name` (a function without a
/// cross-module key is keyed by that name: it is found once).
std::string functionKey(const clang::FunctionDecl *function, std::string &name);
std::string sharedVariableKey(const clang::VarDecl *variable);
std::string mutexVariableKey(const clang::ValueDecl *declaration);
/// A member reached through a path of members below a variable.
std::string entityKey(const std::string &path, const clang::Decl *member, bool visible);
std::string functionMutexKey(const clang::FunctionDecl *function);

std::string entityName(const clang::NamedDecl *declaration);

bool isTrackedDecl(const clang::Decl *declaration);
bool isTrackableType(clang::QualType type);
bool isAtomicType(clang::QualType type);
bool isSharedVariableCandidate(const clang::VarDecl *variable);
/// A standard library object made for concurrent use (a synchronized standard stream, a
/// condition variable, ...): its accesses cannot race.
bool isSynchronizedObject(const clang::VarDecl *variable);
/// A structure or class object with a mutex among its members (or those of its bases and
/// member objects): the functions it is handed to, its own members among them, are taken
/// to lock it where they change it.
bool guardsItself(const clang::VarDecl *variable);
/// A non-const member of a standard container that the standard counts as const for data
/// races (begin, find, operator[] of a sequence, ...).
bool isContainerRead(const clang::CXXMethodDecl *method);
/// A compiler built-in that accesses what its arguments point to atomically (__sync_fetch_and_add).
bool isAtomicBuiltin(const clang::FunctionDecl *function);
/// A function of namespace std that only refers to its argument (std::ref, std::begin).
bool isReferenceOnly(const clang::FunctionDecl *function);
/// The registry's record for the function (its canonical declaration), or null.
const FunctionSemantics *semanticsOfFunction(const clang::FunctionDecl *function);
/// A thread-semantic kind, thread_lock or thread_unlock.
bool hasThreadSemantics(const clang::FunctionDecl *function);
/// Whether a record gives a function thread semantics of its own (null: none).
bool hasThreadSemantics(const FunctionSemantics *semantics);

} // namespace tarvex::ta
