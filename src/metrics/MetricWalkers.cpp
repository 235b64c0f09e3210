/*
 * Computes the per-function metrics by walking the Clang syntax tree of a function's definition.
 * One walk fills a FunctionMetricRecord with counts of statements, loops, jumps, calls, variables
 * and data members; a second, separate walk yields the cyclomatic complexity. Both derive from
 * WrittenCodeWalk and supply the hooks for entering and leaving statements and for entering
 * declarations. The first keeps running depths and sets of entities already seen, so it depends on
 * statements being entered in source order and left again, and its finish step must follow the
 * walk to derive the totals.
 */
#include "metrics/MetricWalkers.h"

#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"
#include "core/InternalError.h"
#include "metrics/MetricData.h"
#include "metrics/WrittenCodeWalk.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclOpenMP.h"
#include "llvm/ADT/SmallPtrSet.h"

namespace tarvex {

// Lists the parts of a definition in walking order: parameters, noexcept expression, requires
// clause, written constructor initializers, body. `isDecl` has one flag per part and tells from
// which list the next one comes. For `void f(int a, int b) {}` with `body` set it is true, true,
// false, false, false, with two entries in `decls` and three in `stmts`.
void functionDefinitionParts(const clang::FunctionDecl *f, bool body,
                             llvm::SmallVectorImpl<const clang::Stmt *> &stmts,
                             llvm::SmallVectorImpl<const clang::Decl *> &decls,
                             llvm::SmallVectorImpl<bool> &isDecl) {
  auto stmt = [&](const clang::Stmt *s) {
    stmts.push_back(s);
    isDecl.push_back(false);
  };
  for (const clang::ParmVarDecl *p : f->parameters()) {
    decls.push_back(p);
    isDecl.push_back(true);
  }
  // The noexcept expression and the requires clause are pushed even when null, so users of `stmts`
  // must accept null entries.
  if (const auto *proto = f->getType()->getAs<clang::FunctionProtoType>())
    stmt(proto->getNoexceptExpr());
  stmt(f->getTrailingRequiresClause());
  if (const auto *ctor = llvm::dyn_cast<clang::CXXConstructorDecl>(f))
    for (const clang::CXXCtorInitializer *init : ctor->inits())
      if (init->isWritten())
        stmt(init->getInit());
  if (body)
    stmt(f->getBody());
}

namespace {

bool isLoop(const clang::Stmt *s) {
  return llvm::isa<clang::WhileStmt, clang::DoStmt, clang::ForStmt, clang::CXXForRangeStmt>(s);
}

bool isFunctionContext(const clang::DeclContext *dc) {
  return llvm::isa<clang::FunctionDecl, clang::BlockDecl, clang::CapturedDecl>(dc);
}

/// A variable at file scope (its lexical context, transparent contexts skipped, is the
/// unit or a namespace) or a static data member; never a parameter.
bool isFileScopeVariable(const clang::VarDecl *v) {
  if (llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl>(v))
    return false;
  // Tests the semantic context, because a static data member defined outside its class has a
  // namespace as its lexical context.
  if (v->getDeclContext()->isRecord())
    return true;
  const clang::DeclContext *dc = v->getLexicalDeclContext();
  // Steps out of contexts such as `extern "C" { }`, so that a variable inside one still counts as
  // being at file scope.
  while (dc && dc->isTransparentContext())
    dc = dc->getParent();
  return dc && (dc->isTranslationUnit() || dc->isNamespace());
}

// Repeats until nothing more comes off, since each wrapper removed can uncover parentheses, casts
// or another wrapper.
const clang::Expr *stripForThis(const clang::Expr *e) {
  for (;;) {
    const clang::Expr *next = ignoreParenImpCasts(e);
    if (const auto *full = llvm::dyn_cast<clang::FullExpr>(next))
      next = full->getSubExpr();
    else if (const auto *temp = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(next))
      next = temp->getSubExpr();
    else if (const auto *subst = llvm::dyn_cast<clang::SubstNonTypeTemplateParmExpr>(next))
      next = subst->getReplacement();
    if (next == e)
      return e;
    e = next;
  }
}

/// The `this` that `base` reaches (through `&` and `*`), or null.
const clang::CXXThisExpr *thisOfBase(const clang::Expr *base, bool arrow) {
  for (;;) {
    base = stripForThis(base);
    const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(base);
    if (arrow) {
      if (unary && unary->getOpcode() == clang::UO_AddrOf) {
        base = unary->getSubExpr();
        arrow = false;
        continue;
      }
      return llvm::dyn_cast<clang::CXXThisExpr>(base);
    }
    if (unary && unary->getOpcode() == clang::UO_Deref) {
      base = unary->getSubExpr();
      arrow = true;
      continue;
    }
    return nullptr;
  }
}

/// The data member of `this` that `e` names, or null.
const clang::FieldDecl *thisMemberField(const clang::Expr *e) {
  // For `a.b` the base is the member `a` and not `this`, so the result is null and the access is
  // not attributed to either field.
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(stripForThis(e));
  if (!member || !thisOfBase(member->getBase(), member->isArrow()))
    return nullptr;
  const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
  // The canonical declaration gives one pointer per field, which the read and written sets rely
  // on.
  return field ? field->getCanonicalDecl() : nullptr;
}

bool isMethodKind(const clang::FunctionDecl *f) { return llvm::isa<clang::CXXMethodDecl>(f); }

// Collects the counts of one function. It increments the fields of the record it is given, so a
// record used twice would hold the sum of both walks. Call walk() first and finish() afterwards.
class FunctionMetricsWalk : public WrittenCodeWalk<FunctionMetricsWalk> {
public:
  static constexpr bool kLambdaBodies = false;

