// Casts that involve pointers: from or to pointers to incomplete types (9076), integer
// arithmetic combined with a wider pointer after it was computed (679), results of casts
// other than dynamic_cast tested against null (1774), C-style casts that drop const or
// volatile (1773) and casts to the type the operand already has (981).
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/conversions/ValueGuards.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

// A null type gives false, so callers may pass one. Pointers to members are a different kind of
// type and also give false.
bool isPointer(clang::QualType t) { return !t.isNull() && t.getCanonicalType()->isPointerType(); }

// Clang counts void as incomplete, so `void *` gives true here. CheckCastInvolvingIncompleteType
// has to drop void pointers before it asks.
bool hasIncompletePointee(clang::QualType t) {
  return isPointer(t) && t->getPointeeType()->isIncompleteType();
}

/// The explicit cast other than dynamic_cast whose result is tested against null, with
/// pointers on both sides; reported as the cast's own node.
void reportUncheckedPointerCast(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  const auto *cast = llvm::dyn_cast<clang::ExplicitCastExpr>(e);
  if (!cast || llvm::isa<clang::CXXDynamicCastExpr>(cast))
    return;
  clang::QualType from = cast->getSubExpr()->getType();
  // A cast that makes a pointer from an integer, such as `(T *)n`, stops here because its operand
  // is not a pointer.
  if (!isPointer(cast->getType()) || !isPointer(from))
    return;
  analyzer.diag(cast->getExprLoc(), cast, diag::not_dynamic_cast) << from << cast->getType();
}

} // namespace

// Takes implicit casts as well as explicit ones, so converting a pointer to an incomplete type to
// bool in a condition can be reported too.
void CheckCastInvolvingIncompleteType(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  switch (cast->getCastKind()) {
  case clang::CK_BitCast:
  case clang::CK_IntegralToPointer:
  case clang::CK_PointerToIntegral:
  case clang::CK_PointerToBoolean:
    break;
  case clang::CK_NoOp:
    // A no-op conversion counts when it is written as a cast; one that the language inserts
    // changes nothing worth reporting.
    if (llvm::isa<clang::ExplicitCastExpr>(cast))
      break;
    return;
  default:
    return;
  }
  const clang::Expr *operand = cast->getSubExpr();
  if (!operand || isDependent(cast) || isDependent(operand))
    return;
  clang::QualType target = cast->getType(), source = operand->getType();
  if (target.isNull() || source.isNull() || target->isVoidPointerType() ||
      source->isVoidPointerType())
    return;
  bool targetIncomplete = hasIncompletePointee(target);
  // A cast that changes just the qualifiers of the pointee is let through: for an incomplete `S`,
  // `const S *` to `S *` compares `S` with `S`, because the desugared type carries no qualifiers.
  if (targetIncomplete && isPointer(source) &&
      target->getPointeeType()->getUnqualifiedDesugaredType() ==
          source->getPointeeType()->getUnqualifiedDesugaredType())
    return;
  if (targetIncomplete || hasIncompletePointee(source))
    analyzer.diag(cast->getExprLoc(), cast, diag::cast_involving_pointer_to_incomplete_type)
        << source << target;
}

