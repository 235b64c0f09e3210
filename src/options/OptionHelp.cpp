// The help screen and the related-options list.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionRegistry.h"
#include "options/TextUtilities.h"

#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/raw_ostream.h"

namespace tarvex {

namespace {

// Hidden options stay out even in debug mode; options that are debug-only or in the Debugging
// category appear only there. Both the help screen and the related list filter through this.
bool shownByHelp(const OptionSpec &spec, bool debugMode) {
  if (spec.has(OptionHidden))
    return false;
  if (!debugMode && (spec.has(OptionDebugOnly) || spec.getCategory() == "Debugging"))
    return false;
  return true;
}

void printOneOption(llvm::raw_ostream &os, const OptionSpec &spec) {
  os << "    " << spec.getName();
  if (spec.has(OptionObsolete))
    os << " (obsolete)";
  if (!spec.getDescription().empty())
    os << "  " << removeMarkup(spec.getDescription());
  os << "\n";
  for (const std::string &usage : spec.usages())
    os << "        " << removeMarkup(usage) << "\n";
  // The provider is optional, so it is tested before the call; its text is written as it comes,
  // without markup removal.
  if (HelpTextProvider provider = spec.getHelpTextProvider())
    os << provider();
}

void printFlagOptions(llvm::raw_ostream &os, bool debugMode) {
  const LintContext &context = currentContext();
  const FlagTable &table = currentLint().globalContext().flagTable;
  os << "Flags (+f turns a flag on, -f off, ++f increments, --f decrements):\n";
  // Iterating by reference matters: the alias test below compares addresses, and a copied row
  // would never equal the table's own.
  for (const FlagEntry &flag : table.rows()) {
    if (flag.isDebug() && !debugMode)
      continue;
    if (&table.findFlag(flag.index) != &flag)
      continue; // alias rows share the first row's value
    os << "    " << (context.isOn(Flag::Index(flag.index)) ? "ON " : "OFF") << "  f" << flag.name
       << "  " << removeMarkup(std::string(flag.description)) << "\n";
  }
}

} // namespace

void printOptionHelp(OptionRegistry &registry) {
  llvm::raw_ostream &os = threadOuts();
  const bool debugMode = currentContext().debugMode;
  // Headings are printed when the value changes from the previous shown option, so the registry's
  // order has to keep categories and groups together or headings would repeat.
  const std::string *category = nullptr;
  const std::string *group = nullptr;
  for (const OptionSpec &spec : registry.orderedSpecs()) {
    if (!shownByHelp(spec, debugMode))
      continue;
    if (!category || *category != spec.getCategory()) {
      category = &spec.getCategory();
      // Forces a new group heading under the new category, even if its first group has the same
      // name as the last one printed.
      group = nullptr;
      os << "\n" << *category << "\n";
    }
    if (!group || *group != spec.getGroup()) {
      group = &spec.getGroup();
      os << "  " << *group << ":\n";
    }
    printOneOption(os, spec);
  }
  os << "\n";
  printFlagOptions(os, debugMode);
}

void printRelatedOptions(OptionRegistry &registry, const std::string &text) {
  llvm::raw_ostream &os = threadOuts();
  const bool debugMode = currentContext().debugMode;
  // Names and descriptions are lowered as well, so the search ignores case. An empty text matches
  // every option that may be shown.
  const std::string needle = llvm::StringRef(text).lower();
  // Matches are collected before printing because the first line depends on whether there are any.
  std::vector<const OptionSpec *> related;
  for (const OptionSpec &spec : registry.orderedSpecs()) {
    if (!shownByHelp(spec, debugMode))
      continue;
    if (llvm::StringRef(spec.getName()).lower().find(needle) != std::string::npos ||
        llvm::StringRef(spec.getDescription()).lower().find(needle) != std::string::npos)
      related.push_back(&spec);
  }
  if (related.empty()) {
    os << "No options related to '" << text << "'\n";
    return;
  }
  os << "Options related to '" << text << "':\n";
  for (const OptionSpec *spec : related)
    printOneOption(os, *spec);
}

} // namespace tarvex
