// Class builtins: special members and their triviality, fields, bases, friends,
// constructors and member functions by position, closure types and related templates.
// Whatever clang keeps in a class's definition is asked only of a class that has one.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"

namespace tarvex {

namespace {

// Answers queries about one C++ class by calling the matching clang accessor and wrapping what it
// returns as a query value. evaluateClassBuiltin takes the class from the first argument and
// settles the ids that can be asked of a class with no definition; the others reach
// definitionBuiltin only after hasDefinition holds, because the accessors there read data that
// exists only with a definition. Counts and lookups of constructors, methods and friends share the
// lists built by members, so a count and its positions agree. A Walk value picks the list and is
// also passed on to positionalDeclarations.
enum Walk : unsigned { Constructors, Methods, Friends };

// The callback fills a vector owned elsewhere, and callers get a reference to it rather than a
// copy. The class must have a definition, since the friend list is part of the definition data.
const std::vector<const clang::Decl *> &members(const clang::CXXRecordDecl &c, Walk walk) {
  return positionalDeclarations(c, walk, [&](std::vector<const clang::Decl *> &out) {
    // Friends come from clang's own friend list, not from decls(). Clang puts each new friend at
    // the head of that list, so positions run from the last declared friend back to the first.
    if (walk == Friends) {
      for (const clang::FriendDecl *f : c.friends())
        out.push_back(f);
      // Without this return the Friends walk would go on to the loop below, where its value
      // selects the method test, and methods would be appended to the friends.
      return;
    }
    // CXXConstructorDecl derives from CXXMethodDecl, so constructors are in both lists, and
    // destructors and conversion functions count as methods too. A class with one constructor, a
    // destructor and one ordinary function gives 1 constructor and 3 methods, plus any implicit
    // members clang has declared. Member templates are in neither list, as their node is a
    // FunctionTemplateDecl.
    for (const clang::Decl *d : c.decls())
      if (walk == Constructors ? llvm::isa<clang::CXXConstructorDecl>(d) : llvm::isa<clang::CXXMethodDecl>(d))
        out.push_back(d);
  });
}

QueryValue memberAt(const clang::CXXRecordDecl &c, Walk walk, const BuiltinArguments &arguments) {
  const std::vector<const clang::Decl *> &list = members(c, walk);
  // Argument 0 is the class, so the position is argument 1. The list is subscripted only when
  // indexArgument yields an index for this size.
  if (auto n = indexArgument(arguments, 1, list.size()))
    return declResult(list[*n]);
  return emptyResult();
}

// Shared by direct and virtual bases. The result is the base's type and not its declaration, so a
// base that is a template parameter still has an answer.
template <class Range> QueryValue baseTypeAt(Range bases, const BuiltinArguments &arguments) {
  // The count comes from the iterator distance, which is signed, hence the cast before it serves
  // as the bound.
  if (auto n = indexArgument(arguments, 1, uint64_t(std::distance(bases.begin(), bases.end()))))
    return typeResult(std::next(bases.begin(), *n)->getType());
  return emptyResult();
}

/// Whether clang has settled whether the defaulted special member would be deleted:
/// no overload resolution needed for it, or the member already declared.
bool deletionSettled(bool needsOverloadResolution, bool needsImplicitDeclaration) {
  // False only when both flags are true: resolution is needed and the member is still undeclared.
  // Once the member is declared the second flag is false and the answer can be read.
  return !needsOverloadResolution || !needsImplicitDeclaration;
}

/// Whether clang can tell if the class is interface-like: it follows a chain of single
/// bases and needs each to be a class with a definition (not dependent, not incomplete).
bool interfaceLikeAnswerable(const clang::CXXRecordDecl &c) {
  const clang::CXXRecordDecl *r = &c;
  // hasDefinition must come before getNumBases, which reads the definition. For C deriving from B
  // deriving from A, the walk ends at A, which has no bases. A base that is a template parameter
  // yields a null record and ends the loop as well.
  while (r && r->hasDefinition() && r->getNumBases() == 1)
    r = r->bases_begin()->getType()->getAsCXXRecordDecl();
  // Stopping at a defined class with no bases, or with two or more, counts as answerable, because
  // nothing further has to be followed. Null or an undefined class does not.
  return r && r->hasDefinition();
}

/// The builtins that read the definition record; the class has one.
QueryValue definitionBuiltin(BuiltinId id, const clang::CXXRecordDecl &c, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::CXXRecordDecl_getNumBases: return countResult(c.getNumBases());
  // Virtual bases include inherited ones. If B and C each derive virtually from A, and D derives
  // from B and C, then D has 2 bases and 1 virtual base.
  case B::CXXRecordDecl_getNumVBases: return countResult(c.getNumVBases());
  case B::CXXRecordDecl_numBases: return countResult(std::distance(c.bases_begin(), c.bases_end()));
  case B::CXXRecordDecl_numVirtualBases: return countResult(std::distance(c.vbases_begin(), c.vbases_end()));
  case B::CXXRecordDecl_numConstructors: return countResult(members(c, Constructors).size());
  case B::CXXRecordDecl_numMethods: return countResult(members(c, Methods).size());
  case B::CXXRecordDecl_numFriends: return countResult(members(c, Friends).size());
  case B::CXXRecordDecl_getBase: return baseTypeAt(c.bases(), arguments);
  case B::CXXRecordDecl_getVirtualBase: return baseTypeAt(c.vbases(), arguments);
  case B::CXXRecordDecl_getConstructor: return memberAt(c, Constructors, arguments);
  case B::CXXRecordDecl_getMethod: return memberAt(c, Methods, arguments);
  case B::CXXRecordDecl_getFriend: return memberAt(c, Friends, arguments);
  // The class to compare with is argument 1. A class does not count as derived from itself.
  case B::CXXRecordDecl_isDerivedFrom: return yes(c.isDerivedFrom(nodeArgument<clang::CXXRecordDecl>(arguments, 1)));
  // Not the negation of isDerivedFrom: with a base that depends on a template parameter nothing
  // can be proved, so both answers are false.
  case B::CXXRecordDecl_isProvablyNotDerivedFrom:
    return yes(c.isProvablyNotDerivedFrom(nodeArgument<clang::CXXRecordDecl>(arguments, 1)));
  case B::CXXRecordDecl_isVirtuallyDerivedFrom:
    return yes(c.isVirtuallyDerivedFrom(nodeArgument<clang::CXXRecordDecl>(arguments, 1)));
  case B::CXXRecordDecl_defaultedCopyConstructorIsDeleted:
    // Clang's accessor requires this to be settled and asserts it. Empty keeps "not known yet"
    // apart from false, which means "not deleted". The move constructor and the destructor below
    // follow the same pattern.
    if (!deletionSettled(c.needsOverloadResolutionForCopyConstructor(), c.needsImplicitCopyConstructor()))
      return emptyResult();
    return yes(c.defaultedCopyConstructorIsDeleted());
  case B::CXXRecordDecl_defaultedMoveConstructorIsDeleted:
    if (!deletionSettled(c.needsOverloadResolutionForMoveConstructor(), c.needsImplicitMoveConstructor()))
      return emptyResult();
    return yes(c.defaultedMoveConstructorIsDeleted());
  case B::CXXRecordDecl_defaultedDestructorIsDeleted:
    if (!deletionSettled(c.needsOverloadResolutionForDestructor(), c.needsImplicitDestructor()))
      return emptyResult();
    return yes(c.defaultedDestructorIsDeleted());
  // The chain is checked first because clang uses each single base's record without a null test.
  case B::CXXRecordDecl_isInterfaceLike: return interfaceLikeAnswerable(c) ? yes(c.isInterfaceLike()) : emptyResult();
  case B::CXXRecordDecl_lambdaIsDefaultConstructibleAndAssignable:
    // The accessor is valid only for a closure type. A lambda without captures gives true from
    // C++20 on, and one with captures gives false.
    return c.isLambda() ? yes(c.lambdaIsDefaultConstructibleAndAssignable()) : emptyResult();
  // From here to the default, each id forwards to the accessor of the same name and needs nothing
  // beyond the definition checked by the caller.
  case B::CXXRecordDecl_hasConstexprDefaultConstructor: return yes(c.hasConstexprDefaultConstructor());
  case B::CXXRecordDecl_hasConstexprDestructor: return yes(c.hasConstexprDestructor());
  case B::CXXRecordDecl_hasConstexprNonCopyMoveConstructor: return yes(c.hasConstexprNonCopyMoveConstructor());
  case B::CXXRecordDecl_hasCopyAssignmentWithConstParam: return yes(c.hasCopyAssignmentWithConstParam());
  case B::CXXRecordDecl_hasCopyConstructorWithConstParam: return yes(c.hasCopyConstructorWithConstParam());
  // Clang declares implicit members lazily, and this also counts a constructor that is still to be
  // declared. It can therefore be true while numConstructors is 0. The copy and move questions
  // have the same gap to the member lists.
  case B::CXXRecordDecl_hasDefaultConstructor: return yes(c.hasDefaultConstructor());
  case B::CXXRecordDecl_hasDirectFields: return yes(c.hasDirectFields());
  case B::CXXRecordDecl_hasFriends: return yes(c.hasFriends());
  case B::CXXRecordDecl_hasInClassInitializer: return yes(c.hasInClassInitializer());
  case B::CXXRecordDecl_hasInheritedAssignment: return yes(c.hasInheritedAssignment());
  case B::CXXRecordDecl_hasInheritedConstructor: return yes(c.hasInheritedConstructor());
  case B::CXXRecordDecl_hasIrrelevantDestructor: return yes(c.hasIrrelevantDestructor());
  case B::CXXRecordDecl_hasMoveAssignment: return yes(c.hasMoveAssignment());
  case B::CXXRecordDecl_hasMoveConstructor: return yes(c.hasMoveConstructor());
  case B::CXXRecordDecl_hasMutableFields: return yes(c.hasMutableFields());
  case B::CXXRecordDecl_hasNonLiteralTypeFieldsOrBases: return yes(c.hasNonLiteralTypeFieldsOrBases());
  case B::CXXRecordDecl_hasNonTrivialCopyAssignment: return yes(c.hasNonTrivialCopyAssignment());
  // Not the opposite of hasTrivialCopyConstructor: a class may have several copy constructors, one
  // trivial and one not, and then both are true.
  case B::CXXRecordDecl_hasNonTrivialCopyConstructor: return yes(c.hasNonTrivialCopyConstructor());
  case B::CXXRecordDecl_hasNonTrivialDefaultConstructor: return yes(c.hasNonTrivialDefaultConstructor());
  case B::CXXRecordDecl_hasNonTrivialDestructor: return yes(c.hasNonTrivialDestructor());
  case B::CXXRecordDecl_hasNonTrivialMoveAssignment: return yes(c.hasNonTrivialMoveAssignment());
  case B::CXXRecordDecl_hasNonTrivialMoveConstructor: return yes(c.hasNonTrivialMoveConstructor());
  case B::CXXRecordDecl_hasPrivateFields: return yes(c.hasPrivateFields());
  case B::CXXRecordDecl_hasProtectedFields: return yes(c.hasProtectedFields());
  case B::CXXRecordDecl_hasSimpleCopyAssignment: return yes(c.hasSimpleCopyAssignment());
  case B::CXXRecordDecl_hasSimpleCopyConstructor: return yes(c.hasSimpleCopyConstructor());
  case B::CXXRecordDecl_hasSimpleDestructor: return yes(c.hasSimpleDestructor());
  case B::CXXRecordDecl_hasSimpleMoveAssignment: return yes(c.hasSimpleMoveAssignment());
  case B::CXXRecordDecl_hasSimpleMoveConstructor: return yes(c.hasSimpleMoveConstructor());
  case B::CXXRecordDecl_hasTrivialCopyAssignment: return yes(c.hasTrivialCopyAssignment());
  case B::CXXRecordDecl_hasTrivialCopyConstructor: return yes(c.hasTrivialCopyConstructor());
  case B::CXXRecordDecl_hasTrivialDefaultConstructor: return yes(c.hasTrivialDefaultConstructor());
  case B::CXXRecordDecl_hasTrivialDestructor: return yes(c.hasTrivialDestructor());
  case B::CXXRecordDecl_hasTrivialMoveAssignment: return yes(c.hasTrivialMoveAssignment());
  case B::CXXRecordDecl_hasTrivialMoveConstructor: return yes(c.hasTrivialMoveConstructor());
  case B::CXXRecordDecl_hasUninitializedReferenceMember: return yes(c.hasUninitializedReferenceMember());
  case B::CXXRecordDecl_hasUserDeclaredConstructor: return yes(c.hasUserDeclaredConstructor());
  case B::CXXRecordDecl_hasUserDeclaredCopyAssignment: return yes(c.hasUserDeclaredCopyAssignment());
  case B::CXXRecordDecl_hasUserDeclaredCopyConstructor: return yes(c.hasUserDeclaredCopyConstructor());
  case B::CXXRecordDecl_hasUserDeclaredDestructor: return yes(c.hasUserDeclaredDestructor());
  case B::CXXRecordDecl_hasUserDeclaredMoveAssignment: return yes(c.hasUserDeclaredMoveAssignment());
  case B::CXXRecordDecl_hasUserDeclaredMoveConstructor: return yes(c.hasUserDeclaredMoveConstructor());
  case B::CXXRecordDecl_hasUserDeclaredMoveOperation: return yes(c.hasUserDeclaredMoveOperation());
  case B::CXXRecordDecl_hasUserProvidedDefaultConstructor: return yes(c.hasUserProvidedDefaultConstructor());
  case B::CXXRecordDecl_hasVariantMembers: return yes(c.hasVariantMembers());
  case B::CXXRecordDecl_isAbstract: return yes(c.isAbstract());
  case B::CXXRecordDecl_isAggregate: return yes(c.isAggregate());
  case B::CXXRecordDecl_isAnyDestructorNoReturn: return yes(c.isAnyDestructorNoReturn());
  case B::CXXRecordDecl_isCXX11StandardLayout: return yes(c.isCXX11StandardLayout());
  case B::CXXRecordDecl_isEmpty: return yes(c.isEmpty());
  case B::CXXRecordDecl_isLiteral: return yes(c.isLiteral());
  case B::CXXRecordDecl_isPOD: return yes(c.isPOD());
  case B::CXXRecordDecl_isPolymorphic: return yes(c.isPolymorphic());
  case B::CXXRecordDecl_isStandardLayout: return yes(c.isStandardLayout());
  case B::CXXRecordDecl_isStructural: return yes(c.isStructural());
  case B::CXXRecordDecl_isTrivial: return yes(c.isTrivial());
  case B::CXXRecordDecl_isTriviallyCopyable: return yes(c.isTriviallyCopyable());
  // An id with no case above gives Empty rather than an error.
  default: return emptyResult();
  }
}

} // namespace

