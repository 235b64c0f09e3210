/*
 * Turns one lint message at a time into text on a stream. A message passes through a prologue
 * (message limit, intro, header), a body (message line and source excerpt) and an epilogue, then
 * through the supplemental notes for the walks, instantiations and macro expansions that led to
 * it. Each note re-enters the same entry point as a type 2 message, so members shared between
 * calls are overwritten by notes and have to be read or restored with that in mind. Much of this
 * shared state only saves repeated lookups and is tied to one source manager. A fatal message is
 * recorded while its body is written and acted upon when a diagnostic ends.
 */
#include "diag/render/LintDiagnosticRenderer.h"

#include "diag/render/FormatTemplate.h"
#include "diag/render/MacroNoteRanges.h"
#include "diag/render/SourceExcerpt.h"
#include "diag/render/TextServices.h"
#include "diag/render/WrappedText.h"
#include "core/FileNames.h"
#include "core/InternalError.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/PrettyPrinter.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"

namespace tarvex {

namespace {

// With this number or the next one, a location in <built-in> is shown as <minus-header-options>.
constexpr unsigned kMissingIncludeFileNumber = 322;
constexpr unsigned kUnclosedQuoteNumber = 2;
// Text under this number keeps its runs of blanks as written.
constexpr unsigned kUserMessageNumber = 865;
// This number and kStaticAssertNumber can be type 6 without being fatal: each has a flag that
// lifts the end of the run when it is above 1.
constexpr unsigned kErrorDirectiveNumber = 309;
constexpr unsigned kStaticAssertNumber = 330;
constexpr const char *kLimitText = "artificial message limit exceeded (see -limit)";

/// Template index of a message type for -format_category (none outside 1..6).
int categoryIndex(unsigned type) {
  // Types 5 and 6 share the error template; the difference between them is that type 6 can end the
  // run. For -1 the caller uses the bare category word.
  switch (type) {
  case 1: return int(MessageCategory::Note);
  case 2: return int(MessageCategory::Supplemental);
  case 3: return int(MessageCategory::Info);
  case 4: return int(MessageCategory::Warning);
  case 5:
  case 6: return int(MessageCategory::Error);
  default: return -1;
  }
}

/// `text`, which holds a run of two or more blanks, with every such run made one blank, in
/// place of what `out` held.
/// Whether `text` holds a character that the line writer changes (a tab marker, which it
/// expands, or a highlight toggle, which it drops).
bool holdsWriterMarks(llvm::StringRef text) {
  // Text with neither mark may be streamed as it stands; text with one has to go through
  // writeText.
  return text.find(kTabMarker) != llvm::StringRef::npos || text.find(kHighlightToggle) != llvm::StringRef::npos;
}

// Keeps the first blank of each run: "a   b" becomes "a b", and a leading run also shrinks to one
// blank. `out` is cleared before `text` is read, so the two must not share storage.
void assignCollapsingBlankRuns(llvm::StringRef text, std::string &out) {
  out.clear();
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ')
      out += c;
}

// Created on first use and never destroyed, so renderers that were given no options can point at
// it for as long as the process runs.
clang::DiagnosticOptions &defaultDiagnosticOptions() {
  static clang::DiagnosticOptions *options = new clang::DiagnosticOptions();
  return *options;
}

} // namespace

// The state of one message on its way through the renderer. Its text, appended text and fix-its
// are views of the caller's storage, so a Message must not outlive the emitDiagnostic call that
// filled it. The ranges are a copy because fix-it ranges are added to them.
struct LintDiagnosticRenderer::Message {
  clang::FullSourceLoc loc;
  // This and `presumed` are filled in only when hasLocation is true.
  clang::FullSourceLoc fileLoc;
  clang::PresumedLoc presumed;
  bool hasLocation = false;
  clang::DiagnosticsEngine::Level level;
  unsigned number = 0;
  unsigned type = 0;
  llvm::StringRef text;
  llvm::StringRef appended;
  // False is the caller's word that the text has no run of blanks, which spares messageFields the
  // search for one.
  bool textMayHoldBlankRun = true;
  llvm::SmallVector<clang::CharSourceRange, 4> ranges;
  llvm::ArrayRef<clang::FixItHint> fixIts;
};

LintDiagnosticRenderer::LintDiagnosticRenderer(llvm::raw_ostream &os, const clang::LangOptions &langOpts,
                                               clang::DiagnosticOptions *diagOpts)
    : LintDiagnosticRenderer(os, langOpts, diagOpts, threadRenderEnvironment()) {}

// The stream is held by address and must outlive the renderer. Null options select the shared
// defaults.
LintDiagnosticRenderer::LintDiagnosticRenderer(llvm::raw_ostream &os, const clang::LangOptions &langOpts,
                                               clang::DiagnosticOptions *diagOpts, RenderEnvironment &environment)
    : os_(&os), langOpts_(langOpts), diagOpts_(diagOpts ? diagOpts : &defaultDiagnosticOptions()),
      env_(environment) {}

LintDiagnosticRenderer::~LintDiagnosticRenderer() = default;

// Re-entered for each note and for the limit message while an outer call is still running. What
// belongs to one message therefore lives in the local Message, while settings_, flags_ and the
// last-message members are shared with the nested calls.
void LintDiagnosticRenderer::emitDiagnostic(clang::FullSourceLoc loc, clang::DiagnosticsEngine::Level level,
                                            unsigned messageNumber, unsigned messageType, llvm::StringRef message,
                                            llvm::ArrayRef<clang::CharSourceRange> ranges,
                                            llvm::ArrayRef<clang::FixItHint> fixIts, const clang::Diagnostic *info,
                                            const MessageParameters *params, llvm::StringRef appendedText,
                                            bool mayHoldBlankRun) {
  settings_ = &env_.settings();
  flags_ = env_.flags();

  Message m;
  m.loc = loc;
  m.level = level;
  m.number = messageNumber;
  m.type = messageType;
  m.text = message;
  m.appended = appendedText;
  m.textMayHoldBlankRun = mayHoldBlankRun;
  m.ranges.assign(ranges.begin(), ranges.end());
  m.fixIts = fixIts;
  // A location without a source manager counts as no location, since the file, line and excerpt
  // are all found through the manager.
  m.hasLocation = loc.isValid() && loc.hasManager();
  if (m.hasLocation) {
    // Text that a fix-it removes is marked in the excerpt, and mapped into macro definitions,
    // together with the message's own ranges.
    for (const clang::FixItHint &hint : fixIts)
      if (hint.RemoveRange.isValid())
        m.ranges.push_back(hint.RemoveRange);
    m.fileLoc = fileLocOf(loc);
    // Has to follow fileLoc and precede the prologue, whose templates show the line and column
    // taken from here.
    m.presumed = keptLine(m).presumedAt(loc.getManager(), m.fileLoc, flags_.honourLineDirectives);
    TRVX_CHECK(m.presumed.isValid());
    emitBuildingModuleLocations(m);
  }

  // On false the limit message has been printed in place of this one, and the nested call has
  // already run its own endDiagnostic.
  if (!emitMessagePrologue(m))
    return;
  if (!keepsNoteText(m)) {
    emitMessageBody(m);
  } else {
    // A note printed before under the same look prints the same text again; the issue
    // decision, its count and the limit above were taken for this one.
    renderedNotes_.useLook(settings_->format, settings_->width, flags_, *diagOpts_);
    // Whether the excerpt appears depends on the message printed before, so the same note can have
    // two forms; the last part of the key keeps them apart.
    const NoteKey key{&m.loc.getManager(), m.fileLoc, m.number, m.text, m.ranges, showsExcerpt(m)};
    if (const std::string *text = renderedNotes_.find(key)) {
      *os_ << *text;
    } else {
      std::string &kept = renderedNotes_.keep();
      {
        // The body writes through to_, so pointing it at the capture collects all of the body's
        // output. to_ must be set back before this scope ends, because the capture stream is
        // destroyed with it; only then is `kept` read. The body emits no nested message, so
        // nothing else is looked up or added in renderedNotes_ meanwhile.
        llvm::raw_string_ostream capture(kept);
        to_ = &capture;
        emitMessageBody(m);
        to_ = os_;
      }
      *os_ << kept;
    }
  }
  // The notes come after the complete body, and a message without a location gets none.
  if (m.hasLocation) {
    emitSpecificWalkNotes(m);
    emitInstantiationNotes(m);
    if (loc.isMacroID())
      emitMacroExpansionNotes(m);
    // Nested notes read the settings again; the message's own values are restored here.
    lastLoc_ = m.fileLoc;
    lastLevel_ = level;
  }
  endDiagnostic();
}

clang::FullSourceLoc LintDiagnosticRenderer::fileLocOf(const clang::FullSourceLoc &loc) {
  if (loc.isFileID())
    return loc.getFileLoc();
  // Remembers the answer for the last macro location, so several messages at one place in an
  // expansion walk out to the file once. File locations bypass it and leave the entry alone.
  FileLocOf &kept = fileLocOf_;
  if (kept.sourceManager != &loc.getManager() || kept.loc != loc)
    kept = {&loc.getManager(), loc, loc.getFileLoc()};
  return kept.fileLoc;
}

// Everything written from here goes to to_ and not to os_, which is what lets emitDiagnostic
// capture a note's text. New output in the body has to keep to that.
void LintDiagnosticRenderer::emitMessageBody(const Message &m) {
  if (settings_->format.has(SourceBeforeMessage)) {
    if (m.hasLocation)
      emitCodeContext(m);
    emitDiagnosticMessage(m);
  } else {
    emitDiagnosticMessage(m);
    if (m.hasLocation)
      emitCodeContext(m);
  }
  emitMessageEpilogue(m);
}

// Text may be kept only if the key and the look fix it completely. A custom template can show
// values outside the key, such as the elapsed time; height 4 prints a trailer prepared by the
// prologue; colours are left to the real stream. Only type 2 qualifies, which also means that
// skipping the body never skips the recording of a fatal message.
bool LintDiagnosticRenderer::keepsNoteText(const Message &m) {
  const LintFormatOptions &format = settings_->format;
  if (m.type != 2 || !m.hasLocation || format.format != kDefaultMessageFormat || format.messageHeight == 4 ||
      diagOpts_->ShowColors || os_->has_colors())
    return false;
  const clang::SourceManager &sm = m.loc.getManager();
  if (!sm.getModuleBuildStack().empty())
    return false;
  // At a line end the source manager's column depends on what it was asked before (the
  // kept line was asked for the note's presumed location just now).
  return !keptLine(m).lastAskedAtLineEnd();
}

// writesUsualLineAsItStands names the conditions under which these settings change nothing in a
// line, so a new setting here may need a matching condition there.
void LintDiagnosticRenderer::writeText(llvm::StringRef text, bool wrap) {
  const LintFormatOptions &format = settings_->format;
  WrapSettings ws;
  ws.width = wrap ? settings_->width.messageWidth : 0;
  ws.indent = settings_->width.messageIndent;
  ws.lead = format.escapeMarkup ? 1 : 0;
  ws.htmlBreaks = true;
  ws.htmlMode = format.htmlOutput;
  ws.tabWidth = flags_.tabWidth;
  writeWrappedText(*to_, text, ws);
}

// The shown* members are views: into `fields`, into the message's text, into the category word or
// into shownFileName_. They hold only until `fields` is filled again or another file name is kept.
// Without a location the name is empty and line and column are 0.
void LintDiagnosticRenderer::messageFields(const Message &m, MessageFields &fields) {
  const LintFormatOptions &format = settings_->format;
  // Each field is written over what it held: the fields of the usual template are kept
  // between messages for the room they hold.
  std::string &fileName = fields.fileName;
  fileName.clear();
  bool nameShownAsKept = false;
  // The line's digits are written again only for another line than the one before.
  const uint64_t line = m.hasLocation ? m.presumed.getLine() : 0;
  if (fields.lineShown != line) {
    fields.line.clear();
    appendDecimal(fields.line, line);
    fields.lineShown = line;
  }
  fields.column = 0;
  if (m.hasLocation) {
    const clang::SourceManager &sm = m.loc.getManager();
    fields.column = m.presumed.getColumn();
    llvm::StringRef presumedName = m.presumed.getFilename();
    if (presumedName == "<built-in>" &&
        (m.number == kMissingIncludeFileNumber || m.number == kUnclosedQuoteNumber)) {
      fileName = "<minus-header-options>";
    } else if (const ShownFileName &shown = shownFileName_;
               m.presumed.getFileID().isValid() && shown.sourceManager == &sm && shown.file == m.presumed.getFileID() &&
               shown.presumedName == m.presumed.getFilename() && shown.fullFileNames == flags_.fullFileNames) {
      // The file of the message before, under the same name and flag (a file renamed by a
      // #line directive has no presumed file of its own).
      if (format.escapeMarkup)
        fileName = shown.name;
      else
        nameShownAsKept = true;
    } else {
      fileName.assign(presumedName.data(), presumedName.size());
      if (!presumedName.empty() && presumedName[0] != '<') {
        // A name from a #line directive stays as written; the file's own name follows
        // the file-name options.
        auto entry = sm.getFileEntryRefForID(sm.getFileID(m.fileLoc));
        if (entry && entry->getName() == presumedName) {
          fileName = displayFileName(std::optional<clang::FileEntryRef>(*entry));
          if (flags_.fullFileNames > 0)
            fileName = normalizePath(fileName);
          else if (flags_.fullFileNames < 0)
            fileName = pathFileName(fileName);
        }
        // Kept before any markup escaping, and only with a valid file ID, as the reuse test above
        // asks for one. The last field saves searching the same name for writer marks at each
        // message.
        if (m.presumed.getFileID().isValid())
          shownFileName_ = {&sm, m.presumed.getFileID(), m.presumed.getFilename(), flags_.fullFileNames, fileName,
                            !holdsWriterMarks(fileName)};
      }
    }
  }

  const llvm::StringRef word = messageCategoryWord(m.type, flags_.supplementalAsInfo, flags_.capitalizeCategories);
  int index = categoryIndex(m.type);
  // A type outside 1..6 has no template, so its word serves as the template.
  llvm::StringRef categoryTemplate = index >= 0 ? llvm::StringRef(format.categoryTemplates[index]) : word;
  // The usual template "%c" is the word itself.
  if (categoryTemplate == "%c") {
    fields.shownCategory = word;
    fields.plainCategory = true;
  } else {
    FormatValues categoryValues;
    categoryValues.set('c', word.str());
    categoryValues.set('(', "");
    fields.category = expandFormatTemplate(categoryTemplate, categoryValues, {}, 1);
    fields.shownCategory = fields.category;
    fields.plainCategory = !holdsWriterMarks(fields.category);
  }

  std::string &text = fields.text;
  // The scan of the text comes last, so it is skipped whenever one of the cheaper tests settles
  // the matter.
  const bool collapses = m.number != kUserMessageNumber && m.textMayHoldBlankRun && hasBlankRun(m.text);
  // When nothing has to change, the message's text is shown through a view and not copied.
  if (!collapses && m.appended.empty() && !format.escapeMarkup) {
    text.clear();
    fields.shownText = m.text;
  } else {
    if (collapses)
      assignCollapsingBlankRuns(m.text, text);
    else
      text.assign(m.text.data(), m.text.size());
    // Joined after the collapsing, so the appended text keeps its own runs: "a  b" with "c  d"
    // gives "a b c  d". Escaping follows the join and covers both parts.
    if (!m.appended.empty()) {
      text += ' ';
      text += m.appended;
    }
    if (format.escapeMarkup)
      text = escapeHtml(text, false);
    fields.shownText = text;
  }
  // Works on the copy in `fields`; the name in shownFileName_ stays unescaped, so reusing it does
  // not escape it twice.
  if (format.escapeMarkup)
    fileName = escapeHtml(fileName, false);
  fields.shownFileName = nameShownAsKept ? llvm::StringRef(shownFileName_.name) : llvm::StringRef(fileName);
  fields.plainFileName = nameShownAsKept ? shownFileName_.plain : !holdsWriterMarks(fileName);
}

// Fills the values for templates other than the usual one. The views are copied into strings
// because the local `fields` ends with this call.
void LintDiagnosticRenderer::buildFormatVariables(const Message &m, FormatValues &values) {
  const LintFormatOptions &format = settings_->format;
  MessageFields fields;
  messageFields(m, fields);
  values.set('l', fields.line);
  const unsigned column = fields.column;
  // 'c' counts columns from 0 and 'C' from 1: presumed column 5 gives "4" and "5". Column 0 gives
  // "0" for both, and no location gives "0" and "1".
  values.set('c', m.hasLocation ? std::to_string(column ? column - 1 : 0) : "0");
  values.set('C', m.hasLocation ? std::to_string(column) : "1");
  values.set('f', fields.shownFileName.str());
  values.set('F', fields.shownFileName.str());
  values.set('n', std::to_string(m.number));
  values.set('m', fields.shownText.str());
  values.set('t', fields.shownCategory.str());
  // The clock is read only when a template these values fill can show the elapsed time.
  auto mentions = [](llvm::StringRef tmpl) { return tmpl.contains('h'); };
  // Looks for the letter anywhere in the template, so an ordinary h also has the clock read. That
  // costs a call but cannot miss a use.
  if (mentions(format.format) || mentions(format.format4a) || mentions(format.format4b) ||
      mentions(format.formatIntro))
    values.set('h', env_.elapsedTime());
  values.set('(', "");
}

bool LintDiagnosticRenderer::emitMessagePrologue(const Message &m) {
  const LintFormatOptions &format = settings_->format;
  // With a limit of 200, a count of 200 passes and 201 does not. The count is still over the limit
  // while the limit message itself is rendered; inLimitMessage_ keeps that message from being
  // replaced in turn without end.
  bool limitReached =
      !inLimitMessage_ && env_.countedMessages() > static_cast<uint64_t>(settings_->limit.messageLimit);
  // The common case leaves here, before any template values are built.
  if (format.messageHeight != 4 && format.formatIntro.empty() && !limitReached)
    return true;
  FormatValues values;
  buildFormatVariables(m, values);
  // Notes get no intro, nor does a message that the limit is about to replace.
  if (!format.formatIntro.empty() && m.type != 2 && !limitReached)
    writeText(expandFormatTemplate(format.formatIntro, values, {}, m.hasLocation), true);
  if (limitReached) {
    // The message that reached the limit is replaced by the fatal limit message, which
    // ends the run.
    inLimitMessage_ = true;
    // The number returned has to be handed back once the limit message is out. Type 6 makes that
    // message fatal through the usual path in emitDiagnosticMessage and endDiagnostic.
    unsigned previous = env_.beginOwnMessage(kMessageLimitNumber);
    emitDiagnostic(clang::FullSourceLoc(), clang::DiagnosticsEngine::Error, kMessageLimitNumber, 6, kLimitText, {},
                   {}, nullptr, nullptr);
    env_.restoreDiagnostic(previous);
    inLimitMessage_ = false;
    return false;
  }
  if (format.messageHeight == 4) {
    FormatValues headerValues = values;
    writeText(expandFormatTemplate(format.format4a, headerValues, {}, m.hasLocation), true);
    // Built now, while the values are at hand, and printed by the epilogue after the excerpt. Tab
    // markers are expanded here because the trailer does not pass through writeText. One pending
    // trailer is enough, as nested notes start only after the epilogue has used it.
    pendingTrailer_ = expandTabMarkers(expandFormatTemplate(format.format4b, values, {}, m.hasLocation),
                                       flags_.tabWidth);
  }
  return true;
}

// With height 4 no message line is written here, since the prologue's header already carries it.
// The check for a fatal message at the end applies to every format.
void LintDiagnosticRenderer::emitDiagnosticMessage(const Message &m) {
  const LintFormatOptions &format = settings_->format;
  if (format.messageHeight != 4 && format.format == kDefaultMessageFormat) {
    // The usual template is written out directly: "%(%f  %l  %)" where the message has a
    // location, then "%t %n: %m".
    MessageFields &fields = usualFields_;
    messageFields(m, fields);
    // The digits are formatted again only when the number differs from that of the last message in
    // the usual format.
    if (usualNumberOf_ != m.number) {
      usualNumber_.clear();
      appendDecimal(usualNumber_, m.number);
      usualNumberOf_ = m.number;
    }
    if (writesUsualLineAsItStands(fields)) {
      // Each piece is put into the stream's buffer in place (a std::string would be handed
      // to the stream's out-of-line write).
      llvm::raw_ostream &os = *to_;
      if (m.hasLocation)
        os << fields.shownFileName << "  " << llvm::StringRef(fields.line) << "  ";
      os << fields.shownCategory << ' ' << llvm::StringRef(usualNumber_) << ": " << fields.shownText << '\n';
    } else {
      std::string &line = usualLine_;
      line.clear();
      if (m.hasLocation) {
        line += fields.shownFileName;
        line += "  ";
        line += fields.line;
        line += "  ";
      }
      line += fields.shownCategory;
      line += ' ';
      line += usualNumber_;
      line += ": ";
      line += fields.shownText;
      line += '\n';
      writeText(line, true);
    }
  } else if (format.messageHeight != 4) {
    FormatValues values;
    buildFormatVariables(m, values);
    if (flags_.debugMode) {
      values.set('e', env_.diagnosticName());
      values.set('o', env_.isFrontEndDiagnostic() ? "clang" : "lint");
    }
    std::string line = expandFormatTemplate(format.format, values, {}, m.hasLocation);
    line += '\n';
    writeText(line, true);
  }
  // Number 309 with continueOnErrorDirective at 1 is fatal, at 2 it is not; 330 follows its own
  // flag likewise. The run is not ended here, only marked for endDiagnostic, so the excerpt can
  // still be written.
  if (m.type == 6 && !(m.number == kErrorDirectiveNumber && flags_.continueOnErrorDirective > 1) &&
      !(m.number == kStaticAssertNumber && flags_.continueOnStaticAssert > 1)) {
    env_.recordFatalMessage(m.number);
    fatalRecorded_ = true;
  }
}

// The buffer test is about cost: on an unbuffered stream each small piece would be a write of its
// own.
bool LintDiagnosticRenderer::writesUsualLineAsItStands(const MessageFields &fields) const {
  const LintFormatOptions &format = settings_->format;
  // The settings writeText gives the line writer: no width, no lead, no HTML breaks.
  return settings_->width.messageWidth == 0 && !format.escapeMarkup && !format.htmlOutput &&
         to_->GetBufferSize() != 0 && fields.plainFileName && fields.plainCategory &&
         !holdsWriterMarks(fields.shownText);
}

// Notes have a kept line of their own, so a note that points elsewhere does not displace the line
// on which the next message may fall.
KeptLine &LintDiagnosticRenderer::keptLine(const Message &m) { return m.type == 2 ? noteLine_ : messageLine_; }

bool LintDiagnosticRenderer::showsCodeContext() const {
  return diagOpts_->ShowCarets && settings_->format.messageHeight > 1;
}

bool LintDiagnosticRenderer::showsExcerpt(const Message &m) const {
  if (!showsCodeContext())
    return false;
  // A warning followed by a note at the same place shows the source once. A warning that follows a
  // note at that place shows it again, because the reader may take it for a new message. Ranges or
  // fix-its always call for the excerpt, as they add marks to it.
  bool repeated = m.fileLoc == lastLoc_ && m.ranges.empty() && m.fixIts.empty() &&
                  (m.level == clang::DiagnosticsEngine::Note || lastLevel_ != clang::DiagnosticsEngine::Note);
  return !repeated || settings_->format.has(RepeatSourceLine);
}

void LintDiagnosticRenderer::emitCodeContext(const Message &m) {
  TRVX_CHECK(m.fileLoc.hasManager());
  const LintFormatOptions &format = settings_->format;
  if (!showsExcerpt(m))
    return;
  const clang::SourceManager &sm = m.loc.getManager();
  // Ranges are shown where the message's location was expanded.
  llvm::SmallVector<clang::CharSourceRange, 4> fileRanges;
  for (const clang::CharSourceRange &r : m.ranges) {
    // A range lacking either end cannot be drawn and is dropped; the others are still shown.
    if (r.getBegin().isInvalid() || r.getEnd().isInvalid())
      continue;
    clang::SourceLocation b = r.getBegin(), e = r.getEnd();
    bool token = r.isTokenRange();
    // The two ends are mapped separately, since one may lie in a macro and the other in the file.
    if (b.isMacroID())
      b = expansionRangeOf(sm, b).getBegin();
    // Whether the range ends at the start of its last token or after its last character is a
    // property of the end, so it is taken from the expansion that supplies the new end.
    if (e.isMacroID()) {
      clang::CharSourceRange expansion = expansionRangeOf(sm, e);
      e = expansion.getEnd();
      token = expansion.isTokenRange();
    }
    fileRanges.push_back(token ? clang::CharSourceRange::getTokenRange(b, e) : clang::CharSourceRange::getCharRange(b, e));
  }
  ExcerptSettings es;
  es.height = format.messageHeight;
  es.indicatorAbove = format.has(IndicatorAbove);
  es.fillCharacter = format.fillCharacter;
  es.indicator = format.formatPositionIndicator;
  es.indicatorEscapeWidth = format.positionIndicatorEscapeWidth;
  es.escapeMarkup = format.escapeMarkup;
  es.htmlMode = format.htmlOutput;
  es.printableSourceText = flags_.printableSourceText;
  // Keeps the tab stop usable whatever was set: 0 becomes 1 and 500 becomes 100.
  es.tabStop = std::clamp(diagOpts_->TabStop, 1u, 100u);
  es.messageLength = diagOpts_->MessageLength;
  es.showFixits = diagOpts_->ShowFixits;
  es.showSourceRanges = diagOpts_->ShowSourceRanges;
  es.showColors = diagOpts_->ShowColors;
  // The column of the presumed location is the one the excerpt would ask for, unless a
  // module's import place was asked in between.
  const unsigned column = sm.getModuleBuildStack().empty() ? m.presumed.getColumn() : 0;
  emitSourceExcerpt(*to_, m.fileLoc, fileRanges, m.fixIts, langOpts_, es, keptLine(m), column);
}

// Remembers the expansion range of each macro location asked for. Raw encodings mean something
// only within one source manager, so the table is emptied when the manager changes.
clang::CharSourceRange LintDiagnosticRenderer::expansionRangeOf(const clang::SourceManager &sm,
                                                                clang::SourceLocation macroLoc) {
  if (expansionRangesOf_ != &sm) {
    expansionRanges_.clear();
    expansionRangesOf_ = &sm;
  }
  auto [kept, added] = expansionRanges_.try_emplace(uint64_t(macroLoc.getRawEncoding()));
  if (added)
    kept->second = sm.getExpansionRange(macroLoc);
  return kept->second;
}

// Comes after the excerpt in either order of the body, so the trailer closes the whole message and
// the optional blank line follows it.
void LintDiagnosticRenderer::emitMessageEpilogue(const Message &m) {
  const LintFormatOptions &format = settings_->format;
  if (format.messageHeight == 4) {
    *to_ << pendingTrailer_ << '\n';
    pendingTrailer_.clear();
  }
  if (format.has(BlankLineAfterMessage))
    *to_ << (format.htmlOutput ? "<br>\n" : "\n");
}

void LintDiagnosticRenderer::emitBuildingModuleLocations(const Message &m) {
  const clang::SourceManager &sm = m.loc.getManager();
  clang::SourceLocation includeLoc = m.presumed.getIncludeLoc();
  // Consecutive messages whose files were included from the same place print the module stack
  // once.
  if (includeLoc == lastIncludeLoc_)
    return;
  lastIncludeLoc_ = includeLoc;
  for (const auto &[moduleName, importLoc] : sm.getModuleBuildStack()) {
    clang::PresumedLoc presumed =
        importLoc.isValid() ? importLoc.getPresumedLoc(flags_.honourLineDirectives) : clang::PresumedLoc();
    if (diagOpts_->ShowLocation && presumed.isValid())
      *os_ << "While building module '" << moduleName << "' imported from " << presumed.getFilename() << ':'
          << presumed.getLine() << ":\n";
    else
      *os_ << "While building module '" << moduleName << "':\n";
  }
}

// `at` is where the note is shown, while `decidedAt` only tells the issue decision whether the
// place comes from a precompiled header or module. The two often differ.
void LintDiagnosticRenderer::emitNote(const Message &m, unsigned number, clang::FullSourceLoc at,
                                      const NoteParameters &params,
                                      llvm::ArrayRef<clang::CharSourceRange> ranges,
                                      clang::SourceLocation decidedAt) {
  const clang::SourceManager &sm = m.loc.getManager();
  bool loaded = decidedAt.isValid() && sm.isLoadedSourceLocation(decidedAt);
  if (!env_.issueNote(number, params, loaded))
    return;
  // Brackets the nested rendering: the environment must be given back the previous number before
  // the caller goes on with its own message.
  unsigned previous = env_.beginOwnMessage(number);
  emitDiagnostic(at, clang::DiagnosticsEngine::Note, number, 2, params.text, ranges, {}, nullptr, nullptr);
  env_.restoreDiagnostic(previous);
}

void LintDiagnosticRenderer::emitSpecificWalkNotes(const Message &m) {
  // Being a note itself, type 2 gets no walk or instantiation notes; this keeps notes from
  // producing further notes.
  if (flags_.inhibitSupplemental || m.type == 2)
    return;
  // A copy, so rendering the notes cannot disturb the frames being walked. They are printed from
  // the last frame to the first.
  std::vector<SpecificWalkFrame> frames = env_.specificWalkFrames();
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    NoteParameters params;
    params.strings.push_back(it->description);
    if (it->function)
      params.symbols.push_back(it->function);
    params.text = "during specific walk " + it->description;
    // A call recorded in an earlier pass has no place in this unit: the message's own.
    clang::FullSourceLoc at = m.loc;
    if (!it->callLocation.isEmpty())
      at = clang::FullSourceLoc(it->callLocation.location(), it->callLocation.sourceManager());
    emitNote(m, kDuringSpecificWalkNumber, at, params, {}, m.loc);
  }
}

