#include "options/LintContext.h"

namespace tarvex {

LintContext::LintContext() {
  FlagTable table;
  for (uint16_t i = 0; i < Flag::Count; ++i)
    flags_[i] = table.findFlag(i).defaultValue;
}

void LintContext::restoreFrom(const LintContext &saved) {
  bool secure = secureMode;
  bool inLibrary = library.inLibrary();
  *this = saved;
  secureMode = secureMode || secure;
  library.setInLibrary(inLibrary);
}

} // namespace tarvex
