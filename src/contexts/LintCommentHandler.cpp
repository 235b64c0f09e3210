#include "contexts/LintCommentHandler.h"
#include "core/TextServices.h"
#include "frontend/QuietWarnings.h"

#include "contexts/LintContextManager.h"
#include "contexts/SpecialSuppressions.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "pp/CallbackFanOut.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"

namespace tarvex {

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// A lint comment written in a `#define`, waiting for the definition it belongs to.
struct MacroLintComment {
  std::string macroName;
  std::string options;
};

class LintCommentHandler : public clang::CommentHandler {
public:
  /// Lint comments of the `#define` being read; the definition takes them over.
  std::vector<MacroLintComment> pendingMacroComments;

  bool HandleComment(clang::Preprocessor &pp, clang::SourceRange range) override {
    clang::SourceManager &sm = pp.getSourceManager();
    if (!sieve_.mayBeLintComment(sm, range))
      return false;
    bool invalid = false;
    llvm::StringRef text = clang::Lexer::getSourceText(clang::CharSourceRange::getCharRange(range),
                                                       sm, pp.getLangOpts(), &invalid);
    if (invalid)
      return false;
    std::optional<std::string_view> options = lintCommentOptionText(std::string_view(text));
    if (!options)
      return false;
    if (followsIncludeDirective(sm, pp.getLangOpts(), range.getBegin())) {
      UniversalLocation(range.getBegin(), &sm).report(diag::lint_comment_after_include);
      return false;
    }
    // A block lint comment in a macro definition acts where the macro is expanded; a line
    // comment ends the definition's line and acts where it is written.
    if (std::optional<std::string> macro =
            text.starts_with("/*") ? definedMacroName(sm, pp.getLangOpts(), range.getBegin()) : std::nullopt) {
      pendingMacroComments.push_back({std::move(*macro), std::string(*options)});
      return false;
    }
    currentLint().contextManager().processLintComment(*options, sm, range);
    return false; // no token was pushed
  }

private:
  LintCommentSieve sieve_;
};

/// Lives as long as the preprocessor (which owns its callbacks): owns the comment
/// handler, brings the unit's first region back when the main file ends (the walk then
/// starts from the options in force where the unit begins), and drops the unit's
/// regions when the preprocessor goes away.
class LintUnitLifetime : public clang::PPCallbacks {
public:
  LintUnitLifetime(clang::Preprocessor &pp, uint64_t unitId) : pp_(pp), unitId_(unitId) {}
  ~LintUnitLifetime() override {
    if (threadState().currentLint)
      currentLint().contextManager().endUnit(unitId_);
  }
  void EndOfMainFile() override { currentLint().contextManager().selectUnitStart(unitId_); }
  /// An imported module brings the diagnostic states it was built with: the front end's
  /// warnings mapped off where the unit began are mapped on again at the first import.
  void moduleImport(clang::SourceLocation, clang::ModuleIdPath, const clang::Module *) override {
    restoreQuietWarnings();
  }
  /// An included file is the innermost open file while it is read: its lint comments
  /// see its directory as ENCLOSING_DIRECTORY.
  void LexedFileChanged(clang::FileID fid, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID, clang::SourceLocation) override {
    std::vector<std::string> &open = currentLint().globalContext().openOptionFiles;
    const clang::SourceManager &sm = pp_.getSourceManager();
    if (reason == LexedFileChangeReason::EnterFile) {
      if (fid == sm.getMainFileID()) {
        if (currentContext().flag(Flag::dbg_c) > 0)
          if (clang::OptionalFileEntryRef main = sm.getFileEntryRefForID(fid))
            threadErrs() << "ZOV: entering module '" << main->getName() << "'\n";
        enteredFiles_.push_back(false);
        return;
      }
      clang::OptionalFileEntryRef file = sm.getFileEntryRefForID(fid);
      if (file)
        open.push_back(file->getName().str());
      enteredFiles_.push_back(file.has_value());
    } else if (reason == LexedFileChangeReason::ExitFile && !enteredFiles_.empty()) {
      if (enteredFiles_.back() && !open.empty())
        open.pop_back();
      enteredFiles_.pop_back();
    }
  }
  /// -emacro and --emacro with the numbers in parentheses or braces: an expansion of a
  /// matching macro suppresses like the lint comment -e( --e( -e{ --e{ at its place.
  void MacroExpands(const clang::Token &name, const clang::MacroDefinition &md, clang::SourceRange,
                    const clang::MacroArgs *) override {
    if (!pp_.isParsingIfOrElifDirective())
      fileMacroSpecialSuppressions(pp_.getSourceManager(), name.getIdentifierInfo()->getName(),
                                   name.getLocation());
    if (!macroComments_.empty())
      if (auto it = macroComments_.find(md.getMacroInfo()); it != macroComments_.end()) {
        clang::SourceManager &sm = pp_.getSourceManager();
        clang::SourceLocation at = sm.getExpansionLoc(name.getLocation());
        for (const std::string &options : it->second) {
          if (currentContext().flag(Flag::dbg_c) > 0) {
            llvm::raw_ostream &err = threadErrs();
            err << "handling macro comment '" << options << "' at ";
            at.print(err, sm);
            err << "\n\n";
          }
          currentLint().contextManager().processLintComment(options, sm, clang::SourceRange(at, at));
        }
      }
  }
  /// The definition takes over the lint comments written in it.
  void MacroDefined(const clang::Token &name, const clang::MacroDirective *md) override {
    if (handler.pendingMacroComments.empty())
      return;
    const clang::MacroInfo *mi = md ? md->getMacroInfo() : nullptr;
    for (MacroLintComment &c : handler.pendingMacroComments)
      if (mi && c.macroName == name.getIdentifierInfo()->getName())
        macroComments_[mi].push_back(std::move(c.options));
    handler.pendingMacroComments.clear();
  }
  LintCommentHandler handler;

private:
  llvm::DenseMap<const clang::MacroInfo *, std::vector<std::string>> macroComments_;
  /// Per file entered and not yet left, whether it was pushed on the open files.
  std::vector<bool> enteredFiles_;
  clang::Preprocessor &pp_;
  uint64_t unitId_;
};

} // namespace