  FunctionMetricsWalk(FunctionMetricRecord &record, const clang::FunctionDecl *function)
      : r(record), function(function) {}

  void walk() { walkFunction(function); }

  void enterStmt(const clang::Stmt *s) {
    using namespace clang;
    // Depths are raised before the switch, so the items of a block are counted at that block's own
    // depth: those of the function body at depth 1. leaveStmt must lower them for exactly the same
    // statements.
    if (isLoop(s)) {
      ++loopDepth;
      r.max_loop_nesting_depth = std::max(r.max_loop_nesting_depth, loopDepth);
    } else if (llvm::isa<CompoundStmt>(s)) {
      ++scopeDepth;
      r.max_scope_nesting_depth = std::max(r.max_scope_nesting_depth, scopeDepth);
    }
    switch (s->getStmtClass()) {
    case Stmt::CompoundStmtClass:
      for (const Stmt *item : cast<CompoundStmt>(s)->body())
        countBlockItem(item);
      break;
    case Stmt::WhileStmtClass: {
      const auto *w = cast<WhileStmt>(s);
      countLoop(r.num_while_stmts);
      // A condition variable is excluded because the loop then tests that variable's value and not
      // a literal.
      if (!w->getConditionVariable() && isLiteralBoolValue(w->getCond(), true))
        ++r.num_non_term_cond_loops;
      break;
    }
    case Stmt::ForStmtClass: {
      const auto *f = cast<ForStmt>(s);
      countLoop(r.num_for_stmts);
      // `for (;;)` has no condition and counts as non-terminating, just like a literal true.
      if (!f->getConditionVariable() && (!f->getCond() || isLiteralBoolValue(f->getCond(), true)))
        ++r.num_non_term_cond_loops;
      break;
    }
    case Stmt::CXXForRangeStmtClass:
      countLoop(r.num_for_stmts);
      break;
    case Stmt::DoStmtClass: {
      const auto *d = cast<DoStmt>(s);
      countLoop(r.num_do_stmts);
      if (isLiteralBoolValue(d->getCond(), true))
        ++r.num_non_term_cond_loops;
      else if (isLiteralBoolValue(d->getCond(), false))
        ++r.num_monocarpic_do_stmts;
      break;
    }
    case Stmt::IfStmtClass:
      visitIf(cast<IfStmt>(s));
      break;
    case Stmt::SwitchStmtClass: {
      ++r.num_control_stmts;
      ++r.num_selection_stmts;
      ++r.num_switch_stmts;
      // `default` counts as a label too: `case 1: case 2: default:` gives 3 labels, both for the
      // total and for the maximum.
      uint32_t labels = 0;
      bool hasDefault = false;
      for (const SwitchCase *c = cast<SwitchStmt>(s)->getSwitchCaseList(); c; c = c->getNextSwitchCase()) {
        ++labels;
        hasDefault |= llvm::isa<DefaultStmt>(c);
      }
      r.num_switch_cases += labels;
      r.max_cases_in_switch = std::max(r.max_cases_in_switch, labels);
      if (!hasDefault)
        ++r.num_switch_stmts_without_default;
      break;
    }
    case Stmt::ReturnStmtClass:
      ++r.num_return_stmts;
      ++r.num_jump_stmts;
      break;
    case Stmt::BreakStmtClass:
    case Stmt::ContinueStmtClass:
      ++r.num_jump_stmts;
      break;
    case Stmt::GotoStmtClass:
      ++r.num_jump_stmts;
      // A goto is backward if its label was entered earlier in the walk. Labels are recorded on
      // entry, so `again: goto again;` is backward.
      if (seenLabels.count(cast<GotoStmt>(s)->getLabel()))
        ++r.num_backward_goto_stmts;
      else
        ++r.num_forward_goto_stmts;
      break;
    case Stmt::LabelStmtClass:
      ++r.num_labels;
      seenLabels.insert(cast<LabelStmt>(s)->getDecl());
      break;
    case Stmt::CXXTryStmtClass: {
      const uint32_t handlers = cast<CXXTryStmt>(s)->getNumHandlers();
      ++r.num_try_stmts;
      r.num_catch_handlers += handlers;
      r.max_catch_handlers_in_try = std::max(r.max_catch_handlers_in_try, handlers);
      break;
    }
    case Stmt::CXXThrowExprClass:
      ++r.num_throw_exprs;
      break;
    case Stmt::DeclRefExprClass:
      visitDeclRef(cast<DeclRefExpr>(s));
      break;
    case Stmt::UnaryOperatorClass:
      // Clang puts no lvalue-to-rvalue cast on the operand of `++` or on the left side of `+=`, so
      // these count as writes and not also as reads.
      if (cast<UnaryOperator>(s)->isIncrementDecrementOp())
        noteMemberWritten(cast<UnaryOperator>(s)->getSubExpr());
      break;
    case Stmt::BinaryOperatorClass:
    case Stmt::CompoundAssignOperatorClass:
      if (cast<BinaryOperator>(s)->isAssignmentOp())
        noteMemberWritten(cast<BinaryOperator>(s)->getLHS());
      break;
    case Stmt::CallExprClass:
    case Stmt::CXXOperatorCallExprClass:
    case Stmt::UserDefinedLiteralClass:
    case Stmt::CUDAKernelCallExprClass:
      visitCall(cast<CallExpr>(s));
      break;
    case Stmt::CXXMemberCallExprClass:
      visitCall(cast<CallExpr>(s));
      visitMemberCall(cast<CXXMemberCallExpr>(s));
      break;
    default:
      // A value is loaded from an object through an lvalue-to-rvalue cast, which makes the cast
      // the place to note a member read.
      if (const auto *cast = llvm::dyn_cast<CastExpr>(s);
          cast && (llvm::isa<ImplicitCastExpr>(s) || llvm::isa<ExplicitCastExpr>(s)) &&
          cast->getCastKind() == CK_LValueToRValue)
        noteMemberRead(cast->getSubExpr());
      break;
    }
  }

