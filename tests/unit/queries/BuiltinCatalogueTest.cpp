// The catalogue of builtin functions as a whole: table order and ids, the listing, the
// LaTeX reference, the dispatch frame, and the location, string, conversion and message
// builtins that need no particular declaration.
#include "BuiltinTestSupport.h"

#include "diag/MessageParameters.h"
#include "queries/BuiltinFunctions.h"

#include <map>
#include <set>
#include <sstream>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Scans for the id instead of indexing with it, because an id is not a table position: id 4 sits
// at index 3 and id 3 at index 4. The result points at the table's own entry, so don't hold it
// across a call to setBuiltinFunctionTable. An id without an entry gives null.
const BuiltinFunction *entryOf(uint32_t id) {
  for (const BuiltinFunction &f : builtinFunctionTable())
    if (f.id == id)
      return &f;
  return nullptr;
}

// Gives back the leading lines with a newline after each, even where the last line of the text had
// none. A text with fewer lines than asked for comes back short, without an error.
std::string firstLines(const std::string &text, unsigned count) {
  std::istringstream in(text);
  std::string line, out;
  // The count is tested before it drops, so a count of 4 reads four lines and a count of 0 reads
  // nothing. It wraps below zero on the way out, which is harmless as it is not used again.
  while (count-- && std::getline(in, line))
    out += line + "\n";
  return out;
}

TEST(BuiltinCatalogue, TableOrderIdsAndNames) {
  const std::vector<BuiltinFunction> &table = builtinFunctionTable();
  // Must stop the test on failure: the loop over the expected head indexes the table without a
  // bounds check.
  ASSERT_GE(table.size(), 5u);
  // Pairs are listed by table position, with the id beside each name. The swapped 4 and 3 are
  // intended: they pin that table order is kept separately from id order.
  const std::pair<const char *, uint32_t> head[] = {
      {"Location", 0}, {"getLocation", 1}, {"isLibraryRegion", 2}, {"isMacroLocation", 4}, {"isMainFile", 3}};
  for (size_t i = 0; i < std::size(head); ++i) {
    EXPECT_EQ(table[i].name, head[i].first);
    EXPECT_EQ(table[i].id, head[i].second);
  }
  // The last position also carries the highest id, so appending a builtin means changing this
  // pair, the 843 limit below and the totals in Counts.
  EXPECT_EQ(table.back().name, "threadID");
  EXPECT_EQ(table.back().id, 842u);
  // Every id once; first parameter type and name together identify an entry.
  std::set<uint32_t> ids;
  std::set<std::string> keys;
  for (const BuiltinFunction &f : table) {
    // Ids below 843 without repeats, together with the 843 entries asserted in Counts, leave no
    // gap between 0 and 842.
    EXPECT_LT(f.id, 843u) << f.name;
    EXPECT_TRUE(ids.insert(f.id).second) << f.id;
    // Builds keys such as "ASTNode_getLocation", or "None_threadID" for an entry without
    // parameters. Several entries may share a name, as the seven getBody entries do, but they must
    // then differ in their first parameter type; a difference in the second parameter alone would
    // collide here.
    std::string key = (f.parameterTypes.empty() ? "None" : queryTypeName(f.parameterTypes[0])) + "_" + f.name;
    EXPECT_TRUE(keys.insert(key).second) << key;
    EXPECT_LE(f.parameterTypes.size(), 2u) << f.name;
  }
}

