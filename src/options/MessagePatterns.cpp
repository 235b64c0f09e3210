/*
 * Turns the text of a message pattern into the message numbers it stands for. parseMessagePattern
 * first looks the text up as a group name and only then treats it as digits and wild cards. A
 * mixed pattern goes through two recursive steps: expandPatternStars replaces each star by runs of
 * '?', and insertPatternMatches walks the digits of each result into the set. Both steps fill the
 * same set, passed by reference, so overlapping variants just insert a number again.
 */
#include "options/MessagePatterns.h"

#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintSuppressions.h"
#include "options/OptionMessages.h"

namespace tarvex {

namespace {

/// Inserts every number up to 9999 that `variant` (digits and '?') matches.
void insertPatternMatches(std::string_view variant, unsigned value, MessageNumberSet &set) {
  if (value > 9999)
    return;
  if (variant.empty()) {
    // Leading zeros take up positions but add no value: "0?" gives 1 to 9, and its variant 00 ends
    // here without an insert.
    if (value >= 1)
      set.insert(value);
    return;
  }
  char c = variant.front();
  if (c == '?') {
    for (unsigned d = 0; d <= 9; ++d)
      insertPatternMatches(variant.substr(1), value * 10 + d, set);
  } else if (c >= '0' && c <= '9') {
    insertPatternMatches(variant.substr(1), value * 10 + unsigned(c - '0'), set);
  }
}

/// Writes every variant in which each '*' stands for zero or more '?', within four
/// positions, and inserts its matches.
void expandPatternStars(std::string_view rest, std::string &buffer, size_t limit,
                        MessageNumberSet &set) {
  if (rest.empty()) {
    insertPatternMatches(buffer, 0, set);
    return;
  }
  char c = rest.front();
  if (c == '*') {
    expandPatternStars(rest.substr(1), buffer, limit, set);
    size_t mark = buffer.size();
    std::string_view again = rest;
    while (buffer.size() + 1 < limit) {
      buffer.push_back('?');
      expandPatternStars(again.substr(1), buffer, limit, set);
    }
    // The caller pops its own character after this returns, so the '?' added here must be gone by
    // then.
    buffer.resize(mark);
    return;
  }
  if (!((c >= '0' && c <= '9') || c == '?'))
    return;
  if (buffer.size() + 1 >= limit)
    return; // a fifth position: the variant is dropped
  buffer.push_back(c);
  expandPatternStars(rest.substr(1), buffer, limit, set);
  buffer.pop_back();
}

bool isSingleOrEmpty(const MessageNumberSet &set) {
  unsigned count = 0;
  for (unsigned n = 1; n <= 9999 && count < 2; ++n)
    if (set.contains(n))
      ++count;
  return count < 2;
}

} // namespace

bool parseMessagePattern(const std::string &pattern, MessageNumberSet &set,
                         const OptionInvocation *invocation, bool exemptWildcards) {
  const auto &groups = currentLint().globalContext().messageGroups;
  auto group = groups.find(pattern);
  if (group != groups.end()) {
    set = group->second;
    return true;
  }
  bool onlyPatternCharacters = pattern.find_first_not_of("0123456789?*") == std::string::npos;
  if (!onlyPatternCharacters) {
    if (invocation)
      reportBadOption(*invocation, "'" + pattern + "' is not a valid message pattern");
    return false;
  }
  if (invocation) {
    if (pattern == "960" || pattern == "961" || pattern == "1960" || pattern == "1963")
      reportSuspiciousOption(*invocation,
                             "MISRA diagnostics are no longer issued via message '" + pattern + "'");
    else if (pattern == "9137")
      reportSuspiciousOption(*invocation, "message '" + pattern +
                                              "' is deprecated and will be removed in a future version");
  }
  // Plain expansion would give "?" just 1 to 9, so wild cards alone are handled apart. An empty
  // pattern takes the other branch, adds nothing and still returns true.
  if (!pattern.empty() && pattern.find_first_not_of("?*") == std::string::npos) {
    for (unsigned n = 1; n <= 9999; ++n)
      set.insert(n);
  } else {
    std::string buffer;
    expandPatternStars(pattern, buffer, 5, set);
  }
  // Only a wild card can yield more than one number.
  const bool wild = pattern.find_first_of("?*") != std::string::npos;
  // A wild card with one match keeps it: "0830*" has no room for a '?', so from an empty set it
  // yields 830 alone and nothing is erased.
  if (exemptWildcards && wild && !isSingleOrEmpty(set))
    for (unsigned n = 830; n <= 899; ++n)
      if (isWildcardExemptMessage(n))
        set.erase(n);
  return true;
}

} // namespace tarvex
