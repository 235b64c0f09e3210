// Named, namespace, record and tag builtins: labels, linkage specifications, names and
// linkage of named declarations, namespaces and their aliases, parameters, records and
// their fields by position, tag declarations, typedef names, static assertions, using
// declarations and directives.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

// Sends a builtin to the helper for tags, records or named declarations when its id lies in that
// family's range, and answers the remaining ids in the switch of evaluateNamedBuiltin. The ranges
// depend on the order of the BuiltinId enumerators, so a family must stay contiguous between its
// first and last id. Record fields are counted and fetched through the same list, which keeps
// positions and count in step. A declaration has a name here when it is a plain identifier, so
// operators, constructors and unnamed declarations do not.
bool hasIdentifierName(const clang::NamedDecl &d) { return d.getDeclName().isIdentifier() && d.getIdentifier(); }

// A forward declaration such as `struct S;` holds no fields, so the definition is used wherever it
// stands. A record that is never defined falls back to `r` and has an empty field list.
const clang::RecordDecl &fieldOwner(const clang::RecordDecl &r) {
  const clang::RecordDecl *definition = r.getDefinition();
  return definition ? *definition : r;
}

// Lists the fields in declaration order. Unnamed bit-fields take a position too, so `int a; int :
// 3; int b;` makes three entries; static data members are variables and do not appear.
const std::vector<const clang::Decl *> &fieldsOf(const clang::RecordDecl &r) {
  const clang::RecordDecl &owner = fieldOwner(r);
  return positionalDeclarations(owner, 0, [&](std::vector<const clang::Decl *> &out) {
    for (const clang::FieldDecl *f : owner.fields())
      out.push_back(f);
  });
}

QueryValue defaultArgumentOf(const clang::ParmVarDecl &p) {
  // An unparsed or uninstantiated default argument has no expression yet.
  if (!p.hasDefaultArg() || p.hasUnparsedDefaultArg() || p.hasUninstantiatedDefaultArg())
    return emptyResult();
  // The checks above must come first, since clang's getDefaultArg asserts on an unparsed or
  // uninstantiated argument.
  return stmtResult(p.getDefaultArg());
}

QueryValue namedBuiltin(BuiltinId id, const clang::NamedDecl &d) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::NamedDecl_getNameAsString: return QueryValue::ofString(builtinDeclName(d));
  case B::NamedDecl_getQualifiedNameAsString: return QueryValue::ofString(d.getQualifiedNameAsString());
  // Looks through the shadow declaration that a `using` introduces to the declaration it names;
  // other declarations give themselves.
  case B::NamedDecl_getUnderlyingDecl: return declResult(d.getUnderlyingDecl());
  // Narrower than hasLinkage: a file-scope `static int x;` has linkage, but it is internal, so
  // this is false.
  case B::NamedDecl_hasExternalFormalLinkage: return yes(d.hasExternalFormalLinkage());
  case B::NamedDecl_hasLinkage: return yes(d.hasLinkage());
  case B::NamedDecl_hasName: return yes(hasIdentifierName(d));
  case B::NamedDecl_isCXXClassMember: return yes(d.isCXXClassMember());
  case B::NamedDecl_isCXXInstanceMember: return yes(d.isCXXInstanceMember());
  case B::NamedDecl_isExternallyDeclarable: return yes(d.isExternallyDeclarable());
  case B::NamedDecl_isExternallyVisible: return yes(d.isExternallyVisible());
  default: return emptyResult();
  }
}

QueryValue tagBuiltin(BuiltinId id, const clang::TagDecl &t) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::TagDecl_getCanonicalDecl: return declResult(t.getCanonicalDecl());
  case B::TagDecl_getDefinition: return declResult(t.getDefinition());
  case B::TagDecl_getInnerLocStart: return QueryValue::ofLocation(t.getInnerLocStart());
  // For `template <class T> struct S` the outer start is at `template`, the inner start at
  // `struct`.
  case B::TagDecl_getOuterLocStart: return QueryValue::ofLocation(t.getOuterLocStart());
  // For `typedef struct { int a; } T;` this is the declaration of `T`, which gives the unnamed
  // struct its name for linkage.
  case B::TagDecl_getTypedefNameForAnonDecl: return declResult(t.getTypedefNameForAnonDecl());
  // The kind follows the keyword, so a type declared with `struct` is not a class here, even in
  // C++.
  case B::TagDecl_isClass: return yes(t.getTagKind() == clang::TagTypeKind::Class);
  case B::TagDecl_isCompleteDefinition: return yes(t.isCompleteDefinition());
  case B::TagDecl_isCompleteDefinitionRequired: return yes(t.isCompleteDefinitionRequired());
  case B::TagDecl_isDependentType: return yes(t.isDependentType());
  case B::TagDecl_isEmbeddedInDeclarator: return yes(t.isEmbeddedInDeclarator());
  case B::TagDecl_isEnum: return yes(t.getTagKind() == clang::TagTypeKind::Enum);
  case B::TagDecl_isFreeStanding: return yes(t.isFreeStanding());
  case B::TagDecl_isInterface: return yes(t.getTagKind() == clang::TagTypeKind::Interface);
  case B::TagDecl_isStruct: return yes(t.getTagKind() == clang::TagTypeKind::Struct);
  // Asks about this very declaration: a forward declaration gives false even if the type is
  // defined elsewhere, while getDefinition finds that definition.
  case B::TagDecl_isThisDeclarationADefinition: return yes(t.isCompleteDefinition());
  case B::TagDecl_isUnion: return yes(t.getTagKind() == clang::TagTypeKind::Union);
  default: return emptyResult();
  }
}

