/*
 * Works out the numbers that do not count as failures and the process's exit status.
 */
#include "diag/ExitCodeSettings.h"

namespace tarvex {

void ExitCodeSettings::addZeroMessages(uint64_t n) {
  if (n <= 3999) {
    // Starts at n itself: 2700 inserts 2700 to 2999 and 3700 to 3999, but not 1700.
    for (uint64_t i = n; i <= 3999; ++i)
      if (i % 1000 >= n % 1000)
        notCountedMessages.insert(unsigned(i));
  } else if (n <= 9999) {
    for (uint64_t i = n; i <= 9999; ++i)
      notCountedMessages.insert(unsigned(i));
  }
}

int64_t ExitCodeSettings::exitStatus(bool onlyFailure, uint64_t countedMessages,
                                     unsigned fatalMessageNumber) const {
  if (onlyFailure)
    return fatalMessageNumber != 0 ? 1 : 0;
  // Capped at 255 because POSIX keeps only the low byte, where 256 would read as 0.
  int64_t status;
  if (explicitStatusSet)
    status = explicitStatus;
  else if (zeroExit)
    status = 0;
  else
    status = countedMessages < 255 ? int64_t(countedMessages) : 255;
  // A run that could not finish must not look like a clean one.
  if (fatalMessageNumber != 0 && (status & 0xFF) == 0)
    status = 1;
  return status;
}

} // namespace tarvex
