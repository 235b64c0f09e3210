// The walk's in-line stripping of parentheses gives the front end's answer for every form:
// the node classes it returns at once are classes the front end never looks through.
#include "../exprs/ExpressionSnippet.h"
#include "vt/walk/WalkState.h"

#include <gtest/gtest.h>

namespace {

TEST(WalkIgnoreParens, AgreesWithTheFrontEndForEveryForm) {
  const char *const forms[] = {
      // returned at once
      "x", "x + 1", "x = 1", "7", "a[1]", "f(x)", "-x", "!x", "*p", "&x", "x++", "(long)x",
      // looked through, by the front end's own search
      "(x)", "((x))", "(7)", "(a[1])", "(f(x))", "__extension__ x", "__extension__ (-x)",
      "(__extension__ (x))", "_Generic(x, int: y, default: x)", "__builtin_choose_expr(1, x, y)",
      "(__builtin_choose_expr(0, x, (y)))", "'c'", "1.5",
  };
  for (const char *form : forms) {
    ExpressionSnippet s("int x, y, a[4], *p; int f(int);", form, {"-xc", "-std=c11", "-w"});
    ASSERT_TRUE(s.expression) << form;
    EXPECT_EQ(tarvex::vt::walk::ignoreParens(s.expression), s.expression->IgnoreParens()) << form;
  }
}

} // namespace
