/*
 * Decides whether a text matches a wildcard pattern by walking both strings together and recursing
 * only where there is a choice: where the run of a '*' ends, and whether an optional group is
 * taken or left out. A group being tried simply runs on through its ']' into the rest of the
 * pattern, so no nesting state is carried. The three-valued result lets a '*' stop searching once
 * the text is too short.
 */
#include "diag/WildcardMatch.h"

#include <cctype>

namespace tarvex {

namespace {

struct Matcher {
  bool optionalGroups;
  bool pathMode;
  bool foldCase;

  static bool isSeparator(char c) { return c == '/' || c == '\\'; }

  bool same(char p, char t) const {
    if (p == t)
      return true;
    if (pathMode && foldCase && std::toupper((unsigned char)p) == std::toupper((unsigned char)t))
      return true;
    return pathMode && isSeparator(p) && isSeparator(t);
  }

  /// Skips a bracketed group starting at '['; returns the position after its ']' or the end.
  static const char *skipGroup(const char *p) {
    int depth = 0;
    for (; *p; ++p) {
      // An escaped bracket must not change the depth, so the character after '`' is stepped over;
      // a '`' at the very end leaves p on the terminator.
      if (*p == '`') {
        if (!*++p)
          break;
        continue;
      }
      if (*p == '[')
        ++depth;
      else if (*p == ']' && --depth == 0)
        return p + 1;
    }
    return p;
  }

  int match(const char *t, const char *p) const {
    while (true) {
      if (!*p) {
        if (!*t)
          return WildcardMatch;
        if (pathMode && isSeparator(t[0]) && !t[1])
          return WildcardMatch;
        return WildcardMismatch;
      }
      if (*p == '*') {
        while (true) {
          while (*p == '*')
            ++p;
          // An optional group right after '*' can be dropped, because the run can cover whatever
          // the group would match.
          if (*p == '[' && p[1] != ']')
            p = skipGroup(p);
          else
            break;
        }
        if (!*p)
          return WildcardMatch;
        for (;; ++t) {
          int r = match(t, p);
          if (r == WildcardMatch)
            return WildcardMatch;
          // For "a*b" on "ac", 'c' mismatches and the empty rest gives WildcardTextEnded; a later
          // start would be shorter still, so the search ends.
          if (r == WildcardTextEnded || !*t)
            return WildcardMismatch;
        }
      }
      if (optionalGroups && *p == ']') {
        ++p;
        continue;
      }
      if (optionalGroups && *p == '[' && p[1] != ']') {
        // The group's content and the rest are tried in one go; else the group stands for nothing.
        if (match(t, p + 1) == WildcardMatch)
          return WildcardMatch;
        p = skipGroup(p);
        continue;
      }
      // Tested only after '*' and optional groups, since those can match an empty rest.
      if (!*t)
        return WildcardTextEnded;
      if (*p == '?') {
        ++p, ++t;
        continue;
      }
      if (*p == '`') {
        ++p;
        if (!*p || !same(*p, *t))
          return WildcardMismatch;
        ++p, ++t;
        continue;
      }
      if (optionalGroups && *p == '[') { // "[]": the two characters themselves
        if (!t[0] || !t[1])
          return WildcardTextEnded;
        if (t[0] != '[' || t[1] != ']')
          return WildcardMismatch;
        p += 2, t += 2;
        continue;
      }
      if (!same(*p, *t))
        return WildcardMismatch;
      ++p, ++t;
    }
  }
};

} // namespace

int wildcardMatch(const char *text, const char *pattern, bool optionalGroups, bool pathMode,
                  bool foldCase) {
  return Matcher{optionalGroups, pathMode, foldCase}.match(text, pattern);
}

} // namespace tarvex
