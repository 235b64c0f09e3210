// Declaration, special member and class builtins over small units: a table of (node,
// query, value) per family.
#include "BuiltinTestSupport.h"

#include "clang/AST/DeclTemplate.h"

using namespace tarvex;
using namespace tarvex::test;

namespace {

TEST(DeclarationBuiltins, AnyDeclaration) {
  BuiltinUnit unit(R"(
class C { protected: int p; public: void m(); };
void C::m() { int local = 0; auto l = [] { int inLambda = 1; return inLambda; }; }
void twice(); void twice();
namespace std { int inStd; namespace inner { int nested; } inline namespace v1 { int inInline; } }
static void kept() __attribute__((used));
int __attribute__((aligned(16))) aligned16;
int plain;
namespace { int hidden; }
template <class T> struct Tpl { T member; };
)");
  // A trailing number picks one of several declarations with the same name, counted from 0 in
  // source order: m 0 is the one in the class, m 1 the definition outside, whose semantic parent
  // is C but whose lexical parent is the translation unit. Alignment is given in bits, so
  // aligned(16) yields 128, and 0 means that no alignment was requested. An inline namespace
  // inside std still counts as std, an ordinary nested one does not. A variable in a lambda has
  // the closure's call operator as its parent function, hence CXXMethod.
  const std::vector<BuiltinCase> cases = {
      {"p", "getAccess(currentnode)", "protected"},
      {"twice", "getAccess(currentnode)", "none"},
      {"m", "getDeclContext(currentnode)", "C", 1},
      {"m", "getLexicalDeclContext(currentnode)", "<TranslationUnit>", 1},
      {"m", "isOutOfLine(currentnode)", "true", 1},
      {"m", "isOutOfLine(currentnode)", "false", 0},
      {"m", "getDeclKindName(currentnode)", "CXXMethod"},
      {"C", "getDeclKindName(currentnode)", "CXXRecord"},
      {"aligned16", "getMaxAlignment(currentnode)", "128"},
      {"plain", "getMaxAlignment(currentnode)", "0"},
      {"local", "getParentFunctionOrMethod(currentnode)", "C::m"},
      {"inLambda", "getDeclKindName(getParentFunctionOrMethod(currentnode))", "CXXMethod"},
      {"plain", "getParentFunctionOrMethod(currentnode)", "<None>"},
      {"p", "getParentFunctionOrMethod(currentnode)", "<None>"},
      {"twice", "isCanonicalDecl(currentnode)", "true", 0},
      {"twice", "isFirstDecl(currentnode)", "true", 0},
      {"twice", "isCanonicalDecl(currentnode)", "false", 1},
      {"twice", "isFirstDecl(currentnode)", "false", 1},
            {"inStd", "isInStdNmespace(currentnode)", "true"},
      {"nested", "isInStdNmespace(currentnode)", "false"},
      {"inInline", "isInStdNmespace(currentnode)", "true"},
      {"kept", "isUsed(currentnode)", "true"},
      {"plain", "isUsed(currentnode)", "false"},
      {"hidden", "isInAnonymousNamespace(currentnode)", "true"},
      {"plain", "isInAnonymousNamespace(currentnode)", "false"},
      {"member", "isTemplated(currentnode)", "true"},
      {"plain", "isTemplated(currentnode)", "false"},
      {"Tpl", "isTemplateDecl(currentnode)", "true"},
      {"T", "isTemplateParameter(currentnode)", "true"},
      {"plain", "getSpellingLineNumber(getBeginLoc(currentnode))", "8"},
      {"C", "getSpellingLineNumber(getEndLoc(currentnode))", "2"},
      {"plain", "isLocalExternDecl(currentnode)", "false"},
      {"plain", "isImplicit(currentnode)", "false"},
      {"plain", "startsWith(dump(currentnode) \"VarDecl \")", "true"},
  };
  expectCases(unit, cases);
  // The translation unit has no name to look up, so the node is passed directly. It is the
  // outermost context and therefore has no parent.
  EXPECT_EQ(unit.eval(unit.context().getTranslationUnitDecl(), "getDeclContext(currentnode)"), "<None>");
}

TEST(DeclarationBuiltins, AlignmentOfTemplatesAndTheirSpecializations) {
  // The variable c is needed: it makes the front end instantiate C<long>, which gives the loop
  // below a specialization to visit.
  BuiltinUnit unit(R"(
template <class T> struct alignas(T) C {};
C<long> c;
template <class T> struct D : T {};
struct Plain {};
struct E : Plain {};
)");
  const auto *pattern = llvm::cast<clang::ClassTemplateDecl>(unit.decl("C"))->getTemplatedDecl();
  // In the pattern, alignas(T) depends on T and has no value yet, so the answer is 0, as for a
  // declaration without alignment.
  EXPECT_EQ(unit.eval(pattern, "getMaxAlignment(currentnode)"), "0");
  // With T as long the alignment is known: 8 bytes where long has that size, which is 64 bits. A
  // target with a 4-byte long would give another number.
  for (const clang::ClassTemplateSpecializationDecl *s : llvm::cast<clang::ClassTemplateDecl>(unit.decl("C"))->specializations())
    EXPECT_EQ(unit.eval(s, "getMaxAlignment(currentnode)"), "64");
  // A dependent base cannot be followed: no answer rather than a guess.
  const auto *dependent = llvm::cast<clang::ClassTemplateDecl>(unit.decl("D"))->getTemplatedDecl();
  EXPECT_EQ(unit.eval(dependent, "isInterfaceLike(currentnode)"), "<None>");
  // Here the base is an ordinary complete class, so the question can be settled and the answer is
  // a real false.
  EXPECT_EQ(unit.eval("E", "isInterfaceLike(currentnode)"), "false");
}

TEST(DeclarationBuiltins, LocalExternDeclaration) {
  // An extern declaration inside a function body is what makes the answer true; the file-scope
  // variable in AnyDeclaration gives false.
  BuiltinUnit unit("void f(void) { extern int later; }", "c");
  EXPECT_EQ(unit.eval("later", "isLocalExternDecl(currentnode)"), "true");
}

TEST(SpecialMemberBuiltins, ConstructorsAndMethods) {
  // Member order matters, because the queries pick constructors and methods by number, starting at
  // 1. The constructors are default, int, double, copy, move and two ints, as 1 to 6. Methods are
  // counted in the same order with constructors included, so v is 7 and operator new is 11. A
  // member inserted in between shifts the numbers used below. The decltype names the size type
  // without needing a header.
  BuiltinUnit unit(R"(
struct Base { virtual void v(); Base(int); };
struct C : Base {
  using Base::Base;
  C() : C(1) {}
  C(int x) : Base(x), m(x) {}
  explicit C(double);
  C(const C &);
  C(C &&);
  C(int, int);
  int m;
  void v() override;
  void cm() const;
  void lr() &;
  void rr() &&;
  static void *operator new(decltype(sizeof 0));
  static void s();
  explicit operator bool() const;
  ~C();
  C &operator=(const C &);
  C &operator=(C &&);
};
C inheriting(2.5f);
)");
  // An equality that holds yields its left operand, not a boolean, which is why the delegation
  // case expects C::C. Delegating counts as one initializer, while the int constructor has two,
  // for Base and m. The boolean argument says whether explicit constructors may count as
  // converting: the double one qualifies only with true, the one with two required arguments not
  // even then. Overridden methods are numbered from 1, and 0, negative or too large numbers give
  // None. A static method has no this type, and operator new is static without being declared so.
  const std::vector<BuiltinCase> cases = {
      {"C", "numOverriddenMethods(getMethod(currentnode 1))", "0"},
      {"C", "getNumCtorInitializers(getConstructor(currentnode 1))", "1"},
      {"C", "getNumCtorInitializers(getConstructor(currentnode 2))", "2"},
      {"C", "isDelegatingConstructor(getConstructor(currentnode 1))", "true"},
      {"C", "getTargetConstructor(getConstructor(currentnode 1)) == getConstructor(currentnode 2)", "C::C"},
      {"C", "getTargetConstructor(getConstructor(currentnode 2))", "<None>"},
      {"C", "isConvertingConstructor(getConstructor(currentnode 3) false)", "false"},
      {"C", "isConvertingConstructor(getConstructor(currentnode 3) true)", "true"},
      {"C", "isConvertingConstructor(getConstructor(currentnode 6) true)", "false"},
      {"C", "isExplicit(getConstructor(currentnode 3))", "true"},
      {"C", "isCopyConstructor(getConstructor(currentnode 4))", "true"},
      {"C", "isMoveConstructor(getConstructor(currentnode 5))", "true"},
      {"C", "isCopyOrMoveConstructor(getConstructor(currentnode 5))", "true"},
      {"C", "isDefaultConstructor(getConstructor(currentnode 1))", "true"},
      {"C", "getInheritedConstructor(getConstructor(currentnode 2))", "<None>"},
      {"v", "numOverriddenMethods(currentnode)", "1", 1},
      {"v", "getOverriddenMethod(currentnode 1)", "Base::v", 1},
      {"v", "getOverriddenMethod(currentnode 0)", "<None>", 1},
      {"v", "getOverriddenMethod(currentnode (0 - 1))", "<None>", 1},
      {"v", "getOverriddenMethod(currentnode 2)", "<None>", 1},
      {"v", "isVirtual(currentnode)", "true", 1},
      {"cm", "getThisType(currentnode)", "const C *"},
      {"cm", "getThisObjectType(currentnode)", "const C"},
      {"cm", "isConst(currentnode)", "true"},
      {"cm", "isVolatile(currentnode)", "false"},
      {"s", "getThisType(currentnode)", "<None>"},
      {"s", "getThisObjectType(currentnode)", "<None>"},
      {"C", "isStatic(getMethod(currentnode 11))", "true"},
      {"C", "isInstance(getMethod(currentnode 11))", "false"},
      {"C", "getNameAsString(getMethod(currentnode 11))", "operator new"},
      {"lr", "isLValueRefQualified(currentnode)", "true"},
      {"lr", "isRefQualified(currentnode)", "true"},
      {"rr", "isRValueRefQualified(currentnode)", "true"},
      {"cm", "isRefQualified(currentnode)", "false"},
      {"operator bool", "isExplicit(currentnode)", "true"},
      {"operator bool", "getConversionType(currentnode)", "bool"},
      {"~C", "getOperatorDelete(currentnode)", "<None>"},
      {"cm", "getParent(currentnode)", "C"},
      {"operator=", "isCopyAssignmentOperator(currentnode)", "true", 0},
      {"operator=", "isMoveAssignmentOperator(currentnode)", "true", 1},
  };
  expectCases(unit, cases);
}

TEST(SpecialMemberBuiltins, InheritedConstructor) {
  // The initialization of made is what brings the inheriting constructor into being; without that
  // variable the search below would find nothing.
  BuiltinUnit unit(R"(
struct Base { Base(double); };
struct C : Base { using Base::Base; };
C made(2.5);
)");
  // The front end declares the inheriting constructor where it is used.
  const clang::CXXConstructorDecl *inheriting = nullptr;
  // Walks the constructors of C because the implicit one has no spelling in the source to look it
  // up by.
  for (const clang::CXXConstructorDecl *c : llvm::cast<clang::CXXRecordDecl>(unit.decl("C"))->ctors())
    if (c->isInheritingConstructor())
      inheriting = c;
  // Stops here if none was found, as the queries below need a node.
  ASSERT_NE(inheriting, nullptr);
  EXPECT_EQ(unit.eval(inheriting, "isInheritingConstructor(currentnode)"), "true");
  EXPECT_EQ(unit.eval(inheriting, "getInheritedConstructor(currentnode)"), "Base::Base");
  // The one initializer is the call that constructs Base.
  EXPECT_EQ(unit.eval(inheriting, "getNumCtorInitializers(currentnode)"), "1");
}

TEST(ClassBuiltins, DefinitionsBasesMembersAndFriends) {
  // The typedef adds const to the base of D, yet getBase must answer plain B. D also has a member
  // template, which is not a method and so leaves numMethods at 2, the constructor and f. Later is
  // declared twice so that both its forward declaration and its definition can be asked.
  BuiltinUnit unit(R"(
class Undefined;
struct UndefinedStruct;
struct B {};
typedef const B CB;
struct D : CB { D(); void f(); template <class T> void g(T); };
struct Later;
struct Later { virtual void h(); };
void F1(); void F2(); void F3();
class Friends { friend void F1(); friend void F2(); friend void F3(); };
void outer() { struct Local { struct Inner {}; }; }
struct Poly { virtual ~Poly(); };
struct V1 : virtual B {};
struct V2 : V1 {};
)");
  // Without a definition, questions about bases, methods or derivation give None. Whether a class
  // is C-like is still answered, from the keyword: false for class, true for struct. A forward
  // declaration answers through the definition if there is one, as Later shows. Friends are
  // numbered from the last declared, so 1 is F3 and 3 is F1. A class nested in a local class is
  // local as well, and V2 counts the virtual base it gets through V1. A class is not derived from
  // itself.
  const std::vector<BuiltinCase> cases = {
      {"Undefined", "hasDefinition(currentnode)", "false"},
      {"Undefined", "isLambda(currentnode)", "false"},
      {"Undefined", "isCLike(currentnode)", "false"},
      {"UndefinedStruct", "isCLike(currentnode)", "true"},
      {"Undefined", "getNumBases(currentnode)", "<None>"},
      {"Undefined", "numMethods(currentnode)", "<None>"},
      {"Undefined", "getMethod(currentnode 1)", "<None>"},
      {"Undefined", "isPolymorphic(currentnode)", "<None>"},
      {"Undefined", "isDerivedFrom(currentnode currentnode)", "<None>"},
      {"Undefined", "isProvablyNotDerivedFrom(currentnode currentnode)", "<None>"},
      {"Undefined", "isVirtuallyDerivedFrom(currentnode currentnode)", "<None>"},
      {"Later", "isPolymorphic(currentnode)", "true", 0},
      {"Later", "isPolymorphic(currentnode)", "true", 1},
      {"D", "getBase(currentnode 1)", "B"},
      {"D", "getBase(currentnode 0)", "<None>"},
      {"D", "getBase(currentnode (0 - 1))", "<None>"},
      {"D", "getBase(currentnode 2)", "<None>"},
      {"D", "getNumBases(currentnode) == numBases(currentnode)", "1"},
      {"D", "numConstructors(currentnode)", "1"},
      {"D", "numMethods(currentnode)", "2"},
      {"D", "getMethod(currentnode 1)", "D::D"},
      {"D", "getMethod(currentnode 2)", "D::f"},
      {"D", "getMethod(currentnode 3)", "<None>"},
      {"D", "getConstructor(currentnode 1)", "D::D"},
      {"D", "isDerivedFrom(currentnode currentnode)", "false"},
      {"Friends", "numFriends(currentnode)", "3"},
      {"Friends", "getFriendDecl(getFriend(currentnode 1))", "F3"},
      {"Friends", "getFriendDecl(getFriend(currentnode 3))", "F1"},
      {"Friends", "getFriend(currentnode 0)", "<None>"},
      {"Friends", "getFriend(currentnode 4)", "<None>"},
      {"Friends", "hasFriends(currentnode)", "true"},
      {"Local", "isLocalClass(currentnode)", "true"},
      {"Inner", "isLocalClass(currentnode)", "true"},
      {"B", "isLocalClass(currentnode)", "false"},
      {"Poly", "hasUserDeclaredDestructor(currentnode)", "true"},
      {"Poly", "getDestructor(currentnode)", "Poly::~Poly"},
      {"B", "isEmpty(currentnode)", "true"},
      {"B", "isPOD(currentnode)", "true"},
      {"V2", "getNumVBases(currentnode)", "1"},
      {"V2", "numVirtualBases(currentnode)", "1"},
      {"V2", "getVirtualBase(currentnode 1)", "B"},
      {"V2", "getVirtualBase(currentnode 2)", "<None>"},
      {"B", "getLambdaStaticInvoker(currentnode)", "<None>"},
      {"B", "lambdaIsDefaultConstructibleAndAssignable(currentnode)", "<None>"},
      {"B", "isInterfaceLike(currentnode)", "false"},
      {"Undefined", "isInterfaceLike(currentnode)", "<None>"},
  };
  expectCases(unit, cases);
}

TEST(ClassBuiltins, ClosureTypes) {
  // Closure classes have no name to look up, so each lambda body declares a variable of its own, a
  // or b, as a way in.
  BuiltinUnit unit(R"(
void f() {
  int n = 0;
  auto noCapture = [] { int a = 0; return a; };
  auto withCapture = [n] { int b = 0; return b + n; };
}
)");
  // From a local of each lambda's body to its closure class.
  const char *closure = "CXXRecordDecl(getParent(CXXMethodDecl(getParentFunctionOrMethod(currentnode))))";
  // The path leads from the variable to its call operator and from there to the closure class.
  // Both conversions are needed, as the steps return a general declaration while getParent and
  // isLambda want a specific class.
  EXPECT_EQ(unit.eval("a", std::string("isLambda(") + closure + ")"), "true");
  // A lambda without captures converts to a function pointer, and the static invoker is the
  // function behind that pointer. The capturing lambda has no such conversion, so the next query
  // gives None.
  EXPECT_EQ(unit.eval("a", std::string("getDeclKindName(getLambdaStaticInvoker(") + closure + "))"), "CXXMethod");
  EXPECT_EQ(unit.eval("b", std::string("getLambdaStaticInvoker(") + closure + ")"), "<None>");
  // Default construction and assignment of closures came with C++20, and only for lambdas without
  // captures. The true here therefore depends on the language mode of the unit, while the capture
  // of n makes the other answer false in any mode.
  EXPECT_EQ(unit.eval("a", std::string("lambdaIsDefaultConstructibleAndAssignable(") + closure + ")"), "true");
  EXPECT_EQ(unit.eval("b", std::string("lambdaIsDefaultConstructibleAndAssignable(") + closure + ")"), "false");
}

} // namespace
