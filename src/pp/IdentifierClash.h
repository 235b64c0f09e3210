// Identifiers that become equal when cut to the significant length of -idlen (and folded
// to upper case where case does not count): message 621 with 831 at the earlier one.
#pragma once
#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <string>
#include <unordered_map>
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

} // namespace tarvex
