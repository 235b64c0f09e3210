/*
 * Builds a prefixed key for a declaration from its normalized name and looks it up in a table. The
 * first declaration under a key stays there, and later ones are compared with it by their real
 * spelling. The order of the tests in identifierKey decides which space wins.
 */
#include "core/TypographicalKeys.h"

#include "core/ConfusableIdentifiers.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

namespace {
// Struct, union and enum tags get separate spaces; other kinds, such as a C++ class, share the
// last one.
const char *tagSpace(const clang::TagDecl *tag) {
  switch (tag->getTagKind()) {
  case clang::TagTypeKind::Struct:
    return "struct!";
  case clang::TagTypeKind::Union:
    return "union!";
  case clang::TagTypeKind::Enum:
    return "enum!";
  default:
    return "unknown_tag_type!";
  }
}
} // namespace

std::string identifierKey(const clang::NamedDecl *decl, const clang::SourceManager &sm) {
  std::string name = normalizeIdentifier(decl->getName(), ConfusableAllRules);
  if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(decl))
    return tagSpace(tag) + name;
  if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(decl)) {
    const clang::RecordDecl *record = field->getParent();
    if (record->getIdentifier())
      return "field!" + record->getNameAsString() + "!" + name;
    // Unnamed records are told apart by address. The canonical declaration gives redeclarations
    // the same one, and the empty part in "field!!" keeps these keys apart from those of named
    // records.
    auto address = reinterpret_cast<uintptr_t>(record->getCanonicalDecl());
    return "field!!" + std::to_string(address) + "!" + name;
  }
  // Tested before the function case, since a label's context is also a function.
  if (llvm::isa<clang::LabelDecl>(decl))
    return "label!" + name;
  if (const auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl->getDeclContext()))
    return "local!" + function->getNameAsString() + "!" + name;
  if (decl->getFormalLinkage() == clang::Linkage::Internal) {
    clang::FileID file = sm.getFileID(sm.getExpansionLoc(decl->getLocation()));
    return "static!" + std::to_string(file.getHashValue()) + "!" + name;
  }
  return name;
}

const clang::NamedDecl *registerIdentifierKey(TypographicalKeyTable &table, const clang::NamedDecl *decl,
                                              const clang::SourceManager &sm) {
  if (!decl->getIdentifier() || decl->getName().empty())
    return nullptr;
  auto [it, inserted] = table.entries.try_emplace(identifierKey(decl, sm), decl);
  if (inserted)
    return nullptr;
  const clang::NamedDecl *earlier = it->second;
  // The same spelling means a redeclaration or a reuse of the name, not a look-alike.
  if (earlier->getName() == decl->getName())
    return nullptr;
  return earlier;
}

} // namespace tarvex
