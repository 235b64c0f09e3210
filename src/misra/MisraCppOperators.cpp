// Dependence on operator precedence (9113), casts of cvalue expressions (9121 to 9125), small unsigned results of ~ and << used
// without a cast back (9126), bitwise operators on signed underlying types (9130) and unary
// minus on unsigned underlying types (9134), under the C++ underlying-type model.
#include "ast/AncestorSearch.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/UnderlyingTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

#include "llvm/ADT/SmallVector.h"

#include <algorithm>
#include <initializer_list>

namespace tarvex {

namespace {

// Inside a template such an expression has no settled type or value yet, so its conversions and
// sizes cannot be judged.
bool isDependentNode(const clang::Expr *e) { return e->isTypeDependent() || e->isValueDependent(); }

/// The conversion a cast performs: a named cast records it on an implicit conversion below.
const clang::CastExpr *performedConversion(const clang::ExplicitCastExpr *cast) {
  // Clang marks `static_cast<int>(d)` for a double d as CK_NoOp and puts CK_FloatingToIntegral on
  // an implicit cast beneath it. Without this step the kind tests in CheckMisraCppRule5_0_7 would
  // miss named casts. A C-style `(int)d` carries the kind itself and is returned unchanged.
  if (cast->getCastKind() == clang::CK_NoOp)
    if (const auto *implicit = llvm::dyn_cast<clang::ImplicitCastExpr>(cast->getSubExpr()))
      return implicit;
  return cast;
}

// Common gate of rules 5_0_7, 5_0_8 and 5_0_9. The cvalue test looks below the conversion that
// does the work, so the implicit cast inside a named cast is not itself taken for the operand.
// Dependence is tested first because the later questions need settled types.
bool isCvalueCast(const clang::ExplicitCastExpr *cast, const LintASTAnalyzer &analyzer) {
  return !isDependentNode(cast) &&
         isCvalueExpression(performedConversion(cast)->getSubExpr(), analyzer);
}

/// unsigned short, unsigned char, and plain char where it is unsigned.
bool isSmallUnsigned(clang::QualType type) {
  return type->isSpecificBuiltinType(clang::BuiltinType::UShort) ||
         type->isSpecificBuiltinType(clang::BuiltinType::UChar) ||
         type->isSpecificBuiltinType(clang::BuiltinType::Char_U);
}

} // namespace

void CheckMisraCppRule5_0_7(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (!isCvalueCast(cast, analyzer))
    return;
  // The kind comes from the conversion that does the work, but the message sits on the cast as
  // written.
  clang::CastKind kind = performedConversion(cast)->getCastKind();
  if (kind == clang::CK_FloatingToIntegral)
    analyzer.diag(cast->getExprLoc(), cast, diag::misra_cxx_rule_5_0_7_float_to_int);
  else if (kind == clang::CK_IntegralToFloating)
    analyzer.diag(cast->getExprLoc(), cast, diag::misra_cxx_rule_5_0_7_int_to_float);
}

void CheckMisraCppRule5_0_8(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  clang::ASTContext &context = *analyzer.astContext;
  // A cast to void has an incomplete type, which offers no size to compare, so it leaves before
  // getTypeSize.
  if (!isCvalueCast(cast, analyzer) || cast->getType()->isIncompleteType())
    return;
  // The cast must be strictly wider than the operand's underlying type: 16 bits cast to 32 is
  // reported, 32 to 32 or 32 to 16 is not. The underlying type, not the cast's target, then
  // selects the integer or floating message.
  clang::QualType underlying = misraCppUnderlyingType(cast->getSubExpr(), context);
  if (underlying.isNull() || underlying->isIncompleteType() ||
      context.getTypeSize(underlying) >= context.getTypeSize(cast->getType()))
    return;
  if (underlying->isIntegerType())
    analyzer.diag(cast->getExprLoc(), cast, diag::misra_cxx_rule_5_0_8_int);
  else if (underlying->isFloatingType())
    analyzer.diag(cast->getExprLoc(), cast, diag::misra_cxx_rule_5_0_8_float);
}

void CheckMisraCppRule5_0_9(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  clang::ASTContext &context = *analyzer.astContext;
  if (!isCvalueCast(cast, analyzer))
    return;
  clang::QualType underlying = misraCppUnderlyingType(cast->getSubExpr(), context);
  // Both integer tests are needed because isSignedIntegerType is also false for floating types;
  // without them a cast from int to double would look like a change of sign.
  if (underlying.isNull() || !underlying->isIntegerType() || !cast->getType()->isIntegerType() ||
      underlying->isSignedIntegerType() == cast->getType()->isSignedIntegerType())
    return;
  analyzer.diag(cast->getExprLoc(), cast, diag::misra_cxx_rule_5_0_9);
}

// Promotion to int leaves high bits that the small type would have dropped. For an unsigned char x
// of 0x0F, `~x` is the int -16, and `~x >> 4` gives -1; cast back first, it is 0xF0, and the shift
// gives 15. Hence a result used inside a larger expression needs an immediate conversion back to
// the small type.
void CheckMisraCppRule5_0_10(LintASTAnalyzer &analyzer, const clang::Expr *node) {
  const clang::Expr *operand = nullptr;
  const char *spelling = nullptr;
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(node)) {
    if (unary->getOpcode() == clang::UO_Not)
      operand = unary->getSubExpr(), spelling = "~";
  } else if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(node)) {
    if (binary->getOpcode() == clang::BO_Shl)
      operand = binary->getLHS(), spelling = "<<";
  }
  if (!operand || isDependentNode(node))
    return;
  // The operand carries an implicit promotion to int, which must be stripped for its small type to
  // show.
  clang::QualType underlying =
      misraCppUnderlyingType(operand->IgnoreParenImpCasts(), *analyzer.astContext);
  if (underlying.isNull() || !isSmallUnsigned(underlying))
    return;
  // The context: the first enclosing expression on the walk's path, through parentheses.
  const clang::Stmt *outer = nullptr;
  // The callback returns true to end the visit at the first ancestor that is not a parenthesis.
  // Implicit casts are not skipped, because they may be the conversion back that is looked for.
  visitWalkAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *) {
    if (llvm::isa<clang::ParenExpr>(parent))
      return false;
    outer = parent;
    return true;
  });
  // When the parent is a statement that is no expression, the result feeds no larger expression
  // and nothing is reported.
  if (!outer || !llvm::isa<clang::Expr>(outer))
    return;
  if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(outer)) {
    clang::QualType to = cast->getType();
    // An unsigned short must return to unsigned short, so a cast to unsigned char does not satisfy
    // it. Unsigned char and an unsigned plain char accept each other.
    bool accepted = underlying->isSpecificBuiltinType(clang::BuiltinType::UShort)
                        ? to->isSpecificBuiltinType(clang::BuiltinType::UShort)
                        : to->isSpecificBuiltinType(clang::BuiltinType::UChar) ||
                              to->isSpecificBuiltinType(clang::BuiltinType::Char_U);
    if (accepted)
      return;
  }
  analyzer.diag(node->getExprLoc(), node, diag::misra_cxx_rule_5_0_10) << spelling << underlying;
}

