// The option state of a driver instance that belongs to no region: the flag table, the
// option files being read and the named message groups. (The run switches that options
// set live in the driver's RunConfig.)
#pragma once
#include "diag/ExitCodeSettings.h"
#include "diag/ParameterSuppressions.h"
#include "core/MessageNumberSet.h"
#include "options/FlagTable.h"

#include <map>
#include <string>
#include <vector>

namespace tarvex {


class LintGlobalContext {
public:
  FlagTable flagTable;
  /// The option files being read, innermost last; an empty entry stands for a module.
  std::vector<std::string> openOptionFiles;
  /// +group / -group: named message sets, matched exactly.
  std::map<std::string, MessageNumberSet> messageGroups;
  /// -esym and its siblings: the '-' and '+' parameter-pattern lists.
  ParameterPatterns parameterPatterns;
  /// Messages that count, or not, for the exit status.
  ExitCodeSettings exitCodeSettings;
  /// The number that +message(#, text) gives the custom message (8001..8999).
  unsigned customMessageNumber = 0;
};

} // namespace tarvex
