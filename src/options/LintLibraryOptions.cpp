/*
 * Decides whether an included file or a module is library code. Option handlers fill the pattern
 * pairs and class bits, and `isLibraryFile` asks them in a fixed order where the first answer
 * wins: region or force, header patterns, directory patterns, then classes. Both classifiers match
 * names through `matchesAnyPattern`.
 */
#include "options/LintLibraryOptions.h"

#include "diag/WildcardMatch.h"

#include <algorithm>
#include <array>

namespace tarvex {

namespace {

// The array size must equal the number of names: a larger one would leave empty entries at the
// end, which an empty file name would match.
constexpr std::array<std::string_view, 18> kAnsiCHeaders = {
    "assert.h", "ctype.h",  "errno.h",  "float.h",  "fstream.h", "iostream.h",
    "limits.h", "locale.h", "math.h",   "setjmp.h", "signal.h",  "stdarg.h",
    "stddef.h", "stdio.h",  "stdlib.h", "string.h", "strstream.h", "time.h"};

/// Each name stands for itself and for the name with ".h" appended.
constexpr std::array<std::string_view, 51> kAnsiCppHeaders = {
    "algorithm", "bitset",  "cassert",   "cctype",    "cerrno",   "cfloat",   "ciso646",
    "climits",   "clocale", "cmath",     "complex",   "csetjmp",  "csignal",  "cstdarg",
    "cstddef",   "cstdio",  "cstdlib",   "cstring",   "ctime",    "cwchar",   "cwctype",
    "deque",     "exception", "fstream", "functional", "iomanip", "ios",      "iosfwd",
    "iostream",  "istream", "iterator",  "limits",    "list",     "locale",   "map",
    "memory",    "new",     "numeric",   "ostream",   "queue",    "set",      "sstream",
    "stack",     "stdexcept", "streambuf", "string",  "strstream", "typeinfo", "utility",
    "valarray",  "vector"};

struct ClassWord {
  std::string_view word;
  uint8_t bit;
};
constexpr std::array<ClassWord, 4> kClassWords = {{{"all", LintLibraryOptions::ClassAll},
                                                   {"angle", LintLibraryOptions::ClassAngle},
                                                   {"ansi", LintLibraryOptions::ClassAnsi},
                                                   {"foreign", LintLibraryOptions::ClassForeign}}};

} // namespace

// Plain equality is tried first, so an entry matches its own text whatever wild-card characters it
// holds; this pass respects case even with `foldCase`. An empty list matches nothing.
bool matchesAnyPattern(const std::vector<std::string> &patterns, std::string_view text, bool foldCase) {
  for (const std::string &p : patterns)
    if (p == text)
      return true;
  // The matcher takes C strings, and a `string_view` need not end in a null character.
  std::string subject(text);
  for (const std::string &p : patterns)
    if (wildcardMatch(subject.c_str(), p.c_str(), /*optionalGroups=*/true, /*pathMode=*/true, foldCase) ==
        WildcardMatch)
      return true;
  return false;
}

// With "a.h" in `library`, adding "a.h" as non-library moves it across. Only identical strings are
// removed: "*.h" would stay in `library` beside it, and the order of tests in `isLibraryFile` then
// decides.
void LibraryPatternPair::add(const std::vector<std::string> &patterns, bool toLibrary) {
  std::vector<std::string> &to = toLibrary ? library : nonLibrary;
  std::vector<std::string> &from = toLibrary ? nonLibrary : library;
  to.insert(to.end(), patterns.begin(), patterns.end());
  from.erase(std::remove_if(from.begin(), from.end(),
                            [&](const std::string &s) {
                              return std::find(patterns.begin(), patterns.end(), s) != patterns.end();
                            }),
             from.end());
}

bool LintLibraryOptions::setLibraryClass(std::string_view word) {
  for (const ClassWord &c : kClassWords)
    if (c.word == word) {
      // Classes add up, on top of the defaults unless these were cleared first: angle and foreign
      // (2 + 8 = 10) plus "ansi" (4) gives 14.
      classes_ |= c.bit;
      return true;
    }
  return false;
}

bool LintLibraryOptions::isAnsiHeaderName(std::string_view name, bool cplusplus) {
  if (cplusplus) {
    // "vector.h" is looked up as "vector". A C++ name not found here still goes on to the C list,
    // which is how "stdio.h" is recognised.
    std::string_view stem = name;
    if (stem.size() > 2 && stem.substr(stem.size() - 2) == ".h")
      stem.remove_suffix(2);
    if (std::find(kAnsiCppHeaders.begin(), kAnsiCppHeaders.end(), stem) != kAnsiCppHeaders.end())
      return true;
  }
  return std::find(kAnsiCHeaders.begin(), kAnsiCHeaders.end(), name) != kAnsiCHeaders.end();
}

bool LintLibraryOptions::isLibraryFile(const IncludedFileFacts &file, bool forced, bool foldCase) const {
  // A library region makes everything it includes library code; no non-library pattern can undo
  // that.
  if (inLibrary_ || forced)
    return true;
  if (matchesAnyPattern(headers.library, file.fileName, foldCase))
    return true;
  // Header patterns come before directory patterns, so a -libh match keeps a file out of the
  // library even when +libdir covers its directory.
  if (matchesAnyPattern(headers.nonLibrary, file.fileName, foldCase))
    return false;
  // Directory patterns see a trailing separator: "inc" is tested as "inc/", while "inc/" stays as
  // it is. An empty directory stays empty.
  std::string directory(file.directory);
  if (!directory.empty() && directory.back() != '/' && directory.back() != '\\')
    directory += '/';
  if (matchesAnyPattern(directories.library, directory, foldCase))
    return true;
  if (matchesAnyPattern(directories.nonLibrary, directory, foldCase))
    return false;
  // Classes count only when no pattern has decided, and one matching class is enough.
  uint8_t classes = libraryClasses();
  if (classes & ClassAll)
    return true;
  if ((classes & ClassAngle) && file.angled)
    return true;
  // Tests the directory as given, without the added slash, so both spellings of the current
  // directory are excluded here.
  if ((classes & ClassForeign) && !file.directory.empty() && file.directory != "." && file.directory != "./")
    return true;
  return (classes & ClassAnsi) && isAnsiHeaderName(file.fileName, file.cplusplus);
}

// Only the `library` list is read; -libm takes effect by removing the identical string from it in
// `add`.
bool LintLibraryOptions::isLibraryModule(std::string_view moduleName, bool foldCase) const {
  return moduleIsLibrary || matchesAnyPattern(modules.library, moduleName, foldCase);
}

} // namespace tarvex
