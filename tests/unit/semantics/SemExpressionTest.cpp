/*
 * Parses semantic expressions from text and compares the printed tree, the recorded errors and the
 * typed leaf nodes with expected values. The table tests go through parse(), which builds a
 * parser, takes the root, prints it and its clone, and returns the text with the errors; each such
 * row therefore checks cloning and the hadError flag too. Malformed text is expected to give a
 * root as well as errors. Literal values and argument forms are not visible in the printed tree,
 * so those tests call the parser directly and cast the root.
 */
#include "semantics/SemExpression.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

struct Parsed {
  // Each error is a pair: the message first, then the token text it was reported for.
  std::string tree;
  std::vector<std::pair<std::string, std::string>> errors;
};

Parsed parse(const std::string &text, bool compact = true) {
  auto parser = createSemExpressionParser(text);
  sem::SemExpressionPtr root = parser->parseExpression(0);
  EXPECT_TRUE(root != nullptr);
  Parsed result;
  llvm::raw_string_ostream out(result.tree);
  printSemTree(*root, compact, out);
  // A clone prints exactly as the tree.
  std::string cloned;
  // The clone is printed into a string of its own, so the comparison concerns structure and text,
  // not node addresses.
  llvm::raw_string_ostream cloneOut(cloned);
  printSemTree(*root->clone(), compact, cloneOut);
  EXPECT_EQ(result.tree, cloned);
  result.errors = parser->errors;
  // Checked in both directions: the flag must not be set without a recorded error, nor an error
  // recorded without the flag.
  EXPECT_EQ(parser->hadError, !parser->errors.empty());
  return result;
}

using Errors = std::vector<std::pair<std::string, std::string>>;

// Binary operators of equal rank group to the left (a - b - c is (a - b) - c), while a conditional
// nests in its third operand. As in C, == binds tighter than &, and << tighter than <. The row "1p
// 2n" shows that parsing ends after the first complete expression and that a well-formed word left
// over is no error.
TEST(SemExpressionParser, TreeShapesAndPrecedence) {
  struct Case {
    const char *text;
    const char *tree;
  } cases[] = {
      {"1n > 10 && 2n > 10",
       "=- BinaryExpression '&&'\n   |- BinaryExpression '>'\n   |  |- ArgumentSemanticIdentifier '1n'\n"
       "   |  +- IntegerLiteral '10'\n   +- BinaryExpression '>'\n      |- ArgumentSemanticIdentifier '2n'\n"
       "      +- IntegerLiteral '10'\n"},
      {" 1p ", "=- ArgumentSemanticIdentifier '1p'\n"},
      {"1p 2n", "=- ArgumentSemanticIdentifier '1p'\n"},
      {"-1n * 2",
       "=- BinaryExpression '*'\n   |-  UnaryExpression '-'\n   |  +- ArgumentSemanticIdentifier '1n'\n"
       "   +- IntegerLiteral '2'\n"},
      {"a - b - c",
       "=- BinaryExpression '-'\n   |- BinaryExpression '-'\n   |  |- IdentifierExpression 'a'\n"
       "   |  +- IdentifierExpression 'b'\n   +- IdentifierExpression 'c'\n"},
      {"a & b == c",
       "=- BinaryExpression '&'\n   |- IdentifierExpression 'a'\n   +- BinaryExpression '=='\n"
       "      |- IdentifierExpression 'b'\n      +- IdentifierExpression 'c'\n"},
      {"a || b && c",
       "=- BinaryExpression '||'\n   |- IdentifierExpression 'a'\n   +- BinaryExpression '&&'\n"
       "      |- IdentifierExpression 'b'\n      +- IdentifierExpression 'c'\n"},
      {"1n << 2 < 3",
       "=- BinaryExpression '<'\n   |- BinaryExpression '<<'\n   |  |- ArgumentSemanticIdentifier '1n'\n"
       "   |  +- IntegerLiteral '2'\n   +- IntegerLiteral '3'\n"},
      {"a ? b : c ? d : e",
       "=- ConditionalExpression ?:\n   |- IdentifierExpression 'a'\n   |- IdentifierExpression 'b'\n"
       "   +- ConditionalExpression ?:\n      |- IdentifierExpression 'c'\n      |- IdentifierExpression 'd'\n"
       "      +- IdentifierExpression 'e'\n"},
      {"new[](1n)", "=- CallExpr()\n   |- IdentifierExpression 'new[]'\n   +- ArgumentSemanticIdentifier '1n'\n"},
      {"@P == malloc(1n)",
       "=- BinaryExpression '=='\n   |- ReturnSemanticIdentifier '@P'\n   +- CallExpr()\n"
       "      |- IdentifierExpression 'malloc'\n      +- ArgumentSemanticIdentifier '1n'\n"},
      {"01p", "=- ArgumentSemanticIdentifier '01p'\n"},
      {"@x", "=- IdentifierExpression '@x'\n"},
      {"12abc", "=- IntegerLiteral '12abc'\n"},
  };
  for (const Case &c : cases) {
    Parsed p = parse(c.text);
    EXPECT_EQ(p.tree, c.tree) << c.text;
    EXPECT_TRUE(p.errors.empty()) << c.text;
  }
}