  void leaveStmt(const clang::Stmt *s) {
    if (isLoop(s))
      --loopDepth;
    else if (llvm::isa<clang::CompoundStmt>(s))
      --scopeDepth;
  }

  bool enterDecl(const clang::Decl *d) {
    // Other functions met on the way (block-scope declarations, member functions of local
    // classes) are not part of this one.
    if (llvm::isa<clang::FunctionDecl>(d))
      return false;
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
      visitVar(v);
    return true;
  }

  void finish() {
    // Unites both sets so that a member both read and written counts once: read {a, b} and written
    // {b, c} give 3.
    std::set<const clang::FieldDecl *> referenced(membersRead.begin(), membersRead.end());
    referenced.insert(membersWritten.begin(), membersWritten.end());
    r.num_instance_data_members_referenced = uint32_t(referenced.size());
    for (const clang::FieldDecl *field : referenced)
      r.referencedDataMembers.insert(metricFieldKey(field));
    r.avg_scope_nesting_depth = 0;
    // Averages the depth over the block items; the test avoids dividing by zero. For `{ a(); {
    // b(); } }` there are two items at depth 1 and one at depth 2, so the result is (2 * 1 + 1 *
    // 2) / 3, about 1.33.
    if (r.num_stmts != 0) {
      double sum = 0;
      for (size_t d = 1; d < stmtsPerScopeDepth.size(); ++d)
        sum += double(uint64_t(d) * stmtsPerScopeDepth[d]);
      r.avg_scope_nesting_depth = sum / double(r.num_stmts);
    }
  }

private:
  void countLoop(uint32_t &kind) {
    ++r.num_loops;
    ++r.num_control_stmts;
    ++kind;
  }

