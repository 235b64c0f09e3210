// The query syntax tree: one node type whose kind names its class, the source buffer that
// node positions point into, and the two printers (canonical text and tree dump).
#pragma once
#include "queries/BuiltinFunctions.h"
#include "queries/QueryValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pcre2_real_code_8;

namespace tarvex {

enum class QueryNodeKind : uint32_t {
  AddOperator = 0, AndOperator = 2, Assert = 3, Assign = 4, BitAndOperator = 5, Complement = 6,
  BitOrOperator = 7, BuiltinFunctionCall = 8, CompoundExpr = 11, Currentnode = 12, DivideOperator = 14,
  Echo = 15, EqualToOperator = 16, False = 17, Floating = 19, GreaterEqualOperator = 20,
  GreaterThanOperator = 21, Identifier = 22, If = 23, In = 24, Int = 25, Integer = 26,
  IntegralToFloatingConversion = 27, LessEqualOperator = 28, LessThanOperator = 29, Message = 31,
  ModulusOperator = 33, MultiplyOperator = 34, NegateOperator = 35, NotOperator = 36,
  NotEqualOperator = 37, OrOperator = 38, ParenExpr = 39, PatternMatch = 41, Persistent = 42,
  QueryContainer = 43, Str = 44, String = 45, SubtractOperator = 46, True = 47, Verbosify = 48,
  While = 49, WithNode = 50
};

/// The class name the tree dump prints.
const char *queryNodeKindName(QueryNodeKind kind);

/// A compiled regular expression, released with its last holder.
struct CompiledPattern {
  pcre2_real_code_8 *code = nullptr;
  explicit CompiledPattern(pcre2_real_code_8 *c) : code(c) {}
  ~CompiledPattern();
  CompiledPattern(const CompiledPattern &) = delete;
  CompiledPattern &operator=(const CompiledPattern &) = delete;
};

/// One node. Children by kind: two-operand nodes and Assign (lhs, rhs; Assign's lhs is an
/// Identifier), one-operand nodes (operand), CompoundExpr/QueryContainer/Str/
/// BuiltinFunctionCall (the list), If (condition, then, optional else), While (condition,
/// body), Message (location expression, then the parameters).
struct QueryNode {
  explicit QueryNode(QueryNodeKind k) : kind(k) {}
  QueryNodeKind kind;
  std::optional<uint64_t> location, end, begin;
  QueryType type = QueryType::of(QueryValueKind::Boolean);
  bool implicit = false;
  /// Levels of the subtree (a leaf counts one).
  unsigned height = 1;
  std::vector<std::unique_ptr<QueryNode>> children;

  int64_t integer = 0;        // Integer
  double floating = 0;        // Floating
  std::string text;           // String, Identifier name, Assert text, PatternMatch pattern
  uint32_t slot = 0;          // Identifier
  uint32_t assignOperator = 0; // Assign: 0 "=", 1 "+=", 2 "-=", 3 "*=", 4 "/=", 5 "%="
  bool optionalAssign = false; // Assign "=?"
  uint32_t messageNumber = 0; // Message
  std::unique_ptr<BuiltinFunction> function;      // BuiltinFunctionCall
  std::shared_ptr<CompiledPattern> pattern;       // PatternMatch

  QueryNode *child(size_t i) const { return i < children.size() ? children[i].get() : nullptr; }
  /// Appends a child, growing the height.
  void add(std::unique_ptr<QueryNode> c) {
    height = std::max(height, c->height + 1);
    children.push_back(std::move(c));
  }
  bool isAssignment() const { return kind == QueryNodeKind::Assign; }
  const QueryNode *ignoreParens() const;
  const QueryNode *ignoreParensAndBlocks() const;
  bool isBinary() const;
};

struct QuerySource {
  std::string name;
  uint64_t start = 0, firstLine = 0, firstColumn = 0, length = 0, index = 0;
};
struct QueryLine {
  uint64_t start = 0, length = 0;
};
/// Named query texts concatenated into one text; node positions are offsets into it.
struct QuerySourceBuffer {
  std::vector<QuerySource> sources;
  std::vector<QueryLine> lines;
  std::string text;
  uint64_t lineStart = 0, lineLength = 0;
};
/// Adds a text under `name`; none for an empty text.
std::optional<QuerySource> addQuerySource(QuerySourceBuffer &buffer, const std::string &name,
                                          const std::string &text);

struct QueryPosition {
  std::string sourceName = "???";
  uint64_t line = 0, column = 0;
};
QueryPosition resolveQueryPosition(const QuerySourceBuffer &buffer, uint64_t offset);
std::string formatQueryPosition(const QueryPosition &position);

/// Appends the canonical query text of `node`; statements end with a newline when
/// `statementsOnLines`, else with a blank.
void printQuerySource(const QueryNode &node, std::string &out, bool statementsOnLines = true);

struct QueryDumpOptions {
  bool unicode = true, colors = true, compact = false;
};
/// Appends the indented tree dump of `root`.
void dumpQueryTree(const QueryNode &root, const QueryDumpOptions &options, const QuerySourceBuffer *sources,
                   std::string &out);

} // namespace tarvex
