// Explicit casts judged by the sizes involved: a pointer converted to an unrelated pointer
// type (9176), a pointer to a smaller area converted to a pointer to a larger one (826),
// integer arithmetic that may have been truncated before it became a pointer (680), and a
// product or shift of int width converted to a long type after it may have overflowed
// (647).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/BitPrecision.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

/// Strips matching pointer levels and compares the innermost pointees without qualifiers.
bool samePointee(clang::QualType t, clang::QualType s) {
  // References and outer qualifiers go first, so `int *const &` and `int *` enter the loop as the
  // same type.
  t = t.getNonReferenceType().getUnqualifiedType();
  s = s.getNonReferenceType().getUnqualifiedType();
  // One level is taken from both sides at a time, together with its qualifiers: `const char *` and
  // `char *` both end at `char` and match. With `int **` against `int *` the loop stops at `int *`
  // against `int`, which differ.
  while (t.getCanonicalType()->isPointerType() && s.getCanonicalType()->isPointerType()) {
    t = t.getCanonicalType()->getPointeeType().getUnqualifiedType();
    s = s.getCanonicalType()->getPointeeType().getUnqualifiedType();
  }
  return t->getUnqualifiedDesugaredType() == s->getUnqualifiedDesugaredType();
}

// The canonical type sees through typedefs. An enumeration is not a builtin type and gives false,
// whatever its underlying type is.
bool isLongKind(clang::QualType t) {
  const auto *builtin = t.getCanonicalType()->getAs<clang::BuiltinType>();
  if (!builtin)
    return false;
  switch (builtin->getKind()) {
  case clang::BuiltinType::Long: case clang::BuiltinType::ULong:
  case clang::BuiltinType::LongLong: case clang::BuiltinType::ULongLong:
    return true;
  default:
    return false;
  }
}

// Kinds are compared exactly, so signed and unsigned variants must be listed separately: a list
// with `Long` alone does not match `unsigned long`.
bool isBuiltinKind(clang::QualType t, std::initializer_list<clang::BuiltinType::Kind> kinds) {
  const auto *builtin = t.getCanonicalType()->getAs<clang::BuiltinType>();
  if (!builtin)
    return false;
  for (clang::BuiltinType::Kind k : kinds)
    if (builtin->getKind() == k)
      return true;
  return false;
}

// The operand must not be value-dependent, because Clang's evaluator asserts on such expressions.
// isTruncatingArithmetic therefore has to test isDependent before it calls this.
bool evaluatesToConstant(const clang::Expr *e, clang::ASTContext &context) {
  if (llvm::isa<clang::IntegerLiteral>(e->IgnoreParens()))
    return true;
  clang::Expr::EvalResult result;
  return e->EvaluateAsRValue(result, context);
}

// Combines the operator's form with the estimated precision of its value. An operator whose own
// type is floating or long long is judged by its operands instead, through recursion.
bool isTruncatingArithmetic(const clang::Expr *e, clang::ASTContext &context) {
  // Only an operator can be one, of the unary ones a complement: the form is tested before
  // the evaluator is asked.
  const auto *complement = llvm::dyn_cast_or_null<clang::UnaryOperator>(e);
  if ((complement ? complement->getOpcode() != clang::UO_Not : !llvm::isa_and_nonnull<clang::BinaryOperator>(e)) ||
      isDependent(e) || evaluatesToConstant(e, context) || !e->getType().getCanonicalType()->isBuiltinType())
    return false;
  BitPrecision p = expressionPrecision(e, context);
  // Without a known precision there is nothing to compare with a type's width, so the expression
  // is not suspected.
  if (!p.isKnown)
    return false;
  const SizeOptions &sizes = currentContext().sizes;
  // These widths come from the size options of the current context, while the checks further down
  // ask the ASTContext for type sizes.
  uint32_t intBits = uint32_t(sizes.sb * sizes.sc * sizes.si), longBits = uint32_t(sizes.sb * sizes.sc * sizes.sl);
  using K = clang::BuiltinType;
  if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    // Here the operator's own type is not taken as the narrow one; a narrower operation may still
    // sit in either operand, so both are searched.
    clang::QualType type = op->getType();
    if (type->isFloatingType() || isBuiltinKind(type, {K::LongLong, K::ULongLong}))
      return isTruncatingArithmetic(op->getLHS(), context) || isTruncatingArithmetic(op->getRHS(), context);
    switch (op->getOpcode()) {
    case clang::BO_Mul: case clang::BO_Add: case clang::BO_MulAssign: case clang::BO_AddAssign:
      // Reaching the width is enough: with a 32-bit int, an int product estimated at 32 bits is
      // suspect and one estimated at 31 bits is not.
      return p.bitCount >= (isBuiltinKind(type, {K::Long, K::ULong}) ? longBits : intBits);
    case clang::BO_Sub: case clang::BO_SubAssign:
      return mayBeNegative(e, context) && p.bitCount >= (isBuiltinKind(type, {K::Long}) ? longBits : intBits);
    case clang::BO_Shl: case clang::BO_Shr: case clang::BO_ShlAssign: case clang::BO_ShrAssign:
      // A constant shift amount makes the shift suspect whatever its precision; with a variable
      // amount the precision must reach the width of int.
      return evaluatesToConstant(op->getRHS(), context) || p.bitCount >= intBits;
    default:
      return false;
    }
  }
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e))
    return unary->getOpcode() == clang::UO_Not && !isLongKind(e->getType());
  return false;
}

