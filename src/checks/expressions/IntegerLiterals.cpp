// Integer literals whose value needs more bits than long has, in a dialect without long
// long (flag ll off, as under C89/C90 unless +fll): 435 gives the bits the value needs and
// 799 says it is larger than unsigned long. With ll on neither is issued.
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/TargetInfo.h"
#include "clang/Lex/Lexer.h"
#include "clang/Basic/SourceManager.h"

#include <optional>
#include <string>

namespace tarvex {

namespace {

/// The bits the literal's value needs, when that is more than long has and long long is
/// not allowed; nothing otherwise.
std::optional<unsigned> excessPrecision(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  if (currentContext().isOn(Flag::ll))
    return std::nullopt;
  unsigned bits = literal->getValue().getActiveBits();
  if (bits <= analyzer.astContext->getTargetInfo().getLongWidth())
    return std::nullopt;
  return bits;
}

/// The literal as written (the spelling of its token).
std::string literalSpelling(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  const clang::SourceManager &sm = analyzer.astContext->getSourceManager();
  clang::SourceLocation loc = sm.getSpellingLoc(literal->getLocation());
  clang::CharSourceRange range = clang::CharSourceRange::getTokenRange(loc, loc);
  return clang::Lexer::getSourceText(range, sm, analyzer.astContext->getLangOpts()).str();
}

} // namespace

bool longLongNotAllowed(const LintContext &context) { return !context.isOn(Flag::ll); }

void CheckLongLongIntegerLiteral(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  if (std::optional<unsigned> bits = excessPrecision(analyzer, literal))
    analyzer.diag(literal->getLocation(), literal, diag::long_long_integer_literal)
        << literalSpelling(analyzer, literal) << *bits;
}

void CheckIntegerLiteralLargerThanUnsignedLong(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  if (excessPrecision(analyzer, literal))
    analyzer.diag(literal->getLocation(), literal, diag::integer_literal_larger_than_unsigned_long)
        << literalSpelling(analyzer, literal);
}

} // namespace tarvex
