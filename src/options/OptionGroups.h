// Small option groups of the option record: value-tracking limits, the stack report,
// translation limits, thread-library names and lock-state rules, MISRA interpretations,
// compiler adaptation and size thresholds. Plain values, copied with their context; the
// parsers answer the detail of message 72 (empty when the text was accepted).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvex {

/// -vt_depth, -vt_passes (-vtpasses, -passes), -specific_climit, -stop-at-walk.
struct LintValueTrackingOptions {
  int32_t depth = 1;
  int32_t passes = 1;
  int32_t specificCallLimit = 0;
  int32_t stopAtWalk = 0;
  /// The section of the options dump.
  std::string print() const;
};

/// Reads a value-tracking count: a whole decimal number, not negative (an empty text
/// is 0). False when refused.
bool parseValueTrackingCount(const std::string &text, int32_t &value);
/// Reads a parsing limit: a whole decimal number within the range of long, not
/// negative (an empty text is 0), truncated to 32 bits. False when refused.
bool parseParsingLimit(const std::string &text, uint32_t &value);
/// Reads a whole decimal number, optionally signed, within 32 bits. False when refused
/// (empty text, other characters, out of range).
bool parseDecimalInteger(const std::string &text, int32_t &value);
/// The detail of message 72 for a number `parseDecimalInteger` refuses.
inline constexpr const char *kExpectedIntegerDetail = "expected an integer";

/// -stack and +stack: the stack-usage report.
struct LintStackOptions {
  std::string reportFile;
  int32_t callOverhead = 8;
  int32_t externalStack = 32;
  std::map<std::string, int32_t> functionStack;
  bool stackReportEnabled = false;
};

/// One sub-option (name=value or name(arguments)) as the option-string parser split it.
struct SubOption {
  std::string name;
  std::vector<std::string> arguments;
};
/// A refused sub-option: its name and the error text.
struct SubOptionError {
  std::string subOption;
  std::string text;
};
/// Applies the sub-options in order; each refused one adds its error to `errors` and the
/// next one is still applied.
void applyStackSubOptions(LintStackOptions &stack, const std::vector<SubOption> &subOptions,
                          std::vector<SubOptionError> &errors);

/// The translation limits the analysed code may rely on, 40 for C and 40 for C++; -1 is
/// "the built-in default of the module's language level".
class LanguageLimits {
public:
  static constexpr int kCount = 40;
  LanguageLimits() { values_.fill(-1); }
  /// Language codes: 0 C90, 1 C99 and later, 2 C++.
  int32_t limit(int languageCode, int index) const;
  void set(bool forCpp, int index, int32_t value);
  bool operator==(const LanguageLimits &) const = default;

private:
  std::array<int32_t, 2 * kCount> values_;
};
/// The index of a limit name, kCount when there is no such limit (case counts).
int languageLimitIndex(const std::string &key);
/// The description of a limit; "unknown limit" outside 0..39.
const char *languageLimitDescription(int index);

/// -lang_limit(language, name, value): checks and stores; answers the detail of a refusal.
std::string applyLanguageLimit(LanguageLimits &limits, const std::string &language,
                               const std::string &name, const std::string &value);

/// Rules for the lock state after a statement whose paths end in different lock states.
struct LockStateRule {
  int64_t value = 0;
  /// Set by -lock_state with a number (the help of -lock_state calls it relative).
  bool relative = false;
  bool operator==(const LockStateRule &) const = default;
};
enum LockStateStatement { LockConditional, LockDo, LockFor, LockRangeFor, LockIf, LockSwitch,
                          LockTry, LockWhile, LockStatementCount };
struct MutexAttributeValue {
  int64_t value = 0;
  int64_t mask = -1;
  bool operator==(const MutexAttributeValue &) const = default;
};