void LintDiagnosticRenderer::emitInstantiationNotes(const Message &m) {
  if (flags_.inhibitSupplemental || m.type == 2)
    return;
  std::vector<const clang::Decl *> stack = env_.instantiationStack();
  const clang::SourceManager &sm = m.loc.getManager();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    const clang::Decl *decl = *it;
    // Whatever is neither a function nor a variable is called a class.
    const char *kind = llvm::isa<clang::FunctionDecl>(decl) ? "function"
                       : llvm::isa<clang::VarDecl>(decl)    ? "variable"
                                                            : "class";
    std::string name;
    if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl)) {
      llvm::raw_string_ostream nameStream(name);
      named->getNameForDiagnostic(nameStream, clang::PrintingPolicy(langOpts_), /*Qualified=*/true);
    }
    // The point of instantiation the front end recorded; none recorded: the message's own
    // location.
    std::optional<clang::SourceLocation> point;
    // A function is either a specialization of a template or a member of an instantiated class;
    // the second record is consulted only when the first is absent.
    if (const auto *fn = llvm::dyn_cast<clang::FunctionDecl>(decl)) {
      if (const auto *info = fn->getTemplateSpecializationInfo())
        point = info->PointOfInstantiation;
      else if (const auto *member = fn->getMemberSpecializationInfo())
        point = member->getPointOfInstantiation();
    } else if (const auto *spec = llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(decl)) {
      // ClassTemplateSpecializationDecl derives from CXXRecordDecl, so it has to be tested before
      // the plain record, which would otherwise take it.
      point = spec->getPointOfInstantiation();
    } else if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(decl)) {
      if (const auto *member = record->getMemberSpecializationInfo())
        point = member->getPointOfInstantiation();
    } else if (const auto *var = llvm::dyn_cast<clang::VarDecl>(decl)) {
      point = var->getPointOfInstantiation();
    }
    // Three outcomes: no record of a point uses the message's location, a valid point is used
    // itself, and a recorded but invalid point leaves the note without location or excerpt.
    clang::FullSourceLoc at = point ? clang::FullSourceLoc(*point, sm) : m.loc;
    if (point && point->isInvalid())
      at = clang::FullSourceLoc();
    NoteParameters params;
    params.strings = {kind, name};
    params.text = std::string("in instantiation of ") + kind + " template '" + name + "' triggered here";
    emitNote(m, kInInstantiationOfNumber, at, params, {}, m.loc);
  }
}

