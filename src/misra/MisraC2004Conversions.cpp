// Conversions under the C:2004 underlying-type model (C only): integral values converted
// implicitly to a narrower or differently signed type or in a forbidden context (9225, 9226),
// floating values likewise (9227, 9228), complex expressions cast wider or across signedness
// (9229, 9230), and small unsigned results of << and ~ not cast back at once (9231).
#include "misra/MisraC2004Conversions.h"

#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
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

constexpr int kEqualSizeAllowed = 5;

bool isCpp(LintASTAnalyzer &analyzer) { return analyzer.astContext->getLangOpts().CPlusPlus; }

bool sameType(clang::ASTContext &context, clang::QualType a, clang::QualType b) {
  return context.hasSameUnqualifiedType(a, b);
}

/// Integer types of one signedness and size, while the interpretation allows them.
bool isEqualSizeExempt(clang::ASTContext &context, clang::QualType u, clang::QualType t) {
  const LintContext &options = currentContext();
  // For example unsigned int and unsigned long where both have 32 bits. The interpretation switch
  // alone is not enough: an sm flag of 1 or more withdraws the exemption.
  return u->isIntegerType() && t->isIntegerType() &&
         u->isSignedIntegerType() == t->isSignedIntegerType() &&
         context.getTypeSize(u) == context.getTypeSize(t) &&
         options.misra.isOn(kEqualSizeAllowed) && options.flag(Flag::sm) < 1;
}

// True for a conversion to a non-integer type, across signedness, or to fewer bits; equal size
// passes. Unsigned 8 to unsigned 16 gives false, signed 16 to unsigned 32 gives true. The source
// must already be known to be an integer type.
bool notWiderSameSign(clang::ASTContext &context, clang::QualType u, clang::QualType t) {
  return !t->isIntegerType() || u->isSignedIntegerType() != t->isSignedIntegerType() ||
         context.getTypeSize(t) < context.getTypeSize(u);
}

} // namespace

// The context, complexity and width tests are independent. A non-constant complex argument
// converted to a narrower type gives three messages for one conversion.
void CheckMisraC2Rule10_1(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  const clang::Expr *e = conversion.source;
  if (isCpp(analyzer) || !e || !e->getType()->isIntegerType())
    return;
  LintContext &options = currentContext();
  // Leaves before the underlying types are computed when neither message can be issued, unless the
  // dbg_g flag is set. A message number added to this function must be added here too, or it is
  // lost whenever these two are off.
  unsigned numbers[] = {9225, 9226};
  if (options.flag(Flag::dbg_g) < 1 && !canIssueAnyMessage(options, numbers, 2))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::SourceLocation where =
      conversion.location().isValid() ? conversion.location() : e->getExprLoc();
  clang::QualType u = underlyingType(e, context);
  if (u.isNull())
    return;
  clang::QualType t = conversion.targetType;
  if (t.getCanonicalType()->isPointerType())
    return;
  // An enumeration target is judged as int, whatever integer type the compiler chose to represent
  // it.
  if (t.getCanonicalType()->isEnumeralType())
    t = context.IntTy;
  if (sameType(context, u, t) || isEqualSizeExempt(context, u, t))
    return;
  // The two types are streamed first, so each use must add the context wording, if its message has
  // one, and then the range.
  auto report = [&](unsigned message) -> LintDiagBuilder {
    return std::move(analyzer.diagAtLocation(where, message) << u << t);
  };
  // Constants may be passed or returned without a context message, but they still reach the
  // complexity and width tests below.
  if (!e->isEvaluatable(context)) {
    if (conversion.contextName == "call")
      report(diag::misra_c2_rule_10_1_bad_context) << "a function argument" << e->getSourceRange();
    else if (conversion.contextName == "return")
      report(diag::misra_c2_rule_10_1_bad_context) << "a return expression" << e->getSourceRange();
  }
  if (isComplexExpression(e, context))
    report(diag::misra_c2_rule_10_1_bad_context) << "a complex expression" << e->getSourceRange();
  if (notWiderSameSign(context, u, t))
    report(diag::misra_c2_rule_10_1_not_wider_same_sign) << e->getSourceRange();
}

