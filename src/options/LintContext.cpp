#include "options/LintContext.h"

namespace tarvex {

LintContext::LintContext() {
  FlagTable table;
  for (uint16_t i = 0; i < Flag::Count; ++i)
    flags_[i] = table.findFlag(i).defaultValue;
}

void LintContext::restoreFrom(const LintContext &saved) {
  bool secure = secureMode;
  *this = saved;
  secureMode = secureMode || secure;
}

} // namespace tarvex
