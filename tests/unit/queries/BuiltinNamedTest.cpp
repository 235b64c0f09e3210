// Enumeration, field, friend, function, named, record, tag and variable builtins over
// small units: a table of (node, query, value) per family.
#include "BuiltinTestSupport.h"

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Ordinals in these queries count from 1, and one outside the range gives no value instead of
// failing: E has three enumerators, so 1 gives E1 and 3 gives E3, while 0, -1 and 4 print <None>.
// Both declarations of E answer 3 for the count, so asking at the forward declaration still
// reaches the enumerators of the definition. Opaque has a fixed type but no list, and therefore
// counts as complete with 0 enumerators.
TEST(EnumFieldFriendBuiltins, EnumerationsFieldsAndFriends) {
  // The order of members matters, because rows address them by ordinal. In S the unnamed
  // zero-width field is the sixth, after plain, copied, braced, copiedBraces and bits, so a field
  // added before it shifts getField(currentnode 6). The friends of Friendly are numbered from the
  // last written to the first: 1 is the template Tf, 2 is f and 3 is class S.
  BuiltinUnit unit(R"(
enum E : int;
enum E : int { E1, E2 = 7, E3 };
enum Small { Minus = -1, Five = 5 };
enum Wide : long long { WideMinus = -1 };
enum Unsigned : unsigned long long { Big = 0x8000000000000000ull };
enum Opaque : short;
enum class Scoped { A };
struct S {
  int plain;
  int copied = 1;
  int braced{2};
  int copiedBraces = {3};
  int bits : 3;
  int : 0;
  mutable int changeable;
};
template <int N> struct T { int dependent : N; };
class Friendly { friend class S; friend void f(); template <class U> friend struct Tf; };
)");
  // An enumerator's value is read as raw bits widened without sign into a signed 64-bit number.
  // Minus is -1 in 32 bits and prints 4294967295; WideMinus already fills 64 bits and stays -1;
  // Big has only the top bit set and prints -9223372036854775808. Small needs 3 positive bits for
  // 5 (binary 101). An initializer written "= {3}" counts as Copy, and only the form without "="
  // is List. The width of dependent hangs on N, so it has no value and is not taken for zero. A
  // friend is either a type or a declaration, and the getter for the other kind gives <None>.
  const std::vector<BuiltinCase> cases = {
      {"E", "getNumEnumerators(currentnode)", "3", 0},
      {"E", "getNumEnumerators(currentnode)", "3", 1},
      {"E", "getEnumerator(currentnode 1)", "E1", 0},
      {"E", "getEnumerator(currentnode 3)", "E3"},
      {"E", "getEnumerator(currentnode 0)", "<None>"},
      {"E", "getEnumerator(currentnode (0 - 1))", "<None>"},
      {"E", "getEnumerator(currentnode 4)", "<None>"},
      {"Opaque", "getNumEnumerators(currentnode)", "0"},
      {"Opaque", "getEnumerator(currentnode 1)", "<None>"},
      {"Opaque", "isFixed(currentnode)", "true"},
      {"Opaque", "isComplete(currentnode)", "true"},
      {"Opaque", "getIntegerType(currentnode)", "short"},
      {"Scoped", "isScoped(currentnode)", "true"},
      {"Scoped", "isScopedUsingClassTag(currentnode)", "true"},
      {"Small", "getNumNegativeBits(currentnode)", "1"},
      {"Small", "getNumPositiveBits(currentnode)", "3"},
      {"Minus", "getInitVal(currentnode)", "4294967295"},
      {"WideMinus", "getInitVal(currentnode)", "-1"},
      {"Big", "getInitVal(currentnode)", "-9223372036854775808"},
      {"Five", "getInitVal(currentnode)", "5"},
      {"E1", "getInitExpr(currentnode)", "<None>"},
      {"E1", "getInitVal(currentnode)", "0"},
      {"E2", "getInitExpr(currentnode)", "<ConstantExpr>"},
      {"copied", "getInClassInitStyle(currentnode)", "Copy"},
      {"copiedBraces", "getInClassInitStyle(currentnode)", "Copy"},
      {"braced", "getInClassInitStyle(currentnode)", "List"},
      {"plain", "getInClassInitStyle(currentnode)", "None"},
      {"copied", "hasInClassInitializer(currentnode)", "true"},
      {"plain", "hasInClassInitializer(currentnode)", "false"},
      {"plain", "getInClassInitializer(currentnode)", "<None>"},
      {"plain", "getBitWidthValue(currentnode)", "<None>"},
      {"plain", "isBitField(currentnode)", "false"},
      {"plain", "isUnnamedBitfield(currentnode)", "false"},
      {"bits", "getBitWidthValue(currentnode)", "3"},
      {"bits", "getParent(currentnode)", "S"},
      {"changeable", "isMutable(currentnode)", "true"},
      {"dependent", "getBitWidthValue(currentnode)", "<None>"},
      {"dependent", "isZeroLengthBitField(currentnode)", "false"},
      {"S", "isUnnamedBitfield(getField(currentnode 6))", "true"},
      {"S", "isZeroLengthBitField(getField(currentnode 6))", "true"},
      {"S", "getBitWidthValue(getField(currentnode 6))", "0"},
      {"Friendly", "getFriendType(getFriend(currentnode 3))", "class S"},
      {"Friendly", "getFriendDecl(getFriend(currentnode 3))", "<None>"},
      {"Friendly", "getFriendDecl(getFriend(currentnode 2))", "f"},
      {"Friendly", "getFriendType(getFriend(currentnode 2))", "<None>"},
      {"Friendly", "getDeclKindName(getFriendDecl(getFriend(currentnode 1)))", "ClassTemplate"},
  };
  // A row whose name and ordinal match no declaration evaluates to "no such node", so a mistyped
  // name fails its row. A mismatch does not stop the loop, and the message names the node, its
  // ordinal and the query.
  expectCases(unit, cases);
}

