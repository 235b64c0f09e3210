// Whether control can reach the end of each statement of a function or lambda body: one
// recursive walk per body reports statements that control cannot reach (527, 827) and
// case labels that control falls into from the statement above (616, 825), and records
// whether a function's body can complete.
#include "ast/DeclUsageInfo.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/Decl.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"
#include "clang/Basic/Builtins.h"
#include "clang/Basic/SourceManager.h"

#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

/// What the walk knows of one loop or switch being walked.
struct ScopeRecord {
  /// The path through the current case has ended in return, goto, throw or continue.
  bool exited = false;
  /// A break leaves this loop or switch.
  bool breakSeen = false;
  /// No unreachable break may be excused here.
  bool breakExcused = true;
};

/// The scopes that break, continue and the other transfers mark; a null entry is a
/// barrier that hides the records below it.
class ControlFlowState {
public:
  /// Used at its top only: a few entries deep in any function, and no allocation for them.
  using ScopeStack = llvm::SmallVector<ScopeRecord *, 8>;
  enum Stack { Break, Continue, Exit };

  void pushBarriers(bool onBreak, bool onContinue, bool onExit) {
    if (onBreak)
      stacks_[Break].push_back(nullptr);
    if (onContinue)
      stacks_[Continue].push_back(nullptr);
    if (onExit)
      stacks_[Exit].push_back(nullptr);
  }
  void popBarriers(bool onBreak, bool onContinue, bool onExit) {
    if (onBreak)
      popBarrier(stacks_[Break]);
    if (onContinue)
      popBarrier(stacks_[Continue]);
    if (onExit)
      popBarrier(stacks_[Exit]);
  }
  void pushSwitch(ScopeRecord *record) {
    TRVX_CHECK(record);
    for (auto &stack : stacks_)
      stack.push_back(record);
  }
  void popSwitch(ScopeRecord *record) {
    for (auto &stack : stacks_) {
      TRVX_CHECK(!stack.empty() && stack.back() == record);
      stack.pop_back();
    }
  }
  void clearExited() {
    for (auto &stack : stacks_)
      if (ScopeRecord *top = this->top(stack))
        top->exited = false;
  }
  /// The record on top of a stack, or null when it is empty or its top is a barrier.
  ScopeRecord *top(Stack which) { return top(stacks_[which]); }
  ScopeStack &stack(Stack which) { return stacks_[which]; }

private:
  static ScopeRecord *top(ScopeStack &stack) {
    return stack.empty() ? nullptr : stack.back();
  }
  static void popBarrier(ScopeStack &stack) {
    TRVX_CHECK(!stack.empty() && stack.back() == nullptr);
    stack.pop_back();
  }
  ScopeStack stacks_[3];
};

bool isFallThroughStatement(const clang::Stmt *s);
const clang::Stmt *trailingStatement(const clang::Stmt *s);
const clang::Stmt *stripLabels(const clang::Stmt *s);

class ControlFlowWalk {
public:
  explicit ControlFlowWalk(LintASTAnalyzer &analyzer) : analyzer_(analyzer) {}

  /// The statement because of which control cannot reach the end of `s`, or null.
  const clang::Stmt *analyze(const clang::Stmt *s, const clang::SwitchStmt *enclosingSwitch);

private:
  const clang::Stmt *loop(const clang::Stmt *s, const clang::Stmt *body, const clang::Expr *cond,
                          bool doLoop, bool forLoop);
  const clang::Stmt *switchStatement(const clang::SwitchStmt *s);
  const clang::Stmt *compound(const clang::CompoundStmt *block, const clang::SwitchStmt *enclosingSwitch);
  bool isNonReturningCall(const clang::Expr *e);
  void reportFallThrough(const clang::Stmt *previous, const clang::SwitchCase *label);
  bool hasCommentBetween(clang::SourceLocation from, clang::SourceLocation to);
  /// Whether control that leaves `s` at its end leaves through `[[fallthrough]];`: its last
  /// statement is one, or an `if` whose every branch that completes ends in one.
  bool endsInFallThrough(const clang::Stmt *s) const;

  LintASTAnalyzer &analyzer_;
  ControlFlowState state_;
  /// For each loop being walked, innermost last: whether a `continue` of its own was met.
  llvm::SmallVector<bool, 8> loopContinues_;
  /// The `if` statements with an else that complete only through `[[fallthrough]];`
  /// (`if (found) { ...; break; } else [[fallthrough]];`).
  llvm::SmallPtrSet<const clang::Stmt *, 4> fallThroughIfs_;
};

