/*
 * Turns the already split text of option arguments into values in the option record, and answers
 * the queries that read the stored limits and names back. Number parsers write their output only
 * after a successful check in most cases, while the appliers look names up in constant tables and
 * then store a number, bit or list entry. Refusals are handed back as text or appended to the
 * caller's error list; nothing is printed here. Several appliers check the whole argument list
 * before storing, so a refusal leaves the record as it was. Table positions double as storage
 * indexes, so rows and stored values have to stay aligned.
 */
#include "options/OptionGroups.h"
#include "options/SteppingRequests.h"
#include "options/TextUtilities.h"

#include "core/InternalError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace tarvex {

namespace {

// Exact, case-sensitive match by linear search; the thread-name predicates all go through it.
bool contains(const std::vector<std::string> &list, const std::string &name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

/// A whole number in the given base (0: automatic), within the range of long long.
bool parseWholeInteger(const std::string &text, int base, long long &value) {
  // Needed because strtoll on an empty text leaves end at the terminating null, so the final test
  // alone would accept it as 0.
  if (text.empty())
    return false;
  // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
  // otherwise refuse a good number.
  errno = 0;
  char *end = nullptr;
  value = std::strtoll(text.c_str(), &end, base);
  // The whole text has to be consumed: "12x" stops at the x and is refused. With base 0, "0x10" is
  // 16 and "010" is 8. The output is written even on refusal, so callers must look at the result
  // first.
  return errno == 0 && *end == '\0';
}

} // namespace

// --- value tracking ---------------------------------------------------------------------

std::string LintValueTrackingOptions::print() const {
  return "/* Value Tracking Options */\n-vt_depth=" + std::to_string(depth) +
         "\n-vt_passes=" + std::to_string(passes) +
         "\n-specific_climit=" + std::to_string(specificCallLimit) + "\n";
}

// The number goes to a local first, so a refused text such as "-3" or "4k" leaves the caller's
// value alone. An empty text passes because strtol then answers 0 with end at the terminating
// null.
bool parseValueTrackingCount(const std::string &text, int32_t &value) {
  char *end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || int32_t(number) < 0)
    return false;
  value = int32_t(number);
  return true;
}

// Range is tested on the long before the cast. Where long has 64 bits, strtol reads 3000000000
// without an error and only the comparison with the 32-bit limits refuses it; where long has 32
// bits, errno does. The output changes only on success.
bool parseDecimalInteger(const std::string &text, int32_t &value) {
  errno = 0;
  char *end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0' || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max())
    return false;
  value = int32_t(number);
  return true;
}

// Only overflow of long is refused, and the cast then keeps the low 32 bits: with a 64-bit long,
// 4294967297 is accepted and becomes 1. An empty text needs no case of its own, since strtol
// answers 0 and stops at the terminating null.
bool parseParsingLimit(const std::string &text, uint32_t &value) {
  errno = 0;
  char *end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || number < 0)
    return false;
  value = uint32_t(number);
  return true;
}

// --- stack report -------------------------------------------------------------------------

void applyStackSubOptions(LintStackOptions &stack, const std::vector<SubOption> &subOptions,
                          std::vector<SubOptionError> &errors) {
  // Names starting with & are report settings; other names are taken as functions whose stack size
  // is given. There is no rollback: a refused sub-option leaves the earlier ones in effect.
  for (const SubOption &sub : subOptions) {
    // Only the first argument is used; null stands for a sub-option given without one.
    const std::string *argument = sub.arguments.empty() ? nullptr : &sub.arguments.front();
    // Dereferences the argument, so it may be called only on paths where the null case has been
    // dealt with. Reading stops at the first character that is not a digit.
    auto number = [&] { return int32_t(std::strtol(argument->c_str(), nullptr, 10)); };
    if (sub.name == "&file" || sub.name == "&overhead" || sub.name == "&external") {
      // This check covers all three names, which lets the branches below use the argument without
      // testing it again.
      if (!argument) {
        errors.push_back({sub.name, "no argument to " + sub.name});
        continue;
      }
      if (sub.name == "&overhead") {
        stack.callOverhead = number();
      } else if (sub.name == "&external") {
        stack.externalStack = number();
      } else {
        // One pair of surrounding quotes is removed, so "out.txt" in quotes becomes out.txt. The
        // length test keeps a lone quote character, which is both front and back, from being cut.
        const std::string &file = *argument;
        stack.reportFile = file.size() >= 2 && file.front() == '"' && file.back() == '"'
                               ? file.substr(1, file.size() - 2)
                               : file;
      }
    } else if (sub.name == "&summary") {
    } else if (sub.name == "&off") {
      // This only clears the flag; no sub-option here sets it, so turning the report on is left to
      // the caller.
      stack.stackReportEnabled = false;
    } else if (!sub.name.empty() && sub.name[0] == '&') {
      // Has to come after the known & names, as it catches whatever is left with that prefix;
      // otherwise a misspelt setting would be stored as a function name.
      errors.push_back({sub.name, "unrecognized sub-option"});
    } else if (!argument) {
      errors.push_back({sub.name, "expected an explicit size"});
    } else {
      // Assignment rather than insertion, so a function named twice keeps the last size.
      stack.functionStack[sub.name] = number();
    }
  }
}

