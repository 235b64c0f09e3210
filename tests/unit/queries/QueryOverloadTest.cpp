// Builtin call resolution over a small table of test entries.
#include "QueryTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Turns a name from the test table into a type, trying node classes first and then the basic
// kinds, so a row can be written with plain strings.
QueryType t(const char *name) {
  if (std::optional<AstNodeClass> c = nodeClassByName(name))
    return QueryType::node(*c);
  // The position in this list is cast to QueryValueKind, so the order must follow the enumerators,
  // and the bound of 9 below must follow the length of the list.
  static const char *const kinds[] = {"Boolean", "Integral", "Floating", "String", "ASTNode",
                                      "ASTType", "Location", "Void",     "Empty"};
  for (uint32_t k = 0; k < 9; ++k)
    if (std::string(kinds[k]) == name)
      return QueryType::of(QueryValueKind(k));
  // ADD_FAILURE marks the test as failed but does not leave the function, so a default type is
  // still returned.
  ADD_FAILURE() << name;
  return {};
}

BuiltinFunction entry(const char *name, uint32_t id, const char *result, std::vector<const char *> parameters) {
  BuiltinFunction f{name, id, t(result), {}, ""};
  for (const char *p : parameters)
    f.parameterTypes.push_back(t(p));
  return f;
}

/// Installs the test table and an implementation that answers the id (and the first
/// argument's printed form), restoring the previous table afterwards.
class QueryOverloads : public ::testing::Test {
protected:
  void SetUp() override {
    // The table is shared by the whole process, so the current one is kept before it is replaced.
    saved_ = builtinFunctionTable();
    // The groups each set up one question: f differs in exact type, g ties when both arguments are
    // Integral, h offers a nearer and a farther base class, only can be reached just by
    // converting, and same holds two identical signatures. The ids show which row was taken once a
    // call is evaluated.
    setBuiltinFunctionTable({
        entry("f", 1, "Integral", {"Integral"}),
        entry("f", 2, "Integral", {"Floating"}),
        entry("g", 3, "Integral", {"Integral", "Floating"}),
        entry("g", 4, "Integral", {"Floating", "Integral"}),
        entry("h", 5, "Integral", {"NamedDecl"}),
        entry("h", 6, "Integral", {"Decl"}),
        entry("k", 7, "Integral", {"FunctionDecl"}),
        entry("only", 8, "Integral", {"Floating"}),
        entry("same", 9, "Integral", {"Integral"}),
        entry("same", 10, "Integral", {"Integral"}),
        entry("pair", 11, "String", {"String", "String"}),
        entry("msgText", 12, "String", {}),
        entry("node", 13, "Integral", {"ASTNode"}),
        entry("node", 14, "Integral", {"ASTNode", "Integral"}),
        entry("zero", 15, "Integral", {}),
    });
    setBuiltinImplementation([](uint32_t id, QueryEvalContext &, const std::vector<QueryValue> &arguments) {
      std::string text = std::to_string(id);
      for (const QueryValue &a : arguments)
        text += "," + formatQueryValue(a);
      // The value must have the type the row declares, so only ids 11 and 12, the two String
      // functions, return the text; the others return their id as a number.
      return id == 11 || id == 12 ? QueryValue::ofString(text) : QueryValue::ofIntegral(int64_t(id));
    });
  }
  void TearDown() override {
    setBuiltinFunctionTable(saved_);
    setBuiltinImplementation(nullptr);
  }

  /// The chosen entry's id, or the diagnostics joined by " | ".
  std::string resolve(const std::string &text, AstNodeClass currentNodeClass = kGenericAstNode,
                      bool equery = false) {
    // On success the result is the tree dump of the call, in which the chosen signature can be
    // read; on failure it is the diagnostics in the order they were raised.
    Parsed p = parseText(text, true, equery, currentNodeClass);
    if (!p.ok) {
      std::string out;
      for (const QueryDiagnostic &d : p.diagnostics)
        out += (out.empty() ? "" : " | ") + d.message;
      return out;
    }
    std::string dump;
    // The last child of the root is the query's final expression. Without a buffer the dump cannot
    // work out positions, hence <Invalid location> in the expected texts.
    dumpQueryTree(*p.query.root->children.back(), {false, false, false}, nullptr, dump);
    return dump;
  }

private:
  std::vector<BuiltinFunction> saved_;
};

} // namespace

TEST_F(QueryOverloads, ChoosesByDistance) {
  EXPECT_EQ(resolve("f(1)"), "BuiltinFunctionCall f(Integral) {Integral} <Invalid location>\n"
                             "`-Integer '1' [Arg 1] {Integral} <Invalid location>\n");
  EXPECT_EQ(resolve("f(1.0)"), "BuiltinFunctionCall f(Floating) {Integral} <Invalid location>\n"
                               "`-Floating '1.000000' [Arg 1] {Floating} <Invalid location>\n");
  // No row takes an Integral, so the argument is widened, and the conversion appears as an
  // implicit node in the tree.
  EXPECT_EQ(resolve("only(1)"), "BuiltinFunctionCall only(Floating) {Integral} <Invalid location>\n"
                                "`-IntegralToFloatingConversion [Arg 1] {Floating} <Invalid location> (implicit)\n"
                                "  `-Integer '1' {Integral} <Invalid location>\n");
  // Each candidate fits one argument exactly and needs one conversion for the other, so neither is
  // closer and the call is refused.
  EXPECT_EQ(resolve("g(1 1)"), "ambiguous call to function 'g', viable candidates are: g(Integral, Floating), "
                               "g(Floating, Integral)");
  EXPECT_EQ(resolve("same(1)"), "ambiguous call to function 'same', viable candidates are: same(Integral), "
                                "same(Integral)");
  EXPECT_EQ(resolve("g(1 1.0)"), "BuiltinFunctionCall g(Integral, Floating) {Integral} <Invalid location>\n"
                                 "|-Integer '1' [Arg 1] {Integral} <Invalid location>\n"
                                 "`-Floating '1.000000' [Arg 2] {Floating} <Invalid location>\n");
}

