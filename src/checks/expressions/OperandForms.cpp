// Plain character data (declared `char`, neither signed nor unsigned) used as a number,
// the operands of logical operators that are not primary or postfix expressions, and
// subscripts applied to variables declared without an array type.
#include "checks/expressions/OperandForms.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

// The kind is compared along with the value, so L'0' does not match a request for the Ascii '0'.
bool isCharacterLiteral(const clang::Expr *e, clang::CharacterLiteralKind kind, unsigned value) {
  const auto *literal = llvm::dyn_cast<clang::CharacterLiteral>(stripToValue(e));
  return literal && literal->getKind() == kind && literal->getValue() == value;
}

// Clang represents plain char as Char_S or Char_U, depending on whether the target makes it
// signed. The types signed char and unsigned char have other kinds and do not match.
bool isPlainCharBuiltin(clang::QualType t) {
  return t->isSpecificBuiltinType(clang::BuiltinType::Char_S) ||
         t->isSpecificBuiltinType(clang::BuiltinType::Char_U);
}

bool isWideCharBuiltin(clang::QualType t) {
  return t->isSpecificBuiltinType(clang::BuiltinType::WChar_S) ||
         t->isSpecificBuiltinType(clang::BuiltinType::WChar_U);
}

// Any parenthesised expression counts as primary whatever it contains, so callers must not strip
// parentheses before asking.
bool isPrimaryExpression(const clang::Expr *e) {
  return llvm::isa<clang::StringLiteral, clang::ParenExpr, clang::IntegerLiteral, clang::FloatingLiteral,
                   clang::DeclRefExpr, clang::CXXNullPtrLiteralExpr, clang::CXXBoolLiteralExpr>(e);
}

bool isPostfixExpression(const clang::Expr *e) {
  if (isPrimaryExpression(e))
    return true;
  // The increment in p++ is postfix, while !p and -p are prefix forms and yield false.
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e))
    return u->isPostfix();
  return llvm::isa<clang::MemberExpr, clang::CompoundLiteralExpr, clang::CallExpr, clang::CXXStaticCastExpr,
                   clang::CXXReinterpretCastExpr, clang::CXXDynamicCastExpr, clang::CXXConstCastExpr,
                   clang::CXXAddrspaceCastExpr, clang::CXXFunctionalCastExpr, clang::CXXTypeidExpr,
                   clang::CXXPseudoDestructorExpr, clang::ArraySubscriptExpr>(e);
}

} // namespace

// Peels until a round changes nothing, because the wrappers can nest in any order: removing a
// temporary or a substituted parameter may expose further parentheses or casts. The argument must
// not be null.
const clang::Expr *stripToValue(const clang::Expr *e) {
  while (true) {
    const clang::Expr *next = ignoreParenImpCasts(e);
    if (const auto *m = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(next))
      next = m->getSubExpr();
    else if (const auto *s = llvm::dyn_cast<clang::SubstNonTypeTemplateParmExpr>(next))
      next = s->getReplacement();
    if (next == e)
      return e;
    e = next;
  }
}

// Implicit casts are removed first because arithmetic promotes char to int, which would hide the
// declared type. The literal test is needed as well: in C, 'a' has the type int.
bool isPlainCharacterOperand(const clang::Expr *operand) {
  const clang::Expr *e = operand->IgnoreImpCasts();
  if (isPlainCharBuiltin(e->getType().getCanonicalType()))
    return true;
  const auto *literal = llvm::dyn_cast<clang::CharacterLiteral>(stripToValue(operand));
  return literal && literal->getKind() == clang::CharacterLiteralKind::Ascii;
}

// Recognises the usual idioms for digits: '0' + 5, c - '0', and comparisons of c with '0' or '9'.
// CheckPlainCharMixedWithOther uses it to drop its second diagnostic.
bool isDigitCharacterForm(const clang::BinaryOperator *e, const clang::ASTContext &context) {
  using clang::CharacterLiteralKind;
  clang::BinaryOperatorKind op = e->getOpcode();
  // Operands that depend on template parameters cannot be evaluated yet, so the operator alone
  // decides and the form gets the benefit of the doubt.
  if (e->isTypeDependent() || e->isValueDependent())
    return op == clang::BO_Add || op == clang::BO_Sub || op == clang::BO_LT || op == clang::BO_GT ||
           op == clang::BO_LE || op == clang::BO_GE;
  const clang::Expr *lhs = e->getLHS(), *rhs = e->getRHS();
  switch (op) {
  case clang::BO_Add: {
    // The other addend must be a constant from 0 to 9: '0' + 9 is accepted, whereas '0' + 10 or a
    // variable addend is not.
    auto isDigit = [&](const clang::Expr *x) {
      std::optional<llvm::APSInt> v = x->getIntegerConstantExpr(context);
      return v && !(v->isSigned() && v->isNegative()) && v->getExtValue() <= 9;
    };
    return (isCharacterLiteral(lhs, CharacterLiteralKind::Ascii, '0') && isDigit(rhs)) ||
           (isCharacterLiteral(rhs, CharacterLiteralKind::Ascii, '0') && isDigit(lhs));
  }
  case clang::BO_Sub:
    return isCharacterLiteral(rhs, CharacterLiteralKind::Ascii, '0');
  case clang::BO_LT:
  case clang::BO_GE:
  case clang::BO_GT:
  case clang::BO_LE: {
    // c < '0' and c >= '0' test the lower end of the digits, c > '9' and c <= '9' the upper end.
    // The literal has to be on the right, so '0' <= c is not recognised.
    unsigned digit = (op == clang::BO_LT || op == clang::BO_GE) ? '0' : '9';
    clang::QualType t = ignoreParenImpCasts(lhs)->getType().getCanonicalType();
    if (!llvm::isa<clang::BuiltinType>(t))
      return false;
    if (isPlainCharBuiltin(t))
      return isCharacterLiteral(rhs, CharacterLiteralKind::Ascii, digit);
    // The kind of the literal must follow the type of the left operand: a wchar_t is matched
    // against L'0' or L'9', not against '0' or '9'.
    if (isWideCharBuiltin(t))
      return isCharacterLiteral(rhs, CharacterLiteralKind::Wide, digit);
    return false;
  }
  default:
    return false;
  }
}

