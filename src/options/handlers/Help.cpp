// ? and -help: the help screen, or the help of one message, option or flag; -summary.
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "diag/render/TextServices.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionHandlers.h"
#include "options/OptionRegistry.h"
#include "options/TextUtilities.h"

#include "llvm/Support/raw_ostream.h"

namespace tarvex {

/// The help text of one message: category and number, text, indented explanation.
std::string messageHelpText(unsigned number) {
  // The category word as messages print it, following the flags cc and in.
  const LintContext &context = currentContext();
  // Handed to buildMessageList so that entry.category already holds the word to print; the message
  // dumps call that function without it.
  auto categoryName = [&](MessageType type) {
    return messageCategoryName(unsigned(type), context.isOn(Flag::in), context.flag(Flag::cc));
  };
  // The whole list is built on each call and searched from the start; the first entry with the
  // number wins. Front-end messages are included so that their numbers can be looked up too.
  for (const MessageListEntry &entry : buildMessageList(/*includeFrontEndErrors=*/true, categoryName)) {
    if (entry.number != number)
      continue;
    std::string text = entry.category + " " + std::to_string(number) + "\n" + entry.text + "\n";
    if (!entry.commentary.empty())
      for (const std::string &line : splitString(entry.commentary, '\n'))
        text += "\n    " + line;
    // Ends the last explanation line. Each of those lines begins with its own newline, which
    // leaves a blank line between the message text and the explanation.
    text += "\n";
    return text;
  }
  // An empty result means the number is unknown; helpOption relies on this to choose its error
  // text.
  return std::string();
}
// Returns the same text unchanged; no line breaking is done here.
std::string wrapHelpText(unsigned number) { return messageHelpText(number); }

namespace {

void printFlagHelp(llvm::raw_ostream &os, const FlagEntry &flag) {
  os << "FLAG:     f" << flag.name;
  if (flag.isObsolete())
    os << " (Obsolete: " << flag.obsoleteNote << ")";
  os << "\nGROUP:    " << flag.group << "\nCATEGORY: " << flag.category << "\n";
  os << "USAGE:    +f" << flag.name << "  -f" << flag.name << "  ++f" << flag.name << "  --f"
     << flag.name << "\n";
  os << "DEFAULT:  " << (flag.defaultOn ? "ON" : "OFF") << "\n";
  int32_t value = currentContext().flag(Flag::Index(flag.index));
  // The value is a counter that ++f and --f move by one, so it can leave the range 0 to 1: a value
  // of 2 prints as ON (2), and -1 as OFF (-1).
  os << "CURR VAL: " << (value >= 1 ? "ON" : "OFF") << " (" << value << ")\n";
  os << "\n" << removeMarkup(std::string(flag.description)) << "\n";
}

void printSpecHelp(llvm::raw_ostream &os, const OptionSpec &spec) {
  os << "OPTION:   " << spec.getName();
  if (spec.has(OptionObsolete))
    os << " (Obsolete)";
  os << "\nGROUP:    " << spec.getGroup() << "\nCATEGORY: " << spec.getCategory() << "\n";
  // The first usage carries the label; later ones get ten blanks, the label's width, so that they
  // line up beneath it.
  const std::vector<std::string> &usages = spec.usages();
  for (size_t i = 0; i < usages.size(); ++i)
    os << (i == 0 ? "USAGE:    " : "          ") << removeMarkup(usages[i]) << "\n";
  os << "\n";
  // A provider is optional. Its text is printed as it comes, without removeMarkup, ahead of the
  // description.
  if (HelpTextProvider provider = spec.getHelpTextProvider())
    os << provider();
  os << removeMarkup(spec.getDescription()) << "\n";
  os << removeMarkup(spec.getSecondText()) << "\n";
}

// Tries the argument as a message number, then as an option, then as a flag behind one of the four
// flag options. Without an argument it prints the general help screen.
void helpOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  if (invocation.arguments.empty()) {
    printOptionHelp(registry);
    return;
  }
  llvm::raw_ostream &err = threadErrs();
  const std::string &argument = invocation.arguments.front();
  // The empty test matters because find_first_not_of also returns npos for empty text, and stoul
  // would then throw. Four digits at most keep the number well within range; 12345 goes on to the
  // option lookup.
  if (!argument.empty() && argument.size() <= 4 &&
      argument.find_first_not_of("0123456789") == std::string::npos) {
    std::string text = messageHelpText(unsigned(std::stoul(argument)));
    if (text.empty())
      err << "Help: unknown message number '" << argument << "'\n";
    else
      err << text << "\n";
    return;
  }
  // The argument is dressed up as an invocation so that the ordinary option matching can be reused
  // for the lookup.
  OptionInvocation lookup;
  lookup.text = lookup.nameText = argument;
  lookup.origin = OriginSubOption;
  OptionMatch match = findOptionSpec(registry, lookup);
  // Hidden options are answered like unknown ones. Words of four or more characters without a
  // leading sign or ! get a list of related options instead of the error.
  if (!match || match.spec->has(OptionHidden)) {
    if (argument.size() >= 4 && argument[0] != '!' && argument[0] != '+' && argument[0] != '-')
      printRelatedOptions(registry, argument);
    else
      err << "Help: unknown option '" << argument << "'\n";
    return;
  }
  const std::string &name = match.spec->getName();
  // The match yields only the option name, so the flag's letters are cut from the argument: +fce
  // gives ce after two characters, ++fce after three. A bare +f is too short and gets the option's
  // own help below.
  if ((name == "+f" || name == "++f" || name == "-f" || name == "--f") && argument.size() >= 4) {
    std::string flagName = argument.substr(name.size() == 3 ? 3 : 2);
    const FlagTable &table = currentLint().globalContext().flagTable;
    std::optional<uint16_t> index = table.findIndex(flagName);
    // Testing index first keeps the dereference valid. Outside debug mode a debug flag gets the
    // same answer as an unknown one.
    if (!index || (table.findFlag(*index).isDebug() && !currentContext().debugMode)) {
      err << "Help: unknown option '" << argument << "'\n";
      return;
    }
    printFlagHelp(err, table.findFlag(*index));
    return;
  }
  printSpecHelp(err, *match.spec);
}

// Only records the request and its text in the current context. A later -summary without an
// argument clears the text of an earlier one.
void summaryOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintFormatOptions &format = currentContext().formatSettings.format;
  format.set(SummaryRequested, true);
  format.summaryText = invocation.arguments.empty() ? std::string() : invocation.arguments.front();
}

} // namespace

void registerHelpHandlers(OptionHandlerTable &table) {
  table.add("?", helpOption);
  table.add("-help", helpOption);
  table.add("-summary", summaryOption);
}

} // namespace tarvex
