#include "pp/MacroDefinitionChecks.h"

#include "contexts/LintContextManager.h"
#include "core/TextServices.h"
#include "core/UniversalLocation.h"
#include "diag/IssueDecision.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "frontend/DiagnosticRewriter.h"
#include "pp/CallbackFanOut.h"

#include "clang/Basic/DiagnosticLex.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/HeaderSearch.h"
#include "clang/Lex/MacroArgs.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

bool isNarrowOrWideString(clang::tok::TokenKind k) {
  return k == clang::tok::string_literal || k == clang::tok::wide_string_literal;
}

bool isVaOpt(const clang::Token &t) {
  const clang::IdentifierInfo *ii = t.getIdentifierInfo();
  return ii && ii->isStr("__VA_OPT__");
}

bool isOperator(clang::tok::TokenKind k) {
  return k == clang::tok::hash || k == clang::tok::hashhash || k == clang::tok::hashat;
}

/// A name as the formatter writes an identifier argument.
std::string quoted(llvm::StringRef name) { return "'" + name.str() + "'"; }

class MacroDefinitionChecks : public clang::PPCallbacks {
public:
  explicit MacroDefinitionChecks(clang::CompilerInstance &ci)
      : pp_(ci.getPreprocessor()), sm_(ci.getSourceManager()), diags_(ci.getDiagnostics()) {}

  void MacroDefined(const clang::Token &name, const clang::MacroDirective *md) override {
    const clang::MacroInfo *mi = md ? md->getMacroInfo() : nullptr;
    const clang::IdentifierInfo *ii = name.getIdentifierInfo();
    if (!mi || !ii)
      return;
    clang::SourceLocation loc = name.getLocation();
    llvm::StringRef file = presumedFileName(sm_, loc);
    const bool source = !file.empty() && !file.starts_with("<");
    checkRedefinition(name, *md, *mi, file);
    // An object-like body is only looked through for '##'; a function-like one is read for
    // its parameters and operators where one of their messages may be issued.
    static const unsigned bodyMessages[] = {
        messageNumberOf(diag::unparenthesized_macro_parameter), messageNumberOf(diag::multiple_operator_in_macro),
        messageNumberOf(diag::operator_in_macro), messageNumberOf(diag::stringizing_parameter_and_pasting)};
    if (source && !sm_.isInSystemHeader(loc)) {
      if (!mi->isFunctionLike()) {
        checkOperators(ii->getName(), loc, *mi);
      } else if (mayIssue(bodyMessages)) {
        checkOperators(ii->getName(), loc, *mi);
        checkParameters(ii->getName(), *mi);
      }
    }
    noteGuardDefinition(loc, ii, *mi);
  }

  void MacroExpands(const clang::Token &name, const clang::MacroDefinition &md, clang::SourceRange,
                    const clang::MacroArgs *args) override {
    const clang::MacroInfo *mi = md.getMacroInfo();
    if (!args || !mi || !mi->isFunctionLike())
      return;
    // The uses are compared only where their one message may be issued.
    static const unsigned numbers[] = {messageNumberOf(diag::expanded_unexpanded_macro_param)};
    if (canIssueAnyMessage(currentContext(), numbers, std::size(numbers)))
      checkArgumentUses(name, *mi, *args);
  }

  // Header guards: the first directive after a file's first #ifndef.
  void Ifndef(clang::SourceLocation loc, const clang::Token &name, const clang::MacroDefinition &) override {
    clang::FileID fid = sm_.getFileID(loc);
    Guard &g = guards_[fid];
    if (g.seen)
      return directiveSeen(loc);
    g.seen = true;
    g.open = true;
    g.guard = name.getIdentifierInfo();
    g.guardLoc = name.getLocation();
  }
  void If(clang::SourceLocation loc, clang::SourceRange, ConditionValueKind) override { directiveSeen(loc); }
  void Ifdef(clang::SourceLocation loc, const clang::Token &, const clang::MacroDefinition &) override {
    directiveSeen(loc);
  }
  void Else(clang::SourceLocation loc, clang::SourceLocation) override { directiveSeen(loc); }
  void Endif(clang::SourceLocation loc, clang::SourceLocation) override { directiveSeen(loc); }
  void MacroUndefined(const clang::Token &name, const clang::MacroDefinition &, const clang::MacroDirective *) override {
    directiveSeen(name.getLocation());
  }
  void InclusionDirective(clang::SourceLocation hash, const clang::Token &, llvm::StringRef, bool,
                          clang::CharSourceRange, clang::OptionalFileEntryRef, llvm::StringRef, llvm::StringRef,
                          const clang::Module *, bool, clang::SrcMgr::CharacteristicKind) override {
    directiveSeen(hash);
  }
  void PragmaDirective(clang::SourceLocation loc, clang::PragmaIntroducerKind) override { directiveSeen(loc); }

