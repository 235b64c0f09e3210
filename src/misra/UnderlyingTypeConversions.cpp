// Conversions judged by C++ underlying types: cvalue expressions converted to another
// underlying type (9114, 9116), changes of signedness (9117) and conversions to a smaller
// underlying type (9119, 9120). The conversion-context forms are called by the conversion
// checker; the operand forms by the walk.
#include "misra/UnderlyingTypeConversions.h"

#include "ast/LintASTAnalyzer.h"
#include "checks/conversions/ConversionContext.h"
#include "contexts/LintContextManager.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/UnderlyingTypes.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

bool isCpp(LintASTAnalyzer &analyzer) { return analyzer.astContext->getLangOpts().CPlusPlus; }

// Lets a conversion check leave before it works out underlying types when none of its messages
// could be issued. A dbg_g flag above zero keeps the check running regardless.
bool mayIssue(std::initializer_list<unsigned> numbers) {
  LintContext &context = currentContext();
  return context.flag(Flag::dbg_g) > 0 ||
         canIssueAnyMessage(context, numbers.begin(), static_cast<unsigned>(numbers.size()));
}

// Qualifiers and typedefs do not make a difference: `const int` and `int` are the same type here.
bool sameType(clang::ASTContext &context, clang::QualType a, clang::QualType b) {
  return context.hasSameUnqualifiedType(a, b);
}

// A null node counts as no compound assignment; llvm::isa must not be given null, so the pointer
// is tested first.
bool isCompoundAssignment(const clang::Expr *e) {
  return e && llvm::isa<clang::CompoundAssignOperator>(e);
}

/// 9114 for an integer operand, 9116 for a floating one, nothing otherwise.
unsigned cvalueMessage(const clang::Expr *operand) {
  if (operand->getType()->isIntegerType())
    return diag::misra_cxx_rule_5_0_3_int;
  if (operand->getType()->isFloatingType())
    return diag::misra_cxx_rule_5_0_3_float;
  // Zero stands for no message, so callers must test the result before they pass it to a
  // diagnostic.
  return 0;
}

/// Compound assignments count as their arithmetic operator.
clang::BinaryOperatorKind arithmeticOf(const clang::BinaryOperator *op) {
  return op->isCompoundAssignmentOp()
             ? clang::BinaryOperator::getOpForCompoundAssignment(op->getOpcode())
             : op->getOpcode();
}

// `<<=` and `>>=` count as shifts through arithmeticOf, whereas a plain `=` stays BO_Assign and is
// matched directly.
bool isShiftOrAssign(const clang::BinaryOperator *op) {
  clang::BinaryOperatorKind kind = arithmeticOf(op);
  return kind == clang::BO_Shl || kind == clang::BO_Shr || kind == clang::BO_Assign;
}

/// The underlying types of an operator's operands and of the operation (shifts and plain
/// assignments are not judged); false when one is missing.
struct OperandTypes {
  clang::QualType left, right, operation;
};
// The members of `types` are meaningful only when this returns true; on false they may be unset or
// partly filled. Shifts are left out because their operands are not brought to a common type, and
// dependent expressions because their types are not settled.
bool operandTypes(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op,
                  OperandTypes &types) {
  if (isShiftOrAssign(op) || op->isTypeDependent() || op->isValueDependent())
    return false;
  clang::ASTContext &context = *analyzer.astContext;
  types.left = misraCppUnderlyingType(op->getLHS(), context);
  types.right = misraCppUnderlyingType(op->getRHS(), context);
  types.operation = largerUnderlyingType(op->getLHS(), op->getRHS(), context);
  return !types.left.isNull() && !types.right.isNull() && !types.operation.isNull();
}

} // namespace

void CheckMisraCppRule5_0_3(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (!isCpp(analyzer) || !mayIssue({9114, 9116}))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *source = conversion.source;
  // Compound assignments are left to CheckMisraCppRule5_0_3Operands, which sees both operands and
  // the type of the operation; judging them here too could report one conversion twice.
  if (!source || isCompoundAssignment(conversion.node) || !isCvalueExpression(source, analyzer))
    return;
  // Binding to a reference is judged by the type referred to, so a parameter of type `const int &`
  // compares as int.
  clang::QualType target = conversion.targetType.getNonReferenceType();
  clang::QualType underlying = misraCppUnderlyingType(source, context);
  if (underlying.isNull() || sameType(context, underlying, target))
    return;
  if (unsigned message = cvalueMessage(source))
    analyzer.diagAtLocation(conversion.location(), message)
        << underlying << target << source->getSourceRange();
}

void CheckImplicitSignChange(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (!isCpp(analyzer) || !mayIssue({9117}))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *source = conversion.source;
  // As with the cvalue check, compound assignments belong to the operand form,
  // CheckImplicitSignChangeOperands.
  if (!source || !source->getType()->isIntegerType() || isCompoundAssignment(conversion.node))
    return;
  // The conversion may come without a valid location; the source expression then supplies one.
  clang::SourceLocation where =
      conversion.location().isValid() ? conversion.location() : source->getExprLoc();
  clang::QualType underlying = misraCppUnderlyingType(source, context);
  clang::QualType target = conversion.targetType;
  // The target must be an integer type, since isSignedIntegerType is false for floating types and
  // int to double would otherwise pass for a sign change.
  if (underlying.isNull() || sameType(context, underlying, target) || !target->isIntegerType() ||
      underlying->isSignedIntegerType() == target->isSignedIntegerType())
    return;
  analyzer.diagAtLocation(where, diag::implicit_conversion_changes_sign)
      << underlying << target << source->getSourceRange();
}