  // Counts direct items of a compound statement. In `if (x) y();` the `if` is an item, while the
  // unbraced `y()` is not.
  void countBlockItem(const clang::Stmt *s) {
    ++r.num_stmts;
    if (stmtsPerScopeDepth.size() <= scopeDepth)
      stmtsPerScopeDepth.resize(scopeDepth + 1, 0);
    ++stmtsPerScopeDepth[scopeDepth];
    // Labels are removed first, so that `case 1: f();` still counts as an expression statement.
    if (llvm::isa<clang::Expr>(s->stripLabelLikeStatements()))
      ++r.num_expr_stmts;
  }

  void visitVar(const clang::VarDecl *v) {
    // A block-scope `extern` declaration defines nothing and is not counted as a local variable.
    if (v->isThisDeclarationADefinition() == clang::VarDecl::DeclarationOnly)
      return;
    // A block-scope `thread_local` without a storage class is implicitly static, so it counts here
    // as well.
    const bool staticLocal = (v->getStorageClass() == clang::SC_Static ||
                              (v->getStorageClass() == clang::SC_None && v->getTSCSpec() != clang::TSCS_unspecified)) &&
                             !isFileScopeVariable(v);
    if (staticLocal) {
      ++r.num_static_local_vars;
      return;
    }
    if (llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl, clang::VarTemplateSpecializationDecl,
                  clang::OMPCapturedExprDecl>(v))
      return;
    const clang::DeclContext *dc = v->getLexicalDeclContext();
    while (dc && dc->isTransparentContext())
      dc = dc->getParent();
    if (dc && isFunctionContext(dc))
      ++r.num_non_static_local_vars;
  }

  void visitIf(const clang::IfStmt *s) {
    ++r.num_control_stmts;
    ++r.num_selection_stmts;
    ++r.num_if_stmts;
    if (s->getElse())
      ++r.num_else;
    // The first `if` of a chain marks its members, so that an `else if` entered later does not
    // measure the tail of the chain again. The counters above still include it.
    if (ifChainMembers.count(s))
      return;
    // Starts at 1 for the path on which no condition holds, whether or not an `else` is written. A
    // lone `if` gives 2 and `if / else if / else` gives 3.
    uint32_t count = 1;
    for (const clang::IfStmt *current = s; current;
         current = llvm::dyn_cast_or_null<clang::IfStmt>(current->getElse())) {
      ifChainMembers.insert(current);
      ++count;
    }
    r.max_if_else_chain_paths = std::max(r.max_if_else_chain_paths, count);
  }