  void LexedFileChanged(clang::FileID, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID prevFID, clang::SourceLocation) override {
    if (reason == LexedFileChangeReason::ExitFile)
      checkHeaderGuard(prevFID);
  }

private:
  struct Guard {
    bool seen = false;  // the file's first #ifndef was met
    bool open = false;  // no other directive followed it yet
    const clang::IdentifierInfo *guard = nullptr;
    clang::SourceLocation guardLoc;
    const clang::IdentifierInfo *defined = nullptr;
    clang::SourceLocation definedLoc;
    bool definedWithBody = false;
  };

  UniversalLocation at(clang::SourceLocation loc) const { return UniversalLocation(loc, &sm_); }

  void directiveSeen(clang::SourceLocation loc) {
    if (!loc.isFileID())
      return;
    auto it = guards_.find(sm_.getFileID(loc));
    if (it != guards_.end())
      it->second.open = false;
  }

  void noteGuardDefinition(clang::SourceLocation loc, const clang::IdentifierInfo *ii, const clang::MacroInfo &mi) {
    if (!loc.isFileID())
      return;
    auto it = guards_.find(sm_.getFileID(loc));
    if (it == guards_.end() || !it->second.open)
      return;
    Guard &g = it->second;
    g.open = false;
    if (mi.isFunctionLike())
      return;
    g.defined = ii;
    g.definedLoc = loc;
    g.definedWithBody = mi.getNumTokens() > 0;
  }

  /// 2932 when a header guard is followed by the definition of another macro; 2432 and
  /// clang's note where the names are similar and clang did not say so itself (it does
  /// for a definition without replacement list).
  void checkHeaderGuard(clang::FileID fid) {
    auto it = guards_.find(fid);
    if (it == guards_.end())
      return;
    Guard g = it->second;
    guards_.erase(it);
    if (!g.guard || !g.defined || g.guard == g.defined || pp_.isMacroDefined(g.guard))
      return;
    clang::OptionalFileEntryRef file = sm_.getFileEntryRefForID(fid);
    if (!file || !guardedFilesLexed_.insert(&file->getFileEntry()).second)
      return; // a second lexing of the same file says nothing
    const clang::IdentifierInfo *controlling =
        pp_.getHeaderSearchInfo().getFileInfo(*file).getControllingMacro(nullptr);
    if (controlling != g.guard)
      return;
    HeldDiagnostics *rewriter = heldDiagnosticsOf(diags_);
    if (rewriter && rewriter->headerGuardReported(g.guardLoc))
      return;
    llvm::StringRef guardName = g.guard->getName(), definedName = g.defined->getName();
    const size_t half = std::max(guardName.size(), definedName.size()) / 2;
    const bool similar = guardName.edit_distance(definedName, true, unsigned(half)) <= half;
    clang::CharSourceRange range = clang::CharSourceRange::getTokenRange(g.guardLoc);
    at(g.guardLoc).report(diag::header_guard_different_define) << quoted(guardName) << definedName << range;
    if (similar) {
      at(g.guardLoc).report(diag::warn_header_guard) << quoted(guardName) << definedName << range;
      at(g.definedLoc).report(diag::note_header_guard) << quoted(definedName) << quoted(guardName);
    }
  }

