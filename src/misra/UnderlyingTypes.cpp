/*
 * Works out the type an expression has under two older MISRA models, where promotions do not
 * count, and answers related questions about constness, complexity and parents. `underlyingType`
 * and `misraCppUnderlyingType` go through a per-thread memo to a compute function; for an operator
 * that asks `largerC2004UnderlyingType` or `largerUnderlyingType`, which call the entry points
 * again for the operands. A null type from an operand usually passes up as the answer for the
 * whole operation. The parent predicates share one template, which reads the walk's path when
 * given an analyzer and Clang's parent map otherwise.
 */
#include "misra/UnderlyingTypes.h"

#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/NodeKeyInfo.h"
#include "contexts/LintContextManager.h"
#include "core/MemoizedAnswers.h"
#include "options/LintContext.h"
#include "strong/StrongTypeOf.h"
#include "strong/StrongTypes.h"

#include "clang/AST/ExprCXX.h"
#include "clang/AST/ParentMapContext.h"
#include "clang/Basic/TargetInfo.h"
#include "llvm/ADT/DenseMap.h"

namespace tarvex {

namespace {

// Interpretation switches of the C++ model (see +misra_interpret).
constexpr int kCastIsUnderlying = 2;
constexpr int kConstVariablesNotConstant = 4;

// Promotions appear in the tree as implicit casts, so they have to be removed before the type is
// read: in `c + d` with two `char` operands each side is then seen as `char`, not `int`.
const clang::Expr *strip(const clang::Expr *e) { return e->IgnoreParenImpCasts(); }

// Has to be asked before a constant is evaluated or a size taken, since neither is defined for an
// expression that still depends on a template parameter.
bool isDependentExpr(const clang::Expr *e) { return e->isTypeDependent() || e->isValueDependent(); }

// Compares the canonical type, so a typedef of the builtin type matches too.
bool isBuiltin(clang::QualType type, clang::BuiltinType::Kind kind) {
  const auto *builtin = llvm::dyn_cast<clang::BuiltinType>(type.getCanonicalType());
  return builtin && builtin->getKind() == kind;
}

/// The target's smallest standard integer type of the signedness holding the value; none
/// when it has none.
clang::QualType smallestHolding(const llvm::APSInt &value, bool isSigned,
                                clang::ASTContext &context) {
  // For a signed value the count includes the sign bit: 200 needs 9 bits and so a 16-bit type,
  // while an unsigned 200 needs 8 and fits `unsigned char`.
  unsigned bits = value.isSigned() ? value.getSignificantBits() : value.getActiveBits();
  // An unsigned value placed in a signed type needs room for a sign bit: 200 goes from 8 bits to
  // 9.
  if (isSigned && value.isUnsigned())
    bits += 1;
  const clang::TargetInfo &target = context.getTargetInfo();
  clang::TargetInfo::IntType least = target.getLeastIntTypeByWidth(bits, isSigned);
  // Happens for a value wider than the widest standard integer type, as an `__int128` constant can
  // be.
  if (least == clang::TargetInfo::NoInt)
    return {};
  return context.getIntTypeForBitwidth(target.getTypeWidth(least), isSigned);
}

using UnderlyingTypeMap = llvm::DenseMap<std::pair<const clang::Expr *, unsigned>, clang::QualType,
                                         NodeNumberKeyInfo<clang::Expr>>;

/// The underlying types of the unit's expressions found so far: each operator's depends on
/// its operands', so that without them a chain of n operators costs the square of n at each
/// of its n operators. Keyed by the expression and the interpretation switches in force.
struct UnderlyingTypeMemo {
  // The unit that `types` belongs to; a different number from `unitGeneration` means the entries
  // are stale.
  unsigned generation = ~0u;
  UnderlyingTypeMap types;
};
// One memo for each thread, so lookups need no lock.
thread_local UnderlyingTypeMemo memo;

// Empties the map when the unit changes, because its keys are nodes and its values are types of
// one `ASTContext` and mean nothing in another.
UnderlyingTypeMap &memoOfUnit(const clang::ASTContext &context) {
  if (const unsigned generation = unitGeneration(context); memo.generation != generation) {
    memo.types.clear();
    memo.generation = generation;
  }
  return memo.types;
}

/// `compute` of `e` once per unit and key. `compute` stays within the unit: the memo
/// stays the unit's while it works, and it asks only about operands of `e`.
template <typename Compute>
clang::QualType memoized(const clang::Expr *e, unsigned key, const clang::ASTContext &context,
                         Compute compute) {
  // `compute` comes back here for the operands and adds entries to this same map, so no reference
  // into the `DenseMap` may be held across the call.
  return memoizedIn(memoOfUnit(context), {e, key}, compute);
}

/// The key of the C:2004 model (which reads no option) and the C++ model's switches.
constexpr unsigned kC2004Key = 1u << 31;
// Packs the switches into bits 0 to 2, which cannot meet the C:2004 key in bit 31. With `sm` and
// `kConstVariablesNotConstant` on the key is 1 | 4 = 5. An option newly read by
// `computeMisraCppUnderlyingType` needs a bit here too, or an answer found under one setting would
// be returned under another.
unsigned cppModelKey() {
  const LintContext &options = currentContext();
  return unsigned(options.isOn(Flag::sm)) | unsigned(options.misra.isOn(kCastIsUnderlying)) << 1 |
         unsigned(options.misra.isOn(kConstVariablesNotConstant)) << 2;
}

clang::QualType computeUnderlyingType(const clang::Expr *e, clang::ASTContext &context);
clang::QualType computeMisraCppUnderlyingType(const clang::Expr *e, clang::ASTContext &context);

} // namespace

// --- C:2004 ---------------------------------------------------------------------------------

bool isEffectivelyBoolean(const clang::Expr *e) {
  // Goes by the operator and not by the type: in C a comparison has type `int`, and a plain
  // variable of type `bool` does not count. `<=>` is left out because it yields an ordering, not a
  // truth value.
  const clang::Expr *s = strip(e);
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s))
    return (binary->isComparisonOp() && binary->getOpcode() != clang::BO_Cmp) ||
           binary->isLogicalOp();
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s))
    return unary->getOpcode() == clang::UO_LNot;
  return false;
}