void CheckPlainCharMixedWithOther(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (e->isTypeDependent())
    return;
  bool left = isPlainCharacterOperand(e->getLHS()), right = isPlainCharacterOperand(e->getRHS());
  if (!left && !right)
    return;
  clang::BinaryOperatorKind op = e->getOpcode();
  // The two diagnostics are independent. c + 1 gets both, c == 65 just the second, and c - '0'
  // just the first because both sides are plain characters. Equality and assignment are the
  // operators exempt from the first.
  if (op != clang::BO_EQ && op != clang::BO_NE && op != clang::BO_Assign)
    analyzer.diag(e->getOperatorLoc(), e, diag::plain_char_prohibited_operator)
        << e->getOpcodeStr() << (left ? e->getLHS() : e->getRHS())->getSourceRange();
  if (left != right && !isDigitCharacterForm(e, *analyzer.astContext))
    analyzer.diag(e->getOperatorLoc(), e, diag::plain_char_mixed_with_other)
        << e->getLHS()->getSourceRange() << e->getRHS()->getSourceRange();
}

// No operator is exempted here, so each unary expression passed in is reported if its operand is
// plain character data.
void CheckPlainCharProhibitedOperator(LintASTAnalyzer &analyzer, const clang::UnaryOperator *e) {
  if (e->isTypeDependent() || !isPlainCharacterOperand(e->getSubExpr()))
    return;
  analyzer.diag(e->getOperatorLoc(), e, diag::plain_char_prohibited_operator)
      << clang::UnaryOperator::getOpcodeStr(e->getOpcode()) << e->getSubExpr()->getSourceRange();
}

void CheckPlainCharMixedInConditional(LintASTAnalyzer &analyzer, const clang::ConditionalOperator *e) {
  if (e->isTypeDependent())
    return;
  // One plain branch and one other are needed for a report: b ? c : 1 is reported, b ? c : 'x' is
  // not.
  if (isPlainCharacterOperand(e->getTrueExpr()) == isPlainCharacterOperand(e->getFalseExpr()))
    return;
  analyzer.diag(e->getColonLoc(), e, diag::plain_char_mixed_with_other)
      << "?:" << e->getTrueExpr()->getSourceRange() << e->getFalseExpr()->getSourceRange();
}

void CheckLogicalOperatorNonPrimary(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (!e->isLogicalOp())
    return;
  // Implicit casts go but parentheses stay, since a ParenExpr is what makes an operand such as (a
  // == b) primary.
  const clang::Expr *operands[] = {e->getLHS()->IgnoreImpCasts(), e->getRHS()->IgnoreImpCasts()};
  const char *sides[] = {"left", "right"};
  for (int i = 0; i < 2; ++i) {
    const clang::Expr *operand = operands[i];
    const auto *inner = llvm::dyn_cast<clang::BinaryOperator>(operand);
    // A chain of one operator is allowed: in a && b && c the left operand is itself an &&. In a &&
    // b || c the operators differ, so the left operand is reported.
    if ((inner && inner->getOpcode() == e->getOpcode()) || isPrimaryExpression(operand))
      continue;
    analyzer.diag(e->getOperatorLoc(), e, diag::logical_operator_non_primary)
        << sides[i] << e->getOpcodeStr() << operand->getSourceRange();
    // Primary expressions are postfix too, so this second report can only follow the first. s.x &&
    // b gets the first alone; !a && b gets both.
    if (!isPostfixExpression(operand))
      analyzer.diag(e->getOperatorLoc(), e, diag::logical_operator_non_postfix)
          << sides[i] << e->getOpcodeStr() << operand->getSourceRange();
  }
}

void CheckArraySubscriptOnNonarray(LintASTAnalyzer &analyzer, const clang::ArraySubscriptExpr *e) {
  if (e->isTypeDependent())
    return;
  const clang::Expr *base = e->getBase();
  const clang::Expr *stripped = ignoreParenImpCasts(base);
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(stripped);
  const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  // Subscripts on anything but a named variable, such as a member or the result of a call, are
  // outside this check.
  if (!var)
    return;
  const auto *parameter = llvm::dyn_cast<clang::ParmVarDecl>(var);
  // A parameter declared as int a[] is adjusted to int *, so its type would look like a pointer.
  // The original type keeps the array form and exempts it, while int *p is still reported.
  clang::QualType type = parameter ? parameter->getOriginalType() : var->getType();
  if (type.isNull() || type.getCanonicalType()->isArrayType())
    return;
  analyzer.diag(base->getExprLoc(), e, diag::array_subscript_on_nonarray) << var << type << stripped->getSourceRange();
}

} // namespace tarvex
