#include "pp/PragmaActions.h"

#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "options/LintContext.h"
#include "options/PragmaActions.h"
#include "pp/CallbackFanOut.h"

#include "clang/Basic/DiagnosticLex.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Pragma.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Support/MemoryBuffer.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvex {

namespace {

// The preprocessor keeps its table of pragma handlers private and offers no way to find
// the handler registered under a name. An explicit instantiation may name a private
// member; it hands us the pointer to that member, so that a handler of the front end can
// be looked up, stood in for and put back.
using PragmaRootMember = std::unique_ptr<clang::PragmaNamespace> clang::Preprocessor::*;
PragmaRootMember pragmaRootMember();
template <PragmaRootMember Member> struct PragmaRootAccess {
  friend PragmaRootMember pragmaRootMember() { return Member; }
};
template struct PragmaRootAccess<&clang::Preprocessor::PragmaHandlers>;

clang::PragmaNamespace &pragmaRoot(clang::Preprocessor &pp) { return *(pp.*pragmaRootMember()); }

/// The pragma namespaces of the front end in which the name after the namespace is
/// looked up again.
constexpr const char *kPragmaNamespaces[] = {"GCC", "clang", "STDC"};

/// The rest of the pragma line, its end excluded (which is read).
std::vector<clang::Token> restOfLine(clang::Preprocessor &pp) {
  std::vector<clang::Token> tokens;
  clang::Token tok;
  for (pp.LexUnexpandedToken(tok); tok.isNot(clang::tok::eod) && tok.isNot(clang::tok::eof);
       pp.LexUnexpandedToken(tok))
    tokens.push_back(tok);
  return tokens;
}

/// A token made up by us, spelled `text`. An identifier stands at `loc` itself (its
/// spelling is its identifier's), so that messages about it point at the pragma line;
/// punctuation stands at `loc` as a macro expansion would.
clang::Token madeToken(clang::Preprocessor &pp, clang::tok::TokenKind kind, llvm::StringRef text,
                       clang::SourceLocation loc) {
  clang::Token tok;
  tok.startToken();
  if (kind != clang::tok::identifier) {
    tok.setKind(kind);
    pp.CreateString(text, tok, loc, loc);
    return tok;
  }
  tok.setKind(clang::tok::raw_identifier);
  pp.CreateString(text, tok);
  pp.LookUpIdentifierInfo(tok);
  tok.setLocation(loc);
  return tok;
}

/// Hands tokens to the parser once the pragma line is over.
void enterTokens(clang::Preprocessor &pp, const std::vector<clang::Token> &tokens) {
  if (tokens.empty())
    return;
  auto copy = std::make_unique<clang::Token[]>(tokens.size());
  std::copy(tokens.begin(), tokens.end(), copy.get());
  pp.EnterTokenStream(std::move(copy), unsigned(tokens.size()), /*DisableMacroExpansion=*/false,
                      /*IsReinject=*/false);
}

/// The macro `name` when it is a function-like macro that may expand now.
bool isExpandableFunctionMacro(clang::Preprocessor &pp, const std::string &name) {
  const clang::MacroInfo *mi = pp.getMacroInfo(pp.getIdentifierInfo(name));
  return mi && mi->isFunctionLike() && mi->isEnabled();
}

/// The front end's `#pragma message`, which also takes free-form text in parentheses;
/// the text is shown as a progress line and issued as message 2865.
void runMessage(clang::Preprocessor &pp, clang::Token &nameTok) {
  const clang::SourceLocation messageLoc = nameTok.getLocation();
  const auto kind = clang::PPCallbacks::PMK_Message;
  clang::Token tok;
  pp.Lex(tok);
  std::string text;
  bool closingParen = false;
  if (tok.is(clang::tok::l_paren)) {
    pp.Lex(tok);
    if (tok.is(clang::tok::string_literal)) {
      closingParen = true;
    } else if (tok.is(clang::tok::r_paren)) {
      pp.Lex(tok);
    } else {
      // Free-form text: the tokens' spellings, one blank apart, up to the ')'.
      bool first = true;
      for (; tok.isNot(clang::tok::r_paren); pp.Lex(tok)) {
        if (tok.isOneOf(clang::tok::eod, clang::tok::eof)) {
          pp.Diag(messageLoc, clang::diag::err_pragma_message_malformed) << kind;
          return;
        }
        if (!first)
          text += ' ';
        text += pp.getSpelling(tok);
        first = false;
      }
      pp.Lex(tok);
    }
  } else if (tok.isNot(clang::tok::string_literal)) {
    pp.Diag(messageLoc, clang::diag::err_pragma_message_malformed) << kind;
    return;
  }
  if (tok.is(clang::tok::string_literal)) {
    if (!pp.FinishLexStringLiteral(tok, text, "pragma message", /*AllowMacroExpansion=*/true))
      return;
    if (closingParen) {
      if (tok.isNot(clang::tok::r_paren)) {
        pp.Diag(tok.getLocation(), clang::diag::err_pragma_message_malformed) << kind;
        return;
      }
      pp.Lex(tok);
    }
  }
  if (tok.isNot(clang::tok::eod)) {
    pp.Diag(tok.getLocation(), clang::diag::err_pragma_message_malformed) << kind;
    return;
  }
  reportRunProgress(text + "\n", 0, ProgressKind::PragmaMessage);
  pp.Diag(messageLoc, clang::diag::warn_pragma_message) << text;
  if (clang::PPCallbacks *callbacks = pp.getPPCallbacks())
    callbacks->PragmaMessage(messageLoc, "", kind, text);
}

/// Skips the source after the pragma line, unread, up to and including a line
/// `#pragma N` whose N has the action "on"; without one, to the end of the file.
void runOff(clang::Preprocessor &pp) {
  pp.DiscardUntilEndOfDirective();
  // A pragma from a macro or from _Pragma has no source lines after it to skip. The
  // front end's only kind of preprocessor lexer is its Lexer.
  if (!pp.getCurrentLexer() || pp.getCurrentLexer() != pp.getCurrentFileLexer())
    return;
  auto *lexer = static_cast<clang::Lexer *>(pp.getCurrentLexer());
  if (lexer->isPragmaLexer())
    return;
  llvm::StringRef buffer = lexer->getBuffer();
  const char *from = lexer->getBufferLocation();
  clang::Lexer raw(lexer->getFileLoc(), pp.getLangOpts(), buffer.begin(), from, buffer.end());
  const LintPragmaOptions &pragmas = currentContext().pragmas;
  const clang::SourceManager &sm = pp.getSourceManager();
  clang::Token tok;
  // The next raw token, when it stands on the same line as the one before it.
  auto sameLine = [&](clang::Token &t) {
    raw.LexFromRawLexer(t);
    return t.isNot(clang::tok::eof) && !t.isAtStartOfLine();
  };
  unsigned end = unsigned(buffer.size());
  raw.LexFromRawLexer(tok);
  while (tok.isNot(clang::tok::eof)) {
    if (!tok.isAtStartOfLine() || tok.isNot(clang::tok::hash)) {
      raw.LexFromRawLexer(tok);
      continue;
    }
    clang::Token word, name;
    if (!sameLine(word) || word.isNot(clang::tok::raw_identifier) || word.getRawIdentifier() != "pragma") {
      tok = word;
      continue;
    }
    if (!sameLine(name) || name.isNot(clang::tok::raw_identifier)) {
      tok = name;
      continue;
    }
    if (findPragmaAction(pragmas, name.getRawIdentifier().str()) == PragmaActionKind::On) {
      // The region ends with this line: reading goes on just after its last token.
      clang::Token last = name;
      while (sameLine(tok))
        last = tok;
      end = sm.getFileOffset(last.getLocation()) + last.getLength();
      break;
    }
    raw.LexFromRawLexer(tok);
  }
  lexer->seek(end, /*IsAtStartOfLine=*/false);
}

/// The pragma line read as the directive that its name's preprocessor-word meaning names.
void runDirective(clang::Preprocessor &pp, clang::Token &nameTok) {
  const std::string name = nameTok.getIdentifierInfo() ? nameTok.getIdentifierInfo()->getName().str() : "";
  std::vector<clang::Token> rest = restOfLine(pp);
  int32_t kind = currentContext().preprocessorWords.preprocessorWordId(name);
  if (kind == DirectiveSkipped || kind == DirectiveMacro)
    return;
  // The word's meaning in the directive-word table decides the directive: a word that
  // names none gets a spelling that the front end knows as none either.
  const char *native = PreprocessorWords::nativeSpelling(kind);
  std::string word = native ? std::string(native) : llvm::StringRef(name).upper();
  clang::SourceManager &sm = pp.getSourceManager();
  // The directive's messages stand at the pragma's line of its file.
  std::string text;
  clang::PresumedLoc presumed = sm.getPresumedLoc(nameTok.getLocation());
  if (presumed.isValid()) {
    std::string file;
    for (char c : llvm::StringRef(presumed.getFilename())) {
      if (c == '\\' || c == '"')
        file += '\\';
      file += c;
    }
    text = "#line " + std::to_string(presumed.getLine()) + " \"" + file + "\"\n";
  }
  text += "#" + word;
  for (const clang::Token &tok : rest)
    text += " " + pp.getSpelling(tok);
  text += "\n";
  clang::FileID fid = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, "<pragma>"),
                                      clang::SrcMgr::C_User, 0, 0, nameTok.getLocation());
  if (fid.isValid())
    pp.EnterSourceFile(fid, nullptr, nameTok.getLocation());
}