bool isBooleanStrongType(const clang::Expr *e) {
  StrongTypes &registry = strongTypes();
  // Without a declared Boolean strong type nothing can qualify, so the expression's strong type is
  // not looked up.
  if (!registry.booleanType)
    return false;
  StrongType *type = strongTypeOfExpression(e);
  return type && (type == registry.booleanType || isStrongAncestor(registry.booleanType, type));
}

clang::QualType underlyingType(const clang::Expr *e, clang::ASTContext &context) {
  return memoized(e, kC2004Key, context, [&] { return computeUnderlyingType(e, context); });
}

namespace {
clang::QualType computeUnderlyingType(const clang::Expr *e, clang::ASTContext &context) {
  // Recovery expressions of broken code are dependent: they have no underlying type.
  if (isDependentExpr(e) || e->containsErrors())
    return {};
  const clang::Expr *s = strip(e);
  clang::QualType type = s->getType();
  // In C a character literal has type `int`. This has to come before the constant step, which
  // would turn 'a' (97, 8 bits with the sign) into `signed char` instead of plain `char`.
  if (llvm::isa<clang::CharacterLiteral>(s))
    return context.CharTy;
  // Also before the constant step, since `1 < 2` is an integer constant as well and would be given
  // a small integer type.
  if (isEffectivelyBoolean(s))
    return {};
  if (std::optional<llvm::APSInt> value = integerConstant(s, context)) {
    // Only constants of type `int` and `unsigned int` shrink: 300 becomes `short` and 200u
    // `unsigned char`, with the usual type sizes, but 5L stays `long`.
    if (isBuiltin(type, clang::BuiltinType::Int) || isBuiltin(type, clang::BuiltinType::UInt))
      return smallestHolding(*value, type->isSignedIntegerType(), context);
    return type;
  }
  // Takes the type of the stripped operand, not the promoted type of the operation: `-c` with a
  // `char` c gives `char`. A dereference has a type of its own, that of the object pointed to.
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s))
    return unary->getOpcode() == clang::UO_Deref ? type : strip(unary->getSubExpr())->getType();
  // Comparisons and logical operators have already returned above, with no underlying type.
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s))
    return largerC2004UnderlyingType(binary->getLHS(), binary->getRHS(), context);
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(s))
    return largerC2004UnderlyingType(strip(conditional->getTrueExpr()),
                                     strip(conditional->getFalseExpr()), context);
  return type;
}
} // namespace