// The two field builtins reach the definition through fieldsOf; the other cases ask `r` as it was
// passed.
QueryValue recordBuiltin(BuiltinId id, const clang::RecordDecl &r, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::RecordDecl_findFirstNamedDataMember: return declResult(r.findFirstNamedDataMember());
  case B::RecordDecl_hasFlexibleArrayMember: return yes(r.hasFlexibleArrayMember());
  case B::RecordDecl_hasVolatileMember: return yes(r.hasVolatileMember());
  case B::RecordDecl_isAnonymousStructOrUnion: return yes(r.isAnonymousStructOrUnion());
  case B::RecordDecl_isInjectedClassName: return yes(r.isInjectedClassName());
  case B::RecordDecl_isLambda: return yes(r.isLambda());
  case B::RecordDecl_isOrContainsUnion: return yes(r.isOrContainsUnion());
  case B::RecordDecl_getField:
    // The record is argument 0 and the position argument 1. The bound comes from the same list
    // that is then indexed, so a forward declaration can be asked for the fields of its
    // definition.
    if (auto n = indexArgument(arguments, 1, fieldsOf(r).size()))
      return declResult(fieldsOf(r)[*n]);
    return emptyResult();
  case B::RecordDecl_numFields: return countResult(fieldsOf(r).size());
  default: return emptyResult();
  }
}

} // namespace