std::optional<std::string_view> lintCommentOptionText(std::string_view text) {
  if (text.size() < 2)
    return std::nullopt;
  std::string_view body = text.substr(2);
  if (text.substr(0, 2) == "/*" && body.size() >= 2)
    body.remove_suffix(2);
  if (body.size() < 4 || body.substr(0, 4) != "lint")
    return std::nullopt;
  if (body.size() == 4)
    return std::string_view();
  if (!isWhiteSpace(body[4]))
    return std::nullopt;
  return body.substr(5);
}

bool LintCommentSieve::mayBeLintComment(const clang::SourceManager &sm, clang::SourceRange range) {
  const clang::SourceLocation begin = range.getBegin();
  if (!begin.isFileID())
    return true;
  const unsigned raw = begin.getRawEncoding();
  if (!text_ || raw - begin_ >= size_) {
    const clang::FileID file = sm.getFileID(begin);
    bool invalid = false;
    llvm::StringRef text = sm.getBufferData(file, &invalid);
    if (invalid)
      return true;
    begin_ = sm.getLocForStartOfFile(file).getRawEncoding();
    size_ = unsigned(text.size());
    text_ = text.data();
    if (raw - begin_ >= size_)
      return true;
  }
  const char *opener = text_ + (raw - begin_);
  // The buffer ends in a null character: each comparison that holds lets the next one
  // read within it.
  return opener[2] == 'l' && opener[3] == 'i' && opener[4] == 'n' && opener[5] == 't';
}

bool followsIncludeDirective(const clang::SourceManager &sm, const clang::LangOptions &langOpts,
                             clang::SourceLocation commentStart) {
  std::optional<LocatedLine> line = lineOfFileLocation(sm, commentStart);
  if (!line)
    return false;
  const size_t offset = line->offset;
  clang::Lexer lexer(sm.getLocForStartOfFile(line->file), langOpts, line->buffer.begin(),
                     line->buffer.begin() + line->lineStart, line->buffer.end());
  clang::Token token;
  lexer.LexFromRawLexer(token);
  if (!token.is(clang::tok::hash) || sm.getFileOffset(token.getLocation()) >= offset)
    return false;
  lexer.LexFromRawLexer(token);
  if (!token.is(clang::tok::raw_identifier) || sm.getFileOffset(token.getLocation()) >= offset)
    return false;
  llvm::StringRef word = token.getRawIdentifier();
  return word == "include" || word == "include_next" || word == "import";
}

std::optional<std::string> definedMacroName(const clang::SourceManager &sm, const clang::LangOptions &langOpts,
                                            clang::SourceLocation commentStart) {
  std::optional<LocatedText> text = textAtFileLocation(sm, commentStart);
  if (!text)
    return std::nullopt;
  auto [file, buffer, offset] = *text;
  // The start of the logical line: back over lines that end in a backslash.
  size_t lineStart = offset;
  for (;;) {
    size_t nl = buffer.find_last_of("\n", lineStart);
    if (nl == llvm::StringRef::npos) {
      lineStart = 0;
      break;
    }
    size_t before = nl;
    if (before > 0 && buffer[before - 1] == '\r')
      --before;
    if (before == 0 || buffer[before - 1] != '\\') {
      lineStart = nl + 1;
      break;
    }
    lineStart = before - 1;
  }
  clang::Lexer lexer(sm.getLocForStartOfFile(file), langOpts, buffer.begin(), buffer.begin() + lineStart,
                     buffer.end());
  clang::Token token;
  auto next = [&] {
    lexer.LexFromRawLexer(token);
    return sm.getFileOffset(token.getLocation()) < offset;
  };
  if (!next() || !token.is(clang::tok::hash) || !next() || !token.is(clang::tok::raw_identifier) ||
      token.getRawIdentifier() != "define" || !next() || !token.is(clang::tok::raw_identifier))
    return std::nullopt;
  return token.getRawIdentifier().str();
}

void installLintCommentHandler(clang::CompilerInstance &instance) {
  clang::Preprocessor &pp = instance.getPreprocessor();
  uint64_t unit = currentLint().contextManager().beginUnit(pp.getSourceManager());
  auto lifetime = std::make_unique<LintUnitLifetime>(pp, unit);
  pp.addCommentHandler(&lifetime->handler);
  addLintCallbacks(pp, std::move(lifetime));
}

} // namespace tarvex
