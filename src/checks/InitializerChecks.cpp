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
