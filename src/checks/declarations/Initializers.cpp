// A string literal that initializes a character array takes the array's type; when that
// leaves no room for its terminating null (all its other code units fit), 784. A braced
// list that gives an array fewer elements than it has, with some positional element
// other than a plain literal 0 at index 0, gets 9068 at its opening brace (the
// customary {0} and lists of designated elements only are left alone). A list whose
// braces were elided is judged as the elements of the enclosing list that fill it,
// reported at the enclosing list. Each list or literal is judged once, also when a
// template's code is met again in an instantiation; a list whose array type depends on
// the template is judged in the instantiations, once for its location.
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "checks/declarations/Initializers.h"
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "exprs/SideEffects.h"
#include "clang/AST/ExprCXX.h"
#include <set>


namespace tarvex {

namespace {

bool firstJudgement(LintASTAnalyzer &analyzer, unsigned number, clang::SourceLocation loc) {
  return analyzer.judgedOncePerLocation.insert({number, loc.getRawEncoding()}).second;
}

bool isLiteralZero(const clang::Expr *e) {
  const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(e->IgnoreImpCasts());
  return literal && literal->getValue() == 0;
}

/// A list that the front end made for a sub-aggregate whose braces the code left out: it
/// starts at its first element, not at a brace.
bool bracesElided(const clang::InitListExpr *list) {
  clang::SourceLocation brace = list->getLBraceLoc();
  return brace.isInvalid() || (list->getNumInits() > 0 && list->getInit(0) &&
                               brace == list->getInit(0)->getBeginLoc() && !list->getSyntacticForm());
}

/// The expression written first for the element at index 0: inside elided braces, the
/// first element that fills them.
const clang::Expr *writtenFirstElement(const clang::Expr *e) {
  while (const auto *sub = llvm::dyn_cast<clang::InitListExpr>(e->IgnoreImpCasts())) {
    if (!bracesElided(sub) || sub->getNumInits() == 0)
      break;
    e = sub->getInit(0);
  }
  return e;
}

/// Walks the elements of a list with designators as written: the element index after the
/// last one, and whether a positional element other than a literal 0 at index 0 was seen.
void scanWrittenElements(const clang::ASTContext &context, const clang::InitListExpr *written, uint64_t &index,
                         bool &positional) {
  index = 0;
  for (const clang::Expr *element : written->inits()) {
    if (const auto *designated = llvm::dyn_cast<clang::DesignatedInitExpr>(element)) {
      const clang::DesignatedInitExpr::Designator *first = designated->getDesignator(0);
      clang::Expr::EvalResult value;
      const clang::Expr *bound = nullptr;
      if (first->isArrayDesignator())
        bound = designated->getArrayIndex(*first);
      else if (first->isArrayRangeDesignator())
        bound = designated->getArrayRangeEnd(*first);
      if (bound && bound->EvaluateAsInt(value, context))
        index = value.Val.getInt().getZExtValue() + 1;
      continue;
    }
    if (index != 0 || !isLiteralZero(element))
      positional = true;
    ++index;
  }
}

void judgeArrayList(LintASTAnalyzer &analyzer, const clang::InitListExpr *list, clang::SourceLocation at) {
  const clang::ASTContext &context = *analyzer.astContext;
  if (const auto *array = context.getAsConstantArrayType(list->getType())) {
    uint64_t size = array->getSize().getZExtValue();
    uint64_t index = 0;
    bool positional = false;
    const clang::InitListExpr *written = list->getSyntacticForm();
    bool wholeString = list->getNumInits() == 1 && llvm::isa<clang::StringLiteral>(list->getInit(0)->IgnoreParens());
    if (written && written != list) {
      scanWrittenElements(context, written, index, positional);
    } else {
      index = list->getNumInits();
      for (unsigned i = 0; i < list->getNumInits() && !positional; ++i)
        positional = i != 0 || !isLiteralZero(writtenFirstElement(list->getInit(i)));
    }
    if (positional && index < size && !wholeString && firstJudgement(analyzer, 9068, at))
      analyzer.diag(at, list, diag::missing_explicit_element_init);
  }
  // Elided braces are no list of their own on the walk.
  for (const clang::Expr *element : list->inits())
    if (const auto *sub = llvm::dyn_cast_or_null<clang::InitListExpr>(element))
      if (bracesElided(sub))
        judgeArrayList(analyzer, sub, at);
}

} // namespace

void CheckNulTruncatedFromString(LintASTAnalyzer &analyzer, const clang::StringLiteral *literal) {
  // The message of a static assertion, an asm string and the like have no array type.
  if (literal->isUnevaluated() || literal->getType().isNull())
    return;
  const auto *array = analyzer.astContext->getAsConstantArrayType(literal->getType());
  if (!array || array->getSize().getZExtValue() != literal->getLength())
    return;
  if (firstJudgement(analyzer, 784, literal->getBeginLoc()))
    analyzer.diag(literal->getBeginLoc(), literal, diag::nul_truncated_from_string);
}

void CheckPartialArrayInitialization(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  const clang::InitListExpr *semantic = list->isSemanticForm() ? list : list->getSemanticForm();
  if (!semantic || semantic->getType()->isDependentType() || bracesElided(semantic))
    return;
  judgeArrayList(analyzer, semantic, semantic->getBeginLoc());
}

void CheckInstantiatedArrayInitializers(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  forEachStatementBelow(f->getBody(), [&](const clang::Stmt *s) {
    if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(s))
      CheckPartialArrayInitialization(analyzer, list);
  });
}

} // namespace tarvex

