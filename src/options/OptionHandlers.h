// The handler table: option name -> handler, and callback key -> compiler-instance
// callback. Each family of handlers lives in its own file under options/handlers/ and
// adds its entries through a register<Family>Handlers function named in
// handlers/HandlerFamilies.def.
#pragma once
#include "options/OptionSpec.h"

#include <string_view>
#include <unordered_map>

namespace tarvex {

class OptionHandlerTable {
public:
  void add(std::string_view name, OptionHandler handler);
  void addCallback(std::string_view key, CompilerInstanceCallback callback);
  /// Extra text that the help of option `name` prints after its usage lines.
  void addHelpText(std::string_view name, HelpTextProvider provider);
  /// The handler of a name; null when no family serves it yet.
  OptionHandler handler(std::string_view name) const;
  CompilerInstanceCallback callback(std::string_view key) const;
  HelpTextProvider helpText(std::string_view name) const;

private:
  std::unordered_map<std::string_view, OptionHandler> handlers_;
  std::unordered_map<std::string_view, CompilerInstanceCallback> callbacks_;
  std::unordered_map<std::string_view, HelpTextProvider> helpTexts_;
};

/// The process-wide table, built on first use from every family.
const OptionHandlerTable &optionHandlerTable();

#define TRVX_HANDLER_FAMILY(Family) void register##Family##Handlers(OptionHandlerTable &table);
#include "options/handlers/HandlerFamilies.def"
#undef TRVX_HANDLER_FAMILY

/// Runs for an option whose handler has not been built yet: message 513.
void unsupportedOptionHandler(OptionInvocation &invocation, OptionRegistry &registry,
                              std::string matchedName);
/// Message 586 when the user deprecated the option registered as `name`.
void reportDeprecatedOption(const OptionInvocation &invocation, const std::string &name);
/// The handler of options that are accepted and have no effect of their own.
void emptyOptionHandler(OptionInvocation &invocation, OptionRegistry &registry,
                        std::string matchedName);

} // namespace tarvex