// BuiltinUnit::eval sets an ASTContext every time, so this test goes round it and calls the
// table's functions directly with a context that has none. The functions must cope with that and
// give a fixed answer.
TEST(EnumFieldFriendBuiltins, WithoutUnitContext) {
  BuiltinUnit unit("struct S { int : 0; int b : 2; };");
  const clang::Decl *s = unit.decl("S");
  // The cast and the field iterator below need a real record, so the test stops here if S was not
  // found.
  ASSERT_NE(s, nullptr);
  // No front-end context: the width is unknown and the two zero tests are false.
  const clang::FieldDecl *zero = *llvm::cast<clang::RecordDecl>(s)->field_begin();
  QueryEvalContext context;
  // Arguments are passed by position. The declaration goes in explicitly as the first one, since
  // no current node is set in this context.
  std::vector<QueryValue> arguments{QueryValue::ofDecl(zero)};
  for (const char *name : {"getBitWidthValue", "isZeroLengthBitField", "isZeroSize"}) {
    // The table is searched by name and also by first parameter type, which picks the entry that
    // takes a FieldDecl. The name is compared first, so parameterTypes[0] is read only for entries
    // with a matching name.
    for (const BuiltinFunction &f : builtinFunctionTable())
      if (f.name == name && queryTypeName(f.parameterTypes[0]) == "FieldDecl") {
        // The field is declared as "int : 0", so a unit context would let its width be computed as
        // 0. Without one, a width has no value to report, while a yes-or-no question falls back to
        // false.
        EXPECT_EQ(formatQueryValue(callBuiltinFunction(f.id, context, arguments)),
                  std::string(name) == "getBitWidthValue" ? "<None>" : "false")
            << name;
      }
  }
}