/// Whether the condition makes the loop endless: absent (a `for` without one) or a
/// constant that is not zero.
bool isEndlessCondition(const clang::Expr *cond, bool forLoop, LintASTAnalyzer &analyzer) {
  if (!cond)
    return forLoop;
  if (cond->isTypeDependent() || cond->isValueDependent() || cond->containsErrors())
    return false;
  // The commonest conditions are answered without the evaluator: a literal (`while (1)`,
  // `do ... while (0)`) by its value, and one whose first read is of a variable that never
  // folds as no constant.
  if (std::optional<llvm::APSInt> literal = integerLiteralValue(cond->IgnoreParens()))
    return !literal->isZero();
  if (analyzer.foldsToNoValue(cond))
    return false;
  clang::Expr::EvalResult result;
  if (!cond->EvaluateAsRValue(result, *analyzer.astContext) || !result.Val.isInt())
    return false;
  return !result.Val.getInt().isZero();
}

const clang::Stmt *ControlFlowWalk::loop(const clang::Stmt *s, const clang::Stmt *body,
                                         const clang::Expr *cond, bool doLoop, bool forLoop) {
  state_.pushBarriers(true, true, !doLoop);
  ScopeRecord record;
  state_.stack(ControlFlowState::Break).push_back(&record);
  loopContinues_.push_back(false);
  const clang::Stmt *bodyBlocker = analyze(body, nullptr);
  const bool continued = loopContinues_.back();
  loopContinues_.pop_back();
  const clang::Stmt *result = nullptr;
  // The body of a `do` runs once before its condition is asked: a body that cannot complete,
  // left by no `break` and cut short by no `continue`, ends the loop there
  // (`do { ...; return e; } while (0)` in a macro).
  if (doLoop && bodyBlocker && !record.breakSeen && !continued)
    result = stripLabels(bodyBlocker);
  else if (isEndlessCondition(cond, forLoop, analyzer_) && !record.breakSeen)
    result = s;
  state_.stack(ControlFlowState::Break).pop_back();
  state_.popBarriers(true, true, !doLoop);
  return result;
}

/// Whether the labels of the switch cover every value of its condition.
bool coversAllValues(const clang::SwitchStmt *s, clang::ASTContext &context) {
  unsigned labels = 0;
  for (const clang::SwitchCase *label = s->getSwitchCaseList(); label;
       label = label->getNextSwitchCase()) {
    if (llvm::isa<clang::DefaultStmt>(label))
      return true;
    ++labels;
  }
  const clang::Expr *cond = s->getCond();
  if (s->isAllEnumCasesCovered())
    return true;
  if (!cond || cond->isTypeDependent() || cond->isValueDependent())
    return true;
  if (cond->containsErrors())
    return false;
  // The condition as written, before its promotion.
  const clang::Expr *written = ignoreParenImpCasts(cond);
  clang::QualType type = written->getType();
  if (type.isNull() || !type->isIntegralOrUnscopedEnumerationType())
    return false;
  uint64_t width = context.getTypeSize(type);
  if (const clang::FieldDecl *field = written->getSourceBitField())
    width = field->getBitWidthValue(context);
  return width <= 32 && (uint64_t(1) << width) <= labels;
}

const clang::Stmt *ControlFlowWalk::switchStatement(const clang::SwitchStmt *s) {
  ScopeRecord record;
  state_.pushSwitch(&record);
  analyze(s->getBody(), s);
  state_.popSwitch(&record);
  if (!coversAllValues(s, *analyzer_.astContext))
    return nullptr;
  if (!record.exited || record.breakSeen)
    return nullptr;
  if (ScopeRecord *outer = state_.top(ControlFlowState::Break))
    outer->exited = true;
  return s;
}

bool ControlFlowWalk::isNonReturningCall(const clang::Expr *e) {
  const auto *call = llvm::dyn_cast<clang::CallExpr>(ignoreParenImpCasts(e));
  if (!call)
    return false;
  const auto *callee = directCalleeOf(call);
  if (!callee)
    return false;
  // Declared not to return (the noreturn attributes, _Noreturn, a noreturn function type),
  // as a project's own error helpers are, or given semantics that say so.
  if (callee->isNoReturn())
    return true;
  const FunctionSemantics *semantics = analyzer_.semanticsOf(callee);
  return semantics && (semantics->r_no || semantics->functionKind == FunctionKind_exit);
}

