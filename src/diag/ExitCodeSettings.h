// How the exit status follows from the issued messages (-zero, -zero(#), +zero_err,
// -zero_err, -exitcode, the flag rz). Run-wide: held by the LintGlobalContext.
#pragma once
#include "core/MessageNumberSet.h"

#include <cstdint>

namespace tarvex {

struct ExitCodeSettings {
  bool zeroExit = false;
  bool explicitStatusSet = false;
  int32_t explicitStatus = 0;
  MessageNumberSet notCountedMessages;

  /// -zero(n): n..3999 taking the last three digits' tail of every block, or n..9999.
  void addZeroMessages(uint64_t n);
  bool countsForExitCode(unsigned number) const { return !notCountedMessages.contains(number); }
  /// The process exit status. `onlyFailure` is the flag rz; `fatalMessageNumber` is 0 unless
  /// a fatal message was issued. A run that ended in a fatal message never exits with 0.
  int64_t exitStatus(bool onlyFailure, uint64_t countedMessages, unsigned fatalMessageNumber) const;
};

} // namespace tarvex