// --- translation limits --------------------------------------------------------------------

namespace {

// One translation limit: the name used in the option, the text for messages, and a default for
// each language code, in code order.
struct LanguageLimitRow {
  const char *key;
  const char *description;
  int32_t defaults[3]; // C90, C99, C++
};

// A row's position is its limit index, used for the stored values and the descriptions as well, so
// a new row also needs a larger kCount. The array bound rejects surplus rows, but a missing one
// would leave a null key, which the name lookup cannot turn into a string. Limits on C++
// constructs have 0 in both C columns.
constexpr LanguageLimitRow kLanguageLimits[LanguageLimits::kCount] = {
    {"external_identifiers", "external identifiers", {511, 4095, 65536}},
    {"internal_identifier_chars", "significant characters in an internal identifier", {31, 63, 1024}},
    {"macro_identifier_chars", "significant characters in a macro name", {31, 63, 1024}},
    {"external_identifier_chars", "significant characters in an external identifier", {6, 31, 1024}},
    {"function_parameters", "function parameters", {31, 127, 256}},
    {"function_arguments", "function arguments", {31, 127, 256}},
    {"macro_parameters", "macro parameters", {31, 127, 256}},
    {"macro_arguments", "macro arguments", {31, 127, 256}},
    {"string_literal_length", "characters in a string literal", {509, 4095, 65536}},
    {"object_size", "bytes in an object", {32767, 65535, 262144}},
    {"include_levels", "#include levels", {8, 15, 256}},
    {"case_labels", "case labels in a switch", {257, 1023, 16384}},
    {"structure_members", "structure members", {127, 1023, 16384}},
    {"enumeration_constants", "enumeration constants", {127, 1023, 4096}},
    {"block_level", "nested compound statements", {15, 127, 256}},
    {"conditional_inclusion_level", "conditional inclusion levels", {8, 63, 256}},
    {"modifying_declarators", "modifying declarators in a declaration", {12, 12, 256}},
    {"parenthesis_level", "parenthesized nesting level in an expression", {32, 63, 256}},
    {"block_scope_identifiers", "block scope identifiers", {127, 511, 1024}},
    {"defined_macros", "concurrently defined macros", {1024, 4095, 65536}},
    {"logical_line_length", "characters in a logical source line", {509, 4095, 65536}},
    {"class_definition_level", "class definition nesting level", {15, 63, 256}},
    {"base_classes", "base classes", {0, 0, 16384}},
    {"direct_base_classes", "direct base classes", {0, 0, 1024}},
    {"class_members", "members in a class", {0, 0, 4096}},
    {"final_functions", "final overriding virtual functions in a class", {0, 0, 16384}},
    {"virtual_base_classes", "virtual base classes", {0, 0, 1024}},
    {"static_members", "static members of a class", {0, 0, 1024}},
    {"friend_decls", "friend declarations in a class", {0, 0, 4096}},
    {"access_decls", "access control declarations in a class", {0, 0, 4096}},
    {"ctor_initializers", "member initializers in a constructor", {0, 0, 6144}},
    {"scope_qualifiers", "scope qualifiers in an identifier", {0, 0, 256}},
    {"nested_external_specs", "nested external specifications", {0, 0, 1024}},
    {"recursive_constexpr", "recursive constexpr function invocations", {0, 0, 512}},
    {"core_constant_expr", "evaluated core constant expressions", {0, 0, 1048576}},
    {"template_arguments", "template arguments in a template", {0, 0, 1024}},
    {"nested_template_instantiations", "recursively nested template instantiations", {0, 0, 1024}},
    {"try_handlers", "handlers in a try block", {0, 0, 256}},
    {"throw_specs", "throw specifications in a function", {0, 0, 256}},
    {"placeholders", "placeholders", {0, 0, 10}},
};

} // namespace

