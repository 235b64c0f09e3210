// Implicit conversions that the language inserts: call arguments converted by a prototype
// (917); compound assignments whose computed value is converted back between integer and
// floating types or widened (524 with 9118, 9115, 911); operands of a binary operator
// promoted and converted by the usual arithmetic conversions (912); and, in C++ with the
// flag bo, values converted to bool (909).
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/conversions/ValueGuards.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

bool sameTypeIgnoringQualifiers(clang::QualType a, clang::QualType b) {
  return a.getCanonicalType().getUnqualifiedType() == b.getCanonicalType().getUnqualifiedType();
}

/// The promoted type of an integer type (itself when it is not promotable).
clang::QualType promoted(clang::QualType t, clang::ASTContext &context) {
  return context.isPromotableIntegerType(t) ? context.getPromotedIntegerType(t) : t;
}

/// Reports the conversion of one operand: to a floating type, or of a promoted integer
/// to another integer type.
void reportOperandPromotion(LintASTAnalyzer &analyzer, const clang::Expr *operand, bool isLeft,
                            const clang::Expr *other, clang::QualType converted,
                            const clang::BinaryOperator *op) {
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType original = ignoreParenImpCasts(operand)->getType();
  const char *side = isLeft ? "left" : "right";
  const char *otherSide = isLeft ? "right" : "left";
  // The operand's range is found only for a message: finding the start of a left-operand
  // chain walks the whole chain.
  auto range = [operand] { return clang::CharSourceRange::getTokenRange(operand->getSourceRange()); };
  if (converted->isFloatingType()) {
    if (sameTypeIgnoringQualifiers(original, converted))
      return;
    analyzer.diag(op->getOperatorLoc(), op, diag::usual_arithmetic_conversion_not_both_integral)
        << side << op->getOpcodeStr() << original << converted << otherSide << other->getType()
        << range();
    return;
  }
  if (!original->isIntegerType() || !converted->isIntegerType())
    return;
  clang::QualType p = promoted(original, context);
  clang::QualType q = promoted(ignoreParenImpCasts(other)->getType(), context);
  if (sameTypeIgnoringQualifiers(p, converted))
    return;
  analyzer.diag(op->getOperatorLoc(), op, diag::binary_promotion)
      << side << op->getOpcodeStr() << original << p << converted << otherSide << q << range();
}

} // namespace

void CheckPrototypeCoercion(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const clang::Expr *callee = call->getCallee();
  if (!callee || callee->getType().isNull() || call->getNumArgs() == 0)
    return;
  clang::QualType f = callee->getType().getCanonicalType();
  if (f->isPointerType() || f->isReferenceType())
    f = f->getPointeeType();
  if (!f->getAs<clang::FunctionProtoType>())
    return;
  for (const clang::Expr *argument : call->arguments()) {
    const auto *a = llvm::dyn_cast_or_null<clang::ImplicitCastExpr>(argument);
    if (!a)
      continue;
    if (!isArithmeticConversionKind(a->getCastKind()))
      continue;
    // An enumerator or enumeration value passed for a parameter of its own enumeration.
    const clang::TagDecl *tag = getTagDeclOfExpression(ignoreParenImpCasts(a));
    if (tag && tag == a->getType()->getAsTagDecl())
      continue;
    analyzer.diag(a->getExprLoc(), a, diag::prototype_coercion)
        << a->getSubExpr()->getType() << a->getType();
  }
}

void CheckAssignmentIntegerToFloating(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  const auto *compound = llvm::dyn_cast<clang::CompoundAssignOperator>(op);
  if (!compound || op->isTypeDependent())
    return;
  clang::QualType from = compound->getComputationResultType(), to = op->getType();
  if (from.isNull() || to.isNull() || !from->isScalarType() || !to->isScalarType() ||
      sameTypeIgnoringQualifiers(from, to))
    return;
  clang::Type::ScalarTypeKind source = from->getScalarTypeKind(), target = to->getScalarTypeKind();
  bool integralSource = source == clang::Type::STK_Bool || source == clang::Type::STK_Integral;
  clang::ASTContext &context = *analyzer.astContext;
  clang::SourceLocation loc = op->getBeginLoc();
  if (target == clang::Type::STK_Integral &&
      (integralSource ||
       (source == clang::Type::STK_IntegralComplex &&
        !context.hasSameType(from->castAs<clang::ComplexType>()->getElementType(), to)))) {
    if (!from->isBooleanType() && !to->isBooleanType() &&
        context.getTypeSize(to) > context.getTypeSize(from))
      analyzer.diag(loc, op, diag::implicit_promotion_to_larger_integral) << from << to;
  } else if (target == clang::Type::STK_Floating &&
             (integralSource || source == clang::Type::STK_IntegralComplex)) {
    analyzer.diag(loc, op, diag::implicit_conversion_integer_to_floating);
  } else if (target == clang::Type::STK_Integral &&
             (source == clang::Type::STK_Floating || source == clang::Type::STK_FloatingComplex)) {
    analyzer.diag(loc, op, diag::implicit_truncation) << from << to;
    analyzer.diag(loc, op, diag::implicit_conversion_floating_to_integer);
  }
}

