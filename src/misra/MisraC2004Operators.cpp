// Operators and Boolean values under the C:2004 underlying-type model: Boolean operands where
// none belong and the reverse (9232), bitwise operators on signed underlying types (9233),
// shifts past the operand's size (9234), unary minus on unsigned (9235), assignments inside
// Boolean expressions (9236), values tested for zero implicitly (9224) and switches on
// Boolean conditions (9238). C only.
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/OperandRanges.h"
#include "misra/UnderlyingTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

// The checks in this file call this before doing any work, so the C rules stay silent in a C++
// translation unit.
bool isCpp(LintASTAnalyzer &analyzer) { return analyzer.astContext->getLangOpts().CPlusPlus; }

// Either test is enough on its own. The Boolean decisions of 9232, 9236, 9224 and 9238 all pass
// through here, so a change to this condition moves those messages together.
bool isBooleanOperand(const clang::Expr *e) {
  return isEffectivelyBoolean(e) || isBooleanStrongType(e);
}

// A null type answers false, and callers depend on that: they pass the result of underlyingType in
// without checking it, and CheckMisraC2Rule12_7Binary clears a type to null to exempt an operand.
bool isSignedType(clang::QualType type) {
  return !type.isNull() && type->isSignedIntegerOrEnumerationType();
}

} // namespace

// A message is due when the operator and its operand disagree. `!count` has logicalNot true and
// boolean false, so a Boolean was expected; `-flag` has the reverse, so the Boolean is unexpected.
// `!flag` and `-count` make both values equal and return early.
void CheckMisraC2Rule12_6Unary(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (isCpp(analyzer))
    return;
  bool boolean = isBooleanOperand(op->getSubExpr());
  bool logicalNot = op->getOpcode() == clang::UO_LNot;
  if (logicalNot == boolean)
    return;
  analyzer.diag(op->getOperatorLoc(), op,
                logicalNot ? diag::misra_c2_rule_12_6_expected_boolean
                           : diag::misra_c2_rule_12_6_unexpected_boolean)
      << clang::UnaryOperator::getOpcodeStr(op->getOpcode()) << op->getSourceRange();
}

void CheckMisraC2Rule12_6Binary(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (isCpp(analyzer))
    return;
  clang::BinaryOperatorKind kind = op->getOpcode();
  // Assignment and equality accept Boolean and non-Boolean operands alike, so neither expectation
  // can be applied to them.
  if (kind == clang::BO_Assign || kind == clang::BO_EQ || kind == clang::BO_NE)
    return;
  bool expected = op->isLogicalOp();
  // Each operand is judged alone, so one operator can give two messages. `flag && count` reports
  // only count, while `flag1 + flag2` reports both sides, each with its own highlight.
  for (const clang::Expr *operand : {op->getLHS(), op->getRHS()})
    if (isBooleanOperand(operand) != expected)
      analyzer.diag(op->getOperatorLoc(), op,
                    expected ? diag::misra_c2_rule_12_6_expected_boolean
                             : diag::misra_c2_rule_12_6_unexpected_boolean)
          << op->getOpcodeStr() << operandRange(analyzer, operand);
}

void CheckMisraC2Rule12_7Unary(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  // In Clang UO_Not is the bitwise `~`; the logical `!` is UO_LNot.
  if (isCpp(analyzer) || op->getOpcode() != clang::UO_Not)
    return;
  if (isSignedType(underlyingType(op->getSubExpr(), *analyzer.astContext)))
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_c2_rule_12_7) << "~" << op->getSourceRange();
}

void CheckMisraC2Rule12_7Binary(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (isCpp(analyzer))
    return;
  switch (op->getOpcode()) {
  case clang::BO_Shl: case clang::BO_Shr: case clang::BO_And: case clang::BO_Xor:
  case clang::BO_Or: case clang::BO_ShlAssign: case clang::BO_ShrAssign:
  case clang::BO_AndAssign: case clang::BO_XorAssign: case clang::BO_OrAssign:
    break;
  default:
    return;
  }
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType left = underlyingType(op->getLHS(), context);
  clang::QualType right = underlyingType(op->getRHS(), context);
  // A signed count of `<<` or `>>` is forgiven when it is a constant of zero or more. For `u << 3`
  // the right type is cleared to null, which isSignedType rejects below; `u << -1` and `u << n`
  // with a signed n keep their type and are reported.
  if (op->isShiftOp() && isSignedType(right))
    if (std::optional<llvm::APSInt> value =
            integerConstant(op->getRHS()->IgnoreParenImpCasts(), context))
      if (value->isUnsigned() || !value->isNegative())
        right = clang::QualType();
  for (auto [operand, type] : {std::pair{op->getLHS(), left}, std::pair{op->getRHS(), right}})
    if (isSignedType(type))
      analyzer.diag(operand->getExprLoc(), operand, diag::misra_c2_rule_12_7)
          << op->getOpcodeStr() << operandRange(analyzer, operand);
}

