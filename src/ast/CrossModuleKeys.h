// Keys that name one entity alike in every module: in C++ the mangled name, in C the
// plain or qualified name with a prefix for tags, fields and enumerators. Keys are made
// only for declarations with linkage, fields, tags and enumerators.
#pragma once
#include <cstdint>
#include <set>
#include <string>

namespace clang {
class ASTContext;
class Decl;
class FieldDecl;
class QualType;
} // namespace clang

namespace tarvex {

class DeclSerials;

/// Opens and closes the name mangler of the translation unit walked on this thread.
void openCrossModuleKeys(clang::ASTContext &context);
void closeCrossModuleKeys();

/// Whether `decl` takes part in matching across modules: a variable of non-dependent
/// type, an enumerator, a function, a tag, a named field; never a declaration inside a
/// template, an invalid declaration or a deduction guide.
bool isIntermoduleEntity(const clang::Decl *decl);

/// Whether a key may be made for `decl`: an entity that has external linkage, or a field,
/// tag or enumerator. Parameters and other declarations without linkage never get one.
bool hasCrossModuleKey(const clang::Decl *decl);

/// The key of an entity for which `hasCrossModuleKey` holds.
std::string intermoduleKey(const clang::Decl *decl);

/// "{position/count}" of a field among the fields of its record.
std::string fieldPositionKey(const clang::FieldDecl *field);

/// The declarations filed under the key that the usage record of `decl` carries (none are
/// filed: every set is empty); under ^m the lookup is traced on the error stream.
const std::set<const clang::Decl *> &lookupMangledName(const clang::Decl *decl);

/// A type met by the walk, by its mangled name (C++) or its spelling (C). No reader asks
/// for the types, so only the ^m trace shows them; without it nothing is done.
void addMangledTypeName(clang::QualType type, const clang::ASTContext &context);

/// The key of a function for the stack report: its cross-module key when it is visible
/// from other modules, else the module number, the place of its first declaration and the
/// declaration's number in its unit, joined by "_". The number is read from `serials`, which
/// serves the function's syntax tree.
std::string functionStackKey(const clang::Decl *function, unsigned moduleNumber, DeclSerials &serials);

/// A key of the stack report with what its order reads of it, read once: functions of one
/// module come first, by module number and then place (numbers compared as numbers), then
/// the others by key. The report sorts and looks up thousands of keys, each compared many
/// times, so the numbers are not read from the text again for each comparison.
struct FunctionStackOrder {
  explicit FunctionStackOrder(std::string key);
  bool operator<(const FunctionStackOrder &other) const;

  std::string key;
  /// A module-local key, and its three numbers (all 0 for a cross-module key).
  bool local = false;
  uint64_t numbers[3] = {0, 0, 0};
};

} // namespace tarvex
