// The query lexer and the Pratt parser that type-checks every expression while it parses,
// its diagnostics (first error only, warnings and notes) and the compiled query it yields.
#pragma once
#include "queries/QueryNode.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

enum class QueryTokenKind : uint32_t {
  And = 0, Assert = 1, BitAnd = 2, BitOr = 3, Child = 4, Colon = 5, Count = 6, Currentnode = 7, Dot = 8,
  Echo = 9, Else = 10, EndOfInput = 11, Assign = 12, EqualEqual = 13, AssignOptional = 14, False = 15,
  FloatingLiteral = 16, Slash = 17, SlashAssign = 18, GreaterEqual = 19, Greater = 20, Identifier = 21,
  If = 22, In = 23, Int = 24, IntegerLiteral = 25, Invalid = 26, LeftBrace = 27, LessEqual = 28, Less = 29,
  LeftParen = 30, Max = 31, Message = 32, Min = 33, Minus = 34, MinusAssign = 35, Not = 36, NotEqual = 37,
  Or = 38, Percent = 40, PercentAssign = 41, Persistent = 42, Plus = 43, PlusAssign = 44, Question = 45,
  RightBrace = 46, RightParen = 47, Star = 48, StarAssign = 49, Str = 50, StringLiteral = 51, Then = 52,
  Tilde = 53, Match = 54, True = 55, Verbosify = 57, While = 58
};

struct QueryToken {
  QueryTokenKind kind = QueryTokenKind::And;
  std::optional<uint64_t> start, end;
  std::string text;
};

struct QueryRange {
  std::optional<uint64_t> begin, end;
};
struct QueryDiagnostic {
  enum Severity : uint32_t { Error = 0, Warning = 1, Note = 2 } severity = Error;
  std::string message;
  std::optional<uint64_t> position;
  std::vector<QueryRange> ranges;
};

struct DeclaredVariable {
  uint32_t slot = 0;
  bool persistent = false;
  bool initialised = false;
  std::string name;
};

/// A parsed query: the shared, immutable tree, its variables and one current value per
/// variable. Copies share the tree and own their values.
struct CompiledQuery {
  std::shared_ptr<const QueryNode> root;
  std::vector<DeclaredVariable> variables;
  std::vector<QueryValue> values;
  /// The option that carries the query, as written (for messages about it at run time).
  std::string optionText;
  /// Whether this copy has reported a "while" stopped at the iteration limit.
  bool loopLimitReported = false;
  bool valid() const { return root != nullptr; }
};

/// Trees deeper than this are refused while parsing.
constexpr unsigned kMaxQueryNesting = 1000;

class LintQueryParser {
public:
  LintQueryParser();
  ~LintQueryParser();

  /// Parses `buffer` (copied in) with "currentnode" of class `currentNodeClass`; true on
  /// success, when `result` takes the tree. The diagnostics stay readable until the next parse.
  bool parseQuery(const QuerySourceBuffer &buffer, CompiledQuery &result, AstNodeClass currentNodeClass);

  /// Canonical form: parentheses leave no node, braces around one expression neither.
  bool dropParentheses = true;
  bool unwrapBraces = true;
  /// Queries of +equery/-equery: no assert, echo, message or persistent; msg builtins allowed.
  bool equery = false;

  const std::vector<QueryDiagnostic> &diagnostics() const { return diagnostics_; }
  const QuerySourceBuffer &sourceBuffer() const { return buffer_; }

  struct Impl;

private:
  std::vector<QueryDiagnostic> diagnostics_;
  QuerySourceBuffer buffer_;
  std::unique_ptr<Impl> impl_;
};

/// The next token of `text` from `index` (advanced past it). Exposed for tests.
QueryToken lexQueryToken(const std::string &text, uint64_t &index);

} // namespace tarvex