// Rows with an ordinal of 0 or 1 ask the same question at two declarations of one function, which
// separates answers that belong to the single declaration from those found through its other
// declarations. At the first split, getBody finds the body of the second, yet
// doesThisDeclarationHaveABody is false there and true at ordinal 1.
TEST(FunctionBuiltins, Functions) {
  // Both declarations of split share a line on purpose: the name in the second starts at column
  // 20, so the column alone shows which one getDefinition returned. n::main has to stay before the
  // global main, because the isMain rows take them as ordinals 0 and 1.
  BuiltinUnit unit(R"(
void three(int a, int b, int c);
void removed() = delete;
void split(); void split() {}
static void file() {}
extern void external();
struct M { static void s(); void d() = default; M() = default; virtual void p() = 0; };
void M::s() {}
auto deduced() { return 1; }
consteval int ce() { return 1; }
constexpr int cx() { return 1; }
namespace n { int main(); }
int main() { return 0; }
inline void written() {}
void variadic(int, ...);
void defaults(int, int = 1, int = 2);
)");
  // A deleted function counts as defined and its declaration as a definition, but it has no body
  // and getDefinition gives nothing. A consteval function answers true to isConstexpr and false to
  // isConstexprSpecified, which asks for the written keyword. For deduced, the declared return
  // type stays auto while getReturnType gives the deduced int. The function defaults has three
  // parameters, two with default arguments, so one argument is the minimum. hasTrivialBody needs
  // an empty body to be present: it is false for three, which has none.
  const std::vector<BuiltinCase> cases = {
      {"three", "getParamDecl(currentnode 1)", "a"},
      {"three", "getParamDecl(currentnode 3)", "c"},
      {"three", "getParamDecl(currentnode 0)", "<None>"},
      {"three", "getParamDecl(currentnode (0 - 1))", "<None>"},
      {"three", "getParamDecl(currentnode 4)", "<None>"},
      {"three", "getNumParams(currentnode)", "3"},
      {"removed", "isDefined(currentnode)", "true"},
      {"removed", "isDeleted(currentnode)", "true"},
      {"removed", "isDeletedAsWritten(currentnode)", "true"},
      {"removed", "isThisDeclarationADefinition(currentnode)", "true"},
      {"removed", "doesThisDeclarationHaveABody(currentnode)", "false"},
      {"removed", "getDefinition(currentnode)", "<None>"},
      {"removed", "isUserProvided(currentnode)", "false"},
      {"split", "getSpellingColumnNumber(getLocation(getDefinition(currentnode)))", "20", 0},
      {"split", "getSpellingColumnNumber(getLocation(getDefinition(currentnode)))", "20", 1},
      {"split", "getBody(currentnode)", "<CompoundStmt>", 0},
      {"split", "doesThisDeclarationHaveABody(currentnode)", "false", 0},
      {"split", "doesThisDeclarationHaveABody(currentnode)", "true", 1},
      {"split", "isUserProvided(currentnode)", "true"},
      {"file", "getStorageClass(currentnode)", "Static"},
      {"external", "getStorageClass(currentnode)", "Extern"},
      {"three", "getStorageClass(currentnode)", "None"},
      {"s", "isStatic(currentnode)", "true", 0},
      // The front end gives the out-of-line definition the storage class of the declaration.
      {"s", "isStatic(currentnode)", "true", 1},
      {"s", "isGlobal(currentnode)", "true", 0},
      {"s", "isGlobal(currentnode)", "true", 1},
      {"d", "isUserProvided(currentnode)", "false"},
      {"d", "isDefaulted(currentnode)", "true"},
      {"p", "isPure(currentnode)", "true"},
      {"three", "getPointOfInstantiation(currentnode)", "<Invalid Location>"},
      {"deduced", "getDeclaredReturnType(currentnode)", "auto"},
      {"deduced", "getReturnType(currentnode)", "int"},
      {"ce", "isConstexpr(currentnode)", "true"},
      {"ce", "isConstexprSpecified(currentnode)", "false"},
      {"ce", "isConsteval(currentnode)", "true"},
      {"cx", "isConsteval(currentnode)", "false"},
      {"cx", "isConstexprSpecified(currentnode)", "true"},
      {"main", "isMain(currentnode)", "false", 0},
      {"main", "isMain(currentnode)", "true", 1},
      {"written", "isInlineSpecified(currentnode)", "true"},
      {"variadic", "isVariadic(currentnode)", "true"},
      {"defaults", "getMinRequiredArguments(currentnode)", "1"},
      {"defaults", "hasOneParamOrDefaultArgs(currentnode)", "true"},
      {"three", "hasTrivialBody(currentnode)", "false"},
      {"split", "hasTrivialBody(currentnode)", "true"},
  };
  expectCases(unit, cases);
}

