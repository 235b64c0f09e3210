// The shape of a switch statement: clauses that end without an unconditional break (9090,
// and the final clause, 9077), case values outside the values of the condition (650 with
// its bit-pattern note), a case after the default (9139), a default neither first nor
// last (9082), a constant condition (837), no cases or too few (764, 9081, 9181), a body
// that is no compound statement (868, 9042) and a Boolean condition (483).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/PrecisionEvaluation.h"
#include "exprs/PrecisionValue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"

#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

/// Follows the substatements of stacked labels to the innermost one.
const clang::SwitchCase *innermostLabel(const clang::SwitchCase *label) {
  // In `case 1: case 2: f();` the second label is the substatement of the first, so the loop moves
  // from `case 1` to `case 2` and stops at the call.
  while (const auto *inner = llvm::dyn_cast_or_null<clang::SwitchCase>(label->getSubStmt()))
    label = inner;
  return label;
}

/// The last child of a statement; null when it has none.
const clang::Stmt *lastChild(const clang::Stmt *s) {
  const clang::Stmt *last = nullptr;
  // For a case label the substatement comes after the constant among the children, so the last
  // child is the labelled statement and not the case value.
  for (const clang::Stmt *child : s->children())
    last = child;
  return last;
}

// Declared ahead because checkLabelledBlockBreaks and checkClauseList call each other.
void checkClauseList(LintASTAnalyzer &analyzer, llvm::ArrayRef<const clang::Stmt *> siblings);

/// The clauses of a compound statement that stands under a reported label.
void checkLabelledBlockBreaks(LintASTAnalyzer &analyzer, const clang::SwitchCase *label) {
  const clang::Stmt *s = label;
  // Passes through any stacked labels to the first statement that is no label. Only a compound
  // statement there has clauses to search; anything else ends the descent.
  while (const auto *inner = llvm::dyn_cast_or_null<clang::SwitchCase>(s))
    s = inner->getSubStmt();
  if (const auto *block = llvm::dyn_cast_or_null<clang::CompoundStmt>(s)) {
    llvm::SmallVector<const clang::Stmt *, 16> children(block->body_begin(), block->body_end());
    checkClauseList(analyzer, children);
  }
}

/// Every label among `siblings` is judged by the end of its clause: the last sibling
/// before the next label, or the label itself when no statement follows it. Compound
/// statements among the siblings are searched for labels of their own.
void checkClauseList(LintASTAnalyzer &analyzer, llvm::ArrayRef<const clang::Stmt *> siblings) {
  for (size_t i = 0; i < siblings.size(); ++i) {
    const clang::Stmt *child = siblings[i];
    if (!child)
      continue;
    if (const auto *label = llvm::dyn_cast<clang::SwitchCase>(child)) {
      // Only the first statement after a label is nested in it; the following ones are its
      // siblings. In `case 1: a(); b(); break; case 2:` the siblings are the label, `b()`, `break`
      // and the next label, so next stops at 3 and the clause ends at index 2, the `break`.
      size_t next = i + 1;
      while (next < siblings.size() && !llvm::isa_and_nonnull<clang::SwitchCase>(siblings[next]))
        ++next;
      // With no sibling between this label and the next, the clause is wholly inside the label, so
      // the label itself is judged.
      const clang::Stmt *end = next == i + 1 ? child : siblings[next - 1];
      if (end && isTerminatingStatement(end, label))
        continue;
      // A stack of labels shares one clause and gets one report, placed on the label nearest to
      // the statement.
      const clang::SwitchCase *innermost = innermostLabel(label);
      analyzer.diag(innermost->getKeywordLoc(), innermost, diag::missing_unconditional_break);
      checkLabelledBlockBreaks(analyzer, innermost);
    } else if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(child)) {
      llvm::SmallVector<const clang::Stmt *, 16> children(block->body_begin(), block->body_end());
      checkClauseList(analyzer, children);
    }
  }
}

} // namespace

