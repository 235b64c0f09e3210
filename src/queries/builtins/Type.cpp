// Builtin query functions on types: qualifiers, canonical and desugared forms, the
// declaration behind a type, pointees, arrays, function results, and the questions on the
// kind and properties of a type. Clang functions that may only be asked about complete,
// non-dependent or deduced types are guarded here, so a query never reaches them with a
// type they do not accept.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Type.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Sema/Sema.h"

namespace tarvex {

namespace {

using B = BuiltinId;

QueryValue boolean(bool b) { return QueryValue::ofBoolean(b); }

/// The C++ class of the canonical type when it has no definition (clang asks that class's
/// definition data for some questions).
bool isClassWithoutDefinition(clang::QualType t) {
  // Sugar is stripped first, so a typedef of an undefined class is recognised too. A type that is
  // not itself a C++ class gives a null record and so false: `int`, or an array of an undefined
  // class. After `struct S;` alone, `S` gives true.
  const auto *record = t.getCanonicalType()->getAsCXXRecordDecl();
  return record && !record->hasDefinition();
}

// The switch has no default, so a modifier outside the three named ones leaves it and ends as an
// empty result.
QueryValue arraySizeModifier(const clang::ArrayType &array) {
  switch (array.getSizeModifier()) {
  case clang::ArraySizeModifier::Normal:
    return QueryValue::ofString("Normal");
  case clang::ArraySizeModifier::Static:
    return QueryValue::ofString("Static");
  case clang::ArraySizeModifier::Star:
    return QueryValue::ofString("Star");
  }
  return emptyResult();
}

QueryValue arraySizeExpr(clang::QualType t, clang::ASTContext &context) {
  // The lookup goes through typedefs and gives null for a non-array. The array kinds below keep
  // their size in different node classes, hence one cast for each: `int[3]` is constant, `T[N]`
  // with a template parameter `N` is dependent, `int[n]` with a run-time `n` is variable. `int[]`
  // matches none of them and gives an empty result.
  const clang::ArrayType *array = context.getAsArrayType(t);
  if (!array)
    return emptyResult();
  // Clang does not keep the size expression of every constant array, so the pointer passed on here
  // can be null even though the size itself is known; getConstantArraySize reads the number
  // instead.
  if (const auto *constant = llvm::dyn_cast<clang::ConstantArrayType>(array))
    return stmtResult(constant->getSizeExpr());
  if (const auto *dependent = llvm::dyn_cast<clang::DependentSizedArrayType>(array))
    return stmtResult(dependent->getSizeExpr());
  if (const auto *variable = llvm::dyn_cast<clang::VariableArrayType>(array))
    return stmtResult(variable->getSizeExpr());
  return emptyResult();
}

/// Whether `t` is a specialisation of std::initializer_list, asked of the semantic
/// analysis of the analysing compiler instance of a C++ unit; false without one.
bool isStdInitializerList(clang::QualType t, QueryEvalContext &context) {
  clang::CompilerInstance *instance = context.compilerInstance;
  // The order counts: the instance must exist before it is asked anything, and getSema may only be
  // called once hasSema holds. The language test is needed as well, because clang asserts C++ in
  // isStdInitializerList. The null second argument means that the element type is not wanted.
  if (!instance || !instance->hasASTContext() || !instance->getLangOpts().CPlusPlus || !instance->hasSema())
    return false;
  return instance->getSema().isStdInitializerList(t, nullptr);
}

/// The index type qualifiers of an array type (written inside the brackets of an array
/// parameter); Empty for a type that is not an array.
template <class Test> QueryValue arrayIndexQualifier(clang::QualType t, Test test) {
  // For `void f(int a[const 3])` the array type as written has const among its index qualifiers.
  // The adjusted parameter type is a pointer in canonical form, so it stops at this test with an
  // empty result, not with false.
  if (!t.getCanonicalType()->isArrayType())
    return emptyResult();
  // These qualifiers are stored in the array node itself, so the lookup that ignores qualifiers
  // outside the array loses nothing that `test` needs.
  const clang::ArrayType *array = t->getAsArrayTypeUnsafe();
  if (!array)
    return emptyResult();
  return boolean(test(array->getIndexTypeQualifiers()));
}

} // namespace

// Evaluates one type builtin on argument 0: the id picks a case, which asks clang and wraps the
// answer as a declaration, type, statement, string, number or boolean. The ASTContext may be null;
// cases that need it then answer empty when they yield a type, expression or number, and false
// when they yield a boolean.
QueryValue evaluateTypeBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  const clang::QualType t = typeArgument(arguments, 0);
  // getTypePtr asserts on a null type, so argument 0 must hold a real one. The node lacks the
  // qualifiers held beside it: for `const int` it is plain `int`. Questions on qualifiers must
  // therefore go to `t`, while questions on the kind of type can go to `node`.
  const clang::Type *node = t.getTypePtr();
  clang::ASTContext *ast = context.astContext;
  // Both flags are read from the canonical type, so a typedef of `int[3]` counts as an array. They
  // guard the array and function cases below.
  const bool isArray = t.getCanonicalType()->isArrayType();
  const bool isFunction = t.getCanonicalType()->isFunctionType();

