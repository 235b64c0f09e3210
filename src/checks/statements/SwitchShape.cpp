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
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "llvm/ADT/SmallPtrSet.h"

namespace tarvex {

namespace {

/// Follows the substatements of stacked labels to the innermost one.
const clang::SwitchCase *innermostLabel(const clang::SwitchCase *label) {
  while (const auto *inner = llvm::dyn_cast_or_null<clang::SwitchCase>(label->getSubStmt()))
    label = inner;
  return label;
}

/// The last child of a statement; null when it has none.
const clang::Stmt *lastChild(const clang::Stmt *s) {
  const clang::Stmt *last = nullptr;
  for (const clang::Stmt *child : s->children())
    last = child;
  return last;
}

void checkClauseList(LintASTAnalyzer &analyzer, llvm::ArrayRef<const clang::Stmt *> siblings);

/// The clauses of a compound statement that stands under a reported label.
void checkLabelledBlockBreaks(LintASTAnalyzer &analyzer, const clang::SwitchCase *label) {
  const clang::Stmt *s = label;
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
      size_t next = i + 1;
      while (next < siblings.size() && !llvm::isa_and_nonnull<clang::SwitchCase>(siblings[next]))
        ++next;
      const clang::Stmt *end = next == i + 1 ? child : siblings[next - 1];
      if (end && isTerminatingStatement(end, label))
        continue;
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
  while (llvm::isa<clang::SwitchCase, clang::CompoundStmt>(last)) {
    last = lastChild(last);
    if (!last)
      return;
  }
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
  cond = cond->IgnoreImplicit();
  clang::QualType type = cond->getType();
  if (cond->isTypeDependent() || cond->isValueDependent() || cond->containsErrors() ||
      type.isNull() || !type->isIntegralOrEnumerationType() || type->isIncompleteType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::Expr::EvalResult constant;
  if (cond->EvaluateAsRValue(constant, context))
    return;
  std::optional<PrecisionValue> condition = evaluatePrecisionValue(cond, context, storedValueFlags(context));
  if (!condition)
    return;
  bool showPatterns = shouldShowBitPatterns(*condition, currentContext().flag(Flag::dbg_p) != 0);
  const PrecisionFlags flags = PrecisionFlags::current();
  for (const clang::SwitchCase *label = s->getSwitchCaseList(); label;
       label = label->getNextSwitchCase()) {
    const auto *caseLabel = llvm::dyn_cast<clang::CaseStmt>(label);
    if (!caseLabel || !caseLabel->getLHS())
      continue;
    // Most labels are literals, read as the evaluator folds them, with the bits of their
    // value.
    const clang::IntegerLiteral *literal = spelledIntegerLiteral(caseLabel->getLHS());
    std::optional<llvm::APSInt> value =
        literal ? integerLiteralValue(literal) : integerConstant(caseLabel->getLHS(), context);
    if (!value)
      continue;
    std::optional<PrecisionValue> bits = literal ? constantPrecisionValue(*value, literal->getType(), context, flags)
                                                 : evaluatePrecisionValue(caseLabel->getLHS(), context, flags);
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
  sortedSwitchCases(s, *analyzer.sourceManager, labels);
  bool afterDefault = false;
  for (const clang::SwitchCase *label : labels) {
    if (llvm::isa<clang::DefaultStmt>(label)) {
      afterDefault = true;
    } else if (afterDefault) {
      analyzer.diag(label->getKeywordLoc(), label, diag::case_follows_default);
      return;
    }
  }
}

void CheckDefaultNotFirstOrLast(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  llvm::SmallVector<const clang::SwitchCase *, 32> labels;
  if (s->getBody())
    sortedSwitchCases(s, *analyzer.sourceManager, labels);
  if (!labels.empty() &&
      (llvm::isa<clang::DefaultStmt>(labels.front()) || llvm::isa<clang::DefaultStmt>(labels.back())))
    return;
  analyzer.diag(s->getSwitchLoc(), s, diag::default_not_first_or_last);
}

void CheckConstantSwitchCondition(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Expr *cond = s->getCond();
  if (!analyzer.instantiationStack.empty() || !cond || isDependent(cond) ||
      !integerConstant(cond, *analyzer.astContext))
    return;
  analyzer.diag(cond->getBeginLoc(), cond, diag::constant_switch_condition)
      << cond->getSourceRange();
}

void CheckSwitchWithoutCases(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::SwitchCase *first = s->getSwitchCaseList();
  if (!first || (llvm::isa<clang::DefaultStmt>(first) && !first->getNextSwitchCase()))
    analyzer.diag(s->getSwitchLoc(), s, diag::caselessswitch);
}

void CheckSwitchTooFewCases(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  unsigned independent = 0, cases = 0;
  for (const clang::SwitchCase *label = s->getSwitchCaseList(); label;
       label = label->getNextSwitchCase()) {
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
  analyzer.diag(body->getBeginLoc(), body, diag::degenerate_switch);
  analyzer.diag(s->getSwitchLoc(), s, diag::misra_switch_syntax)
      << "no compound statement for the body";
}

void CheckSwitchBool(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Expr *cond = s->getCond();
  if (cond && isEffectivelyBooleanExpr(cond->IgnoreImpCasts()))
    analyzer.diag(cond->getBeginLoc(), cond, diag::switch_bool);
}

} // namespace tarvex

// The MISRA shape of a switch statement (9042: statements before the first label, the
// place of the default clause, labels nested in other blocks, clauses that do not end
// in break or throw) and a default clause that holds neither a statement nor a comment
// (9085).
namespace tarvex {

namespace {

// The interpretations of +misra_interpret that let return or goto end a clause.
constexpr int kReturnReplacesBreak = 6;
constexpr int kGotoReplacesBreak = 7;

/// The clause of a switch body being walked.
struct SwitchClauseState {
  const clang::Stmt *last = nullptr;
  const clang::Stmt *breakStmt = nullptr;
  const clang::Stmt *returnStmt = nullptr;
  const clang::Stmt *gotoStmt = nullptr;
  const clang::Stmt *throwExpr = nullptr;
  const clang::SwitchCase *label = nullptr;
};

const clang::Stmt *withoutCleanups(const clang::Stmt *s) {
  while (const auto *cleanups = llvm::dyn_cast_or_null<clang::ExprWithCleanups>(s))
    s = cleanups->getSubExpr();
  return s;
}

class SwitchSyntaxCheck {
public:
  SwitchSyntaxCheck(LintASTAnalyzer &analyzer)
      : analyzer_(analyzer), returnReplaces_(currentContext().misra.isOn(kReturnReplacesBreak)),
        gotoReplaces_(currentContext().misra.isOn(kGotoReplacesBreak)) {}

  void report(const void *node, clang::SourceLocation at, const char *detail) {
    analyzer_.diag(at, node, diag::misra_switch_syntax) << detail;
  }

  void startClause(const clang::Stmt *s) {
    state_.label = llvm::dyn_cast<clang::SwitchCase>(s);
    const clang::Stmt *f = s;
    while (true) {
      if (const auto *label = llvm::dyn_cast_or_null<clang::SwitchCase>(f))
        f = label->getSubStmt();
      else if (const auto *label = llvm::dyn_cast_or_null<clang::LabelStmt>(f))
        f = label->getSubStmt();
      else if (const auto *cleanups = llvm::dyn_cast_or_null<clang::ExprWithCleanups>(f))
        f = cleanups->getSubExpr();
      else
        break;
    }
    state_.breakStmt = llvm::isa_and_nonnull<clang::BreakStmt>(f) ? f : nullptr;
    state_.throwExpr = llvm::isa_and_nonnull<clang::CXXThrowExpr>(f) ? f : nullptr;
    state_.gotoStmt = llvm::isa_and_nonnull<clang::GotoStmt>(f) ? f : nullptr;
    state_.returnStmt = llvm::isa_and_nonnull<clang::ReturnStmt>(f) ? f : nullptr;
    state_.last = f;
    if (const auto *block = llvm::dyn_cast_or_null<clang::CompoundStmt>(f))
      walk(block, false);
  }

  void closeClause() {
    if (!state_.label)
      return;
    bool terminated = state_.breakStmt || state_.throwExpr || (state_.returnStmt && returnReplaces_) ||
                      (state_.gotoStmt && gotoReplaces_);
    if (!terminated) {
      report(state_.label, state_.label->getKeywordLoc(), "missing break or throw from switch-case");
      return;
    }
    const clang::Stmt *last = state_.last;
    bool endsWell = llvm::isa_and_nonnull<clang::BreakStmt, clang::CXXThrowExpr>(last) ||
                    (returnReplaces_ && llvm::isa_and_nonnull<clang::ReturnStmt>(last)) ||
                    (gotoReplaces_ && llvm::isa_and_nonnull<clang::GotoStmt>(last));
    if (endsWell)
      return;
    // Without a break in the clause the message goes at its terminating statement.
    const clang::Stmt *at = state_.breakStmt ? state_.breakStmt
                            : state_.throwExpr ? state_.throwExpr
                            : (state_.returnStmt && returnReplaces_) ? state_.returnStmt
                                                                      : state_.gotoStmt;
    report(at, at->getBeginLoc(), "break or throw is not the last statement in a switch-case");
  }

  void walk(const clang::CompoundStmt *block, bool top) {
    auto it = block->body_begin(), end = block->body_end();
    bool labelSeen = false;
    if (top) {
      while (it != end && !llvm::isa<clang::SwitchCase>(*it))
        ++it;
      if (it == end)
        return;
      labelSeen = true;
      startClause(*it++);
    }
    for (; it != end; ++it) {
      const clang::Stmt *s = withoutCleanups(*it);
      if (!s)
        continue;
      if (llvm::isa<clang::CXXThrowExpr>(s))
        state_.throwExpr = state_.last = s;
      else if (llvm::isa<clang::ReturnStmt>(s))
        state_.returnStmt = state_.last = s;
      else if (llvm::isa<clang::GotoStmt>(s))
        state_.gotoStmt = state_.last = s;
      else if (llvm::isa<clang::BreakStmt>(s))
        state_.breakStmt = state_.last = s;
      else if (const auto *inner = llvm::dyn_cast<clang::CompoundStmt>(s))
        walk(inner, false);
      else if (llvm::isa<clang::SwitchCase>(s)) {
        closeClause();
        startClause(s);
      } else
        state_.last = s;
    }
    if (top && labelSeen)
      closeClause();
  }

private:
  LintASTAnalyzer &analyzer_;
  SwitchClauseState state_;
  bool returnReplaces_, gotoReplaces_;
};

/// Collects, below `s`, the labels of the switch being checked whose closest enclosing
/// compound statement is not `body`; nested switches keep their own labels.
void collectMisplacedLabels(const clang::Stmt *s, const clang::Stmt *closest, const clang::Stmt *body,
                            llvm::SmallPtrSetImpl<const clang::SwitchCase *> &out) {
  if (!s || llvm::isa<clang::Expr, clang::SwitchStmt>(s))
    return;
  if (const auto *label = llvm::dyn_cast<clang::SwitchCase>(s); label && closest != body)
    out.insert(label);
  if (llvm::isa<clang::CompoundStmt>(s))
    closest = s;
  for (const clang::Stmt *child : s->children())
    collectMisplacedLabels(child, closest, body, out);
}

} // namespace

void CheckMisraSwitchSyntax(LintASTAnalyzer &analyzer, const clang::SwitchStmt *w) {
  const auto *body = llvm::dyn_cast_or_null<clang::CompoundStmt>(w->getBody());
  if (!body)
    return;
  SwitchSyntaxCheck check(analyzer);
  for (const clang::Stmt *s : body->body()) {
    if (llvm::isa<clang::SwitchCase>(s))
      break;
    check.report(s, s->getBeginLoc(),
                 llvm::isa<clang::DeclStmt>(s) ? "declaration before switch-case" : "statement before switch-case");
  }
  llvm::SmallVector<const clang::SwitchCase *, 16> labels;
  sortedSwitchCases(w, *analyzer.sourceManager, labels);
  if (labels.empty()) {
    check.report(w, w->getSwitchLoc(), "missing switch-cases");
  } else if (!llvm::isa<clang::DefaultStmt>(labels.front()) && !llvm::isa<clang::DefaultStmt>(labels.back())) {
    const clang::SwitchCase *defaultLabel = nullptr;
    for (const clang::SwitchCase *label : labels)
      if (llvm::isa<clang::DefaultStmt>(label)) {
        defaultLabel = label;
        break;
      }
    if (defaultLabel)
      check.report(defaultLabel, defaultLabel->getKeywordLoc(), "default-clause should be either first or last");
    else
      check.report(w, w->getSwitchLoc(), "missing default-clause");
  }
  llvm::SmallPtrSet<const clang::SwitchCase *, 4> misplaced;
  for (const clang::Stmt *child : body->body())
    collectMisplacedLabels(child, body, body, misplaced);
  if (!misplaced.empty())
    for (const clang::SwitchCase *label = w->getSwitchCaseList(); label; label = label->getNextSwitchCase())
      if (misplaced.count(label))
        check.report(label, label->getKeywordLoc(),
                     "switch-label's closest enclosing compound statement is not a switch body");
  check.walk(body, true);
}

void CheckDefaultCaseContent(LintASTAnalyzer &analyzer, const clang::SwitchStmt *w) {
  clang::SourceLocation end = w->getBody() ? w->getBody()->getEndLoc()
                                           : (w->getCond() ? w->getCond()->getEndLoc() : clang::SourceLocation());
  const clang::DefaultStmt *found = nullptr;
  for (const clang::SwitchCase *label = w->getSwitchCaseList(); label; label = label->getNextSwitchCase())
    if (const auto *d = llvm::dyn_cast<clang::DefaultStmt>(label)) {
      found = d;
      break;
    }
  if (!found || !found->getSubStmt() || !isEmptyStatement(found->getSubStmt(), true))
    return;
  if (hasCommentAt(clang::SourceRange(found->getKeywordLoc(), end), *analyzer.compilerInstance))
    return;
  analyzer.diag(found->getKeywordLoc(), found, diag::statement_or_comment_should_appear_in_default);
}

} // namespace tarvex
