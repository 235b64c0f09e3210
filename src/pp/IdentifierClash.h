// Identifiers that become equal when cut to the significant length of -idlen (and folded
// to upper case where case does not count): message 621 with 831 at the earlier one.
#pragma once
#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvex {

/// The first `length` bytes of `name`, folded to upper case unless `caseSensitive`.
std::string clashKey(llvm::StringRef name, uint64_t length, bool caseSensitive);

/// The macros (and their parameters) currently defined in a unit's source, by key.
class MacroClashTable {
public:
  /// A clash that a new definition makes; `earlier` is invalid for a clash between two
  /// parameters of the new macro (reported at the macro, without 831).
  struct Clash {
    const char *kind;        // "macro vs macro", ...
    const char *newWhat;     // "macro name" or "macro parameter"
    std::string newName;
    const char *earlierWhat; // "macro name" or "macro parameter"
    std::string earlierName;
    clang::SourceLocation earlier;
  };

  /// Checks a new definition of `name` at `location` with `parameters` against the
  /// macros in the table, then enters it.
  std::vector<Clash> define(llvm::StringRef name, clang::SourceLocation location,
                            const std::vector<llvm::StringRef> &parameters, uint64_t length, bool caseSensitive);
  /// Removes the macro `name` (and its parameters).
  void undefine(llvm::StringRef name, uint64_t length, bool caseSensitive);

private:
  struct Macro {
    std::string name;
    clang::SourceLocation location;
    uint64_t serial;
    std::vector<std::string> parameterKeys;
  };
  struct Parameter {
    std::string name;
    clang::SourceLocation location; // of its macro
    uint64_t serial;                // of its macro
  };
  std::unordered_multimap<std::string, Macro> macros_;
  std::unordered_multimap<std::string, Parameter> parameters_;
  uint64_t nextSerial_ = 0;
};

/// A clash between declared identifiers: message 621 at the new identifier, 831 at the
/// earlier one.
struct DeclarationClash {
  std::string kind;        // "tag vs tag", "internal vs external, same scope", ...
  std::string newWhat;     // "tag", "label", "internal identifier", ...
  std::string earlierWhat;
  std::string earlierName;
  clang::SourceLocation earlier;
};

/// The declared identifiers of a C unit: the open scopes (0 the unit, 1 a function, 2 a
/// `while` statement), each with its tags, labels and ordinary identifiers by key, and
/// the unit's external identifiers. Lookups are by key; nothing compares all pairs.
class DeclarationClashTable {
public:
  /// The unit's tables start empty when its scope opens.
  void pushScope(int kind);
  /// False when the innermost scope is not of that kind (or there is none).
  bool popScope(int kind);

  /// A tag (struct, union, enum) by its name; a tag of the same name is a redeclaration.
  std::vector<DeclarationClash> checkTag(llvm::StringRef name, clang::SourceLocation location, uint64_t length,
                                         bool caseSensitive);
  /// A label, against the labels of the innermost function.
  std::vector<DeclarationClash> checkLabel(llvm::StringRef name, clang::SourceLocation location, uint64_t length,
                                           bool caseSensitive);
  /// Any other identifier, internal or external (`external`), against those of the open scopes.
  std::vector<DeclarationClash> checkOrdinary(llvm::StringRef name, clang::SourceLocation location, bool external,
                                              uint64_t length, bool caseSensitive);
  /// An external identifier against the unit's other external identifiers (names
  /// shorter than the length take no part).
  std::vector<DeclarationClash> checkExternal(llvm::StringRef name, clang::SourceLocation location,
                                              uint64_t length, bool caseSensitive);

private:
  struct Entry {
    std::string name;
    clang::SourceLocation location;
  };
  using Names = std::unordered_map<std::string, Entry>;
  struct Scope {
    int kind = 0;
    Names tags, labels, internals, externals;
  };
  /// The open scopes, outermost first.
  llvm::MutableArrayRef<Scope> openScopes() { return llvm::MutableArrayRef<Scope>(scopes_).take_front(depth_); }
  /// Empties the tables of the innermost open scope and closes it.
  void closeInnermost();
  /// The first `depth_` are open; a closed scope keeps its emptied tables for the next
  /// one to open (each function opens one, and four fresh tables cost more than most
  /// functions' own lookups).
  std::vector<Scope> scopes_;
  size_t depth_ = 0;
  Names unitExternals_;
};

/// Fields of one record in declaration order: each field whose key an earlier field has
/// clashes with that first field ("field vs field").
std::vector<std::pair<size_t, size_t>> fieldClashes(const std::vector<llvm::StringRef> &names, uint64_t length,
                                                    bool caseSensitive);

} // namespace tarvex
