// Lambdas used as operands of decltype or typeid, and identifiers whose characters lie
// outside the basic source character set or are written as universal character names.
#include "checks/declarations/IdentifierCharacters.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/TypeLoc.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/MacroInfo.h"

namespace tarvex {

namespace {

// True for 0x7F and above, so for each byte of a multi-byte UTF-8 character, and for control
// characters except 0x09 to 0x0C; carriage return, 0x0D, counts as non-basic. The backslash is
// basic, so a universal character name doesn't set this flag by itself.
bool isNonBasicCharacter(unsigned char c) {
  if (c > 0x7E)
    return true;
  if (c < 0x20)
    return c < 0x09 || c > 0x0C;
  return c == '$' || c == '@' || c == '`';
}

struct IdentifierScan {
  bool nonBasic = false;
  bool universalName = false;
};

IdentifierScan scanIdentifier(llvm::StringRef text) {
  IdentifierScan scan;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isNonBasicCharacter(static_cast<unsigned char>(text[i])))
      scan.nonBasic = true;
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U'))
      scan.universalName = true;
  }
  return scan;
}

// Accepts a null expression and then reports nothing.
void reportLambdaOperand(LintASTAnalyzer &analyzer, clang::SourceLocation loc, const clang::Expr *e) {
  if (!e)
    return;
  clang::QualType type = ignoreParenImpCasts(e)->getType();
  // Strips every pointer level, so the address of a lambda object counts like the object itself.
  while (!type.isNull() && type.getCanonicalType()->isPointerType())
    type = type.getCanonicalType()->getPointeeType();
  if (type.isNull())
    return;
  const clang::CXXRecordDecl *record = type->getAsCXXRecordDecl();
  // The definition must be known to exist before isLambda may read the record's definition data.
  if (record && record->hasDefinition() && record->isLambda())
    analyzer.diagAtLocation(loc, diag::lambda_operand_to_decltype_or_typeid);
}

void reportIdentifierCharacters(LintASTAnalyzer &analyzer, const clang::IdentifierInfo &identifier,
                                clang::SourceLocation loc) {
  // Clang stores a universal character name as its UTF-8 bytes, so the stored name tells that
  // something is unusual but not how it was written. Plain names stop here without a source
  // lookup.
  IdentifierScan stored = scanIdentifier(identifier.getName());
  if (identifier.getName().empty() || (!stored.nonBasic && !stored.universalName))
    return;
  IdentifierScan shown = stored;
  if (loc.isFileID()) {
    const clang::SourceManager &sm = *analyzer.sourceManager;
    llvm::StringRef written = clang::Lexer::getSourceText(clang::CharSourceRange::getTokenRange(loc), sm,
                                                          analyzer.astContext->getLangOpts());
    if (written.empty())
      return;
    shown = scanIdentifier(written);
  }
  if (shown.nonBasic)
    analyzer.diagAtLocation(loc, diag::identifier_contains_non_basic_characters) << identifier.getName();
  if (shown.universalName)
    analyzer.diagAtLocation(loc, diag::identifier_contains_universal_character_name) << identifier.getName();
}

} // namespace

void CheckLambdaOperandToDecltype(LintASTAnalyzer &analyzer, const clang::TypeLoc *tl) {
  // castAs below requires this class.
  if (tl->getTypeLocClass() != clang::TypeLoc::Decltype)
    return;
  reportLambdaOperand(analyzer, tl->getBeginLoc(), tl->castAs<clang::DecltypeTypeLoc>().getUnderlyingExpr());
}

void CheckLambdaOperandToTypeid(LintASTAnalyzer &analyzer, const clang::CXXTypeidExpr *e) {
  // getExprOperand may only be called when the operand is not a type.
  if (!e->isTypeOperand())
    reportLambdaOperand(analyzer, e->getBeginLoc(), e->getExprOperand());
}

void CheckIdentifierCharacters(LintASTAnalyzer &analyzer, const clang::NamedDecl *d) {
  // Testing for the canonical declaration keeps redeclarations from repeating the message.
  // Operators and constructors have no plain identifier, and an unnamed declaration has a null
  // one.
  if (d->isImplicit() || d->getCanonicalDecl() != d || !d->getDeclName().isIdentifier() || !d->getIdentifier())
    return;
  reportIdentifierCharacters(analyzer, *d->getIdentifier(), d->getLocation());
}

void CheckMacroNameCharacters(LintASTAnalyzer &analyzer, const clang::IdentifierInfo &name,
                              const clang::MacroInfo &macro) {
  static const unsigned gate[] = {9423, 9443};
  // Goes on if dbg_g is at least 1 or the context can issue one of the gate's messages; the 2 must
  // match the array's length.
  if (currentContext().flag(Flag::dbg_g) < 1 && !canIssueAnyMessage(currentContext(), gate, 2))
    return;
  reportIdentifierCharacters(analyzer, name, macro.getDefinitionLoc());
}

} // namespace tarvex