void LintDiagnosticRenderer::emitMacroExpansionNotes(const Message &m) {
  const clang::SourceManager &sm = m.loc.getManager();
  // A message without ranges has none to map into the definitions, and a note's ranges
  // show only in its source excerpt: without either nothing is mapped.
  const bool mapped = settings_->format.has(MacroExpansionNotes) && !flags_.inhibitSupplemental &&
                      !m.ranges.empty() && showsCodeContext();
  MacroChain &chain = macroChain_;
  auto sameRange = [](const clang::CharSourceRange &a, const clang::CharSourceRange &b) {
    return a.getBegin() == b.getBegin() && a.getEnd() == b.getEnd() && a.isTokenRange() == b.isTokenRange();
  };
  // Messages at one macro location with the same ranges share the chain. Ranges are compared only
  // if they are mapped, since otherwise they do not affect it.
  const bool kept = chain.sourceManager == &sm && chain.loc == m.loc &&
                    chain.mapped == mapped &&
                    (!mapped || std::equal(m.ranges.begin(), m.ranges.end(), chain.messageRanges.begin(),
                                           chain.messageRanges.end(), sameRange));
  if (!kept) {
    chain.sourceManager = &sm;
    chain.loc = m.loc;
    chain.mapped = mapped;
    chain.messageRanges.assign(m.ranges.begin(), m.ranges.end());
    llvm::SmallVector<clang::SourceLocation, 8> &levels = chain.levels;
    levels.clear();
    clang::SourceLocation loc = m.loc;
    // Climbs from the innermost expansion outwards. For a token in the body of INNER, used in
    // OUTER, used in the file, it collects the INNER level, then the OUTER level, and the reversal
    // below puts OUTER first.
    while (loc.isMacroID()) {
      // For a macro argument the note points at the argument's use in the definition.
      if (sm.isMacroArgExpansion(loc))
        levels.push_back(sm.getImmediateExpansionRange(loc).getBegin());
      else
        levels.push_back(loc);
      loc = sm.getImmediateMacroCallerLoc(loc);
      // An argument written in the file leads straight back to the file. Stepping on from its use
      // in the definition finds the macros around that use, which would otherwise be missing from
      // the chain.
      if (loc.isFileID())
        loc = sm.getImmediateMacroCallerLoc(levels.back());
    }
    // Printed from the last level found to the first.
    std::reverse(levels.begin(), levels.end());
    chain.ranges.clear();
    // emitLevel indexes the result by level, so it has to be either empty or in step with
    // `levels`.
    if (mapped)
      chain.ranges = macroNoteRanges(m.loc, m.ranges, levels);
  }
  // The notes stand at file locations: rendering them leaves the chain as it is.
  const llvm::SmallVector<clang::SourceLocation, 8> &levels = chain.levels;
  const std::vector<NoteRanges> &ranges = chain.ranges;
  auto emitLevel = [&](size_t i) {
    emitMacroExpansionNote(m, clang::FullSourceLoc(levels[i], sm), ranges.empty() ? llvm::ArrayRef<clang::CharSourceRange>()
                                                                                   : llvm::ArrayRef(ranges[i]));
  };
  size_t depth = levels.size();
  unsigned limit = diagOpts_->MacroBacktraceLimit;
  // A limit of 0 means no limit.
  if (limit == 0 || depth <= limit) {
    for (size_t i = 0; i < depth; ++i)
      emitLevel(i);
    return;
  }
  // The levels between the first and the last ones shown are left out silently: the
  // output holds only lines of the message format.
  unsigned startMessages = limit / 2;
  // An odd limit gives its extra note to the outer end: with 10 levels and a limit of 5, levels 0
  // to 2 and 8 to 9 are shown. As depth exceeds the limit here, the two groups cannot overlap.
  unsigned endMessages = limit / 2 + limit % 2;
  for (size_t i = 0; i < endMessages; ++i)
    emitLevel(i);
  for (size_t i = depth - startMessages; i < depth; ++i)
    emitLevel(i);
}