// Compares each operand's underlying type with that of the whole operation, so both operands can
// be reported. With an unsigned 32-bit result, a signed 16-bit operand fails on signedness.
void CheckMisraC2Rule10_1Operands(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (isCpp(analyzer))
    return;
  // Compound assignments are reduced to their operator first, so that <<= and >>= are left out
  // below together with << and >>.
  clang::BinaryOperatorKind kind =
      op->isCompoundAssignmentOp()
          ? clang::BinaryOperator::getOpForCompoundAssignment(op->getOpcode())
          : op->getOpcode();
  // The operands of a shift are not brought to a common type, and a plain assignment converts its
  // right side to the left side's type instead of balancing the two.
  if (kind == clang::BO_Shl || kind == clang::BO_Shr || kind == clang::BO_Assign)
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType left = underlyingType(op->getLHS(), context);
  clang::QualType right = underlyingType(op->getRHS(), context);
  clang::QualType result = underlyingType(op, context);
  if (left.isNull() || right.isNull() || result.isNull())
    return;
  for (auto [operand, u] : {std::pair{op->getLHS(), left}, std::pair{op->getRHS(), right}}) {
    // These exemptions precede both tests, so a complex operand that already has the result's type
    // gets no message. An integer operand of a floating result does go on, and fails the width
    // test because the result is no integer type.
    if (!u->isIntegerType() || sameType(context, u, result) ||
        isEqualSizeExempt(context, u, result))
      continue;
    if (notWiderSameSign(context, u, result))
      analyzer.diag(op->getOperatorLoc(), op, diag::misra_c2_rule_10_1_not_wider_same_sign)
          << u << result << operand->getSourceRange();
    if (isComplexExpression(operand, context))
      analyzer.diag(op->getOperatorLoc(), op, diag::misra_c2_rule_10_1_bad_context)
          << u << result << "a complex expression" << operand->getSourceRange();
  }
}

// The floating counterpart of the implicit integer check, run per implicit cast. Its four tests
// are independent, so a complex float argument widened to double still gets the complexity and
// argument messages.
void CheckMisraC2Rule10_2(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (isCpp(analyzer) || cast->getCastKind() == clang::CK_NoOp || cast->isTypeDependent())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // Looks through parentheses and inner implicit casts to the written expression, so that its own
  // underlying type is compared with this cast's target.
  const clang::Expr *e = cast->IgnoreParenImpCasts();
  if (!mayHaveFloatingUnderlyingType(e))
    return;
  clang::QualType u = underlyingType(e, context);
  clang::QualType t = cast->getType().getCanonicalType();
  // The null tests must come first, since types cannot be compared when one is missing.
  if (u.isNull() || t.isNull() || sameType(context, u, t) || !u->isFloatingType())
    return;
  auto report = [&](unsigned message) -> LintDiagBuilder {
    return std::move(analyzer.diag(e->getExprLoc(), e, message) << u << t);
  };
  // Equal size passes: double to float fails with 32 < 64, while double to a 64-bit long double
  // does not.
  if (!t->isFloatingType() || context.getTypeSize(t) < context.getTypeSize(u))
    report(diag::misra_c2_rule_10_2_not_wider) << e->getSourceRange();
  if (isComplexExpression(e, context))
    report(diag::misra_c2_rule_10_2_bad_context) << "a complex expression" << e->getSourceRange();
  if (isCallArgument(cast, analyzer))
    report(diag::misra_c2_rule_10_2_bad_context) << "a function argument" << e->getSourceRange();
  if (isReturnValue(cast, analyzer))
    report(diag::misra_c2_rule_10_2_bad_context) << "a return value" << e->getSourceRange();
}

