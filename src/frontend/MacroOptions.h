// Macro definitions given by options ("-d", "+d", "++d", "-u", "--u").
#pragma once
#include "core/OptionHistory.h"

#include <string>
#include <string_view>
#include <vector>

namespace clang {
class CompilerInstance;
class SourceManager;
} // namespace clang

namespace tarvex {

/// Option kinds of a macro option.
enum MacroOptionKind : int {
  MacroDefine = 1,       // -d
  MacroDefineLocked = 2, // +d
  MacroDefineFixed = 3,  // ++d
  MacroUndefine = 4,     // -u
  MacroUndefineAll = 5,  // --u
};

struct LintMacroDefinition {
  std::string value;
  std::string name;
  int kind = 0;
};

/// The macro options given outside modules, for the modules to come. Kept as a history:
/// an option context stores its `macroDefinitionHistoryLength`, and the definitions in
/// force for it are the active entries among that many records (so option environments
/// keep and restore them). Copied whole with the thread's driver instance.
class LintMacroDefinitionStore {
public:
  OptionHistory<LintMacroDefinition> definitionHistory;

  /// Records a definition given while the first `length` records were in force,
  /// resolved against the last earlier one of the same name: a stronger earlier kind
  /// holds (+d then -d records +d), a redundant or refused undefinition is kept as an
  /// inactive record. A definition that the earlier lock refuses keeps the earlier
  /// value, which is the one the preprocessor keeps.
  void addDefinition(const LintMacroDefinition &definition, size_t length);
  /// The definitions in force after the first `length` records, in the order given.
  std::vector<LintMacroDefinition> definitionsInForce(size_t length) const;

  /// The definition an option is entering into the preprocessor just now (null when
  /// none): the directive that its pseudo-file holds is judged by its kind.
  const LintMacroDefinition *optionBeingRead = nullptr;
};

/// The last definition of `definitions` whose name (cut before its parameter list)
/// is `name`; null when there is none.
const LintMacroDefinition *findLastMacroDefinition(const std::vector<LintMacroDefinition> &definitions,
                                                   std::string_view name);
/// What a `#define` (`isDefine`) or `#undef` of a name whose last stored definition is
/// `last` does: false when the lock of `last` refuses it. `reading` is the option whose
/// pseudo-file holds the directive, null for a directive of the source.
bool macroDirectiveAllowed(const LintMacroDefinition *last, bool isDefine, const LintMacroDefinition *reading);

/// NAME, NAME=VALUE or NAME(PARAMETERS)=VALUE into a record; nothing is trimmed.
void parseMacroDefinition(LintMacroDefinition &out, const std::string &text, int kind);
/// The option kind of a macro option name ("-d", "+d", "++d", "-u", "--u"; upper-case
/// forms alike), 0 for anything else.
int macroDefinitionKind(const std::string &optionName);
/// The option text of a definition: its kind's option ("-d", "+d", "++d", "-u", "--u"),
/// then the name, with "=" and the value for a definition, in double quotes.
std::string macroDefinitionText(const LintMacroDefinition &definition);
/// The ^A dump of a macro-definition history: a heading, then one line per record with
/// its type and, for an applied kind, the definition's option text in parentheses.
std::string netDefineHistoryDump(const OptionHistory<LintMacroDefinition> &history);

/// The macro events of a thread as the ^A debug dump lists them: a reserved slot ("Place
/// Holder") for each macro option given before any module, which the option's directive fills
/// at the module start ("Conditional") or closes when it is refused ("No-op"); each directive
/// of the source, builtin macros included ("Always"); and the records of option environments.
/// Only the dump reads it: the macros in force follow the definitions of the options.
class MacroEventHistory {
public:
  struct Record {
    HistoryRecordType type;
    std::string name; // the macro, for applied records; the environment, for save and restore
  };
  void appendPlaceHolder() { records_.push_back({HistoryPlaceHolder, std::string()}); }
  void appendApplied(std::string macro) { records_.push_back({HistoryAlways, std::move(macro)}); }
  /// A directive of an option's pseudo-file (`HistoryEntry`) or one refused there
  /// (`HistoryInactive`): it takes the first reserved slot, or comes at the end.
  void fillSlot(HistoryRecordType type, std::string macro);
  bool hasPlaceHolder() const;
  void appendEnvironmentRecord(HistoryRecordType type, const std::string &name) {
    records_.push_back({type, name});
  }
  const std::vector<Record> &records() const { return records_; }

private:
  std::vector<Record> records_;
};
/// The ^A dump of the macro-event history: a heading, then one line per record with its type
/// and, for an applied one, the macro's name in parentheses.
std::string macroEventHistoryDump(const MacroEventHistory &history);

/// "#define NAME VALUE\n" or "#undef NAME\n".
std::string macroDirectiveText(const LintMacroDefinition &definition);

/// Enters the directive text as a pseudo-file named `bufferName` at `optionLocation`
/// of the instance's preprocessor, so that it takes effect at that point of the module.
void createOptionMacroBuffer(clang::CompilerInstance &ci, const std::string &directiveText,
                             const std::string &bufferName, unsigned optionLocation);

} // namespace tarvex
