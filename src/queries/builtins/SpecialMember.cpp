// Special member function builtins: constructors (initialisers, delegation, inheritance,
// copy/move/default/converting kinds), conversion functions, destructors (operator
// delete), and member functions of any kind (class, object type, qualifiers, overrides).
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"

namespace tarvex {

namespace {

// The caller sends every id up to the last constructor id here, so an id without a case gives the
// empty result.
QueryValue constructorBuiltin(BuiltinId id, const clang::CXXConstructorDecl &c, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::CXXConstructorDecl_getInheritedConstructor:
    // With `using Base::Base;` clang creates a constructor in the derived class for each inherited
    // one that is used. Only such a constructor has a counterpart in the base, and that
    // counterpart is the result.
    if (!c.isInheritingConstructor())
      return emptyResult();
    return declResult(c.getInheritedConstructor().getConstructor());
  // Counts the initialisers in the tree, which include those clang adds for bases and members that
  // the source does not mention.
  case B::CXXConstructorDecl_getNumCtorInitializers: return countResult(c.getNumCtorInitializers());
  case B::CXXConstructorDecl_getTargetConstructor:
    // clang requires a delegating constructor for this call, hence the test first. For `X() : X(0)
    // {}` the result is `X(int)`.
    return c.isDelegatingConstructor() ? declResult(c.getTargetConstructor()) : emptyResult();
  // The query's own flag decides whether explicit constructors count: `explicit X(int)` is
  // converting when it is true and not when it is false.
  case B::CXXConstructorDecl_isConvertingConstructor: return yes(c.isConvertingConstructor(booleanArgument(arguments, 1)));
  case B::CXXConstructorDecl_isCopyConstructor: return yes(c.isCopyConstructor());
  case B::CXXConstructorDecl_isCopyOrMoveConstructor: return yes(c.isCopyOrMoveConstructor());
  case B::CXXConstructorDecl_isDefaultConstructor: return yes(c.isDefaultConstructor());
  case B::CXXConstructorDecl_isDelegatingConstructor: return yes(c.isDelegatingConstructor());
  case B::CXXConstructorDecl_isExplicit: return yes(c.isExplicit());
  case B::CXXConstructorDecl_isInheritingConstructor: return yes(c.isInheritingConstructor());
  case B::CXXConstructorDecl_isMoveConstructor: return yes(c.isMoveConstructor());
  // True for a template specialisation that takes its own class by value, such as `template <class
  // T> X(T)` with T = X, which is never used to copy an object.
  case B::CXXConstructorDecl_isSpecializationCopyingObject: return yes(c.isSpecializationCopyingObject());
  default: return emptyResult();
  }
}

// Null when the type has no prototype, so the callers test the result before reading qualifiers
// from it.
const clang::FunctionProtoType *prototypeOf(const clang::CXXMethodDecl &m) {
  return m.getType()->getAs<clang::FunctionProtoType>();
}

// The three reference qualifier queries differ only in the test they pass. Their lambdas capture
// nothing, which is what lets them convert to this plain function pointer.
QueryValue referenceQualifierIs(const clang::CXXMethodDecl &m, bool (*test)(clang::RefQualifierKind)) {
  const clang::FunctionProtoType *prototype = prototypeOf(m);
  return QueryValue::ofBoolean(prototype && test(prototype->getRefQualifier()));
}

QueryValue methodBuiltin(BuiltinId id, const clang::CXXMethodDecl &m, QueryEvalContext &context,
                         const BuiltinArguments &arguments) {
  using B = BuiltinId;
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::CXXMethodDecl_getParent: return declResult(m.getParent());
  case B::CXXMethodDecl_getThisObjectType:
    // A static method has no object, so both this query and getThisType give the empty result for
    // it. For `void f() const` in X, this one gives `const X` and getThisType gives `const X *`.
    return m.isStatic() ? emptyResult() : typeResult(m.getFunctionObjectParameterType());
  case B::CXXMethodDecl_getThisType: return m.isStatic() ? emptyResult() : typeResult(m.getThisType());
  case B::CXXMethodDecl_hasInlineBody: return yes(m.hasInlineBody());
  case B::CXXMethodDecl_isConst: {
    const clang::FunctionProtoType *prototype = prototypeOf(m);
    // Reads the qualifier of the function type, so it is about the method itself: `const int f()`
    // answers false.
    return yes(prototype && prototype->getMethodQuals().hasConst());
  }
  case B::CXXMethodDecl_isVolatile: {
    const clang::FunctionProtoType *prototype = prototypeOf(m);
    return yes(prototype && prototype->getMethodQuals().hasVolatile());
  }
  case B::CXXMethodDecl_isCopyAssignmentOperator: return yes(m.isCopyAssignmentOperator());
  case B::CXXMethodDecl_isInstance: return yes(!m.isStatic());
  // This is the hidden static function that a lambda without captures yields when it is converted
  // to a function pointer.
  case B::CXXMethodDecl_isLambdaStaticInvoker: return yes(m.isLambdaStaticInvoker());
  case B::CXXMethodDecl_isMoveAssignmentOperator: return yes(m.isMoveAssignmentOperator());
  case B::CXXMethodDecl_isStatic: return yes(m.isStatic());
  // Also true for a method that overrides a virtual one without repeating the keyword.
  case B::CXXMethodDecl_isVirtual: return yes(m.isVirtual());
  case B::CXXMethodDecl_getOverriddenMethod:
    // The list holds the methods overridden directly, not the whole chain up to the root. If two
    // bases each declare a virtual `f`, the size is 2, and index 2 selects offset 1, the second
    // entry.
    if (auto n = indexArgument(arguments, 1, m.size_overridden_methods()))
      return declResult(*(m.begin_overridden_methods() + *n));
    return emptyResult();
  case B::CXXMethodDecl_isLValueRefQualified:
    return referenceQualifierIs(m, [](clang::RefQualifierKind k) { return k == clang::RQ_LValue; });
  case B::CXXMethodDecl_isRValueRefQualified:
    return referenceQualifierIs(m, [](clang::RefQualifierKind k) { return k == clang::RQ_RValue; });
  case B::CXXMethodDecl_isRefQualified:
    // Covers both `&` and `&&`, whereas the two queries above each accept just one of them.
    return referenceQualifierIs(m, [](clang::RefQualifierKind k) { return k != clang::RQ_None; });
  case B::CXXMethodDecl_numOverriddenMethods: return countResult(m.size_overridden_methods());
  default: return emptyResult();
  }
}

} // namespace