/// "macro" expands the function-like macro pragma_N with the rest of the line as its
/// arguments; "fmacro" turns the line into source text that starts with pragma_N.
void runMacro(clang::Preprocessor &pp, clang::Token &nameTok, bool functionForm) {
  const clang::IdentifierInfo *ii = nameTok.getIdentifierInfo();
  std::vector<clang::Token> rest = restOfLine(pp);
  if (!ii)
    return;
  const std::string macro = "pragma_" + ii->getName().str();
  if (!functionForm && (!isExpandableFunctionMacro(pp, macro) || rest.empty() || rest[0].isNot(clang::tok::l_paren)))
    return;
  std::vector<clang::Token> tokens{madeToken(pp, clang::tok::identifier, macro, nameTok.getLocation())};
  tokens.insert(tokens.end(), rest.begin(), rest.end());
  enterTokens(pp, tokens);
}

/// `#pragma N key=value ...`: one call of the function-like macro pragma_N_key per pair,
/// the value (one token or a parenthesized group) as its arguments, in the order written.
void runOptions(clang::Preprocessor &pp, clang::Token &nameTok) {
  const clang::IdentifierInfo *ii = nameTok.getIdentifierInfo();
  const std::string prefix = "pragma_" + (ii ? ii->getName().str() : std::string()) + "_";
  std::vector<clang::Token> calls;
  clang::Token tok;
  pp.LexUnexpandedToken(tok);
  while (tok.getIdentifierInfo() && tok.isNot(clang::tok::eod)) {
    const clang::SourceLocation keyLoc = tok.getLocation();
    const std::string macro = prefix + tok.getIdentifierInfo()->getName().str();
    pp.LexUnexpandedToken(tok);
    if (tok.isNot(clang::tok::equal))
      break;
    pp.LexUnexpandedToken(tok);
    // The value: one token, or a group in balanced parentheses.
    std::vector<clang::Token> value;
    for (int depth = 0; tok.isNot(clang::tok::eod) && tok.isNot(clang::tok::eof);) {
      value.push_back(tok);
      depth += tok.is(clang::tok::l_paren) ? 1 : tok.is(clang::tok::r_paren) ? -1 : 0;
      pp.LexUnexpandedToken(tok);
      if (depth <= 0)
        break;
    }
    if (value.empty() || !isExpandableFunctionMacro(pp, macro))
      continue;
    calls.push_back(madeToken(pp, clang::tok::identifier, macro, keyLoc));
    const bool group = value.front().is(clang::tok::l_paren);
    if (!group)
      calls.push_back(madeToken(pp, clang::tok::l_paren, "(", keyLoc));
    calls.insert(calls.end(), value.begin(), value.end());
    if (!group)
      calls.push_back(madeToken(pp, clang::tok::r_paren, ")", keyLoc));
  }
  if (tok.isNot(clang::tok::eod))
    pp.DiscardUntilEndOfDirective();
  enterTokens(pp, calls);
}