/// Thread-library names and the lock-state rules.
struct LintThreadOptions {
  std::vector<std::string> adoptLockTags{"std::adopt_lock_t"};
  std::vector<std::string> deferLockTags{"std::defer_lock_t"};
  std::vector<std::string> tryToLockTags{"std::try_to_lock_t"};
  std::vector<std::string> plainMutexInitializers{"PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP",
                                                  "PTHREAD_ERRORCHECK_MUTEX_INITIALIZER_NP",
                                                  "PTHREAD_MUTEX_INITIALIZER"};
  // The read-write lock initializer stands in both the recursive and the shared list.
  std::vector<std::string> recursiveMutexInitializers{"PTHREAD_RECURSIVE_MUTEX_INITIALIZER",
                                                      "PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP",
                                                      "PTHREAD_RWLOCK_INITIALIZER"};
  std::vector<std::string> sharedMutexInitializers{"PTHREAD_RWLOCK_INITIALIZER"};
  std::array<LockStateRule, LockStatementCount> lockStateRules{};
  std::vector<MutexAttributeValue> recursiveAttributeValues;
  std::vector<MutexAttributeValue> sharedAttributeValues;

  bool isAdoptLockTag(const std::string &name) const;
  bool isDeferLockTag(const std::string &name) const;
  bool isTryToLockTag(const std::string &name) const;
  bool isPlainMutexInitializer(const std::string &name) const;
  bool isRecursiveMutexInitializer(const std::string &name) const;
  bool isSharedMutexInitializer(const std::string &name) const;
  void addAdoptLockTag(const std::string &name);
  void addDeferLockTag(const std::string &name);
  void addTryToLockTag(const std::string &name);
  void addPlainMutexInitializer(const std::string &name);
  void addRecursiveMutexInitializer(const std::string &name);
  void addSharedMutexInitializer(const std::string &name);
};

/// -lock_state / +lock_state(id, value, ...): every pair is checked first and every bad
/// one reported (in `errors`); only when all are good are they stored. `optionName` is
/// the name without arguments, as the details quote it.
void applyLockStateRules(LintThreadOptions &threads, const std::vector<std::string> &arguments,
                         const std::string &optionName, std::vector<std::string> &errors);
/// -mutex_attr([type,] value [, mask]); answers the detail of a refusal.
std::string applyMutexAttribute(LintThreadOptions &threads, const std::vector<std::string> &arguments);
/// -locker_tag(type=name, ...) and -mutex_init(type=name, ...): the sub-options as split
/// by the option-string parser; the first bad one refuses the whole option.
std::string applyThreadNames(LintThreadOptions &threads, bool mutexInitializers,
                             const std::vector<SubOption> &subOptions);

/// Eight switches of MISRA rule interpretation.
struct MisraInterpretations {
  uint8_t bits = 0x25;
  bool isOn(int bit) const { return (bits >> bit) & 1; }
};
/// The switches "return can replace break in switch" and "goto can replace break in switch".
constexpr int kReturnReplacesBreak = 6;
constexpr int kGotoReplacesBreak = 7;
/// +misra_interpret / -misra_interpret(languageYear, text); answers the detail of a refusal.
std::string applyMisraInterpretation(MisraInterpretations &misra, bool on,
                                     const std::string &languageYear, const std::string &text);

/// -c, -$ and -ident: the compiler family and the extra identifier characters.
struct CompilerAdaptation {
  int32_t compilerCode = 0; // 0 none, 1 msc, 2 gnu
  bool dollar = false, at = false, backquote = false;
};

/// -size(flags, amount): thresholds for static and auto variables, return values and
/// parameters, and one no check reads.
struct SizeThresholds {
  int32_t staticVariables = 0, autoVariables = 0, returnValues = 0, parameters = 0, other = 0;
};
/// Sets the threshold of each letter; every unknown letter adds its detail to `errors`.
/// An amount that is not a number sets nothing and adds its detail once.
void applySizeThresholds(SizeThresholds &thresholds, const std::string &flags,
                         const std::string &amount, std::vector<std::string> &errors);

} // namespace tarvex