// Brace-enclosed initializers: string concatenation inside a list (786), side effects in a
// list (446), too few initializers (785), inconsistent bracing (651), the `{0}` idiom for
// a larger aggregate (943) and brace-elided sub-aggregates in C (9069).
//
// A list has two forms in the front end: the syntactic form (the braces as written, what
// the walk visits) and the semantic form (one list per initialized aggregate, with lists
// where braces were elided, value initializations for what was not written and an array
// filler for missing elements). A list written exactly as needed may be both.
namespace tarvex {

namespace {

/// The semantic form of a list: itself when it is one, else the one it was checked into.
const clang::InitListExpr *semanticForm(const clang::InitListExpr *list) {
  return list->isSemanticForm() ? list : list->getSemanticForm();
}

/// The braces as written: the syntactic form of a semantic list, or the list itself.
const clang::InitListExpr *writtenForm(const clang::InitListExpr *list) {
  if (const clang::InitListExpr *syntactic = list->getSyntacticForm())
    return syntactic;
  return list;
}

const clang::InitListExpr *initializerList(const clang::VarDecl *v) {
  return llvm::dyn_cast_or_null<clang::InitListExpr>(v->getInit());
}

bool isZeroLiteral(const clang::Expr *e) {
  // GNU __null is what the compiler's NULL is in C++: {NULL} is the idiom that {nullptr}
  // and C's {NULL} (a cast 0) are.
  if (llvm::isa<clang::CXXNullPtrLiteralExpr, clang::GNUNullExpr>(e))
    return true;
  const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(e);
  return literal && literal->getValue() == 0;
}

} // namespace

bool isZeroInitializer(const clang::InitListExpr *list) {
  while (list) {
    if (list->isSemanticForm() && !list->isSyntacticForm()) {
      list = list->getSyntacticForm();
      if (!list)
        return false;
    }
    if (list->getNumInits() != 1 || !list->getInit(0))
      return false;
    const clang::Expr *element = list->getInit(0)->IgnoreParenCasts();
    if (const auto *nested = llvm::dyn_cast<clang::InitListExpr>(element)) {
      list = nested;
      continue;
    }
    return isZeroLiteral(element);
  }
  return false;
}

// --- 786 -------------------------------------------------------------------------------

void CheckStrCatInInit(LintASTAnalyzer &analyzer, const clang::StringLiteral *literal) {
  if (literal->getNumConcatenated() < 2)
    return;
  bool inList = false;
  visitWalkAncestors(analyzer, literal, [&](const clang::Stmt *parent, const clang::Stmt *) {
    inList = llvm::isa_and_nonnull<clang::InitListExpr>(parent);
    return !llvm::isa_and_nonnull<clang::ImplicitCastExpr>(parent);
  });
  if (inList)
    analyzer.diag(literal->getExprLoc(), literal, diag::str_cat_in_init);
}

// --- 446 -------------------------------------------------------------------------------

void CheckSideEffectInInitializer(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  if (analyzer.astContext->getLangOpts().CPlusPlus11 || isDependent(list))
    return;
  // The walk visits each written list once; a list written exactly as the aggregate
  // needs (both forms at once) is not examined.
  const clang::InitListExpr *written = writtenForm(list);
  const clang::InitListExpr *semantic = semanticForm(written);
  if (!semantic || semantic == written)
    return;
  bool inAsm = walkInsideAsm(analyzer);
  for (const clang::Expr *element : written->inits()) {
    // Elements are mostly constants, with no effect to find early: their sets are
    // computed whole.
    if (!element || !hasSideEffect(analyzer.sideEffects().computeSideEffects(element, inAsm)))
      continue;
    if (const auto *address = llvm::dyn_cast<clang::UnaryOperator>(element->IgnoreParenCasts());
        address && address->getOpcode() == clang::UO_AddrOf) {
      const clang::Expr *object = address->getSubExpr()->IgnoreParens();
      if (llvm::isa<clang::DeclRefExpr, clang::MemberExpr>(object) &&
          (object->getType().isVolatileQualified() ||
           object->getType().getCanonicalType().isVolatileQualified()))
        continue;
    }
    analyzer.diag(element->getBeginLoc(), element, diag::side_effect_in_initializer)
        << element->getSourceRange();
  }
}

// --- 785 -------------------------------------------------------------------------------

namespace {

void checkAggregateInitializerCount(LintASTAnalyzer &analyzer, const clang::InitListExpr *list,
                                    const clang::VarDecl *v, clang::QualType type) {
  if (type.isNull() || type->isDependentType() || isZeroInitializer(list))
    return;
  if (writtenForm(list)->getNumInits() == 0)
    return;
  const clang::InitListExpr *semantic = semanticForm(list);
  if (!semantic)
    return;
  bool report = false;
  if (semantic->hasArrayFiller()) {
    report = !(semantic->getNumInits() == 1 && semantic->getInit(0) &&
               llvm::isa<clang::StringLiteral>(ignoreParenImpCasts(semantic->getInit(0))));
  } else {
    for (const clang::Expr *element : semantic->inits())
      if (element && llvm::isa<clang::ImplicitValueInitExpr>(element->IgnoreParenCasts())) {
        report = true;
        break;
      }
  }
  if (report)
    analyzer.diag(list->getEndLoc(), v, diag::aggregate_missing_initializer)
        << static_cast<const clang::NamedDecl *>(v) << type;
  for (const clang::Expr *element : semantic->inits())
    if (const auto *nested = llvm::dyn_cast_or_null<clang::InitListExpr>(element))
      checkAggregateInitializerCount(analyzer, nested, v, nested->getType());
}

} // namespace

void CheckAggregateMissingInitializer(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (const clang::InitListExpr *list = initializerList(v))
    checkAggregateInitializerCount(analyzer, list, v, v->getType());
}

// --- 651 -------------------------------------------------------------------------------

namespace {

struct BracingState {
  bool sawBraced = false;
  bool sawElided = false;
  clang::SourceLocation location;
};

/// A semantic list made where braces were elided: the front end gives it no left brace,
/// or the begin of its first element as one.
bool isBraceElided(const clang::InitListExpr *semantic) {
  clang::SourceLocation brace = semantic->getLBraceLoc();
  const clang::Expr *first = semantic->getNumInits() ? semantic->getInit(0) : nullptr;
  return brace.isInvalid() || (first && brace == first->getBeginLoc());
}

void collectInitializerBracing(const clang::InitListExpr *list, BracingState &state) {
  clang::QualType type = list->getType();
  if (type.isNull() || type->isDependentType() || type->isUnionType())
    return;
  const clang::InitListExpr *semantic = semanticForm(list);
  if (!semantic || semantic->getNumInits() == 0)
    return;
  const clang::Expr *first = semantic->getInit(0);
  clang::SourceLocation brace = semantic->getLBraceLoc();
  bool elided = isBraceElided(semantic);
  bool &seen = elided ? state.sawElided : state.sawBraced;
  bool otherSeen = elided ? state.sawBraced : state.sawElided;
  if (otherSeen && !seen && state.location.isInvalid())
    state.location = elided ? (first ? first->getBeginLoc() : clang::SourceLocation()) : brace;
  seen = true;
  const clang::InitListExpr *syntactic = semantic->getSyntacticForm();
  if (syntactic && syntactic->getNumInits() == 0)
    return;
  for (const clang::Expr *element : semantic->inits())
    if (const auto *nested = llvm::dyn_cast_or_null<clang::InitListExpr>(element))
      collectInitializerBracing(nested, state);
}

} // namespace

void CheckPotentiallyConfusingInitialization(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  const clang::InitListExpr *list = initializerList(v);
  if (!list)
    return;
  const clang::InitListExpr *semantic = semanticForm(list);
  if (!semantic)
    return;
  BracingState state;
  for (const clang::Expr *element : semantic->inits())
    if (const auto *nested = llvm::dyn_cast_or_null<clang::InitListExpr>(element))
      collectInitializerBracing(nested, state);
  if (state.sawBraced && state.sawElided && state.location.isValid())
    analyzer.diag(state.location, v, diag::potentially_confusing_initialization);
}

// --- 943 -------------------------------------------------------------------------------

namespace {

bool hasAtLeastTwoMembers(clang::ASTContext &context, clang::QualType type) {
  if (const clang::ConstantArrayType *array = context.getAsConstantArrayType(type))
    return array->getSize().uge(2);
  const clang::RecordDecl *record = type->getAsRecordDecl();
  if (!record || !(record = record->getDefinition()))
    return false;
  auto fields = record->fields();
  auto it = fields.begin();
  return it != fields.end() && ++it != fields.end();
}

void checkBracedZeroInitializer(LintASTAnalyzer &analyzer, const clang::InitListExpr *list,
                                const clang::VarDecl *v, clang::QualType type) {
  if (type.isNull() || type->isDependentType() || type->isUnionType())
    return;
  if (!hasAtLeastTwoMembers(*analyzer.astContext, type))
    return;
  const clang::InitListExpr *written = list;
  if (list->isSemanticForm() && !list->isSyntacticForm())
    written = list->getSyntacticForm();
  if (!written)
    return;
  bool report = false;
  if (written->getNumInits() == 0) {
    report = true;
  } else if (written->getNumInits() == 1) {
    const clang::Expr *element = written->getInit(0) ? written->getInit(0)->IgnoreImpCasts() : nullptr;
    if (!element || !isZeroLiteral(element)) {
      if (!element || !llvm::isa<clang::InitListExpr>(element))
        return;
    } else {
      report = true;
    }
  }
  if (report) {
    if (v)
      analyzer.diag(written->getBeginLoc(), v, diag::braced_init_zero)
          << static_cast<const clang::NamedDecl *>(v) << type;
    else
      analyzer.diag(written->getBeginLoc(), written, diag::braced_init_zero_unknown_name)
          << "<unknown-name>" << type;
  }
  for (const clang::Expr *element : written->inits())
    if (const auto *nested = llvm::dyn_cast_or_null<clang::InitListExpr>(element))
      checkBracedZeroInitializer(analyzer, nested, nullptr, nested->getType());
}

} // namespace

void CheckBracedInitZero(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (const clang::InitListExpr *list = initializerList(v))
    checkBracedZeroInitializer(analyzer, list, v, v->getType());
}

// --- 9069 ------------------------------------------------------------------------------

namespace {

using LocationSet = std::set<clang::SourceLocation>;

void collectDesignatorLocations(const clang::InitListExpr *list, LocationSet &locations) {
  for (const clang::Expr *element : writtenForm(list)->inits()) {
    if (!element)
      continue;
    if (const auto *nested = llvm::dyn_cast<clang::InitListExpr>(element)) {
      collectDesignatorLocations(nested, locations);
      continue;
    }
    const auto *designated = llvm::dyn_cast<clang::DesignatedInitExpr>(element);
    if (!designated)
      continue;
    locations.insert(designated->getInit()->getExprLoc());
    for (const clang::DesignatedInitExpr::Designator &d : designated->designators()) {
      if (d.isFieldDesignator())
        locations.insert(d.getFieldLoc().isValid() ? d.getFieldLoc() : d.getDotLoc());
      else
        locations.insert(d.getLBracketLoc());
    }
    if (const auto *nested = llvm::dyn_cast<clang::InitListExpr>(designated->getInit()))
      collectDesignatorLocations(nested, locations);
  }
}

void checkInitializerBracing(LintASTAnalyzer &analyzer, const clang::VarDecl *v,
                             const clang::InitListExpr *list, const LocationSet &designators) {
  const clang::InitListExpr *semantic = semanticForm(list);
  if (!semantic || isZeroInitializer(semantic))
    return;
  for (const clang::Expr *element : semantic->inits()) {
    const auto *nested = llvm::dyn_cast_or_null<clang::InitListExpr>(element);
    if (!nested || isZeroInitializer(nested) || !nested->isSemanticForm())
      continue;
    if (!nested->getSyntacticForm() && isBraceElided(nested)) {
      for (const clang::Expr *inner : nested->inits()) {
        if (!inner)
          continue;
        clang::SourceLocation at = inner->getExprLoc();
        if (at.isInvalid())
          continue;
        if (designators.empty() || !designators.count(at)) {
          analyzer.diag(at, v, diag::aggregate_init_not_braced)
              << static_cast<const clang::NamedDecl *>(v) << nested->getType();
          break;
        }
      }
    }
    checkInitializerBracing(analyzer, v, nested, designators);
  }
}

} // namespace

void CheckAggregateInitNotBraced(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const clang::InitListExpr *list = initializerList(v);
  if (!list)
    return;
  LocationSet designators;
  collectDesignatorLocations(list, designators);
  checkInitializerBracing(analyzer, v, list, designators);
}

} // namespace tarvex
