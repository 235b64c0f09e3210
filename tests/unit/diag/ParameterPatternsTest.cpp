#include "diag/ParameterSuppressions.h"
#include "diag/MessageParameters.h"

#include "clang/AST/Decl.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

ParameterSuppression record(const std::string &pattern, std::initializer_list<unsigned> numbers) {
  ParameterSuppression r;
  r.pattern = pattern;
  for (unsigned n : numbers)
    r.numbers.insert(n);
  return r;
}

/// Whether `numbers` holds exactly the numbers some record of `list` names, among 1..999.
void expectUnionOf(const std::vector<ParameterSuppression> &list, const MessageNumberSet &numbers) {
  for (unsigned n = 1; n < 1000; ++n) {
    bool named = false;
    for (const ParameterSuppression &r : list)
      named = named || r.numbers.contains(n);
    EXPECT_EQ(numbers.contains(n), named) << n;
  }
}

} // namespace

// The numbers the lists in force name follow every addition and every replay to earlier
// lengths: a message whose number they lack is matched against no record.
TEST(ParameterPatterns, NamedNumbersFollowTheLists) {
  ParameterPatterns p;
  MessageNumberSet frozen;
  frozen.insert(9);
  ASSERT_TRUE(p.add(record("a*", {534, 550}), false, frozen));
  ASSERT_TRUE(p.add(record("b", {9, 10}), false, frozen)); // 9 is frozen: the '-' record loses it
  ASSERT_TRUE(p.add(record("c", {9, 700}), true, frozen));
  EXPECT_FALSE(p.add(record("c", {9, 700}), true, frozen)) << "the same record again";
  expectUnionOf(p.suppressing(), p.suppressingNumbers());
  expectUnionOf(p.enabling(), p.enablingNumbers());
  EXPECT_TRUE(p.suppressingNumbers().contains(550));
  EXPECT_FALSE(p.suppressingNumbers().contains(9));
  EXPECT_TRUE(p.enablingNumbers().contains(9));

  p.replay(1, 0);
  ASSERT_EQ(p.suppressing().size(), 1u);
  expectUnionOf(p.suppressing(), p.suppressingNumbers());
  EXPECT_FALSE(p.suppressingNumbers().contains(10));
  EXPECT_TRUE(p.enablingNumbers().empty());

  p.replay(p.suppressHistoryLength(), p.enableHistoryLength());
  expectUnionOf(p.suppressing(), p.suppressingNumbers());
  expectUnionOf(p.enabling(), p.enablingNumbers());
  EXPECT_TRUE(p.suppressingNumbers().contains(10));
  EXPECT_TRUE(p.enablingNumbers().contains(700));
}

// The kinds in force follow every addition and every replay, in either list.
TEST(ParameterPatterns, KindsFollowTheLists) {
  auto ofKind = [](const std::string &pattern, ParameterPatternKind kind) {
    ParameterSuppression r = record(pattern, {534});
    r.kind = kind;
    return r;
  };
  ParameterPatterns p;
  const MessageNumberSet frozen;
  EXPECT_FALSE(p.hasKind(ParameterPatternKind::Symbol));
  ASSERT_TRUE(p.add(ofKind("memcpy", ParameterPatternKind::Symbol), false, frozen));
  ASSERT_TRUE(p.add(ofKind("f*", ParameterPatternKind::Function), true, frozen));
  ASSERT_TRUE(p.add(ofKind("M", ParameterPatternKind::Macro), false, frozen));
  EXPECT_TRUE(p.hasKind(ParameterPatternKind::Symbol));
  EXPECT_TRUE(p.hasKind(ParameterPatternKind::Function));
  EXPECT_TRUE(p.hasKind(ParameterPatternKind::Macro));
  EXPECT_FALSE(p.hasKind(ParameterPatternKind::File));

  p.replay(1, 0);
  EXPECT_TRUE(p.hasKind(ParameterPatternKind::Symbol));
  EXPECT_FALSE(p.hasKind(ParameterPatternKind::Function));
  EXPECT_FALSE(p.hasKind(ParameterPatternKind::Macro));
  p.replay(0, 1);
  EXPECT_FALSE(p.hasKind(ParameterPatternKind::Symbol));
  EXPECT_TRUE(p.hasKind(ParameterPatternKind::Function));
  p.replay(p.suppressHistoryLength(), p.enableHistoryLength());
  EXPECT_TRUE(p.hasKind(ParameterPatternKind::Macro));
}

