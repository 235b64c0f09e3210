// Declaration shapes read from the syntax tree and the tokens between its nodes:
// - 9146 at the first comma of a declarator list (not for parameters, template
//   parameters, enumerators, or the members of a C struct or union);
// - 726 for the comma after the last enumerator where neither C99 nor C++11 allows one;
// - 761 (with the previous definition as supplemental 891) for a typedef that redeclares
//   a type name with the same type in the same scope;
// - 580 (with the previous declaration) for a C function redeclared without the
//   prototype an earlier declaration gave it;
// - 9054 at the first designated initializer of an array whose dimension is not written.
// - 410 and 411 for a typedef of size_t or ptrdiff_t whose type is not the one the
//   size-type flags written by the user select.
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"

#include <optional>

namespace tarvex {

namespace {

/// The token after the one that ends at `end` (a file location), when it is `kind`.
std::optional<clang::SourceLocation> tokenAfter(LintASTAnalyzer &analyzer, clang::SourceLocation end,
                                                clang::tok::TokenKind kind) {
  if (end.isInvalid() || end.isMacroID())
    return std::nullopt;
  std::optional<clang::Token> next =
      clang::Lexer::findNextToken(end, *analyzer.sourceManager, analyzer.astContext->getLangOpts());
  if (!next || !next->is(kind))
    return std::nullopt;
  return next->getLocation();
}

/// Whether the token after the comma at `comma` can begin a declarator: a name, a
/// pointer, reference or parenthesis, a qualifier; a keyword that begins a statement
/// cannot.
bool mayBeginDeclarator(LintASTAnalyzer &analyzer, clang::SourceLocation comma) {
  const clang::LangOptions &lang = analyzer.astContext->getLangOpts();
  std::optional<clang::Token> next = clang::Lexer::findNextToken(comma, *analyzer.sourceManager, lang);
  if (!next)
    return false;
  if (next->is(clang::tok::raw_identifier)) {
    const clang::IdentifierInfo &word = analyzer.astContext->Idents.get(next->getRawIdentifier());
    if (!word.isKeyword(lang))
      return true;
    switch (word.getTokenID()) {
    case clang::tok::kw_const: case clang::tok::kw_volatile: case clang::tok::kw_restrict:
    case clang::tok::kw___attribute: case clang::tok::kw_operator: case clang::tok::kw_alignas:
    case clang::tok::kw__Alignas: case clang::tok::kw___declspec:
      return true;
    default:
      return false;
    }
  }
  return next->isOneOf(clang::tok::star, clang::tok::amp, clang::tok::ampamp, clang::tok::l_paren,
                       clang::tok::coloncolon, clang::tok::caret, clang::tok::l_square, clang::tok::tilde);
}

/// One report per declaration group: the declarators of a group share their start.
void reportFirstComma(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  if (d->isImplicit() || d->isInvalidDecl() || !analyzer.instantiationStack.empty())
    return;
  clang::SourceLocation begin = d->getBeginLoc();
  if (begin.isInvalid() || begin.isMacroID() || begin == analyzer.lastDeclaratorGroup)
    return;
  if (std::optional<clang::SourceLocation> comma = tokenAfter(analyzer, d->getEndLoc(), clang::tok::comma)) {
    if (!mayBeginDeclarator(analyzer, *comma))
      return; // the front end rejected the comma
    analyzer.lastDeclaratorGroup = begin;
    analyzer.diagAtLocation(*comma, diag::multiple_declarators);
  }
}

} // namespace

void CheckMultipleDeclarators(LintASTAnalyzer &analyzer, const clang::DeclaratorDecl *d) {
  if (llvm::isa<clang::ParmVarDecl, clang::NonTypeTemplateParmDecl>(d))
    return;
  // The members of a C struct or union are read by a parser of their own.
  if (llvm::isa<clang::FieldDecl>(d) && !analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    if (f->doesThisDeclarationHaveABody() || f->isTemplateInstantiation())
      return;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
    if (v->isCXXForRangeDecl())
      return;
  reportFirstComma(analyzer, d);
}

void CheckMultipleTypedefDeclarators(LintASTAnalyzer &analyzer, const clang::TypedefNameDecl *d) {
  if (llvm::isa<clang::TypeAliasDecl>(d))
    return;
  reportFirstComma(analyzer, d);
}

void CheckEnumeratorListComma(LintASTAnalyzer &analyzer, const clang::EnumDecl *d) {
  const clang::LangOptions &lang = analyzer.astContext->getLangOpts();
  if (lang.C99 || lang.CPlusPlus11 || !d->isThisDeclarationADefinition() || !analyzer.instantiationStack.empty())
    return;
  const clang::EnumConstantDecl *last = nullptr;
  for (const clang::EnumConstantDecl *e : d->enumerators())
    last = e;
  if (!last)
    return;
  std::optional<clang::SourceLocation> comma = tokenAfter(analyzer, last->getEndLoc(), clang::tok::comma);
  if (!comma)
    return;
  // Only a comma right before the closing brace.
  if (tokenAfter(analyzer, *comma, clang::tok::r_brace))
    analyzer.diag(*comma, last, diag::info_enum_extraneous_comma) << last;
}

void CheckDimensionlessDesignatedArray(LintASTAnalyzer &analyzer, const clang::VarDecl *d) {
  if (!d->hasInit() || !analyzer.instantiationStack.empty())
    return;
  const clang::TypeSourceInfo *written = d->getTypeSourceInfo();
  if (!written || !written->getType()->isIncompleteArrayType())
    return;
  const auto *list = llvm::dyn_cast<clang::InitListExpr>(d->getInit()->IgnoreImplicit());
  if (!list)
    return;
  if (const clang::InitListExpr *syntactic = list->getSyntacticForm())
    list = syntactic;
  for (const clang::Expr *init : list->inits())
    if (const auto *designated = llvm::dyn_cast_or_null<clang::DesignatedInitExpr>(init)) {
      analyzer.diagAtLocation(designated->getBeginLoc(), diag::warn_array_designator_dimensionless_array);
      return;
    }
}

void CheckRedundantTypedef(LintASTAnalyzer &analyzer, const clang::TypedefNameDecl *d) {
  if (d->isImplicit() || !analyzer.instantiationStack.empty())
    return;
  const clang::NamedDecl *previous = d->getPreviousDecl();
  // The front end links a typedef with the same type to its predecessor before it rejects
  // the repetition inside a class; any other invalid typedef stays unlinked.
  if (d->isInvalidDecl() && (!previous || !llvm::isa<clang::CXXRecordDecl>(d->getDeclContext())))
    return;
  if (!previous && analyzer.astContext->getLangOpts().CPlusPlus) {
    // A typedef that gives a class or enumeration of its own scope its own name.
    if (const auto *tag = d->getUnderlyingType()->getAsTagDecl())
      if (tag->getDeclName() == d->getDeclName() &&
          tag->getDeclContext()->getRedeclContext()->Equals(d->getDeclContext()->getRedeclContext()) &&
          tag->getLocation() != d->getLocation())
        previous = tag;
  }
  if (!previous || previous->isImplicit())
    return;
  // A declaration name: as written, without its scope.
  analyzer.diag(d->getLocation(), d, diag::redundant_typedef) << ("'" + d->getNameAsString() + "'");
  analyzer.diagAtLocation(previous->getLocation(), diag::note_previous_definition);
}

void CheckPrototypeHiding(LintASTAnalyzer &analyzer, const clang::FunctionDecl *d) {
  if (analyzer.astContext->getLangOpts().CPlusPlus || d->isImplicit() || d->isInvalidDecl())
    return;
  const clang::FunctionDecl *previous = d->getPreviousDecl();
  const clang::TypeSourceInfo *written = d->getTypeSourceInfo();
  if (!previous || previous->isImplicit() || !written)
    return;
  if (!written->getType()->getAs<clang::FunctionNoProtoType>())
    return;
  // The earlier declaration had a prototype, written or taken over from its own
  // predecessor.
  if (!previous->getType()->getAs<clang::FunctionProtoType>())
    return;
  analyzer.diag(d->getLocation(), d, diag::warn_prototype_hiding) << d;
  analyzer.diagAtLocation(previous->getLocation(), diag::note_previous_declaration);
}

namespace {

/// The integer type that `long` flags select: int at 0 or below, long at 1, long long
/// from 2 on.
clang::QualType flaggedIntegerType(const clang::ASTContext &context, int32_t longs, bool isUnsigned) {
  if (longs >= 2)
    return isUnsigned ? context.UnsignedLongLongTy : context.LongLongTy;
  if (longs == 1)
    return isUnsigned ? context.UnsignedLongTy : context.LongTy;
  return isUnsigned ? context.UnsignedIntTy : context.IntTy;
}

void checkFlaggedTypedef(LintASTAnalyzer &analyzer, const clang::TypedefNameDecl *typedefDecl,
                         llvm::StringRef name, clang::QualType expected, unsigned message) {
  std::string qualified = typedefDecl->getQualifiedNameAsString();
  if (qualified != name && qualified != ("std::" + name).str())
    return;
  clang::QualType underlying = typedefDecl->getUnderlyingType();
  if (underlying.isNull() || underlying->isDependentType() ||
      underlying.getCanonicalType().getUnqualifiedType() == expected.getCanonicalType())
    return;
  analyzer.diagAtLocation(typedefDecl->getLocation(), message) << underlying.getAsString();
}

} // namespace

void CheckPointerDifferenceTypeInconsistency(LintASTAnalyzer &analyzer, const clang::TypedefNameDecl *typedefDecl) {
  const LintContext &context = currentContext();
  if (!context.ptrdiffFlagExplicit)
    return;
  checkFlaggedTypedef(analyzer, typedefDecl, "ptrdiff_t",
                      flaggedIntegerType(*analyzer.astContext, context.flag(Flag::dl), false),
                      diag::pointer_difference_type_inconsistency);
}

void CheckSizeTypeInconsistency(LintASTAnalyzer &analyzer, const clang::TypedefNameDecl *typedefDecl) {
  const LintContext &context = currentContext();
  if (!context.sizeofFlagExplicit)
    return;
  checkFlaggedTypedef(analyzer, typedefDecl, "size_t",
                      flaggedIntegerType(*analyzer.astContext, context.flag(Flag::zl), context.flag(Flag::zu) > 0),
                      diag::size_type_inconsistency);
}

} // namespace tarvex
