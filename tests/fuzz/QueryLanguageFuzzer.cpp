// Fuzz target: a query text as -astquery and +equery/-equery read it, parsed as written
// and in canonical form, with and without the equery restrictions; the text printed from
// the tree as written must parse again and print the same; every query that parses is
// evaluated without a syntax tree (effects stubbed, loops cut short), echoes included.
#include "FuzzInput.h"

#include "queries/QueryEvaluator.h"

#include <cstdio>
#include <cstdlib>

using namespace tarvex;

namespace {

struct StubEffects : QueryEffects {
  void message(QueryEvalContext &, uint32_t, unsigned, const void *, const std::string &,
               const std::vector<QueryValue> &, const std::vector<std::pair<unsigned, unsigned>> &) override {}
  void assertionFailed(QueryEvalContext &, unsigned, const std::string &) override {}
  void progress(QueryEvalContext &, const std::string &) override {}
  void loopLimitReached(QueryEvalContext &, const CompiledQuery &) override {}
};

/// A few overloaded entries so that calls resolve; their answers are small constants.
void installTestBuiltins() {
  auto type = [](QueryValueKind k) { return QueryType::of(k); };
  const QueryType integral = type(QueryValueKind::Integral), floating = type(QueryValueKind::Floating),
                  string = type(QueryValueKind::String);
  setBuiltinFunctionTable({
      {"f", 1, integral, {integral}, ""},
      {"f", 2, integral, {floating}, ""},
      {"g", 3, string, {integral, floating}, ""},
      {"g", 4, string, {floating, integral}, ""},
      {"h", 5, integral, {QueryType::node(kNamedDeclClass)}, ""},
      {"h", 6, integral, {QueryType::node(kDeclClass)}, ""},
      {"name", 7, string, {QueryType::node(kGenericAstNode)}, ""},
      {"msgNumber", 8, integral, {}, ""},
  });
  setBuiltinImplementation([](uint32_t id, QueryEvalContext &, const std::vector<QueryValue> &) {
    return id == 3 || id == 4 || id == 7 ? QueryValue::ofString("s") : QueryValue::ofIntegral(id);
  });
}

[[noreturn]] void fail(const char *what, const std::string &text) {
  std::fprintf(stderr, "%s:\n%s\n", what, text.c_str());
  std::abort();
}

void evaluate(CompiledQuery &query, bool equery) {
  static StubEffects effects;
  QueryEvalContext context;
  context.effects = &effects;
  context.loopLimit = 64;
  if (equery) {
    (void)evaluateQueryTruth(query, context);
    return;
  }
  AstQueryRegistry registry;
  registry.add(query);
  std::vector<SavedEcho> saved;
  runAstQueries(registry, saved, context);
  context.afterChildren = true;
  resumeAstQueries(saved, context);
}

/// Parses `text` as the options do (current node class by kind of query); false when it fails.
bool parse(const std::string &text, bool equery, bool canonical, CompiledQuery &query, std::string *dump) {
  LintQueryParser parser;
  parser.equery = equery;
  parser.dropParentheses = parser.unwrapBraces = canonical;
  QuerySourceBuffer buffer;
  addQuerySource(buffer, "<fuzz>", text);
  if (!parser.parseQuery(buffer, query, equery ? kStmtClass : kGenericAstNode))
    return false;
  if (dump)
    dumpQueryTree(*query.root, {true, true, false}, &parser.sourceBuffer(), *dump);
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool installed = (installTestBuiltins(), true);
  (void)installed;
  const std::string text = fuzz::inputText(data, size);
  for (bool equery : {false, true}) {
    for (bool canonical : {false, true}) {
      CompiledQuery query;
      std::string dump;
      if (!parse(text, equery, canonical, query, &dump))
        continue;
      if (!canonical) {
        std::string printed, printedAgain;
        printQuerySource(*query.root, printed);
        CompiledQuery reparsed;
        if (!parse(printed, equery, false, reparsed, nullptr))
          fail("printed query does not parse", printed);
        printQuerySource(*reparsed.root, printedAgain);
        if (printedAgain != printed)
          fail("printed query prints differently", printed + "\n---\n" + printedAgain);
      }
      evaluate(query, equery);
    }
  }
  return 0;
}
