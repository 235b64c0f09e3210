// Questions about declarations and the declarations behind expressions that several check
// families ask: the class, structure, union or enumeration an expression stands for,
// whether a declaration's written type carries `signed` or `unsigned`, whether a member
// function has a twin that differs only in `const`, the words for access specifiers,
// the declaration of a template that an instantiated declaration was made from, and the
// name messages give the file that holds a declaration.
#pragma once

#include "clang/AST/Type.h"
#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/OperatorKinds.h"
#include "clang/Basic/Specifiers.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace clang {
class ASTContext;
class CXXMethodDecl;
class Decl;
class DeclaratorDecl;
class Expr;
class SourceManager;
class TagDecl;
class VarDecl;
} // namespace clang

namespace tarvex {

/// The tag declaration (class, structure, union or enumeration) the expression stands
/// for: for a reference to an enumerator its enumeration; for a reference to a variable
/// (parameters, bindings and the like included) the tag of its declared type, references
/// looked through; for a conditional operator whose arms stand for one tag that tag's
/// canonical declaration; otherwise the tag of the expression's type. Null for none.
const clang::TagDecl *getTagDeclOfExpression(const clang::Expr *e);

/// Whether the type written for the declaration carries the keyword `signed` or
/// `unsigned`. Through typedefs the innermost typedef whose written type is a built-in
/// type decides; plain `char`, `wchar_t`, `bool` and the character types never do.
bool hasExplicitSignSpecifier(const clang::DeclaratorDecl *d);

/// Whether the class of the method (taken at its first declaration) declares another
/// member function that differs from it only in its `const` qualification: same name,
/// parameter types, `volatile` and ref-qualifier (for a member template: an equivalent
/// template parameter list).
bool findConstOverload(const clang::CXXMethodDecl *method);

/// Whether the type is const (or volatile), by its own qualifiers or its canonical type's.
bool isConstQualifiedType(clang::QualType t);
bool isVolatileQualifiedType(clang::QualType t);

/// The declaration's name as the front end prints it (`getDeclName().getAsString()`): a
/// plain identifier is its own text, read without the printer (which treats names holding
/// '$' specially).
std::string declarationNameText(const clang::NamedDecl *d);

/// The name of the file that holds `loc` as messages show it (flag fn applied).
std::string messageFileName(const clang::SourceManager &sm, clang::SourceLocation loc);

/// "public", "protected", "private", or "none" for any other access.
llvm::StringRef accessSpecifierName(clang::AccessSpecifier access);

/// The declaration of the template that `d` was instantiated from, or null for a
/// declaration written in the source: the pattern of a function, variable or class; for a
/// field of an instantiated class, the field of the pattern class at the same position
/// (`FieldDecl::getFieldIndex`), an unnamed one through the front end's own record
/// (`ASTContext::getInstantiatedFromUnnamedFieldDecl`). `unit` is the tree `d` belongs to:
/// its language is at hand there, where the declaration reaches its own only by climbing
/// its contexts to the translation unit.
const clang::Decl *instantiatedFrom(const clang::ASTContext &unit, const clang::Decl *d);

/// Whether the program uses a function that no expression names: the front end marks one
/// an alias attribute names used (`alias("f")`), and the compiler keeps one declared
/// `used` and calls one declared `constructor` or `destructor` around `main`.
bool isUsedWithoutReference(const clang::FunctionDecl *f);

/// Whether template instantiations can name `v` where the walk does not see them (their
/// bodies and default arguments are not walked): a static data member, named through a
/// template parameter (`T::limit`), or a specialization of a variable template
/// (`kind_v<E>`). The front end's mark of such a variable stands for those uses.
bool isNamedThroughInstantiations(const clang::VarDecl *v);

/// Whether an overloaded operator is `=` or one of the ten compound assignments.
bool isAssignmentOperatorKind(clang::OverloadedOperatorKind kind);

/// The serials of declarations (`Decl::getID`: the place of the declaration in the order
/// its unit allocated them), at less cost. `getID` searches the allocator's slabs one
/// after another for every declaration; here one answer of it gives the bounds of the
/// whole slab, whose other declarations are then numbered from their addresses. One
/// object serves the declarations of one syntax tree, for as long as that tree lives.
class DeclSerials {
public:
  /// Equal to `decl->getID()`.
  int64_t of(const clang::Decl *decl);
  /// The slabs learnt so far (for tests).
  size_t slabsKnown() const { return slabs_.size(); }

private:
  struct Slab {
    uintptr_t begin, end;
    int64_t base; ///< the serial offset, in bytes, of the slab's first byte
  };
  std::vector<Slab> slabs_; ///< by address
};

} // namespace tarvex