/// The whole catalogue: its entries in table order, names, result and argument kinds.
TEST(BuiltinCatalogue, Counts) {
  const std::vector<BuiltinFunction> &table = builtinFunctionTable();
  // A wrong size ends the test at once, since the tallies below would then all be off and say
  // little about the cause.
  ASSERT_EQ(table.size(), 843u);
  // Table order by id, as ranges "first-last" or single ids.
  const char *order = "0-2 4 3 6-8 5 9-187 189 188 190-297 308-309 298-307 310-383 394-401 384-393 402-416 435-437 "
                      "417-434 438-474 632 631 478 480-484 487-489 491 497 501-503 511 535-537 541 546 554 567-568 580 "
                      "475-477 479 485-486 490 492-496 498-500 504-510 512-534 538-540 542-545 547-553 555-566 "
                      "569-579 581-584 592 596-597 595 593 628 585 611 613 610 586-587 603 618 620 600 612 602 601 "
                      "615 622 599 598 624 617 616 626-627 619 621 604 609 606 625 608 607 623 605 614 591 594 "
                      "588-590 630 629 633-691 693 692 694-761 763 762 764-799 801 800 802-805 807 806 808-819 821 "
                      "820 822-831 833 832 834-842";
  // Expands the compact order into single ids: "6-8" becomes 6, 7, 8 and "5" becomes just 5.
  std::vector<uint32_t> expected;
  std::istringstream in(order);
  std::string range;
  while (in >> range) {
    size_t dash = range.find('-');
    // Without a dash, find returns npos; substr(0, npos) then takes the whole word, and last falls
    // back to first so that the loop below still runs once.
    uint32_t first = std::stoul(range.substr(0, dash)), last = dash == std::string::npos ? first : std::stoul(range.substr(dash + 1));
    for (uint32_t id = first; id <= last; ++id)
      expected.push_back(id);
  }
  std::vector<uint32_t> ids;
  for (const BuiltinFunction &f : table)
    ids.push_back(f.id);
  // Compares whole sequences, so an entry that merely moved fails here even though the counts
  // below would not notice it.
  EXPECT_EQ(ids, expected);

  std::map<std::string, unsigned> names;
  // The tallies work at two levels of detail. Results and argument kinds go by value kind, so a
  // CXXRecordDecl counts as ASTNode; second arguments go by full type name and keep the node class
  // apart.
  std::map<std::string, unsigned> results, argumentCounts, argumentKinds, secondArguments;
  unsigned withoutText = 0, dashed = 0;
  auto kindName = [](const QueryType &t) { return std::string(valueKindName(t.kind)); };
  for (const BuiltinFunction &f : table) {
    ++names[f.name];
    ++results[kindName(f.resultType)];
    ++argumentCounts[std::to_string(f.parameterTypes.size())];
    for (const QueryType &t : f.parameterTypes)
      ++argumentKinds[kindName(t)];
    if (f.parameterTypes.size() == 2)
      ++secondArguments[queryTypeName(f.parameterTypes[1])];
    // Adds the truth value as 0 or 1.
    withoutText += f.reference.empty();
    // Emptiness is tested first because the next operand reads the first character. A leading dash
    // marks a text that the LaTeX reference leaves out, as LatexReference shows with its "delta"
    // entry.
    dashed += !f.reference.empty() && f.reference[0] == '-';
  }
  // Counts names that have more than one entry, and the entries behind them. The totals must
  // agree: 770 names less 50 shared leaves 720 single ones, and 720 plus 123 is the 843 entries.
  unsigned shared = 0, sharedEntries = 0;
  for (const auto &[name, count] : names)
    if (count > 1) {
      ++shared;
      sharedEntries += count;
    }
  EXPECT_EQ(names.size(), 770u);
  EXPECT_EQ(shared, 50u);
  EXPECT_EQ(sharedEntries, 123u);
  // Indexing the map inserts a missing name with count 0, so the size of the map has to be checked
  // before these lookups.
  EXPECT_EQ(names["getBody"], 7u);
  EXPECT_EQ(names["getCond"], 6u);
  EXPECT_EQ(names["getInit"], 5u);
  EXPECT_EQ(names["getBase"], 3u);
  EXPECT_EQ(names["threadID"], 1u);
  // getMaxAlignment yields a number: Integral, not String.
  EXPECT_EQ(results, (std::map<std::string, unsigned>{{"ASTNode", 300}, {"ASTType", 66}, {"Boolean", 402},
                                                       {"Floating", 2}, {"Integral", 42}, {"Location", 11}, {"String", 20}}));
  // These totals depend on each other: 781 entries with one argument and 21 with two make 823
  // arguments, which is the sum of the argument kinds below, and the second arguments add up to
  // 21. A new builtin usually changes several of them together.
  EXPECT_EQ(argumentCounts, (std::map<std::string, unsigned>{{"0", 41}, {"1", 781}, {"2", 21}}));
  EXPECT_EQ(argumentKinds, (std::map<std::string, unsigned>{{"ASTNode", 668}, {"ASTType", 120}, {"Boolean", 1},
                                                             {"Integral", 20}, {"Location", 6}, {"String", 8}}));
  EXPECT_EQ(secondArguments, (std::map<std::string, unsigned>{{"ASTType", 2}, {"Boolean", 1}, {"CXXRecordDecl", 3},
                                                                {"Integral", 13}, {"String", 2}}));
  EXPECT_EQ(withoutText, 43u);
  EXPECT_EQ(dashed, 3u);
}

