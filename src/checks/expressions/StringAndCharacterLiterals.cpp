// What string and character literals hold: NUL characters in a string literal, with the
// confusable NUL followed by x and a hexadecimal digit (840, 693), trigraph sequences in a
// string literal (739), character constants that are negative as a plain char (743) and
// unusual characters written inside a character literal (972).
#include "ast/AncestorSearch.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/LiteralSupport.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/ADT/StringExtras.h"

#include <cmath>
#include <string>

namespace tarvex {

namespace {

/// The NUL bytes of one string token, evaluated on its own: 693 for "\0" followed by x and
/// a hexadecimal digit, then 840, at each.
void reportNulBytesOfToken(LintASTAnalyzer &analyzer, const clang::StringLiteral *whole,
                           clang::SourceLocation tokenLoc) {
  clang::ASTContext &context = *analyzer.astContext;
  clang::SourceManager &sm = context.getSourceManager();
  clang::SourceLocation loc = sm.getSpellingLoc(tokenLoc);
  clang::Token token;
  if (clang::Lexer::getRawToken(loc, token, sm, context.getLangOpts(), /*IgnoreWhiteSpace=*/true) ||
      !token.isOneOf(clang::tok::string_literal, clang::tok::utf8_string_literal))
    return;
  if (!analyzer.compilerInstance->hasPreprocessor())
    return;
  clang::Preprocessor &pp = analyzer.compilerInstance->getPreprocessor();
  clang::StringLiteralParser parser(llvm::ArrayRef<clang::Token>(token), pp);
  if (parser.hadError)
    return;
  llvm::StringRef bytes = parser.GetString();
  clang::QualType arrayType = context.getConstantArrayType(
      context.CharTy, llvm::APInt(32, bytes.size() + 1), nullptr, clang::ArraySizeModifier::Normal, 0);
  clang::StringLiteral *single = clang::StringLiteral::Create(
      context, bytes, clang::StringLiteralKind::Ordinary, false, arrayType, token.getLocation());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\0')
      continue;
    clang::SourceLocation at = single->getLocationOfByte(unsigned(i), sm, context.getLangOpts(),
                                                         context.getTargetInfo());
    if (i + 2 < bytes.size() && bytes[i + 1] == 'x' && llvm::isHexDigit(bytes[i + 2])) {
      std::string tail = bytes.substr(i + 1, 2).str();
      if (i + 3 < bytes.size() && llvm::isHexDigit(bytes[i + 3]))
        tail += bytes[i + 3];
      analyzer.diag(at, whole, diag::NUL_followed_by_X_and_hex_character) << ("\\0" + tail) << tail;
    }
    analyzer.diag(at, whole, diag::NUL_in_string_literal);
  }
}

bool standsForTemplateArgument(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  bool found = false;
  visitWalkAncestors(analyzer, e, [&](const clang::Stmt *parent, const clang::Stmt *) {
    found = llvm::isa<clang::SubstNonTypeTemplateParmExpr>(parent);
    return found || !llvm::isa<clang::ImplicitCastExpr>(parent);
  });
  return found;
}

} // namespace

void CheckNULInStringLiteral(LintASTAnalyzer &analyzer, const clang::StringLiteral *literal) {
  if (!literal->isOrdinary() || literal->getByteLength() == 0)
    return;
  llvm::StringRef bytes = literal->getBytes();
  bool plain = true;
  for (char c : bytes)
    if (c == '\0' || static_cast<unsigned char>(c) >= 128) {
      plain = false;
      break;
    }
  if (plain)
    return;
  for (unsigned i = 0; i < literal->getNumConcatenated(); ++i)
    reportNulBytesOfToken(analyzer, literal, literal->getStrTokenLoc(i));
}

namespace {

/// Whether the source of `literal` cannot hold two question marks in a row, known from
/// its bytes without reading the source: for one token of narrow characters spelled in a
/// file, neither raw nor read with trigraphs, each question mark of the source is a
/// question mark of the bytes, and two in a row stay in a row (an escape makes one
/// question mark of more characters, never none).
bool bytesRuleOutQuestionMarks(const clang::StringLiteral *literal, const clang::SourceManager &sm,
                               const clang::LangOptions &lang) {
  if (lang.Trigraphs || literal->getCharByteWidth() != 1 || literal->getNumConcatenated() != 1 ||
      !literal->getBeginLoc().isFileID() || literal->getBytes().contains("??"))
    return false;
  // The delimiter of a raw string is in no byte: R"?(...)?" holds question marks.
  bool invalid = false;
  const char *spelling = sm.getCharacterData(literal->getBeginLoc(), &invalid);
  if (invalid)
    return false;
  while (*spelling == 'u' || *spelling == 'U' || *spelling == 'L' || *spelling == '8')
    ++spelling;
  return *spelling == '"';
}

} // namespace

void CheckTrigraphInStringLiteral(LintASTAnalyzer &analyzer, const clang::StringLiteral *literal) {
  clang::ASTContext &context = *analyzer.astContext;
  const clang::SourceManager &sm = context.getSourceManager();
  // Most literals hold no "??" at all: their source is not read.
  if (bytesRuleOutQuestionMarks(literal, sm, context.getLangOpts()))
    return;
  clang::CharSourceRange range =
      clang::CharSourceRange::getTokenRange(literal->getBeginLoc(), literal->getEndLoc());
  bool invalid = false;
  llvm::StringRef text = clang::Lexer::getSourceText(range, sm, context.getLangOpts(), &invalid);
  if (invalid)
    return;
  for (size_t d = text.find("??"); d != llvm::StringRef::npos; d = text.find("??", d + 2)) {
    if (d + 2 >= text.size() || !llvm::StringRef("=/'()!<>-").contains(text[d + 2]))
      continue;
    clang::SourceLocation begin = literal->getBeginLoc();
    clang::SourceLocation at = begin.isFileID() ? begin.getLocWithOffset(int(d)) : begin;
    analyzer.diag(at, literal, diag::trigraph_in_string_literal) << text.substr(d, 3).str();
  }
}

void CheckNegativeCharConstant(LintASTAnalyzer &analyzer, const clang::CharacterLiteral *literal) {
  if (literal->getKind() != clang::CharacterLiteralKind::Ascii)
    return;
  const LintContext &options = currentContext();
  if (options.isOn(Flag::cu) || options.isOn(Flag::su) || standsForTemplateArgument(analyzer, literal))
    return;
  double bitsOfChar = double(options.sizes.sb) * double(options.sizes.sc);
  if (double(literal->getValue()) > std::pow(2.0, bitsOfChar - 1))
    analyzer.diag(literal->getLocation(), literal, diag::negative_char_constant);
}

void CheckUnusualCharInCharacterLiteral(LintASTAnalyzer &analyzer, const clang::CharacterLiteral *literal) {
  std::string spelling = firstTokenSpelling(literal, *analyzer.astContext);
  llvm::StringRef s(spelling);
  if (s.starts_with("'"))
    s = s.drop_front();
  if (s.ends_with("'"))
    s = s.drop_back();
  for (char c : s) {
    unsigned byte = static_cast<unsigned char>(c);
    if (byte == 9 || byte == 12 || (byte >= 32 && byte <= 95) || (byte >= 97 && byte <= 126))
      continue;
    analyzer.diag(literal->getLocation(), literal, diag::unusual_char_in_character_literal)
        << "character" << ("\\x" + llvm::utohexstr(byte, /*LowerCase=*/true));
  }
}

} // namespace tarvex
