/*
 * Reduces names to a canonical form under a set of look-alike rules and finds which rules make two
 * names collide. normalizeIdentifier does the rewriting. confusableNameKind compares two names
 * through it, first under all rules and then with rules taken away one at a time. The rule set
 * that remains is what explainIdentifierConfusion turns into words.
 */
#include "core/ConfusableIdentifiers.h"

#include <vector>

namespace tarvex {

namespace {

void lowerAscii(std::string &text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
}

} // namespace

std::string normalizeIdentifier(llvm::StringRef name, unsigned rules) {
  std::string text;
  for (char c : name)
    if (c != '_' || !(rules & ConfusableIgnoreUnderscores))
      text.push_back(c);
  if (rules & ConfusableIgnoreCase)
    lowerAscii(text);
  // Each byte is tested as steps above left it; a replacement is never looked at again.
  static constexpr struct {
    char from, to;
    unsigned rule;
  } kLookAlikes[] = {{'0', 'O', ConfusableZeroAsO},  {'1', 'I', ConfusableOneAsI},
                     {'l', 'I', ConfusableLowerLAsI}, {'5', 'S', ConfusableFiveAsS},
                     {'2', 'Z', ConfusableTwoAsZ},   {'8', 'B', ConfusableEightAsB},
                     {'h', 'n', ConfusableHAsN}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Underscores are already gone, so "r_n" can also become 'm'. "rh" has to be accepted here
    // when 'h' reads as 'n', because that replacement happens later in this pass and the output is
    // not scanned again for "rn".
    if ((rules & ConfusableRnAsM) && c == 'r' && i + 1 < text.size() &&
        (text[i + 1] == 'n' || (text[i + 1] == 'h' && (rules & ConfusableHAsN)))) {
      out.push_back('m');
      ++i;
      continue;
    }
    char mapped = c;
    for (const auto &look : kLookAlikes)
      if (c == look.from && (rules & look.rule)) {
        mapped = look.to;
        break;
      }
    out.push_back(mapped);
  }
  // The table writes capitals, so a second lowering is needed: "O0" is first "o0", then "oO", and
  // only now "oo".
  if (rules & ConfusableIgnoreCase)
    lowerAscii(out);
  return out;
}

unsigned confusableNameKind(llvm::StringRef name, llvm::StringRef earlier) {
  if (name.empty() || earlier.empty() ||
      normalizeIdentifier(name, ConfusableAllRules) != normalizeIdentifier(earlier, ConfusableAllRules))
    return ConfusableNone;
  unsigned rules = ConfusableAllRules;
  // A rule is dropped for good if the names stay equal without it. For "Foo" and "foo", dropping
  // bit 1 makes them differ, so it stays; the other nine go, and the result is 1.
  for (unsigned bit = 1; bit <= ConfusableHAsN; bit <<= 1) {
    unsigned candidate = rules & ~bit;
    if (normalizeIdentifier(name, candidate) == normalizeIdentifier(earlier, candidate))
      rules = candidate;
  }
  return rules == 0 ? ConfusableNone : rules;
}

std::string explainIdentifierConfusion(unsigned rules) {
  // Entry i describes the rule of bit i, so the order must follow ConfusableRule.
  static constexpr const char *kClauses[] = {
      "ignoring case",          "ignoring underscores",   "treating 'rn' as 'm'",
      "treating '0' as 'O'",    "treating '1' as 'I'",    "treating 'l' as 'I'",
      "treating '5' as 'S'",    "treating '2' as 'Z'",    "treating '8' as 'B'",
      "treating 'h' as 'n'"};
  std::vector<const char *> chosen;
  if (rules != ConfusableNone)
    for (unsigned i = 0; i < 10; ++i)
      if (rules & (1u << i))
        chosen.push_back(kClauses[i]);
  std::string text;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (i > 0)
      text += chosen.size() > 2 ? ", " : " ";
    if (i > 0 && i + 1 == chosen.size())
      text += "and ";
    text += chosen[i];
  }
  return text;
}

} // namespace tarvex
