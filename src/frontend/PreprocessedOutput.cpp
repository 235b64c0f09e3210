#include "frontend/PreprocessedOutput.h"

#include "contexts/LibraryRegions.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/ThreadState.h"
#include "frontend/LintFrontendAction.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/TokenConcatenation.h"
#include "llvm/ADT/ScopeExit.h"
#include "llvm/Support/raw_ostream.h"

namespace tarvex {

namespace {

bool isLintCommentText(llvm::StringRef text) { return text.starts_with("//lint") || text.starts_with("/*lint"); }

/// Writes the tokens of the unit with the front end's spacing and line structure.
class OutputPrinter : public clang::PPCallbacks {
public:
  OutputPrinter(clang::Preprocessor &pp, llvm::raw_ostream &os, bool lineDirectives, uint32_t width)
      : pp_(pp), sm_(pp.getSourceManager()), os_(os), concatenation_(pp), lineDirectives_(lineDirectives),
        width_(width) {}

  void FileChanged(clang::SourceLocation loc, FileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                   clang::FileID) override {
    if (reason != EnterFile && reason != ExitFile)
      return;
    clang::PresumedLoc ploc = sm_.getPresumedLoc(loc);
    if (ploc.isInvalid())
      return;
    writeMarker(ploc.getLine(), ploc.getFilename(), reason == EnterFile ? (first_ ? 0 : 1) : 2);
    first_ = false;
  }

  /// A line comment that is a lint comment in a #define line keeps its line form and its
  /// place: the macro may never be expanded.
  void MacroDefined(const clang::Token &name, const clang::MacroDirective *) override {
    clang::SourceLocation loc = name.getLocation();
    if (!loc.isFileID())
      return;
    auto [file, offset] = sm_.getDecomposedLoc(loc);
    bool invalid = false;
    llvm::StringRef buffer = sm_.getBufferData(file, &invalid);
    if (invalid || buffer.substr(offset).find("lint") == llvm::StringRef::npos)
      return;
    clang::Lexer lexer(sm_.getLocForStartOfFile(file), pp_.getLangOpts(), buffer.begin(), buffer.begin() + offset,
                       buffer.end());
    lexer.SetCommentRetentionState(true);
    lexer.setParsingPreprocessorDirective(true);
    clang::Token tok;
    while (!lexer.LexFromRawLexer(tok) && tok.isNot(clang::tok::eod) && tok.isNot(clang::tok::eof)) {
      if (tok.isNot(clang::tok::comment))
        continue;
      llvm::StringRef text(buffer.data() + sm_.getFileOffset(tok.getLocation()), tok.getLength());
      if (text.starts_with("//lint")) {
        endLine();
        writeText(text);
        os_ << '\n';
        ++line_;
      }
    }
  }

  /// A pragma is written as a #pragma line of its own, as the front end's printer writes
  /// it; those that only steer the preprocessor itself are not.
  void PragmaDirective(clang::SourceLocation loc, clang::PragmaIntroducerKind introducer) override {
    if (introducer == clang::PIK___pragma)
      return;
    clang::SourceLocation spelling = sm_.getSpellingLoc(loc);
    auto [file, offset] = sm_.getDecomposedLoc(spelling);
    bool invalid = false;
    llvm::StringRef buffer = sm_.getBufferData(file, &invalid);
    if (invalid)
      return;
    clang::Lexer lexer(sm_.getLocForStartOfFile(file), pp_.getLangOpts(), buffer.begin(), buffer.begin() + offset,
                       buffer.end());
    std::string text;
    if (introducer == clang::PIK_HashPragma) {
      lexer.setParsingPreprocessorDirective(true);
      clang::Token tok;
      int index = 0;
      while (!lexer.LexFromRawLexer(tok) && tok.isNot(clang::tok::eod) && tok.isNot(clang::tok::eof)) {
        if (index++ < 2)
          continue; // '#' and the directive word
        if (!text.empty() && (tok.hasLeadingSpace() || tok.isAtStartOfLine()))
          text += ' ';
        text += clang::Lexer::getSpelling(tok, sm_, pp_.getLangOpts());
      }
    } else {
      // _Pragma ( string-literal ): the literal's text without its quotes and escapes.
      clang::Token tok;
      std::string literal;
      for (int index = 0; index < 3 && !lexer.LexFromRawLexer(tok); ++index)
        if (index == 2 && tok.isLiteral())
          literal = clang::Lexer::getSpelling(tok, sm_, pp_.getLangOpts());
      size_t open = literal.find('"');
      if (open == std::string::npos || literal.size() < open + 2)
        return;
      for (size_t k = open + 1; k + 1 < literal.size(); ++k) {
        if (literal[k] == '\\' && k + 2 < literal.size() && (literal[k + 1] == '"' || literal[k + 1] == '\\'))
          ++k;
        text += literal[k];
      }
    }
    if (!writtenPragma(text))
      return;
    clang::PresumedLoc ploc = sm_.getPresumedLoc(sm_.getExpansionLoc(loc));
    if (ploc.isValid())
      moveToLine(ploc.getLine(), ploc.getFilename());
    else
      endLine();
    if (hasContent_)
      endLine();
    os_ << "#pragma " << text << '\n';
    ++line_;
    hasContent_ = false;
    forcedBreak_ = false;
  }

