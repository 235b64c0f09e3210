// Single expressions: equality tests between floating-point values (9137, 777, 9252),
// unusual arguments of sizeof (866), sizeof and typeid applied to expressions with side
// effects (9006, 9414), an integer written as the base of a subscript (409), and a chain
// of / or - that reads ambiguously without parentheses (834).
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/ExprCXX.h"
#include "llvm/ADT/APFloat.h"

namespace tarvex {

namespace {

// Looks at the operand types after the usual conversions, so `f == 0` with a float f qualifies:
// the 0 is already wrapped in an implicit cast to float. Complex floating types count as floating
// as well.
bool isFloatingEquality(const clang::BinaryOperator *op) {
  return op->isEqualityOp() && op->getLHS()->getType()->isFloatingType() &&
         op->getRHS()->getType()->isFloatingType();
}

// Folds an expression to a constant and accepts only integer or floating results, so callers need
// to tell just those two kinds apart. The dependence test must come first, because clang's
// evaluator cannot work on value-dependent expressions.
bool evaluates(const clang::Expr *e, clang::ASTContext &context, clang::Expr::EvalResult &result) {
  return !isDependent(e) && e->EvaluateAsRValue(result, context) &&
         (result.Val.isInt() || result.Val.isFloat());
}

/// Whether the expression is a constant whose floating value is exact.
bool isExactFloatConstant(const clang::Expr *e, clang::ASTContext &context) {
  // An integer literal is exact in its own type; whether it survives conversion to a floating type
  // is decided in the cast branch below.
  if (llvm::isa<clang::IntegerLiteral>(e))
    return true;
  // `0.5` has a finite binary form and is exact, while `0.1` had to be rounded when it was parsed.
  if (const auto *literal = llvm::dyn_cast<clang::FloatingLiteral>(e))
    return literal->isExact();
  if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(e))
    return isExactFloatConstant(paren->getSubExpr(), context);
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e))
    return (unary->getOpcode() == clang::UO_Plus || unary->getOpcode() == clang::UO_Minus) &&
           isExactFloatConstant(unary->getSubExpr(), context);
  // A throw yields no value, so in `c ? throw 1 : 0.5` the other arm alone decides.
  if (llvm::isa<clang::CXXThrowExpr>(e))
    return true;
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(e))
    return isExactFloatConstant(conditional->getTrueExpr()->IgnoreParenCasts(), context) &&
           isExactFloatConstant(conditional->getFalseExpr()->IgnoreParenCasts(), context);
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    switch (binary->getOpcode()) {
    case clang::BO_Shl: case clang::BO_Shr: case clang::BO_And: case clang::BO_Xor: case clang::BO_Or:
      return isExactFloatConstant(binary->getLHS(), context);
    case clang::BO_Add: case clang::BO_Sub: case clang::BO_Mul: case clang::BO_Div: case clang::BO_Rem:
      break;
    default:
      return false;
    }
    clang::Expr::EvalResult l, r;
    if (!evaluates(binary->getLHS(), context, l) || !evaluates(binary->getRHS(), context, r))
      return false;
    // Arithmetic on two integers gives an integer, so no floating rounding takes place.
    if (l.Val.isInt() && r.Val.isInt())
      return true;
    if (!l.Val.isFloat() || !r.Val.isFloat() || binary->getOpcode() == clang::BO_Rem)
      return false;
    llvm::APFloat value = l.Val.getFloat();
    llvm::APFloat right = r.Val.getFloat();
    // APFloat arithmetic requires both sides to share one format. Each format is a single static
    // object, so comparing addresses is enough.
    if (&value.getSemantics() != &right.getSemantics())
      return false;
    // The operation is repeated on `value` in place, just for its status. `0.5 + 0.25` gives 0.75
    // without rounding and is exact; `1.0 / 3.0` sets the inexact bit and is not.
    llvm::APFloat::opStatus status = llvm::APFloat::opOK;
    switch (binary->getOpcode()) {
    case clang::BO_Add: status = value.add(right, llvm::APFloat::rmNearestTiesToEven); break;
    case clang::BO_Sub: status = value.subtract(right, llvm::APFloat::rmNearestTiesToEven); break;
    case clang::BO_Mul: status = value.multiply(right, llvm::APFloat::rmNearestTiesToEven); break;
    default: status = value.divide(right, llvm::APFloat::rmNearestTiesToEven); break;
    }
    return !(status & llvm::APFloat::opInexact);
  }
  // Covers implicit casts as well as written ones, which is how the 0 in `f == 0` gets here.
  if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(e)) {
    clang::Expr::EvalResult operand;
    if (!evaluates(cast->getSubExpr(), context, operand))
      return false;
    clang::QualType type = cast->getType();
    if (type->isIntegralOrEnumerationType())
      return true;
    // Complex targets are turned away before getFloatTypeSemantics, which accepts only real
    // floating types.
    if (!type->isRealFloatingType() || !isExactFloatConstant(cast->getSubExpr(), context))
      return false;
    const llvm::fltSemantics &semantics = context.getFloatTypeSemantics(type);
    // Converting to a narrower format can drop bits: the double 0.5 fits a float, but 16777217.0
    // needs 25 significant bits where a float has 24.
    if (operand.Val.isFloat()) {
      llvm::APFloat value = operand.Val.getFloat();
      bool lost = false;
      return value.convert(semantics, llvm::APFloat::rmNearestTiesToEven, &lost) == llvm::APFloat::opOK && !lost;
    }
    // The same limit applies to integers: 16777216 converts to float exactly, 16777217 does not.
    // The signedness is passed on so that the top bit is read correctly.
    llvm::APFloat value(semantics);
    const llvm::APSInt &integer = operand.Val.getInt();
    return value.convertFromAPInt(integer, integer.isSigned(), llvm::APFloat::rmNearestTiesToEven) ==
           llvm::APFloat::opOK;
  }
  // Other forms, such as a call or the bare name of a floating constant, are not taken as exact.
  return false;
}

