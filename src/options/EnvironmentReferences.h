// Environment names between percent signs in option text.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

/// Expanded text never grows beyond this: a self-referencing value stops there.
constexpr size_t kEnvironmentExpansionCap = size_t(1) << 20;

/// One pass over `text`: each reference `<delimiter>NAME<delimiter>` whose name the
/// lookup knows is replaced by its value; everything else stays as it was.
std::string expandDelimitedNames(std::string_view text, char delimiter,
                                 const std::function<std::optional<std::string>(const std::string &)> &lookup);
/// The value of a reference name: "SECURE" in secure mode, the directory of the option
/// file being read for ENCLOSING_DIRECTORY, else the environment variable.
std::optional<std::string> environmentReferenceValue(const std::string &name);
/// The complete expansion under the flag `ee` (0: none, 1: one pass, 2 or more: passes
/// until nothing changes, at most 100 times the flag's value). Never fails.
std::string expandEnvironmentReferences(std::string_view text);
/// The real directory of a file path; empty when it cannot be determined.
std::string realDirectoryName(const std::string &path);

} // namespace tarvex
