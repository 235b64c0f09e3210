// The mode strings of fopen and freopen: which characters a mode holds, whether it is one
// of the modes the C library accepts, and its normal form.
#pragma once
#include "llvm/ADT/StringRef.h"

#include <functional>
#include <string>

namespace tarvex {

/// The mode characters a mode string holds.
struct FopenModeFlags {
  bool r = false, w = false, a = false, plus = false, x = false, b = false, u = false;
  bool readable() const { return r || plus; }
  bool writable() const { return w || a || plus; }
};

/// One finding about a mode string.
struct FopenModeFinding {
  /// 2472 a non-standard character or component, 2473 an illegal mode.
  unsigned number = 0;
  /// 2472: 0 a character, 1 a component; `text` is the character or component.
  int select = 0;
  std::string text;
  /// 2473: why the mode is illegal.
  std::string reason;
};

/// Scans `mode` and reports each finding through `report`. Findings that need a place
/// in the source (all but those about non-standard characters) are made only when
/// `located` is set; "u" is accepted only with `allowU`.
FopenModeFlags checkFopenMode(llvm::StringRef mode, bool allowU, bool located,
                              const std::function<void(const FopenModeFinding &)> &report);

/// The mode characters in the order u, r, w, a, +, b, x.
std::string fopenModeString(const FopenModeFlags &flags);

} // namespace tarvex