void CheckSwitchCaseNeedsUnconditionalBreak(LintASTAnalyzer &analyzer,
                                            const clang::SwitchStmt *s) {
  const clang::Stmt *body = s->getBody();
  if (!body)
    return;
  const clang::Stmt *last = lastChild(body);
  if (!last)
    return;
  const MisraInterpretations &misra = currentContext().misra;
  // Descends to the statement that ends the final clause: for `default: { f(); break; }` it goes
  // from the label to the block to the `break`. The null test inside the loop is required because
  // llvm::isa must not be given a null pointer; an empty block therefore ends the check without a
  // report.
  while (llvm::isa<clang::SwitchCase, clang::CompoundStmt>(last)) {
    last = lastChild(last);
    if (!last)
      return;
  }
  // A `break` is accepted unconditionally, `goto` and `return` only while the matching MISRA
  // interpretation is switched on in the current context.
  if (llvm::isa<clang::BreakStmt>(last) ||
      (llvm::isa<clang::GotoStmt>(last) && misra.isOn(kGotoReplacesBreak)) ||
      (llvm::isa<clang::ReturnStmt>(last) && misra.isOn(kReturnReplacesBreak)))
    return;
  analyzer.diag(last->getBeginLoc(), last, diag::switch_case_needs_unconditional_break);
}

void CheckMissingUnconditionalBreak(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Stmt *body = s->getBody();
  if (!body)
    return;
  llvm::SmallVector<const clang::Stmt *, 32> children(body->child_begin(), body->child_end());
  checkClauseList(analyzer, children);
}