TEST(FunctionBuiltins, WithoutPrototype) {
  // In C11, empty parentheses declare a function without a prototype, while "(void)" is a
  // prototype with no parameters. The unit must be C, since in C++ both spellings mean the same.
  BuiltinUnit unit("int old(); int later(void);", "c");
  EXPECT_EQ(unit.eval("old", "getNumParams(currentnode)"), "0");
  // With no parameters known, the first ordinal is already out of range and gives no value.
  EXPECT_EQ(unit.eval("old", "getParamDecl(currentnode 1)"), "<None>");
  EXPECT_EQ(unit.eval("old", "hasPrototype(currentnode)"), "false");
  EXPECT_EQ(unit.eval("later", "hasWrittenPrototype(currentnode)"), "true");
}

TEST(NamedBuiltins, NamesScopesRecordsAndTags) {
  BuiltinUnit unit(R"(
void params(int, int second, int third);
struct Bits { int : 3; union { int u; }; };
namespace { namespace n { struct Q {}; } }
void body() { int local; }
extern "C" { void cf(); }
extern "C" void single();
struct Op { Op(); ~Op(); Op operator+(Op); static int sm; void nm(); };
static int fileStatic;
void global();
namespace { void hiddenFn(); }
struct P { int a; int b; };
struct Fwd;
int useFwd(struct Fwd *);
struct Fwd { int x; int y; };
class K {};
enum En { X };
union Un { int i; };
namespace orig { int o; }
namespace orig { int o2; }
namespace alias = orig;
using namespace alias;
static_assert(true);
static_assert(sizeof(int) == 4, "message");
typedef struct { int t; } Anonymous;
template <class T> struct A { void f(int x = T::v); };
A<int> ai;
)");
  const std::vector<BuiltinCase> cases = {
      {"params", "getNameAsString(getParamDecl(currentnode 1))", "(unnamed)"},
      {"params", "hasName(getParamDecl(currentnode 1))", "false"},
      {"params", "getFunctionScopeIndex(getParamDecl(currentnode 1))", "1"},
      {"third", "getFunctionScopeIndex(currentnode)", "3"},
      {"Bits", "getNameAsString(getField(currentnode 1))", "(unnamed)"},
      {"Bits", "getNameAsString(getField(currentnode 2))", "(unnamed)"},
      {"Bits", "hasName(getField(currentnode 2))", "false"},
      {"Q", "getQualifiedNameAsString(currentnode)", "(anonymous namespace)::n::Q"},
      {"local", "getQualifiedNameAsString(currentnode)", "local"},
      {"Op", "hasName(getMethod(currentnode 1))", "false"},
      {"Op", "hasName(getMethod(currentnode 2))", "false"},
      {"Op", "hasName(getMethod(currentnode 3))", "false"},
      {"Op", "getNameAsString(getMethod(currentnode 3))", "operator+"},
      {"Op", "getNameAsString(getMethod(currentnode 2))", "~Op"},
      {"sm", "isCXXClassMember(currentnode)", "true"},
      {"sm", "isCXXInstanceMember(currentnode)", "false"},
      {"nm", "isCXXInstanceMember(currentnode)", "true"},
      {"fileStatic", "hasExternalFormalLinkage(currentnode)", "false"},
      {"fileStatic", "isExternallyVisible(currentnode)", "false"},
      {"global", "hasExternalFormalLinkage(currentnode)", "true"},
      {"global", "isExternallyVisible(currentnode)", "true"},
      // A function in an unnamed namespace has internal linkage.
      {"hiddenFn", "hasExternalFormalLinkage(currentnode)", "false"},
      {"hiddenFn", "isExternallyVisible(currentnode)", "false"},
      {"P", "numFields(currentnode)", "2"},
      {"P", "getField(currentnode 1)", "P::a"},
      {"P", "getField(currentnode 2)", "P::b"},
      {"P", "getField(currentnode 0)", "<None>"},
      {"P", "getField(currentnode 3)", "<None>"},
      {"Fwd", "numFields(currentnode)", "2", 0},
      {"Fwd", "isCompleteDefinition(currentnode)", "false", 0},
      {"Fwd", "isThisDeclarationADefinition(currentnode)", "false", 0},
      {"Fwd", "isThisDeclarationADefinition(currentnode)", "true", 1},
      {"Fwd", "getSpellingLineNumber(getLocation(getDefinition(currentnode)))", "15", 0},
      {"K", "isClass(currentnode)", "true"},
      {"K", "isStruct(currentnode)", "false"},
      {"P", "isStruct(currentnode)", "true"},
      {"P", "isClass(currentnode)", "false"},
      {"En", "isEnum(currentnode)", "true"},
      {"En", "isStruct(currentnode) || isClass(currentnode) || isUnion(currentnode) || isInterface(currentnode)", "false"},
      {"Un", "isUnion(currentnode)", "true"},
      {"Un", "isOrContainsUnion(currentnode)", "true"},
      {"orig", "isOriginalNamespace(currentnode)", "true", 0},
      {"orig", "isOriginalNamespace(currentnode)", "false", 1},
      {"orig", "getSpellingLineNumber(getLocation(getOriginalNamespace(currentnode)))", "19", 1},
      {"alias", "getNamespace(currentnode)", "orig"},
      {"alias", "getAliasedNamespace(currentnode)", "orig"},
      {"Anonymous", "getAnonDeclWithTypedefName(currentnode)", "Anonymous"},
      {"Anonymous", "getUnderlyingType(currentnode)", "struct Anonymous"},
  };
  expectCases(unit, cases);
}