// A symbol pattern without wildcard characters is matched by comparing the names; it
// counts as the wildcard match counts, which every other pattern still takes.
TEST(ParameterPatterns, LiteralSymbolPatternsCountAsTheWildcardMatchDoes) {
  std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCodeWithArgs("int memcpy_like;", {"-w"}, "t.c");
  ASSERT_TRUE(ast);
  const clang::NamedDecl *symbol = nullptr;
  for (const clang::Decl *d : ast->getASTContext().getTranslationUnitDecl()->decls())
    if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(d); named && named->getName() == "memcpy_like")
      symbol = named;
  ASSERT_NE(symbol, nullptr);
  MessageParameters params;
  params.symbols.push_back(symbol);
  const ParameterMatchEnvironment env;
  struct Case {
    const char *pattern;
    bool literal;
    int count;
  } cases[] = {
      {"memcpy_like", true, 1},   {"memcpy_lik", true, 0},  {"memcpy_likes", true, 0},
      {"MEMCPY_LIKE", true, 0},   {"", true, 0},            {"mem*", false, 1},
      {"m?mcpy_like", false, 1},  {"memcpy[_like]", false, 1}, {"memcpy_like]", false, 1},
      {"`memcpy_like", false, 1}, {"memcpy[_lik]", false, 0},
  };
  for (const Case &c : cases) {
    ParameterPatterns p;
    ASSERT_TRUE(p.add(record(c.pattern, {534}), false, MessageNumberSet()));
    const ParameterSuppression &added = p.suppressing().front();
    EXPECT_EQ(added.literalPattern, c.literal) << c.pattern;
    EXPECT_EQ(countParameterSuppressions(534, p.suppressing(), params, env), c.count) << c.pattern;
    // The same record matched by the wildcard match.
    std::vector<ParameterSuppression> matched{added};
    matched.front().literalPattern = false;
    EXPECT_EQ(countParameterSuppressions(534, matched, params, env), c.count) << c.pattern;
  }
}

// A symbol is matched by its qualified name, however it is found: a function or variable
// of the translation unit (through extern "C" blocks) by its identifier, every other one
// printed; a pattern of the bare name matches only where that is the qualified name.
TEST(ParameterPatterns, SymbolPatternsMatchTheQualifiedName) {
  const char *const code = "int g; void f(void);\n"
                           "extern \"C\" { int cg; void cf(void); }\n"
                           "namespace n { int g; void f(); inline namespace v { void i(); } }\n"
                           "namespace { void anon(); }\n"
                           "struct S { static int m; void member(); };\n"
                           "void local() { static int kept; }\n"
                           "template <class T> void t(T) {}\n"
                           "template void t<int>(int);\n";
  std::unique_ptr<clang::ASTUnit> ast =
      clang::tooling::buildASTFromCodeWithArgs(code, {"-w", "-std=c++17"}, "t.cpp");
  ASSERT_TRUE(ast);
  std::vector<const clang::NamedDecl *> symbols;
  struct Collect : clang::RecursiveASTVisitor<Collect> {
    std::vector<const clang::NamedDecl *> *out;
    bool shouldVisitTemplateInstantiations() const { return true; }
    bool VisitFunctionDecl(clang::FunctionDecl *d) { out->push_back(d); return true; }
    bool VisitVarDecl(clang::VarDecl *d) { out->push_back(d); return true; }
  } collect;
  collect.out = &symbols;
  collect.TraverseDecl(ast->getASTContext().getTranslationUnitDecl());
  ASSERT_GE(symbols.size(), 14u);
  const ParameterMatchEnvironment env;
  for (const clang::NamedDecl *symbol : symbols) {
    if (!symbol->getIdentifier())
      continue;
    MessageParameters params;
    params.symbols.push_back(symbol);
    const std::string qualified = symbol->getQualifiedNameAsString();
    for (const std::string &pattern : {qualified, symbol->getName().str()}) {
      ParameterPatterns p;
      ASSERT_TRUE(p.add(record(pattern, {534}), false, MessageNumberSet()));
      EXPECT_EQ(countParameterSuppressions(534, p.suppressing(), params, env), pattern == qualified ? 1 : 0)
          << qualified << " / " << pattern;
    }
  }
}