// Answers kCount for an unknown name, so callers must test for it before using the result as an
// index.
int languageLimitIndex(const std::string &key) {
  // Built once from the table on the first call; initialization of a local static is thread-safe,
  // and the map is only read afterwards.
  static const std::map<std::string, int> index = [] {
    std::map<std::string, int> m;
    for (int i = 0; i < LanguageLimits::kCount; ++i)
      m.emplace(kLanguageLimits[i].key, i);
    return m;
  }();
  auto it = index.find(key);
  return it == index.end() ? LanguageLimits::kCount : it->second;
}

const char *languageLimitDescription(int index) {
  if (index < 0 || index >= LanguageLimits::kCount)
    return "unknown limit";
  return kLanguageLimits[index].description;
}

// An explicit setting wins over the built-in default, and -1 marks a slot without one.
int32_t LanguageLimits::limit(int languageCode, int index) const {
  TRVX_CHECK(index >= 0 && index < kCount && languageCode >= 0 && languageCode <= 2);
  // C90 and C99 share the first 40 slots, C++ has the next 40. For object_size, index 9, C++ reads
  // slot 49 and falls back to 262144 if that holds -1. The two C levels differ only in their
  // defaults.
  int32_t stored = values_[size_t((languageCode == 2 ? kCount : 0) + index)];
  return stored != -1 ? stored : kLanguageLimits[index].defaults[languageCode];
}

// Storing -1 makes the slot fall back to the default again, which is how the value "default" is
// carried out.
void LanguageLimits::set(bool forCpp, int index, int32_t value) {
  TRVX_CHECK(index >= 0 && index < kCount);
  values_[size_t((forCpp ? kCount : 0) + index)] = value;
}

// Both names are checked before anything is stored. For example, C, include_levels, 20 puts 20 in
// slot 10, and from then on both C90 and C99 report 20 instead of 8 and 15.
std::string applyLanguageLimit(LanguageLimits &limits, const std::string &language,
                               const std::string &name, const std::string &value) {
  if (language != "C" && language != "C++")
    return "invalid language '" + language + "', valid values are 'C' and 'C++'";
  int index = languageLimitIndex(name);
  if (index == LanguageLimits::kCount)
    return "invalid limit '" + name + "'";
  int32_t number = value == "default" ? -1 : int32_t(std::strtoul(value.c_str(), nullptr, 10));
  limits.set(language == "C++", index, number);
  return std::string();
}

// --- thread options ------------------------------------------------------------------------

bool LintThreadOptions::isAdoptLockTag(const std::string &n) const { return contains(adoptLockTags, n); }
bool LintThreadOptions::isDeferLockTag(const std::string &n) const { return contains(deferLockTags, n); }
bool LintThreadOptions::isTryToLockTag(const std::string &n) const { return contains(tryToLockTags, n); }
bool LintThreadOptions::isPlainMutexInitializer(const std::string &n) const {
  return contains(plainMutexInitializers, n);
}
bool LintThreadOptions::isRecursiveMutexInitializer(const std::string &n) const {
  return contains(recursiveMutexInitializers, n);
}
bool LintThreadOptions::isSharedMutexInitializer(const std::string &n) const {
  return contains(sharedMutexInitializers, n);
}

namespace {
// The three tag lists are kept disjoint by the adders, which all ask this first.
bool isAnyLockTag(const LintThreadOptions &t, const std::string &n) {
  return t.isAdoptLockTag(n) || t.isDeferLockTag(n) || t.isTryToLockTag(n);
}
} // namespace