TEST_F(QueryOverloads, NodeClassesAndTheImplicitArgument) {
  const AstNodeClass method = *nodeClassByName("CXXMethodDecl");
  // A method is both a NamedDecl and a Decl. NamedDecl is fewer steps up the class hierarchy, so
  // it wins without the call being ambiguous.
  EXPECT_EQ(resolve("h(currentnode)", method),
            "BuiltinFunctionCall h(NamedDecl) {Integral} <Invalid location>\n"
            "`-Currentnode [Arg 1] {CXXMethodDecl} <Invalid location>\n");
  // A bare name calls the function on the current node, and the dump marks that argument as
  // implicit.
  EXPECT_EQ(resolve("h", method), "BuiltinFunctionCall h(NamedDecl) {Integral} <Invalid location>\n"
                                  "`-Currentnode [Arg 1] {CXXMethodDecl} <Invalid location> (implicit)\n");
  // By default the current node is known only as a generic ASTNode, which is not narrowed to
  // FunctionDecl by itself.
  EXPECT_EQ(resolve("k"), "no viable builtin function for call to 'k' | candidate function 'k(FunctionDecl)' not "
                          "viable: argument type mismatch for argument 1 (ASTNode vs. FunctionDecl)");
  EXPECT_EQ(resolve("k()", *nodeClassByName("FunctionDecl")),
            "BuiltinFunctionCall k(FunctionDecl) {Integral} <Invalid location>\n"
            "`-Currentnode [Arg 1] {FunctionDecl} <Invalid location> (implicit)\n");
  // Written arguments that fit exactly win over the implicit current node.
  EXPECT_EQ(resolve("node(currentnode)"), "BuiltinFunctionCall node(ASTNode) {Integral} <Invalid location>\n"
                                          "`-Currentnode [Arg 1] {ASTNode} <Invalid location>\n");
  // One argument is written but no one-parameter row takes an Integral, so the current node is put
  // in front and the two-parameter row fits.
  EXPECT_EQ(resolve("node(2)"), "BuiltinFunctionCall node(ASTNode, Integral) {Integral} <Invalid location>\n"
                                "|-Currentnode [Arg 1] {ASTNode} <Invalid location> (implicit)\n"
                                "`-Integer '2' [Arg 2] {Integral} <Invalid location>\n");
}

TEST_F(QueryOverloads, FailuresAndForms) {
  // Mismatches are listed per argument, so one candidate appears twice when both of its arguments
  // are wrong.
  EXPECT_EQ(resolve("pair(1 true)"),
            "no viable builtin function for call to 'pair' | candidate function 'pair(String, String)' not viable: "
            "argument type mismatch for argument 1 (Integral vs. String) | candidate function 'pair(String, "
            "String)' not viable: argument type mismatch for argument 2 (Boolean vs. String)");
  EXPECT_EQ(resolve("f(1 2)"), "no viable builtin function for call to 'f' | candidate function 'f(Integral)' not "
                               "viable: incorrect number of arguments | candidate function 'f(Floating)' not "
                               "viable: incorrect number of arguments");
  // A syntax error among the arguments is reported on its own, before any candidate is weighed.
  EXPECT_EQ(resolve("f(1 +)"), "unexpected token: ')'");
  EXPECT_EQ(resolve("msgText"), "builtin function 'msgText' may not be used in a -astquery option");
  EXPECT_EQ(resolve("\"a\".msgText"), "builtin function 'msgText' may not be used in a -astquery option");
  // The same name resolves once the equery flag is set, so the refusal depends on the kind of
  // option.
  EXPECT_EQ(resolve("msgText", kStmtClass, true), "BuiltinFunctionCall msgText() {String} <Invalid location>\n");
  // The member form passes the receiver first; arguments have no separator.
  EXPECT_EQ(resolve("\"a\".pair(\"b\")"), "BuiltinFunctionCall pair(String, String) {String} <Invalid location>\n"
                                          "|-String \"a\" [Arg 1] {String} <Invalid location>\n"
                                          "`-String \"b\" [Arg 2] {String} <Invalid location>\n");
  EXPECT_EQ(evaluateText("\"a\".pair(\"b\")"), "11,a,b");
  // f(1.5) picks id 2 and f(2) picks id 1, which add up to 3.
  EXPECT_EQ(evaluateText("f(1.5) + f(2)"), "3");
  // A variable hides a builtin of its name; an argument without value calls nothing.
  EXPECT_EQ(evaluateText("$s = \"a\" $t = $s ~~ \"z\" pair($t \"b\")"), "<None>");
  EXPECT_EQ(firstError("$f = 1 $f.f"), "");
  // zero names a known function, so it is read as a call that cannot be assigned to; an unknown
  // name there is told to begin with '$' instead.
  EXPECT_EQ(evaluateText("zero = 1"), "parse error: left operand to assignment operator must be an identifier");
  // Without parameters no current node is added, and both spellings call id 15, giving 30.
  EXPECT_EQ(evaluateText("zero() + zero"), "30");
}