TEST(BuiltinCatalogue, EntriesAsDeclared) {
  // id, signature, result, whether there is a reference text
  const std::tuple<uint32_t, const char *, const char *, bool> rows[] = {
      {0, "Location()", "Location", false},
      {1, "getLocation(ASTNode)", "Location", true},
      {5, "startsWith(String, String)", "Boolean", true},
      {11, "ASTNode(ASTNode)", "ASTNode", false},
      {12, "AccessSpecDecl(ASTNode)", "AccessSpecDecl", true},
      {144, "UserDefinedLiteral(ASTNode)", "UserDefinedLiteral", true},
      {156, "getMaxAlignment(Decl)", "Integral", true},
      {204, "getOverriddenMethod(CXXMethodDecl, Integral)", "CXXMethodDecl", true},
      {223, "getBase(CXXRecordDecl, Integral)", "ASTType", true},
      {394, "getAliasedNamespace(NamespaceAliasDecl)", "NamedDecl", false},
      {436, "getMessage(StaticAssertDecl)", "StringLiteral", true},
      {441, "getNominatedNamespaceAsWritten(UsingDirectiveDecl)", "NamedDecl", false},
      {474, "mightBeUsableInConstantExpressions(VarDecl)", "Boolean", false},
      {839, "msgStringParam(Integral)", "String", true},
      {840, "msgSymbolParam(Integral)", "NamedDecl", true},
      {842, "threadID()", "Integral", true},
  };
  // Rows are found by id, not by position, so reordering the table does not disturb this test.
  for (const auto &[id, signature, result, text] : rows) {
    const BuiltinFunction *f = entryOf(id);
    // Ends the test before the null entry would be dereferenced.
    ASSERT_NE(f, nullptr) << id;
    EXPECT_EQ(formatBuiltinSignature(*f), signature);
    EXPECT_EQ(queryTypeName(f->resultType), result) << signature;
    EXPECT_EQ(!f->reference.empty(), text) << signature;
  }
  // The article follows the class name, "an" before AccessSpecDecl and "a" before BindingDecl, in
  // both places where the text uses it. One class of each sort is compared in full.
  EXPECT_EQ(entryOf(12)->reference, "If the provided AST node is convertible to an `AccessSpecDecl`, returns the node as "
                                    "an `AccessSpecDecl`, otherwise returns `None`.");
  EXPECT_EQ(entryOf(13)->reference, "If the provided AST node is convertible to a `BindingDecl`, returns the node as a "
                                    "`BindingDecl`, otherwise returns `None`.");
  EXPECT_EQ(entryOf(842)->reference,
            "Returns the numeric value of the running thread where `0` is the main thread (outside of a module) and a "
            "value of `n` represents the thread processing the `n`th source module.");
  EXPECT_TRUE(isBuiltinFunctionName("getLocation"));
  // Name lookup is case-sensitive.
  EXPECT_FALSE(isBuiltinFunctionName("getlocation"));
  EXPECT_TRUE(isMessageOnlyBuiltin("msgNumber"));
  // "ms" is one character short of the prefix and "Msg" has the wrong case; neither may count as a
  // message builtin.
  EXPECT_FALSE(isMessageOnlyBuiltin("ms"));
  EXPECT_FALSE(isMessageOnlyBuiltin("Msg"));
}

