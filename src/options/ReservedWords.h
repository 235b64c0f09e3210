// Reserved words as the options change them: +rw enables words, -rw disables them, and
// -rw_asgn gives a word the meaning of a keyword or one of the meanings that drop the word
// with text around it.
#pragma once
#include "clang/Basic/TokenKinds.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvex {

struct ReservedWordEntry {
  std::string word;
  bool disabled = false; // -rw, --rw
  std::string meaning;   // the second word of -rw_asgn
};

/// What happens to the text at a word with a dropping meaning.
enum class DropMeaning : uint8_t {
  None = 0,
  Gobble = 1,       // the word and the next token
  ToBrackets = 2,   // the word and the next token, with its bracketed group
  UpToBrackets = 3, // the word and everything up to the first bracketed group, with it
  ToEol = 4,        // the word and the rest of its line
  ToSemi = 5,       // the word and everything up to the next ';' outside braces
  IgnoreInit = 6,   // the word alone
};

/// The dropping meaning that a name stands for ("_gobble" and its kin).
DropMeaning dropMeaningOf(llvm::StringRef name);

/// A row of the front end's keyword list: its token kind and its language keys.
struct KeywordRow {
  clang::tok::TokenKind kind;
  uint32_t keys;
};
constexpr uint32_t KeywordKeyCxx = 0x2, KeywordKeyNotCxx = 0x80;
/// The row of a keyword or keyword alias spelling; null for any other word.
const KeywordRow *keywordRow(llvm::StringRef spelling);

class ReservedWords {
public:
  void add(ReservedWordEntry entry) { entries_.push_back(std::move(entry)); }
  const std::vector<ReservedWordEntry> &entries() const { return entries_; }
  /// The words with a dropping meaning, as the last entry of each word decides.
  std::map<std::string, DropMeaning> droppedWords() const;
  /// Whether an entry that does not disable the word names it (+rw, -rw_asgn): such a
  /// word counts as a keyword for -deprecate(keyword, ...).
  bool isUserReservedWord(llvm::StringRef word) const;
  /// The meaning that an entry gives its word, __typeof__ getting that of __typeof.
  static std::string effectiveMeaning(const ReservedWordEntry &entry);
  /// The options dump's section: each change as the option that made it, in order.
  std::string print() const;

private:
  std::vector<ReservedWordEntry> entries_;
};

/// Applies one change to the word table `drops` (the dropping words in force).
void applyDroppedWordEntry(std::map<std::string, DropMeaning> &drops, const ReservedWordEntry &entry);

} // namespace tarvex
