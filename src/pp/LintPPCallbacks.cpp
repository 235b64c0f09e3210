#include "pp/LintPPCallbacks.h"

#include "contexts/LintContextManager.h"
#include "core/UniversalLocation.h"
#include "diag/IssueDecision.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "pp/MacroScan.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/MacroArgs.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

/// The presumed file name of `loc` ("" when it has none).
llvm::StringRef presumedFileName(const clang::SourceManager &sm, clang::SourceLocation loc) {
  clang::PresumedLoc p = sm.getPresumedLoc(loc);
  return p.isValid() ? llvm::StringRef(p.getFilename()) : llvm::StringRef();
}

/// The pseudo-files through which the front end and the macro options define macros.
bool isPseudoFileName(llvm::StringRef name) {
  return name == "<built-in>" || name == "<command line option>" || name == "<-d option>" ||
         name == "<-u option>";
}

/// A macro that the C library lets a program define and undefine.
bool isExemptMacroName(llvm::StringRef name) { return name == "__STDC_WANT_LIB_EXT1__"; }

/// The arguments of one function-like expansion, unexpanded.
llvm::ArrayRef<clang::Token> argumentTokens(const clang::MacroArgs &args, unsigned i) {
  const clang::Token *first = args.getUnexpArgument(i);
  return llvm::ArrayRef<clang::Token>(first, clang::MacroArgs::getArgLength(first));
}

class LintPPCallbacks : public clang::PPCallbacks {
public:
  explicit LintPPCallbacks(clang::CompilerInstance &ci)
      : pp_(ci.getPreprocessor()), sm_(ci.getSourceManager()) {}

  void MacroExpands(const clang::Token &name, const clang::MacroDefinition &md, clang::SourceRange,
                    const clang::MacroArgs *args) override {
    if (args)
      checkMacroArguments(name, md, *args);
  }

  void MacroUndefined(const clang::Token &name, const clang::MacroDefinition &,
                      const clang::MacroDirective *) override {
    const clang::IdentifierInfo *ii = name.getIdentifierInfo();
    if (!ii || isExemptMacroName(ii->getName()))
      return;
    llvm::StringRef file = presumedFileName(sm_, name.getLocation());
    if (file.empty() || isPseudoFileName(file))
      return;
    at(name.getLocation()).report(diag::undef_used) << ii->getName();
  }

private:
  UniversalLocation at(clang::SourceLocation loc) const { return UniversalLocation(loc, &sm_); }

  /// 665 for a parameter that stands outside parentheses in the replacement list and is
  /// passed an expression; 666 for an argument with side effects that the replacement
  /// list uses twice or more; 2666 for one that modifies something (a call alone is
  /// no reason: a query in an assert() compiled away is common and harmless) and that
  /// the replacement list uses only with '#'/'##' or not at all.
  void checkMacroArguments(const clang::Token &name, const clang::MacroDefinition &md,
                           const clang::MacroArgs &args) {
    static const unsigned numbers[] = {665, 666, 2666};
    if (!canIssueAnyMessage(currentContext(), numbers, std::size(numbers)))
      return;
    const clang::MacroInfo *mi = md.getMacroInfo();
    if (!mi)
      return;
    llvm::StringRef macroName = name.getIdentifierInfo()->getName();
    unsigned count = std::min<unsigned>(args.getNumMacroArguments(), mi->getNumParams());
    struct Argument {
      MacroScanResult scan;
      clang::SourceLocation first;
      unsigned uses = 0;
      bool withOperator = false;
      bool unexpanded = false;
    };
    llvm::SmallVector<Argument, 4> arguments(count);
    for (unsigned i = 0; i < count; ++i) {
      llvm::ArrayRef<clang::Token> tokens = argumentTokens(args, i);
      arguments[i].first = args.getUnexpArgument(i)->getLocation();
      arguments[i].scan = scanMacroBodyOperators(tokens, [&](const clang::Token &t) {
        const clang::MacroInfo *m = pp_.getMacroInfo(t.getIdentifierInfo());
        return m && m->isFunctionLike();
      });
      arguments[i].unexpanded = arguments[i].scan.modifies;
    }
    llvm::ArrayRef<clang::Token> body = mi->tokens();
    for (size_t j = 0; j < body.size(); ++j) {
      const clang::IdentifierInfo *ii = body[j].getIdentifierInfo();
      int p = ii ? mi->getParameterNum(ii) : -1;
      if (p < 0 || unsigned(p) >= count)
        continue;
      Argument &a = arguments[unsigned(p)];
      auto kindAt = [&](size_t k) { return k < body.size() ? body[k].getKind() : clang::tok::unknown; };
      clang::tok::TokenKind before = j > 0 ? body[j - 1].getKind() : clang::tok::unknown;
      clang::tok::TokenKind after = kindAt(j + 1);
      bool bracketed = j > 0 && j + 1 < body.size() &&
                       (after == clang::tok::r_square || after == clang::tok::r_paren ||
                        after == clang::tok::comma) &&
                       (before == clang::tok::l_square || before == clang::tok::l_paren ||
                        before == clang::tok::comma);
      // A parameter that makes a whole statement ({ pre; ... }) is no operand.
      bool statement = (j == 0 || before == clang::tok::l_brace || before == clang::tok::r_brace ||
                        before == clang::tok::semi) &&
                       (j + 1 == body.size() || after == clang::tok::semi);
      if (a.scan.expression && !a.scan.prefixOnly && !bracketed && !statement && before != clang::tok::hash &&
          ii->getName() != "__VA_ARGS__")
        at(a.first).report(diag::unparenthesized_exp_argument_to_macro) << unsigned(p + 1) << macroName;
      if (before == clang::tok::hash || (j > 1 && before == clang::tok::hashhash) ||
          after == clang::tok::hashhash) {
        a.withOperator = true;
        continue;
      }
      a.unexpanded = false;
      if (a.scan.sideEffects && a.uses == 1)
        at(a.first).report(diag::repeated_macro_argument_with_side_effects) << unsigned(p + 1) << macroName;
      ++a.uses;
    }
    for (unsigned p = 0; p < count; ++p)
      if (arguments[p].unexpanded)
        at(arguments[p].first).report(diag::unexpanded_macro_argument_with_side_effects)
            << (p + 1) << macroName
            << (arguments[p].withOperator ? "parameter is only used with #/## operators"
                                          : "parameter is not referenced in the expansion");
  }

  clang::Preprocessor &pp_;
  const clang::SourceManager &sm_;
};

} // namespace

void installLintPPCallbacks(clang::CompilerInstance &ci) {
  ci.getPreprocessor().addPPCallbacks(std::make_unique<LintPPCallbacks>(ci));
}

} // namespace tarvex
