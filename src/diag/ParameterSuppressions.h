// Parameter suppressions: patterns that switch a message off (the '-' list) or on (the
// '+' list) only when an argument, the file, the text or the code around it matches.
#pragma once
#include "core/MessageNumberSet.h"
#include "core/OptionHistory.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvex {

struct MessageParameters;

enum class ParameterPatternKind : int {
  String = 0,      // estring
  Symbol = 1,      // esym
  Macro = 2,       // emacro
  Call = 3,        // ecall
  Function = 4,    // efunc
  File = 5,        // efile
  Type = 6,        // etype
  Grep = 7,        // egrep
  MacroNextExpr = 8,
  MacroEnclosingExpr = 9,
  MacroNextDecl = 10,
  MacroEnclosingDecl = 11,
  LibraryCall = 12, // elibcall
  Query = 13,       // equery
};

/// The option word of a kind ("esym", ...).
const char *parameterPatternKindWord(ParameterPatternKind kind);

/// A query that decides about a message (+equery, -equery).
class MessageQuery {
public:
  virtual ~MessageQuery() = default;
  /// Whether the query holds for the message about to be issued.
  virtual bool matches(unsigned number, const MessageParameters &params) const = 0;
};

struct ParameterSuppression {
  std::string argumentText; // the option's first argument as written
  std::string pattern;
  MessageNumberSet numbers;
  ParameterPatternKind kind = ParameterPatternKind::Symbol;
  /// The pattern holds no wildcard character: it matches a name only when the two are
  /// equal (set when the record is added to a list).
  bool literalPattern = false;
  /// The compiled query of the query kind (shared by every copy of the record).
  std::shared_ptr<const MessageQuery> query{};
};

/// The '-' and '+' lists in force, each fed by an append-only history. A context keeps the
/// history lengths it was brought up to date with; making it current replays the
/// histories to them.
class ParameterPatterns {
public:
  const std::vector<ParameterSuppression> &suppressing() const { return suppress_; }
  const std::vector<ParameterSuppression> &enabling() const { return enable_; }
  /// Every number some '-' / '+' record of the lists in force names: a message whose
  /// number is in neither needs no record matched against its parameters.
  const MessageNumberSet &suppressingNumbers() const { return suppressNumbers_; }
  const MessageNumberSet &enablingNumbers() const { return enableNumbers_; }
  /// Whether a record of `kind` is in either list.
  bool hasKind(ParameterPatternKind kind) const { return (kinds_ >> unsigned(kind)) & 1u; }
  size_t suppressHistoryLength() const { return suppressionPatternHistory.size(); }
  size_t enableHistoryLength() const { return enablePatternHistory.size(); }

  /// Appends `record` to the '+' (plus) or '-' history unless the list in force already
  /// holds one with equal numbers, pattern and kind; a '-' record first loses `frozen`.
  /// Answers whether a record was added (the caller then replays to the new lengths).
  bool add(ParameterSuppression record, bool plus, const MessageNumberSet &frozen);
  /// Makes the lists hold the entries in force after the first `suppressLength` /
  /// `enableLength` history records.
  void replay(size_t suppressLength, size_t enableLength);
  /// Records an option-environment operation in both histories.
  void appendEnvironmentRecord(HistoryRecordType type, const std::string &name);

  OptionHistory<ParameterSuppression> suppressionPatternHistory, enablePatternHistory;

private:
  std::vector<ParameterSuppression> suppress_, enable_;
  MessageNumberSet suppressNumbers_, enableNumbers_;
  uint32_t kinds_ = 0; // a bit per kind of the records in the lists
  /// The lengths the lists were last rebuilt to (a rebuild to the same lengths gives the
  /// same lists: records never change); npos after a direct change.
  size_t replayedSuppress_ = 0, replayedEnable_ = 0;
};

/// Flags and services the counting reads.
struct ParameterMatchEnvironment {
  bool stringsAsSymbols = true; // flag sn
  bool honorLineDirectives = true; // flag ln
  bool foldFileNameCase = false;   // flag ff
};

/// The number of matches of the records of `list` (whose numbers hold `number`) against
/// one message's parameters. emacro, efunc and the macro-expansion kinds count elsewhere.
int countParameterSuppressions(unsigned number, const std::vector<ParameterSuppression> &list,
                               const MessageParameters &params, const ParameterMatchEnvironment &env);

} // namespace tarvex