  switch (id) {
  // --- derived types, declarations and texts ----------------------------------------------
  case B::ASTType_getAsCXXRecordDecl:
    // The next three cases widen step by step: C++ classes only, then also C structs and unions,
    // then also enums. A type such as `int` gives a null declaration in all three.
    return declResult(node->getAsCXXRecordDecl());
  case B::ASTType_getAsRecordDecl:
    return declResult(node->getAsRecordDecl());
  case B::ASTType_getAsTagDecl:
    return declResult(node->getAsTagDecl());
  // Looks through exactly one pointer or reference: `S *` and `S &` lead to `S`, while `S **`
  // gives null.
  case B::ASTType_getPointeeCXXRecordDecl:
    return declResult(node->getPointeeCXXRecordDecl());
  case B::ASTType_getAsString:
    return QueryValue::ofString(t.getAsString());
  // Drops the qualifiers and an `_Atomic` wrapper together: `const _Atomic(int)` becomes `int`.
  case B::ASTType_getAtomicUnqualifiedType:
    return typeResult(t.getAtomicUnqualifiedType());
  case B::ASTType_getCanonicalType:
    return typeResult(t.getCanonicalType());
  case B::ASTType_getDesugaredType:
    // Desugaring works on the outermost type only, whereas the canonical type is resolved at every
    // depth. With `typedef int I;`, `I *` stays `I *` here but has the canonical type `int *`. The
    // single-step form below removes one layer of sugar at a time.
    return ast ? typeResult(t.getDesugaredType(*ast)) : emptyResult();
  case B::ASTType_getSingleStepDesugaredType:
    return ast ? typeResult(t.getSingleStepDesugaredType(*ast)) : emptyResult();
  // A pack expansion `Ts...` gives its pattern `Ts`; other types come back unchanged.
  case B::ASTType_getNonPackExpansionType:
    return typeResult(t.getNonPackExpansionType());
  case B::ASTType_getNonReferenceType:
    return typeResult(t.getNonReferenceType());
  case B::ASTType_getPointeeType:
    // Unlike getNonReferenceType, which returns a non-reference as it is, this gives a null type
    // when there is no pointee, as for `int`.
    return typeResult(node->getPointeeType());
  case B::ASTType_ignoreParens:
    return typeResult(t.IgnoreParens());
  case B::ASTType_getArrayElementType: {
    // The element type is taken from the array node as it stands. Qualifiers put on a typedef of
    // the array are not moved into it: with `typedef int A[3];`, `const A` gives `int`, while
    // `const int[3]` gives `const int`.
    const clang::ArrayType *array = isArray ? node->getAsArrayTypeUnsafe() : nullptr;
    return array ? typeResult(array->getElementType()) : emptyResult();
  }
  case B::ASTType_getArraySizeExpr:
    return ast && isArray ? arraySizeExpr(t, *ast) : emptyResult();
  case B::ASTType_getArraySizeModifier: {
    const clang::ArrayType *array = isArray ? node->getAsArrayTypeUnsafe() : nullptr;
    return array ? arraySizeModifier(*array) : emptyResult();
  }
  case B::ASTType_getConstantArraySize: {
    // The cast must accept null, since getAsArrayType returns null for a non-array. `int[3]` gives
    // 3, while `int[]` and `int[n]` are arrays without a constant size and give an empty result.
    const auto *array = ast ? llvm::dyn_cast_or_null<clang::ConstantArrayType>(ast->getAsArrayType(t)) : nullptr;
    // The size is an APInt of target width; getLimitedValue clamps to the uint64_t range rather
    // than asserting on a larger value.
    return array ? QueryValue::ofIntegral(int64_t(array->getSize().getLimitedValue())) : emptyResult();
  }
  case B::ASTType_getFunctionCallResultType: {
    const auto *function = ast && isFunction ? node->getAs<clang::FunctionType>() : nullptr;
    // This is the type of a call expression, not the declared return type: for `int &f()` it is
    // `int`, while getFunctionReturnType gives `int &`. A pointer to a function is not a function
    // type, so both cases answer empty for it.
    return function ? typeResult(function->getCallResultType(*ast)) : emptyResult();
  }
  case B::ASTType_getFunctionReturnType: {
    const auto *function = isFunction ? node->getAs<clang::FunctionType>() : nullptr;
    return function ? typeResult(function->getReturnType()) : emptyResult();
  }

  // --- qualifiers ---------------------------------------------------------------------------
  case B::ASTType_hasLocalQualifiers:
    // The local questions see only qualifiers held directly on this type; the others also look
    // through typedefs. With `typedef const int CI;`, `CI` is const-qualified but not locally
    // const-qualified.
    return boolean(t.hasLocalQualifiers());
  case B::ASTType_hasQualifiers:
    return boolean(t.hasQualifiers());
  case B::ASTType_isConstQualified:
    return boolean(t.isConstQualified());
  case B::ASTType_isRestrictQualified:
    return boolean(t.isRestrictQualified());
  case B::ASTType_isVolatileQualified:
    return boolean(t.isVolatileQualified());
  case B::ASTType_isLocalConstQualified:
    return boolean(t.isLocalConstQualified());
  case B::ASTType_isLocalRestrictQualified:
    return boolean(t.isLocalRestrictQualified());
  case B::ASTType_isLocalVolatileQualified:
    return boolean(t.isLocalVolatileQualified());
  case B::ASTType_isAtLeastAsQualifiedAs:
    // Only this case and the next read argument 1. Qualifiers are compared, not the types beneath
    // them. Equal qualifiers satisfy this question but not isMoreQualifiedThan, which is strict.
    return boolean(t.isAtLeastAsQualifiedAs(typeArgument(arguments, 1)));
  case B::ASTType_isMoreQualifiedThan:
    return boolean(t.isMoreQualifiedThan(typeArgument(arguments, 1)));
  case B::ASTType_isCForbiddenLValueType:
    // True for function types and for unqualified `void`; `const void` gives false.
    return boolean(t.isCForbiddenLValueType());
  case B::ASTType_isArrayIndexTypeConstQualified:
    return arrayIndexQualifier(t, [](clang::Qualifiers q) { return q.hasConst(); });
  case B::ASTType_isArrayIndexTypeRestrictQualified:
    return arrayIndexQualifier(t, [](clang::Qualifiers q) { return q.hasRestrict(); });
  case B::ASTType_isArrayIndexTypeVolatileQualified:
    return arrayIndexQualifier(t, [](clang::Qualifiers q) { return q.hasVolatile(); });

  // --- questions that clang may only be asked under a condition -----------------------------
  case B::ASTType_isConstantSizeType:
    // The first two tests must stay in front: clang asserts that the type is complete and not
    // dependent before it answers. `int[3]` gives true, `int[n]` false, and `int[]` false because
    // it is incomplete.
    return boolean(!node->isIncompleteType() && !node->isDependentType() && node->isConstantSizeType());
  case B::ASTType_isAggregateType:
    // For a class, clang reads the answer from the definition data, so the class test has to come
    // first. After `struct S;` alone, this case and the next answer false.
    return boolean(!isClassWithoutDefinition(t) && node->isAggregateType());
  case B::ASTType_isStructuralType:
    return boolean(!isClassWithoutDefinition(t) && node->isStructuralType());
  case B::ASTType_isPromotableIntegerType:
    // True for types that integer promotion changes, such as `short` and `bool`; false for `int`.
    return boolean(ast && ast->isPromotableIntegerType(t));
  case B::ASTType_isStdInitList:
    return boolean(isStdInitializerList(t, context));

  // --- questions on the whole qualified type that need the ASTContext -----------------------
  case B::ASTType_isCXX11PODType:
    return boolean(ast && t.isCXX11PODType(*ast));
  case B::ASTType_isCXX98PODType:
    return boolean(ast && t.isCXX98PODType(*ast));
  case B::ASTType_isPODType:
    // Clang picks the C++11 or the C++98 rule by the language of the unit, so this agrees with one
    // of the two cases above.
    return boolean(ast && t.isPODType(*ast));
  case B::ASTType_isIntegralType:
    // The context supplies the language: a complete enum is an integral type in C but not in C++.
    return boolean(ast && node->isIntegralType(*ast));
  case B::ASTType_isLiteralType:
    return boolean(ast && node->isLiteralType(*ast));
  case B::ASTType_isTrivialType:
    return boolean(ast && t.isTrivialType(*ast));
  case B::ASTType_isTriviallyCopyableType:
    return boolean(ast && t.isTriviallyCopyableType(*ast));

  // --- kind, dependence and property questions, clang's answer on the type node -------------
#define TRVX_TYPE_PREDICATE(name)                                                                  \
  case B::ASTType_##name:                                                                          \
    return boolean(node->name());
    // The macro builds both the case label and the call from one name, so the enumerator after
    // `ASTType_` must match the clang method exactly. A name listed twice fails to compile as a
    // duplicate case. Most kind questions see through typedefs, but isTypedefNameType asks how the
    // type was written, so its answer is lost on a canonical type.
    TRVX_TYPE_PREDICATE(isAnyComplexType)
    TRVX_TYPE_PREDICATE(isArrayType)
    TRVX_TYPE_PREDICATE(isAtomicType)
    TRVX_TYPE_PREDICATE(isBooleanType)
    TRVX_TYPE_PREDICATE(isBuiltinType)
    TRVX_TYPE_PREDICATE(isConstantArrayType)
    TRVX_TYPE_PREDICATE(isDependentSizedArrayType)
    TRVX_TYPE_PREDICATE(isEnumeralType)
    TRVX_TYPE_PREDICATE(isFunctionType)
    TRVX_TYPE_PREDICATE(isIncompleteArrayType)
    TRVX_TYPE_PREDICATE(isLValueReferenceType)
    TRVX_TYPE_PREDICATE(isMemberPointerType)
    TRVX_TYPE_PREDICATE(isPointerType)
    TRVX_TYPE_PREDICATE(isRValueReferenceType)
    TRVX_TYPE_PREDICATE(isRecordType)
    TRVX_TYPE_PREDICATE(isReferenceType)
    TRVX_TYPE_PREDICATE(isTemplateTypeParmType)
    TRVX_TYPE_PREDICATE(isUndeducedAutoType)
    TRVX_TYPE_PREDICATE(isVariableArrayType)
    TRVX_TYPE_PREDICATE(canDecayToPointerType)
    TRVX_TYPE_PREDICATE(isDependentType)
    TRVX_TYPE_PREDICATE(isInstantiationDependentType)
    TRVX_TYPE_PREDICATE(isVariablyModifiedType)
    TRVX_TYPE_PREDICATE(hasSizedVLAType)
    TRVX_TYPE_PREDICATE(isAnyCharacterType)
    TRVX_TYPE_PREDICATE(isArithmeticType)
    TRVX_TYPE_PREDICATE(isChar16Type)
    TRVX_TYPE_PREDICATE(isChar32Type)
    TRVX_TYPE_PREDICATE(isChar8Type)
    TRVX_TYPE_PREDICATE(isCharType)
    TRVX_TYPE_PREDICATE(isClassType)
    TRVX_TYPE_PREDICATE(isComplexType)
    TRVX_TYPE_PREDICATE(isCompoundType)
    TRVX_TYPE_PREDICATE(isElaboratedTypeSpecifier)
    TRVX_TYPE_PREDICATE(isFloatingType)
    TRVX_TYPE_PREDICATE(isFunctionNoProtoType)
    TRVX_TYPE_PREDICATE(isFunctionPointerType)
    TRVX_TYPE_PREDICATE(isFunctionProtoType)
    TRVX_TYPE_PREDICATE(isFundamentalType)
    TRVX_TYPE_PREDICATE(isIncompleteOrObjectType)
    TRVX_TYPE_PREDICATE(isIncompleteType)
    TRVX_TYPE_PREDICATE(isIntegerType)
    TRVX_TYPE_PREDICATE(isIntegralOrEnumerationType)
    TRVX_TYPE_PREDICATE(isIntegralOrUnscopedEnumerationType)
    TRVX_TYPE_PREDICATE(isInterfaceType)
    TRVX_TYPE_PREDICATE(isMemberDataPointerType)
    TRVX_TYPE_PREDICATE(isMemberFunctionPointerType)
    TRVX_TYPE_PREDICATE(isNothrowT)
    TRVX_TYPE_PREDICATE(isNullPtrType)
    TRVX_TYPE_PREDICATE(isObjectType)
    TRVX_TYPE_PREDICATE(isOverloadableType)
    TRVX_TYPE_PREDICATE(isRealFloatingType)
    TRVX_TYPE_PREDICATE(isRealType)
    TRVX_TYPE_PREDICATE(isScalarType)
    TRVX_TYPE_PREDICATE(isScopedEnumeralType)
    TRVX_TYPE_PREDICATE(isSignedIntegerOrEnumerationType)
    TRVX_TYPE_PREDICATE(isSignedIntegerType)
    TRVX_TYPE_PREDICATE(isSizelessType)
    TRVX_TYPE_PREDICATE(isStandardLayoutType)
    TRVX_TYPE_PREDICATE(isStdByteType)
    TRVX_TYPE_PREDICATE(isStructureOrClassType)
    TRVX_TYPE_PREDICATE(isStructureType)
    TRVX_TYPE_PREDICATE(isTypedefNameType)
    TRVX_TYPE_PREDICATE(isUndeducedType)
    TRVX_TYPE_PREDICATE(isUnionType)
    TRVX_TYPE_PREDICATE(isUnscopedEnumerationType)
    TRVX_TYPE_PREDICATE(isUnsignedIntegerOrEnumerationType)
    TRVX_TYPE_PREDICATE(isUnsignedIntegerType)
    TRVX_TYPE_PREDICATE(isVoidPointerType)
    TRVX_TYPE_PREDICATE(isVoidType)
    TRVX_TYPE_PREDICATE(isWideCharType)
#undef TRVX_TYPE_PREDICATE
  default:
    break;
  }
  // An id without a case above ends here, so a new type builtin needs its case before it is
  // dispatched to this function.
  TRVX_UNREACHABLE();
  return emptyResult();
}

} // namespace tarvex