TEST(NamedBuiltins, LinkageSpecificationsAssertionsAndDefaultArguments) {
  BuiltinUnit unit(R"(
extern "C" { void cf(); }
extern "C" void single();
static_assert(true);
static_assert(sizeof(int) == 4, "message");
template <class T> struct A { void f(int x = T::v); };
A<int> ai;
using namespace std;
namespace std { int s; }
)");
  // Collects the matches in source order, so that the indexes used below follow the order in which
  // the snippet is written and not the order in which the matcher found them.
  auto all = [&](const char *matcher) {
    std::vector<const clang::Decl *> out = matchDecls(matcher, unit.context());
    std::sort(out.begin(), out.end(), [&](const clang::Decl *a, const clang::Decl *b) {
      return unit.context().getSourceManager().isBeforeInTranslationUnit(a->getLocation(), b->getLocation());
    });
    return out;
  };
  auto links = all("linkageSpecDecl()");
  // The sizes are asserted before indexing, because links[1] would read past the end if a match
  // were lost.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(unit.eval(links[0], "isCLanguageLinkage(currentnode)"), "true");
  EXPECT_EQ(unit.eval(links[0], "isCXXLanguageLinkage(currentnode)"), "false");
  EXPECT_EQ(unit.eval(links[0], "hasBraces(currentnode)"), "true");
  EXPECT_EQ(unit.eval(links[1], "hasBraces(currentnode)"), "false");
  auto asserts = all("staticAssertDecl()");
  ASSERT_EQ(asserts.size(), 2u);
  // The first assertion is written without a message and gives no value; the second carries one
  // and gives its literal.
  EXPECT_EQ(unit.eval(asserts[0], "getMessage(currentnode)"), "<None>");
  EXPECT_EQ(unit.eval(asserts[1], "getMessage(currentnode)"), "<StringLiteral>");
  EXPECT_EQ(unit.eval(asserts[1], "isFailed(currentnode)"), "false");
  // The member of A<int> keeps its default argument uninstantiated until a call uses it.
  auto members = all(R"m(cxxMethodDecl(hasName("f")))m");
  // One f belongs to the template A and the other to A<int>, which the variable ai instantiates.
  ASSERT_EQ(members.size(), 2u);
  // Both members have the same source location, so sorting by position cannot tell them apart. The
  // one that unit.decl("f") returns is taken as the template's own, and the other as the member of
  // A<int>.
  const clang::Decl *instantiated = members[0] == unit.decl("f") ? members[1] : members[0];
  EXPECT_EQ(unit.eval(instantiated, "hasDefaultArg(getParamDecl(currentnode 1))"), "true");
  // The default argument is T::v, which could not be formed for int. Instantiating the class
  // leaves it alone, so the parameter is known to have a default while there is no expression to
  // return.
  EXPECT_EQ(unit.eval(instantiated, "getDefaultArg(getParamDecl(currentnode 1))"), "<None>");
}

