// Identifiers that read alike: the canonical form of a name under a set of look-alike
// rules (case, underscores, "rn" as "m", digits as letters). The form under all rules is
// the typographical ambiguity hash.
#pragma once
#include "llvm/ADT/StringRef.h"

#include <string>

namespace tarvex {

/// The look-alike rules, one bit each.
enum ConfusableRule : unsigned {
  ConfusableIgnoreCase = 1,
  ConfusableIgnoreUnderscores = 2,
  ConfusableRnAsM = 4,
  ConfusableZeroAsO = 8,
  ConfusableOneAsI = 16,
  ConfusableLowerLAsI = 32,
  ConfusableFiveAsS = 64,
  ConfusableTwoAsZ = 128,
  ConfusableEightAsB = 256,
  ConfusableHAsN = 512,
  ConfusableAllRules = 1023,
};

/// The canonical form of `name` under the rules of `rules`.
std::string normalizeIdentifier(llvm::StringRef name, unsigned rules);

} // namespace tarvex
