// Registration of every option of the catalogue, in its order.
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "core/InternalError.h"
#include "options/OptionFiles.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include <initializer_list>

namespace tarvex {

void OptionHandlerTable::add(std::string_view name, OptionHandler handler) {
  // Two families serving one name is a mistake in the tables.
  TRVX_CHECK(handlers_.emplace(name, handler).second);
}

void OptionHandlerTable::addCallback(std::string_view key, CompilerInstanceCallback callback) {
  TRVX_CHECK(callbacks_.emplace(key, callback).second);
}

void OptionHandlerTable::addHelpText(std::string_view name, HelpTextProvider provider) {
  TRVX_CHECK(helpTexts_.emplace(name, provider).second);
}

// Null is a normal answer: registerEntry then sets no help-text provider.
HelpTextProvider OptionHandlerTable::helpText(std::string_view name) const {
  auto it = helpTexts_.find(name);
  return it == helpTexts_.end() ? nullptr : it->second;
}

// Null tells registerEntry that no family serves the name. It then installs
// unsupportedOptionHandler, so the option stays in the registry but reports that it is not
// supported.
OptionHandler OptionHandlerTable::handler(std::string_view name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : it->second;
}

CompilerInstanceCallback OptionHandlerTable::callback(std::string_view key) const {
  auto it = callbacks_.find(key);
  return it == callbacks_.end() ? nullptr : it->second;
}

// The table is built on the first call and shared from then on; the language runs this
// initialisation once even when several threads arrive together.
const OptionHandlerTable &optionHandlerTable() {
  static const OptionHandlerTable table = [] {
    OptionHandlerTable t;
// Each family entry becomes one call: an entry Foo would expand to registerFooHandlers(t).
#define TRVX_HANDLER_FAMILY(Family) register##Family##Handlers(t);
#include "options/handlers/HandlerFamilies.def"
#undef TRVX_HANDLER_FAMILY
    return t;
  }();
  return table;
}

void unsupportedOptionHandler(OptionInvocation &invocation, OptionRegistry &, std::string) {
  reportAt(invocation.location, diag::option_not_supported) << invocation.nameText;
}

// Lets an option be accepted without effect; the dispatcher still checks its context and argument
// count before calling this.
void emptyOptionHandler(OptionInvocation &, OptionRegistry &, std::string) {}

namespace {

void registerEntry(const OptionHandlerTable &handlers, const char *name, int minArguments,
                   int maxArguments, uint32_t flags, std::initializer_list<const char *> usages,
                   const char *description, const char *obsoleteNote, uint32_t contextMask,
                   int introducedIn, bool joinedWithNext, const char *callbackKey) {
  OptionSpecBuilder spec(name);
  OptionHandler handler = handlers.handler(name);
  spec.setHandler(handler ? handler : unsupportedOptionHandler);
  for (const char *usage : usages)
    spec.addUsage(usage);
  spec.setDescription(description)
      .setMinArguments(minArguments)
      .setMaxArguments(maxArguments)
      .setFlags(flags)
      .setObsoleteNote(obsoleteNote)
      .setContextMask(contextMask)
      .setIntroducedIn(introducedIn);
  // A null key means the option has no callback. A key that no family registered gives a null
  // callback, which registerAllOptions passes over.
  if (callbackKey)
    spec.setCompilerInstanceCallback(handlers.callback(callbackKey));
  if (joinedWithNext)
    spec.markJoinedWithNext();
  if (HelpTextProvider provider = handlers.helpText(name))
    spec.setHelpTextProvider(provider);
}

/// Registers every option of the catalogue into `registry`, in the catalogue's order.
void buildRegistry(OptionRegistry &registry) {
  // registerEntry is not given the registry, so target, category and group travel through this
  // shared cursor, which must be set before the first entry.
  OptionRegistrationCursor &cursor = registrationCursor();
  cursor.target = &registry;
  cursor.category = "Debugging";
  cursor.group = "Debugging";
  const OptionHandlerTable &handlers = optionHandlerTable();
// The catalogue expands to statements that run from top to bottom, so a category or group entry
// holds for the options after it until the next one.
#define TRVX_OPTION_CATEGORY(Name) cursor.category = Name;
#define TRVX_OPTION_GROUP(Name) cursor.group = Name;
// The parentheses keep a usage list with commas together as one argument of TRVX_OPTION.
#define TRVX_USAGE(...) std::initializer_list<const char *>{__VA_ARGS__}
#define TRVX_OPTION(Name, Min, Max, Flags, Usages, Description, ObsoleteNote, ContextMask,         \
                    IntroducedIn, Joined, Callback)                                                \
  registerEntry(handlers, Name, Min, Max, Flags, Usages, Description, ObsoleteNote, ContextMask,   \
                IntroducedIn, Joined, Callback);
#include "options/OptionCatalogue.def"
#undef TRVX_OPTION
#undef TRVX_USAGE
#undef TRVX_OPTION_GROUP
#undef TRVX_OPTION_CATEGORY
  // The registry being filled is a local of the caller, so a target left set would dangle once
  // that registry is gone.
  cursor.target = nullptr;
}

} // namespace

void registerAllOptions(OptionRegistry &registry) {
  // The catalogue is fixed: it is registered once for the process, and each driver takes a
  // copy (a module thread's driver, each with its own registry, used to build it again).
  static const OptionRegistry catalogue = [] {
    OptionRegistry built;
    buildRegistry(built);
    return built;
  }();
  setOptionFileReader(readOptionFile);
  // The copy replaces whatever the registry held, and the loop below walks this copy. Callbacks go
  // to currentLint(), so the calling thread's driver must be in place before this call.
  registry = catalogue;
  // The options' compiler-instance callbacks go to the driver, in registration order.
  for (const OptionSpec &spec : registry.orderedSpecs())
    if (CompilerInstanceCallback callback = spec.getCompilerInstanceCallback())
      currentLint().addCompilerInstanceCallback(callback);
}

} // namespace tarvex