void CheckOperandPromotion(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  switch (op->getOpcode()) {
  case clang::BO_Shl:
  case clang::BO_Shr:
  case clang::BO_LAnd:
  case clang::BO_LOr:
  case clang::BO_Assign:
  case clang::BO_ShlAssign:
  case clang::BO_ShrAssign:
  case clang::BO_Comma:
    return;
  default:
    break;
  }
  if (op->isTypeDependent() || op->isValueDependent())
    return;
  const clang::Expr *left = op->getLHS(), *right = op->getRHS();
  reportOperandPromotion(analyzer, right, false, left, right->getType(), op);
  if (!op->isCompoundAssignmentOp())
    reportOperandPromotion(analyzer, left, true, right, left->getType(), op);
}

void CheckImplicitConversionToBool(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *conv) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus || !conv->getType()->isBooleanType() ||
      currentContext().flag(Flag::bo) < 1)
    return;
  switch (conv->getCastKind()) {
  case clang::CK_MemberPointerToBoolean:
  case clang::CK_PointerToBoolean:
  case clang::CK_IntegralToBoolean:
  case clang::CK_FloatingToBoolean:
    break;
  default:
    return;
  }
  // A conversion that an explicit cast asks for is not implicit to the reader.
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  if (path.size() >= 2 && path.back() == conv &&
      llvm::isa_and_nonnull<clang::ExplicitCastExpr>(path[path.size() - 2]))
    return;
  const clang::Expr *operand = conv->getSubExpr();
  analyzer.diag(operand->getBeginLoc(), conv, diag::implicit_conversion_to_bool) << operand->getType();
}

} // namespace tarvex

// A signed operand that may be negative, converted to an unsigned type by the usual
// arithmetic conversions of an operator (737).
namespace tarvex {

namespace {

void reportPromotionalLossOfSign(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  // The operand's form first: few are converted to another integer type.
  const auto *cast = llvm::dyn_cast_or_null<clang::ImplicitCastExpr>(e);
  if (!cast || cast->getCastKind() != clang::CK_IntegralCast || isDependent(e) || e->getType()->isDependentType() ||
      !e->getType()->isUnsignedIntegerOrEnumerationType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *r = ignoreParenImpCasts(e);
  clang::QualType s = r->getType();
  if (!s->isSignedIntegerOrEnumerationType() || s->isBooleanType() ||
      context.getTypeSize(e->getType()) < context.getTypeSize(s))
    return;
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(r); unary && unary->getOpcode() == clang::UO_Not)
    return;
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(r)) {
    switch (binary->getOpcode()) {
    case clang::BO_Shl: case clang::BO_Shr: case clang::BO_And: case clang::BO_Xor: case clang::BO_Or:
      return;
    default:
      break;
    }
  }
  // A literal converted to an unsigned type folds to an unsigned value: no sign is lost.
  if (llvm::isa<clang::IntegerLiteral>(r))
    return;
  clang::Expr::EvalResult value;
  if (e->EvaluateAsRValue(value, context) && value.Val.isInt() && value.Val.getInt().isUnsigned())
    return;
  // The tests around the operand may show it not negative: `i >= 0 && i < u`.
  if (mayBeNegative(r, context) && !isGuardedNonNegative(analyzer, r))
    analyzer.diag(e->getBeginLoc(), e, diag::promotional_loss_of_sign) << s << e->getType();
}

} // namespace

void CheckPromotionalLossOfSign(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  clang::BinaryOperatorKind code = op->getOpcode();
  if (op->isCompoundAssignmentOp())
    code = clang::BinaryOperator::getOpForCompoundAssignment(code);
  switch (code) {
  case clang::BO_Mul: case clang::BO_Div: case clang::BO_Rem: case clang::BO_Add: case clang::BO_Sub:
  case clang::BO_LT: case clang::BO_GT: case clang::BO_LE: case clang::BO_GE: case clang::BO_EQ:
  case clang::BO_NE: case clang::BO_And: case clang::BO_Xor: case clang::BO_Or:
    break;
  default:
    return;
  }
  reportPromotionalLossOfSign(analyzer, op->getLHS());
  reportPromotionalLossOfSign(analyzer, op->getRHS());
}

void CheckPromotionalLossOfSignInConditional(LintASTAnalyzer &analyzer, const clang::ConditionalOperator *op) {
  reportPromotionalLossOfSign(analyzer, op->getTrueExpr());
  reportPromotionalLossOfSign(analyzer, op->getFalseExpr());
}

} // namespace tarvex
