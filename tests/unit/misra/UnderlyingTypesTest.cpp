/*
 * Parses small C and C++ expressions with Clang and compares the MISRA type computed for each with
 * a table of expected names or flags. Each test builds an ExpressionSnippet from the shared
 * declarations, one expression and a language's compiler arguments, then hands the parsed
 * expression and its ASTContext to the function under test. Results are compared as printed names,
 * with "none" standing for a null type. The ASTContext belongs to the snippet, so types are
 * examined while the snippet is still alive. One test also changes the thread's current options
 * and puts them back at its end.
 */
#include "../exprs/ExpressionSnippet.h"
#include "contexts/LintContextManager.h"
#include "misra/EssentialTypes.h"
#include "misra/UnderlyingTypes.h"
#include "options/LintContext.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// The fixed target keeps the expected names independent of the host: on x86_64 Linux, int has 32
// bits, long has 64 and plain char is signed.
const std::vector<std::string> kC = {"-std=c11", "--target=x86_64-linux-gnu"};
const std::vector<std::string> kCpp = {"-xc++", "-std=c++17", "--target=x86_64-linux-gnu"};

// A null type becomes "none", so a table can expect the absence of an underlying type. The
// context's own printing policy gives the language's spelling, such as "bool" in C++.
std::string named(clang::QualType type, const clang::ASTContext &context) {
  return type.isNull() ? "none" : type.getAsString(context.getPrintingPolicy());
}

// Every name used in the tables must be declared here or added by the test itself; an expression
// with an unknown name would not parse as intended.
const char *kDeclarations = "int a, b, i; short s; unsigned short us; unsigned char u8a, u8b;"
                            "signed char s8; float f; double d; int *p, *q; int x, y;"
                            "int g(void);";

TEST(UnderlyingTypes, OfC2004Expressions) {
  // Constants take the smallest type that holds their value: 300 exceeds 127, so it is short,
  // while -1 fits signed char. That is also why s + 1 stays short, although C promotes it to int.
  // f + d mixes two floating types and has none.
  struct Case {
    const char *expression, *type;
  } cases[] = {
      {"300", "short"},         {"300L", "long"},          {"-1", "signed char"},
      {"'a'", "char"},          {"a == b", "none"},        {"u8a + u8b", "unsigned char"},
      {"s8 + 1.0", "double"},   {"f + d", "none"},         {"*p", "int"},
      {"g()", "int"},           {"s + 1", "short"},
  };
  for (const Case &c : cases) {
    ExpressionSnippet snippet(kDeclarations, c.expression, kC);
    ASSERT_TRUE(snippet.expression);
    EXPECT_EQ(named(underlyingType(snippet.expression, snippet.context()), snippet.context()), c.type)
        << c.expression;
  }
}

TEST(UnderlyingTypes, FloatingOnlyWhereTheFilterAllows) {
  // Where the filter rules a floating underlying type out, the model finds none; it lets
  // through every expression whose underlying type is floating, an operator that is not
  // of floating type itself among them.
  struct Case {
    // The two flags are separate because the filter may say yes where the model finds nothing
    // floating, as for a < b or a ? f : d. The reverse must not happen. i = f is floating although
    // the assignment itself has type int.
    const char *expression;
    bool may, floating;
  } cases[] = {
      {"f", true, true},        {"d", true, true},         {"1.5f", true, true},
      {"-f", true, true},       {"&f", true, true},        {"s8 + 1.0", true, true},
      {"a ? f : d", true, false}, {"i = f", true, true},  {"(int)f", false, false},
      {"a", false, false},      {"g()", false, false},     {"'a'", false, false},
      {"300", false, false},    {"*p", true, false},       {"a < b", true, false},
  };
  for (const Case &c : cases) {
    ExpressionSnippet snippet(kDeclarations, c.expression, kC);
    ASSERT_TRUE(snippet.expression);
    clang::QualType type = underlyingType(snippet.expression, snippet.context());
    EXPECT_EQ(mayHaveFloatingUnderlyingType(snippet.expression), c.may) << c.expression;
    EXPECT_EQ(!type.isNull() && type->isFloatingType(), c.floating) << c.expression;
    // Together with the two checks above, this makes the rule one-way: a row the filter rejects
    // must not expect a floating type.
    if (!c.may) {
      EXPECT_FALSE(c.floating) << c.expression;
    }
  }
}

TEST(UnderlyingTypes, ComplexAndBooleanExpressions) {
  // An expression can be complex without being boolean, as a & b is. 1 + 2 has an operator but
  // only constant operands, so it is not complex. In C, a < b has type int and still counts as
  // boolean.
  struct Case {
    const char *expression;
    bool complex, boolean;
  } cases[] = {
      {"a + b", true, false}, {"x", false, false}, {"g()", false, false},
      {"1 + 2", false, false}, {"a < b", true, true}, {"!a", true, true},
      {"a && b", true, true}, {"a & b", true, false},
  };
  for (const Case &c : cases) {
    ExpressionSnippet snippet(kDeclarations, c.expression, kC);
    ASSERT_TRUE(snippet.expression);
    EXPECT_EQ(isComplexExpression(snippet.expression, snippet.context()), c.complex)
        << c.expression;
    EXPECT_EQ(isEffectivelyBoolean(snippet.expression), c.boolean) << c.expression;
  }
}