// Cast kinds that CheckMisraCppRule5_2_7 accepts without looking at the pointees, among them
// conversions from derived to base and dynamic_cast.
bool isSkippedKind(clang::CastKind kind) {
  return kind == clang::CK_Dependent || kind == clang::CK_NoOp || kind == clang::CK_DerivedToBase ||
         kind == clang::CK_UncheckedDerivedToBase || kind == clang::CK_Dynamic ||
         kind == clang::CK_FunctionToPointerDecay;
}

} // namespace

void CheckMisraCppRule5_2_7(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (isSkippedKind(cast->getCastKind()))
    return;
  clang::QualType target = cast->getType().getNonReferenceType();
  // The type is taken beneath the implicit casts, so the message names the operand as it stood
  // before they applied.
  clang::QualType source = ignoreParenImpCasts(cast->getSubExpr())->getType().getNonReferenceType();
  if (!target.getCanonicalType()->isPointerType() || !source.getCanonicalType()->isPointerType() ||
      target->isVoidPointerType() || source->isVoidPointerType())
    return;
  // Both are null for pointees that are not classes; such pairs are left to samePointee.
  const clang::CXXRecordDecl *t = target->getPointeeCXXRecordDecl(), *s = source->getPointeeCXXRecordDecl();
  // The definitions are tested before isDerivedFrom, which reads the base classes and needs a
  // complete class. Related classes pass in either direction, so a cast from base to derived is
  // not reported here.
  if (t && s && t->hasDefinition() && s->hasDefinition() &&
      (t == s || t->isDerivedFrom(s) || s->isDerivedFrom(t)))
    return;
  if (samePointee(target, source))
    return;
  analyzer.diag(cast->getExprLoc(), cast, diag::misra_cxx_rule_5_2_7) << source << cast->getType();
}

