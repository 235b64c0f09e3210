// Which semantics record applies to a function declaration: the monikers built from its
// qualified name, its parameter list and the template it comes from, and the order in which
// the registry tries them (signature, then template, then name).
#include "semantics/SemanticsRegistry.h"

#include "AstMatch.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// Overloads, scopes and templates that differ in just one respect, so that a moniker built wrongly
// would collide with another or miss its record. The body of `use` is there for the instances it
// forces: `twice` for int and double, the members of `Box<int>`, and
// `std::unique_lock<std::mutex>` with its constructor, destructor, `unlock` and `operator bool`.
constexpr const char *kCode = R"(
namespace std {
struct mutex { void lock(); bool try_lock(); };
template <class M> struct unique_lock {
  explicit unique_lock(M &); ~unique_lock(); void unlock(); explicit operator bool() const;
};
struct mutex_box { mutex_box(); ~mutex_box(); };
}
namespace ns {
int open(const char *);
int open(const char *, int);
namespace inner { void g(); }
}
int open(const char *, int, ...);
struct S { void lock(); void lock(int); static int count(); int get() const; };
template <class T> T twice(T);
template <class T> struct Box { void put(T); template <class U> void take(U); };
namespace { int hidden(int); }
int apply(int (*)(int), int);
void outer() { extern int local(int); hidden(1); local(2); apply(hidden, 3); }
void use() {
  std::mutex m;
  std::mutex_box box;
  m.lock();
  std::unique_lock<std::mutex> l(m);
  l.unlock();
  if (l) {}
  twice(1);
  twice(1.0);
  Box<int> b;
  b.put(1);
  b.take(2.0);
}
)";

// Parses the sample once for the whole suite and shares the tree among the tests, which only read
// it. Registries are created inside the tests instead, since records added by one would change
// what another looks up.
class DeclarationLookup : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // `release` gives the tree to the raw static pointer, so it lives until `TearDownTestSuite`
    // deletes it. Declarations returned by `decl` point into it and must not be used after that.
    ast = clang::tooling::buildASTFromCodeWithArgs(kCode, {"-std=c++17", "-w"}, "t.cpp").release();
  }
  static void TearDownTestSuite() { delete ast; }

  /// `name` without template argument lists: "Box<int>::put" gives "Box::put".
  static std::string withoutArguments(const std::string &name) {
    std::string text;
    int depth = 0;
    for (char c : name) {
      // For `Box<int>::put` the `<` raises the depth to 1, which drops `int`. The `>` brings it
      // back to 0 before the test below, so that character needs its own exclusion there.
      depth += c == '<' ? 1 : c == '>' ? -1 : 0;
      if (depth == 0 && c != '>')
        text += c;
    }
    return text;
  }

  /// The declaration named `qualified` (template arguments left out) with `params`
  /// parameters, and when `firstParam` is given the one whose first parameter has that
  /// type. Members of class templates come from the calls and constructions that use them.
  static const clang::FunctionDecl &decl(const std::string &qualified, unsigned params,
                                         const std::string &firstParam = "") {
    // The matcher gets the last component alone, `open` for `ns::open`; the scope is compared
    // later, on the full name. This way instances, whose names may carry template arguments, are
    // still among the candidates.
    std::string last = qualified.substr(qualified.rfind(':') == std::string::npos ? 0 : qualified.rfind(':') + 1);
    std::string named =
        "functionDecl(hasName(\"" + last + "\"), parameterCountIs(" + std::to_string(params) + ")).bind(\"f\")";
    clang::ASTContext &context = ast->getASTContext();
    // The first fitting candidate wins, so the order counts. Called and constructed functions go
    // ahead of plain declarations: `std::unique_lock::unlock`, asked for without a parameter type,
    // then gives the instance for `std::mutex` and not the member of the template itself.
    std::vector<const clang::Decl *> matches = tarvex::test::matchDecls("callExpr(callee(" + named + "))", context, "f");
    for (auto &&found : {tarvex::test::matchDecls("cxxConstructExpr(hasDeclaration(" + named + "))", context, "f"),
                         tarvex::test::matchDecls(named, context, "f")})
      matches.insert(matches.end(), found.begin(), found.end());
    // Clang's qualified names have no leading `::`. Stripping it turns `::open` into `open`, which
    // equals the name of the global function but not `ns::open`.
    std::string wanted = qualified.rfind("::", 0) == 0 ? qualified.substr(2) : qualified;
    for (const clang::Decl *match : matches) {
      const auto *f = llvm::cast<clang::FunctionDecl>(match);
      if (withoutArguments(f->getQualifiedNameAsString()) == wanted &&
          (firstParam.empty() || f->getParamDecl(0)->getType().getAsString() == firstParam))
        return *f;
    }
    // This records a failure without leaving the function, and a reference still has to be
    // returned, so the first candidate stands in.
    ADD_FAILURE() << qualified << "/" << params << " " << firstParam;
    return *llvm::cast<clang::FunctionDecl>(matches.front());
  }
  // Reaches the destructor through the class that holds the constructor, because the sample
  // destroys its objects implicitly and has no call expression that would lead `decl` to it.
  static const clang::FunctionDecl &destructorOf(const clang::FunctionDecl &constructor) {
    return *llvm::cast<clang::CXXRecordDecl>(constructor.getDeclContext())->getDestructor();
  }
  static std::string keys(const clang::FunctionDecl &f) {
    // Joins the three keys in one string so that a mismatch shows them together. The template
    // moniker is empty for a function that comes from no template, and the text then ends in a
    // bare separator.
    SemanticsKeys k = SemanticsRegistry::buildSemanticsKeys(f);
    return k.name + " | " + k.signature + " | " + k.templateMoniker;
  }
  static clang::ASTUnit *ast;
};
clang::ASTUnit *DeclarationLookup::ast = nullptr;

