// Turns one accepted diagnostic into what the user reads: intro line, message line from
// the format templates, source excerpt, height-4 header and trailer, the notes the system
// attaches, the message limit and the end of the run after a fatal message.
#pragma once
#include "diag/render/KeptLine.h"
#include "diag/render/RenderEnvironment.h"
#include "diag/render/RenderedNotes.h"
#include "diag/render/SourceExcerpt.h"

#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/DiagnosticOptions.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/IntrusiveRefCntPtr.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <string>

namespace tarvex {

struct MessageParameters;
class FormatValues;

class LintDiagnosticRenderer {
public:
  /// Reads its settings from the calling thread's option context.
  LintDiagnosticRenderer(llvm::raw_ostream &os, const clang::LangOptions &langOpts,
                         clang::DiagnosticOptions *diagOpts);
  LintDiagnosticRenderer(llvm::raw_ostream &os, const clang::LangOptions &langOpts,
                         clang::DiagnosticOptions *diagOpts, RenderEnvironment &environment);
  ~LintDiagnosticRenderer();

  /// One accepted diagnostic. `messageNumber` and `messageType` come from the catalogue
  /// (type 0 none, 1 note, 2 supplemental, 3 info, 4 warning, 5 error, 6 fatal); for a
  /// custom message the number is its custom number. `message` is the finished text;
  /// `appendedText` the joined -append texts of the message, added after one blank.
  /// `loc` may be invalid or without a source manager. `info` is the live diagnostic
  /// (null for the renderer's own messages). `mayHoldBlankRun`: false when `message` surely
  /// holds no two blanks in a row (the formatter knows).
  void emitDiagnostic(clang::FullSourceLoc loc, clang::DiagnosticsEngine::Level level, unsigned messageNumber,
                      unsigned messageType, llvm::StringRef message, llvm::ArrayRef<clang::CharSourceRange> ranges,
                      llvm::ArrayRef<clang::FixItHint> fixIts, const clang::Diagnostic *info,
                      const MessageParameters *params, llvm::StringRef appendedText = {},
                      bool mayHoldBlankRun = true);

  /// Writes to `os` from the next message on. A message without a location leaves nothing
  /// behind that a later one reads, so one renderer may serve such messages one after
  /// another, on whichever stream is the thread's at the time.
  void retarget(llvm::raw_ostream &os) {
    os_ = &os;
    to_ = &os;
  }

private:
  struct Message;
  /// The values of a message line the templates show, as text: line number, file name,
  /// category and message text (the names and texts escaped for markup). The shown texts
  /// are the fields' own strings, or, where those would only copy a text that stays in
  /// place while the message is rendered, that text.
  struct MessageFields {
    std::string line = "0";
    uint64_t lineShown = 0; // the line number `line` spells ("0" is also the text without a location)
    unsigned column = 0; // presumed column; 0 without a location
    std::string fileName, category, text;
    llvm::StringRef shownFileName, shownCategory, shownText;
    // Whether the shown file name and category hold no tab marker and no highlight toggle
    // (the line writer would change those).
    bool plainFileName = true, plainCategory = true;
  };

  void messageFields(const Message &m, MessageFields &fields);
  void buildFormatVariables(const Message &m, FormatValues &values);
  bool emitMessagePrologue(const Message &m);
  /// The message line, the source excerpt and the blank line after them.
  void emitMessageBody(const Message &m);
  /// Whether the message is a note whose text the kept texts of notes may stand for.
  bool keepsNoteText(const Message &m);
  void emitDiagnosticMessage(const Message &m);
  /// Whether the usual template's line for these fields is written as it stands: the line
  /// writer would neither wrap it, nor put anything in front of it, nor change a character
  /// of it, and the stream gathers what it is given (a stream that writes each piece out at
  /// once gets the line whole).
  bool writesUsualLineAsItStands(const MessageFields &fields) const;
  /// Whether the message's source excerpt is shown (not for a repeated location unless asked).
  bool showsExcerpt(const Message &m) const;
  void emitCodeContext(const Message &m);
  void emitMessageEpilogue(const Message &m);
  void emitBuildingModuleLocations(const Message &m);
  void emitSpecificWalkNotes(const Message &m);
  void emitInstantiationNotes(const Message &m);
  void emitMacroExpansionNotes(const Message &m);
  /// Whether a message's source excerpt is shown under the settings in force.
  bool showsCodeContext() const;
  /// The kept line of the message's stream (supplemental messages have their own).
  KeptLine &keptLine(const Message &m);
  /// `ranges`: the message's ranges as they lie in this level's macro definition.
  void emitMacroExpansionNote(const Message &m, clang::FullSourceLoc level,
                              llvm::ArrayRef<clang::CharSourceRange> ranges);
  void emitNote(const Message &m, unsigned number, clang::FullSourceLoc at, const NoteParameters &params,
                llvm::ArrayRef<clang::CharSourceRange> ranges, clang::SourceLocation decidedAt);
  void endDiagnostic();
  void writeText(llvm::StringRef text, bool wrap);