void CheckMisraCppRule5_0_21(LintASTAnalyzer &analyzer, const clang::Expr *node) {
  if (isDependentNode(node))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  auto isSigned = [&](const clang::Expr *e) {
    clang::QualType type = misraCppUnderlyingType(e, context);
    return !type.isNull() && type->isSignedIntegerOrEnumerationType();
  };
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(node)) {
    if (unary->getOpcode() == clang::UO_Not && isSigned(unary->getSubExpr()))
      analyzer.diag(node->getExprLoc(), node, diag::misra_cxx_rule_5_0_21) << "~";
    return;
  }
  const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(node);
  if (!binary)
    return;
  // Folding `&=` into `&`, `<<=` into `<<` and so on lets one list of five operators cover both
  // forms.
  clang::BinaryOperatorKind kind =
      binary->isCompoundAssignmentOp()
          ? clang::BinaryOperator::getOpForCompoundAssignment(binary->getOpcode())
          : binary->getOpcode();
  if (kind != clang::BO_Shl && kind != clang::BO_Shr && kind != clang::BO_And &&
      kind != clang::BO_Xor && kind != clang::BO_Or)
    return;
  // One message covers the operator even if both operands are signed, whereas
  // CheckMisraC2Rule12_7Binary reports each operand.
  if (isSigned(binary->getLHS()) || isSigned(binary->getRHS()))
    analyzer.diag(node->getExprLoc(), node, diag::misra_cxx_rule_5_0_21) << binary->getOpcodeStr();
}

