#include "pp/MacroScan.h"

#include "clang/Basic/IdentifierTable.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Lex/Lexer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

/// The tokens of `text` as the preprocessor hands them over (identifiers and keywords
/// carry their identifier).
std::vector<clang::Token> lex(const std::string &text, clang::IdentifierTable &table) {
  clang::LangOptions lang;
  lang.CPlusPlus = true;
  clang::Lexer lexer(clang::SourceLocation(), lang, text.data(), text.data(), text.data() + text.size());
  std::vector<clang::Token> tokens;
  clang::Token t;
  while (!lexer.LexFromRawLexer(t) || t.isNot(clang::tok::eof)) {
    if (t.is(clang::tok::raw_identifier)) {
      clang::IdentifierInfo &ii = table.get(t.getRawIdentifier());
      t.setIdentifierInfo(&ii);
      t.setKind(ii.getTokenID());
    }
    tokens.push_back(t);
    if (t.is(clang::tok::eof))
      break;
  }
  return tokens;
}

MacroScanResult scan(const std::string &text) {
  clang::LangOptions lang;
  lang.CPlusPlus = true;
  clang::IdentifierTable table(lang);
  return scanMacroBodyOperators(lex(text, table));
}

TEST(MacroScan, ReadsOperatorsOutsideBrackets) {
  struct Case {
    const char *text;
    bool expression, prefixOnly, sideEffects, modifies;
  } cases[] = {
      {"a + b", true, false, false, false},      {"(a + b)", false, false, false, false},
      {"-1", true, true, false, false},          {"- (x)", true, true, false, false},
      {"a->b", false, false, false, false},      {"f(x)", false, false, true, false},
      {"x = 1", true, false, true, true},       {"x <<= 1", true, false, false, false},
      {"n++", false, false, true, true},        {"a ? b : c", true, false, false, false},
      {"a[i] * 2", true, false, false, false},   {"", false, false, false, false},
      {"a, b", false, false, false, false},      {"{ a + b; }", false, false, false, false},
      {"return a + b", false, false, false, false}, {"a + b)", false, false, false, false},
      {"(a + b", false, false, false, false},    {"static_cast<int>(a) + 1", true, false, false, false},
      {"a >", false, false, false, false},       {"const int", false, false, false, false},
  };
  for (const Case &c : cases) {
    MacroScanResult r = scan(c.text);
    EXPECT_EQ(r.expression, c.expression) << c.text;
    EXPECT_EQ(r.prefixOnly, c.prefixOnly) << c.text;
    EXPECT_EQ(r.sideEffects, c.sideEffects) << c.text;
    EXPECT_EQ(r.modifies, c.modifies) << c.text;
  }
}

// A statement word anywhere, or a qualifier outside brackets, ends the scan: no
// expression. A longer or shorter word is an ordinary operand.
TEST(MacroScan, StatementAndQualifierWords) {
  const std::string words[] = {"auto",     "break",    "case",     "continue",    "default",    "do",
                               "else",     "extern",   "for",      "goto",        "if",         "register",
                               "return",   "static",   "typedef",  "while",       "mutable",    "_Complex",
                               "_Imaginary", "export", "__attribute", "__declspec", "__cdecl",  "__stdcall",
                               "__fastcall", "__pascal", "const",  "volatile",    "restrict"};
  for (const std::string &w : words) {
    EXPECT_FALSE(scan("a + " + w).expression) << w;
    EXPECT_TRUE(scan("a + " + w + "x").expression) << w;
    EXPECT_TRUE(scan("a + " + w.substr(0, w.size() - 1)).expression) << w;
  }
  EXPECT_FALSE(scan("a + (b, return)").expression) << "a statement word inside brackets";
  EXPECT_TRUE(scan("a + f(const)").expression) << "a qualifier inside brackets";
}

// An argument is scanned for what it modifies only when it holds an assignment, "++" or
// "--": every sequence the scan finds modifying holds one, and one that holds one may
// still modify nothing to the scan (it is no expression).
TEST(MacroScan, ModificationsNeedAnAssignment) {
  struct Case {
    const char *text;
    bool holds;
  } cases[] = {
      {"x = 1", true},        {"n++", true},          {"--n", true},          {"a += b", true},
      {"p->v |= 1", true},    {"a; b = 1", true},     {"{ x = 1; }", true},   {"f(x = 1)", true},
      {"x <<= 1", false},     {"x >>= 1", false},     {"a == b", false},      {"a <= b", false},
      {"a != b", false},      {"f(x)", false},        {"a + b", false},       {"", false},
  };
  clang::LangOptions lang;
  lang.CPlusPlus = true;
  clang::IdentifierTable table(lang);
  for (const Case &c : cases) {
    const std::vector<clang::Token> tokens = lex(c.text, table);
    EXPECT_EQ(holdsModification(tokens), c.holds) << c.text;
    if (scanMacroBodyOperators(tokens).modifies) {
      EXPECT_TRUE(holdsModification(tokens)) << c.text;
    }
  }
  // Nothing after an eof counts.
  std::vector<clang::Token> tokens = lex("a", table);
  clang::Token eof;
  eof.startToken();
  eof.setKind(clang::tok::eof);
  tokens.push_back(eof);
  std::vector<clang::Token> after = lex("x = 1", table);
  tokens.insert(tokens.end(), after.begin(), after.end());
  EXPECT_TRUE(holdsModification(after));
  EXPECT_FALSE(holdsModification(tokens));
}

} // namespace
} // namespace tarvex
