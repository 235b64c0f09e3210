#include "frontend/BodyEndScanner.h"

#include "clang/Basic/LangOptions.h"
#include "clang/Lex/Lexer.h"
#include "llvm/ADT/StringSwitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

/// The kinds of the tokens of `text`, the keywords the scanner reads told from other words.
std::vector<clang::tok::TokenKind> kindsOf(const std::string &text) {
  clang::LangOptions lang;
  lang.C11 = true;
  clang::Lexer lexer(clang::SourceLocation(), lang, text.data(), text.data(), text.data() + text.size());
  std::vector<clang::tok::TokenKind> kinds;
  clang::Token token;
  while (!lexer.LexFromRawLexer(token) || token.isNot(clang::tok::eof)) {
    clang::tok::TokenKind kind = token.getKind();
    if (kind == clang::tok::raw_identifier) {
      const llvm::StringRef word = token.getRawIdentifier();
      kind = llvm::StringSwitch<clang::tok::TokenKind>(word)
                 .Case("return", clang::tok::kw_return)
                 .Case("goto", clang::tok::kw_goto)
                 .Case("if", clang::tok::kw_if)
                 .Case("else", clang::tok::kw_else)
                 .Case("default", clang::tok::kw_default)
                 .Default(clang::tok::identifier);
    }
    kinds.push_back(kind);
    if (token.is(clang::tok::eof))
      break;
  }
  return kinds;
}

/// The answers ('y' or 'n') after each closing brace of `text` of a scanner handed every
/// token, or (with `sparse`) only the tokens of its structure's kinds, each with the number
/// of others before it.
std::string braceAnswers(const std::string &text, bool sparse) {
  BodyEndScanner scanner;
  std::string answers;
  uint64_t othersCame = 0;
  for (clang::tok::TokenKind kind : kindsOf(text)) {
    const bool structure = BodyEndScanner::structureKinds().test(kind);
    if (!sparse) {
      scanner.onToken(kind);
    } else if (!structure) {
      ++othersCame;
      continue;
    } else {
      scanner.onStructureTokenAfter(othersCame, kind);
      othersCame = 0;
    }
    if (kind == clang::tok::r_brace)
      answers += scanner.closedUnreachable() ? 'y' : 'n';
  }
  return answers;
}

/// Hands the tokens of `text` to a scanner and returns its answer after the last one, and
/// in `answers` its answer after each closing brace ('y' or 'n').
bool endsUnreachable(const std::string &text, std::string *answers = nullptr) {
  BodyEndScanner scanner;
  for (clang::tok::TokenKind kind : kindsOf(text)) {
    scanner.onToken(kind);
    if (answers && kind == clang::tok::r_brace)
      *answers += scanner.closedUnreachable() ? 'y' : 'n';
  }
  return scanner.closedUnreachable();
}

