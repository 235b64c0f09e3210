// Strong types: -strong gives typedef names strong-type properties, -index declares index
// types, -parent and -father arrange strong types in a hierarchy. The handlers split the
// argument list and hand the pieces, with the option's location, to the registry.
#include "options/OptionHandlers.h"
#include "strong/StrongTypes.h"

#include <string>
#include <vector>

namespace tarvex {

namespace {

std::vector<std::string> argumentsFrom(const OptionInvocation &invocation, size_t first) {
  if (invocation.arguments.size() <= first)
    return {};
  return std::vector<std::string>(invocation.arguments.begin() + first, invocation.arguments.end());
}

std::string argument(const OptionInvocation &invocation, size_t index) {
  return index < invocation.arguments.size() ? invocation.arguments[index] : std::string();
}

void strongOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  handleStrongOption(llvm::StringRef(argument(invocation, 0)).trim(), argumentsFrom(invocation, 1),
                     invocation.location);
}

void indexOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  handleIndexOption(llvm::StringRef(argument(invocation, 0)).trim(), argument(invocation, 1),
                    argumentsFrom(invocation, 2), invocation.location);
}

void parentOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  linkStrongTypeHierarchy(argument(invocation, 0), argumentsFrom(invocation, 1),
                          matchedName == "-father", invocation.location);
}

} // namespace

void registerStrongTypeOptionsHandlers(OptionHandlerTable &table) {
  table.add("-strong", strongOption);
  table.add("-index", indexOption);
  table.add("-parent", parentOption);
  table.add("-father", parentOption);
}

} // namespace tarvex