const clang::Stmt *ControlFlowWalk::analyze(const clang::Stmt *s, const clang::SwitchStmt *enclosingSwitch) {
  if (!s)
    return nullptr;
  switch (s->getStmtClass()) {
  case clang::Stmt::WhileStmtClass: {
    const auto *w = llvm::cast<clang::WhileStmt>(s);
    return loop(w, w->getBody(), w->getCond(), false, false);
  }
  case clang::Stmt::DoStmtClass: {
    const auto *d = llvm::cast<clang::DoStmt>(s);
    return loop(d, d->getBody(), d->getCond(), true, false);
  }
  case clang::Stmt::ForStmtClass: {
    const auto *f = llvm::cast<clang::ForStmt>(s);
    return loop(f, f->getBody(), f->getCond(), false, true);
  }
  case clang::Stmt::LabelStmtClass:
    state_.clearExited();
    return analyze(llvm::cast<clang::LabelStmt>(s)->getSubStmt(), nullptr);
  case clang::Stmt::CaseStmtClass:
  case clang::Stmt::DefaultStmtClass:
    state_.clearExited();
    return analyze(llvm::cast<clang::SwitchCase>(s)->getSubStmt(), nullptr);
  case clang::Stmt::ExprWithCleanupsClass:
    return analyze(llvm::cast<clang::ExprWithCleanups>(s)->getSubExpr(), nullptr);
  case clang::Stmt::ReturnStmtClass:
  case clang::Stmt::GotoStmtClass:
  case clang::Stmt::CXXThrowExprClass:
    if (ScopeRecord *top = state_.top(ControlFlowState::Exit))
      top->exited = true;
    return s;
  case clang::Stmt::ContinueStmtClass:
    if (ScopeRecord *top = state_.top(ControlFlowState::Continue))
      top->exited = true;
    if (!loopContinues_.empty())
      loopContinues_.back() = true;
    return s;
  case clang::Stmt::BreakStmtClass:
    if (ScopeRecord *top = state_.top(ControlFlowState::Break))
      top->breakSeen = true;
    return s;
  case clang::Stmt::IfStmtClass: {
    const auto *branch = llvm::cast<clang::IfStmt>(s);
    state_.pushBarriers(false, true, false);
    const clang::Stmt *result = nullptr;
    if (branch->getElse()) {
      const clang::Stmt *thenBlocker = analyze(branch->getThen(), nullptr);
      const clang::Stmt *elseBlocker = analyze(branch->getElse(), nullptr);
      if (thenBlocker && elseBlocker) {
        result = thenBlocker;
      } else {
        state_.clearExited();
        if ((thenBlocker || endsInFallThrough(branch->getThen())) &&
            (elseBlocker || endsInFallThrough(branch->getElse())))
          fallThroughIfs_.insert(branch);
      }
    } else {
      analyze(branch->getThen(), nullptr);
      state_.clearExited();
    }
    state_.popBarriers(false, true, false);
    return result;
  }
  case clang::Stmt::SwitchStmtClass:
    return switchStatement(llvm::cast<clang::SwitchStmt>(s));
  case clang::Stmt::CXXTryStmtClass: {
    const auto *t = llvm::cast<clang::CXXTryStmt>(s);
    analyze(t->getTryBlock(), nullptr);
    for (unsigned i = 0; i < t->getNumHandlers(); ++i)
      analyze(t->getHandler(i)->getHandlerBlock(), nullptr);
    return nullptr;
  }
  case clang::Stmt::CompoundStmtClass:
    return compound(llvm::cast<clang::CompoundStmt>(s), enclosingSwitch);
  default:
    break;
  }
  if (const auto *e = llvm::dyn_cast<clang::Expr>(s))
    if (isNonReturningCall(e))
      return s;
  return nullptr;
}