// Compares the sizes of the two pointees: `char *` to `int *` is reported because 8 bits are fewer
// than 32, while `int *` to `char *` is not.
void CheckPointeeSourceTooSmall(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (isDependent(cast) || llvm::isa<clang::CXXDynamicCastExpr>(cast))
    return;
  clang::QualType target = cast->getType().getCanonicalType();
  clang::QualType source = ignoreParenImpCasts(cast->getSubExpr())->getType().getCanonicalType();
  if (!target->isPointerType() || !source->isPointerType())
    return;
  clang::QualType pt = target->getPointeeType(), ps = source->getPointeeType();
  // This must precede getTypeSize, which needs complete types. Since void counts as incomplete,
  // casts from or to `void *` also end here.
  if (pt->isIncompleteType() || ps->isIncompleteType() || pt->isFunctionType() || ps->isFunctionType() ||
      pt->isDependentType() || ps->isDependentType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  if (context.getTypeSize(ps) >= context.getTypeSize(pt))
    return;
  const clang::CXXRecordDecl *t = target->getPointeeCXXRecordDecl(), *s = source->getPointeeCXXRecordDecl();
  // A derived class is often larger than its base, so a cast down the hierarchy would otherwise be
  // reported for its size alone.
  if (t && s && t->hasDefinition() && s->hasDefinition() && t->isDerivedFrom(s))
    return;
  analyzer.diag(cast->getBeginLoc(), cast, diag::pointee_source_too_small);
}

// Reports a cast to a pointer when two things hold: isTruncatingArithmetic suspects the operand,
// and the pointer is wider than the integer it is made from.
void CheckSuspiciousTruncation(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (isDependent(cast) || !cast->getType().getCanonicalType()->isPointerType())
    return;
  const clang::Expr *operand = ignoreParenImpCasts(cast->getSubExpr());
  // An operand that is itself an explicit cast to an integer type has its conversion spelled out
  // and is left alone.
  if (const auto *inner = llvm::dyn_cast<clang::ExplicitCastExpr>(operand))
    if (inner->getType()->isIntegerType())
      return;
  clang::ASTContext &context = *analyzer.astContext;
  if (!isTruncatingArithmetic(operand, context))
    return;
  // With 32-bit int and 64-bit pointers, `(char *)(a * b)` compares 64 with 32 and is reported if
  // the product was suspect. Where both have 32 bits, widening plays no part and nothing is
  // reported.
  if (context.getTypeSize(cast->getType()) > context.getTypeSize(cast->getSubExpr()->getType()))
    analyzer.diag(cast->getBeginLoc(), cast, diag::suspicious_truncation);
}

void CheckSuspiciousTruncationFromCast(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  clang::ASTContext &context = *analyzer.astContext;
  // As written: in C++ the conversion of a C-style cast may stand in an implicit cast below it.
  const clang::Expr *operand = cast->getSubExprAsWritten();
  if (isDependent(cast) || cast->getType()->isDependentType() || !isLongKind(cast->getType()) ||
      isDependent(operand) || operand->isIntegerConstantExpr(context))
    return;
  BitPrecision known = expressionPrecision(operand, context, false);
  // With no known precision, the full width of the cast's type stands in for it.
  uint64_t w = known.isKnown ? known.bitCount : context.getTypeSize(cast->getType());
  const auto *h = llvm::dyn_cast<clang::BinaryOperator>(operand->IgnoreParens());
  if (!h)
    return;
  uint64_t intW = context.getTypeSize(context.IntTy), longW = context.getTypeSize(context.LongTy);
  using K = clang::BuiltinType;
  clang::QualType type = h->getType();
  bool narrow = isBuiltinKind(type, {K::Bool, K::Char_S, K::Char_U, K::SChar, K::UChar, K::Short, K::UShort,
                                     K::Int, K::UInt, K::WChar_S, K::WChar_U, K::Char8, K::Char16, K::Char32});
  // The shift branch filters by the left operand's type alone. The amount and the width of int are
  // not compared here, unlike in the product branch.
  if (h->getOpcode() == clang::BO_Shl) {
    clang::QualType left = h->getLHS()->getType();
    if (!left.getCanonicalType()->isBuiltinType() || !left->isIntegerType() ||
        isBuiltinKind(left, {K::LongLong, K::ULongLong, K::Int128, K::UInt128}))
      return;
  } else if (h->getOpcode() == clang::BO_Mul) {
    // The product must need more bits than its type has. With 32-bit int, an int product estimated
    // at 40 bits passes because 32 < 40; one estimated at 20 bits fits and returns.
    if (!((intW < w && narrow) || (longW < w && (narrow || isBuiltinKind(type, {K::Long, K::ULong})))))
      return;
  } else {
    return;
  }
  BitPrecision castBits = typePrecision(cast->getType(), context);
  // The cast must offer more bits than the value needs; otherwise widening the operand first would
  // not preserve the value either.
  if (!castBits.isKnown || castBits.bitCount <= w)
    return;
  // Narrows both branches to operations done in int or unsigned int, including those on shorter
  // operands that were promoted to int.
  if (!isBuiltinKind(type, {K::Int, K::UInt}))
    return;
  analyzer.diag(cast->getBeginLoc(), cast, diag::suspicious_truncation_from_cast) << type << cast->getType();
}

} // namespace tarvex