TEST(VariableBuiltins, Variables) {
  // Each variable stands for one way to be declared. The two declarations of later must keep their
  // order, as ordinal 0 has to be the extern one without an initializer.
  BuiltinUnit unit(R"(
void f(int param) {
  static int staticLocal;
  thread_local int threadLocal;
  int direct(1);
  int braces{2};
  int copy = 3;
  try {} catch (int caught) {}
  int arr[2] = {};
  for (int ranged : arr) {}
}
int fileScope;
extern "C" { int inC; }
struct S { static int member; };
extern int later;
int later = 5;
extern int noInit;
constexpr int ce = 4;
)");
  // Scope and storage are separate questions: staticLocal is a local variable by scope but has
  // global storage, and a thread_local in a block counts as a static local as well. A parameter is
  // not a local variable for isLocalVarDecl, only for isLocalVarDeclOrParm. A static data member
  // and a variable inside an extern "C" block both count as file variables. At the extern later,
  // hasInit and getInit see only that declaration, while getAnyInitializer finds the 5 on the next
  // one.
  const std::vector<BuiltinCase> cases = {
      {"param", "isLocalVarDecl(currentnode)", "false"},
      {"param", "isFunctionOrMethodVarDecl(currentnode)", "false"},
      {"param", "isFileVarDecl(currentnode)", "false"},
      {"param", "isStaticDataMember(currentnode)", "false"},
      {"param", "isConstexpr(currentnode)", "false"},
      {"param", "isExceptionVariable(currentnode)", "false"},
      {"param", "isLocalVarDeclOrParm(currentnode)", "true"},
      {"param", "hasLocalStorage(currentnode)", "true"},
      {"staticLocal", "isStaticLocal(currentnode)", "true"},
      {"staticLocal", "hasGlobalStorage(currentnode)", "true"},
      {"staticLocal", "hasLocalStorage(currentnode)", "false"},
      {"staticLocal", "isLocalVarDecl(currentnode)", "true"},
      {"staticLocal", "isFileVarDecl(currentnode)", "false"},
      {"threadLocal", "isStaticLocal(currentnode)", "true"},
      {"fileScope", "isFileVarDecl(currentnode)", "true"},
      {"inC", "isFileVarDecl(currentnode)", "true"},
      {"inC", "isInExternCContext(currentnode)", "true"},
      {"member", "isFileVarDecl(currentnode)", "true"},
      {"member", "isStaticDataMember(currentnode)", "true"},
      {"later", "hasExternalStorage(currentnode)", "true", 0},
      {"later", "hasInit(currentnode)", "false", 0},
      {"later", "getInit(currentnode)", "<None>", 0},
      {"later", "getAnyInitializer(currentnode)", "<IntegerLiteral>", 0},
      {"direct", "isDirectInit(currentnode)", "true"},
      {"braces", "isDirectInit(currentnode)", "true"},
      {"copy", "isDirectInit(currentnode)", "false"},
      {"caught", "isExceptionVariable(currentnode)", "true"},
      {"ranged", "isCXXForRangeDecl(currentnode)", "true"},
      {"noInit", "hasICEInitializer(currentnode)", "false"},
      {"ce", "hasICEInitializer(currentnode)", "true"},
      {"ce", "isUsableInConstantExpressions(currentnode)", "true"},
      {"ce", "isConstexpr(currentnode)", "true"},
  };
  expectCases(unit, cases);
}

// The same ce answers true to hasICEInitializer and isUsableInConstantExpressions in the table
// above. Here only the ASTContext is absent, and the answer must turn to false.
TEST(VariableBuiltins, WithoutUnitContext) {
  BuiltinUnit unit("constexpr int ce = 4;");
  const clang::Decl *ce = unit.decl("ce");
  QueryEvalContext context;
  std::vector<QueryValue> arguments{QueryValue::ofDecl(ce)};
  for (const char *name : {"hasICEInitializer", "isUsableInConstantExpressions", "mightBeUsableInConstantExpressions"})
    for (const BuiltinFunction &f : builtinFunctionTable())
      if (f.name == name) {
        // The functions are called by their id from the table, as eval would supply the unit's
        // context.
        EXPECT_EQ(formatQueryValue(callBuiltinFunction(f.id, context, arguments)), "false") << name;
      }
}

} // namespace
