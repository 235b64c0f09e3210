// Expansion of field references in the options of a hook action: %[name], %-6[line],
// %[walk_arg(2).walk_type.as_string], %[name{default}].
#pragma once
#include "core/UniversalLocation.h"

#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <string>

namespace tarvex {

class LintHookManager;
struct OptionInvocation;

/// The format written between the percent sign and the bracket.
struct HookFieldFormat {
  uint64_t width = 0;
  uint64_t precision = 0;
  bool leftJustify = false;
  bool present = false;
};

/// Widths and precisions above this are read as this.
constexpr uint64_t kHookFieldFormatCap = 4096;

HookFieldFormat parseHookFieldFormat(llvm::StringRef format);
std::string applyHookFieldFormat(const HookFieldFormat &format, std::string text);

/// Called with the detail of a field error ("'x' is not a valid field name").
using HookFieldErrorSink = llvm::function_ref<void(const std::string &detail)>;

/// Expands the references of `text` for the innermost frame of `manager`; every field
/// error goes to `report`. Field values are inserted as they are: never read again for
/// escapes, references or options.
std::string expandHookText(LintHookManager &manager, const std::string &text, HookFieldErrorSink report);

/// As above; field errors are message 369 at `location`.
std::string expandHookRequest(LintHookManager &manager, const std::string &text,
                              const UniversalLocation &location);

/// Expands the arguments of an option parsed from a hook action (for -cond only its
/// condition: its option lists are expanded when they run).
void expandHookArguments(OptionInvocation &invocation);

} // namespace tarvex
