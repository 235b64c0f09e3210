#include "frontend/BodyEndScanner.h"

#include "clang/Basic/LangOptions.h"
#include "clang/Lex/Lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

/// The kinds of the tokens of `text`, `return` told from other words.
std::vector<clang::tok::TokenKind> kindsOf(const std::string &text) {
  clang::LangOptions lang;
  lang.C11 = true;
  clang::Lexer lexer(clang::SourceLocation(), lang, text.data(), text.data(), text.data() + text.size());
  std::vector<clang::tok::TokenKind> kinds;
  clang::Token token;
  while (!lexer.LexFromRawLexer(token) || token.isNot(clang::tok::eof)) {
    clang::tok::TokenKind kind = token.getKind();
    if (kind == clang::tok::raw_identifier)
      kind = token.getRawIdentifier() == "return" ? clang::tok::kw_return : clang::tok::identifier;
    kinds.push_back(kind);
    if (token.is(clang::tok::eof))
      break;
  }
  return kinds;
}

/// The answers ('y' or 'n') after each closing brace of `text` of a scanner handed every
/// token, or (with `sparse`) only the tokens of its structure's kinds, after onOtherTokens
/// where others came before.
std::string braceAnswers(const std::string &text, bool sparse) {
  BodyEndScanner scanner;
  std::string answers;
  bool othersCame = false;
  for (clang::tok::TokenKind kind : kindsOf(text)) {
    const bool structure = BodyEndScanner::structureKinds().test(kind);
    if (!sparse) {
      scanner.onToken(kind);
    } else if (!structure) {
      othersCame = true;
      continue;
    } else {
      if (othersCame)
        scanner.onOtherTokens();
      othersCame = false;
      scanner.onStructureToken(kind);
    }
    if (kind == clang::tok::r_brace)
      answers += scanner.closedEndsInReturn() ? 'y' : 'n';
  }
  return answers;
}

/// Hands the tokens of `text` to a scanner and returns its answer after the last one, and
/// in `answers` its answer after each closing brace ('y' or 'n').
bool endsInReturn(const std::string &text, std::string *answers = nullptr) {
  BodyEndScanner scanner;
  for (clang::tok::TokenKind kind : kindsOf(text)) {
    scanner.onToken(kind);
    if (answers && kind == clang::tok::r_brace)
      *answers += scanner.closedEndsInReturn() ? 'y' : 'n';
  }
  return scanner.closedEndsInReturn();
}

// A body answers yes only when its last statement is a return statement of its own.
TEST(BodyEndScanner, YesOnlyForAReturnStatementThatEndsTheBody) {
  const struct {
    const char *name;
    const char *text;
    bool yes;
  } cases[] = {
      {"a lone return", "int f(void) { return 1; }", true},
      {"a return after statements", "int f(int x) { x++; if (x) return 1; return 2; }", true},
      {"a return after a block", "int f(int x) { if (x) { x = 2; } return x; }", true},
      {"a return after a loop header's semicolons", "int f(int x) { for (;;) break; return x; }", true},
      {"a return after an initializer list", "int f(int x) { int a[] = {1, 2}; return a[x]; }", true},
      {"a parenthesized operand", "int f(int x) { return (x ? (1) : 2); }", true},
      {"an empty body", "int f(void) { }", false},
      {"a return under if", "int f(int x) { if (x) return 1; }", false},
      {"a return under else", "int f(int x) { if (x) x = 1; else return 2; }", false},
      {"a return under a loop", "int f(int x) { while (x) return 1; }", false},
      {"a return under do", "int f(void) { do return 1; while (0); }", false},
      {"a return under a case label", "int f(int x) { switch (x) case 1: return 2; }", false},
      {"a return under a label", "int f(void) { l: return 1; }", false},
      {"a return in a block that ends the body", "int f(void) { { return 1; } }", false},
      {"a statement after the return", "int f(int x) { return x; x++; }", false},
      {"an empty statement after the return", "int f(int x) { if (x) return 1; ; }", false},
      {"a braced operand", "int f(void) { return ({ 1; }); }", false},
      {"a compound literal operand", "int f(void) { return (struct s){1}.a; }", false},
      {"a return that never ends", "int f(void) { return 1 }", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(endsInReturn(c.text), c.yes) << c.name;
}

// Nested braces answer for themselves, and the answer lasts only until the next token.
TEST(BodyEndScanner, EachClosingBraceAnswersForItsOwnBody) {
  std::string answers;
  endsInReturn("struct s { int a; }; int f(int x) { if (x) { return 1; } return ({ x; }); } int g(void) { return 0; }",
               &answers);
  EXPECT_EQ(answers, "nynny"); // the struct, the inner block, the statement expression, f, g
  EXPECT_FALSE(endsInReturn("int f(void) { return 1; } int"));
  // An unbalanced closing brace is not taken for a body.
  EXPECT_FALSE(endsInReturn("return 1; }"));
}

// Handed only the tokens of its structure, and told where others came between them, the
// scanner answers at each closing brace as it does when handed every token.
TEST(BodyEndScanner, TheOtherTokensCountOnlyWhereItReadsThem) {
  const struct {
    const char *text;
    const char *answers;
  } cases[] = {
      {"int f(void) { return 1; } int g(int x) { x++; if (x) return 1; return 2; }", "yy"},
      {"int f(int x) { return x; x++; } int g(int x) { if (x) return 1; ; }", "nn"},
      {"int f(void) { l: return 1; } int g(void) { do return 1; while (0); }", "nn"},
      {"struct s { int a; }; int f(int x) { if (x) { return 1; } return ({ x; }); }", "nynn"},
      {"int f(int x) { int a[] = {1, 2}; return a[x]; } int g(void) { return (struct s){1}.a; }", "nynn"},
      {"int f(void) { { return 1; } } return 1; } }", "ynnn"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(braceAnswers(c.text, false), c.answers) << c.text;
    EXPECT_EQ(braceAnswers(c.text, true), c.answers) << c.text;
  }
}

} // namespace
} // namespace tarvex
