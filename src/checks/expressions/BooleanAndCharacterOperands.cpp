// Boolean and plain character operands: where an operator needs a Boolean operand, where
// it does not permit one, and where it does not permit plain character data; GNU statement
// expressions and friend declarations. Operands are judged by their own type before
// promotions (parentheses, implicit conversions and temporaries looked through).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"
#include "checks/expressions/OperandForms.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/UnderlyingTypes.h"
#include "strong/StrongTypeOf.h"
#include "strong/StrongTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

// The operators that accept both Boolean and plain character operands. Compound assignments count
// as well, so `b |= c` passes just as `b = c` does.
bool isAssignmentOrEquality(clang::BinaryOperatorKind op) {
  return op == clang::BO_EQ || op == clang::BO_NE || clang::BinaryOperator::isAssignmentOp(op);
}

// Reports an operand that should be Boolean and is not. CheckNonBooleanOperand is its mirror
// image, with the type test reversed; both stay silent on dependent operands, whose type or value
// is not settled until instantiation.
void CheckBooleanOperand(LintASTAnalyzer &analyzer, const clang::Expr *operand, llvm::StringRef spelling) {
  const clang::Expr *e = stripToValue(operand);
  if (e->isTypeDependent() || e->isValueDependent() || isEffectivelyBooleanType(e->getType()))
    return;
  // The option is suggested only while no Boolean strong type is configured; once there is one,
  // the hint is empty.
  const char *hint = strongTypes().booleanType ? "" : "; the -strong(B,...) option can help provide Boolean-by-enforcement";
  analyzer.diag(analyzer.beginOf(e), e, diag::boolean_expression_needed) << spelling << hint;
}

void CheckNonBooleanOperand(LintASTAnalyzer &analyzer, const clang::Expr *operand, llvm::StringRef spelling) {
  const clang::Expr *e = stripToValue(operand);
  if (e->isTypeDependent() || e->isValueDependent() || !isEffectivelyBooleanType(e->getType()))
    return;
  analyzer.diag(e->getBeginLoc(), e, diag::non_boolean_expression_needed) << spelling;
}

void reportNonCharacterExpression(LintASTAnalyzer &analyzer, const clang::Expr *operand, llvm::StringRef spelling) {
  const clang::Expr *e = stripToValue(operand);
  clang::QualType t = e->getType();
  // An expression may carry no type, and the canonical type of a null QualType must not be asked
  // for.
  if (t.isNull())
    return;
  t = t.getCanonicalType();
  using K = clang::BuiltinType;
  // Clang models plain `char` as Char_S or Char_U depending on its signedness on the target, and
  // `wchar_t` likewise, so both variants are needed. `signed char` and `unsigned char` are
  // separate kinds (SChar, UChar) and pass as small integers.
  if (t->isSpecificBuiltinType(K::Char_S) || t->isSpecificBuiltinType(K::Char_U) ||
      t->isSpecificBuiltinType(K::WChar_S) || t->isSpecificBuiltinType(K::WChar_U))
    analyzer.diag(e->getBeginLoc(), e, diag::non_character_expression_needed) << spelling;
}

} // namespace

// Splits the unary operators by what they need: `!n` with an int `n` is reported for lacking a
// Boolean, and `-b` or `~b` with a bool `b` for having one.
void CheckUnaryOperatorOperands(LintASTAnalyzer &analyzer, const clang::UnaryOperator *e) {
  // Taking an address does not use the operand's value, so an operand of any type is accepted.
  if (e->getOpcode() == clang::UO_AddrOf)
    return;
  llvm::StringRef spelling = clang::UnaryOperator::getOpcodeStr(e->getOpcode());
  if (e->getOpcode() == clang::UO_LNot)
    CheckBooleanOperand(analyzer, e->getSubExpr(), spelling);
  else
    CheckNonBooleanOperand(analyzer, e->getSubExpr(), spelling);
}

// Sorts operators into three groups: `&&` and `||` need Boolean operands, assignment and equality
// take either kind, and the rest must not have Boolean ones. With a bool `b` and an int `n`, `b &&
// n` is reported for `n`, `b == n` not at all, and `b + n` for `b`.
void CheckBinaryOperatorOperands(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (e->isLogicalOp()) {
    CheckBooleanOperand(analyzer, e->getLHS(), e->getOpcodeStr());
    CheckBooleanOperand(analyzer, e->getRHS(), e->getOpcodeStr());
    return;
  }
  if (isAssignmentOrEquality(e->getOpcode()))
    return;
  CheckNonBooleanOperand(analyzer, e->getLHS(), e->getOpcodeStr());
  CheckNonBooleanOperand(analyzer, e->getRHS(), e->getOpcodeStr());
}

// Only the condition is judged; the two results may have any type.
void CheckBooleanExpressionNeeded(LintASTAnalyzer &analyzer, const clang::ConditionalOperator *e) {
  CheckBooleanOperand(analyzer, e->getCond(), "?");
}

void CheckNonCharacterOperandOfUnaryOperator(LintASTAnalyzer &analyzer, const clang::UnaryOperator *e) {
  if (e->getOpcode() != clang::UO_AddrOf)
    reportNonCharacterExpression(analyzer, e->getSubExpr(), clang::UnaryOperator::getOpcodeStr(e->getOpcode()));
}

void CheckNonCharacterOperandOfBinaryOperator(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  // The digit form is a property of the whole operation, so it is tested before the operands are
  // separated and exempts both of them.
  if (isAssignmentOrEquality(e->getOpcode()) || isDigitCharacterForm(e, *analyzer.astContext))
    return;
  // The operands are judged independently: `c + d` with two plain `char` variables gives two
  // messages.
  reportNonCharacterExpression(analyzer, e->getLHS(), e->getOpcodeStr());
  reportNonCharacterExpression(analyzer, e->getRHS(), e->getOpcodeStr());
}