  llvm::raw_ostream *os_;
  // Where a message's body is written: the output, or the text of a note being kept.
  llvm::raw_ostream *to_ = os_;
  const clang::LangOptions &langOpts_;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diagOpts_;
  RenderEnvironment &env_;
  // The settings and flags of the diagnostic being rendered.
  const FormatSettings *settings_ = nullptr;
  RenderFlags flags_;
  clang::SourceLocation lastLoc_;
  clang::SourceLocation lastIncludeLoc_;
  // The macro names of expansion levels of the source manager they are of (a renderer
  // serves one unit): by location, with the level's spelling location (where its note
  // stands), and by the expansion entry a location lies in, since every location of one
  // entry names the same macro.
  struct MacroLevel {
    llvm::StringRef name;
    clang::SourceLocation spelling;
  };
  const clang::SourceManager *macroNamesOf_ = nullptr;
  llvm::DenseMap<unsigned, MacroLevel> macroNames_;
  llvm::DenseMap<unsigned, llvm::StringRef> macroNamesByEntry_;
  // The expansion range of each macro location a message's range ends at, of the source
  // manager it is of: the messages of one expression mostly share their ranges. The key is
  // the location's raw encoding, widened so that no location is taken for an empty slot.
  const clang::SourceManager *expansionRangesOf_ = nullptr;
  llvm::DenseMap<uint64_t, clang::CharSourceRange> expansionRanges_;
  clang::CharSourceRange expansionRangeOf(const clang::SourceManager &sm, clang::SourceLocation macroLoc);
  // The expansion levels of the last message in a macro and its ranges as each level's
  // note shows them: the messages of one token share them.
  struct MacroChain {
    const clang::SourceManager *sourceManager = nullptr;
    clang::SourceLocation loc;
    bool mapped = false;
    llvm::SmallVector<clang::CharSourceRange, 4> messageRanges;
    llvm::SmallVector<clang::SourceLocation, 8> levels;
    std::vector<llvm::SmallVector<clang::CharSourceRange, 4>> ranges;
  };
  MacroChain macroChain_;
  // The file location of the last message at a macro location: the messages of one
  // expansion share it.
  struct FileLocOf {
    const clang::SourceManager *sourceManager = nullptr;
    clang::SourceLocation loc;
    clang::FullSourceLoc fileLoc;
  };
  FileLocOf fileLocOf_;
  clang::FullSourceLoc fileLocOf(const clang::FullSourceLoc &loc);
  // The parameters of the last "expanded from" note, kept for the room they hold.
  NoteParameters macroNote_;
  // The file name last shown, with what it was made from: the source manager, the file,
  // its presumed name and the full-file-names flag.
  struct ShownFileName {
    const clang::SourceManager *sourceManager = nullptr;
    clang::FileID file;
    const char *presumedName = nullptr;
    int fullFileNames = 0;
    std::string name;
    bool plain = true; // the name holds no tab marker and no highlight toggle
  };
  ShownFileName shownFileName_;
  // The fields and the line of the usual message template, kept for the room they hold.
  MessageFields usualFields_;
  std::string usualLine_;
  // The digits of the message number the usual template wrote last.
  std::string usualNumber_ = "0";
  unsigned usualNumberOf_ = 0;
  // The lines the last messages stood on: one for the messages, one for their notes, which
  // mostly stand in a macro definition or declaration elsewhere.
  KeptLine messageLine_, noteLine_;
  RenderedNotes renderedNotes_;
  clang::DiagnosticsEngine::Level lastLevel_ = clang::DiagnosticsEngine::Ignored;
  std::string pendingTrailer_;
  bool inLimitMessage_ = false;
  bool fatalRecorded_ = false;
};

} // namespace tarvex