/// Stands under a pragma name in place of the front end's handler of that name, if any:
/// runs the action of the context in force, or hands the pragma on.
class PragmaInterposer : public clang::PragmaHandler {
public:
  PragmaInterposer(llvm::StringRef name, clang::PragmaHandler *original, clang::PragmaNamespace &space)
      : clang::PragmaHandler(name), original_(original), space_(space) {}

  void HandlePragma(clang::Preprocessor &pp, clang::PragmaIntroducer introducer, clang::Token &nameTok) override {
    std::optional<PragmaActionKind> action = findPragmaAction(currentContext().pragmas, getName().str());
    if (!action) {
      // As the front end would: its handler of the name, else the namespace's handler of
      // unknown names, else the unknown-pragma warning.
      if (clang::PragmaHandler *handler = original_ ? original_ : space_.FindHandler(llvm::StringRef()))
        handler->HandlePragma(pp, introducer, nameTok);
      else
        pp.Diag(nameTok, clang::diag::warn_pragma_ignored);
      return;
    }
    switch (*action) {
    case PragmaActionKind::Message:
      runMessage(pp, nameTok);
      return;
    case PragmaActionKind::On:
      pp.DiscardUntilEndOfDirective();
      return;
    case PragmaActionKind::Off:
      runOff(pp);
      return;
    case PragmaActionKind::Once:
      pp.CheckEndOfDirective("pragma once");
      pp.HandlePragmaOnce(nameTok);
      return;
    case PragmaActionKind::Directive:
      runDirective(pp, nameTok);
      return;
    case PragmaActionKind::Macro:
    case PragmaActionKind::FunctionMacro:
      runMacro(pp, nameTok, *action == PragmaActionKind::FunctionMacro);
      return;
    case PragmaActionKind::Options:
      runOptions(pp, nameTok);
      return;
    }
  }