void CheckNonCharacterOperandOfConditional(LintASTAnalyzer &analyzer, const clang::ConditionalOperator *e) {
  reportNonCharacterExpression(analyzer, e->getCond(), "?");
}

void CheckGnuStatementExpression(LintASTAnalyzer &analyzer, const clang::StmtExpr *e) {
  analyzer.diag(e->getLParenLoc(), e, diag::gnu_statement_expression);
}

void CheckFriendDeclared(LintASTAnalyzer &analyzer, const clang::FriendDecl *d) {
  // Friends are reported only outside instantiations, so that one friend declaration in a class
  // template is not repeated for each set of template arguments.
  if (!analyzer.instantiationStack.empty())
    return;
  const auto *owner = llvm::dyn_cast<clang::CXXRecordDecl>(d->getDeclContext());
  if (!owner)
    return;
  // A friend function, as in `friend void f();`, is held as a declaration, while `friend class X;`
  // is held as a type. FriendDecl carries one or the other, hence the two wordings.
  if (const clang::NamedDecl *friendDecl = d->getFriendDecl())
    analyzer.diagAtLocation(d->getFriendLoc(), diag::friend_declared) << "symbol" << friendDecl << owner;
  else if (const clang::TypeSourceInfo *type = d->getFriendType())
    analyzer.diagAtLocation(d->getFriendLoc(), diag::friend_declared) << "type" << type->getType() << owner;
}

} // namespace tarvex

// Boolean operands where a number is expected: relational operators (503), arithmetic
// and bitwise operators (514), and comparisons for equality of Boolean values (731).
namespace tarvex {

namespace {

// The two tests look at different expressions: effective Boolean-ness is judged beneath
// parentheses and implicit conversions, which would otherwise show a promoted int, while the
// strong type is asked of the operand as written.
bool isBooleanOperand(const clang::Expr *e) {
  return isEffectivelyBooleanExpr(ignoreParenImpCasts(e)) || isBooleanStrongType(e);
}

bool isComparisonOrLogical(const clang::Expr *e) {
  e = ignoreParenImpCasts(e);
  // `<=>` is a comparison operator, but its result is an ordering and not a truth value.
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
    return binary->isComparisonOp() ? binary->getOpcode() != clang::BO_Cmp : binary->isLogicalOp();
  const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e);
  return unary && unary->getOpcode() == clang::UO_LNot;
}

} // namespace

// Typical of chained comparisons: in `a < b < c` the left operand of the second `<` is the Boolean
// result of the first.
void CheckBooleanRelational(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!op->isRelationalOp() || op->getOpcode() == clang::BO_Cmp)
    return;
  // A message is issued per Boolean operand, so two of them give two messages at the same
  // operator.
  for (const clang::Expr *operand : {op->getLHS(), op->getRHS()})
    if (isBooleanOperand(operand))
      analyzer.diag(op->getOperatorLoc(), op, diag::boolean_relational) << operand->getSourceRange();
}

void CheckBooleanArithmeticOperand(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->isTypeDependent())
    return;
  // Selects the wording: 1 for bitwise operators, 0 for arithmetic ones.
  int bitwise = 0;
  switch (op->getOpcode()) {
  case clang::BO_And: case clang::BO_Xor: case clang::BO_Or:
  case clang::BO_AndAssign: case clang::BO_XorAssign: case clang::BO_OrAssign:
    bitwise = 1;
    break;
  case clang::BO_Mul: case clang::BO_Div: case clang::BO_Rem: case clang::BO_Add: case clang::BO_Sub:
  case clang::BO_MulAssign: case clang::BO_DivAssign: case clang::BO_RemAssign:
  case clang::BO_AddAssign: case clang::BO_SubAssign:
    break;
  // Shifts, comparisons, logical operators and plain assignment are not judged here.
  default:
    return;
  }
  // For compound assignments the target counts as an operand too, so `flag += 1` is reported for
  // `flag`.
  for (const clang::Expr *operand : {op->getLHS(), op->getRHS()})
    if (isBooleanOperand(operand))
      analyzer.diag(op->getOperatorLoc(), op, diag::boolean_arithbit)
          << bitwise << op->getOpcodeStr() << operand->getSourceRange();
}

// Needs a comparison, logical operator or `!` on at least one side. `(a < b) == (c < d)` gets
// wording 0 for two Booleans, `(a < b) == n` with an int `n` gets wording 1 for one, and `p == q`
// on two bool variables is not reported.
void CheckComparingBooleansForEquality(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!op->isEqualityOp())
    return;
  const clang::Expr *left = op->getLHS(), *right = op->getRHS();
  if (!isComparisonOrLogical(left) && !isComparisonOrLogical(right))
    return;
  bool l = isBooleanOperand(left), r = isBooleanOperand(right);
  // With two Booleans both operands are highlighted; with one, only the Boolean side is.
  if (l && r)
    analyzer.diag(op->getOperatorLoc(), op, diag::comparing_booleans_for_equality)
        << 0 << op->getOpcodeStr() << left->getSourceRange() << right->getSourceRange();
  else if (l || r)
    analyzer.diag(op->getOperatorLoc(), op, diag::comparing_booleans_for_equality)
        << 1 << op->getOpcodeStr() << (l ? left : right)->getSourceRange();
}

} // namespace tarvex
