// Identifiers that read alike: the canonical form of a name under a set of look-alike
// rules (case, underscores, "rn" as "m", digits as letters). The form under all rules is
// the typographical ambiguity hash; for two names with the same hash, the few rules that
// make them equal and the words that explain them.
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

/// The answer of `confusableNameKind` when there is no confusion to report.
constexpr unsigned ConfusableNone = 1024;

/// For two names equal under all rules, the rule set that one greedy pass (lowest rule
/// tried first) keeps while the names stay equal; `ConfusableNone` when they differ under
/// all rules or are spelled the same.
unsigned confusableNameKind(llvm::StringRef name, llvm::StringRef earlier);

/// The clause that completes the typographical-ambiguity message for a rule set:
/// "ignoring case", "ignoring case and ignoring underscores", "a, b, and c"; empty for a
/// set that selects no rule.
std::string explainIdentifierConfusion(unsigned rules);

} // namespace tarvex