clang::QualType largerC2004UnderlyingType(const clang::Expr *a, const clang::Expr *b,
                                          clang::ASTContext &context) {
  // Asks through the memo, so a long chain of operators does not compute its inner operands again
  // for each outer operator.
  clang::QualType ua = underlyingType(strip(a), context), ub = underlyingType(strip(b), context);
  if (ua.isNull() || ub.isNull())
    return {};
  if (context.hasSameUnqualifiedType(ua, ub))
    return ua;
  bool ia = ua->isIntegerType(), ib = ub->isIntegerType();
  // Only size decides between two integer types, and on a tie the first operand's type stays:
  // `char` with `short` gives `short` from either side.
  if (ia && ib)
    return context.getTypeSize(ub) > context.getTypeSize(ua) ? ub : ua;
  // A floating type wins over an integer type whatever their sizes: `float` with `long` is
  // `float`.
  if (ua->isFloatingType() && ib)
    return ua;
  if (ia && ub->isFloatingType())
    return ub;
  return {};
}

bool mayHaveFloatingUnderlyingType(const clang::Expr *e) {
  const clang::Expr *s = strip(e);
  const clang::QualType type = s->getType();
  // A cheap screen that lets a caller skip the full computation. True for an operator is only a
  // maybe: `i + j` with two `int` operands passes it as well.
  return (!type.isNull() && type->isFloatingType()) ||
         llvm::isa<clang::UnaryOperator, clang::BinaryOperator, clang::ConditionalOperator>(s);
}

bool isComplexExpression(const clang::Expr *e, clang::ASTContext &context) {
  if (isDependentExpr(e) || e->containsErrors())
    return false;
  const clang::Expr *s = strip(e);
  if (integerConstant(s, context))
    return false;
  // The lvalue test follows the language: the built-in `a = b` and `++a` are lvalues in C++ but
  // not in C, so they count as complex only in C.
  return !s->isLValue() && !llvm::isa<clang::CallExpr>(s);
}

// --- C++:2008 ---------------------------------------------------------------------------------

bool isConstVariableExpression(const clang::Expr *e, clang::ASTContext &context) {
  // Each round replaces `e` by an expression inside it, so the loop ends. Only operators with two
  // candidate operands recurse, through `pairRule`.
  for (;;) {
    if (const auto *call = llvm::dyn_cast<clang::CXXMemberCallExpr>(e)) {
      // A call of a conversion function is judged by the object it converts; any other member call
      // is no const variable.
      if (llvm::isa_and_nonnull<clang::CXXConversionDecl>(call->getMethodDecl())) {
        e = call->getImplicitObjectArgument();
        continue;
      }
      return false;
    }
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
      e = unary->getSubExpr();
      continue;
    }
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
      // An enumerator or a function is named by a `DeclRefExpr` too, but is no variable.
      const auto *var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      if (!var)
        return false;
      const auto *param = llvm::dyn_cast<clang::ParmVarDecl>(var);
      // `hasDefaultArg` is also true while the default argument is still unparsed or
      // uninstantiated, when there is no usable expression yet, so both states are excluded. An
      // `extern const int n;` without an initializer fails the other branch.
      bool initialized = param ? (param->hasDefaultArg() && !param->hasUnparsedDefaultArg() &&
                                  !param->hasUninstantiatedDefaultArg())
                               : var->hasInit();
      if (!initialized)
        return false;
      return var->getType().isConstQualified() ||
             var->getType().getCanonicalType().isConstQualified() ||
             (!param && var->isConstexpr());
    }
    // At least one side must be a const variable, and the other either one too or an integer
    // constant expression. With a const n, `n + 1` qualifies; `1 + 2` does not, nor does `n + m`
    // with an ordinary variable m. The dependence test comes first because a dependent expression
    // cannot be evaluated.
    auto pairRule = [&](const clang::Expr *a, const clang::Expr *b) {
      bool ca = isConstVariableExpression(a, context), cb = isConstVariableExpression(b, context);
      return (ca && cb) || (ca && !isDependentExpr(b) && b->isIntegerConstantExpr(context)) ||
             (cb && !isDependentExpr(a) && a->isIntegerConstantExpr(context));
    };
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
      return pairRule(binary->getLHS(), binary->getRHS());
    // The abstract class also covers the GNU form `a ?: b`, whose true operand is an
    // `OpaqueValueExpr`; the step below follows that to its source.
    if (const auto *conditional = llvm::dyn_cast<clang::AbstractConditionalOperator>(e))
      return pairRule(conditional->getTrueExpr(), conditional->getFalseExpr());
    if (const auto *opaque = llvm::dyn_cast<clang::OpaqueValueExpr>(e)) {
      if (!opaque->getSourceExpr())
        return false;
      e = opaque->getSourceExpr();
      continue;
    }
    // Removes implicit nodes, or else parentheses. If neither changes anything, what is left is
    // something such as a literal, an ordinary call or an explicit cast, and the answer is no.
    const clang::Expr *next = e->IgnoreImplicit();
    if (next == e)
      next = e->IgnoreParens();
    if (next == e)
      return false;
    e = next;
  }
}