// Order and number of errors both count, since whole vectors are compared. "unexpected end of
// input" carries <EOF>, while a missing ')' or ':' carries <END>; "a ? b" yields one of each. An
// error need not replace the root: mutex_locker(1) keeps its CallExpr, and "1p + $" keeps its '+'
// despite three errors.
TEST(SemExpressionParser, ErrorsAreRecordedInOrder) {
  struct Case {
    const char *text;
    Errors errors;
    const char *root; // first line of the tree
  } cases[] = {
      {"", {{"unexpected end of input", "<EOF>"}}, "=- ErrorExpression ?!?!?!"},
      {"1p $", {{"unrecognized token", "$"}}, "=- ArgumentSemanticIdentifier '1p'"},
      {"$", {{"unrecognized token", "$"}, {"unexpected end of input", "<EOF>"}}, "=- ErrorExpression ?!?!?!"},
      {"1p + $",
       {{"unrecognized token", "$"}, {"unexpected end of input", "<EOF>"}, {"unrecognized token", "$"}},
       "=- BinaryExpression '+'"},
      {"000p", {{"invalid argument index", "0p"}}, "=- ErrorExpression ?!?!?!"},
      {"malloc()", {{"semantic 'malloc' requires a single argument", ")"}}, "=- ErrorExpression ?!?!?!"},
      {"malloc(1n, 2n)", {{"semantic 'malloc' requires a single argument", ")"}}, "=- ErrorExpression ?!?!?!"},
      {"malloc(1n", {{"unexpected end of input", "<EOF>"}}, "=- ErrorExpression ?!?!?!"},
      {"mutex_locker(1)", {{"unknown semantic name", "mutex_locker"}}, "=- CallExpr()"},
      {"(1n", {{"expected ')'", "<END>"}}, "=- (ParenExpression)"},
      {"1p(2)", {{"unexpected token", "("}}, "=- ErrorExpression ?!?!?!"},
      {"a ? b", {{"expected ':'", "<END>"}, {"unexpected end of input", "<EOF>"}}, "=- ConditionalExpression ?:"},
      {"= 1", {{"unrecognized token", "= 1"}, {"unexpected end of input", "<EOF>"}}, "=- ErrorExpression ?!?!?!"},
  };
  for (const Case &c : cases) {
    Parsed p = parse(c.text);
    EXPECT_EQ(p.errors, c.errors) << c.text;
    EXPECT_EQ(p.tree.substr(0, p.tree.find('\n')), c.root) << c.text;
  }
}

// Literals are read by their prefix: "010" is octal and gives 8, "08" stops at the invalid digit
// and gives 0, "12abc" gives 12, and a value too large for int64_t is held at INT64_MAX.
TEST(SemExpressionParser, WordsAndLiteralValues) {
  EXPECT_EQ(classifySemWord("@p"), SemTokenReturn);
  EXPECT_EQ(classifySemWord("007P"), SemTokenArgument);
  EXPECT_EQ(classifySemWord("0x1F"), SemTokenNumber);
  EXPECT_EQ(classifySemWord("1u"), SemTokenNumber);
  EXPECT_EQ(classifySemWord("p1"), SemTokenIdentifier);
  EXPECT_EQ(classifySemWord("@"), SemTokenIdentifier);
  struct Case {
    const char *text;
    int64_t value;
  } literals[] = {{"0x1F", 31}, {"010", 8}, {"08", 0}, {"12abc", 12}, {"10UL", 10},
                  {"99999999999999999999", INT64_MAX}};
  for (const Case &c : literals) {
    auto parser = createSemExpressionParser(c.text);
    auto root = parser->parseExpression(0);
    // Must be fatal: the cast below is valid only for an IntegerLiteral node.
    ASSERT_EQ(root->getKind(), sem::NodeKind::IntegerLiteral) << c.text;
    EXPECT_EQ(static_cast<sem::IntegerLiteral &>(*root).value, c.value) << c.text;
  }
  auto parser = createSemExpressionParser("12P");
  auto root = parser->parseExpression(0);
  auto &argument = static_cast<sem::ArgumentSemanticIdentifier &>(*root);
  EXPECT_EQ(argument.index, 12);
  EXPECT_EQ(argument.form, sem::FormBigP);
}

// Without the compact form a spacer line precedes each child, and its trailing blanks are part of
// the expected text.
TEST(SemExpressionParser, SpacerLinesOfTheDefaultForm) {
  EXPECT_EQ(parse("1n > 10", false).tree,
            "=- BinaryExpression '>'\n   |  \n   |- ArgumentSemanticIdentifier '1n'\n   |  \n"
            "   +- IntegerLiteral '10'\n");
}

// Parentheses and minus signs nest one level per character, so a depth limit has to stop them. The
// sum is 200002 characters long without nesting and meets a separate length limit, with exactly
// one error. Since parse() also prints and clones the result, the tree that remains must be
// shallow enough for those walks.
TEST(SemExpressionParser, HostileInputIsBounded) {
  Parsed deep = parse(std::string(100000, '(') + "1n");
  ASSERT_FALSE(deep.errors.empty());
  EXPECT_EQ(deep.errors.front().first, "expression nested too deeply");
  Parsed minus = parse(std::string(100000, '-') + "1n");
  EXPECT_EQ(minus.errors.front().first, "expression nested too deeply");
  std::string longSum = "1n";
  for (int i = 0; i < 100000; ++i)
    longSum += "+1";
  Parsed sum = parse(longSum);
  ASSERT_EQ(sum.errors.size(), 1u);
  EXPECT_EQ(sum.errors.front().first, "expression too long");
}

} // namespace