void CheckMisraC2Rule12_8(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (isCpp(analyzer))
    return;
  clang::BinaryOperatorKind kind = op->getOpcode();
  if (kind != clang::BO_Shl && kind != clang::BO_Shr && kind != clang::BO_ShlAssign &&
      kind != clang::BO_ShrAssign)
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType left = underlyingType(op->getLHS(), context);
  // The size query below needs a complete, non-dependent type, so these cases must leave first.
  if (left.isNull() || left->isIncompleteType() || left->isDependentType())
    return;
  std::optional<llvm::APSInt> value = integerConstant(op->getRHS(), context);
  if (!value)
    return;
  bool negative = value->isSigned() && value->isNegative();
  // getZExtValue requires a value that fits in 64 bits, so the active bits must be tested first.
  // With a left underlying type of 8 bits, counts 0 to 7 pass and 8 is reported.
  bool tooLarge = value->getActiveBits() > 64 || value->getZExtValue() >= context.getTypeSize(left);
  if (negative || tooLarge)
    analyzer.diag(op->getRHS()->getBeginLoc(), op->getRHS(), diag::misra_c2_rule_12_8);
}

void CheckMisraC2Rule12_9(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (isCpp(analyzer) || op->getOpcode() != clang::UO_Minus)
    return;
  clang::QualType type = underlyingType(op->getSubExpr(), *analyzer.astContext);
  if (!type.isNull() && type->isUnsignedIntegerOrEnumerationType())
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_c2_rule_12_9);
}

// The search starts at the children of the expression and yields at most one message, placed on
// the assignment found. In `(a = b) && (c = d)` the right operand is searched first, so `c = d` is
// reported.
void CheckMisraC2Rule13_1(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  // Wrappers are judged through the expression they wrap.
  if (isCpp(analyzer) || llvm::isa<clang::ParenExpr, clang::ImplicitCastExpr>(e) ||
      !isBooleanOperand(e))
    return;
  // The first assignment below `e`, searched from its last operand to its first.
  llvm::SmallVector<const clang::Stmt *, 4> children;
  // The child range can hold null entries and can only be walked forwards; the copy drops the
  // nulls and allows the reverse loop.
  for (const clang::Stmt *child : e->children())
    if (child)
      children.push_back(child);
  for (const clang::Stmt *child : llvm::reverse(children))
    if (const clang::BinaryOperator *assignment = analyzer.firstAssignmentIn(child)) {
      analyzer.diag(assignment->getOperatorLoc(), assignment, diag::misra_c2_rule_13_1);
      return;
    }
}

void CheckMisraC2Rule13_2(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (isCpp(analyzer) || (cast->getCastKind() != clang::CK_IntegralToBoolean &&
                          cast->getCastKind() != clang::CK_PointerToBoolean))
    return;
  // Stripping parentheses and implicit casts exposes the value as written, so a Boolean that was
  // first promoted to int is still recognised and not reported.
  const clang::Expr *operand = cast->getSubExpr()->IgnoreParenImpCasts();
  if (isBooleanOperand(operand))
    return;
  analyzer.diag(operand->getExprLoc(), operand, diag::misra_c2_rule_13_2)
      << operand->getSourceRange();
}

// In C the condition of `switch (a == b)` has type int, so its type alone cannot settle the
// question and isBooleanOperand decides.
void CheckMisraC2Rule15_4(LintASTAnalyzer &analyzer, const clang::SwitchStmt *statement) {
  const clang::Expr *condition = statement->getCond();
  if (isCpp(analyzer) || !condition || !isBooleanOperand(condition))
    return;
  analyzer.diag(statement->getSwitchLoc(), statement, diag::misra_c2_rule_15_4);
}

} // namespace tarvex
