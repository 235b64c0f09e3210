// Fuzz target: a query text as -astquery and +equery/-equery read it, parsed as written
// and in canonical form, with and without the equery restrictions; the text printed from
// the tree as written must parse again and print the same; every query that parses is
// evaluated without a syntax tree (effects stubbed, loops cut short), echoes included.
// Built with the real builtin functions (TARVEX_FUZZ_BUILTINS), the text is also parsed
// against the catalogue and evaluated at every node of two fixed units, as -astquery and
// as -equery deciding about a message with parameters.
#include "FuzzInput.h"
#if TARVEX_FUZZ_BUILTINS
#include "QueryBuiltinUnits.h"

#include "diag/MessageParameters.h"

#include "clang/AST/ASTContext.h"
#include "clang/Frontend/ASTUnit.h"
#endif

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
QueryValue testImplementation(uint32_t id, QueryEvalContext &, const std::vector<QueryValue> &) {
  return id == 3 || id == 4 || id == 7 ? QueryValue::ofString("s") : QueryValue::ofIntegral(id);
}
std::vector<BuiltinFunction> testBuiltins() {
  auto type = [](QueryValueKind k) { return QueryType::of(k); };
  const QueryType integral = type(QueryValueKind::Integral), floating = type(QueryValueKind::Floating),
                  string = type(QueryValueKind::String);
  return {
      {"f", 1, integral, {integral}, ""},
      {"f", 2, integral, {floating}, ""},
      {"g", 3, string, {integral, floating}, ""},
      {"g", 4, string, {floating, integral}, ""},
      {"h", 5, integral, {QueryType::node(kNamedDeclClass)}, ""},
      {"h", 6, integral, {QueryType::node(kDeclClass)}, ""},
      {"name", 7, string, {QueryType::node(kGenericAstNode)}, ""},
      {"msgNumber", 8, integral, {}, ""},
  };
}
void installTestBuiltins() {
  setBuiltinFunctionTable(testBuiltins());
  setBuiltinImplementation(testImplementation);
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

#if TARVEX_FUZZ_BUILTINS
/// The catalogue's entries without their reference texts, which parsing does not read.
const std::vector<BuiltinFunction> &catalogueBuiltins() {
  static const std::vector<BuiltinFunction> entries = [] {
    std::vector<BuiltinFunction> table = builtinFunctionTable();
    for (BuiltinFunction &f : table)
      f.reference.clear();
    return table;
  }();
  return entries;
}

/// The query at every node of both units: as -astquery (echo bodies resumed after the
/// node), and as -equery about a message at the node with one parameter of each kind.
void evaluateAtEveryNode(const std::string &text, bool equery) {
  CompiledQuery query;
  if (!parse(text, equery, false, query, nullptr))
    return;
  static StubEffects effects;
  AstQueryRegistry registry;
  if (!equery)
    registry.add(query);
  for (const fuzz::FixedUnit &unit : fuzz::fixedUnits()) {
    clang::ASTContext &ast = unit.ast->getASTContext();
    MessageParameters parameters;
    parameters.strings = {"first", ""};
    parameters.types = {ast.IntTy, ast.getPointerType(ast.CharTy)};
    for (const auto &[category, node] : unit.nodes)
      if (category == QueryNodeCategory::Decl)
        if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(static_cast<const clang::Decl *>(node))) {
          parameters.symbols.push_back(named);
          break;
        }
    for (const auto &[category, node] : unit.nodes) {
      QueryEvalContext context;
      context.astContext = &ast;
      context.category = category;
      context.node = node;
      context.effects = &effects;
      context.loopLimit = 64;
      if (equery) {
        QueryMessageInfo message;
        message.number = 9999;
        message.parameters = &parameters;
        context.messageInfo = &message;
        (void)evaluateQueryTruth(query, context);
        continue;
      }
      std::vector<SavedEcho> saved;
      runAstQueries(registry, saved, context);
      context.afterChildren = true;
      resumeAstQueries(saved, context);
    }
  }
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text = fuzz::inputText(data, size);
#if TARVEX_FUZZ_BUILTINS
  setBuiltinFunctionTable(catalogueBuiltins());
  setBuiltinImplementation(nullptr);
  for (bool equery : {false, true})
    evaluateAtEveryNode(text, equery);
#endif
  installTestBuiltins();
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