// A complex integer expression may be cast only to an integer or enumeration type of the same
// signedness that is no wider. From an underlying unsigned 16, a cast to unsigned 8 passes, while
// unsigned 32, signed 16 and floating targets are reported.
void CheckMisraC2Rule10_3(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (isCpp(analyzer) || cast->isTypeDependent())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *e = cast->getSubExpr()->IgnoreImpCasts();
  clang::QualType u = underlyingType(e, context);
  clang::QualType t = cast->getType().getCanonicalType();
  if (u.isNull() || !u->isIntegralOrEnumerationType() || !isComplexExpression(e, context))
    return;
  if (t->isIntegralOrEnumerationType() &&
      t->isSignedIntegerOrEnumerationType() == u->isSignedIntegerOrEnumerationType() &&
      context.getTypeSize(t) <= context.getTypeSize(u))
    return;
  analyzer.diag(e->getExprLoc(), e, diag::misra_c2_rule_10_3) << e->getSourceRange();
}

// Same scheme for floating expressions: a complex float cast to double is reported, a complex
// double cast to float is not, and an integer target is reported whatever its size.
void CheckMisraC2Rule10_4(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (isCpp(analyzer) || cast->isTypeDependent())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *e = cast->getSubExpr()->IgnoreImpCasts();
  clang::QualType u = underlyingType(e, context);
  clang::QualType t = cast->getType().getCanonicalType();
  if (u.isNull() || !u->isFloatingType() || !isComplexExpression(e, context))
    return;
  if (t->isFloatingType() && !t->isIncompleteType() &&
      context.getTypeSize(t) <= context.getTypeSize(u))
    return;
  analyzer.diag(e->getExprLoc(), e, diag::misra_c2_rule_10_4) << e->getSourceRange();
}

namespace {

// The operand is promoted before the operation, so bits above its own width can enter the result.
// For an unsigned char 0x0F and a 32-bit int, ~ gives 0xFFFFFFF0, while casting back at once gives
// 0xF0; a following right shift by 4 would bring the extra bits down.
void checkSmallUnsignedResult(LintASTAnalyzer &analyzer, const clang::Expr *op,
                              const clang::Expr *operand, const char *spelling) {
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType u = underlyingType(operand, context);
  if (u.isNull())
    return;
  // Typedefs are looked through. Plain char is a separate builtin kind, even on targets where it
  // is unsigned, and does not count.
  bool unsignedChar = u->isSpecificBuiltinType(clang::BuiltinType::UChar);
  if (!unsignedChar && !u->isSpecificBuiltinType(clang::BuiltinType::UShort))
    return;
  // Outward through parentheses on the walk's path, then the enclosing cast.
  const clang::Expr *held = op;
  const clang::Stmt *outer = nullptr;
  // Returning false continues outward and true stops. Afterwards held is the outermost
  // parenthesis, or op itself, and outer is the first other ancestor, or null if there is none.
  visitWalkAncestors(analyzer, op, [&](const clang::Stmt *parent, const clang::Stmt *) {
    if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(parent)) {
      held = paren;
      return false;
    }
    outer = parent;
    return true;
  });
  // Implicit casts count as well, so storing ~x directly into a variable of the operand's type is
  // accepted. The cast type must equal the operand's: an unsigned char result cast to unsigned
  // short is still reported.
  if (const auto *cast = llvm::dyn_cast_or_null<clang::CastExpr>(outer))
    if (sameType(context, cast->getType(), u))
      return;
  analyzer.diag(held->getExprLoc(), held, diag::misra_c2_rule_10_5)
      << spelling << (unsignedChar ? "unsigned char" : "unsigned short") << held->getSourceRange();
}

} // namespace

// Only the left operand matters, because its promoted type is the type of the result. The compound
// form <<= has another opcode and is not judged.
void CheckMisraC2Rule10_5Shift(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!isCpp(analyzer) && op->getOpcode() == clang::BO_Shl && !op->isTypeDependent())
    checkSmallUnsignedResult(analyzer, op, op->getLHS(), "<<");
}

void CheckMisraC2Rule10_5Complement(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (!isCpp(analyzer) && op->getOpcode() == clang::UO_Not && !op->isTypeDependent())
    checkSmallUnsignedResult(analyzer, op, op->getSubExpr(), "~");
}

} // namespace tarvex
