// Registered options and their lookup by longest registered prefix.
#pragma once
#include "driver/UniversalLocation.h"

#include <map>
#include <string>
#include <vector>

namespace tarvex {

struct ParsedOption;
using OptionHandler = void (*)(const ParsedOption &);

/// One registered option.
class OptionSpec {
public:
  explicit OptionSpec(std::string name) : name_(std::move(name)) {}
  virtual ~OptionSpec() = default;

  OptionSpec &setDescription(std::string d) { description_ = std::move(d); return *this; }
  OptionSpec &setHandler(OptionHandler h) { handler_ = h; return *this; }
  OptionSpec &setMinArguments(int n) { minArguments_ = n < 0 ? 0 : n; return *this; }
  OptionSpec &setMaxArguments(int n) { maxArguments_ = n; return *this; }
  OptionSpec &setArgumentCount(int n) { setMinArguments(n); return setMaxArguments(n); }
  OptionSpec &setFlags(unsigned f) { flags_ = f; return *this; }

  const std::string &getName() const { return name_; }
  const std::string &getDescription() const { return description_; }
  OptionHandler getHandler() const { return handler_; }
  int getMinArguments() const { return minArguments_; }
  int getMaxArguments() const { return maxArguments_; }
  unsigned getFlags() const { return flags_; }

private:
  std::string name_;
  std::string description_;
  OptionHandler handler_ = nullptr;
  int minArguments_ = 0;
  int maxArguments_ = -1;
  unsigned flags_ = 0;
};

/// Longer names first, then byte order: a walk from the front meets the longest
/// registered prefix of a written name first.
struct OptionNameOrder {
  bool operator()(const std::string &x, const std::string &y) const {
    if (x.size() != y.size())
      return x.size() > y.size();
    return x < y;
  }
};

class OptionRegistry {
public:
  void addOptionSpec(const OptionSpec &spec);
  /// The spec whose name is exactly `name`, or null.
  const OptionSpec *find(const std::string &name) const;
  const std::vector<std::string> &registrationOrder() const { return order_; }
  bool empty() const { return specs_.empty(); }

private:
  std::map<std::string, OptionSpec, OptionNameOrder> specs_;
  std::vector<std::string> order_;
};

/// One option or file word taken from option text.
struct ParsedOption {
  std::string name;
  std::vector<std::string> arguments;
  std::string text;
  UniversalLocation location;
  bool isFileWord = false;
};

/// Source kinds of option text.
enum OptionSourceKind : int { CommandLineWord = 2, LintVariableText = 16 };

/// Parses the first option or file word of `text`; returns the characters consumed.
size_t parseOptionString(OptionRegistry &registry, const std::string &text, ParsedOption &out,
                         int sourceKind, const UniversalLocation &location);
/// Checks and runs one parsed option, or hands a file word to the module runner.
void dispatchOption(OptionRegistry &registry, const ParsedOption &option);
/// Registers every option of the system.
void registerAllOptions(OptionRegistry &registry);
/// Writes the option help to standard output.
void printOptionHelp(OptionRegistry &registry);

} // namespace tarvex