  /// Text from outside (progress lines) starts on a line of its own; the next token's
  /// line gets a line marker again.
  static void breakLine(void *self) {
    auto &printer = *static_cast<OutputPrinter *>(self);
    printer.endLine();
    printer.file_.clear();
  }

  /// "/*lint ++flb */" or "/*lint --flb */" on a line of its own where the code that
  /// follows becomes library code or stops being it.
  static void libraryMarker(void *self, bool library) {
    auto &printer = *static_cast<OutputPrinter *>(self);
    printer.endLine();
    printer.os_ << (library ? "/*lint ++flb */" : "/*lint --flb */") << '\n';
    printer.count(17);
    printer.forcedBreak_ = false;
    // The next token's line gets a line marker again.
    printer.file_.clear();
  }

  void token(const clang::Token &tok) {
    if (tok.is(clang::tok::comment)) {
      std::string text = pp_.getSpelling(tok);
      if (!isLintCommentText(text)) {
        // A line comment ends its line: the next token starts a new output line.
        if (llvm::StringRef(text).starts_with("//"))
          breakPending_ = true;
        return;
      }
      startToken(tok);
      writeText(text);
      if (llvm::StringRef(text).starts_with("//"))
        breakPending_ = true;
      return;
    }
    startToken(tok);
    if (const clang::IdentifierInfo *ii = tok.getIdentifierInfo())
      writeText(ii->getName());
    else if (tok.isLiteral() && !tok.needsCleaning() && tok.getLiteralData())
      writeText(llvm::StringRef(tok.getLiteralData(), tok.getLength()));
    else
      writeText(pp_.getSpelling(tok));
    prevPrev_ = prev_;
    prev_ = tok;
  }

  void finish() {
    if (hasContent_)
      os_ << '\n';
  }

private:
  /// Pragmas that only steer the preprocessor are spent here, as in the front end's output.
  static bool writtenPragma(llvm::StringRef text) {
    llvm::SmallVector<llvm::StringRef, 3> words;
    text.split(words, ' ', 2, false);
    if (words.empty())
      return false;
    llvm::StringRef first = words[0];
    if (first == "once" || first.starts_with("push_macro") || first.starts_with("pop_macro"))
      return false;
    if ((first == "GCC" || first == "clang") && words.size() > 1)
      return !(words[1] == "poison" || words[1] == "system_header" || words[1] == "dependency");
    return true;
  }

