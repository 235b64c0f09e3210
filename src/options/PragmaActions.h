// What `#pragma Identifier ...` does when the user attached an action to the identifier
// (+pragma, -pragma). The group is a plain map copied with its context; the front end
// carries the actions out (pp/PragmaActions).
#pragma once
#include <map>
#include <optional>
#include <string>

namespace tarvex {

enum class PragmaActionKind { Message, On, Off, Once, Directive, Macro, FunctionMacro, Options };

/// The action word of a kind ("message", "on", "off", "once", "ppw", "macro", "fmacro",
/// "options").
const char *pragmaActionWord(PragmaActionKind kind);

struct LintPragmaOptions {
  /// Pragma identifier (case counts) -> its action.
  std::map<std::string, PragmaActionKind> pragmaActions;
  bool operator==(const LintPragmaOptions &) const = default;
};

/// +pragma(identifier, action): false, and nothing changes, when the identifier is empty
/// or the action word is none of the eight words. A name given again gets the new action.
bool addPragmaAction(LintPragmaOptions &options, const std::string &identifier, const std::string &action);
/// -pragma(identifier): forgets the identifier's action, if any.
void removePragmaAction(LintPragmaOptions &options, const std::string &identifier);
/// The action of `name`; "message" without an action of its own is always a message
/// pragma, so removing it has no lasting effect.
std::optional<PragmaActionKind> findPragmaAction(const LintPragmaOptions &options, const std::string &name);

} // namespace tarvex
