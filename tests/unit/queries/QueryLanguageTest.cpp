/*
 * Checks the query language stage by stage: splitting text into tokens, parsing it with typed
 * errors, evaluating it, and printing the parsed tree back. Most cases are table rows holding a
 * query and the exact text it must give, so wording, number formats and token kinds are all
 * pinned. Queries that act on the outside write to a RecordingEffects object, whose lines are then
 * compared in order. The runner test alone keeps state between runs: persistent variables live in
 * the registry, and echo bodies are saved during a run and resumed later.
 */
#include "QueryTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

TEST(QueryLexer, Tokens) {
  const struct {
    const char *text;
    // The kind is the enumerator's number, so inserting or reordering values of QueryTokenKind
    // changes the expectations in this table.
    std::vector<std::string> tokens; // kind:text
  } cases[] = {
      {"a&&b", {"21:a", "0:&&", "21:b", "11:<EOF>"}},
      {"a and b", {"21:a", "0:and", "21:b", "11:<EOF>"}},
      {"x=?y x= =y", {"21:x", "14:=?", "21:y", "21:x", "12:=", "12:=", "21:y", "11:<EOF>"}},
      {"1.5e3 1.e3", {"16:1.5e3", "25:1", "8:.", "21:e3", "11:<EOF>"}},
      {"1e3 .5 1.5e-3", {"25:1", "21:e3", "8:.", "25:5", "16:1.5", "21:e", "34:-", "25:3", "11:<EOF>"}},
      {"inside in not_x true$ $var_1 9lives", {"21:inside", "23:in", "21:not_x", "21:true$", "21:$var_1", "25:9",
                                               "21:lives", "11:<EOF>"}},
      {"\"a\\\"b\"", {"51:\"a\\\"", "21:b", "26:\"", "11:<EOF>"}},
      {"/ /* x", {"17:/", "11:<EOF>"}},
      {"a // c\nb", {"21:a", "21:b", "11:<EOF>"}},
      {", ; \x80 \xff", {"26:,", "26:;", "26:\x80", "26:\xff", "11:<EOF>"}},
      {"child count max min then", {"4:child", "6:count", "31:max", "33:min", "52:then", "11:<EOF>"}},
      {"|| | ~~ ~ != ! <= >=", {"38:||", "3:|", "54:~~", "53:~", "37:!=", "36:!", "28:<=", "19:>=", "11:<EOF>"}},
  };
  for (const auto &c : cases) {
    std::string text = c.text;
    // lexQueryToken moves this offset past the token it returns, which is what makes the loop
    // advance.
    uint64_t i = 0;
    std::vector<std::string> got;
    for (;;) {
      QueryToken t = lexQueryToken(text, i);
      got.push_back(std::to_string(uint32_t(t.kind)) + ":" + t.text);
      // The end token is recorded before the loop stops, so each expected list closes with
      // 11:<EOF>.
      if (t.kind == QueryTokenKind::EndOfInput)
        break;
    }
    EXPECT_EQ(got, c.tokens) << c.text;
  }
  std::string text = "ab";
  uint64_t i = 0;
  lexQueryToken(text, i);
  // Reading on at the end keeps giving an end token at offset 2, the length of the text, so a
  // caller may ask again without running past it.
  QueryToken eof = lexQueryToken(text, i), again = lexQueryToken(text, i);
  EXPECT_EQ(*eof.start, 2u);
  EXPECT_EQ(*again.end, 2u);
}