// An empty name or one already known as a lock tag of whichever kind is silently ignored, so the
// first kind given to a name stays.
void LintThreadOptions::addAdoptLockTag(const std::string &n) {
  if (!n.empty() && !isAnyLockTag(*this, n))
    adoptLockTags.push_back(n);
}
void LintThreadOptions::addDeferLockTag(const std::string &n) {
  if (!n.empty() && !isAnyLockTag(*this, n))
    deferLockTags.push_back(n);
}
void LintThreadOptions::addTryToLockTag(const std::string &n) {
  if (!n.empty() && !isAnyLockTag(*this, n))
    tryToLockTags.push_back(n);
}
// A plain initializer may be in neither of the other lists, so all three are searched.
void LintThreadOptions::addPlainMutexInitializer(const std::string &n) {
  if (!n.empty() && !isPlainMutexInitializer(n) && !isRecursiveMutexInitializer(n) &&
      !isSharedMutexInitializer(n))
    plainMutexInitializers.push_back(n);
}
// The shared list is deliberately not searched: a name may be recursive and shared at once, as the
// read-write lock initializer is by default. A name already plain is ignored.
void LintThreadOptions::addRecursiveMutexInitializer(const std::string &n) {
  if (!n.empty() && !isPlainMutexInitializer(n) && !isRecursiveMutexInitializer(n))
    recursiveMutexInitializers.push_back(n);
}
// Counterpart of the recursive adder: a name in the recursive list is still accepted here, which
// the "both" type relies on.
void LintThreadOptions::addSharedMutexInitializer(const std::string &n) {
  if (!n.empty() && !isPlainMutexInitializer(n) && !isSharedMutexInitializer(n))
    sharedMutexInitializers.push_back(n);
}

namespace {

// The two ends of the 64-bit range, and the values next to them, stand for selector words and are
// therefore not available as plain numbers.
constexpr int64_t kMaxAll = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinAll = std::numeric_limits<int64_t>::min();

// One id can name several statements: "iteration" covers all four loops, and "range" and
// "for_range" mean the same. Null means an unknown id. The result points into a static map, so
// callers may keep it.
const std::vector<LockStateStatement> *lockStateStatements(const std::string &id) {
  static const std::map<std::string, std::vector<LockStateStatement>> ids = {
      {"conditional", {LockConditional}},
      {"do", {LockDo}},
      {"for", {LockFor}},
      {"range", {LockRangeFor}},
      {"for_range", {LockRangeFor}},
      {"if", {LockIf}},
      {"iteration", {LockDo, LockFor, LockRangeFor, LockWhile}},
      {"switch", {LockSwitch}},
      {"try", {LockTry}},
      {"while", {LockWhile}},
  };
  auto it = ids.find(id);
  return it == ids.end() ? nullptr : &it->second;
}

/// The value of a lock-state rule: a selector word or a number that is no selector.
bool lockStateValue(const std::string &text, int64_t &value, bool &isNumber) {
  // max and min sit one step inside max_all and min_all, so the four words have distinct values.
  static const std::pair<const char *, int64_t> selectors[] = {
      {"max_all", kMaxAll}, {"max", kMaxAll - 1}, {"min", kMinAll + 1}, {"min_all", kMinAll}};
  for (const auto &[word, selector] : selectors)
    if (text == word) {
      value = selector;
      isNumber = false;
      return true;
    }
  long long number = 0;
  if (!parseWholeInteger(text, 10, number))
    return false;
  // A number equal to a selector is refused, since the stored value could not be told from the
  // word: 9223372036854775806 typed in digits would read as "max".
  for (const auto &selector : selectors)
    if (number == selector.second)
      return false;
  value = number;
  isNumber = true;
  return true;
}

} // namespace

