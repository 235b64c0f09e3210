// Generic selections: no association with a type (9208), association types that can never be
// selected (2416), a default selected only because a pointer is not converted (9214), and a
// controlling expression whose essential type differs from its standard type (9216), and a
// parameter of the macro that produced the selection which its controlling expression uses
// but which is not evaluated exactly once (9219). A selection over a type operand has no
// controlling expression: only the first two judge it.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/EssentialTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/TypeLoc.h"
#include "llvm/ADT/DenseSet.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"

#include <map>
#include <set>

namespace tarvex {

namespace {

/// The definitions (by location) of the macros whose generic selections the unit being walked
/// had judged: each is judged at the first selection it produces. Dropped at the unit's end.
llvm::DenseSet<clang::SourceLocation> &analysedGenericMacros() {
  // Function-local and per thread: the set is built on first use, and clearing it affects the
  // calling thread's entries only.
  thread_local llvm::DenseSet<clang::SourceLocation> analysed;
  return analysed;
}

// A default association has no written type, so a null type source is what tells it apart.
bool isNonDefault(const clang::GenericSelectionExpr::ConstAssociation &association) {
  return association.getTypeSourceInfo() != nullptr;
}

/// The controlling expression; none for a selection over a type.
const clang::Expr *controllingExpression(const clang::GenericSelectionExpr *selection) {
  // The predicate must be tested first: getControllingExpr may only be asked of a selection over
  // an expression. Callers must handle the null returned for a type operand.
  return selection->isExprPredicate() ? selection->getControllingExpr() : nullptr;
}

} // namespace

// Judges whether any association names a type, not whether a default exists. A selection holding
// just "default: 0" is reported; one holding just "int: 1" is not, because the loop returns at the
// first typed association.
void CheckGenericSelectionDefault(LintASTAnalyzer &analyzer,
                                  const clang::GenericSelectionExpr *selection) {
  if (!analyzer.instantiationStack.empty())
    return;
  for (const auto &association : selection->associations())
    if (isNonDefault(association))
      return;
  analyzer.diag(selection->getGenericLoc(), selection, diag::generic_selection_no_default);
}

// Each association is judged by itself and reported at its written type, so one selection can give
// several messages. No controlling expression is needed, so type operands are covered too.
void CheckGenericSelectionInappropriateType(LintASTAnalyzer &analyzer,
                                            const clang::GenericSelectionExpr *selection) {
  if (!analyzer.instantiationStack.empty())
    return;
  for (const auto &association : selection->associations()) {
    const clang::TypeSourceInfo *written = association.getTypeSourceInfo();
    if (!written)
      continue;
    clang::QualType type = written->getType();
    // The value of a controlling expression has lost its qualifiers and atomicity, and arrays and
    // functions have become pointers. Associations such as "const int" or "int[3]" therefore
    // cannot match it.
    bool never = type.hasQualifiers() ||
                 (type.getCanonicalType()->isAtomicType() && type->isObjectType()) ||
                 type->isArrayType() || type.getCanonicalType()->isFunctionType();
    if (!never && (type->isStructureType() || type->isUnionType())) {
      const clang::TagDecl *tag = type->getAsTagDecl();
      never = tag && tag->isCompleteDefinition() && !tag->isFreeStanding();
    }
    if (never)
      analyzer.diagAtLocation(written->getTypeLoc().getBeginLoc(),
                              diag::generic_selection_inappropriate_type)
          << type;
  }
}

// Finds selections that fell to the default although a pointer conversion would have fitted a
// listed type. Every such association gets its own message, all placed at the keyword.
void CheckGenericSelectionPointerConversion(LintASTAnalyzer &analyzer,
                                            const clang::GenericSelectionExpr *selection) {
  const clang::Expr *control = controllingExpression(selection);
  if (!analyzer.instantiationStack.empty() || !control || control->isTypeDependent() ||
      control->isValueDependent())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType controlType = control->getType();
  // A null pointer constant need not have pointer type: a literal 0 is an int, yet it converts to
  // any pointer type. It must get past the pointer test below.
  bool nullConstant = control->isNullPointerConstant(
                          context, clang::Expr::NPC_ValueDependentIsNotNull) !=
                      clang::Expr::NPCK_NotNull;
  if (!controlType->isPointerType() && !nullConstant)
    return;
  // An explicit cast to a non-pointer type, such as (int)0, settles the type, so nothing is
  // reported. A cast to a pointer type goes on, and its presence matters again for void pointer
  // associations.
  const auto *cast = llvm::dyn_cast<clang::ExplicitCastExpr>(control->IgnoreParens());
  if (cast && !cast->getTypeAsWritten()->isPointerType())
    return;
  // Without a matching type or a default the selection would not compile, so past this loop the
  // default is the one selected.
  for (const auto &association : selection->associations())
    if (isNonDefault(association) && association.isSelected())
      return;
  for (const auto &association : selection->associations()) {
    const clang::TypeSourceInfo *written = association.getTypeSourceInfo();
    if (!written)
      continue;
    clang::QualType type = written->getType();
    bool issue = false;
    // For a null constant the pointee does not matter: with "int *" and "char *" listed, a control
    // of 0 gives two messages.
    if (nullConstant && (type->isNullPtrType() || type->isPointerType())) {
      issue = true;
    } else if (controlType->isPointerType() && type->isPointerType()) {
      // Converting from void * to another pointer is implicit in C but not in C++, hence the
      // language test. The opposite direction, to a void * association, counts only when the
      // control has no explicit cast.
      bool voidPointer = controlType->isVoidPointerType() && !context.getLangOpts().CPlusPlus;
      if (!voidPointer)
        voidPointer = type->isVoidPointerType() && !cast;
      // Otherwise the pointees must agree apart from qualifiers: a "char *" control with a "const
      // char *" association is reported, with "int *" it is not.
      issue = voidPointer || context.hasSameUnqualifiedType(controlType->getPointeeType(),
                                                            type->getPointeeType());
    }
    if (issue)
      analyzer.diag(selection->getGenericLoc(), selection,
                    diag::generic_selection_implicit_pointer_type_conversion)
          << controlType << type << written->getTypeLoc().getSourceRange()
          << control->getSourceRange();
  }
}

// Compares the standard type, which drives the selection, with the essential type: first by
// category, then by width, then for enumerations mixed with integers. The findings share one flag,
// so a selection gives at most one message.
void CheckGenericSelectionEssentialType(LintASTAnalyzer &analyzer,
                                        const clang::GenericSelectionExpr *selection) {
  const clang::Expr *control = controllingExpression(selection);
  clang::ASTContext &context = *analyzer.astContext;
  if (context.getLangOpts().CPlusPlus || !control || control->isTypeDependent() ||
      control->isValueDependent())
    return;
  clang::QualType type = control->getType();
  EssentialType essential = essentialType(control, context);
  using Cat = EssentialTypeCategory;
  // Signed and unsigned integer constant expressions are exempt whatever their essential width.
  // Constants of other categories go on, so an essentially character control whose standard type
  // is int is a mismatch.
  if ((essential.is(Cat::Signed) || essential.is(Cat::Unsigned)) &&
      control->isIntegerConstantExpr(context))
    return;
  bool mismatch = false;
  // An unknown category leaves the flag false here and skips the width test, but the association
  // loop can still set it.
  switch (essential.category) {
  case Cat::Boolean: mismatch = !type->isBooleanType(); break;
  case Cat::Character: mismatch = !type->isAnyCharacterType(); break;
  case Cat::Signed: mismatch = !type->isSignedIntegerType(); break;
  case Cat::Unsigned: mismatch = !type->isUnsignedIntegerType(); break;
  case Cat::Enum: mismatch = !type->isEnumeralType(); break;
  case Cat::Floating: mismatch = !type->isRealFloatingType(); break;
  case Cat::ComplexFloating: mismatch = !type->isComplexType(); break;
  default: break;
  }
  // Width is compared only where it means bits; for an enum it holds an identity. An essential
  // signed16 control of a 32-bit int type gives 16 != 32 / 1, a mismatch. A complex type of 64
  // bits gives 64 / 2 = 32, which agrees with an essential width of 32.
  if (essential.widthKnown && (essential.is(Cat::Signed) || essential.is(Cat::Unsigned) ||
                               essential.is(Cat::Floating) || essential.is(Cat::ComplexFloating)))
    // A complex type's essential width is that of one component.
    mismatch = mismatch || essential.width != context.getTypeSize(type) /
                                                  (essential.is(Cat::ComplexFloating) ? 2 : 1);
  for (const auto &association : selection->associations()) {
    const clang::TypeSourceInfo *written = association.getTypeSourceInfo();
    if (!written)
      continue;
    clang::QualType candidate = written->getType();
    // An enumerated type is compatible with some integer type the implementation picks, so an enum
    // control may match an integer association and the reverse. Such a mix counts even if that
    // association is not selected. The extra enum tests are needed because isIntegerType also
    // accepts enumerations in C.
    if ((type->isEnumeralType() && candidate->isIntegerType() && !candidate->isEnumeralType()) ||
        (candidate->isEnumeralType() && type->isIntegerType() && !type->isEnumeralType())) {
      mismatch = true;
      break;
    }
  }
  if (mismatch)
    analyzer.diag(selection->getGenericLoc(), selection,
                  diag::generic_selection_inconsistent_essential_type)
        << essentialTypeName(essential) << type;
}

// Has to run between units: source locations have meaning only within one unit, and a stale entry
// could equal the location of a macro in the next one and suppress its check.
void DropAnalysedGenericMacros(LintASTAnalyzer &, const clang::TranslationUnitDecl *) {
  analysedGenericMacros().clear();
}

// Maps the selection back to the definition of the macro that wrote it and counts where each
// parameter stands in the replacement tokens. The controlling expression is never evaluated, so
// only uses after or before the selection and in the results count as evaluations.
void CheckGenericSelectionMacroArguments(LintASTAnalyzer &analyzer,
                                         const clang::GenericSelectionExpr *selection) {
  const clang::Expr *control = controllingExpression(selection);
  if (!analyzer.instantiationStack.empty() || !control)
    return;
  clang::SourceLocation keyword = selection->getGenericLoc();
  if (!keyword.isMacroID())
    return;
  clang::SourceManager &sm = *analyzer.sourceManager;
  clang::Preprocessor &pp = analyzer.compilerInstance->getPreprocessor();
  llvm::StringRef name = clang::Lexer::getImmediateMacroName(keyword, sm, pp.getLangOpts());
  clang::IdentifierInfo *identifier = pp.getIdentifierInfo(name);
  // This asks for the preprocessor's present state, so a macro left undefined since its expansion
  // is not judged.
  if (!identifier->hasMacroDefinition())
    return;
  clang::MacroDirective *latest = pp.getLocalMacroDirectiveHistory(identifier);
  if (!latest)
    return;
  // The name may have been defined more than once; the definition wanted is the one in force where
  // the expansion took place.
  clang::MacroDirective::DefInfo definition = latest->findDirectiveAtLoc(sm.getExpansionLoc(keyword), sm);
  const clang::MacroInfo *macro = definition ? definition.getMacroInfo() : nullptr;
  // Keyed by definition, not name, so a redefined macro is judged anew. The entry is made before
  // judging, so later expansions are skipped even if this one yields no message.
  if (!macro || !analysedGenericMacros().insert(macro->getDefinitionLoc()).second)
    return;

  // Positions are spelling locations, compared as raw values: inside one definition they
  // follow the text.
  auto position = [&](clang::SourceLocation loc) { return sm.getSpellingLoc(loc).getRawEncoding(); };
  const unsigned start = position(keyword), end = position(selection->getRParenLoc());
  const unsigned controlBegin = position(control->getBeginLoc());
  const unsigned controlEnd = position(control->getEndLoc());
  std::vector<std::pair<unsigned, unsigned>> results;
  bool anyNonConstant = false;
  for (const auto &association : selection->associations()) {
    const clang::Expr *result = association.getAssociationExpr();
    results.emplace_back(position(result->getBeginLoc()), position(result->getEndLoc()));
    // Dependent results count as non-constant without being evaluated. One non-constant result is
    // enough, so the rest are not tested.
    if (!anyNonConstant)
      anyNonConstant = result->isValueDependent() ||
                       !result->isIntegerConstantExpr(*analyzer.astContext);
  }
  const unsigned associationCount = unsigned(results.size());
  std::map<unsigned, unsigned> outside, inAssociations;
  std::set<unsigned> controlled;
  for (const clang::Token &token : macro->tokens()) {
    const clang::IdentifierInfo *word = token.getIdentifierInfo();
    // Parameter numbers start at 0; -1 marks words that are not parameters and tokens without an
    // identifier.
    int index = word ? macro->getParameterNum(word) : -1;
    if (index < 0)
      continue;
    const unsigned p = unsigned(index), here = token.getLocation().getRawEncoding();
    if (here < start || here > end) {
      ++outside[p];
    } else if (controlBegin <= here && here <= controlEnd) {
      controlled.insert(p);
    } else {
      for (unsigned i = 0; i < associationCount; ++i)
        if (results[i].first <= here && here <= results[i].second) {
          // Stays equal to the association count only when p occurs exactly once in each.
          unsigned &count = inAssociations[p];
          // With three associations and p once in each, count runs 1, 2, 3 and ends at 3. If p is
          // missing from the first, count is 1 where 2 is expected and becomes 4; each later hit
          // raises it to 5 and resets it to 4, so it can no longer equal 3.
          if (++count != i + 1)
            count = associationCount + 1;
        }
    }
  }
  for (unsigned p : controlled) {
    unsigned out = outside[p], in = inAssociations[p];
    // Three patterns pass: all results constant and p used nowhere else; p once outside and in no
    // result, as when the selection picks a function then called with p; or p once in every result
    // and not outside. With two results and p in only one, in is not 2 and p is reported.
    if ((!anyNonConstant && out == 0 && in == 0) || (out == 1 && in == 0) ||
        (out == 0 && in == associationCount))
      continue;
    analyzer.diagAtLocation(macro->getDefinitionLoc(), diag::generic_selection_multi_arg_eval)
        << int(p + 1) << name;
  }
}

} // namespace tarvex
