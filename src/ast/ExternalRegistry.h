// The external-declaration registry of one module and the wrap-up's map from cross-module
// key to this unit's declaration.
#pragma once
#include <map>
#include <string>

namespace clang {
class Decl;
class SourceLocation;
class SourceManager;
} // namespace clang

namespace tarvex {

/// The registry's definition test: a variable's (tentative) definition, a function some
/// declaration of which has a body, a tag with a definition; anything else.
bool isDefinitionForRegistry(const clang::Decl *decl);

/// Files the unit's usage records of cross-module entities and merges them, with the
/// unit's stack records, into the run's data.
void fileUnitExternals(const clang::SourceManager &sm, unsigned moduleNumber);

/// The name under which the registry keeps the file of `loc`.
std::string registryFileName(const clang::SourceManager &sm, clang::SourceLocation loc);

/// In the wrap-up run: the unit's declaration of each cross-module key, a definition
/// replacing an earlier declaration; key order.
void clearUnitKeyMap();
void noteUnitKeyDeclaration(const clang::Decl *decl);
const std::map<std::string, const clang::Decl *> &unitKeyMap();

} // namespace tarvex