  /// 760 for a definition identical to the one before it, 547 (clang's, held until now)
  /// for a different one; both only between definitions of ordinary source.
  void checkRedefinition(const clang::Token &name, const clang::MacroDirective &md, const clang::MacroInfo &mi,
                         llvm::StringRef file) {
    HeldDiagnostics *held = heldDiagnosticsOf(diags_);
    const clang::MacroDirective *previous = md.getPrevious();
    const clang::MacroInfo *before = nullptr;
    if (previous) {
      clang::MacroDirective::DefInfo info = const_cast<clang::MacroDirective *>(previous)->getDefinition();
      if (info && !info.isUndefined())
        before = info.getMacroInfo();
    }
    bool ordinary = false;
    if (before && before->getDefinitionLoc().isValid()) {
      llvm::StringRef earlier = presumedFileName(sm_, before->getDefinitionLoc());
      ordinary = !earlier.empty() && earlier != "<built-in>" && earlier != "<-d option>" && file != "<-d option>" &&
                 earlier != "<command line option>";
    }
    if (held && held->holding()) {
      if (ordinary)
        held->release();
      else
        held->drop();
      return;
    }
    if (!before || !ordinary || before->isBuiltinMacro() || sm_.isInSystemHeader(name.getLocation()))
      return;
    const clang::LangOptions &lang = pp_.getLangOpts();
    if (!mi.isIdenticalTo(*before, pp_, /*Syntactically=*/lang.MicrosoftExt))
      return;
    at(name.getLocation()).report(diag::macro_defined_identically) << quoted(name.getIdentifierInfo()->getName());
    at(before->getDefinitionLoc()).report(diag::note_previous_definition);
  }

  /// 9024 for every operator of a definition, 9023 once more for the second and later,
  /// 484 for `#`, a parameter, then `##`.
  void checkOperators(llvm::StringRef macro, clang::SourceLocation nameLoc, const clang::MacroInfo &mi) {
    llvm::ArrayRef<clang::Token> body = mi.tokens();
    unsigned count = 0;
    const bool functionLike = mi.isFunctionLike();
    for (size_t j = 0; j < body.size(); ++j) {
      clang::tok::TokenKind k = body[j].getKind();
      if (!(functionLike ? isOperator(k) : k == clang::tok::hashhash))
        continue;
      if (++count >= 2)
        at(nameLoc).report(diag::multiple_operator_in_macro) << macro;
      at(nameLoc).report(diag::operator_in_macro) << (k == clang::tok::hash ? "stringize" : "pasting")
                                                 << (functionLike ? "function-like" : "object-like") << macro;
      if (k == clang::tok::hash && j + 2 < body.size() && body[j + 2].is(clang::tok::hashhash))
        at(body[j + 2].getLocation()).report(diag::stringizing_parameter_and_pasting);
    }
  }

  /// Whether one of `numbers` may be issued in the current context; always while the
  /// gates are traced (^g, ^G), which would show the question asked.
  template <size_t N> static bool mayIssue(const unsigned (&numbers)[N]) {
    LintContext &context = currentContext();
    return context.isOn(Flag::dbg_g) || context.isOn(Flag::dbg_G) || canIssueAnyMessage(context, numbers, N);
  }

  /// 9022 for a parameter used without parentheses around it.
  void checkParameters(llvm::StringRef macro, const clang::MacroInfo &mi) {
    llvm::ArrayRef<clang::Token> body = mi.tokens();
    for (size_t j = 0; j < body.size(); ++j) {
      const clang::IdentifierInfo *ii = body[j].getIdentifierInfo();
      if (!ii || mi.getParameterNum(ii) < 0)
        continue;
      if (j > 0 && (body[j - 1].is(clang::tok::hash) || body[j - 1].is(clang::tok::hashat)))
        continue; // the operand of a stringize operator
      clang::tok::TokenKind prev = j > 0 ? body[j - 1].getKind() : body[j].getKind();
      // The '(' that opens a __VA_OPT__ group does not count: what stands before the
      // parameter is the __VA_OPT__ itself, so `__VA_OPT__(a)` leaves `a` unparenthesized.
      if (j > 1 && prev == clang::tok::l_paren && isVaOpt(body[j - 2]))
        prev = clang::tok::identifier;
      clang::tok::TokenKind next = j + 1 < body.size() ? body[j + 1].getKind() : clang::tok::eod;
      const char *exception = nullptr;
      bool report = true;
      if (next == clang::tok::r_paren) {
        if (prev == clang::tok::l_paren || prev == clang::tok::hash || prev == clang::tok::hashhash)
          report = false;
        else if (isNarrowOrWideString(prev))
          exception = "adjacent to string literal";
        else if (prev == clang::tok::comma)
          exception = "surrounded by commas";
      } else if (prev == clang::tok::hash || prev == clang::tok::hashhash || next == clang::tok::hashhash) {
        report = false;
      } else if (isNarrowOrWideString(prev) || isNarrowOrWideString(next)) {
        exception = "adjacent to string literal";
      } else if (next == clang::tok::comma && (prev == clang::tok::l_paren || prev == clang::tok::comma)) {
        exception = "surrounded by commas";
      }
      if (!report)
        continue;
      if (exception)
        at(body[j].getLocation()).report(diag::unparenthesized_macro_parameter_with_exception)
            << ii->getName() << macro << exception;
      else
        at(body[j].getLocation()).report(diag::unparenthesized_macro_parameter) << ii->getName() << macro;
    }
  }

