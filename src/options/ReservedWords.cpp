/*
 * Interprets the ordered list of reserved-word changes, whose later entries can override earlier
 * ones. The dropping words are found by replaying the list from the start through a one-entry
 * step, which can also be applied on its own to a table already in force. Keyword spellings are
 * looked up in a separate table generated from clang's token definitions.
 */
#include "options/ReservedWords.h"

#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringSwitch.h"

namespace tarvex {

namespace {

// The front end's language keys, as its keyword list names them.
enum KeywordKey : uint32_t {
  // The flag arguments in TokenKinds.def are expressions over these names, so a name used there
  // must be declared here for the include below to compile.
  KEYC99 = 0x1, KEYCXX = 0x2, KEYCXX11 = 0x4, KEYGNU = 0x8, KEYMS = 0x10, BOOLSUPPORT = 0x20,
  KEYALTIVEC = 0x40, KEYNOCXX = 0x80, KEYBORLAND = 0x100, KEYOPENCLC = 0x200, KEYC23 = 0x400,
  KEYNOMS18 = 0x800, KEYNOOPENCL = 0x1000, WCHARSUPPORT = 0x2000, HALFSUPPORT = 0x4000,
  CHAR8SUPPORT = 0x8000, KEYOBJC = 0x10000, KEYZVECTOR = 0x20000, KEYCOROUTINES = 0x40000,
  KEYMODULES = 0x80000, KEYCXX20 = 0x100000, KEYOPENCLCXX = 0x200000, KEYMSCOMPAT = 0x400000,
  KEYSYCL = 0x800000, KEYCUDA = 0x1000000, KEYHLSL = 0x2000000, KEYFIXEDPOINT = 0x4000000,
  KEYMAX = KEYFIXEDPOINT,
  // Sets the bits up to KEYMAX except the two that exclude a keyword: 0x7FFFFFF without 0x800 and
  // 0x1000 is 0x7FFE7FF.
  KEYALL = (KEYMAX | (KEYMAX - 1)) & ~KEYNOMS18 & ~KEYNOOPENCL,
};

const llvm::StringMap<KeywordRow> &keywordTable() {
  // Built at the first call and constant afterwards, so the row pointers that keywordRow hands out
  // stay valid.
  static const llvm::StringMap<KeywordRow> table = [] {
    llvm::StringMap<KeywordRow> t;
    // The first row of a spelling is kept (private: the C++ keyword, not the OpenCL alias).
#define KEYWORD(NAME, FLAGS) t.try_emplace(#NAME, KeywordRow{clang::tok::kw_##NAME, uint32_t(FLAGS)});
// The list gives alias names as string literals, so they are not stringized; the row gets the
// token kind of the aliased keyword.
#define ALIAS(NAME, TOK, FLAGS) t.try_emplace(NAME, KeywordRow{clang::tok::kw_##TOK, uint32_t(FLAGS)});
#include "clang/Basic/TokenKinds.def"
    return t;
  }();
  return table;
}

} // namespace

DropMeaning dropMeaningOf(llvm::StringRef name) {
  return llvm::StringSwitch<DropMeaning>(name)
      .Case("_gobble", DropMeaning::Gobble)
      .Case("_to_semi", DropMeaning::ToSemi)
      .Case("_to_eol", DropMeaning::ToEol)
      .Case("_up_to_brackets", DropMeaning::UpToBrackets)
      .Case("_to_brackets", DropMeaning::ToBrackets)
      .Case("_ignore_init", DropMeaning::IgnoreInit)
      .Default(DropMeaning::None);
}

const KeywordRow *keywordRow(llvm::StringRef spelling) {
  const llvm::StringMap<KeywordRow> &table = keywordTable();
  auto it = table.find(spelling);
  return it == table.end() ? nullptr : &it->second;
}

std::string ReservedWords::effectiveMeaning(const ReservedWordEntry &entry) {
  // Just a plain +rw(__typeof__) is redirected; a meaning given by -rw_asgn is returned unchanged.
  if (entry.word == "__typeof__" && !entry.disabled && entry.meaning.empty())
    return "__typeof";
  return entry.meaning;
}

void applyDroppedWordEntry(std::map<std::string, DropMeaning> &drops, const ReservedWordEntry &entry) {
  // The word's own name goes first: +rw(_gobble) makes _gobble itself a dropping word, though its
  // entry has no meaning.
  DropMeaning meaning = dropMeaningOf(entry.word);
  if (meaning == DropMeaning::None)
    meaning = dropMeaningOf(entry.meaning);
  // Erasing lets a later entry cancel an earlier one: after -rw_asgn(foo, _to_eol), a +rw(foo)
  // takes foo out of the table.
  if (entry.disabled || meaning == DropMeaning::None)
    drops.erase(entry.word);
  else
    drops[entry.word] = meaning;
}

std::string ReservedWords::print() const {
  std::string out = "/* Reserved Word Options */\n";
  for (const ReservedWordEntry &entry : entries_) {
    if (!entry.meaning.empty())
      out += "-rw_asgn(" + entry.word + ", " + entry.meaning + ")\n";
    else
      out += (entry.disabled ? "-rw(" : "+rw(") + entry.word + ")\n";
  }
  return out;
}

std::map<std::string, DropMeaning> ReservedWords::droppedWords() const {
  std::map<std::string, DropMeaning> drops;
  for (const ReservedWordEntry &entry : entries_)
    applyDroppedWordEntry(drops, entry);
  return drops;
}

bool ReservedWords::isUserReservedWord(llvm::StringRef word) const {
  // One enabling entry is enough, wherever it stands in the list; unlike droppedWords(), a later
  // -rw of the word does not cancel it.
  for (const ReservedWordEntry &entry : entries_)
    if (!entry.disabled && entry.word == word)
      return true;
  return false;
}

} // namespace tarvex