// For an unsigned short u, the operand of `-u` is already promoted to int and would look signed,
// so the underlying type is tested instead.
void CheckMisraCppRule5_3_2(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (op->getOpcode() != clang::UO_Minus || isDependentNode(op))
    return;
  clang::QualType underlying = misraCppUnderlyingType(op->getSubExpr(), *analyzer.astContext);
  if (!underlying.isNull() && underlying->isUnsignedIntegerOrEnumerationType())
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_cxx_rule_5_3_2);
}

// --- dependence on operator precedence -----------------------------------------------------

namespace {


// Binary opcodes are never negative, so -1 can stand beside them in one list of codes without a
// clash.
constexpr int kConditionalCode = -1;

// Collects the distinct operators of the node and its direct operands, and reports once if there
// is more than one. `a + b + c` yields only the addition and passes; `a + b * c` yields addition
// and multiplication and is reported.
void checkOperands(LintASTAnalyzer &analyzer, const clang::Expr *node, int code,
                   std::initializer_list<const clang::Expr *> operands) {
  // Four inline slots suffice: the node's own code and up to three operands, as in a conditional.
  llvm::SmallVector<int, 4> codes{code};
  for (const clang::Expr *operand : operands) {
    // IgnoreImplicit leaves parentheses in place, and the check relies on it: in `a + (b * c)` the
    // operand is a ParenExpr, neither binary nor conditional, so it adds no code.
    const clang::Expr *inner = operand->IgnoreImplicit();
    int innerCode;
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(inner))
      innerCode = binary->getOpcode();
    else if (llvm::isa<clang::ConditionalOperator>(inner))
      innerCode = kConditionalCode;
    else
      continue;
    if (std::find(codes.begin(), codes.end(), innerCode) == codes.end())
      codes.push_back(innerCode);
  }
  if (codes.size() > 1)
    analyzer.diag(node->getExprLoc(), node, diag::misra_cxx_rule_5_0_2) << analyzer.rangeOf(node);
}

} // namespace

void CheckMisraCppRule5_0_2Binary(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  // Assignments stay out of checkOperands, or even `x = a + b` would count as a mix of two
  // operators.
  if (!op->isAssignmentOp()) {
    checkOperands(analyzer, op, op->getOpcode(), {op->getLHS(), op->getRHS()});
    return;
  }
  // A chained assignment: the right operand is itself an assignment.
  const auto *right = llvm::dyn_cast<clang::BinaryOperator>(op->getRHS()->IgnoreImplicit());
  // `a = b = c` is reported, and so is `a = b += c`, since compound assignments count too. `a = (b
  // = c)` passes because the parentheses hide the inner assignment.
  if (right && right->isAssignmentOp())
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_cxx_rule_5_0_2) << analyzer.rangeOf(right);
}

// `a == b ? c : d` mixes two codes and is reported, while `(a == b) ? c : d` is not. A conditional
// nested directly in another has the same code and adds nothing.
void CheckMisraCppRule5_0_2Conditional(LintASTAnalyzer &analyzer,
                                       const clang::ConditionalOperator *op) {
  checkOperands(analyzer, op, kConditionalCode,
                  {op->getCond(), op->getTrueExpr(), op->getFalseExpr()});
}

} // namespace tarvex