  /// 9015 for a macro name in an argument that the replacement list uses both with `#` or
  /// `##` (as written) and pre-expanded (replaced).
  void checkArgumentUses(const clang::Token &name, const clang::MacroInfo &mi, const clang::MacroArgs &args) {
    struct Use {
      unsigned index;
      const clang::Token *token;
    };
    llvm::SmallVector<Use, 4> operatorUses, expandedUses;
    llvm::ArrayRef<clang::Token> body = mi.tokens();
    const unsigned count = std::min<unsigned>(args.getNumMacroArguments(), mi.getNumParams());
    auto argument = [&](unsigned i) {
      const clang::Token *first = args.getUnexpArgument(i);
      return llvm::ArrayRef<clang::Token>(first, clang::MacroArgs::getArgLength(first));
    };
    for (size_t j = 0; j < body.size(); ++j) {
      const clang::IdentifierInfo *ii = body[j].getIdentifierInfo();
      int p = ii ? mi.getParameterNum(ii) : -1;
      if (p < 0 || unsigned(p) >= count)
        continue;
      llvm::ArrayRef<clang::Token> arg = argument(unsigned(p));
      bool stringized = j > 0 && (body[j - 1].is(clang::tok::hash) || body[j - 1].is(clang::tok::hashat));
      bool pastedBefore = j > 0 && body[j - 1].is(clang::tok::hashhash);
      bool pastedAfter = j + 1 < body.size() && body[j + 1].is(clang::tok::hashhash);
      if (stringized) {
        if (!arg.empty())
          operatorUses.push_back({unsigned(p), &arg.front()});
        continue;
      }
      if (pastedBefore || pastedAfter) {
        bool gnuComma = pastedBefore && j >= 2 && body[j - 2].is(clang::tok::comma) && ii->getName() == "__VA_ARGS__";
        if (!arg.empty() && !gnuComma) {
          if (pastedBefore)
            operatorUses.push_back({unsigned(p), &arg.front()});
          if (pastedAfter)
            operatorUses.push_back({unsigned(p), &arg.back()});
        }
        continue;
      }
      for (const clang::Token &t : arg)
        if (const clang::IdentifierInfo *a = t.getIdentifierInfo(); a && pp_.isMacroDefined(a))
          expandedUses.push_back({unsigned(p), &t});
    }
    for (const Use &o : operatorUses) {
      const clang::IdentifierInfo *oi = o.token->getIdentifierInfo();
      if (!oi)
        continue;
      for (const Use &e : expandedUses)
        if (e.index == o.index && e.token->getIdentifierInfo() == oi) {
          at(o.token->getLocation()).report(diag::expanded_unexpanded_macro_param)
              << oi->getName() << (o.index + 1) << name.getIdentifierInfo()->getName();
          break;
        }
    }
  }

  clang::Preprocessor &pp_;
  clang::SourceManager &sm_;
  clang::DiagnosticsEngine &diags_;
  llvm::DenseMap<clang::FileID, Guard> guards_;
  llvm::DenseSet<const clang::FileEntry *> guardedFilesLexed_;
};

} // namespace

void installMacroDefinitionChecks(clang::CompilerInstance &ci) {
  addLintCallbacks(ci.getPreprocessor(), std::make_unique<MacroDefinitionChecks>(ci));
}

} // namespace tarvex
