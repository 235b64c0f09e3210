// Unit cases of the builtin query functions on types, each a query at a variable of a small
// C++ or C snippet and the value it prints.
#include "BuiltinFamilyTestSupport.h"

using namespace tarvex;
using namespace tarvex::test;

namespace {

// size_t and std::initializer_list are declared in the snippet itself, so it needs no header. The
// "unsigned long" expected for cs comes from this typedef.
const char *kCxx = R"cpp(
typedef int *IntPtr;
typedef const int CInt;
typedef unsigned long size_t;
int i0;
struct Fwd;
class Cls { public: int m; };
struct Agg { int a; int b; };
union U { int i; float f; };
enum E { e1 };
enum class SE { s1 };
namespace std { template <class T> class initializer_list { const T *b; size_t n; }; }
IntPtr p;
CInt ci = 1;
const size_t cs = 1;
int arr[10];
int &(*rf)(void);
int &ref = i0;
void (*vp)(void);
int Cls::*mp;
void (Cls::*mfp)();
Fwd *fwdp;
short sh;
bool flag;
int i;
_Complex double cd;
E en;
SE sen;
U un;
Agg agg;
Cls cls;
void *voidp;
decltype(nullptr) np;
std::initializer_list<int> il = {};
)cpp";

TEST(TypeBuiltins, DerivedTypesAndDeclarations) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++17"});
  // getType() without an argument takes the type of the variable passed here. The typedef shows in
  // the type as written but is gone from the canonical one. Questions about arrays have no value
  // for a pointer, even the yes-or-no one, which does not answer false.
  expectCases(s, s.named("p"), {
      {"isPointerType(getType())", "true"},
      {"isTypedefNameType(getType())", "true"},
      {"isTypedefNameType(getCanonicalType(getType()))", "false"},
      {"getCanonicalType(getType())", "int *"},
      {"getPointeeType(getType())", "int"},
      {"getAsString(getType())", "IntPtr"},
      {"getDesugaredType(getType())", "int *"},
      // One step removes the elaborated name, the second the typedef.
      {"getSingleStepDesugaredType(getType())", "IntPtr"},
      {"getSingleStepDesugaredType(getSingleStepDesugaredType(getType()))", "int *"},
      {"getArrayElementType(getType())", "<None>"},
      {"getArraySizeModifier(getType())", "<None>"},
      {"isArrayIndexTypeRestrictQualified(getType())", "<None>"},
  });
  // An int has no pointee, class or return type, so these give no value. It is itself what smaller
  // integers promote to, hence false in the last row, where short below gives true.
  expectCases(s, s.named("i"), {
      {"getPointeeType(getType())", "<None>"},
      {"ignoreParens(getType())", "int"},
      {"getAsCXXRecordDecl(getType())", "<None>"},
      {"getFunctionReturnType(getType())", "<None>"},
      {"getFunctionCallResultType(getType())", "<None>"},
      {"isPromotableIntegerType(getType())", "false"},
  });
  // The const comes from inside the typedef CInt, so the type is const but carries no qualifier of
  // its own. "At least as qualified" holds for equal qualifiers, while "more qualified" needs a
  // real difference, here const int against int.
  expectCases(s, s.named("ci"), {
      {"isConstQualified(getType())", "true"},
      {"isLocalConstQualified(getType())", "false"},
      {"hasQualifiers(getType())", "true"},
      {"hasLocalQualifiers(getType())", "false"},
      {"isAtLeastAsQualifiedAs(getType() getCanonicalType(getType()))", "true"},
      {"isMoreQualifiedThan(getType() getAtomicUnqualifiedType(getType()))", "true"},
      {"getAtomicUnqualifiedType(getType())", "int"},
  });
  // The canonical type keeps the qualifier written on this use.
  expectCases(s, s.named("cs"), {
      {"getCanonicalType(getType())", "const unsigned long"},
      {"hasLocalQualifiers(getType())", "true"},
      {"isLocalConstQualified(getType())", "true"},
  });
  // A constant array keeps its bound as a number, so there is no size expression to return. The
  // variable length array in the C snippet below is the opposite case. The index qualifiers are
  // those written inside the brackets, not those of the element.
  expectCases(s, s.named("arr"), {
      {"getArrayElementType(getType())", "int"},
      {"getArraySizeModifier(getType())", "Normal"},
      {"getConstantArraySize(getType())", "10"},
      {"getArraySizeExpr(getType())", "<None>"},
      {"isArrayIndexTypeConstQualified(getType())", "false"},
      {"isConstantArrayType(getType())", "true"},
      {"isConstantSizeType(getType())", "true"},
      {"canDecayToPointerType(getType())", "true"},
      {"isAggregateType(getType())", "true"},
  });
  // int &(*rf)(void): the pointee is a function type returning a reference.
  expectCases(s, s.named("rf"), {
      {"getFunctionReturnType(getPointeeType(getType()))", "int &"},
      {"getFunctionCallResultType(getPointeeType(getType()))", "int"},
      {"isFunctionPointerType(getType())", "true"},
      {"isFunctionProtoType(getPointeeType(getType()))", "true"},
      {"isFunctionType(getType())", "false"},
  });
  // getPointeeType looks through references as well as pointers. A reference is not an object
  // type, although the int it refers to is one.
  expectCases(s, s.named("ref"), {
      {"getPointeeType(getType())", "int"},
      {"getNonReferenceType(getType())", "int"},
      {"isLValueReferenceType(getType())", "true"},
      {"isReferenceType(getType())", "true"},
      {"isObjectType(getType())", "false"},
  });
  // The pointee is the type of the member, without the class it belongs to.
  expectCases(s, s.named("mp"), {
      {"getPointeeType(getType())", "int"},
      {"isMemberPointerType(getType())", "true"},
      {"isMemberDataPointerType(getType())", "true"},
      {"isMemberFunctionPointerType(getType())", "false"},
  });
  // Both kinds are member pointers, and exactly one of the two narrower questions is true for
  // each.
  expectCases(s, s.named("mfp"), {
      {"isMemberFunctionPointerType(getType())", "true"},
      {"isMemberDataPointerType(getType())", "false"},
  });
  // A class that is only declared: the questions that need its definition answer false,
  // and no declaration is found behind the pointer without one.
  expectCases(s, s.named("fwdp"), {
      {"isAggregateType(getPointeeType(getType()))", "false"},
      {"isStructuralType(getPointeeType(getType()))", "false"},
      {"isConstantSizeType(getPointeeType(getType()))", "false"},
      {"isIncompleteType(getPointeeType(getType()))", "true"},
      {"isTriviallyCopyableType(getPointeeType(getType()))", "false"},
      {"isLiteralType(getPointeeType(getType()))", "false"},
      {"getPointeeCXXRecordDecl(getType())", "Fwd"},
      {"isStructureType(getPointeeType(getType()))", "true"},
  });
  expectCases(s, s.named("sh"), {{"isPromotableIntegerType(getType())", "true"}});
  // Under the default printing policy the C++ type bool reads "_Bool".
  expectCases(s, s.named("flag"), {
      {"getAsString(getType())", "_Bool"},
      {"isBooleanType(getType())", "true"},
      {"isIntegerType(getType())", "true"},
  });
}