clang::QualType misraCppUnderlyingType(const clang::Expr *e, clang::ASTContext &context) {
  return memoized(e, cppModelKey(), context, [&] { return computeMisraCppUnderlyingType(e, context); });
}

namespace {
clang::QualType computeMisraCppUnderlyingType(const clang::Expr *e, clang::ASTContext &context) {
  if (isDependentExpr(e) || e->containsErrors())
    return {};
  const clang::Expr *s = strip(e);
  clang::QualType type = s->getType();
  const LintContext &options = currentContext();
  // When set, a constant is not shrunk to the smallest type holding its value but handled like any
  // other expression below.
  bool constantRuleOff = false;
  // With this switch on and `sm` off, an explicit cast decides the type: `(long)5` stays `long`
  // instead of becoming `signed char`.
  if (!options.isOn(Flag::sm) && options.misra.isOn(kCastIsUnderlying) &&
      llvm::isa<clang::ExplicitCastExpr>(s))
    constantRuleOff = true;
  // With this switch on, `n` declared as `const int n = 5` is `int` rather than `signed char`.
  if (options.misra.isOn(kConstVariablesNotConstant) && isConstVariableExpression(s, context))
    constantRuleOff = true;
  if (!constantRuleOff)
    if (std::optional<llvm::APSInt> value = integerConstant(s, context)) {
      // A scoped enumeration is neither signed nor unsigned to these queries, so a constant of
      // such a type keeps it.
      if (!type->isSignedIntegerType() && !type->isUnsignedIntegerType())
        return type;
      // Constants of every integer width shrink here, unlike in the C:2004 model: 5L becomes
      // `signed char`.
      return smallestHolding(*value, type->isSignedIntegerType(), context);
    }
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s))
    if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(ref->getDecl()))
      if (field->isBitField() && !field->getBitWidth()->isValueDependent()) {
        // Finds a type only for a width that some integer type has exactly: an 8-bit unsigned
        // field gives `unsigned char`, while a 5-bit field gets a null type and falls through to
        // its declared type.
        clang::QualType exact = context.getIntTypeForBitwidth(
            field->getBitWidthValue(context), field->getType()->isSignedIntegerType());
        if (!exact.isNull())
          return exact;
      }
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s)) {
    switch (binary->getOpcode()) {
    // The shift count has no say in the type, however wide it is.
    case clang::BO_Shl:
    case clang::BO_Shr:
      return misraCppUnderlyingType(binary->getLHS(), context);
    case clang::BO_Comma:
      return misraCppUnderlyingType(binary->getRHS(), context);
    case clang::BO_Cmp: case clang::BO_LT: case clang::BO_GT: case clang::BO_LE:
    case clang::BO_GE: case clang::BO_EQ: case clang::BO_NE:
      return context.BoolTy;
    case clang::BO_Sub:
      // The difference of two pointers is an integer, whereas `largerUnderlyingType` would answer
      // with a pointer type.
      if (binary->getLHS()->getType()->isPointerType() &&
          binary->getRHS()->getType()->isPointerType())
        return context.getPointerDiffType();
      return largerUnderlyingType(binary->getLHS(), binary->getRHS(), context);
    default:
      // Compound assignments are included: the result is the object on the left, so the right
      // operand does not matter.
      if (binary->isAssignmentOp())
        return misraCppUnderlyingType(binary->getLHS(), context);
      return largerUnderlyingType(binary->getLHS(), binary->getRHS(), context);
    }
  }
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s)) {
    switch (unary->getOpcode()) {
    // The operand's underlying type is kept, so `-c` with a `char` c is `char` although the
    // expression itself has type `int`.
    case clang::UO_PreInc: case clang::UO_PreDec: case clang::UO_PostInc:
    case clang::UO_PostDec: case clang::UO_Minus: case clang::UO_Not:
      return misraCppUnderlyingType(unary->getSubExpr(), context);
    case clang::UO_LNot:
      return context.BoolTy;
    default:
      return type.getCanonicalType();
    }
  }
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(s))
    return largerUnderlyingType(conditional->getTrueExpr(), conditional->getFalseExpr(), context);
  // Typedefs and qualifiers are dropped so that a `const` variable compares equal to a plain one
  // of the same type.
  return type.getCanonicalType().getUnqualifiedType();
}
} // namespace