// Up to three conversions are judged: the result of a compound assignment back to the left type,
// then the left and the right operand to the type of the operation. For `s += i` with underlying
// types short and int, the operation is int, so int to short is reported by the first test, while
// the right operand already matches and stays silent.
void CheckMisraCppRule5_0_3Operands(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  OperandTypes types;
  if (!isCpp(analyzer) || !operandTypes(analyzer, op, types))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *left = op->getLHS(), *right = op->getRHS();
  clang::QualType e = types.left, f = types.right, g = types.operation;
  // The arguments run from g to e because this is the store back into the left operand. No cvalue
  // test is made, since the converted value is the result of the arithmetic and not an operand as
  // written.
  if (op->isCompoundAssignmentOp() && !sameType(context, e, g))
    if (unsigned message = cvalueMessage(left))
      analyzer.diag(op->getOperatorLoc(), op, message) << g << e << left->getSourceRange();
  if (!sameType(context, e, g) && isCvalueExpression(left, analyzer))
    if (unsigned message = cvalueMessage(left))
      analyzer.diag(op->getOperatorLoc(), op, message) << e << g << left->getSourceRange();
  if (!sameType(context, f, g) && isCvalueExpression(right, analyzer))
    if (unsigned message = cvalueMessage(right))
      analyzer.diag(op->getOperatorLoc(), op, message) << f << g << right->getSourceRange();
}

void CheckImplicitSignChangeOperands(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  OperandTypes types;
  if (!isCpp(analyzer) || !operandTypes(analyzer, op, types))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *left = op->getLHS(), *right = op->getRHS();
  clang::QualType e = types.left, f = types.right, g = types.operation;
  // Each operand is compared with the operation's type, and no cvalue test applies. With a signed
  // int on the left, an unsigned int on the right and an unsigned int operation, only the left
  // operand is reported.
  for (auto [operand, type] : {std::pair{left, e}, std::pair{right, f}})
    if (type->isIntegerType() && !sameType(context, type, g) && g->isIntegerType() &&
        type->isSignedIntegerType() != g->isSignedIntegerType())
      analyzer.diag(op->getOperatorLoc(), op, diag::implicit_conversion_changes_sign)
          << type << g << operand->getSourceRange();
}

void CheckMisraCppRule5_0_6(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (cast->isTypeDependent() || cast->isValueDependent())
    return;
  // The conversion a named cast records below itself is the cast's own.
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  // The walk path ends with the current node, so the entry before it is the parent. In
  // `static_cast<short>(i)` the narrowing sits on an implicit cast directly below the named one;
  // without this exit a deliberate cast would be reported as implicit.
  if (path.size() >= 2 && path.back() == cast && path[path.size() - 2] &&
      llvm::isa<clang::ExplicitCastExpr>(path[path.size() - 2]))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *operand = cast->getSubExpr();
  // The types of the conversion itself rule out most casts before the operand's
  // underlying type is worked out.
  clang::QualType to = cast->getType().getCanonicalType();
  if (to->isPointerType() || to->isRecordType() ||
      operand->getType().getCanonicalType()->isRecordType())
    return;
  bool integer = operand->getType()->isIntegerType();
  // The target can be void or otherwise incomplete, and must be gone before getTypeSize is asked
  // for its size.
  if ((!integer && !operand->getType()->isFloatingType()) || to->isIncompleteType())
    return;
  clang::QualType underlying = misraCppUnderlyingType(operand, context);
  // Only a strictly smaller target counts, measured against the operand's underlying type. An
  // underlying 32 bits converted to 16 is reported; 32-bit int to 32-bit float is not, as the
  // sizes are equal.
  if (underlying.isNull() || context.getTypeSize(cast->getType()) >= context.getTypeSize(underlying))
    return;
  analyzer.diag(cast->getExprLoc(), cast,
                integer ? diag::misra_cxx_rule_5_0_6_int : diag::misra_cxx_rule_5_0_6_float)
      << underlying << cast->getType() << cast->getSourceRange();
}

// Only compound assignments store a result back into an operand, so only they can shrink here. For
// `c += i` with underlying sizes of 8 and 32 bits, d has 8 and g has 32, and the message names the
// conversion from g to d.
void CheckMisraCppRule5_0_6Operands(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!op->isCompoundAssignmentOp() || op->isTypeDependent() || op->isValueDependent())
    return;
  clang::QualType type = op->getType();
  if (!type->isIntegralOrEnumerationType() && !type->isFloatingType())
    return;
  const clang::Expr *left = op->getLHS();
  if (left->getType().getCanonicalType()->isPointerType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType d = misraCppUnderlyingType(left, context);
  clang::QualType g = largerUnderlyingType(left, op->getRHS(), context);
  // Null types must be ruled out before the sizes are read; equal sizes lose no width and pass.
  if (d.isNull() || g.isNull() || context.getTypeSize(d) >= context.getTypeSize(g))
    return;
  // The left operand's type picks the message, and zero remains if it is neither integer nor
  // floating, in which case nothing is issued.
  unsigned message = 0;
  if (left->getType()->isIntegerType())
    message = diag::misra_cxx_rule_5_0_6_int;
  else if (left->getType()->isFloatingType())
    message = diag::misra_cxx_rule_5_0_6_float;
  if (message)
    analyzer.diag(op->getOperatorLoc(), op, message) << g << d << op->getSourceRange();
}

} // namespace tarvex