// Clears the dependent effect before the test, so an expression with no other recorded effect
// counts as having none.
bool hasEffect(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  SideEffectSet effects = analyzer.sideEffects().computeSideEffects(e, walkInsideAsm(analyzer));
  setDependentEffect(effects, false);
  return hasSideEffect(effects);
}

} // namespace

void CheckFloatEquality(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (isFloatingEquality(op))
    analyzer.diag(op->getOperatorLoc(), op, diag::float_equality)
        << analyzer.rangeOf(op->getLHS()) << analyzer.rangeOf(op->getRHS());
}

void CheckFloatEqualityTest(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!isFloatingEquality(op))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // Value-dependent operands are excluded before isExactFloatConstant can look into them.
  auto exact = [&](const clang::Expr *e) { return !e->isValueDependent() && isExactFloatConstant(e, context); };
  // One exact side is enough to choose the first message: `x == 0.5` gets it, while `x == 0.1`
  // with a variable x gets the other.
  bool exactOperand = exact(op->getLHS()) || exact(op->getRHS());
  analyzer.diag(op->getOperatorLoc(), op, exactOperand ? diag::float_equality_test_exact : diag::float_equality_test)
      << analyzer.rangeOf(op->getLHS()) << analyzer.rangeOf(op->getRHS());
}

// These operators group to the left, so a chain nests in the left operand: `8 / 4 * 2` is `(8 / 4)
// * 2`, or 4, though it can be read as `8 / (4 * 2)`, or 1. Written parentheses survive
// IgnoreImplicit and stop the match.
void CheckConfusingAssociativity(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  const auto *inner = llvm::dyn_cast<clang::BinaryOperator>(op->getLHS()->IgnoreImplicit());
  if (!inner)
    return;
  clang::BinaryOperatorKind in = inner->getOpcode(), out = op->getOpcode();
  bool confusing = (in == clang::BO_Div && (out == clang::BO_Mul || out == clang::BO_Div)) ||
                   (in == clang::BO_Sub && (out == clang::BO_Add || out == clang::BO_Sub));
  if (confusing)
    analyzer.diag(op->getOperatorLoc(), op, diag::confusing_associativity)
        << inner->getOpcodeStr() << op->getOpcodeStr() << analyzer.rangeOf(inner);
}

