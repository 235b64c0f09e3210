// One registered option, its builder, and one parsed option as its handler sees it.
#pragma once
#include "core/UniversalLocation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace clang {
class CompilerInstance;
}

namespace tarvex {

class OptionRegistry;
struct OptionInvocation;

/// Runs one option. `matchedName` is the registered name that the lookup matched
/// (-e for the word -e714).
using OptionHandler = void (*)(OptionInvocation &invocation, OptionRegistry &registry,
                               std::string matchedName);
/// Copies option state into every new front-end compiler instance.
using CompilerInstanceCallback = void (*)(clang::CompilerInstance &instance);
/// Extra text that help prints after an option's usage lines.
using HelpTextProvider = std::string (*)();

/// Bits of the flag word of an `OptionSpec`.
enum OptionFlagBits : uint32_t {
  OptionDebugOnly = 0x0001,        // known only in debug mode
  OptionPrefix = 0x0004,           // text may follow the name in the same word
  OptionTrimArguments = 0x0008,    // arguments lose surrounding white space
  OptionUnquoteArguments = 0x0010, // arguments lose surrounding double quotes
  OptionObsolete = 0x0020,         // message 654 with the obsolete note; still runs
  OptionHidden = 0x0040,           // works, but help and documentation omit it
  OptionLiteralBang = 0x0200,      // "!" is an ordinary character in arguments
  OptionParenInName = 0x0400,      // "(" does not open an argument list
  OptionNoArgumentList = 0x0800,   // no delimiter opens an argument list
  OptionKeepQuotes = 0x1000,       // the tokenizer keeps double quotes
  OptionInnerQuotes = 0x2000,      // a quote anywhere in an argument opens a quoted region
  OptionFirstRunOnly = 0x4000,     // skipped silently in quiet mode
};

/// Where option text came from (bits of `OptionInvocation::origin`).
enum OptionOrigin : uint32_t {
  OriginSubOption = 0x01,
  OriginCommandLine = 0x02,
  OriginLintComment = 0x04,
  OriginOptionFile = 0x08,
  OriginLintVariable = 0x10,
  OriginHookAction = 0x20,
  OriginCommandPipe = 0x40,
};

/// One option or file word as parsed from option text.
struct OptionInvocation {
  std::string text;     // the whole word, trimmed
  std::string nameText; // the part before the argument list
  std::vector<std::string> arguments;
  char opener = 0; // '(', '[', '{', '=' or 0
  uint32_t origin = 0;
  UniversalLocation location;
  bool isFileName = false;
  /// The tokenizer reported an error for this word (message 72); it is not dispatched.
  bool malformed = false;
};

class OptionSpec {
public:
  explicit OptionSpec(std::string name) : name_(std::move(name)) {}
  OptionSpec(const OptionSpec &) = default;
  OptionSpec &operator=(const OptionSpec &) = default;
  virtual ~OptionSpec() = default;

  virtual OptionSpec &addUsage(std::string usage) { usages_.push_back(std::move(usage)); return *this; }
  virtual OptionSpec &setDescription(std::string text) { description_ = std::move(text); return *this; }
  virtual OptionSpec &setHandler(OptionHandler handler) { handler_ = handler; return *this; }
  virtual OptionSpec &setMinArguments(int n) { minArguments_ = n < 0 ? 0 : n; return *this; }
  virtual OptionSpec &setMaxArguments(int n) { maxArguments_ = n; return *this; }
  virtual OptionSpec &setArgumentCount(int n) { setMinArguments(n); return setMaxArguments(n); }
  virtual OptionSpec &markJoinedWithNext() { joinedWithNext_ = true; return *this; }
  virtual OptionSpec &setFlags(uint32_t flags) { flags_ = flags; return *this; }
  virtual OptionSpec &setObsoleteNote(std::string note) { obsoleteNote_ = std::move(note); return *this; }
  virtual OptionSpec &setGroup(std::string group) { group_ = std::move(group); return *this; }
  virtual OptionSpec &setCategory(std::string category) { category_ = std::move(category); return *this; }
  virtual OptionSpec &setContextMask(uint32_t mask) { contextMask_ = mask; return *this; }
  virtual OptionSpec &setCompilerInstanceCallback(CompilerInstanceCallback cb) { callback_ = cb; return *this; }
  virtual OptionSpec &setIntroducedIn(int index) { introducedIn_ = index; return *this; }
  virtual OptionSpec &setHelpTextProvider(HelpTextProvider provider) { helpTextProvider_ = provider; return *this; }

  virtual bool isJoinedWithNext() const { return joinedWithNext_; }
  virtual const std::string &getName() const { return name_; }
  virtual std::vector<std::string> getUsages() const { return usages_; }
  virtual bool hasUsage() const { return !usages_.empty(); }
  virtual const std::string &getDescription() const { return description_; }
  /// A second help text; no registration sets it, help prints it after the description.
  virtual const std::string &getSecondText() const { return secondText_; }
  virtual OptionHandler getHandler() const { return handler_; }
  virtual int getMinArguments() const { return minArguments_; }
  virtual int getMaxArguments() const { return maxArguments_; }
  virtual uint32_t getFlags() const { return flags_; }
  virtual const std::string &getObsoleteNote() const { return obsoleteNote_; }
  virtual const std::string &getGroup() const { return group_; }
  virtual const std::string &getCategory() const { return category_; }
  virtual uint32_t getContextMask() const { return contextMask_; }
  virtual CompilerInstanceCallback getCompilerInstanceCallback() const { return callback_; }
  virtual int getIntroducedIn() const { return introducedIn_; }
  virtual HelpTextProvider getHelpTextProvider() const { return helpTextProvider_; }

  bool has(uint32_t bits) const { return (flags_ & bits) != 0; }
  /// The usage lines, read without a copy.
  const std::vector<std::string> &usages() const { return usages_; }

private:
  std::vector<std::string> usages_;
  std::string description_;
  std::string secondText_;
  std::string name_;
  std::string obsoleteNote_;
  std::string group_;
  std::string category_;
  OptionHandler handler_ = nullptr;
  int minArguments_ = 0;
  int maxArguments_ = -1;
  uint32_t flags_ = 0;
  bool joinedWithNext_ = false;
  CompilerInstanceCallback callback_ = nullptr;
  uint32_t contextMask_ = 0;
  int introducedIn_ = 0;
  HelpTextProvider helpTextProvider_ = nullptr;
};

/// Starts one registration: takes the thread's group and category cursors, and hands
/// the finished spec to the thread's registration target when it is destroyed.
class OptionSpecBuilder : public OptionSpec {
public:
  explicit OptionSpecBuilder(std::string name);
  ~OptionSpecBuilder() override;
  OptionSpecBuilder(const OptionSpecBuilder &) = delete;
  OptionSpecBuilder &operator=(const OptionSpecBuilder &) = delete;
};

/// The thread's registration state, meaningful while `registerAllOptions` runs (and in
/// tests that register by hand).
struct OptionRegistrationCursor {
  OptionRegistry *target = nullptr;
  std::string category;
  std::string group;
};
OptionRegistrationCursor &registrationCursor();

/// The product version named by an `introducedIn` index ("?" above the known ones).
const char *introducedInVersionText(int index);

} // namespace tarvex