/// The statement without leading labels, case labels and attributes.
const clang::Stmt *stripLabels(const clang::Stmt *s) {
  while (s) {
    if (const auto *label = llvm::dyn_cast<clang::LabelStmt>(s))
      s = label->getSubStmt();
    else if (const auto *label = llvm::dyn_cast<clang::SwitchCase>(s))
      s = label->getSubStmt();
    else if (const auto *attributed = llvm::dyn_cast<clang::AttributedStmt>(s))
      s = attributed->getSubStmt();
    else
      break;
  }
  return s;
}

bool isFallThroughStatement(const clang::Stmt *s) {
  const auto *attributed = llvm::dyn_cast_or_null<clang::AttributedStmt>(s);
  if (!attributed || !llvm::isa<clang::NullStmt>(attributed->getSubStmt()))
    return false;
  for (const clang::Attr *attr : attributed->getAttrs())
    if (llvm::isa<clang::FallThroughAttr>(attr))
      return true;
  return false;
}

/// Declarations that may stand before the first label of a switch without being code:
/// variables without initializer, and a static assertion.
bool isSkippableDeclaration(const clang::Stmt *s, bool beforeFirstLabel) {
  const auto *declStmt = llvm::dyn_cast<clang::DeclStmt>(s);
  if (!declStmt)
    return false;
  if (declStmt->isSingleDecl() && llvm::isa<clang::StaticAssertDecl>(declStmt->getSingleDecl()))
    return true;
  if (!beforeFirstLabel)
    return false;
  for (const clang::Decl *d : declStmt->decls())
    if (const auto *var = llvm::dyn_cast<clang::VarDecl>(d); var && var->hasInit())
      return false;
  return true;
}

/// A call that marks its place unreachable (`__builtin_unreachable()`, C23's
/// `unreachable()`, C++23's `std::unreachable()`): written where control cannot arrive, it
/// is no unreachable code.
bool isUnreachableMarker(const clang::Stmt *s) {
  const auto *e = llvm::dyn_cast<clang::Expr>(s);
  const auto *call = e ? llvm::dyn_cast<clang::CallExpr>(e->IgnoreParenImpCasts()) : nullptr;
  const clang::FunctionDecl *callee = call ? call->getDirectCallee() : nullptr;
  if (!callee)
    return false;
  if (callee->getBuiltinID() == clang::Builtin::BI__builtin_unreachable)
    return true;
  return callee->isInStdNamespace() && callee->getIdentifier() && callee->getName() == "unreachable";
}

bool ControlFlowWalk::hasCommentBetween(clang::SourceLocation from, clang::SourceLocation to) {
  const clang::SourceManager &sm = *analyzer_.sourceManager;
  // A switch a macro writes: the comment stands between the two in the macro's definition.
  if (from.isMacroID() && to.isMacroID()) {
    clang::SourceLocation spelledFrom = sm.getSpellingLoc(from), spelledTo = sm.getSpellingLoc(to);
    if (sm.getFileID(spelledFrom) == sm.getFileID(spelledTo)) {
      unsigned begin = sm.getFileOffset(spelledFrom), end = sm.getFileOffset(spelledTo);
      bool invalid = false;
      llvm::StringRef buffer = sm.getBufferData(sm.getFileID(spelledFrom), &invalid);
      if (!invalid && begin <= end && end - begin <= 2048 && end <= buffer.size()) {
        llvm::StringRef text = buffer.substr(begin, end - begin);
        if (text.contains("//") || text.contains("/*"))
          return true;
      }
    }
  }
  from = sm.getExpansionLoc(from);
  to = sm.getExpansionLoc(to);
  if (sm.getFileID(from) != sm.getFileID(to))
    return true;
  unsigned begin = sm.getFileOffset(from), end = sm.getFileOffset(to);
  if (end < begin)
    return true;
  if (end - begin > 2048)
    return true;
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(sm.getFileID(from), &invalid);
  if (invalid || end > buffer.size())
    return true;
  llvm::StringRef text = buffer.substr(begin, end - begin).trim(" \t\r\n\f\v");
  return text.contains("//") || text.contains("/*");
}

/// The statement that ends `s`: the last statement of a block that ends it, at any depth.
const clang::Stmt *trailingStatement(const clang::Stmt *s) {
  while (true) {
    const clang::Stmt *inner = stripLabels(s);
    const auto *block = llvm::dyn_cast_or_null<clang::CompoundStmt>(inner);
    if (!block || block->body_empty())
      return s;
    s = block->body_back();
  }
}