TEST_F(DeclarationLookup, Monikers) {
  struct Case {
    const clang::FunctionDecl &function;
    const char *keys; // name | signature | template
  };
  // An empty parameter list is spelled `(void)`, and neither `static` nor `const` appears:
  // `S::get() const` gives `S::get(void)`. Class template arguments show up in the signature
  // alone, so `Box<int>::put(int)` has the name `Box::put` and the template moniker `Box::put(T)`.
  // The `struct` that `decl` needs in a parameter type is absent from the signature.
  const Case cases[] = {
      {decl("ns::open", 1), "ns::open | ns::open(const char *) | "},
      {decl("ns::open", 2), "ns::open | ns::open(const char *, int) | "},
      {decl("::open", 2), "open | open(const char *, int, ...) | "},
      {decl("ns::inner::g", 0), "ns::inner::g | ns::inner::g(void) | "},
      {decl("S::lock", 0), "S::lock | S::lock(void) | "},
      {decl("S::lock", 1), "S::lock | S::lock(int) | "},
      {decl("S::count", 0), "S::count | S::count(void) | "},
      {decl("S::get", 0), "S::get | S::get(void) | "},
      {decl("std::mutex::lock", 0), "std::mutex::lock | std::mutex::lock(void) | "},
      // Specializations are found under the template they come from as well.
      {decl("twice", 1, "int"), "twice | twice(int) | twice(T)"},
      {decl("twice", 1, "double"), "twice | twice(double) | twice(T)"},
      {decl("Box::put", 1, "int"), "Box::put | Box<int>::put(int) | Box::put(T)"},
      {decl("Box::take", 1, "double"), "Box::take | Box<int>::take(double) | Box::take(U)"},
      {decl("std::unique_lock::unique_lock", 1, "struct std::mutex &"),
       "std::unique_lock::unique_lock | std::unique_lock<std::mutex>::unique_lock(std::mutex &) | "
       "std::unique_lock::unique_lock(M &)"},
      {destructorOf(decl("std::unique_lock::unique_lock", 1, "struct std::mutex &")),
       "std::unique_lock::~unique_lock | std::unique_lock<std::mutex>::~unique_lock(void) | "
       "std::unique_lock::~unique_lock(void)"},
      {destructorOf(decl("std::mutex_box::mutex_box", 0)),
       "std::mutex_box::~mutex_box | std::mutex_box::~mutex_box(void) | "},
      {decl("std::unique_lock::unlock", 0),
       "std::unique_lock::unlock | std::unique_lock<std::mutex>::unlock(void) | "
       "std::unique_lock::unlock(void)"},
      {decl("std::unique_lock::operator bool", 0),
       "std::unique_lock::operator bool | std::unique_lock<std::mutex>::operator bool(void) | "
       "std::unique_lock::operator bool(void)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(keys(c.function), c.keys);
}

TEST_F(DeclarationLookup, SignatureBeforeTemplateBeforeName) {
  SemanticsRegistry registry;
  // Each record sets a different flag, so the flag seen on the result tells which record was
  // chosen. With two parameters the signature record wins; with one there is no such signature and
  // the name record answers.
  registry.getOrCreateSemantics("ns::open").r_null = true;
  registry.getOrCreateSemantics("ns::open(const char *, int)").pure = true;
  EXPECT_TRUE(registry.lookupSemantics(decl("ns::open", 2))->pure);
  EXPECT_TRUE(registry.lookupSemantics(decl("ns::open", 1))->r_null);
  EXPECT_FALSE(registry.lookupSemantics(decl("ns::open", 1))->pure);

  const clang::FunctionDecl &twiceInt = decl("twice", 1, "int");
  const clang::FunctionDecl &twiceDouble = decl("twice", 1, "double");
  EXPECT_EQ(registry.lookupSemantics(twiceInt), nullptr);
  registry.getOrCreateSemantics("twice").dangerous = true;
  EXPECT_TRUE(registry.lookupSemantics(twiceInt)->dangerous);
  // From here `twice` has a record at each level. The int instance takes the signature record,
  // while the double instance, having no signature record, stops at the template record before the
  // name is tried.
  registry.getOrCreateSemantics("twice(T)").cleanup = true;
  registry.getOrCreateSemantics("twice(int)").initializer = true;
  EXPECT_TRUE(registry.lookupSemantics(twiceInt)->initializer);
  EXPECT_TRUE(registry.lookupSemantics(twiceDouble)->cleanup);
  EXPECT_FALSE(registry.lookupSemantics(twiceDouble)->initializer);

  registry.getOrCreateSemantics("Box::put(T)").pure = true;
  EXPECT_TRUE(registry.lookupSemantics(decl("Box::put", 1, "int"))->pure);
  // A record for one member template does not spill over to its sibling in the same class.
  EXPECT_EQ(registry.lookupSemantics(decl("Box::take", 1, "double")), nullptr);
}

// The registry passes over a function whose identifier ends no record's name: each key of
// every declaration (instances of templates, members, block-scope and anonymous-namespace
// functions, parameters of function type) still reaches it once a record has that name.
TEST_F(DeclarationLookup, EveryKeyReachesItsDeclaration) {
  clang::ASTContext &context = ast->getASTContext();
  std::vector<const clang::Decl *> functions = tarvex::test::matchDecls("functionDecl()", context);
  // Instances are gathered through the calls and constructions that use them. A function may be
  // listed twice, which only repeats its checks.
  for (auto &&found : {tarvex::test::matchDecls("callExpr(callee(functionDecl().bind(\"f\")))", context, "f"),
                       tarvex::test::matchDecls("cxxConstructExpr(hasDeclaration(functionDecl().bind(\"f\")))",
                                                context, "f")})
    functions.insert(functions.end(), found.begin(), found.end());
  // Keeps the loop below from passing with little or nothing to check.
  ASSERT_GT(functions.size(), 20u);
  for (const clang::Decl *d : functions) {
    const auto &f = *llvm::cast<clang::FunctionDecl>(d);
    SemanticsKeys k = SemanticsRegistry::buildSemanticsKeys(f);
    for (const std::string &key : {k.name, k.signature, k.templateMoniker}) {
      if (key.empty())
        continue;
      // A fresh registry for each key, so that a record made for one key cannot answer for
      // another.
      SemanticsRegistry registry;
      // A new registry already holds built-in records. Both facts are taken before the insertion:
      // `builtIn` is what the look-up must return to, and `existed` tells whether the key's record
      // was there already and so must not be erased below.
      const bool builtIn = registry.lookupSemantics(f) != nullptr;
      const bool existed = registry.findSemanticsNamed(key) != nullptr;
      FunctionSemantics &record = registry.getOrCreateSemantics(key);
      // For a name or template key any record will do, since a built-in one under an earlier key
      // may take precedence. Only the signature can be held to the exact record.
      const FunctionSemantics *found = registry.lookupSemantics(f);
      EXPECT_NE(found, nullptr) << key;
      // The signature comes first, then the template, then the name.
      if (key == k.signature) {
        EXPECT_EQ(found, &record) << key;
      }
      // Once a record added here is erased, the look-up finds what it found before.
      if (existed)
        continue;
      registry.eraseSemantics(key);
      EXPECT_EQ(registry.lookupSemantics(f) != nullptr, builtIn) << key;
    }
  }
}

TEST_F(DeclarationLookup, QualifiedNamesOnly) {
  SemanticsRegistry registry; // built-in: std::mutex::lock, std::unique_lock members
  // A plain name does not apply to a namespace member or a class member of the same name.
  registry.getOrCreateSemantics("open").pure = true;
  EXPECT_FALSE(registry.hasSemantics(decl("ns::open", 1)));
  // The global function's qualified name is just `open`, so the same record does serve it.
  EXPECT_TRUE(registry.hasSemantics(decl("::open", 2)));
  registry.getOrCreateSemantics("g").pure = true;
  registry.getOrCreateSemantics("lock").pure = true;
  EXPECT_FALSE(registry.hasSemantics(decl("ns::inner::g", 0)));
  EXPECT_FALSE(registry.hasSemantics(decl("S::lock", 0)));
  // The built-in member semantics reach declarations of the library classes.
  const FunctionSemantics *mutexLock = registry.lookupSemantics(decl("std::mutex::lock", 0));
  ASSERT_NE(mutexLock, nullptr);
  // Comparing addresses shows that the look-up returned the built-in record itself, and not
  // another one that happens to apply.
  EXPECT_EQ(mutexLock, registry.findSemanticsNamed("std::mutex::lock"));
  const FunctionSemantics *lockerCtor =
      registry.lookupSemantics(decl("std::unique_lock::unique_lock", 1, "struct std::mutex &"));
  ASSERT_NE(lockerCtor, nullptr);
  EXPECT_EQ(lockerCtor, registry.findSemanticsNamed("std::unique_lock::unique_lock"));
  EXPECT_EQ(registry.lookupSemantics(
                destructorOf(decl("std::unique_lock::unique_lock", 1, "struct std::mutex &"))),
            registry.findSemanticsNamed("std::unique_lock::~unique_lock"));
  EXPECT_EQ(registry.lookupSemantics(decl("std::unique_lock::operator bool", 0)),
            registry.findSemanticsNamed("std::unique_lock::operator bool"));
  EXPECT_EQ(registry.lookupSemantics(decl("std::unique_lock::unlock", 0)),
            registry.findSemanticsNamed("std::unique_lock::unlock"));
}

TEST_F(DeclarationLookup, LookingUpCreatesNothing) {
  SemanticsRegistry registry;
  const size_t size = registry.all().size();
  // Two overloads with the same name key, `S::lock`, but different signature keys; the rest of the
  // test depends on that.
  const clang::FunctionDecl &lock0 = decl("S::lock", 0), &lock1 = decl("S::lock", 1);
  EXPECT_FALSE(registry.hasSemantics(lock0));
  EXPECT_EQ(registry.lookupSemantics(lock1), nullptr);
  EXPECT_FALSE(registry.hasSignatureSemantics(lock1));
  EXPECT_EQ(registry.all().size(), size);
  // findSemantics creates an empty record under the name, which then serves every overload.
  FunctionSemantics &created = registry.findSemantics(lock0);
  EXPECT_EQ(registry.all().size(), size + 1);
  EXPECT_EQ(registry.findSemanticsNamed("S::lock"), &created);
  EXPECT_EQ(registry.lookupSemantics(lock1), &created);
  // The second overload finds the record already there under the shared name, so nothing is added.
  EXPECT_EQ(&registry.findSemantics(lock1), &created);
  // A signature record belongs to its overload alone.
  FunctionSemantics &own = registry.getOrCreateSignatureSemantics(lock1);
  EXPECT_EQ(registry.findSemanticsNamed("S::lock(int)"), &own);
  EXPECT_TRUE(registry.hasSignatureSemantics(lock1));
  EXPECT_FALSE(registry.hasSignatureSemantics(lock0));
  // The signature record now hides the name record for this overload only. `created` is still
  // compared by address after a further insertion, so records have to keep their place as the
  // registry grows.
  EXPECT_EQ(registry.lookupSemantics(lock1), &own);
  EXPECT_EQ(registry.lookupSemantics(lock0), &created);
  // One record under the name and one under the signature; the look-ups in between added none.
  EXPECT_EQ(registry.all().size(), size + 2);
}

} // namespace