namespace {

/// Whether an operand bounds a mask: a constant that is not negative, or a value of an
/// unsigned type narrower than the operation's (an `unsigned short` page mask).
bool boundsMask(const clang::ASTContext &context, const clang::Expr *operand, clang::QualType operation) {
  operand = operand->IgnoreParens();
  clang::Expr::EvalResult value;
  // The evaluator must not see a value-dependent operand, hence the order of the two tests. The
  // mask 0xFF bounds the result, but -1 does not, as it keeps all the bits of the other operand.
  if (!operand->isValueDependent() && operand->EvaluateAsInt(value, context))
    return !value.Val.getInt().isNegative();
  // The operand has usually been promoted by now, so its own type is looked up beneath the
  // implicit casts. An `unsigned short` in an int operation compares 16 with 32 and bounds the
  // mask.
  clang::QualType own = ignoreParenImpCasts(operand)->getType();
  return own->isUnsignedIntegerType() && context.getIntWidth(own) < context.getIntWidth(operation);
}

/// Whether an integer operation can produce a value its type cannot hold: a product, a
/// sum, a left shift or an unguarded difference, or an operation passing such a value on
/// (a comma's value, a mask that does not bound it, a quotient of it). A comparison or
/// logical operation gives 0 or 1.
bool mayExceedType(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  const clang::ASTContext &context = *analyzer.astContext;
  e = ignoreParenImpCasts(e);
  // Either branch may supply the value, so one suspect branch is enough.
  if (const auto *choice = llvm::dyn_cast<clang::ConditionalOperator>(e))
    return mayExceedType(analyzer, choice->getTrueExpr()) || mayExceedType(analyzer, choice->getFalseExpr());
  const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e);
  // Variables, calls, literals and explicit casts end the recursion here: whatever happened inside
  // them is not traced.
  if (!binary)
    return false;
  const clang::Expr *left = binary->getLHS(), *right = binary->getRHS();
  switch (binary->getOpcode()) {
  // These are suspect by form alone, with no look at the operands' values or ranges: even `n + 1`
  // gives true.
  case clang::BO_Mul: case clang::BO_Add: case clang::BO_Shl:
  case clang::BO_MulAssign: case clang::BO_AddAssign: case clang::BO_SubAssign: case clang::BO_ShlAssign:
    return true;
  case clang::BO_Sub:
    // A difference such as `a - b` is cleared when isGuardedDifference accepts it, given the
    // analyzer for the surrounding code.
    return !isGuardedDifference(analyzer, binary);
  case clang::BO_Comma:
    return mayExceedType(analyzer, right);
  case clang::BO_And:
    // One bounding operand is enough: `(a * b) & 0xFF` gives false at once, while `(a * b) & c`
    // with a plain int `c` goes on to the product and gives true.
    if (boundsMask(context, left, binary->getType()) || boundsMask(context, right, binary->getType()))
      return false;
    return mayExceedType(analyzer, left) || mayExceedType(analyzer, right);
  case clang::BO_Or: case clang::BO_Xor:
    return mayExceedType(analyzer, left) || mayExceedType(analyzer, right);
  case clang::BO_Shr: case clang::BO_Div: case clang::BO_Rem:
    // The left operand supplies the value being reduced: `(a + b) / 2` is suspect because the sum
    // may already have overflowed before the division. The right operand is not searched.
    return mayExceedType(analyzer, left);
  default:
    return false;
  }
}

} // namespace

// Reports `p + i * j` when the product is computed in a type narrower than the pointer, so that it
// may overflow before it is widened to the address.
void CheckPointerArithmeticTruncation(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  // The difference of two pointers has an integer type and leaves here, so exactly one operand is
  // a pointer further down.
  if (isDependent(op) || !isPointer(op->getType()))
    return;
  // Only arithmetic combines an integer with a pointer.
  clang::BinaryOperatorKind combination = op->getOpcode();
  if (combination != clang::BO_Add && combination != clang::BO_Sub && combination != clang::BO_AddAssign &&
      combination != clang::BO_SubAssign)
    return;
  const clang::Expr *pointer = op->getLHS(), *integer = op->getRHS();
  // Addition allows the integer on the left, as in `n + p`; after the swap both orders are treated
  // alike.
  if (!isPointer(pointer->getType()))
    std::swap(pointer, integer);
  if (isDependent(integer) || !integer->getType()->isIntegerType() ||
      integer->isIntegerConstantExpr(*analyzer.astContext))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // With 64-bit pointers a 32-bit int index goes on and a 64-bit one returns. Where int and
  // pointers both have 32 bits, an int index returns as well.
  if (context.getTypeSize(integer->getType()) >= context.getTypeSize(pointer->getType()))
    return;
  const auto *inner = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(integer));
  if (!inner || inner->getOpcode() == clang::BO_Assign || !mayExceedType(analyzer, inner))
    return;
  analyzer.diag(op->getOperatorLoc(), op, diag::pointer_arithmetic_truncation)
      << clang::CharSourceRange::getTokenRange(integer->getSourceRange());
}

void CheckCastResultBooleanTest(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus ||
      cast->getCastKind() != clang::CK_PointerToBoolean)
    return;
  reportUncheckedPointerCast(analyzer, cast->getSubExpr());
}

// Finds the operand compared with a null pointer constant on either side of `==` or `!=`, and
// hands the other one to reportUncheckedPointerCast.
void CheckCastResultNullComparison(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus || !op->isEqualityOp() || isDependent(op))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  auto isNull = [&](const clang::Expr *e) {
    // A value-dependent expression is taken as not null, so a template's undecided constant does
    // not trigger the check.
    return e->isNullPointerConstant(context, clang::Expr::NPC_ValueDependentIsNotNull) !=
           clang::Expr::NPCK_NotNull;
  };
  const clang::Expr *tested;
  if (isNull(op->getLHS()))
    tested = op->getRHS();
  else if (isNull(op->getRHS()))
    tested = op->getLHS();
  else
    return;
  reportUncheckedPointerCast(analyzer, tested->IgnoreParens());
}