void CheckSwitchCaseOutOfRange(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Expr *cond = s->getCond();
  if (!cond)
    return;
  // The language promotes a narrow condition to int. Dropping the implicit casts keeps the type as
  // written, such as unsigned char, so that the case values are compared with the narrower
  // operand.
  cond = cond->IgnoreImplicit();
  clang::QualType type = cond->getType();
  if (cond->isTypeDependent() || cond->isValueDependent() || cond->containsErrors() ||
      type.isNull() || !type->isIntegralOrEnumerationType() || type->isIncompleteType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::Expr::EvalResult constant;
  // A condition that folds to a constant is left out here; CheckConstantSwitchCondition deals with
  // constant conditions.
  if (cond->EvaluateAsRValue(constant, context))
    return;
  std::optional<PrecisionValue> condition = evaluatePrecisionValue(cond, context);
  if (!condition)
    return;
  // Decided once from the condition, then applied to each label reported below.
  bool showPatterns = shouldShowBitPatterns(*condition, currentContext().flag(Flag::dbg_p) != 0);
  for (const clang::SwitchCase *label = s->getSwitchCaseList(); label;
       label = label->getNextSwitchCase()) {
    const auto *caseLabel = llvm::dyn_cast<clang::CaseStmt>(label);
    if (!caseLabel || !caseLabel->getLHS())
      continue;
    // The constant is needed twice in different forms: value supplies the decimal text of the
    // message, bits is what gets compared with the condition. A label lacking either one is
    // skipped.
    std::optional<llvm::APSInt> value = integerConstant(caseLabel->getLHS(), context);
    if (!value)
      continue;
    std::optional<PrecisionValue> bits = evaluatePrecisionValue(caseLabel->getLHS(), context);
    if (!bits || canRepresentPrecisionValue(*condition, *bits))
      continue;
    analyzer.diag(caseLabel->getKeywordLoc(), caseLabel, diag::constant_out_of_range)
        << decimalText(*value) << "case";
    if (showPatterns)
      analyzer.diag(caseLabel->getKeywordLoc(), caseLabel, diag::note_precision_bit_patterns)
          << precisionValueToString(*bits) << precisionValueToString(*condition);
  }
}

void CheckCaseFollowsDefault(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  if (!s->getBody())
    return;
  llvm::SmallVector<const clang::SwitchCase *, 32> labels;
  // The verdict depends on the order of the labels. The list that starts at getSwitchCaseList is
  // linked from the last label back to the first, so it cannot be walked directly for this.
  sortedSwitchCases(s, *analyzer.sourceManager, labels);
  bool afterDefault = false;
  for (const clang::SwitchCase *label : labels) {
    if (llvm::isa<clang::DefaultStmt>(label)) {
      afterDefault = true;
    } else if (afterDefault) {
      analyzer.diag(label->getKeywordLoc(), label, diag::case_follows_default);
      // One report per switch, at the first case found after the default.
      return;
    }
  }
}

void CheckDefaultNotFirstOrLast(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  llvm::SmallVector<const clang::SwitchCase *, 32> labels;
  if (s->getBody())
    sortedSwitchCases(s, *analyzer.sourceManager, labels);
  // The test for an empty list must come first, since front and back need an element. Labels in
  // the order `case 1`, `default`, `case 2` are reported, and so is a switch that has no default
  // or no labels, because neither satisfies this condition.
  if (!labels.empty() &&
      (llvm::isa<clang::DefaultStmt>(labels.front()) || llvm::isa<clang::DefaultStmt>(labels.back())))
    return;
  analyzer.diag(s->getSwitchLoc(), s, diag::default_not_first_or_last);
}

void CheckConstantSwitchCondition(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Expr *cond = s->getCond();
  // Dependence is ruled out before the constant is asked for. A non-empty instantiationStack also
  // ends the check, since a condition such as `sizeof(T)` becomes constant once T is known.
  if (!analyzer.instantiationStack.empty() || !cond || isDependent(cond) ||
      !integerConstant(cond, *analyzer.astContext))
    return;
  analyzer.diag(cond->getBeginLoc(), cond, diag::constant_switch_condition)
      << cond->getSourceRange();
}

void CheckSwitchWithoutCases(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::SwitchCase *first = s->getSwitchCaseList();
  // A default that heads the list and has no successor is the sole label, so the switch has no
  // case at all.
  if (!first || (llvm::isa<clang::DefaultStmt>(first) && !first->getNextSwitchCase()))
    analyzer.diag(s->getSwitchLoc(), s, diag::caselessswitch);
}

void CheckSwitchTooFewCases(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  unsigned independent = 0, cases = 0;
  for (const clang::SwitchCase *label = s->getSwitchCaseList(); label;
       label = label->getNextSwitchCase()) {
    // A label counts as independent when it leads to a statement other than a further switch
    // label; goto labels in between are looked through. `case 1: case 2: f(); break;` gives
    // independent 1 and cases 2, so only the first report below is made. A default can add to
    // independent but not to cases.
    const clang::Stmt *sub = label->getSubStmt();
    while (const auto *named = llvm::dyn_cast_or_null<clang::LabelStmt>(sub))
      sub = named->getSubStmt();
    if (sub && !llvm::isa<clang::SwitchCase>(sub))
      ++independent;
    if (llvm::isa<clang::CaseStmt>(label))
      ++cases;
  }
  if (independent < 2)
    analyzer.diag(s->getSwitchLoc(), s, diag::switch_too_few_independent_cases);
  if (cases < 2)
    analyzer.diag(s->getSwitchLoc(), s, diag::switch_too_few_cases);
}

void CheckDegenerateSwitch(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Stmt *body = s->getBody();
  if (!body || llvm::isa<clang::CompoundStmt>(body))
    return;
  // One finding yields two messages: the first at the body, the second at the switch keyword with
  // the reason as text.
  analyzer.diag(body->getBeginLoc(), body, diag::degenerate_switch);
  analyzer.diag(s->getSwitchLoc(), s, diag::misra_switch_syntax)
      << "no compound statement for the body";
}

void CheckSwitchBool(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Expr *cond = s->getCond();
  // A bool condition reaches the switch through an implicit promotion to int, which has to be
  // removed before the expression can be recognized as Boolean.
  if (cond && isEffectivelyBooleanExpr(cond->IgnoreImpCasts()))
    analyzer.diag(cond->getBeginLoc(), cond, diag::switch_bool);
}

} // namespace tarvex
