// The parts of a `for` statement that must fit together: a condition or an initializer that
// leaves out the variable the increment changes (440, 443), a condition bounding that
// variable on the side the increment moves it towards (442), a pointer stepped by ++ or --
// while the condition only tests it for null (444), and a nested `for` statement reusing a
// variable of an enclosing one (445 with its note). The walk keeps the variables of the
// `for` statements it is inside.
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "ast/WalkExtensions.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"

namespace tarvex {

namespace {

enum class Step : uint8_t { None, Up, Down };

/// The variable that a `for` statement's increment changes.
struct IncrementVariable {
  const clang::VarDecl *variable = nullptr;
  Step step = Step::None;
  /// Changed by `++` or `--`.
  bool incrementOrDecrement = false;
};

const clang::VarDecl *referencedVariable(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e->IgnoreParenCasts());
  const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  return var ? var->getCanonicalDecl() : nullptr;
}

/// `++v` and `--v` (either form) step v up or down; an assignment (compound ones included)
/// or a comma whose left operand is v names v, stepping it up for `+=`, down for `-=`.
IncrementVariable forIncrementVariable(const clang::ForStmt *loop) {
  IncrementVariable result;
  const clang::Expr *inc = loop->getInc();
  if (!inc)
    return result;
  inc = inc->IgnoreParenCasts();
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(inc)) {
    if (!unary->isIncrementDecrementOp())
      return result;
    result.variable = referencedVariable(unary->getSubExpr());
    result.step = unary->isIncrementOp() ? Step::Up : Step::Down;
    result.incrementOrDecrement = true;
  } else if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(inc)) {
    if (!binary->isAssignmentOp() && binary->getOpcode() != clang::BO_Comma)
      return result;
    result.variable = referencedVariable(binary->getLHS());
    result.step = binary->getOpcode() == clang::BO_AddAssign   ? Step::Up
                  : binary->getOpcode() == clang::BO_SubAssign ? Step::Down
                                                               : Step::None;
  }
  if (!result.variable)
    result = IncrementVariable{};
  return result;
}

/// Whether the condition steps a variable itself (`nargs--`, `(n -= 2) > 0`): it does not
/// depend on the increment to end the loop.
bool conditionStepsItself(const clang::Stmt *s) {
  if (!s)
    return false;
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s); unary && unary->isIncrementDecrementOp())
    return true;
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s); binary && binary->isAssignmentOp())
    return true;
  for (const clang::Stmt *child : s->children())
    if (conditionStepsItself(child))
      return true;
  return false;
}

} // namespace

void CheckForLoopConsistency(LintASTAnalyzer &analyzer, const clang::ForStmt *loop) {
  IncrementVariable inc = forIncrementVariable(loop);
  if (!inc.variable)
    return;
  llvm::SmallVector<const clang::VarDecl *, 4> initVariables = collectForInitVariables(loop->getInit());
  llvm::MapVector<const clang::VarDecl *, LoopConditionMark> conditionVariables;
  if (const clang::VarDecl *conditionVariable = loop->getConditionVariable()) {
    conditionVariables = collectLoopConditionVariables(conditionVariable->getInit(), *analyzer.astContext);
    LoopConditionMark &mark = conditionVariables[conditionVariable->getCanonicalDecl()];
    mark.nullTested |= conditionVariable->getType().getCanonicalType()->isPointerType();
  } else {
    conditionVariables = collectLoopConditionVariables(loop->getCond(), *analyzer.astContext);
  }
  clang::SourceRange condition = loop->getCond() ? loop->getCond()->getSourceRange() : clang::SourceRange();
  clang::SourceRange increment = loop->getInc()->getSourceRange();
  auto found = conditionVariables.find(inc.variable);
  bool inCondition = found != conditionVariables.end();
  // A condition that tests no variable (`for (i = 0; 1; i++)`, left by a break) or steps
  // its own has nothing to be inconsistent with.
  if (loop->getCond() && !inCondition && !conditionVariables.empty() && !conditionStepsItself(loop->getCond()))
    analyzer.diag(loop->getForLoc(), loop, diag::for_cond_mismatch_mod)
        << inc.variable << condition << increment;
  if (!initVariables.empty() && !llvm::is_contained(initVariables, inc.variable)) {
    analyzer.diag(loop->getForLoc(), loop, diag::for_init_mismatch_mod)
        << inc.variable << increment << loop->getInit()->getSourceRange();
    return;
  }
  if (!inCondition)
    return;
  LoopConditionMark mark = found->second;
  if ((mark.bound == LoopBound::Above && inc.step == Step::Down) ||
      (mark.bound == LoopBound::Below && inc.step == Step::Up)) {
    analyzer.diag(loop->getForLoc(), loop, diag::for_inconsistent_direction)
        << inc.variable << condition << increment;
    return;
  }
  if (mark.nullTested && inc.incrementOrDecrement)
    analyzer.diag(loop->getForLoc(), loop, diag::for_inc_dec_null_test)
        << (inc.step == Step::Up ? 0 : 1) << inc.variable << condition << increment;
}

void CheckForNestedReuse(LintASTAnalyzer &analyzer, const clang::ForStmt *loop) {
  llvm::SmallVector<const clang::VarDecl *, 4> variables = collectForInitVariables(loop->getInit());
  if (const clang::VarDecl *inc = forIncrementVariable(loop).variable; inc && !llvm::is_contained(variables, inc))
    variables.push_back(inc);
  for (const clang::VarDecl *var : variables) {
    auto active = analyzer.activeLoopVariables.find(var);
    if (active == analyzer.activeLoopVariables.end() || active->second == loop)
      continue;
    analyzer.diag(loop->getForLoc(), loop, diag::for_nested_reuse) << var;
    analyzer.diag(active->second->getForLoc(), active->second, diag::note_previous_use);
  }
}

void enterForLoopScope(LintASTAnalyzer &analyzer, const clang::ForStmt *loop) {
  llvm::SmallVector<const clang::VarDecl *, 4> variables = collectForInitVariables(loop->getInit());
  if (variables.empty())
    if (const clang::VarDecl *inc = forIncrementVariable(loop).variable)
      variables.push_back(inc);
  std::vector<const clang::Decl *> &entered = analyzer.loopVariablesByFor[loop];
  for (const clang::VarDecl *var : variables)
    if (analyzer.activeLoopVariables.emplace(var, loop).second)
      entered.push_back(var);
}

void leaveForLoopScope(LintASTAnalyzer &analyzer, const clang::ForStmt *loop) {
  auto scope = analyzer.loopVariablesByFor.find(loop);
  if (scope == analyzer.loopVariablesByFor.end())
    return;
  for (const clang::Decl *var : scope->second)
    analyzer.activeLoopVariables.erase(var);
  analyzer.loopVariablesByFor.erase(scope);
}

} // namespace tarvex
