// Assignments whose value is used: a right-hand side that is an unparenthesized
// conditional or logical expression (821), an assignment inside a larger expression or
// as an initializer (9084), and a string literal assigned to a pointer to non-const
// characters (1778).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"

#include <string>

namespace tarvex {

namespace {

/// 821 for a used assignment whose right operand is `?:`, `&&` or `||` without parentheses.
void CheckAssignmentRhsParenthesized(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  // Callers pass optional operands straight through: the value of a bare `return;` arrives here as
  // null.
  if (!e)
    return;
  // Implicit casts are peeled one at a time so that the loop can stop at an lvalue-to-rvalue
  // conversion. CheckAssignmentRhsParenthesizedInConversion starts from that cast itself, so going
  // on here would report the same assignment twice.
  while (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
    if (cast->getCastKind() == clang::CK_LValueToRValue)
      return;
    e = cast->getSubExpr();
  }
  // Parentheses around the whole assignment make no difference; those that count are around its
  // right operand.
  e = e->IgnoreParens();
  const clang::Expr *rhs = nullptr;
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    if (binary->getOpcode() != clang::BO_Assign)
      return;
    rhs = binary->getRHS();
  } else if (const auto *call = llvm::dyn_cast<clang::CXXOperatorCallExpr>(e)) {
    // An overloaded `=` is a call whose argument 0 is the left operand and argument 1 the right.
    if (call->getOperator() != clang::OO_Equal || call->getNumArgs() < 2)
      return;
    rhs = call->getArg(1);
  } else {
    return;
  }
  // IgnoreCasts keeps parentheses, and the next test depends on that: `a = (b && c)` stops at a
  // ParenExpr, while `a = b && c` goes on to be reported. A variant that also strips parentheses
  // would report both.
  rhs = rhs->IgnoreCasts();
  if (llvm::isa<clang::ParenExpr>(rhs))
    return;
  const auto *logical = llvm::dyn_cast<clang::BinaryOperator>(rhs);
  if (llvm::isa<clang::ConditionalOperator>(rhs) || (logical && logical->isLogicalOp()))
    analyzer.diag(rhs->getBeginLoc(), rhs, diag::rhs_of_assignment_needs_parens);
}

// Reports 9084 when `e`, beneath parentheses and implicit conversions, is a built-in assignment,
// compound forms such as `+=` included. An overloaded `=` is a call in the AST and does not match.
// `context` is the phrase that tells the reader where the value is used.
void reportAssignmentResultUsed(LintASTAnalyzer &analyzer, const clang::Expr *e, const std::string &context) {
  if (!e)
    return;
  const auto *assignment = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(e));
  if (!assignment || !assignment->isAssignmentOp())
    return;
  analyzer.diag(assignment->getExprLoc(), assignment, diag::result_of_assignment_used)
      << context << assignment->getSourceRange();
}

} // namespace

// Takes over where the loop in CheckAssignmentRhsParenthesized stops. In C++ a built-in assignment
// is an lvalue, so in `f(a = b ? c : d)` with an int parameter the argument is a read of the
// assignment: the argument check returns at that read, and this check reports once from the cast.
void CheckAssignmentRhsParenthesizedInConversion(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (cast->getCastKind() == clang::CK_LValueToRValue)
    CheckAssignmentRhsParenthesized(analyzer, cast->getSubExpr());
}

// Applies the 821 check to the object of a member call and to the arguments; nothing is stored for
// later.
void RecordCallArgumentUsage(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  if (const auto *member = llvm::dyn_cast<clang::CXXMemberCallExpr>(call))
    CheckAssignmentRhsParenthesized(analyzer, member->getImplicitObjectArgument());
  // For an overloaded `=` argument 0 is the target being assigned to, so the loop starts at the
  // assigned value.
  unsigned first = 0;
  if (const auto *op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(call); op && op->getOperator() == clang::OO_Equal)
    first = 1;
  for (unsigned i = first; i < call->getNumArgs(); ++i)
    CheckAssignmentRhsParenthesized(analyzer, call->getArg(i));
}

void CheckAssignmentRhsParenthesizedInReturn(LintASTAnalyzer &analyzer, const clang::ReturnStmt *ret) {
  CheckAssignmentRhsParenthesized(analyzer, ret->getRetValue());
}

void CheckAssignmentRhsParenthesizedInInitializer(LintASTAnalyzer &analyzer, const clang::VarDecl *var) {
  const clang::Expr *init = var->getInit();
  if (!init)
    return;
  // A reference binds to the assignment without reading it, as in `int &r = a = b ? c : d;`, so
  // there is no conversion from which the cast check could start.
  if (var->getType()->isReferenceType()) {
    CheckAssignmentRhsParenthesized(analyzer, init);
    return;
  }
  // For a class type the used assignment is a constructor argument, below implicit wrappers. A
  // scalar initialized from an assignment in C++ reads it through an lvalue-to-rvalue conversion
  // and is left to the cast check.
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(init->IgnoreImplicit()))
    for (const clang::Expr *arg : construct->arguments())
      CheckAssignmentRhsParenthesized(analyzer, arg);
}