TEST(BuiltinCatalogue, Listing) {
  EXPECT_EQ(firstLines(dumpBuiltinFunctionList(), 4), "Location() -> Location\n"
                                                      "getLocation(ASTNode) -> Location\n"
                                                      "isLibraryRegion(Location) -> Boolean\n"
                                                      "isMacroLocation(Location) -> Boolean\n");
  const std::string listing = dumpBuiltinFunctionList();
  // The last entry ends in a newline too, so the number of newlines equals the number of entries.
  EXPECT_EQ(size_t(std::count(listing.begin(), listing.end(), '\n')), builtinFunctionTable().size());
  // The tail is 24 characters long, counting both newlines. The leading one proves that threadID()
  // starts its own line.
  EXPECT_EQ(listing.substr(listing.size() - 24), "\nthreadID() -> Integral\n");
}

/// A small table of its own for the reference: order, sections, markup and left-out entries.
TEST(BuiltinCatalogue, LatexReference) {
  // The table is shared by the tests in this process, so a copy is kept to put back once the small
  // one has been used.
  std::vector<BuiltinFunction> saved = builtinFunctionTable();
  // Turns a short name into a query type. A capitalised name other than the three value kinds is
  // taken as a node class, and the lookup is dereferenced unchecked, so it must be a known class.
  // Whatever remains that is neither Integral nor Boolean becomes String.
  auto t = [](const char *name) { return name[0] >= 'A' && name[0] <= 'Z' && std::string(name) != "Integral" && std::string(name) != "Boolean" && std::string(name) != "String"
                                             ? QueryType::node(*nodeClassByName(name))
                                             : (std::string(name) == "Integral" ? QueryType::of(QueryValueKind::Integral)
                                                : std::string(name) == "Boolean" ? QueryType::of(QueryValueKind::Boolean)
                                                                                 : QueryType::of(QueryValueKind::String)); };
  // The entries are deliberately unsorted so that the writer has to order them itself. "gamma" has
  // no text and "delta" starts with a dash; both must be absent from the output.
  setBuiltinFunctionTable({
      {"zeta", 1, t("Boolean"), {t("Expr")}, "Returns *x* for `y`."},
      {"alpha", 2, t("Integral"), {t("Decl"), t("Integral")}, "Counts a_b & 50% {braces}."},
      {"beta", 3, t("String"), {}, "A `` backtick."},
      {"gamma", 4, t("Boolean"), {t("Expr")}, ""},
      {"delta", 5, t("Boolean"), {t("Expr")}, "-left out"},
      {"first", 6, t("Boolean"), {t("Integral")}, "Non-member."},
      {"aardvark", 7, t("Boolean"), {t("Decl")}, "First of Decl."},
  });
  const std::string latex = writeBuiltinFunctionReferenceLatex();
  // Restored before the comparison, so that the small table is gone whatever the comparison finds.
  setBuiltinFunctionTable(saved);
  // Sections go by first parameter: no parameter or a plain value such as Integral lands under
  // non-member functions, and node classes follow by name. Entries inside a section are sorted by
  // name, which puts aardvark before alpha. Doubled backticks become one literal backtick, single
  // ones become \texttt, stars become \textit, and the characters special to LaTeX are escaped.
  // Parameters are separated by a space here, not by the comma used in the listing.
  EXPECT_EQ(latex, "\\subsubsection{Non-member functions}\n"
                   "{\\small\\texttt{\\textbf{beta} () $\\Rightarrow$ \\textit{String}}}\n"
                   "\\begin{adjustwidth}{1cm}{}{\\footnotesize A ` backtick.}\\end{adjustwidth}\n"
                   "{\\small\\texttt{\\textbf{first} (\\textit{Integral}) $\\Rightarrow$ \\textit{Boolean}}}\n"
                   "\\begin{adjustwidth}{1cm}{}{\\footnotesize Non-member.}\\end{adjustwidth}\n"
                   "\\subsubsection{Decl functions}\n"
                   "{\\small\\texttt{\\textbf{aardvark} (\\textit{Decl}) $\\Rightarrow$ \\textit{Boolean}}}\n"
                   "\\begin{adjustwidth}{1cm}{}{\\footnotesize First of Decl.}\\end{adjustwidth}\n"
                   "{\\small\\texttt{\\textbf{alpha} (\\textit{Decl} \\textit{Integral}) $\\Rightarrow$ \\textit{Integral}}}\n"
                   "\\begin{adjustwidth}{1cm}{}{\\footnotesize Counts a\\_b \\& 50\\% \\{braces\\}.}\\end{adjustwidth}\n"
                   "\\subsubsection{Expr functions}\n"
                   "{\\small\\texttt{\\textbf{zeta} (\\textit{Expr}) $\\Rightarrow$ \\textit{Boolean}}}\n"
                   "\\begin{adjustwidth}{1cm}{}{\\footnotesize Returns \\textit{x} for \\texttt{y}.}\\end{adjustwidth}\n");
}

