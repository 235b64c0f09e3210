/*
 * Keeps the printed text of notes in a string map whose key is the raw bytes of what tells one
 * note from another. Callers set the look first, which empties the map when a setting has changed,
 * then ask for a note; on a miss they take room for it and fill in the text. Lookup and storing
 * share one key buffer, so a text goes under the key of the latest lookup, and a second lookup in
 * between would send it to the wrong note.
 */
#include "diag/render/RenderedNotes.h"

namespace tarvex {

namespace {

/// The category template of supplemental messages (notes are supplemental).
const std::string &noteCategoryTemplate(const LintFormatOptions &format) {
  return format.categoryTemplates[int(MessageCategory::Supplemental)];
}

/// Beyond this many texts the kept ones are dropped (each distinct note keeps one).
constexpr size_t kMaxKeptNotes = 1 << 16;

} // namespace

/// Visits each field of `look` with the setting it stands for: the one list that comparing
/// a look and taking one both go through, so the two cannot drift apart.
template <class Look, class Visit>
void forEachSetting(Look &look, const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &f,
                    const clang::DiagnosticOptions &options, Visit &&visit) {
  visit(look.categoryTemplate, noteCategoryTemplate(format));
  visit(look.positionIndicator, format.formatPositionIndicator);
  visit(look.messageHeight, format.messageHeight);
  visit(look.positionIndicatorEscapeWidth, format.positionIndicatorEscapeWidth);
  visit(look.presentationFlags, format.presentationFlags);
  visit(look.fillCharacter, format.fillCharacter);
  visit(look.escapeMarkup, format.escapeMarkup);
  visit(look.htmlOutput, format.htmlOutput);
  visit(look.messageWidth, width.messageWidth);
  visit(look.messageIndent, width.messageIndent);
  visit(look.flags, f);
  visit(look.showCarets, bool(options.ShowCarets));
  visit(look.showFixits, bool(options.ShowFixits));
  visit(look.showSourceRanges, bool(options.ShowSourceRanges));
  visit(look.tabStop, unsigned(options.TabStop));
  visit(look.messageLength, unsigned(options.MessageLength));
}

bool NoteLook::matches(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &f,
                       const clang::DiagnosticOptions &options) const {
  bool same = true;
  forEachSetting(*this, format, width, f, options,
                 [&same](const auto &mine, const auto &setting) { same = same && mine == setting; });
  return same;
}

void NoteLook::take(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &f,
                    const clang::DiagnosticOptions &options) {
  forEachSetting(*this, format, width, f, options, [](auto &mine, const auto &setting) { mine = setting; });
}

void RenderedNotes::useLook(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &flags,
                            const clang::DiagnosticOptions &options) {
  if (hasLook_ && look_.matches(format, width, flags, options))
    return;
  // The look is no part of a key, so a text from the former look would be found again if it stayed
  // in the map.
  texts_.clear();
  look_.take(format, width, flags, options);
  hasLook_ = true;
}

void RenderedNotes::buildKey(const NoteKey &key) {
  key_.clear();
  auto add = [&](unsigned v) {
    key_.append(reinterpret_cast<const char *>(&v), reinterpret_cast<const char *>(&v) + sizeof(v));
  };
  const auto manager = reinterpret_cast<uintptr_t>(key.sourceManager);
  key_.append(reinterpret_cast<const char *>(&manager), reinterpret_cast<const char *>(&manager) + sizeof(manager));
  add(key.loc.getRawEncoding());
  add(key.number);
  add(unsigned(key.excerptShown));
  // The number of ranges goes before them so that the key can be divided in one way only;
  // otherwise the bytes of a range could pass for the start of the text. The text comes last and
  // so needs no length.
  add(unsigned(key.ranges.size()));
  for (const clang::CharSourceRange &r : key.ranges) {
    add(r.getBegin().getRawEncoding());
    add(r.getEnd().getRawEncoding());
    add(unsigned(r.isTokenRange()));
  }
  key_ += key.text;
}

const std::string *RenderedNotes::find(const NoteKey &key) {
  buildKey(key);
  auto it = texts_.find(key_);
  return it == texts_.end() ? nullptr : &it->second;
}

std::string &RenderedNotes::keep() {
  // Emptied before the insertion, so that the string returned is still in the map. Pointers from
  // earlier lookups are dead after this.
  if (texts_.size() >= kMaxKeptNotes)
    texts_.clear();
  std::string &text = texts_[key_];
  // The key may already have a text; the caller gets an empty string either way.
  text.clear();
  return text;
}

} // namespace tarvex
