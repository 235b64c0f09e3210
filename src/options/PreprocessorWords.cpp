/*
 * Holds a map from directive word to kind number, seeded with the defaults and then changed word
 * by word. Lookups read just this map, so a word that was removed is no directive until it is put
 * back. The fixed table of optional words supplies a kind when a word is enabled or serves as the
 * model for another. A third table, indexed by kind, leads back to a spelling.
 */
#include "options/PreprocessorWords.h"

#include <cstring>

namespace tarvex {

namespace {

struct WordKind {
  const char *word;
  int32_t kind;
};

constexpr WordKind kActiveDefaults[] = {
    {"if", 1},     {"ifdef", 2},   {"ifndef", 3}, {"elif", 4},   {"else", 7},
    {"endif", 8},  {"include", 10}, {"define", 12}, {"undef", 13}, {"line", 14},
    {"error", 15}, {"pragma", 16}, {"defined", 9}, {"macro", 26},
};

// "macro" stands here as well as among the defaults, so enabling it after a removal gives it 26
// again and not 27.
constexpr WordKind kOptionalWords[] = {
    {"sccs", 21},           {"ident", 20},           {"import", 17},
    {"warning", 19},        {"include_next", 18},    {"__public_macro", 24},
    {"__private_macro", 25}, {"__include_macros", 11}, {"macro", 26},
};

// The front end's spelling of each kind number; elifdef (5) and elifndef (6) are left
// out: no word of ours can take their meaning.
constexpr const char *kNativeSpellings[] = {
    nullptr,   "if",     "ifdef",   "ifndef",  "elif",   nullptr,   nullptr,
    "else",    "endif",  "defined", "include", "__include_macros", "define", "undef",
    "line",    "error",  "pragma",  "import",  "include_next", "warning", "ident",
    "sccs",    "assert", "unassert", "__public_macro", "__private_macro",
};

int32_t optionalKind(const std::string &word) {
  for (const WordKind &w : kOptionalWords)
    if (word == w.word)
      return w.kind;
  return 0;
}

} // namespace

PreprocessorWords::PreprocessorWords() {
  for (const WordKind &w : kActiveDefaults)
    activeWords_.emplace(w.word, w.kind);
}

int32_t PreprocessorWords::preprocessorWordId(const std::string &word) const {
  auto it = activeWords_.find(word);
  return it == activeWords_.end() ? 0 : it->second;
}

int32_t PreprocessorWords::directiveIdForName(const std::string &word) {
  int32_t kind = optionalKind(word);
  return kind != 0 ? kind : DirectiveSkipped;
}

bool PreprocessorWords::enablePreprocessorWord(const std::string &word) {
  // emplace leaves an existing entry alone, so a word that was reassigned earlier keeps that kind.
  return activeWords_.emplace(word, directiveIdForName(word)).second;
}

bool PreprocessorWords::assignPreprocessorWord(const std::string &word1, const std::string &word2) {
  // The active meaning of word2 goes before its optional one. The number is copied, so removing
  // word2 later does not affect word1.
  int32_t kind = preprocessorWordId(word2);
  if (kind == 0)
    kind = optionalKind(word2);
  if (kind == 0)
    return false;
  activeWords_[word1] = kind;
  return true;
}

const char *PreprocessorWords::nativeSpelling(int32_t kind) {
  // Kinds 26 and 27 lie past the table's last index, 25, and so give null.
  if (kind <= 0 || size_t(kind) >= std::size(kNativeSpellings))
    return nullptr;
  return kNativeSpellings[kind];
}

} // namespace tarvex