// A query's value is that of its last expression, and <None> stands for a query that ends without
// one. A false result also shows as <None> at this level, which is why some rows wrap the query in
// str() to see "false". Zero does not count as false: $i = 0 still takes the first branch of the
// if.
TEST(QueryEvaluation, Values) {
  // Bitwise operators bind tighter than arithmetic: 2 | 3 * 4 is (2 | 3) * 4 = 12, not 14. A
  // comparison that holds yields its left operand, converted if need be, so 1 == 1.0 gives
  // 1.000000. In a chain every link must hold: 1 < 3 < 2 has no value because 3 < 2 fails,
  // although 1 < 2 would hold. A block ends without a value at its first false expression, and an
  // if whose branches differ in type yields just true.
  const struct {
    // Integers wrap on overflow, and the smallest value divided by -1 stays itself with remainder
    // 0, a division that is undefined in plain C++. Literals and int() clamp to the 64-bit range
    // instead. Division by zero has no value, and $i /= 0 leaves $i as it was. Likewise =? keeps
    // the old value when the right side has none, while = takes the absence over. A regex that
    // matches an empty piece still has a value, the empty string, unlike one that finds nothing.
    const char *query, *value;
  } cases[] = {
      // grouping
      {"1 + 2 * 3", "7"}, {"1 - 2 - 3", "-4"}, {"2 | 3 * 4", "12"}, {"~ 1 & 3", "2"},
      {"1 < 2 < 3", "1"}, {"1 < 3 < 2", "<None>"}, {"not 1 == 2", "true"}, {"1 2 3", "3"},
      // comparisons and logic
      {"1 == 2", "<None>"}, {"false == false", "<None>"}, {"1 != 2", "true"}, {"1 == 1.0", "1.000000"},
      {"str(1 != 1.0)", "false"}, {"\"ab\" < \"b\"", "ab"}, {"\"ab\" in \"xaby\"", "true"}, {"str(\"ba\" in \"xaby\")", "false"},
      {"\"\" in \"x\"", "true"}, {"true and 0", "true"}, {"str(false or false)", "false"},
      // blocks and control
      {"{ 1 false 3 }", "<None>"}, {"{ 1 2 3 }", "3"}, {"", "<None>"}, {"if false { 1 }", "true"},
      {"$i = 0 if $i { 1 } else { 2 }", "1"}, {"if 1 == 2 { 1 } else { 2 }", "2"},
      {"if true { 1 } else { \"x\" }", "true"}, {"$n = 0 while $n < 5 { $n += 1 } $n", "5"},
      // arithmetic
      {"7 / 0", "<None>"}, {"7 % 0", "<None>"}, {"-7 / 2", "-3"}, {"-7 % 2", "-1"}, {"7.0 / 0.0", "<None>"},
      {"7.5 % 2.0", "1.500000"}, {"5.0 - 2.0", "3.000000"}, {"7 % 2.0", "1.000000"}, {"\"a\" + \"b\"", "ab"},
      {"9223372036854775807 + 1", "-9223372036854775808"},
      {"(-9223372036854775807 - 1) / -1", "-9223372036854775808"}, {"(-9223372036854775807 - 1) % -1", "0"},
      {"$m = -9223372036854775807 - 1 $m /= -1 $m", "-9223372036854775808"},
      {"$m = -9223372036854775807 - 1 $m %= -1 $m", "0"},
      {"99999999999999999999", "9223372036854775807"}, {"-1.5", "-1.500000"},
      // conversions
      {"int(\"  42xyz\")", "42"}, {"int(\"x\")", "<None>"}, {"int(\"99999999999999999999\")", "9223372036854775807"},
      {"int(\"-99999999999999999999\")", "-9223372036854775808"}, {"int(-2.7)", "-2"}, {"int(2.7)", "2"},
      {"int(1.0e300)", "9223372036854775807"}, {"int(0.0 - 1.0e300)", "-9223372036854775808"},
      {"str(1 \"a\" 2.5 true)", "1a2.500000true"},
      // variables and assignment
      {"$s = \"abbbc\" $s ~~ \"b+\"", "bbb"}, {"$s = \"xyz\" $s ~~ \"b+\"", "<None>"},
      {"$s = \"abc\" $s ~~ \"x*\"", ""}, {"$s = \"a\" $t = $s ~~ \"z\" $s = $t str($s)", "<None>"},
      {"$s = \"a\" $t = $s ~~ \"z\" $s =? $t $s", "a"}, {"$i = 5 $i /= 0 $i", "5"},
      {"$f = 1.5 $f = 2 $f", "2.000000"}, {"$s = \"a\" $s += \"b\" $s", "ab"},
      {"persistent $k = 0 $k += 1 $k", "1"},
      {"currentnode", "<None>"}, {"verbosify(\"x\")", "true"}, {"echo { 1 }", "true"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(evaluateText(c.query), c.value) << c.query;
}

TEST(QueryEvaluation, WhileStopsAtTheLimit) {
  RecordingEffects effects;
  // Reaching the limit of 1000 rounds ends only the loop: the query goes on and reads $n as 1000,
  // and the limit is reported once.
  EXPECT_EQ(evaluateText("$n = 0 while true { $n += 1 } $n", &effects, 1000), "1000");
  EXPECT_EQ(effects.lines, std::vector<std::string>{"loop limit"});
}

TEST(QueryEvaluation, EffectsWithoutTree) {
  RecordingEffects effects;
  // The message joins its components without separators, and the assertion that holds leaves no
  // line. The value is "true" because verbosify comes last.
  EXPECT_EQ(evaluateText("message(8001 \"size is \" 4) assert(1 == 2) assert(1 == 1) verbosify(\"step\")",
                         &effects),
            "true");
  EXPECT_EQ(effects.lines, (std::vector<std::string>{"message 8001: size is 4 [2]", "assert: 1 == 2",
                                                    "progress: step"}));
  effects.lines.clear();
  // A failed assertion quotes its condition as written, parentheses included. Here 1 + 2 is 3, not
  // 4.
  evaluateText("$a = 1 $b = 2 assert(($a) + $b == 4)", &effects);
  EXPECT_EQ(effects.lines, std::vector<std::string>{"assert: ($a) + $b == 4"});
}

TEST(QueryRunners, EchoSeesItsSnapshotAndPersistentCounts) {
  Parsed p = parseText("$c = 0 echo { $c += 1 verbosify(str(\"after \" $c)) } $c = 5");
  ASSERT_TRUE(p.ok);
  Parsed counter = parseText("persistent $n = 0 $n += 1 verbosify(str(\"n=\" $n))");
  ASSERT_TRUE(counter.ok);
  AstQueryRegistry registry;
  registry.add(p.query);
  registry.add(counter.query);
  // The copy has to be taken before the first run, while $n is still 0.
  AstQueryRegistry copy = registry; // a worker's own values
  RecordingEffects effects;
  QueryEvalContext context;
  context.effects = &effects;
  std::vector<SavedEcho> saved;
  runAstQueries(registry, saved, context);
  // The second run over the same registry starts $c afresh at 0 but finds $n at 1, so it prints
  // n=2. Each run saves one echo.
  runAstQueries(registry, saved, context);
  ASSERT_EQ(saved.size(), 2u);
  context.afterChildren = true;
  resumeAstQueries(saved, context);
  // Echo bodies print only once resumed, hence last. Each works on the value $c had where the echo
  // stood: 0 + 1 gives "after 1", not 6 from the later $c = 5, and the second body does not see
  // the first one's increment.
  EXPECT_EQ(effects.lines, (std::vector<std::string>{"progress: n=1", "progress: n=2", "progress: after 1",
                                                    "progress: after 1"}));
  effects.lines.clear();
  context.afterChildren = false;
  saved.clear();
  // The copy counts from its own 0, so it prints n=1 where the first registry would have reached
  // 3. The echo is saved again but not resumed, so no further line appears.
  runAstQueries(copy, saved, context);
  EXPECT_EQ(effects.lines, std::vector<std::string>{"progress: n=1"});
}

// Types are settled while parsing, so these mistakes are found without running anything. An
// assignment has Void type, which is why so many rows use ($a = 1) as the operand an operator must
// refuse.
TEST(QueryParser, Errors) {
  // A variable's type is fixed by its first assignment. Integral widens to Floating, but storing
  // 1.5 in an Integral variable is refused, and persistent $p = $p has nothing to take a type
  // from. Names first assigned inside an echo body are unknown after it. The right side of ~~ has
  // to be a literal, so a bad pattern is already reported here. "1.f" is not a number but a call
  // of f on 1, as the tokenizer splits it at the point.
  const struct {
    const char *query, *error;
  } cases[] = {
      {"1 +", "unexpected end of file"},
      {")", "unexpected token: ')'"},
      {"1 , 2", "unexpected token: ','"},
      {"()", "a parenthesized expression must enclose exactly one expression"},
      {"(1 2)", "a parenthesized expression must enclose exactly one expression, use braces to enclose multiple "
                "expressions"},
      {"(1", "unexpected token: '<EOF>'"},
      {"{}", "the braces of a compound expression must enclose at least one expression"},
      {"-\"x\"", "operand to negation operator must be a numeric type"},
      {"~1.0", "the operand to the bitwise complement operator must have integral type"},
      {"!($a = 1)", "operand of '!' cannot have void type"},
      {"if ($a = 1) { 1 }", "condition of 'if' cannot have void type"},
      {"if true 1", "expected '{' to follow condition of 'if' predicate"},
      {"if true { 1 } else 2", "expected '{' or 'if' to follow 'else'"},
      {"while true 1", "expected '{' to follow condition of 'while' predicate"},
      {"echo { echo { 1 } }", "'echo' expressions may not be nested"},
      {"echo 1", "expected '{' to follow 'echo'"},
      {"echo { $t = 1 } $t", "attempted use of undefined variable '$t'"},
      {"int(1)", "the operand to the 'int' operator must have floating or string type"},
      {"int 1", "missing open parenthesis after 'int' operator"},
      {"int(1.5", "missing closing parenthesis after 'int' operator"},
      {"str()", "the parentheses of the 'str' operator must enclose at least one expression"},
      {"verbosify(1)", "operand to verbosify operator must be a string type"},
      {"$y", "attempted use of undefined variable '$y'"},
      {"foo", "unknown identifier 'foo'"},
      {"foo = 1", "variable names must begin with the '$' character"},
      {"$y =? 1", "attempted use of undefined variable '$y'"},
      {"$n = 0 persistent $n = 1", "'persistent' must be applied to first reference of variable '$n'"},
      {"persistent $n", "the persistent keyword may only appear before an assignment"},
      {"persistent 5", "expected an identifier to follow 'persistent'"},
      {"persistent $p += 1", "compound assignment not allowed in persistent initialization"},
      {"persistent $p = $p", "unable to deduce type for variable '$p'"},
      {"$n = 1 $n += 2.5", "cannot assign a Floating value to a variable of type Integral"},
      {"$n = 1 $n = 1.5", "cannot assign a Floating value to a variable of type Integral"},
      {"$b = true $b += true", "left operand to operator '+=' must be a numeric or string variable"},
      {"$s = \"a\" $s -= \"b\"", "left operand to compound assignment operator must be a numeric variable"},
      {"$a = $b = 1", "right operand of '=' cannot have void type"},
      {"1 = 2", "left operand to assignment operator must be an identifier"},
      {"\"a\" + 1", "the operands to operator '+' must both be numeric or string types"},
      {"1 - \"a\"", "the operands to operator '-' must both be numeric types"},
      {"true + 1", "left operand to operator '+' must have an integral, floating, or string type"},
      {"true - 1", "left operand to operator '-' must have numeric type"},
      {"true * 1", "left operand to operator '*' must be a numeric type"},
      {"true / 1", "left operand to operator '/' must have a numeric type"},
      {"1 % true", "right operand to operator '%' must be a numeric type"},
      {"7 & 2.0", "right operand to bitwise AND must have integral type"},
      {"1.0 | 2", "left operand to bitwise OR must have integral type"},
      {"($a = 1) and true", "left operand of 'and' cannot have void type"},
      {"($a = 1) && true", "left operand of '&&' cannot have void type"},
      {"true or ($a = 1)", "right operand of 'or' cannot have void type"},
      {"($a = 1) == ($b = 2)", "the operands to the '==' operator may not have Void type"},
      {"($a = 1) == 1", "the operands to the '==' operator must have the same type"},
      {"true < 1", "left operand to '<' must have a numeric, string, or location type"},
      {"1 < \"a\"", "left and right operands to '<' must have the same type"},
      {"1 in \"a\"", "left operand to 'in' operator must be a string"},
      {"\"a\" in 1", "the operands to the 'in' operator must both be strings"},
      {"1 ~~ \"a\"", "left operand to regex operator must be a string"},
      {"$s = \"a\" $t = \"b\" $s ~~ $t", "right operand to regex operator must be a string literal"},
      {"\"a\" ~~ \"(a\"", "invalid regular expression: missing closing parenthesis"},
      {"\"a\" : { 1 }", "Left operand to operator ':' must have ASTNode type"},
      {"currentnode : 1", "expected '{' to follow ':'"},
      {"1.f", "no builtin function with the name 'f'"},
      {"message(8000 \"x\")", "message number must be between 8001 and 8999"},
      {"message(9000 \"x\")", "message number must be between 8001 and 8999"},
      {"message(8001)", "must specify at least one message component for the 'message' operator"},
      {"message(\"x\")", "expected a Location or ASTNode type for message location"},
      {"$n = 8001 message(currentnode $n \"x\")", "first argument to 'message' must be an integer literal"},
      {"message(8001 currentnode)", "ASTNode component arguments for 'message' operator must have NamedDecl type"},
      {"message 8001", "missing open parenthesis after 'message' operator"},
      {"message(8001 1 2 3 4 5 6 7 8 9 10)",
       "a maximum of 9 messages component may be specified with the 'message' operator, use 'str' or '+' to "
       "concatenate values"},
      {"assert 1", "missing open parenthesis after 'assert' operator"},
      {"assert(1", "missing closing parenthesis for 'assert' operator"},
      {"assert($a = 1)", "the operand to the assert operator may not have Void type"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(firstError(c.query), c.error) << c.query;
  // Nine components are the most allowed, one fewer than the row refused above. An empty string
  // means that parsing raised no error.
  EXPECT_EQ(firstError("message(8001 1 2 3 4 5 6 7 8 9)"), "");
  // Both 8001 and 8999 belong to the range, and the number may follow a location.
  EXPECT_EQ(firstError("message(8999 \"x\") message(currentnode 8001 \"x\")"), "");
}

TEST(QueryParser, EqueryRefusals) {
  const struct {
    const char *query, *error;
  } cases[] = {
      {"echo { true }", "'echo' operator may not be used in a +equery or -equery option"},
      {"message(8001 \"x\")", "'message' operator may not be used in a +equery or -equery option"},
      {"assert(true)", "'assert' operator may not be used in a +equery or -equery option"},
      {"persistent $n = 1", "persistent variables are not supported in a +equery or -equery options"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(firstError(c.query, true), c.error) << c.query;
    // The same text without the flag must not meet this refusal, which shows that the restriction
    // comes from the option and not from the query.
    EXPECT_NE(firstError(c.query, false), c.error) << c.query;
  }
}

TEST(QueryParser, FirstErrorOnlyWithItsNotes) {
  // The closing ")" would be an error of its own, but parsing stops at the nested echo, so the two
  // diagnostics are that error and its note.
  Parsed p = parseText("echo { echo { 1 } } )");
  ASSERT_EQ(p.diagnostics.size(), 2u);
  EXPECT_EQ(p.diagnostics[1].severity, QueryDiagnostic::Note);
  EXPECT_EQ(p.diagnostics[1].message, "enclosing 'echo' expression is here");
  EXPECT_EQ(*p.diagnostics[1].position, 0u);
  // The error points at the inner echo at offset 7, the note at the outer one at 0.
  EXPECT_EQ(*p.diagnostics[0].position, 7u);

  // x? can match nothing, which only earns a warning. Parsing continues and still reports the
  // missing operand.
  Parsed warned = parseText("\"a\" ~~ \"x?\" 1 +");
  ASSERT_EQ(warned.diagnostics.size(), 2u);
  EXPECT_EQ(warned.diagnostics[0].severity, QueryDiagnostic::Warning);
  EXPECT_EQ(warned.diagnostics[0].message, "regular expression can yield empty matches");
  EXPECT_EQ(warned.diagnostics[1].message, "unexpected end of file");
  // The text is 15 characters long, so the error sits just past its end.
  EXPECT_EQ(*warned.diagnostics[1].position, 15u);

  Parsed regex = parseText("\"a\" ~~ \"ab(c\"");
  ASSERT_EQ(regex.diagnostics.size(), 1u);
  // The pattern's string opens at 7, one more skips the quote, and the group is found unclosed
  // after the 4 characters of ab(c, giving 12.
  EXPECT_EQ(*regex.diagnostics[0].position, 7u + 1 + 4);
}

TEST(QueryParser, NestingIsCapped) {
  const std::string tooDeep = "query is nested too deeply (more than 1000 levels)";
  // 5000 levels is far over the cap, so the query has to come back with an error instead of
  // recursing that deep.
  std::string parens = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_EQ(firstError(parens), tooDeep);
  std::string sum = "1";
  // No bracket nests here, but + groups to the left, so each further term puts the tree one level
  // deeper and counts against the same cap.
  for (int i = 0; i < 5000; ++i)
    sum += " + 1";
  EXPECT_EQ(firstError(sum), tooDeep);
  std::string chain = "1";
  for (int i = 0; i < 5000; ++i)
    chain += " == 1";
  EXPECT_EQ(firstError(chain), tooDeep);
  std::string nots;
  for (int i = 0; i < 5000; ++i)
    nots += "not ";
  EXPECT_EQ(firstError(nots + "1"), tooDeep);
  // 900 levels lie below the cap, so ordinary deep nesting must still parse.
  std::string fine = std::string(900, '(') + "1" + std::string(900, ')');
  EXPECT_EQ(firstError(fine), "");
}

TEST(QueryPrinting, CanonicalText) {
  // Both printed forms spell operators one way (! becomes not, && becomes and), write floats with
  // six decimals and end in a space. The canonical form also drops parentheses and braces, so
  // queries that differ only in grouping marks print alike. The two rows with empty output do not
  // parse: one compares a Void assignment, the other uses =? on a variable never defined.
  const struct {
    const char *query, *asWritten, *canonical;
  } cases[] = {
      {"1 + 2.5", "1 + 2.500000 ", "1 + 2.500000 "},
      {"a: $x = {1} ($x)", "$x = { 1 } ($x) ", "$x = 1 $x "},
      {"$b = true !$b && $b || $b", "$b = true not $b and $b or $b ", "$b = true not $b and $b or $b "},
      {"~ ~1", "~ ~1 ", "~ ~1 "},
      {"if 1 { 2 } else if 3 { 4 }", "if 1 { 2 } else if 3 { 4 } ", "if 1 2 else if 3 4 "},
      {"$s = \"x\" $s ~~ \"a+\"", "$s = \"x\" $s ~~ \"a+\" ", "$s = \"x\" $s ~~ \"a+\" "},
      {"message(currentnode 8001 \"x\" 1)", "message(currentnode 8001 \"x\" 1) ",
       "message(currentnode 8001 \"x\" 1) "},
      {"message(8002 \"x\")", "message(8002 \"x\") ", "message(8002 \"x\") "},
      {"assert(($a = 1) == 1)", "", ""},
      {"$n =? 1", "", ""},
      {"$n = 1 $n =? 2 $n %= 3", "$n = 1 $n =? 2 $n %= 3 ", "$n = 1 $n =? 2 $n %= 3 "},
      {"persistent $p = 1 echo { while $p < 3 { $p += 1 } } str(1 int(\"2\") verbosify(\"v\"))",
       "persistent $p = 1 echo { while $p < 3 { $p += 1 } } str(1 int(\"2\") verbosify(\"v\")) ",
       "persistent $p = 1 echo while $p < 3 $p += 1 str(1 int(\"2\") verbosify(\"v\")) "},
  };
  for (const auto &c : cases) {
    std::string text = c.query;
    // The "a: " label belongs to the table and not to the query language, so it is cut off before
    // parsing.
    if (text.starts_with("a: "))
      text = text.substr(3);
    EXPECT_EQ(canonicalText(text, false), c.asWritten) << c.query;
    EXPECT_EQ(canonicalText(text, true), c.canonical) << c.query;
  }
}

TEST(QueryPrinting, TreeDump) {
  Parsed p = parseText("if $x = 1 { 1 + 2.5 }\n(1)", false);
  ASSERT_FALSE(p.ok);
  // The line breaks are there to test positions: columns start again at 1 on each line, so the if
  // runs from 1:8 to 2:23.
  p = parseText("$x = 1 if $x {\n 1 + 2.5 } else { 2.0 }\n(1)", false);
  ASSERT_TRUE(p.ok);
  std::string out;
  dumpQueryTree(*p.query.root, {false, false, false}, &p.buffer, out);
  // Types flow upwards. 1 is widened by an implicit node to be added to 2.5, both branches are
  // then Floating and so is the if, while the container takes the type of its last expression, the
  // Integral (1).
  EXPECT_EQ(out, "QueryContainer {Integral} <Invalid location>\n"
                 "|-Assign (=) {Void} <<test>:1:1-6>\n"
                 "| |-Identifier ($x, slot=0) {Integral} <<test>:1:1-2>\n"
                 "| `-Integer '1' {Integral} <<test>:1:6>\n"
                 "|-If {Floating} <<test>:1:8-2:23>\n"
                 "| |-Identifier ($x, slot=0) [Condition] {Integral} <<test>:1:11-12>\n"
                 "| |-CompoundExpr [ThenExpr] {Floating} <<test>:1:14-2:10>\n"
                 "| | `-AddOperator {Floating} <<test>:2:2-8>\n"
                 "| |   |-IntegralToFloatingConversion {Floating} <<test>:2:2> (implicit)\n"
                 "| |   | `-Integer '1' {Integral} <<test>:2:2>\n"
                 "| |   `-Floating '2.500000' {Floating} <<test>:2:6-8>\n"
                 "| `-CompoundExpr [ElseExpr] {Floating} <<test>:2:17-23>\n"
                 "|   `-Floating '2.000000' {Floating} <<test>:2:19-21>\n"
                 "`-ParenExpr {Integral} <<test>:3:1-3>\n"
                 "  `-Integer '1' {Integral} <<test>:3:2>\n");
}