void LintDiagnosticRenderer::emitMacroExpansionNote(const Message &m, clang::FullSourceLoc level,
                                                    llvm::ArrayRef<clang::CharSourceRange> ranges) {
  if (!settings_->format.has(MacroExpansionNotes) || flags_.inhibitSupplemental)
    return;
  TRVX_CHECK(level.hasManager());
  const clang::SourceManager &sm = level.getManager();
  // The name is measured in the source text once per expansion level of the unit: many
  // messages of one expansion share its levels.
  if (macroNamesOf_ != &sm) {
    macroNames_.clear();
    macroNamesByEntry_.clear();
    macroNamesOf_ = &sm;
  }
  auto [known, added] = macroNames_.try_emplace(level.getRawEncoding());
  if (added) {
    // Locations in one expansion share the macro name, so it is looked up by the expansion's file
    // ID, while the spelling is kept for each location.
    auto [ofEntry, first] = macroNamesByEntry_.try_emplace(sm.getFileID(level).getHashValue());
    if (first)
      ofEntry->second = clang::Lexer::getImmediateMacroNameForDiagnostics(level, sm, langOpts_);
    known->second = {ofEntry->second, sm.getSpellingLoc(level)};
  }
  const llvm::StringRef macroName = known->second.name;
  const clang::FullSourceLoc spelling(known->second.spelling, sm);
  // The record is filled anew for each note (rendering one attaches no other) and keeps
  // its room.
  NoteParameters &params = macroNote_;
  params.location = UniversalLocation(level, &sm);
  // Without a macro name, as Clang answers for a pasted token, the note carries no string and says
  // only "expanded from here".
  params.strings.resize(macroName.empty() ? 0 : 1);
  params.text.clear();
  if (macroName.empty()) {
    params.text += "expanded from here";
  } else {
    params.strings[0].assign(macroName.data(), macroName.size());
    params.text += "expanded from macro '";
    params.text += macroName;
    params.text += "'";
  }
  // The note is shown at the spelling, the place in the macro's definition, but the issue decision
  // goes by the expansion level.
  emitNote(m, kExpandedFromMacroNumber, spelling, params, ranges, level);
}

// Called at the end of every rendered message, notes included; it does nothing unless a fatal
// message was recorded. The mark is cleared first so that one fatal message asks for the end once,
// and the stream is flushed so that the text is out before the run ends.
void LintDiagnosticRenderer::endDiagnostic() {
  if (!fatalRecorded_)
    return;
  fatalRecorded_ = false;
  os_->flush();
  env_.endRunAfterFatal();
}

} // namespace tarvex