TEST(UnderlyingTypes, OfCppExpressions) {
  // Without the interpretation that an explicit cast has its own type (on by default).
  LintContext &options = currentContext();
  uint8_t saved = options.misra.bits;
  // Clearing bit 2 (value 4) makes a cast follow its operand: (short)1 is judged by the value 1
  // and gives signed char. Setting the bit again below gives short for the same text.
  options.misra.bits &= ~(1u << 2);
  struct Case {
    const char *expression, *type;
  } cases[] = {
      {"s + 2", "short"},   {"(short)1", "signed char"}, {"a < b", "bool"},
      {"x = y", "int"},     {"p - q", "long"},           {"-us", "unsigned short"},
      {"~u8a", "unsigned char"},
  };
  for (const Case &c : cases) {
    ExpressionSnippet snippet(kDeclarations, c.expression, kCpp);
    ASSERT_TRUE(snippet.expression);
    EXPECT_EQ(named(misraCppUnderlyingType(snippet.expression, snippet.context()), snippet.context()), c.type)
        << c.expression;
  }
  options.misra.bits |= 1u << 2;
  ExpressionSnippet cast(kDeclarations, "(short)1", kCpp);
  EXPECT_EQ(named(misraCppUnderlyingType(cast.expression, cast.context()), cast.context()), "short");
  // The options belong to the thread's current context, which outlives this test, so the earlier
  // bits go back for the tests that follow.
  options.misra.bits = saved;
}

// The comma operator only carries two operands in one parsed expression; its own result is not
// looked at. Swapping s and us gives the same answer, so that choice does not depend on order. For
// i and 300u the result is int, whereas the usual C++ conversions would give unsigned int.
TEST(UnderlyingTypes, LargerOfTwoCppOperands) {
  struct Case {
    const char *expression, *type;
  } cases[] = {
      {"c, i", "char"},
      {"s, us", "unsigned short"},
      {"us, s", "unsigned short"},
      {"i, 300u", "int"},
  };
  for (const Case &c : cases) {
    // The shared declarations have no c, so this test appends one.
    ExpressionSnippet snippet(std::string(kDeclarations) + "char c;", c.expression, kCpp);
    ASSERT_TRUE(snippet.expression);
    // llvm::cast requires the parsed expression to be the comma operator itself, so each row must
    // be a plain "left, right" pair.
    const auto *comma = llvm::cast<clang::BinaryOperator>(snippet.expression);
    EXPECT_EQ(named(largerUnderlyingType(comma->getLHS(), comma->getRHS(), snippet.context()), snippet.context()),
              c.type)
        << c.expression;
  }
}

TEST(UnderlyingTypes, CvalueExpressions) {
  // Arithmetic on variables makes a cvalue, and so does a conditional; a lone variable or constant
  // arithmetic such as 3 + 4 does not.
  struct Case {
    const char *code;
    bool cvalue;
  } cases[] = {
      {"a + b", true}, {"x", false}, {"3 + 4", false}, {"-a", true}, {"a ? x : y", true},
  };
  for (const Case &c : cases) {
    ExpressionSnippet snippet(kDeclarations, c.code, kCpp);
    ASSERT_TRUE(snippet.expression);
    EXPECT_EQ(isCvalueExpression(snippet.expression, snippet.context()), c.cvalue) << c.code;
  }
}

TEST(EssentialTypes, NamesAndValuesOfConstants) {
  // A constant expression is typed by its value: 1 + 1 is 2 and fits signed8, while 100001 is
  // beyond 32767 and needs signed32. 300u is above 255, so it is unsigned16. Adding 1 to a
  // character keeps it a character, but adding two characters gives signed32. A comma expression
  // takes the type of its right operand.
  struct Case {
    const char *expression, *name;
  } cases[] = {
      {"1 + 1", "signed8"},       {"100000 + 1", "signed32"}, {"300u", "unsigned16"},
      {"0u", "unsigned8"},        {"-1", "signed8"},          {"~0u", "unsigned32"},
      {"'a'", "character"},       {"'a' + 1", "character"},   {"'a' + 'b'", "signed32"},
      {"us << 2", "unsigned16"},  {"1u << 31", "unsigned32"}, {"a == b", "boolean"},
      {"!a", "boolean"},          {"(a, f)", "float32"},      {"p", "unknown"},
  };
  for (const Case &c : cases) {
    ExpressionSnippet snippet(kDeclarations, c.expression, kC);
    ASSERT_TRUE(snippet.expression);
    EXPECT_EQ(essentialTypeName(essentialType(snippet.expression, snippet.context(), false)),
              c.name)
        << c.expression;
  }
  // The same a + b parsed as C++ gets no essential type.
  ExpressionSnippet cpp(kDeclarations, "a + b", kCpp);
  EXPECT_TRUE(essentialType(cpp.expression, cpp.context(), false).isUnknown());
}

} // namespace