void applyLockStateRules(LintThreadOptions &threads, const std::vector<std::string> &arguments,
                         const std::string &optionName, std::vector<std::string> &errors) {
  if (arguments.size() % 2 != 0) {
    errors.push_back("must be pairs (id, name)");
    return;
  }
  struct Pending {
    const std::vector<LockStateStatement> *statements;
    LockStateRule rule;
  };
  // Rules wait here until every pair has been checked, so one bad pair keeps all of them out of
  // the record.
  std::vector<Pending> pending;
  // The caller's list may already hold errors, so success is judged by growth, not by emptiness.
  const size_t before = errors.size();
  for (size_t i = 0; i < arguments.size(); i += 2) {
    const std::vector<LockStateStatement> *statements = lockStateStatements(arguments[i]);
    if (!statements)
      errors.push_back("invalid id (" + arguments[i] + ") for option '" + optionName + "'");
    // The value is examined even after a bad id, so both faults of a pair are reported in one go.
    // Selector words never give a relative rule; a number does, provided the option name starts
    // with a minus.
    int64_t value = 0;
    bool isNumber = false;
    if (!lockStateValue(arguments[i + 1], value, isNumber))
      errors.push_back("invalid value (" + arguments[i + 1] + ") for option '" + optionName + "'");
    else if (statements)
      pending.push_back({statements, {value, isNumber && optionName[0] == '-'}});
  }
  if (errors.size() != before)
    return;
  // Later pairs overwrite earlier ones: iteration, 0, while, 1 leaves the do, for and range-for
  // loops at 0 and while at 1.
  for (const Pending &p : pending)
    for (LockStateStatement statement : *p.statements)
      threads.lockStateRules[statement] = p.rule;
}

// Without a leading type word the value counts as recursive. Thus shared, 0x10, 0xff adds value 16
// with mask 255 to the shared list, while a lone 3 adds value 3 with mask -1 to the recursive one.
std::string applyMutexAttribute(LintThreadOptions &threads, const std::vector<std::string> &arguments) {
  size_t first = 0;
  bool shared = false;
  if (!arguments.empty() && (arguments[0] == "recursive" || arguments[0] == "shared")) {
    shared = arguments[0] == "shared";
    first = 1;
  }
  // Also catches a type word with nothing after it, and guarantees at least one number for front()
  // below.
  if (first >= arguments.size())
    return "value sub-option is required";
  // Every argument is parsed before a pair is stored, so a bad mask does not leave a value behind.
  // Base 0 admits hexadecimal and octal notation.
  std::vector<int64_t> numbers;
  for (size_t i = first; i < arguments.size(); ++i) {
    long long number = 0;
    if (!parseWholeInteger(arguments[i], 0, number))
      return "'" + arguments[i] + "' sub-option is invalid";
    numbers.push_back(number);
  }
  // A mask of -1 has all bits set, so leaving it out selects the whole value.
  MutexAttributeValue pair{numbers.front(), numbers.size() > 1 ? numbers.back() : -1};
  (shared ? threads.sharedAttributeValues : threads.recursiveAttributeValues).push_back(pair);
  return std::string();
}

std::string applyThreadNames(LintThreadOptions &threads, bool mutexInitializers,
                             const std::vector<SubOption> &subOptions) {
  using Adder = void (LintThreadOptions::*)(const std::string &);
  // Ties a type name to the member function that files the name. The second adder is null except
  // for "both", which files it in two lists.
  struct Type {
    const char *name;
    Adder first, second;
  };
  static const Type kTags[] = {{"adopt", &LintThreadOptions::addAdoptLockTag, nullptr},
                               {"defer", &LintThreadOptions::addDeferLockTag, nullptr},
                               {"try_to", &LintThreadOptions::addTryToLockTag, nullptr}};
  static const Type kInitializers[] = {
      {"plain", &LintThreadOptions::addPlainMutexInitializer, nullptr},
      {"recursive", &LintThreadOptions::addRecursiveMutexInitializer, nullptr},
      {"shared", &LintThreadOptions::addSharedMutexInitializer, nullptr},
      {"both", &LintThreadOptions::addRecursiveMutexInitializer,
       &LintThreadOptions::addSharedMutexInitializer}};
  // Searches only the table of the option at hand, so "adopt" is unknown when mutex initializers
  // are being set.
  auto typeOf = [&](const std::string &name) -> const Type * {
    const Type *begin = mutexInitializers ? std::begin(kInitializers) : std::begin(kTags);
    const Type *end = mutexInitializers ? std::end(kInitializers) : std::end(kTags);
    for (const Type *t = begin; t != end; ++t)
      if (name == t->name)
        return t;
    return nullptr;
  };
  // First pass only checks, so an error in the last sub-option still leaves all lists unchanged.
  for (const SubOption &sub : subOptions) {
    if (!typeOf(sub.name))
      return "'" + sub.name + "' sub-option is invalid";
    if (sub.arguments.size() != 1)
      return "'" + sub.name + "' sub-option should specify exactly one name";
  }
  // Second pass cannot fail: each type is known and each sub-option has exactly one argument.
  // Names the adders ignore, such as duplicates, cause no error.
  for (const SubOption &sub : subOptions) {
    const Type *type = typeOf(sub.name);
    (threads.*type->first)(sub.arguments.front());
    if (type->second)
      (threads.*type->second)(sub.arguments.front());
  }
  return std::string();
}