void CheckUnusualSizeofArg(LintASTAnalyzer &analyzer, const clang::UnaryExprOrTypeTraitExpr *e) {
  if (e->getKind() != clang::UETT_SizeOf || e->isArgumentType())
    return;
  const clang::Expr *argument = ignoreParenImpCasts(e->getArgumentExpr());
  if (isDependent(argument))
    return;
  if (llvm::isa<clang::StringLiteral, clang::MemberExpr, clang::IntegerLiteral, clang::FloatingLiteral,
                clang::CharacterLiteral, clang::DeclRefExpr, clang::CallExpr>(argument))
    return;
  // An element with constant index 0 or 1 is accepted as a usual argument. The value 0 has no
  // active bits and 1 has one, whereas 2 already has two, so `sizeof(a[2])` is reported, as is a
  // subscript whose index is not constant.
  if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(argument)) {
    clang::Expr::EvalResult index;
    if (!isDependent(subscript->getIdx()) && subscript->getIdx()->EvaluateAsInt(index, *analyzer.astContext) &&
        index.Val.getInt().getActiveBits() <= 1 && !index.Val.getInt().isNegative())
      return;
  }
  // `*p` and unary plus, which applies integer promotion, are accepted; other unary operators fall
  // through to the report.
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(argument))
    if (unary->getOpcode() == clang::UO_Deref || unary->getOpcode() == clang::UO_Plus)
      return;
  analyzer.diag(e->getOperatorLoc(), e, diag::unusual_sizeof_arg);
}

void CheckSizeofWithSideEffects(LintASTAnalyzer &analyzer, const clang::UnaryExprOrTypeTraitExpr *e) {
  if (e->getKind() != clang::UETT_SizeOf || e->isArgumentType())
    return;
  const clang::Expr *argument = e->getArgumentExpr();
  if (argument->isValueDependent())
    return;
  clang::QualType type = argument->getType();
  // A volatile lvalue is passed over without a report, except when its type is a variable length
  // array, because sizeof does evaluate such an operand.
  if (argument->isLValue() && (type.isVolatileQualified() || type.getCanonicalType().isVolatileQualified()) &&
      !type->isVariableArrayType())
    return;
  // After the return above, a volatile variable can reach this point only with a variable length
  // array type; its name alone is then enough for a report.
  bool volatileName = false;
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(argument->IgnoreParens()))
    if (const auto *variable = llvm::dyn_cast<clang::VarDecl>(ref->getDecl()))
      volatileName = variable->getType().isVolatileQualified() ||
                     variable->getType().getCanonicalType().isVolatileQualified();
  if (volatileName || hasEffect(analyzer, argument))
    analyzer.diag(e->getOperatorLoc(), e, diag::sizeof_with_size_effects);
}

void CheckTypeidWithSideEffects(LintASTAnalyzer &analyzer, const clang::CXXTypeidExpr *e) {
  // `typeid(int)` has no operand expression to examine, so this must precede getExprOperand.
  if (e->isTypeOperand() || e->isTypeDependent())
    return;
  if (hasEffect(analyzer, e->getExprOperand()))
    analyzer.diag(e->getBeginLoc(), e, diag::typeid_with_size_effects);
}

void CheckIndexingIntoInteger(LintASTAnalyzer &analyzer, const clang::ArraySubscriptExpr *e) {
  // getLHS gives the operand written before the bracket, whereas getBase would give the pointer
  // whichever side it is on. For `3[a]` this is the 3, so the report is made; for `a[3]` it is the
  // array.
  const clang::Expr *base = ignoreParenImpCasts(e->getLHS());
  if (base->getType()->isIntegerType())
    analyzer.diag(base->getBeginLoc(), e, diag::indexing_into_integer);
}

} // namespace tarvex
