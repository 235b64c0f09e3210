/*
 * Turns a file word into the names of existing files by listing directories and matching entries.
 * An absolute word lists just its own directory. A relative word tries the current directory, then
 * the include directories in order, stopping at the first that yields a match, and finally a plain
 * open. Only the last component is a pattern; the directory part is used literally. Both sides are
 * lower-cased before matching, so letter case is ignored there but not in the directory part.
 */
#include "core/FilePatterns.h"

#include "core/FileNames.h"

#include "llvm/Support/Path.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace tarvex {

std::string toLowerCopy(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return out;
}

std::string trim(std::string_view text, std::string_view set) {
  size_t begin = text.find_first_not_of(set);
  // Text made up only of characters from the set, or empty text, gives an empty string.
  if (begin == std::string_view::npos)
    return std::string();
  size_t end = text.find_last_not_of(set);
  return std::string(text.substr(begin, end - begin + 1));
}

bool hasWildCard(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '`') {
      // Steps over the escaped character, so "a`*b" has no wild card.
      ++i;
      continue;
    }
    if (text[i] == '*' || text[i] == '?')
      return true;
  }
  return false;
}

bool matchWildCard(std::string_view name, std::string_view pattern, bool pathMode) {
  // Iterative matcher with one back-tracking point for the last '*': linear in practice.
  size_t n = 0, p = 0;
  // Position of the last '*' in the pattern, and the first name position it has not yet absorbed.
  // On a mismatch the star takes one more character and matching resumes behind it. For "abcc"
  // against "a*c", the star takes "b", then "bc", and the final 'c' matches.
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
      continue;
    }
    if (p < pattern.size()) {
      char want = pattern[p];
      size_t width = 1;
      bool literal = false;
      // A backtick at the very end of the pattern has nothing to escape and stands for itself.
      if (want == '`' && p + 1 < pattern.size()) {
        want = pattern[p + 1];
        width = 2;
        literal = true;
      }
      bool ok = (!literal && want == '?') ? !(pathMode && name[n] == '/') : want == name[n];
      if (ok) {
        p += width;
        ++n;
        continue;
      }
    }
    // The character at starN is the one the star would have to absorb next; in path mode it may
    // not be a '/'. Without an earlier star there is nothing to retry.
    if (starP == std::string_view::npos || (pathMode && name[starN] == '/'))
      return false;
    p = starP + 1;
    n = ++starN;
  }
  // Stars left over match the empty rest of the name; anything else left in the pattern means no
  // match.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

const std::string &directorySeparator() {
  static const std::string separator(llvm::sys::path::get_separator());
  return separator;
}

namespace {

/// Lists `directory` and appends the regular entries whose lower-cased name matches
/// `namePattern`; `prefix` is put before each entry name. The names are read as they come:
/// a path is made, and the entry asked whether it is a directory, only for a match (a
/// directory of sources has many entries, and every file word lists its directory).
void listMatches(const std::string &directory, const std::string &prefix,
                 const std::string &namePattern, std::vector<std::string> &out) {
  DIR *listing = ::opendir(directory.c_str());
  if (!listing)
    return;
  while (const struct dirent *entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..")
      continue;
    if (!matchWildCard(toLowerCopy(name), namePattern, /*pathMode=*/true))
      continue;
    const std::string path = directory + "/" + entry->d_name;
    struct stat status;
    // Only entries known to be directories are dropped. If stat fails, as for a dangling symbolic
    // link, the entry is still listed.
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
      continue;
    out.push_back(prefix + entry->d_name);
  }
  ::closedir(listing);
}

void splitLastComponent(const std::string &path, std::string &directory, std::string &name) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    directory.clear();
    name = path;
  } else {
    directory = path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

std::vector<std::string> expandAbsolute(const std::string &word) {
  traceFileOpen(word);
  std::string directory, name;
  splitLastComponent(word, directory, name);
  std::vector<std::string> out;
  // For a file directly under the root, such as "/a.c", the directory part is empty, so the root
  // itself is listed and the prefix is just the separator.
  std::string listed = directory.empty() ? directorySeparator() : directory;
  std::string prefix = directory + directorySeparator();
  listMatches(listed, prefix, toLowerCopy(name), out);
  return out;
}

std::vector<std::string> searchDirectory(const std::string &base, const std::string &pattern,
                                         bool stripDot) {
  std::string directory, name;
  splitLastComponent(pattern, directory, name);
  std::string searched = base + directorySeparator() + directory;
  std::string prefix = searched;
  if (!directory.empty())
    prefix += directorySeparator();
  if (stripDot && base == ".") {
    std::string dotSlash = "." + directorySeparator();
    if (prefix.compare(0, dotSlash.size(), dotSlash) == 0)
      prefix.erase(0, dotSlash.size());
  }
  std::vector<std::string> out;
  listMatches(searched, prefix, toLowerCopy(name), out);
  return out;
}

std::vector<std::string> expandRelative(const std::string &word,
                                        const std::vector<std::string> &includeDirectories,
                                        bool binaryOpenMode) {
  std::string pattern = word;
  // The pattern is split at '/' only, so backslashes are converted before the directory part is
  // separated.
  for (char &c : pattern)
    if (c == '\\')
      c = '/';
  traceFileOpen(pattern);
  std::vector<std::string> out = searchDirectory(".", pattern, /*stripDot=*/true);
  // A wild card ends the search here even with no match; include directories serve plain names
  // only.
  if (!out.empty() || hasWildCard(pattern))
    return out;
  for (const std::string &dir : includeDirectories) {
    std::string traced = dir + directorySeparator() + pattern;
    for (char &c : traced)
      if (c == '\\')
        c = '/';
    traceFileOpen(traced);
    out = searchDirectory(dir, pattern, /*stripDot=*/false);
    if (!out.empty())
      return out;
  }
  traceFileOpen(pattern);
  // Listing a directory needs read permission on it, while opening a file by name does not, so
  // this can still find a file the searches above could not see.
  if (FILE *f = fopen(pattern.c_str(), binaryOpenMode ? "rb" : "r")) {
    fclose(f);
    out.push_back(pattern);
  }
  return out;
}

} // namespace

std::vector<std::string> expandFileArgument(const std::string &word,
                                            const std::vector<std::string> &includeDirectories,
                                            bool binaryOpenMode) {
  if (llvm::sys::path::is_absolute(word))
    return expandAbsolute(word);
  return expandRelative(word, includeDirectories, binaryOpenMode);
}

} // namespace tarvex