clang::QualType largerUnderlyingType(const clang::Expr *a, const clang::Expr *b,
                                     clang::ASTContext &context) {
  if (isDependentExpr(a) || isDependentExpr(b))
    return {};
  a = strip(a);
  b = strip(b);
  clang::QualType ta = a->getType().getCanonicalType().getUnqualifiedType();
  clang::QualType tb = b->getType().getCanonicalType().getUnqualifiedType();
  // Plain `char` is one of two builtin kinds, depending on whether the target makes it signed.
  // `signed char` and `unsigned char` do not match and are compared by size below.
  auto plainChar = [](clang::QualType t) {
    return isBuiltin(t, clang::BuiltinType::Char_S) || isBuiltin(t, clang::BuiltinType::Char_U);
  };
  // From here to the Boolean tests the kind of an operand decides, in this order and before any
  // size: `char` with `long` is `char`, and an enumeration with a pointer is the enumeration.
  if (plainChar(ta)) return ta;
  if (plainChar(tb)) return tb;
  if (ta->isEnumeralType()) return ta;
  if (tb->isEnumeralType()) return tb;
  if (ta->isPointerType()) return ta;
  if (tb->isPointerType()) return tb;
  if (ta->isBooleanType()) return ta;
  if (tb->isBooleanType()) return tb;
  clang::QualType ua = misraCppUnderlyingType(a, context), ub = misraCppUnderlyingType(b, context);
  if (ua.isNull() || ub.isNull())
    return {};
  if (ta->isIntegerType() && tb->isIntegerType()) {
    // Sizes are those of the underlying types, so constants count by value: in `s + 1` with a
    // `short` s, the 1 is `signed char` and the result `short`.
    uint64_t sa = context.getTypeSize(ua), sb = context.getTypeSize(ub);
    if (sa != sb)
      return sa > sb ? ua : ub;
    // At equal size the unsigned type wins from either side: `short` with `unsigned short` gives
    // `unsigned short`.
    if (ua->isUnsignedIntegerType())
      return ua;
    return ub->isUnsignedIntegerType() ? ub : ua;
  }
  // Past this point at least one operand is floating, so when the other is an integer the floating
  // type can be returned without a look at sizes.
  if (!ta->isFloatingType() && !tb->isFloatingType())
    return {};
  if (ta->isIntegerType())
    return tb;
  if (tb->isIntegerType())
    return ta;
  return context.getTypeSize(ta) > context.getTypeSize(tb) ? ta : tb;
}

