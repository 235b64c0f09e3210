#include "frontend/ReservedWordSetup.h"

#include "clang/Basic/IdentifierTable.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"

namespace tarvex {

namespace {

/// Applies one entry; returns the text of a macro that makes the word vanish, or "".
std::string applyEntry(clang::Preprocessor &pp, const ReservedWordEntry &entry) {
  if (dropMeaningOf(entry.word) != DropMeaning::None || dropMeaningOf(entry.meaning) != DropMeaning::None)
    return "";
  clang::IdentifierTable &table = pp.getIdentifierTable();
  if (entry.disabled) {
    clang::IdentifierInfo &ii = table.get(entry.word);
    if (ii.getTokenID() != clang::tok::identifier)
      ii.revertTokenIDToIdentifier();
    return "";
  }
  std::string meaning = ReservedWords::effectiveMeaning(entry);
  llvm::StringRef target = meaning.empty() ? llvm::StringRef(entry.word) : llvm::StringRef(meaning);
  auto known = table.find(target);
  if (known != table.end() && known->second->getTokenID() != clang::tok::identifier) {
    if (!meaning.empty())
      table.get(entry.word, known->second->getTokenID());
    return "";
  }
  // A keyword that the language does not enable: its kind, unless its row belongs to the
  // other language (C++ only in C, not in C++ in C++); then, as for a word that names no
  // keyword, the word vanishes.
  const KeywordRow *row = keywordRow(target);
  bool cpp = pp.getLangOpts().CPlusPlus;
  if (row && !((row->keys & KeywordKeyCxx) && !cpp) && !((row->keys & KeywordKeyNotCxx) && cpp)) {
    table.get(entry.word, row->kind);
    return "";
  }
  return "#define " + entry.word + "\n";
}

} // namespace

void applyReservedWords(clang::Preprocessor &pp, const ReservedWords &words) {
  // __typeof__ is no keyword unless +rw(__typeof__) makes it one (the compiler
  // configurations that know it say so).
  clang::IdentifierInfo &typeofWord = pp.getIdentifierTable().get("__typeof__");
  if (typeofWord.getTokenID() != clang::tok::identifier)
    typeofWord.revertTokenIDToIdentifier();
  std::string vanishing;
  for (const ReservedWordEntry &entry : words.entries())
    vanishing += applyEntry(pp, entry);
  if (!vanishing.empty())
    pp.setPredefines(pp.getPredefines() + vanishing);
}

void applyReservedWordEntry(clang::Preprocessor &pp, const ReservedWordEntry &entry) {
  if (applyEntry(pp, entry).empty())
    return;
  // While the module is read the word becomes an empty macro from here on, as the
  // predefined one does from the start.
  clang::IdentifierInfo &word = pp.getIdentifierTable().get(entry.word);
  clang::MacroInfo *empty = pp.AllocateMacroInfo(clang::SourceLocation());
  empty->setIsUsed(true);
  pp.appendDefMacroDirective(&word, empty);
}

} // namespace tarvex