TEST(TypeBuiltins, KindQuestions) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++17"});
  // A complex type counts as floating and arithmetic, but not as real floating.
  expectCases(s, s.named("cd"), {
      {"isComplexType(getType())", "true"},
      {"isAnyComplexType(getType())", "true"},
      {"isFloatingType(getType())", "true"},
      {"isRealFloatingType(getType())", "false"},
      {"isArithmeticType(getType())", "true"},
  });
  // The variable is declared as "E en" without the keyword enum, so there is no elaborated type
  // specifier.
  expectCases(s, s.named("en"), {
      {"isEnumeralType(getType())", "true"},
      {"isUnscopedEnumerationType(getType())", "true"},
      {"isIntegralOrUnscopedEnumerationType(getType())", "true"},
      {"isElaboratedTypeSpecifier(getType())", "false"},
  });
  // A scoped enumeration is not an integer type, so only the question that names enumerations is
  // true. Being an enumeration also makes it overloadable.
  expectCases(s, s.named("sen"), {
      {"isScopedEnumeralType(getType())", "true"},
      {"isIntegerType(getType())", "false"},
      {"isIntegralOrEnumerationType(getType())", "true"},
      {"isOverloadableType(getType())", "true"},
  });
  // A union is a record and a tag, but neither a structure nor a class.
  expectCases(s, s.named("un"), {
      {"isUnionType(getType())", "true"},
      {"isStructureOrClassType(getType())", "false"},
      {"isRecordType(getType())", "true"},
      {"getAsRecordDecl(getType())", "U"},
      {"getAsTagDecl(getType())", "U"},
  });
  // The keyword in the declaration decides between class and structure. With a single public int
  // and no special members, Cls meets the POD, trivial, standard layout and aggregate rules all at
  // once. In C++ a type that is not fundamental is compound.
  expectCases(s, s.named("cls"), {
      {"isClassType(getType())", "true"},
      {"isStructureType(getType())", "false"},
      {"getAsCXXRecordDecl(getType())", "Cls"},
      {"isPODType(getType())", "true"},
      {"isCXX11PODType(getType())", "true"},
      {"isTrivialType(getType())", "true"},
      {"isStandardLayoutType(getType())", "true"},
      {"isAggregateType(getType())", "true"},
      {"isCompoundType(getType())", "true"},
      {"isFundamentalType(getType())", "false"},
  });
  // void is incomplete and can never be completed, so it is no object type, yet the question that
  // accepts either one is true.
  expectCases(s, s.named("voidp"), {
      {"isVoidPointerType(getType())", "true"},
      {"isVoidType(getPointeeType(getType()))", "true"},
      {"isCForbiddenLValueType(getPointeeType(getType()))", "true"},
      {"isObjectType(getPointeeType(getType()))", "false"},
      {"isIncompleteOrObjectType(getPointeeType(getType()))", "true"},
  });
  // The type of nullptr is fundamental and scalar, although it is not an arithmetic type.
  expectCases(s, s.named("np"), {
      {"isNullPtrType(getType())", "true"},
      {"isFundamentalType(getType())", "true"},
      {"isScalarType(getType())", "true"},
  });
  expectCases(s, s.named("i"), {
      {"isSignedIntegerType(getType())", "true"},
      {"isUnsignedIntegerType(getType())", "false"},
      {"isDependentType(getType())", "false"},
      {"isUndeducedType(getType())", "false"},
      {"isBuiltinType(getType())", "true"},
      {"isCharType(getType())", "false"},
  });
}

