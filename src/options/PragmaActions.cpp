#include "options/PragmaActions.h"

#include <array>
#include <utility>

namespace tarvex {

namespace {
constexpr std::array<std::pair<const char *, PragmaActionKind>, 8> kActionWords{{
    {"message", PragmaActionKind::Message},
    {"on", PragmaActionKind::On},
    {"off", PragmaActionKind::Off},
    {"once", PragmaActionKind::Once},
    {"ppw", PragmaActionKind::Directive},
    {"macro", PragmaActionKind::Macro},
    {"fmacro", PragmaActionKind::FunctionMacro},
    {"options", PragmaActionKind::Options},
}};
} // namespace

const char *pragmaActionWord(PragmaActionKind kind) {
  for (const auto &[word, k] : kActionWords)
    if (k == kind)
      return word;
  return "";
}

// The word must match exactly, case included. An existing entry for the identifier is replaced; an
// empty identifier or unknown word returns false and leaves the map unchanged.
bool addPragmaAction(LintPragmaOptions &options, const std::string &identifier, const std::string &action) {
  if (identifier.empty())
    return false;
  for (const auto &[word, kind] : kActionWords)
    if (action == word) {
      options.pragmaActions[identifier] = kind;
      return true;
    }
  return false;
}

void removePragmaAction(LintPragmaOptions &options, const std::string &identifier) {
  options.pragmaActions.erase(identifier);
}

std::optional<PragmaActionKind> findPragmaAction(const LintPragmaOptions &options, const std::string &name) {
  auto found = options.pragmaActions.find(name);
  if (found != options.pragmaActions.end())
    return found->second;
  // Reached only without a stored entry, so "message" keeps its action even after removal, while a
  // stored one overrides it.
  if (name == "message")
    return PragmaActionKind::Message;
  return std::nullopt;
}

} // namespace tarvex
