// The option state of a driver instance that belongs to no region: the flag table, the
// option files being read, the named message groups and the option histories. (Run-wide
// switches live in RunConfig; everything an option environment keeps in the LintContext.)
#pragma once
#include "diag/ExitCodeSettings.h"
#include "diag/ParameterSuppressions.h"
#include "core/MessageNumberSet.h"
#include "frontend/MacroOptions.h"
#include "metrics/MetricOptions.h"
#include "options/FlagTable.h"
#include "options/PrecompiledHeaderSettings.h"
#include "queries/QueryEvaluator.h"
#include "semantics/SemanticsRegistry.h"
#include "strong/StrongTypes.h"

#include "llvm/Support/FileSystem/UniqueID.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvex {

/// -idlen: how many leading characters of an identifier count, per category of names
/// (0: the category is not checked), and whether case counts.
struct IdentifierClashSettings {
  uint64_t macroLength = 0, externalLength = 0, internalLength = 0;
  bool macroCaseSensitive = true, externalCaseSensitive = true, internalCaseSensitive = true;
};

class LintGlobalContext {
public:
  FlagTable flagTable;
  /// The option files being read, innermost last; an empty entry stands for a module.
  std::vector<std::string> openOptionFiles;
  /// +group / -group: named message sets, matched exactly.
  std::map<std::string, MessageNumberSet> messageGroups;
  /// -esym and its siblings: the '-' and '+' parameter-pattern lists.
  ParameterPatterns parameterPatterns;
  /// -d, +d, ++d, -u, --u given outside modules: the definitions for the modules to come.
  LintMacroDefinitionStore macroDefinitions;
  /// The macro events for the ^A dump.
  MacroEventHistory macroEvents;
  /// Messages that count, or not, for the exit status.
  ExitCodeSettings exitCodeSettings;
  /// The number that +message(#, text) gives the custom message (8001..8999).
  unsigned customMessageNumber = 0;
  /// Whether the code being read is library code: one entry per file being read by
  /// the module (the module itself at the bottom), innermost last.
  std::vector<bool> libraryStates{false};
  /// Function semantics by name: the built-in ones and those of -sem, -function and the like.
  SemanticsRegistry semanticsRegistry;
  /// How deep the thread is in files it reports on: a module's main file counts one.
  /// Progress lines of the thread are indented by four blanks per level.
  int nestingDepth = 0;
  /// The files the thread's progress lines have numbered, in the order first seen.
  std::vector<llvm::sys::fs::UniqueID> fileIdentities;

  /// The index of `id` among the numbered files, appending it when it is new.
  size_t internFileReference(const llvm::sys::fs::UniqueID &id) {
    for (size_t i = 0; i < fileIdentities.size(); ++i)
      if (fileIdentities[i] == id)
        return i;
    fileIdentities.push_back(id);
    return fileIdentities.size() - 1;
  }
  /// -idlen, given outside modules.
  IdentifierClashSettings identifierClash;
  /// -pch, +pch.
  PrecompiledHeaderSettings precompiledHeader;
  /// -astquery: the compiled queries in option order; a worker's copy is its own.
  AstQueryRegistry astQueries;
  /// -strong, -index, -parent, -father and the typedefs met: each thread's own registry.
  StrongTypes strongTypes;
  /// +metric and +metric_report.
  MetricOptions metricOptions;
};

} // namespace tarvex
