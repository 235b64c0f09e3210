// The goal-directed evaluator of compiled queries, the evaluation state and context, and
// the runners: -astquery queries around every declaration and statement of the first walk
// (with their deferred "echo" blocks) and the queries of +equery/-equery.
#pragma once
#include "queries/QueryParser.h"

#include <memory>
#include <vector>

namespace clang {
class ASTContext;
class CompilerInstance;
} // namespace clang

namespace tarvex {

struct MessageParameters;

/// What a query does to the world outside it: its own messages, failed assertions and
/// progress lines. The analysis installs the real effects; tests and the fuzzer stubs.
class QueryEffects {
public:
  virtual ~QueryEffects() = default;
  /// `location` is the raw location (0: invalid) with its auxiliary pointer; `text` the
  /// assembled text, `values` the kept component values, `ranges` pairs of raw locations.
  virtual void message(struct QueryEvalContext &context, uint32_t number, unsigned location, const void *auxiliary,
                       const std::string &text, const std::vector<QueryValue> &values,
                       const std::vector<std::pair<unsigned, unsigned>> &ranges) = 0;
  virtual void assertionFailed(QueryEvalContext &context, unsigned location, const std::string &text) = 0;
  virtual void progress(QueryEvalContext &context, const std::string &text) = 0;
  /// A "while" of the query stopped at the iteration limit (once per query and thread).
  virtual void loopLimitReached(QueryEvalContext &context, const CompiledQuery &query) = 0;
  /// Whether +typename covers `number` at the raw location (adds the declaration's type).
  virtual bool typeNameWanted(QueryEvalContext &context, uint32_t number, unsigned location) { return false; }
};

/// The facts about the message a +equery/-equery query decides on.
struct QueryMessageInfo {
  uint32_t number = 0;
  unsigned location = 0;
  const MessageParameters *parameters = nullptr;
};

struct QueryEvalContext {
  clang::ASTContext *astContext = nullptr;
  clang::CompilerInstance *compilerInstance = nullptr;
  QueryNodeCategory category = QueryNodeCategory::None;
  const void *node = nullptr;
  bool afterChildren = false;
  const QueryMessageInfo *messageInfo = nullptr;
  QueryEffects *effects = nullptr;
  /// Iterations after which a "while" stops (reported once per query and thread).
  uint64_t loopLimit = 1000000;
  /// Set when a "while" reached the limit during this evaluation.
  bool loopLimitReached = false;
};

struct VariableBinding {
  uint32_t slot = 0;
  QueryValue value;
};
struct EchoFrame {
  const QueryNode *body = nullptr;
  std::vector<VariableBinding> snapshot;
};
struct QueryEvalState {
  CompiledQuery *query = nullptr;
  std::vector<EchoFrame> frames;
};

QueryValue evaluateQueryNode(QueryEvalState &state, const QueryNode &node, QueryEvalContext &context);

/// The -astquery queries of a thread in option order. Copies are deep: every thread
/// evaluates its own values over the shared trees.
class AstQueryRegistry {
public:
  AstQueryRegistry() = default;
  AstQueryRegistry(const AstQueryRegistry &other) { *this = other; }
  AstQueryRegistry &operator=(const AstQueryRegistry &other) {
    if (this != &other) {
      queries_.clear();
      for (const auto &q : other.queries_)
        queries_.push_back(std::make_shared<CompiledQuery>(*q));
    }
    return *this;
  }
  bool empty() const { return queries_.empty(); }
  void add(CompiledQuery query) { queries_.push_back(std::make_shared<CompiledQuery>(std::move(query))); }
  const std::vector<std::shared_ptr<CompiledQuery>> &queries() const { return queries_; }

private:
  std::vector<std::shared_ptr<CompiledQuery>> queries_;
};

struct SavedEcho {
  std::shared_ptr<CompiledQuery> query;
  const QueryNode *body = nullptr;
  std::vector<VariableBinding> snapshot;
};

/// Runs every registered query for the context's current node, saving its echo frames.
void runAstQueries(const AstQueryRegistry &registry, std::vector<SavedEcho> &saved, QueryEvalContext &context);
/// Runs the saved echo bodies after the node's children (context.afterChildren set).
void resumeAstQueries(std::vector<SavedEcho> &saved, QueryEvalContext &context);
void restoreQueryVariables(CompiledQuery &query, const std::vector<VariableBinding> &bindings);
/// Evaluates a query as a whole (no reset of its variables) and answers its truth.
bool evaluateQueryTruth(CompiledQuery &query, QueryEvalContext &context);

} // namespace tarvex

namespace tarvex {

/// A metric named like a builtin query function, evaluated for one entity.
struct MetricQueryResult {
  enum Kind { Error, NoValue, Number, Entity } kind = Error;
  double number = 0;
  /// Kind Entity: the function or record whose metric record stands for the value.
  const clang::Decl *entity = nullptr;
};
/// Compiles `name` as a query under "<metric query>" with `decl` (a function or a record)
/// as the current node and converts its value; Error for other declarations and values,
/// NoValue when the name does not compile.
MetricQueryResult evaluateMetricQuery(const std::string &name, const clang::Decl *decl,
                                      clang::CompilerInstance *compilerInstance, QueryEffects *effects);

} // namespace tarvex
