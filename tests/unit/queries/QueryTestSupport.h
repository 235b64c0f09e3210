// Helpers of the query tests: parse a text, evaluate it without a syntax tree, and a
// recording stand-in for the effects.
#pragma once
#include "queries/QueryEvaluator.h"

#include <string>
#include <vector>

namespace tarvex::test {

// The outcome of one parse, kept after the parser itself is gone. The root of query may be
// dereferenced only when ok is true, which canonicalText and evaluateText check first.
struct Parsed {
  bool ok = false;
  CompiledQuery query;
  std::vector<QueryDiagnostic> diagnostics;
  QuerySourceBuffer buffer;
};

inline Parsed parseText(const std::string &text, bool canonical = true, bool equery = false,
                        AstNodeClass currentNodeClass = kGenericAstNode) {
  LintQueryParser parser;
  // One argument sets both switches, so a test gets both rewrites or neither.
  parser.dropParentheses = parser.unwrapBraces = canonical;
  parser.equery = equery;
  QuerySourceBuffer buffer;
  addQuerySource(buffer, "<test>", text);
  Parsed p;
  p.ok = parser.parseQuery(buffer, p.query, currentNodeClass);
  p.diagnostics = parser.diagnostics();
  // Taken from the parser, which ends with this function, and not from the local buffer that was
  // passed in.
  p.buffer = parser.sourceBuffer();
  return p;
}

/// The first error's text, or "" when the parse succeeded.
inline std::string firstError(const std::string &text, bool equery = false) {
  Parsed p = parseText(text, true, equery);
  // Diagnostics of other severities are skipped, so a parse that gave only those still answers "".
  for (const QueryDiagnostic &d : p.diagnostics)
    if (d.severity == QueryDiagnostic::Error)
      return d.message;
  return "";
}

// Prints the parsed tree back as text, or "" when the parse fails. The default for canonical is
// false here, the reverse of parseText.
inline std::string canonicalText(const std::string &text, bool canonical = false) {
  Parsed p = parseText(text, canonical);
  std::string out;
  if (p.ok)
    printQuerySource(*p.query.root, out, false);
  return out;
}

// Turns each callback into one line, in call order. A message numbered 7 with two values reads
// "message 7: text [2]": the count is recorded, not the values.
struct RecordingEffects : QueryEffects {
  std::vector<std::string> lines;
  void message(QueryEvalContext &, uint32_t number, unsigned, const void *, const std::string &text,
               const std::vector<QueryValue> &values, const std::vector<std::pair<unsigned, unsigned>> &) override {
    lines.push_back("message " + std::to_string(number) + ": " + text + " [" + std::to_string(values.size()) + "]");
  }
  void assertionFailed(QueryEvalContext &, unsigned, const std::string &text) override {
    lines.push_back("assert: " + text);
  }
  void progress(QueryEvalContext &, const std::string &text) override { lines.push_back("progress: " + text); }
  void loopLimitReached(QueryEvalContext &, const CompiledQuery &) override { lines.push_back("loop limit"); }
};

/// Evaluates the whole query once and prints its value ("<None>" for no value).
inline std::string evaluateText(const std::string &text, RecordingEffects *effects = nullptr,
                                uint64_t loopLimit = 1000000) {
  Parsed p = parseText(text);
  if (!p.ok)
    return "parse error: " + (p.diagnostics.empty() ? std::string() : p.diagnostics.front().message);
  QueryEvalContext context;
  context.effects = effects;
  context.loopLimit = loopLimit;
  QueryEvalState state;
  // The state points into p, so p has to outlive the evaluation.
  state.query = &p.query;
  QueryValue v = evaluateQueryNode(state, *p.query.root, context);
  // The flag is read after the evaluation, so this line comes after those the query itself
  // recorded.
  if (context.loopLimitReached && effects)
    effects->loopLimitReached(context, p.query);
  return formatQueryValue(v);
}

} // namespace tarvex::test