bool ControlFlowWalk::endsInFallThrough(const clang::Stmt *s) const {
  const clang::Stmt *tail = trailingStatement(s);
  return isFallThroughStatement(tail) || fallThroughIfs_.contains(stripLabels(tail));
}

void ControlFlowWalk::reportFallThrough(const clang::Stmt *previous, const clang::SwitchCase *label) {
  // A block that ends the clause is looked into: `[[fallthrough]];` or a comment as its
  // last statement counts as well as after it, and so does an `if` that completes only
  // through `[[fallthrough]];` in its branches.
  const clang::Stmt *tail = trailingStatement(previous);
  if (endsInFallThrough(previous))
    return;
  // Labels whose only statement is empty (`case 1: ;`, a macro that expands to nothing)
  // are grouped labels, not code that falls through.
  if (llvm::isa_and_nonnull<clang::NullStmt>(stripLabels(previous)))
    return;
  if (!hasCommentBetween(tail->getEndLoc(), label->getKeywordLoc()))
    analyzer_.diag(label->getBeginLoc(), label, diag::case_fallthrough_without_comment);
  analyzer_.diag(label->getBeginLoc(), label, diag::case_fallthrough_without_fallthrough_comment);
}

const clang::Stmt *ControlFlowWalk::compound(const clang::CompoundStmt *block,
                                             const clang::SwitchStmt *enclosingSwitch) {
  const clang::Stmt *blocker = enclosingSwitch;
  const clang::Stmt *previous = nullptr;
  const clang::Stmt *first = nullptr;
  bool reported = false;
  for (const clang::Stmt *s : block->body()) {
    if (!s || llvm::isa<clang::NullStmt>(s))
      continue;
    bool label = llvm::isa<clang::SwitchCase>(s);
    if (label && previous && !blocker)
      reportFallThrough(previous, llvm::cast<clang::SwitchCase>(s));
    if (blocker) {
      if (llvm::isa<clang::LabelStmt>(s)) {
        reported = false;
      } else if (label) {
        if (ScopeRecord *top = state_.top(ControlFlowState::Break))
          top->breakExcused = false;
        reported = false;
      } else if (isSkippableDeclaration(s, blocker == enclosingSwitch) || isUnreachableMarker(s)) {
        previous = s;
        continue;
      } else if (!reported) {
        LintContext &context = currentContext();
        ScopeRecord *top = state_.top(ControlFlowState::Break);
        if (context.isOn(Flag::ub) && !context.isOn(Flag::sm) && llvm::isa<clang::BreakStmt>(s) &&
            top && !top->breakExcused) {
          top->breakExcused = true;
          previous = s;
          continue;
        }
        std::string spelling = llvm::isa<clang::CallExpr>(blocker)
                                   ? std::string("non-returning call expression")
                                   : firstTokenSpelling(blocker, *analyzer_.astContext);
        bool loopStatement = llvm::isa<clang::WhileStmt, clang::ForStmt, clang::DoStmt>(s);
        analyzer_.diag(s->getBeginLoc(), s, loopStatement ? diag::loop_not_reachable : diag::unreachable_code)
            << spelling;
        reported = true;
        if (!first)
          first = blocker;
      }
    }
    const clang::Stmt *result = analyze(s, nullptr);
    previous = s;
    blocker = stripLabels(result);
    // Control reaches the next statement: a later unreachable run is a new one.
    if (!blocker)
      reported = false;
  }
  return first ? first : blocker;
}

/// Whether the declaration defines the function it declares.
bool isFunctionDefinition(const clang::FunctionDecl *f) {
  return f->isThisDeclarationADefinition() || f->hasSkippedBody() || f->willHaveBody() ||
         f->isDeletedAsWritten() || f->isDefaulted();
}

} // namespace

void RecordNoReturnFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!isFunctionDefinition(f) || !f->getBody() || f->isInvalidDecl())
    return;
  ControlFlowWalk walk(analyzer);
  if (!walk.analyze(f->getBody(), nullptr))
    usageInfo(f->getCanonicalDecl()).bodyCanComplete = 1;
}

void CheckLambdaBodyControlFlow(LintASTAnalyzer &analyzer, const clang::LambdaExpr *lambda) {
  ControlFlowWalk walk(analyzer);
  walk.analyze(lambda->getBody(), nullptr);
}

} // namespace tarvex
