// The type that carries an expression's value before widening: casts, bit-fields, and the
// integer operators that combine their operands' effective types.
#include "ast/ExpressionServices.h"
#include "ExpressionSnippet.h"

#include <gtest/gtest.h>

namespace {

struct EffectiveTypeCase {
  const char *expression;
  const char *expected;
  bool pm = false;
  bool po = false;
};

TEST(EffectiveExpressionType, OperatorsCombineTheirOperands) {
  const char *declarations = "unsigned char x; signed char sc, sc2; short s; unsigned short us;\n"
                             "int a; unsigned u; struct B { unsigned f : 8; int g : 16; } b;\n";
  const EffectiveTypeCase cases[] = {
      {"(int)x", "unsigned char"},
      {"b.f", "unsigned char"},
      {"b.g", "short"},
      {"x & 0x0F", "unsigned char"},     // an unsigned operand bounds the result
      {"a & x", "unsigned char"},
      {"u & x", "unsigned char"},        // the narrower of two unsigned operands
      {"sc & a", "int"},                 // signed operands: the wider, here the own type
      {"sc | sc2", "signed char"},
      {"x | sc", "int"},                 // equal widths of both signednesses hold no result
      {"x | s", "short"},                // a wider signed operand holds both
      {"x ^ us", "unsigned short"},
      {"(x & 0x0F) | x", "unsigned char"},
      {"x >> 2", "unsigned char"},
      {"x / us", "unsigned char"},
      {"x % us", "unsigned char"},
      {"sc / sc2", "int"},               // -128 / -1 does not fit
      {"a + x", "int"},
      {"x + x", "int"},
      {"x << 1", "int"},
      {"x * x", "int"},
      {"x * x", "unsigned char", true, false},
      {"x * x", "int", true, true},
      {"a = x", "int"},
  };
  for (const EffectiveTypeCase &c : cases) {
    ExpressionSnippet snippet(declarations, c.expression, {"-xc", "-std=c11", "-w"});
    ASSERT_TRUE(snippet.expression);
    clang::QualType type =
        tarvex::effectiveExpressionType(snippet.expression, snippet.context(), c.pm, c.po);
    EXPECT_EQ(type.getAsString(), c.expected) << c.expression;
  }
}

} // namespace