// Works in two stages, and the order matters: ids answered in this switch never meet the
// definition test, so they also work on a class that is only forward declared.
QueryValue evaluateClassBuiltin(BuiltinId id, QueryEvalContext &, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  // Dereferenced at once, so the first argument must hold a class node.
  const clang::CXXRecordDecl &c = *nodeArgument<clang::CXXRecordDecl>(arguments);
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::CXXRecordDecl_getDependentLambdaCallOperator: return declResult(c.getDependentLambdaCallOperator());
  case B::CXXRecordDecl_getDescribedClassTemplate: return declResult(c.getDescribedClassTemplate());
  // Finds a destructor that is already declared; an implicit one that clang has not yet declared
  // gives a null pointer here.
  case B::CXXRecordDecl_getDestructor: return declResult(c.getDestructor());
  case B::CXXRecordDecl_getInstantiatedFromMemberClass: return declResult(c.getInstantiatedFromMemberClass());
  case B::CXXRecordDecl_getLambdaCallOperator: return declResult(c.getLambdaCallOperator());
  // Clang starts from the closure's call operator to find the invoker, and a class that is no
  // lambda has none, so the test must come first.
  case B::CXXRecordDecl_getLambdaStaticInvoker: return c.isLambda() ? declResult(c.getLambdaStaticInvoker()) : emptyResult();
  case B::CXXRecordDecl_getTemplateInstantiationPattern: return declResult(c.getTemplateInstantiationPattern());
  // Has to be answered before the definition test below, which would turn the meaningful answer
  // false into Empty.
  case B::CXXRecordDecl_hasDefinition: return yes(c.hasDefinition());
  // Clang checks for a definition itself here, so the question can be put to a class without one.
  case B::CXXRecordDecl_isCLike: return yes(c.isCLike());
  case B::CXXRecordDecl_isGenericLambda: return yes(c.isGenericLambda());
  case B::CXXRecordDecl_isLambda: return yes(c.isLambda());
  // Clang returns the enclosing function, or null; only its presence is reported.
  case B::CXXRecordDecl_isLocalClass: return yes(c.isLocalClass() != nullptr);
  default: break;
  }
  // Everything else reads the definition record: Empty for a class without one.
  if (!c.hasDefinition())
    return emptyResult();
  return definitionBuiltin(id, c, arguments);
}

} // namespace tarvex