void CheckCastAwayQualifier(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (!llvm::isa<clang::CStyleCastExpr>(cast) || cast->isTypeDependent() ||
      !analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  // The written type is needed because a cast to a reference is an lvalue whose expression type no
  // longer shows the reference.
  clang::QualType written = cast->getTypeAsWritten();
  clang::QualType source = cast->getSubExpr()->getType();
  if (written.isNull() || source.isNull())
    return;
  const auto *reference = written->getAs<clang::ReferenceType>();
  clang::QualType a, b;
  // The cases below choose `a`, the type reached through the cast, and `b`, the type reached
  // before it. One level is compared; qualifiers deeper in a pointer chain are not examined.
  if (isPointer(source)) {
    if (isPointer(written)) {
      a = written->getPointeeType();
      b = source->getPointeeType();
    } else if (reference) {
      clang::QualType referenced = reference->getPointeeType();
      // For `(char *&)p` with `p` a `const char *`, the pointees are compared: `a` is `char` and
      // `b` is `const char`, so const is reported. A reference to a non-pointer is compared with
      // the pointer itself.
      a = isPointer(referenced) ? referenced->getPointeeType() : referenced;
      b = isPointer(referenced) ? source->getPointeeType() : source;
    } else {
      return;
    }
  } else if (reference) {
    // For `(int &)c` with `c` a const int, `a` is `int` and `b` is `const int`.
    a = reference->getPointeeType();
    b = source;
  } else {
    return;
  }
  // Const and volatile are tested separately, so a cast that drops both gives two messages.
  if (!isConstQualifiedType(a) && isConstQualifiedType(b))
    analyzer.diag(cast->getExprLoc(), cast, diag::cast_away_cv)
        << "const" << source << cast->getType();
  if (!isVolatileQualifiedType(a) && isVolatileQualifiedType(b))
    analyzer.diag(cast->getExprLoc(), cast, diag::cast_away_cv)
        << "volatile" << source << cast->getType();
}

void CheckRedundantCast(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  // Inside an instantiation a cast to a template parameter may match the operand's type by chance
  // and still be needed for other arguments.
  if (!analyzer.instantiationStack.empty())
    return;
  // The body of a defaulted function is generated, so its casts are not the user's.
  if (const clang::FunctionDecl *f = analyzer.currentFunction(); f && f->isDefaulted())
    return;
  const clang::Expr *operand = cast->getSubExpr();
  if (cast->getCastKind() != clang::CK_NoOp || !operand || isDependent(cast) ||
      getTagDeclOfExpression(operand))
    return;
  clang::QualType type = cast->getType();
  // A cast that yields an lvalue or xvalue and changes constness has an effect, for example in
  // choosing between overloads.
  if (!cast->isPRValue() &&
      isConstQualifiedType(type) != isConstQualifiedType(ignoreParenImpCasts(operand)->getType()))
    return;
  // Adding const to a pointee, as in `(const char *)p`, is also a no-op conversion in Clang, but
  // the type does change.
  if (isPointer(type) && isPointer(operand->getType()) &&
      type.getCanonicalType() != operand->getType().getCanonicalType())
    return;
  // In C++, `static_cast<long>(i)` is a no-op cast above an implicit integral conversion that does
  // the work. Without this test such casts would look redundant. Loading a variable's value is no
  // such conversion and is let through.
  if (const auto *implicit = llvm::dyn_cast<clang::ImplicitCastExpr>(operand))
    if (implicit->getCastKind() != clang::CK_LValueToRValue)
      return;
  if (!analyzer.astContext->getLangOpts().CPlusPlus && type->isBooleanType()) {
    const clang::Expr *b = ignoreParenImpCasts(operand);
    // The value of a comma expression is its right operand, so the search follows that side; `x,
    // (y, z)` takes two steps to reach `z`.
    while (const auto *comma = llvm::dyn_cast<clang::BinaryOperator>(b)) {
      if (comma->getOpcode() != clang::BO_Comma)
        break;
      b = ignoreParenImpCasts(comma->getRHS());
    }
    if (b->getType()->isBooleanType()) {
      if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(b))
        if (unary->getOpcode() == clang::UO_LNot)
          return;
      if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(b))
        if (binary->isComparisonOp() || binary->isLogicalOp())
          return;
    }
  }
  if (type.getCanonicalType()->isRecordType())
    return;
  analyzer.diag(cast->getExprLoc(), cast, diag::redundant_cast) << type;
}

} // namespace tarvex