  void visitDeclRef(const clang::DeclRefExpr *e) {
    const auto *v = llvm::dyn_cast<clang::VarDecl>(e->getDecl());
    if (!v || !isFileScopeVariable(v))
      return;
    // Redeclarations of one variable share a canonical declaration, so it is counted once.
    referencedGlobals.insert(v->getCanonicalDecl());
    r.num_global_vars_referenced = uint32_t(referencedGlobals.size());
  }

  void noteMemberRead(const clang::Expr *e) {
    // In `c ? a : b` used as a value the load may apply to the whole conditional, so both operands
    // are noted as read.
    if (const auto *c = llvm::dyn_cast<clang::ConditionalOperator>(e); c && c->isGLValue()) {
      noteMemberRead(c->getTrueExpr());
      noteMemberRead(c->getFalseExpr());
    }
    const clang::FieldDecl *field = thisMemberField(e);
    if (field && membersRead.insert(field).second) {
      ++r.num_instance_data_members_read;
      if (field->isMutable())
        ++r.num_mutable_instance_data_members_read;
    }
  }

  void noteMemberWritten(const clang::Expr *e) {
    const clang::FieldDecl *field = thisMemberField(e);
    if (field && membersWritten.insert(field).second) {
      ++r.num_instance_data_members_written;
      if (field->isMutable())
        ++r.num_mutable_instance_data_members_written;
    }
  }

  void visitCall(const clang::CallExpr *e) {
    const clang::Decl *target = e->getCalleeDecl();
    // Explicit destructor calls and overloaded operators are not counted as calls.
    if (llvm::isa_and_nonnull<clang::CXXDestructorDecl>(target) || llvm::isa<clang::CXXOperatorCallExpr>(e))
      return;
    ++r.num_calls;
    const auto *callee = llvm::dyn_cast_or_null<clang::FunctionDecl>(target);
    // A call through a function pointer has no callee declaration; it stays in num_calls but gets
    // no entry by key.
    if (!callee)
      return;
    std::string key = metricEntityKey(callee);
    if (key.empty())
      return;
    // Copies the key, and has to come before the line below, which moves it away.
    if (isMethodKind(function))
      r.methodCallees.insert(key);
    ++r.calleeCallCounts[std::move(key)];
  }

  // Counts calls of a method on an object other than `this`. It runs in addition to visitCall,
  // which has already counted the call itself. Calls through `.*` and `->*` have no MemberExpr, so
  // their object is taken from the left operand.
  void visitMemberCall(const clang::CXXMemberCallExpr *e) {
    if (!isMethodKind(function))
      return;
    const clang::Expr *callee = e->getCallee()->IgnoreParens();
    const clang::Expr *base = nullptr;
    bool arrow = false;
    if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(callee)) {
      base = member->getBase();
      arrow = member->isArrow();
    } else if (const auto *pm = llvm::dyn_cast<clang::BinaryOperator>(callee);
               pm && (pm->getOpcode() == clang::BO_PtrMemD || pm->getOpcode() == clang::BO_PtrMemI)) {
      base = pm->getLHS();
      arrow = pm->getOpcode() == clang::BO_PtrMemI;
    } else {
      return;
    }
    if (!thisOfBase(base, arrow))
      ++r.num_non_static_calls_non_this;
  }