// Judges the operands of `n` rather than `n` itself, because the parent decides whether and how an
// assignment's value is used. The node classes tested are disjoint, so the order of the branches
// does not matter.
void CheckAssignmentResultUsed(LintASTAnalyzer &analyzer, const clang::Stmt *n) {
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(n)) {
    reportAssignmentResultUsed(analyzer, unary->getSubExpr(),
                               "operand to '" + clang::UnaryOperator::getOpcodeStr(unary->getOpcode()).str() +
                                   "' operator");
  } else if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(n)) {
    // The walk meets a list as written; its initializers are judged once, in the form the
    // front end gave them (a semantic form met beside its written one is left alone).
    const clang::InitListExpr *semantic =
        list->isSemanticForm() ? (list->getSyntacticForm() ? nullptr : list) : list->getSemanticForm();
    // Also null for a written list that has no semantic form; its initializers are then not
    // examined.
    if (semantic)
      for (const clang::Expr *init : semantic->inits())
        reportAssignmentResultUsed(analyzer, init, "braced initializer");
  } else if (const auto *cast = llvm::dyn_cast<clang::ExplicitCastExpr>(n)) {
    reportAssignmentResultUsed(analyzer, cast->getSubExpr(), "cast");
  } else if (const auto *call = llvm::dyn_cast<clang::CallExpr>(n)) {
    // Catches a function pointer assigned and called at once, as in `(fp = g)()`.
    reportAssignmentResultUsed(analyzer, call->getCallee(), "callee");
    // Overloaded operators are calls too, so an assignment used as their operand is described as
    // an argument.
    for (const clang::Expr *arg : call->arguments())
      reportAssignmentResultUsed(analyzer, arg, "argument");
  } else if (const auto *thrown = llvm::dyn_cast<clang::CXXThrowExpr>(n)) {
    // A rethrow, `throw;`, has no operand and passes null, which the helper accepts.
    reportAssignmentResultUsed(analyzer, thrown->getSubExpr(), "throw expression");
  } else if (const auto *parenList = llvm::dyn_cast<clang::CXXParenListInitExpr>(n)) {
    for (const clang::Expr *init : parenList->getInitExprs())
      reportAssignmentResultUsed(analyzer, init, "parenthesized list initializer");
  } else if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(n)) {
    // In `x = y = 0` the outer operator gives "right operand to '=' operator", and the message
    // stands at the inner `=`.
    std::string spelling = binary->getOpcodeStr().str();
    reportAssignmentResultUsed(analyzer, binary->getLHS(), "left operand to '" + spelling + "' operator");
    reportAssignmentResultUsed(analyzer, binary->getRHS(), "right operand to '" + spelling + "' operator");
  } else if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(n)) {
    // getIdx picks the index by type, so `i[a]` yields `i` just as `a[i]` does.
    reportAssignmentResultUsed(analyzer, subscript->getIdx(), "array index");
  } else if (const auto *cond = llvm::dyn_cast<clang::AbstractConditionalOperator>(n)) {
    reportAssignmentResultUsed(analyzer, cond->getCond(), "ternary condition");
    reportAssignmentResultUsed(analyzer, cond->getTrueExpr(), "ternary true expression");
    reportAssignmentResultUsed(analyzer, cond->getFalseExpr(), "ternary false expression");
  }
}

// Covers the `T x = value` style. A braced initializer is an InitListExpr, whose elements
// CheckAssignmentResultUsed judges.
void CheckAssignmentResultUsedInInitializer(LintASTAnalyzer &analyzer, const clang::VarDecl *var) {
  if (!var->hasInit() || var->getInitStyle() != clang::VarDecl::CInit)
    return;
  reportAssignmentResultUsed(analyzer, var->getInit(), "initializer");
}

void CheckStringLiteralAssignment(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->isTypeDependent() || op->isValueDependent() || op->getOpcode() != clang::BO_Assign)
    return;
  // The literal is reached through its array-to-pointer conversion; one nested in a larger
  // expression, such as a branch of `?:`, does not match.
  const auto *literal = llvm::dyn_cast<clang::StringLiteral>(ignoreParenImpCasts(op->getRHS()));
  if (!literal)
    return;
  const clang::Expr *lhs = ignoreParenImpCasts(op->getLHS());
  const auto *pointer = lhs->getType().getCanonicalType()->getAs<clang::PointerType>();
  // The canonical type sees through typedefs. A target of type `const char *` ends here, since it
  // cannot be used to write to the literal.
  if (!pointer || !pointer->getPointeeType()->isAnyCharacterType() || pointer->getPointeeType().isConstQualified())
    return;
  // C++ gives string literals const elements, whereas C by default gives them plain `char`;
  // without const elements there is no qualifier being lost and no report.
  const auto *array = literal->getType()->getAsArrayTypeUnsafe();
  if (!array || !array->getElementType().isConstQualified())
    return;
  // The message names its target, so only a variable or a member qualifies; `*pp = "x"` has no
  // declaration to name and is skipped.
  const clang::NamedDecl *target = nullptr;
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(lhs))
    target = member->getMemberDecl();
  else if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(lhs))
    target = ref->getFoundDecl();
  if (!target)
    return;
  analyzer.diag(op->getLHS()->getBeginLoc(), op, diag::assigning_string_literal_not_safe) << target;
}

} // namespace tarvex
