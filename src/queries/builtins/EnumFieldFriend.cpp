// Enumeration, field and friend builtins: enumerators by position and their values, the
// enumeration's types and flags; bit-fields, default member initializers and the record
// of a field; what a friend declaration names.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"

namespace tarvex {

namespace {

// Answers queries about enumerations, their constants, fields and friend declarations.
// evaluateEnumFieldFriendBuiltin handles the constant and friend ids itself and splits the rest by
// number between enumBuiltin and fieldBuiltin, so it depends on the order of BuiltinId. The
// enumerator count and the lookup by position both go through enumerators, which keeps them
// consistent. The AST context of the query is needed only for a field's width and size.
const std::vector<const clang::Decl *> &enumerators(const clang::EnumDecl &e) {
  return positionalDeclarations(e, 0, [&](std::vector<const clang::Decl *> &out) {
    // Any redeclaration leads to the definition's enumerators. With no definition, as in "enum E :
    // int;", the declaration itself is walked.
    const clang::EnumDecl *definition = e.getDefinition();
    for (const clang::EnumConstantDecl *c : (definition ? definition : &e)->enumerators())
      out.push_back(c);
  });
}

QueryValue enumBuiltin(BuiltinId id, const clang::EnumDecl &e, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::EnumDecl_getEnumerator:
    // The bound and the lookup use the same list: for three enumerators the size passed is 3.
    // Without a valid index the answer is Empty.
    if (auto n = indexArgument(arguments, 1, enumerators(e).size()))
      return declResult(enumerators(e)[*n]);
    return emptyResult();
  case B::EnumDecl_getNumEnumerators: return countResult(enumerators(e).size());
  // The type is null for a forward declaration with no fixed underlying type.
  case B::EnumDecl_getIntegerType: return typeResult(e.getIntegerType());
  case B::EnumDecl_getPromotionType: return typeResult(e.getPromotionType());
  // The bits needed for the negative values; the next case covers the others. Enumerators -1 and 5
  // give 1 negative bit and 3 positive bits.
  case B::EnumDecl_getNumNegativeBits: return countResult(e.getNumNegativeBits());
  case B::EnumDecl_getNumPositiveBits: return countResult(e.getNumPositiveBits());
  // True also for a fixed underlying type without a definition, so a complete enumeration can have
  // 0 enumerators.
  case B::EnumDecl_isComplete: return yes(e.isComplete());
  case B::EnumDecl_isFixed: return yes(e.isFixed());
  case B::EnumDecl_isScoped: return yes(e.isScoped());
  // Tells "enum class" from "enum struct"; both are scoped, but only the first gives true.
  case B::EnumDecl_isScopedUsingClassTag: return yes(e.isScopedUsingClassTag());
  default: return emptyResult();
  }
}

// "int a = 1;" gives "Copy", "int a{1};" gives "List", and a field without an initializer leaves
// the switch and gives "None".
const char *initStyleText(clang::InClassInitStyle style) {
  switch (style) {
  case clang::ICIS_CopyInit: return "Copy";
  case clang::ICIS_ListInit: return "List";
  case clang::ICIS_NoInit: break;
  }
  return "None";
}

QueryValue fieldBuiltin(BuiltinId id, const clang::FieldDecl &f, QueryEvalContext &context) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::FieldDecl_getBitWidthValue:
    // A width that depends on a template parameter has no value yet.
    if (!f.isBitField() || !context.astContext || f.getBitWidth()->isValueDependent())
      return emptyResult();
    return countResult(f.getBitWidthValue(*context.astContext));
  case B::FieldDecl_getInClassInitStyle: return QueryValue::ofString(initStyleText(f.getInClassInitStyle()));
  // Can be null although hasInClassInitializer is true, while clang has not yet attached the
  // initializer.
  case B::FieldDecl_getInClassInitializer: return stmtResult(f.getInClassInitializer());
  // An Objective-C instance variable is a FieldDecl too, but its context is no record, so the cast
  // gives null.
  case B::FieldDecl_getParent: return declResult(llvm::dyn_cast<clang::RecordDecl>(f.getDeclContext()));
  case B::FieldDecl_hasInClassInitializer: return yes(f.hasInClassInitializer());
  case B::FieldDecl_isAnonymousStructOrUnion: return yes(f.isAnonymousStructOrUnion());
  case B::FieldDecl_isBitField: return yes(f.isBitField());
  case B::FieldDecl_isMutable: return yes(f.isMutable());
  case B::FieldDecl_isUnnamedBitfield: return yes(f.isUnnamedBitField());
  // Without an AST context this and isZeroSize answer false, whereas the width above gives Empty.
  case B::FieldDecl_isZeroLengthBitField: return yes(context.astContext && f.isZeroLengthBitField(*context.astContext));
  case B::FieldDecl_isZeroSize: return yes(context.astContext && f.isZeroSize(*context.astContext));
  default: return emptyResult();
  }
}

// A friend names either a type or a declaration. For a friend function the type is null and the
// answer is Empty.
QueryValue friendTypeResult(const clang::TypeSourceInfo *type) { return type ? typeResult(type->getType()) : emptyResult(); }

} // namespace

QueryValue evaluateEnumFieldFriendBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  switch (id) {
  // Null when no value is written. In "enum { A = 4, B };" B has no expression here, yet
  // getInitVal below gives 5.
  case B::EnumConstantDecl_getInitExpr:
    return stmtResult(nodeArgument<clang::EnumConstantDecl>(arguments)->getInitExpr());
  case B::EnumConstantDecl_getInitVal:
    return integralResultFromBits(nodeArgument<clang::EnumConstantDecl>(arguments)->getInitVal());
  case B::FriendDecl_getFriendDecl: return declResult(nodeArgument<clang::FriendDecl>(arguments)->getFriendDecl());
  case B::FriendDecl_getFriendType: return friendTypeResult(nodeArgument<clang::FriendDecl>(arguments)->getFriendType());
  case B::FriendTemplateDecl_getFriendDecl:
    return declResult(nodeArgument<clang::FriendTemplateDecl>(arguments)->getFriendDecl());
  case B::FriendTemplateDecl_getFriendType:
    return friendTypeResult(nodeArgument<clang::FriendTemplateDecl>(arguments)->getFriendType());
  default: break;
  }
  // Valid only after the switch has taken the constant and friend ids, whose nodes are neither
  // enumerations nor fields. A new enumeration id must be numbered below
  // FieldDecl_getBitWidthValue, and a new field id at or above it.
  if (uint32_t(id) < uint32_t(B::FieldDecl_getBitWidthValue))
    return enumBuiltin(id, *nodeArgument<clang::EnumDecl>(arguments), arguments);
  return fieldBuiltin(id, *nodeArgument<clang::FieldDecl>(arguments), context);
}

} // namespace tarvex