// A body answers yes only when its last statement cannot complete: a return or goto
// statement of its own, an if-else whose branches both cannot, a block or a label around one.
TEST(BodyEndScanner, YesOnlyWhereTheLastStatementCannotComplete) {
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
      {"a return under a label", "int f(void) { l: return 1; }", true},
      {"a return under the default label", "int f(void) { default: return 1; }", true},
      {"a return in a block that ends the body", "int f(void) { { return 1; } }", true},
      {"a goto", "int f(int x) { if (x) return 1; goto l; }", true},
      {"a goto under a label", "int f(void) { l: goto l; }", true},
      {"if-else returning", "int f(int x) { if (x) return 1; else return 2; }", true},
      {"if-else with blocks", "int f(int x) { if (x > (1)) { x++; return 1; } else { return x; } }", true},
      {"an else-if chain", "int f(int x) { if (x) { return 1; } else if (x < 2) return 2; else { goto l; } }", true},
      {"nested if-else", "int f(int x) { if (x) if (x > 1) return 1; else return 2; else { return 3; } }", true},
      {"a label in a branch", "int f(int x) { if (x) l: return 1; else { m: { return 2; } } }", true},
      {"if-else after statements", "int f(int x) { if (x) return 0; x++; if (x) return 1; else return 2; }", true},
      {"a conditional operand", "int f(int x) { if (x) return x ? 1 : 2; else return 3; }", true},
      {"a label at the end", "int f(int x) { if (x) goto l; return x; l: }", false},
      {"a case label", "int f(int x) { switch (x) { case 1: return 2; } }", false},
      {"a two-word label", "int f(int x) { switch (x) case x: return 2; }", false},
      {"if without else", "int f(int x) { if (x) return 1; else if (x) return 2; }", false},
      {"if-else, the then branch falls", "int f(int x) { if (x) x = 1; else return 2; }", false},
      {"if-else, the else branch falls", "int f(int x) { if (x) return 1; else x = 2; }", false},
      {"if-else, a block falls", "int f(int x) { if (x) { return 1; } else { return 2; x++; } }", false},
      {"a dangling else", "int f(int x) { if (x) if (x > 1) return 1; else return 2; }", false},
      {"an inner if without else", "int f(int x) { if (x) { if (x > 1) return 1; } else return 2; }", false},
      {"if-else under a loop", "int f(int x) { while (x) if (x) return 1; else return 2; }", false},
      {"if-else in a loop's block", "int f(int x) { while (x) { if (x) return 1; else return 2; } }", false},
      {"if-else under do", "int f(int x) { do if (x) return 1; else return 2; while (x); }", false},
      {"a loop in the then branch", "int f(int x) { if (x) while (x) { return 1; } else return 2; }", false},
      {"do in the then branch", "int f(int x) { if (x) do { return 1; } while (x); else return 2; }", false},
      {"a switch's block in a branch", "int f(int x) { if (x) return 1; else switch (x) { default: return 2; } }", false},
      {"an else-if chain without else", "int f(int x) { if (x) return 1; else if (x > 1) { return 2; } }", false},
      {"an empty statement after if-else", "int f(int x) { if (x) return 1; else return 2; ; }", false},
      {"a goto in a statement expression", "int f(int x) { ({ goto l; }); }", false},
      {"a statement after the return", "int f(int x) { return x; x++; }", false},
      {"an empty statement after the return", "int f(int x) { if (x) return 1; ; }", false},
      {"a braced operand", "int f(void) { return ({ 1; }); }", false},
      {"a compound literal operand", "int f(void) { return (struct s){1}.a; }", false},
      {"a return that never ends", "int f(void) { return 1 }", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(endsUnreachable(c.text), c.yes) << c.name;
}

// Nested braces answer for themselves, and the answer lasts only until the next token.
TEST(BodyEndScanner, EachClosingBraceAnswersForItsOwnBody) {
  std::string answers;
  endsUnreachable("struct s { int a; }; int f(int x) { if (x) { return 1; } return ({ x; }); } int g(void) { return 0; }",
               &answers);
  EXPECT_EQ(answers, "nynny"); // the struct, the inner block, the statement expression, f, g
  EXPECT_FALSE(endsUnreachable("int f(void) { return 1; } int"));
  // An unbalanced closing brace is not taken for a body.
  EXPECT_FALSE(endsUnreachable("return 1; }"));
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
      {"int f(void) { l: return 1; } int g(void) { do return 1; while (0); }", "yn"},
      {"struct s { int a; }; int f(int x) { if (x) { return 1; } return ({ x; }); }", "nynn"},
      {"int f(int x) { int a[] = {1, 2}; return a[x]; } int g(void) { return (struct s){1}.a; }", "nynn"},
      {"int f(void) { { return 1; } } return 1; } }", "yynn"},
      {"int f(int x) { if (x) { return 1; } else if (x) return 2; else { x: return 3; } }", "yyy"},
      {"int f(int x) { if (x) return 1; else { return 2; } x: } int g(int x) { if (x) l: return 1; }", "ynn"},
      {"int f(int x) { a: b: return x ? x : 1; } int g(int x) { if (x) default: return 1; else goto l; }", "yy"},
      {"int f(int x) { while (x) { if (x) return 1; else return 2; } } int g(int x) { x = x ? 1 : 2; }", "ynn"},
      {"int f(int x) { switch (x) case 1: return 2; } int g(int x) { if (x) case 2: return 1; else return 0; }", "nn"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(braceAnswers(c.text, false), c.answers) << c.text;
    EXPECT_EQ(braceAnswers(c.text, true), c.answers) << c.text;
  }
}

} // namespace
} // namespace tarvex
