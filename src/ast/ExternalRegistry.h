// The external-declaration registry of one module and the wrap-up's map from cross-module
// key to this unit's declaration.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace clang {
class Decl;
class FunctionDecl;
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

/// In the wrap-up run: whether `decl` may be a function that a module registered as a
/// signal handler without holding its body (by name), so that its body must be parsed.
bool isPendingSignalHandler(const clang::Decl *decl);
/// A first run that keeps its unit notes the names of the functions whose bodies the
/// wrap-up's parse would skip; taken, in the order noted, when the unit is kept.
void noteBodySkippedAtWrapUp(const clang::FunctionDecl *function);
std::vector<std::string> takeBodiesSkippedAtWrapUp();
/// In the wrap-up run: whether one of `names` (from `takeBodiesSkippedAtWrapUp`) is that of
/// a function some module registered as a signal handler, whose body the wrap-up's parse keeps.
bool namesPendingSignalHandler(const std::vector<std::string> &names);

/// For the wrap-up: the unit's declaration of each cross-module key outside function
/// bodies, a definition replacing an earlier declaration; key order.
void clearUnitKeyMap();
void noteUnitKeyDeclaration(const clang::Decl *decl);
const std::map<std::string, const clang::Decl *> &unitKeyMap();
/// The cross-module key of `decl` (`intermoduleKey`), the one it was noted under when the
/// unit is C and it was noted since the map was last cleared.
std::string unitKeyOf(const clang::Decl *decl);

/// A unit kept from the first run for the wrap-up also holds the declarations of function
/// bodies, which the wrap-up run's parse (bodies skipped) never sees: the block-scope
/// redeclarations among them are noted, so that the wrap-up passes over them, and so is
/// whether any of them has a cross-module key.
void noteBodyDeclaration(const clang::Decl *decl);
bool isBodyRedeclaration(const clang::Decl *decl);
/// Whether the keys noted since the map was last cleared are all the wrap-up's walk of the
/// kept unit would note: no declaration noted by `noteBodyDeclaration` has a key or is a
/// block-scope redeclaration (the walk takes the bodies' declarations as the others).
bool unitKeysHoldEveryBody();
/// The first declaration of `decl`'s entity outside function bodies (its canonical one
/// unless that lies in a body of a kept unit).
const clang::Decl *firstDeclarationOutsideBodies(const clang::Decl *decl);

} // namespace tarvex