// The conversion and destructor ids have to leave through this switch, because the comparison
// below knows only constructors and methods.
QueryValue evaluateSpecialMemberBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  switch (id) {
  case B::CXXConversionDecl_isExplicit:
    return QueryValue::ofBoolean(nodeArgument<clang::CXXConversionDecl>(arguments)->isExplicit());
  // For `operator int()` this is `int`, the type converted to.
  case B::CXXConversionDecl_getConversionType:
    return typeResult(nodeArgument<clang::CXXConversionDecl>(arguments)->getConversionType());
  case B::CXXDestructorDecl_getOperatorDelete:
    return declResult(nodeArgument<clang::CXXDestructorDecl>(arguments)->getOperatorDelete());
  case B::CXXDestructorDecl_getOperatorDeleteThisArg:
    return stmtResult(nodeArgument<clang::CXXDestructorDecl>(arguments)->getOperatorDeleteThisArg());
  default: break;
  }
  // One upper bound is enough only while the constructor ids come before the CXXMethodDecl ids in
  // the enumeration. A method id placed below this bound would have its node taken as a
  // constructor.
  if (uint32_t(id) <= uint32_t(B::CXXConstructorDecl_isSpecializationCopyingObject))
    return constructorBuiltin(id, *nodeArgument<clang::CXXConstructorDecl>(arguments), arguments);
  // Constructors, destructors and conversion functions derive from CXXMethodDecl in clang, so the
  // method queries work on them too.
  return methodBuiltin(id, *nodeArgument<clang::CXXMethodDecl>(arguments), context, arguments);
}

} // namespace tarvex