  FunctionMetricRecord &r;
  const clang::FunctionDecl *function;
  llvm::SmallPtrSet<const clang::LabelDecl *, 8> seenLabels;
  llvm::SmallPtrSet<const clang::IfStmt *, 8> ifChainMembers;
  llvm::SmallPtrSet<const clang::VarDecl *, 8> referencedGlobals;
  uint32_t scopeDepth = 0, loopDepth = 0;
  llvm::SmallVector<uint32_t, 4> stmtsPerScopeDepth;
  std::set<const clang::FieldDecl *> membersRead, membersWritten;
};

/// Whether a member call can dispatch virtually: a method named without qualifier, virtual
/// on its first declaration, and not itself final.
bool isVirtualDispatch(const clang::CXXMemberCallExpr *call) {
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(call->getCallee()->IgnoreParens());
  if (!member)
    return false;
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(member->getMemberDecl());
  if (!method)
    return false;
  if (const auto *written = llvm::dyn_cast<clang::MemberExpr>(call->getCallee()); written && written->hasQualifier())
    return false;
  const clang::CXXMethodDecl *first = method->getCanonicalDecl();
  // A method that overrides another is virtual even when the keyword is not repeated, hence the
  // test for overridden methods.
  const bool isVirtual = first->isVirtualAsWritten() || first->isPureVirtual() || first->size_overridden_methods() > 0;
  return isVirtual && !method->hasAttr<clang::FinalAttr>();
}

// Counts decision points on top of an initial 1. `if (a && b)` in an otherwise straight function
// gives 3: one for the start, one for the `if` and one for `&&`.
class CyclomaticWalk : public WrittenCodeWalk<CyclomaticWalk> {
public:
  static constexpr bool kLambdaBodies = true;

  explicit CyclomaticWalk(const clang::FunctionDecl *f) : function(f) {}

  uint32_t measure() {
    walkFunction(function);
    return count;
  }

  void enterStmt(const clang::Stmt *s) {
    using namespace clang;
    switch (s->getStmtClass()) {
    case Stmt::IfStmtClass:
    case Stmt::WhileStmtClass:
    case Stmt::ForStmtClass:
    case Stmt::CXXForRangeStmtClass:
    case Stmt::ConditionalOperatorClass:
      ++count;
      break;
    case Stmt::DoStmtClass:
      // A `do` whose condition is constant zero never repeats, so it adds no path.
      if (!isFalseConstant(cast<DoStmt>(s)->getCond()))
        ++count;
      break;
    case Stmt::BinaryOperatorClass:
      if (cast<BinaryOperator>(s)->isLogicalOp())
        ++count;
      break;
    case Stmt::SwitchStmtClass:
      // Each `case` adds one and `default` adds none: two cases with a default add 2.
      for (const SwitchCase *c = cast<SwitchStmt>(s)->getSwitchCaseList(); c; c = c->getNextSwitchCase())
        count += llvm::isa<CaseStmt>(c);
      break;
    case Stmt::CXXMemberCallExprClass:
      count += isVirtualDispatch(cast<CXXMemberCallExpr>(s));
      break;
    default:
      break;
    }
  }
  void leaveStmt(const clang::Stmt *) {}
  bool enterDecl(const clang::Decl *d) {
    const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d);
    // Member functions written in local classes are entered and add to the total; other function
    // declarations and implicit members are skipped.
    return !f || (llvm::isa<clang::CXXMethodDecl>(f) && !f->isImplicit());
  }

private:
  /// A `do` condition that is an integer constant equal to zero.
  bool isFalseConstant(const clang::Expr *cond) const {
    // A value-dependent condition cannot be evaluated yet, so it is treated as a real decision.
    if (!cond || cond->isValueDependent())
      return false;
    std::optional<llvm::APSInt> value = cond->getIntegerConstantExpr(function->getASTContext());
    return value && value->isZero();
  }

  const clang::FunctionDecl *function;
  uint32_t count = 1;
};

} // namespace

// Leaves the record untouched when the function has no body. `f` may be any redeclaration, as
// hasBody supplies the one that carries the body.
void runFunctionMetricsVisitor(FunctionMetricRecord &record, const clang::FunctionDecl *f) {
  const clang::FunctionDecl *definition = nullptr;
  if (!f->hasBody(definition) || !definition)
    return;
  FunctionMetricsWalk walk(record, definition);
  // An implicit definition has no written code to walk, but finish() still runs to set the derived
  // fields.
  if (!definition->isImplicit())
    walk.walk();
  walk.finish();
}

uint32_t computeCyclomaticComplexity(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *definition = nullptr;
  // Without a written body there are no decisions to count, so the result is the base value 1.
  if (!f->hasBody(definition) || !definition || definition->isImplicit())
    return 1;
  return CyclomaticWalk(definition).measure();
}

} // namespace tarvex