// --- MISRA interpretations ------------------------------------------------------------------

std::string applyMisraInterpretation(MisraInterpretations &misra, bool on,
                                     const std::string &languageYear, const std::string &text) {
  struct Row {
    const char *languageYear;
    const char *text;
  };
  // The row number is the bit number in the stored switches, so rows must not be reordered; rows 6
  // and 7 have to match kReturnReplacesBreak and kGotoReplacesBreak. The initial 0x25 has rows 0,
  // 2 and 5 on.
  static const Row kRows[8] = {
      {"c2012", "essential type differs from standard type only for int and unsigned int"},
      {"c2012", "essential type of sizeof is the UTLR of the result"},
      {"c++2008", "underlying type of explicit cast is the cast type"},
      {"c++2008", "permit unmodified non-const incomplete array parameters"},
      {"c++2008", "ignore constant expression underlying type rules for const variables"},
      {"c2004", "allow types of equal size for rule 10.1"},
      {"any", "return can replace break in switch"},
      {"any", "goto can replace break in switch"},
  };
  static const std::pair<const char *, const char *> kUnknown[] = {
      {"c2012", "unknown MISRA C 2012 interpretation"},
      {"c++2008", "unknown MISRA C++ 2008 interpretation"},
      {"c2004", "unknown MISRA C 2004 interpretation"},
      {"any", "unknown MISRA interpretation"},
  };
  // Does two jobs: staying null shows that the version is not known, otherwise it is the answer
  // when no row matches.
  const char *unknown = nullptr;
  for (const auto &[version, detail] : kUnknown)
    if (languageYear == version)
      unknown = detail;
  if (!unknown)
    return "invalid MISRA version";
  for (int bit = 0; bit < 8; ++bit) {
    // Version and text must both match exactly, so a known text given under another version is
    // refused.
    if (languageYear != kRows[bit].languageYear || text != kRows[bit].text)
      continue;
    // Only the one bit changes: turning on row 6 takes 0x25 to 0x65, and turning it off again
    // gives 0x25.
    if (on)
      misra.bits = uint8_t(misra.bits | (1u << bit));
    else
      misra.bits = uint8_t(misra.bits & ~(1u << bit));
    return std::string();
  }
  return unknown;
}

// --- size thresholds -------------------------------------------------------------------------

void applySizeThresholds(SizeThresholds &thresholds, const std::string &flags,
                         const std::string &amount, std::vector<std::string> &errors) {
  const int32_t value = leadingDecimalValue(amount);
  // All letters share the one amount. An unknown letter does not stop the rest: "sxp" sets the
  // static and parameter thresholds and reports x.
  for (char c : flags) {
    switch (c) {
    case 's': thresholds.staticVariables = value; break;
    case 'a': thresholds.autoVariables = value; break;
    case 'r': thresholds.returnValues = value; break;
    case 'p': thresholds.parameters = value; break;
    case 'c': thresholds.other = value; break;
    default: errors.push_back("unknown flag '" + std::string(1, c) + "'"); break;
    }
  }
}

namespace {
// Shared by all threads of the process. Once set it stays set, as the two functions below are its
// only users and neither clears it.
std::atomic<bool> steppingRequested{false};
}

// Relaxed order is enough because the flag stands alone: a reader learns that stepping was
// requested, but must not infer that other data written before it is visible.
void noteSteppingInLintComment() { steppingRequested.store(true, std::memory_order_relaxed); }
bool steppingInLintComments() { return steppingRequested.load(std::memory_order_relaxed); }

} // namespace tarvex