TEST(TypeBuiltins, NoContextAndCTypes) {
  BuiltinSnippet c("void g(int n) { int vla[n]; (void)vla; }\nstruct S; struct S *sp; const char msg[4] = \"abc\";\n",
                   "t.c");
  // Without an ASTContext the rows that need one give Empty or false.
  expectCases(c, c.named("msg"), {
      {"getConstantArraySize(getType())", "<None>"},
      {"getDesugaredType(getType())", "<None>"},
      {"isPromotableIntegerType(getArrayElementType(getType()))", "false"},
      {"isPODType(getType())", "false"},
      {"isArrayType(getType())", "true"},
  }, false);
  // The bound includes the terminating zero: three letters and one make 4. The const belongs to
  // the element type, which is where it is asked for.
  expectCases(c, c.named("msg"), {
      {"getConstantArraySize(getType())", "4"},
      {"isCharType(getArrayElementType(getType()))", "true"},
      {"isConstQualified(getArrayElementType(getType()))", "true"},
  });
  // The bound is known only at run time, so there is no constant size. The size expression is the
  // implicit load of n, not the bare reference to it.
  expectCases(c, c.named("vla"), {
      {"isVariableArrayType(getType())", "true"},
      {"isConstantSizeType(getType())", "false"},
      {"getConstantArraySize(getType())", "<None>"},
      {"hasSizedVLAType(getType())", "true"},
      {"isVariablyModifiedType(getType())", "true"},
      {"getArraySizeExpr(getType())", "<ImplicitCastExpr>"},
  });
  // In C a struct is a record but not a C++ class, so only getAsRecordDecl finds S. S is never
  // defined here, so its size is not constant, while the keyword alone makes it a structure.
  expectCases(c, c.named("sp"), {
      {"isConstantSizeType(getPointeeType(getType()))", "false"},
      {"isStructureType(getPointeeType(getType()))", "true"},
      {"getAsCXXRecordDecl(getPointeeType(getType()))", "<None>"},
      {"getAsRecordDecl(getPointeeType(getType()))", "S"},
  });
}

} // namespace
