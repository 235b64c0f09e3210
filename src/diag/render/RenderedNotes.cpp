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

bool NoteLook::matches(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &f,
                       const clang::DiagnosticOptions &options) const {
  return categoryTemplate == noteCategoryTemplate(format) && positionIndicator == format.formatPositionIndicator &&
         messageHeight == format.messageHeight && positionIndicatorEscapeWidth == format.positionIndicatorEscapeWidth &&
         presentationFlags == format.presentationFlags && fillCharacter == format.fillCharacter &&
         escapeMarkup == format.escapeMarkup && htmlOutput == format.htmlOutput &&
         messageWidth == width.messageWidth && messageIndent == width.messageIndent && flags == f &&
         showCarets == bool(options.ShowCarets) && showFixits == bool(options.ShowFixits) &&
         showSourceRanges == bool(options.ShowSourceRanges) && tabStop == options.TabStop &&
         messageLength == options.MessageLength;
}

void NoteLook::take(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &f,
                    const clang::DiagnosticOptions &options) {
  categoryTemplate = noteCategoryTemplate(format);
  positionIndicator = format.formatPositionIndicator;
  messageHeight = format.messageHeight;
  positionIndicatorEscapeWidth = format.positionIndicatorEscapeWidth;
  presentationFlags = format.presentationFlags;
  fillCharacter = format.fillCharacter;
  escapeMarkup = format.escapeMarkup;
  htmlOutput = format.htmlOutput;
  messageWidth = width.messageWidth;
  messageIndent = width.messageIndent;
  flags = f;
  showCarets = options.ShowCarets;
  showFixits = options.ShowFixits;
  showSourceRanges = options.ShowSourceRanges;
  tabStop = options.TabStop;
  messageLength = options.MessageLength;
}

void RenderedNotes::useLook(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &flags,
                            const clang::DiagnosticOptions &options) {
  if (hasLook_ && look_.matches(format, width, flags, options))
    return;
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
  if (texts_.size() >= kMaxKeptNotes)
    texts_.clear();
  std::string &text = texts_[key_];
  text.clear();
  return text;
}

} // namespace tarvex
