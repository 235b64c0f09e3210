// Which words after a '#' are directives, and what each one means: the directive kinds
// are numbered as the front end numbers its preprocessor keywords, plus two of our own
// (26: the word macro; 27: a directive that is skipped to the end of its line).
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace tarvex {

enum DirectiveKind : int32_t {
  DirectiveNone = 0,
  DirectiveIf = 1,
  DirectiveElif = 4,
  DirectiveMacro = 26,
  DirectiveSkipped = 27,
};

class PreprocessorWords {
public:
  /// The default words: the fourteen active ones and the nine that +ppw can activate.
  PreprocessorWords();

  /// The kind of an active word; 0 when the word is no directive here.
  int32_t preprocessorWordId(const std::string &word) const;
  /// The kind that +ppw gives a word: its own among the optional words, else 27.
  static int32_t directiveIdForName(const std::string &word);
  /// +ppw: false (nothing changes) when the word is active already.
  bool enablePreprocessorWord(const std::string &word);
  /// -ppw, --ppw.
  void removePreprocessorWord(const std::string &word) { activeWords_.erase(word); }
  /// -ppw_asgn: word1 takes the kind of word2, an active or optional word; false (nothing
  /// changes) when word2 is neither.
  bool assignPreprocessorWord(const std::string &word1, const std::string &word2);

  const std::map<std::string, int32_t> &activeWords() const { return activeWords_; }
  bool operator==(const PreprocessorWords &other) const { return activeWords_ == other.activeWords_; }

  /// The front end's spelling of a kind (1 to 25); null for other kinds and the holes
  /// that no word of ours names.
  static const char *nativeSpelling(int32_t kind);

private:
  std::map<std::string, int32_t> activeWords_;
};

} // namespace tarvex