TEST(BuiltinCatalogue, DispatchFrame) {
  QueryEvalContext context;
  // Id 0 is a real entry whose answer is empty, 843 is one past the last id, and -1 wraps to the
  // largest 32-bit value. The unknown ids must give an empty value too, not read outside the
  // table.
  for (uint32_t id : {0u, 843u, uint32_t(-1)})
    EXPECT_FALSE(callBuiltinFunction(id, context, {}).hasPayload) << id;
  // Location() is an Empty Location; the string builtins need no unit.
  const std::pair<const char *, const char *> cases[] = {
      {"Location()", "<None>"},
      {"startsWith(\"abc\" \"ab\")", "true"},
      {"startsWith(\"abc\" \"\")", "true"},
      {"startsWith(\"ab\" \"abc\")", "false"},
      {"startsWith(\"Word\" \"word\")", "false"},
      {"endsWith(\"abc\" \"bc\")", "true"},
      {"endsWith(\"abc\" \"\")", "true"},
      {"length(\"\")", "0"},
      {"length(\"h\xc3\xa9llo\")", "6"},
      {"upperCase(\"h\xc3\xa9llo\")", "H\xc3\xa9LLO"},
      {"lowerCase(\"MiXeD 1\")", "mixed 1"},
      {"strftime(\"\")", ""},
      {"strftime(\"%Q\")", "%Q"},
      {"strftime(\"%Ek\")", "%Ek"},
      {"strftime(\"50%\")", "50%"},
      {"length(strftime(\"%Y-%m-%d\"))", "10"},
      {"strftime(\"%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y"
       "%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y\")",
       "<None>"},
      {"isMacroLocation(Location())", "<None>"},
  };
  // The str() wrapper turns any result into text, so numbers, booleans and None compare the same
  // way. Strings are handled as bytes: the accented letter takes two in UTF-8, so the length is 6,
  // and upperCase leaves it alone. Unknown strftime conversions come back as written, while a
  // result that grows too long gives None instead of a truncated text.
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(evaluateText(std::string("str(") + text + ")"), expected) << text;
  // The refusal comes from the parser, so the expression is never evaluated.
  EXPECT_EQ(evaluateText("msgNumber()"), "parse error: builtin function 'msgNumber' may not be used in a -astquery option");
}