namespace {
/// The parent of `node` when it is a `T`: read from the walk's path when there is a walk
/// that knows the node, else from any of the node's parents in the parent map.
template <typename T>
const T *parentOfKind(const clang::Stmt *node, clang::ASTContext &context, const LintASTAnalyzer *analyzer) {
  const clang::Stmt *parent = nullptr;
  // If the walk knows the node its answer is final: a parent of another kind gives null, and the
  // parent map is not asked.
  if (analyzer && visitWalkAncestors(*analyzer, node, [&](const clang::Stmt *p, const clang::Stmt *) {
        parent = p;
        return true;
      }))
    return llvm::dyn_cast_or_null<T>(parent);
  // A node can have more than one parent in the map; one of the wanted kind is enough.
  for (const clang::DynTypedNode &p : context.getParents(*node))
    if (const auto *found = p.get<T>())
      return found;
  return nullptr;
}

bool isCallArgument(const clang::Expr *node, clang::ASTContext &context, const LintASTAnalyzer *analyzer) {
  const clang::CallExpr *call = parentOfKind<clang::CallExpr>(node, context, analyzer);
  // The callee is a child of the call as well, so it has to be told apart from the arguments.
  return call && call->getCallee() != node;
}

bool isReturnValue(const clang::Expr *node, clang::ASTContext &context, const LintASTAnalyzer *analyzer) {
  return parentOfKind<clang::ReturnStmt>(node, context, analyzer) != nullptr;
}

// Declared ahead of its definition for the two public overloads below, which differ only in
// whether an analyzer is passed on.
bool isCvalueExpression(const clang::Expr *e, clang::ASTContext &context, const LintASTAnalyzer *analyzer);
} // namespace

const clang::CallExpr *parentCallExpr(const clang::Stmt *node, const LintASTAnalyzer &analyzer) {
  return parentOfKind<clang::CallExpr>(node, *analyzer.astContext, &analyzer);
}

const clang::ReturnStmt *parentReturnStatement(const clang::Stmt *node, const LintASTAnalyzer &analyzer) {
  return parentOfKind<clang::ReturnStmt>(node, *analyzer.astContext, &analyzer);
}

bool isCallArgument(const clang::Expr *node, const LintASTAnalyzer &analyzer) {
  return isCallArgument(node, *analyzer.astContext, &analyzer);
}

bool isReturnValue(const clang::Expr *node, const LintASTAnalyzer &analyzer) {
  return isReturnValue(node, *analyzer.astContext, &analyzer);
}

bool isCvalueExpression(const clang::Expr *e, clang::ASTContext &context) {
  // With no analyzer the parent comes from Clang's parent map, which is built on first use by a
  // traversal of the tree, so the other overload is the cheaper one during a walk.
  return isCvalueExpression(e, context, nullptr);
}

bool isCvalueExpression(const clang::Expr *e, const LintASTAnalyzer &analyzer) {
  return isCvalueExpression(e, *analyzer.astContext, &analyzer);
}

namespace {
bool isCvalueExpression(const clang::Expr *e, clang::ASTContext &context, const LintASTAnalyzer *analyzer) {
  if (isDependentExpr(e) || e->containsErrors())
    return false;
  const clang::Expr *s = strip(e);
  // Constants are ruled out before the operators, so `-1` and `2 + 3` are not cvalues.
  if (integerConstant(s, context))
    return false;
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s)) {
    switch (unary->getOpcode()) {
    case clang::UO_PreInc: case clang::UO_PreDec: case clang::UO_PostInc:
    case clang::UO_PostDec: case clang::UO_Minus: case clang::UO_Not: case clang::UO_LNot:
      return true;
    // Other unary operators, such as `*p` and `&x`, are no operation in this sense; only their
    // parent can still make them cvalues.
    default:
      break;
    }
  }
  // `.*` and `->*` select a member instead of computing a value, so they go on to the parent test.
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s))
    if (!binary->isPtrMemOp())
      return true;
  if (llvm::isa<clang::ConditionalOperator>(s))
    return true;
  return isReturnValue(s, context, analyzer) || isCallArgument(s, context, analyzer);
}
} // namespace

} // namespace tarvex