  void startToken(const clang::Token &tok) {
    clang::SourceLocation loc = sm_.getExpansionLoc(tok.getLocation());
    clang::PresumedLoc ploc = sm_.getPresumedLoc(loc);
    unsigned line = ploc.isValid() ? ploc.getLine() : line_;
    if (forcedBreak_) {
      // -p(width) ended the output line after the previous token.
      forcedBreak_ = false;
      return;
    }
    if (!hasContent_ || line != line_ || breakPending_) {
      moveToLine(line, ploc.isValid() ? ploc.getFilename() : file_.c_str());
      breakPending_ = false;
      unsigned column = ploc.isValid() ? ploc.getColumn() : 1;
      if (column > 1) {
        os_.indent(column - 1);
        count(column - 1);
        forcedBreak_ = false; // the token follows on the new line
      }
      hasContent_ = true;
      return;
    }
    if (tok.hasLeadingSpace() || concatenation_.AvoidConcat(prevPrev_, prev_, tok)) {
      os_ << ' ';
      count(1);
      forcedBreak_ = false; // the token follows on the new line
    }
  }

  void moveToLine(unsigned line, const char *file) {
    if (file_ != file || line < line_ || line > line_ + 8) {
      writeMarker(line, file, -1);
      return;
    }
    if (hasContent_ && line == line_) {
      os_ << '\n'; // a line comment ended the line
      ++line_;
    }
    for (; line_ < line; ++line_)
      os_ << '\n';
    hasContent_ = false;
  }

  /// A line marker; `flag` 1 entering, 2 returning to a file, otherwise none.
  void writeMarker(unsigned line, const char *file, int flag) {
    endLine();
    if (lineDirectives_)
      os_ << "#line " << line << " \"";
    else
      os_ << "# " << line << " \"";
    os_.write_escaped(file);
    os_ << '"';
    if (!lineDirectives_ && (flag == 1 || flag == 2))
      os_ << ' ' << flag;
    os_ << '\n';
    line_ = line;
    file_ = file;
    hasContent_ = false;
  }

  void endLine() {
    if (hasContent_) {
      os_ << '\n';
      ++line_;
    }
    hasContent_ = false;
  }

  void writeText(llvm::StringRef text) {
    os_ << text;
    for (char c : text)
      if (c == '\n')
        ++line_;
    count(text.size());
  }

  /// -p(width): a line break after the text that reaches the width since the last one.
  void count(size_t length) {
    charactersSinceBreak_ += uint32_t(length);
    if (width_ == 0 || charactersSinceBreak_ < width_)
      return;
    os_ << '\n';
    charactersSinceBreak_ = 0;
    forcedBreak_ = true;
  }

  clang::Preprocessor &pp_;
  clang::SourceManager &sm_;
  llvm::raw_ostream &os_;
  clang::TokenConcatenation concatenation_;
  bool lineDirectives_;
  uint32_t width_;
  clang::Token prev_{}, prevPrev_{};
  std::string file_;
  unsigned line_ = 1;
  bool hasContent_ = false, breakPending_ = false, forcedBreak_ = false, first_ = true;
  uint32_t charactersSinceBreak_ = 0;
};

} // namespace

bool LintPreprocessedOutputAction::BeginSourceFileAction(clang::CompilerInstance &ci) {
  setUpPreprocessor(ci);
  return true;
}

void LintPreprocessedOutputAction::ExecuteAction() {
  clang::Preprocessor &pp = getCompilerInstance().getPreprocessor();
  const LintContext &context = currentContext();
  pp.SetCommentRetentionState(/*KeepComments=*/true, /*KeepMacroComments=*/true);
  llvm::raw_ostream &os = threadOuts();
  auto printer = std::make_unique<OutputPrinter>(pp, os, !context.isOn(Flag::gl), context.preprocessWidth);
  OutputPrinter &out = *printer;
  pp.addPPCallbacks(std::move(printer));
  setLibraryMarkerWriter(&OutputPrinter::libraryMarker, &out);
  setOutputLineBreaker(&OutputPrinter::breakLine, &out);
  auto noMarkers = llvm::make_scope_exit([] {
    setLibraryMarkerWriter(nullptr, nullptr);
    setOutputLineBreaker(nullptr, nullptr);
  });
  pp.EnterMainSourceFile();
  clang::Token tok;
  for (pp.Lex(tok); tok.isNot(clang::tok::eof); pp.Lex(tok))
    out.token(tok);
  out.finish();
  os.flush();
}

} // namespace tarvex