QueryValue evaluateNamedBuiltin(BuiltinId id, QueryEvalContext &, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  // Both ends are included. An id placed after RecordDecl_numFields, for example, would miss the
  // record branch and reach the switch below instead.
  auto within = [id](BuiltinId first, BuiltinId last) { return uint32_t(id) >= uint32_t(first) && uint32_t(id) <= uint32_t(last); };
  if (within(B::TagDecl_getCanonicalDecl, B::TagDecl_isUnion))
    return tagBuiltin(id, *nodeArgument<clang::TagDecl>(arguments));
  if (within(B::RecordDecl_findFirstNamedDataMember, B::RecordDecl_numFields))
    return recordBuiltin(id, *nodeArgument<clang::RecordDecl>(arguments), arguments);
  if (within(B::NamedDecl_getNameAsString, B::NamedDecl_isExternallyVisible))
    return namedBuiltin(id, *nodeArgument<clang::NamedDecl>(arguments));
  switch (id) {
  case B::LabelDecl_getStmt: return stmtResult(nodeArgument<clang::LabelDecl>(arguments)->getStmt());
  case B::LabelDecl_isGnuLocal: return yes(nodeArgument<clang::LabelDecl>(arguments)->isGnuLocal());
  case B::LinkageSpecDecl_hasBraces: return yes(nodeArgument<clang::LinkageSpecDecl>(arguments)->hasBraces());
  case B::LinkageSpecDecl_isCLanguageLinkage:
    return yes(nodeArgument<clang::LinkageSpecDecl>(arguments)->getLanguage() == clang::LinkageSpecLanguageIDs::C);
  case B::LinkageSpecDecl_isCXXLanguageLinkage:
    return yes(nodeArgument<clang::LinkageSpecDecl>(arguments)->getLanguage() == clang::LinkageSpecLanguageIDs::CXX);
  case B::NamespaceAliasDecl_getAliasedNamespace:
    // May be another alias. After `namespace A = N; namespace B = A;`, asking `B` gives `A` here,
    // while getNamespace follows the chain to `N`.
    return declResult(nodeArgument<clang::NamespaceAliasDecl>(arguments)->getAliasedNamespace());
  case B::NamespaceAliasDecl_getCanonicalDecl:
    return declResult(nodeArgument<clang::NamespaceAliasDecl>(arguments)->getCanonicalDecl());
  case B::NamespaceAliasDecl_getNamespace: return declResult(nodeArgument<clang::NamespaceAliasDecl>(arguments)->getNamespace());
  case B::NamespaceDecl_getAnonymousNamespace:
    return declResult(nodeArgument<clang::NamespaceDecl>(arguments)->getAnonymousNamespace());
  // The first declaration of the namespace stands for the original one.
  case B::NamespaceDecl_getOriginalNamespace: return declResult(nodeArgument<clang::NamespaceDecl>(arguments)->getFirstDecl());
  case B::NamespaceDecl_isAnonymousNamespace: return yes(nodeArgument<clang::NamespaceDecl>(arguments)->isAnonymousNamespace());
  case B::NamespaceDecl_isInline: return yes(nodeArgument<clang::NamespaceDecl>(arguments)->isInline());
  // False for a later `namespace N { }` that reopens the namespace.
  case B::NamespaceDecl_isOriginalNamespace: return yes(nodeArgument<clang::NamespaceDecl>(arguments)->isFirstDecl());
  case B::ParmVarDecl_getDefaultArg: return defaultArgumentOf(*nodeArgument<clang::ParmVarDecl>(arguments));
  case B::ParmVarDecl_getFunctionScopeIndex:
    // Clang counts parameters from 0 and queries get them from 1, so the first parameter gives 1.
    // Widening before the addition keeps the sum from wrapping.
    return countResult(uint64_t(nodeArgument<clang::ParmVarDecl>(arguments)->getFunctionScopeIndex()) + 1);
  // The type before array and function parameters turn into pointers: `int a[3]` gives `int[3]`,
  // not `int *`.
  case B::ParmVarDecl_getOriginalType: return typeResult(nodeArgument<clang::ParmVarDecl>(arguments)->getOriginalType());
  // Also true for a default argument that is still unparsed or uninstantiated, for which
  // getDefaultArg gives an empty result.
  case B::ParmVarDecl_hasDefaultArg: return yes(nodeArgument<clang::ParmVarDecl>(arguments)->hasDefaultArg());
  case B::ParmVarDecl_hasInheritedDefaultArg: return yes(nodeArgument<clang::ParmVarDecl>(arguments)->hasInheritedDefaultArg());
  case B::ParmVarDecl_isKNRPromoted: return yes(nodeArgument<clang::ParmVarDecl>(arguments)->isKNRPromoted());
  case B::TypedefNameDecl_getAnonDeclWithTypedefName:
    return declResult(nodeArgument<clang::TypedefNameDecl>(arguments)->getAnonDeclWithTypedefName());
  // Goes one step: with `typedef int A; typedef A B;`, clang reports `A` for `B`, not `int`.
  case B::TypedefNameDecl_getUnderlyingType:
    return typeResult(nodeArgument<clang::TypedefNameDecl>(arguments)->getUnderlyingType());
  case B::StaticAssertDecl_getAssertExpr: return stmtResult(nodeArgument<clang::StaticAssertDecl>(arguments)->getAssertExpr());
  // The cast must accept null because `static_assert(x)` may be written without a message.
  case B::StaticAssertDecl_getMessage:
    // Only a string literal is a StringLiteral node; other messages have no such node.
    return stmtResult(llvm::dyn_cast_or_null<clang::StringLiteral>(nodeArgument<clang::StaticAssertDecl>(arguments)->getMessage()));
  case B::StaticAssertDecl_isFailed: return yes(nodeArgument<clang::StaticAssertDecl>(arguments)->isFailed());
  case B::UsingDecl_hasTypename: return yes(nodeArgument<clang::UsingDecl>(arguments)->hasTypename());
  // True for the old form `Base::x;` in a class, written without the `using` keyword.
  case B::UsingDecl_isAccessDeclaration: return yes(nodeArgument<clang::UsingDecl>(arguments)->isAccessDeclaration());
  case B::UsingDirectiveDecl_getNominatedNamespace:
    return declResult(nodeArgument<clang::UsingDirectiveDecl>(arguments)->getNominatedNamespace());
  case B::UsingDirectiveDecl_getNominatedNamespaceAsWritten:
    // Keeps an alias named in the directive, where getNominatedNamespace gives the namespace
    // behind it.
    return declResult(nodeArgument<clang::UsingDirectiveDecl>(arguments)->getNominatedNamespaceAsWritten());
  default: return emptyResult();
  }
}

} // namespace tarvex