TEST(BuiltinCatalogue, MessageBuiltins) {
  // Declared first because the parameters below hold a declaration and a type that belong to this
  // unit.
  BuiltinUnit unit("int x;", "c");
  MessageParameters parameters;
  // The empty second string is there to tell an empty parameter, with length 0, from an absent
  // one, which gives None.
  parameters.strings = {"first", ""};
  // A null symbol still counts towards msgNumSymbolParams, but asking for it gives None.
  parameters.symbols = {llvm::cast<clang::NamedDecl>(unit.decl("x")), nullptr};
  parameters.types = {unit.context().IntTy.withConst()};
  QueryMessageInfo info;
  // The largest unsigned 32-bit number has to print as it is; passing through a signed 32-bit
  // value would turn it into -1.
  info.number = 4294967295u;
  // Zero is an invalid location but still a present one, so it prints as invalid and not as None.
  info.location = 0;
  // Only the address is stored, so the parameters must outlive the evaluations below.
  info.parameters = &parameters;
  const std::pair<const char *, const char *> cases[] = {
      {"msgNumber()", "4294967295"},
      {"msgLocation()", "<Invalid Location>"},
      {"msgNumStringParams()", "2"},
      {"msgNumSymbolParams()", "2"},
      {"msgNumTypeParams()", "1"},
      {"msgStringParam(1)", "first"},
      {"length(msgStringParam(2))", "0"},
      {"msgStringParam(0)", "<None>"},
      {"msgStringParam(-1)", "<None>"},
      {"msgStringParam(3)", "<None>"},
      {"msgSymbolParam(1)", "x"},
      {"msgSymbolParam(2)", "<None>"},
      {"msgTypeParam(1)", "const int"},
      {"msgTypeParam(2)", "<None>"},
  };
  // Parameter numbers start at 1. With two strings, 1 and 2 answer, while 0, -1 and 3 give None.
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(unit.eval(unit.decl("x"), text, &info), expected) << text;
  // No message: Empty, the counts too.
  QueryEvalContext context;
  // Dispatch takes an id, so the name is first looked up in the table.
  for (const char *name : {"msgNumber", "msgNumStringParams", "msgLocation"}) {
    uint32_t id = 0;
    for (const BuiltinFunction &f : builtinFunctionTable())
      if (f.name == name)
        id = f.id;
    EXPECT_FALSE(callBuiltinFunction(id, context, {}).hasPayload) << name;
  }
}

TEST(BuiltinCatalogue, LocationsAndConversions) {
  // Line and column numbers below depend on this layout: v is the fifth character of the third
  // line. Its initializer comes from a macro but its name does not, so its location is not a macro
  // location.
  BuiltinUnit unit("#define ZERO 0\n"
                   "struct S { S(); void f(); operator int(); };\n"
                   "int v = ZERO;\n"
                   "static_assert(true, \"m\");\n",
                   "c++");
  // A conversion succeeds for the node's own class and for its base classes, so S passes as
  // TagDecl and Decl, and f as FunctionDecl. A sibling class or another node family gives None,
  // not an error.
  const std::vector<BuiltinCase> cases = {
      {"v", "isMainFile(getLocation(currentnode))", "true"},
      {"v", "isMacroLocation(getLocation(currentnode))", "false"},
      {"v", "getSpellingLineNumber(getLocation(currentnode))", "3"},
      {"v", "getSpellingColumnNumber(getLocation(currentnode))", "5"},
      {"v", "isMainFile(Location())", "<None>"},
      {"S", "CXXRecordDecl(currentnode)", "S"},
      {"S", "TagDecl(currentnode)", "S"},
      {"S", "EnumDecl(currentnode)", "<None>"},
      {"S", "Stmt(currentnode)", "<None>"},
      {"S", "Decl(currentnode)", "S"},
      {"S", "ASTNode(currentnode)", "S"},
      {"f", "CXXMethodDecl(currentnode)", "S::f"},
      {"f", "FunctionDecl(currentnode)", "S::f"},
      {"f", "CXXConstructorDecl(currentnode)", "<None>"},
      {"S", "CXXConstructorDecl(currentnode)", "<None>"},
      {"v", "VarDecl(currentnode)", "v"},
      {"v", "ParmVarDecl(currentnode)", "<None>"},
  };
  expectCases(unit, cases);
}

} // namespace