  clang::PragmaHandler *original() const { return original_; }
  /// Standing in for a namespace (GCC, clang, STDC), it is that namespace to whoever
  /// adds or removes handlers in it.
  clang::PragmaNamespace *getIfNamespace() override { return original_ ? original_->getIfNamespace() : nullptr; }

private:
  clang::PragmaHandler *original_;
  clang::PragmaNamespace &space_;
};

/// Stands our handler under every name that has an action (and under "message") as the
/// pragmas come, and puts the front end's handlers back before the preprocessor goes.
class PragmaActionInstaller : public clang::PPCallbacks {
public:
  explicit PragmaActionInstaller(clang::Preprocessor &pp) : pp_(pp) {}

  ~PragmaActionInstaller() override {
    for (Installed &entry : installed_) {
      // A name whose owner has taken it away (the parser, at its end) holds nothing of ours.
      if (entry.space->FindHandler(entry.handler->getName()) != entry.handler.get())
        continue;
      entry.space->RemovePragmaHandler(entry.handler.get());
      if (clang::PragmaHandler *original = entry.handler->original())
        entry.space->AddPragma(original);
    }
  }

  void PragmaDirective(clang::SourceLocation, clang::PragmaIntroducerKind) override {
    const LintPragmaOptions &pragmas = currentContext().pragmas;
    if (pragmas == seen_ && !installed_.empty())
      return;
    seen_ = pragmas;
    install("message");
    for (const auto &[name, kind] : pragmas.pragmaActions)
      install(name);
  }

private:
  struct Installed {
    clang::PragmaNamespace *space;
    std::unique_ptr<PragmaInterposer> handler;
  };

  void install(const std::string &name) {
    if (!names_.insert(name).second)
      return;
    clang::PragmaNamespace &root = pragmaRoot(pp_);
    installIn(root, name);
    for (const char *space : kPragmaNamespaces) {
      clang::PragmaHandler *handler = root.FindHandler(space);
      for (const Installed &entry : installed_)
        if (entry.handler.get() == handler)
          handler = entry.handler->original();
      if (clang::PragmaNamespace *ns = handler ? handler->getIfNamespace() : nullptr)
        installIn(*ns, name);
    }
  }

  void installIn(clang::PragmaNamespace &space, const std::string &name) {
    clang::PragmaHandler *original = space.FindHandler(name);
    // Removing goes by name and hands the handler back to whoever owns it.
    if (original)
      space.RemovePragmaHandler(original);
    auto handler = std::make_unique<PragmaInterposer>(name, original, space);
    space.AddPragma(handler.get());
    installed_.push_back(Installed{&space, std::move(handler)});
  }

  clang::Preprocessor &pp_;
  LintPragmaOptions seen_;
  llvm::StringSet<> names_;
  std::vector<Installed> installed_;
};

} // namespace

void installPragmaActions(clang::CompilerInstance &ci) {
  clang::Preprocessor &pp = ci.getPreprocessor();
  addLintCallbacks(pp, std::make_unique<PragmaActionInstaller>(pp));
}

} // namespace tarvex
