// Name spaces for look-alike identifiers: every named declaration of a unit is registered
// under a key that joins the canonical form of its name (all look-alike rules) with the
// space the name lives in (tags of one kind, the fields of one record, labels, the locals
// of one function, the file-local names of one file, everything else). Two declarations
// can be confused only when their keys are equal.
#pragma once
#include <map>
#include <string>

namespace clang {
class NamedDecl;
class SourceManager;
} // namespace clang

namespace tarvex {

/// The first declaration registered under each key. A copy starts empty: each driver
/// instance (and so each module's thread) collects its own keys.
class TypographicalKeyTable {
public:
  TypographicalKeyTable() = default;
  TypographicalKeyTable(const TypographicalKeyTable &) {}
  TypographicalKeyTable &operator=(const TypographicalKeyTable &other) {
    if (this != &other)
      entries.clear();
    return *this;
  }
  std::map<std::string, const clang::NamedDecl *> entries;
};

/// The key of `decl` (a declaration whose name is a plain identifier).
std::string identifierKey(const clang::NamedDecl *decl, const clang::SourceManager &sm);

/// Registers `decl` under its key; answers the declaration registered first under the
/// same key when its name is spelled differently, else null. Declarations without a plain
/// identifier are not registered.
const clang::NamedDecl *registerIdentifierKey(TypographicalKeyTable &table, const clang::NamedDecl *decl,
                                              const clang::SourceManager &sm);

} // namespace tarvex
