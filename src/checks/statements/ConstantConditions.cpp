// Conditions whose value the front end can compute (506), the loop forms while (1) (716)
// and do ... while (0) (717), and switch statements without a default label (744, 9014).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/Builtins.h"
#include "clang/AST/DeclTemplate.h"

#include <optional>
#include <string>

namespace tarvex {

namespace {

/// The condition variable of an `if` or `while` holder, or null.
const clang::VarDecl *conditionVariable(const clang::Stmt *holder) {
  if (const auto *s = llvm::dyn_cast<clang::IfStmt>(holder))
    return s->getConditionVariable();
  if (const auto *s = llvm::dyn_cast<clang::WhileStmt>(holder))
    return s->getConditionVariable();
  return nullptr;
}

/// Whether the walk is where the language requires a constant: a static assertion, an
/// enumerator's value, a template parameter or argument, a bit-field width, the
/// initializer of a constexpr or static variable, or a function's signature. A constant
/// operand there is what the code means to write, not a test that never varies.
bool inConstantContext(const LintASTAnalyzer &analyzer) {
  if (analyzer.declarationPath.empty())
    return false;
  const clang::Decl *d = analyzer.declarationPath.back();
  if (llvm::isa<clang::StaticAssertDecl, clang::EnumConstantDecl, clang::NonTypeTemplateParmDecl,
                clang::TemplateTypeParmDecl, clang::TemplateTemplateParmDecl, clang::FieldDecl,
                clang::TypedefNameDecl>(d))
    return true;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
    return v->isConstexpr() || !v->hasLocalStorage();
  // Inside a function or class only a statement of a body tests at run time.
  for (auto it = analyzer.walkPath.rbegin(); it != analyzer.walkPath.rend() && *it; ++it)
    if (!llvm::isa<clang::Expr>(*it))
      return false;
  return !llvm::isa<clang::VarDecl, clang::BindingDecl, clang::DecompositionDecl>(d);
}

/// Whether the value comes from asking whether evaluation is constant, which is constant
/// only to the front end's evaluator.
bool asksConstantEvaluation(const clang::Expr *e) {
  bool found = false;
  forEachStatementBelow(e, [&](const clang::Stmt *s) {
    const auto *call = llvm::dyn_cast<clang::CallExpr>(s);
    if (!call || found)
      return;
    if (call->getBuiltinCallee() == clang::Builtin::BI__builtin_is_constant_evaluated)
      found = true;
    else if (const auto *f = directCalleeOf(call))
      found = f->getIdentifier() && f->getName() == "is_constant_evaluated";
  });
  return found;
}

void CheckConstantBooleanValue(LintASTAnalyzer &analyzer, const clang::Expr *e,
                               const clang::Stmt *holder, llvm::StringRef text) {
  if (!e || isDependent(e) || e->containsErrors() || !analyzer.instantiationStack.empty())
    return;
  bool whileLoop = llvm::isa<clang::WhileStmt>(holder);
  if (whileLoop && isLiteralBoolValue(e, true)) {
    analyzer.diag(e->getBeginLoc(), e, diag::while1);
    return;
  }
  if (llvm::isa<clang::DoStmt>(holder) && isLiteralBoolValue(e, false)) {
    analyzer.diag(e->getBeginLoc(), e, diag::do_while0);
    return;
  }
  if (analyzer.insideArrayBound)
    return;
  bool fromVariable = false;
  if (const clang::VarDecl *var = conditionVariable(holder)) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(e));
    if (ref && ref->getDecl()->getCanonicalDecl() == var->getCanonicalDecl()) {
      if (!var->hasInit())
        return;
      e = var->getInit();
      if (!e || isDependent(e))
        return;
      fromVariable = true;
    }
  }
  const clang::Expr *bare = e->IgnoreParenCasts();
  if (bare->getType().isNull() || bare->getType()->isRealFloatingType())
    return;
  if (const auto *assign = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(e));
      assign && assign->getOpcode() == clang::BO_Assign) {
    e = assign->getRHS();
    if (isDependent(e))
      return;
  }
  if (e->containsErrors() || analyzer.readsVariableFirst(e))
    return;
  std::optional<llvm::APSInt> value = e->getIntegerConstantExpr(*analyzer.astContext);
  if (!value)
    return;
  if (whileLoop && fromVariable && !value->isZero())
    return;
  if (inConstantContext(analyzer) || asksConstantEvaluation(e))
    return;
  analyzer.diag(e->getBeginLoc(), e, diag::constant_value_boolean) << text;
}

} // namespace

void CheckConstantLogicalNotOperand(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (op->getOpcode() == clang::UO_LNot)
    CheckConstantBooleanValue(analyzer, op->getSubExpr(), op, "operand to ! operator");
}

void CheckConstantLogicalOperands(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!op->isLogicalOp())
    return;
  // The operand's description is a fixed text: it is only read when a message is issued.
  const bool conjunction = op->getOpcode() == clang::BO_LAnd;
  CheckConstantBooleanValue(analyzer, op->getLHS(), op,
                            conjunction ? "left operand to && operator" : "left operand to || operator");
  CheckConstantBooleanValue(analyzer, op->getRHS(), op,
                            conjunction ? "right operand to && operator" : "right operand to || operator");
}

void CheckConstantConditionalCondition(LintASTAnalyzer &analyzer,
                                       const clang::AbstractConditionalOperator *op) {
  // The condition of x ?: y is a placeholder for x, which C cannot fold as a constant
  // expression: x itself is asked.
  const auto *binary = llvm::dyn_cast<clang::BinaryConditionalOperator>(op);
  CheckConstantBooleanValue(analyzer, binary ? binary->getCommon() : op->getCond(), op,
                            "conditional operator condition");
}

void CheckConstantIfCondition(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  if (!s->isConstexpr() && !s->isConsteval())
    CheckConstantBooleanValue(analyzer, s->getCond(), s, "if statement condition");
}

void CheckConstantWhileCondition(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  CheckConstantBooleanValue(analyzer, s->getCond(), s, "while statement condition");
}

void CheckConstantDoCondition(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  CheckConstantBooleanValue(analyzer, s->getCond(), s, "do statement condition");
}

void CheckConstantForCondition(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  CheckConstantBooleanValue(analyzer, s->getCond(), s, "for statement condition");
}

void CheckDefaultlessSwitch(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Expr *cond = s->getCond();
  bool enumSwitch = cond && !cond->getType().isNull() &&
                    cond->IgnoreImpCasts()->getType()->isEnumeralType();
  for (const clang::SwitchCase *label = s->getSwitchCaseList(); label;
       label = label->getNextSwitchCase())
    if (llvm::isa<clang::DefaultStmt>(label))
      return;
  analyzer.diag(s->getSwitchLoc(), s, diag::defaultlessswitch);
  if (!enumSwitch)
    analyzer.diag(s->getSwitchLoc(), s, diag::non_enum_switch_missing_default);
}

} // namespace tarvex
