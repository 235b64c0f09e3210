#include "checks/conversions/ValueGuards.h"

#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "core/StatementComparison.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"

namespace tarvex {

namespace {

bool leavesBlock(const clang::Stmt *s) {
  if (const auto *block = llvm::dyn_cast_or_null<clang::CompoundStmt>(s))
    s = block->body_empty() ? nullptr : block->body_back();
  return llvm::isa_and_nonnull<clang::ReturnStmt, clang::BreakStmt, clang::ContinueStmt, clang::GotoStmt>(s);
}

/// A relational comparison seen from `holds`: its operands and the operator that holds.
struct Comparison {
  const clang::Expr *left = nullptr, *right = nullptr;
  clang::BinaryOperatorKind kind = clang::BO_LT;
};

bool comparisonOf(const clang::Expr *condition, bool holds, Comparison &out) {
  condition = ignoreParenImpCasts(condition);
  if (const auto *negation = llvm::dyn_cast<clang::UnaryOperator>(condition);
      negation && negation->getOpcode() == clang::UO_LNot)
    return comparisonOf(negation->getSubExpr(), !holds, out);
  const auto *compare = llvm::dyn_cast<clang::BinaryOperator>(condition);
  if (!compare || !compare->isRelationalOp())
    return false;
  out.left = ignoreParenImpCasts(compare->getLHS());
  out.right = ignoreParenImpCasts(compare->getRHS());
  out.kind = holds ? compare->getOpcode() : clang::BinaryOperator::negateComparisonOp(compare->getOpcode());
  return true;
}

/// Whether a condition's conjuncts (when it holds) or disjuncts (when it fails) show the fact.
bool anyPart(const clang::Expr *condition, bool holds, ConditionFact fact) {
  condition = ignoreParenImpCasts(condition);
  if (const auto *logical = llvm::dyn_cast<clang::BinaryOperator>(condition)) {
    if ((holds && logical->getOpcode() == clang::BO_LAnd) || (!holds && logical->getOpcode() == clang::BO_LOr))
      return anyPart(logical->getLHS(), holds, fact) || anyPart(logical->getRHS(), holds, fact);
  }
  return fact(condition, holds);
}

/// Whether a `break` ends the loop whose body is `s` (one inside an inner loop or switch
/// ends that one), or a `goto` leaves it.
bool mayLeaveLoopBody(const clang::Stmt *s) {
  if (!s)
    return false;
  if (llvm::isa<clang::BreakStmt, clang::GotoStmt, clang::IndirectGotoStmt>(s))
    return true;
  for (const clang::Stmt *child : s->children()) {
    if (!child)
      continue;
    if (llvm::isa<clang::WhileStmt, clang::DoStmt, clang::ForStmt, clang::SwitchStmt, clang::CXXForRangeStmt>(child)) {
      // Only a goto leaves the enclosing loop from there.
      struct Gotos {
        static bool in(const clang::Stmt *t) {
          if (!t)
            return false;
          if (llvm::isa<clang::GotoStmt, clang::IndirectGotoStmt>(t))
            return true;
          for (const clang::Stmt *c : t->children())
            if (in(c))
              return true;
          return false;
        }
      };
      if (Gotos::in(child))
        return true;
      continue;
    }
    if (mayLeaveLoopBody(child))
      return true;
  }
  return false;
}

const clang::ValueDecl *variableOf(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(e));
  return ref ? ref->getDecl() : nullptr;
}

} // namespace

bool isGuardedBy(const LintASTAnalyzer &analyzer, const clang::Expr *node, ConditionFact fact) {
  bool guarded = false;
  visitWalkAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *child) {
    if (const auto *branch = llvm::dyn_cast<clang::IfStmt>(parent)) {
      if (child != branch->getCond() && branch->getCond())
        guarded = anyPart(branch->getCond(), child == branch->getThen(), fact);
    } else if (const auto *choice = llvm::dyn_cast<clang::ConditionalOperator>(parent)) {
      if (child != choice->getCond())
        guarded = anyPart(choice->getCond(), child == choice->getTrueExpr(), fact);
    } else if (const auto *logical = llvm::dyn_cast<clang::BinaryOperator>(parent);
               logical && logical->isLogicalOp() && child == logical->getRHS()) {
      guarded = anyPart(logical->getLHS(), logical->getOpcode() == clang::BO_LAnd, fact);
    } else if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(parent)) {
      for (const clang::Stmt *earlier : block->body()) {
        if (earlier == child)
          break;
        const auto *test = llvm::dyn_cast<clang::IfStmt>(earlier);
        if (test && test->getCond() && !test->getElse() && leavesBlock(test->getThen()) &&
            anyPart(test->getCond(), false, fact))
          guarded = true;
        // After a loop that only its condition ends, the condition has failed.
        const auto *loop = llvm::dyn_cast<clang::WhileStmt>(earlier);
        if (loop && loop->getCond() && !loop->getConditionVariable() &&
            !mayLeaveLoopBody(loop->getBody()) && anyPart(loop->getCond(), false, fact))
          guarded = true;
      }
    }
    return guarded;
  }, /*throughLocalDeclarations=*/true);
  return guarded;
}

namespace {

/// Whether the tests around `e` show it not negative: `e >= k`, `e > k` with k not
/// negative (or `k <= e`, `k < e`); for a negation `-v`, `v < k` or `v <= k` with k not
/// positive (or `k > v`, `k >= v`).
bool isTestedNonNegative(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  const clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *operand = ignoreParenImpCasts(e);
  bool negated = false;
  if (const auto *minus = llvm::dyn_cast<clang::UnaryOperator>(operand); minus && minus->getOpcode() == clang::UO_Minus) {
    operand = ignoreParenImpCasts(minus->getSubExpr());
    negated = true;
  }
  // Whether `x` is a constant on the side of zero the test needs: not negative, or for a
  // negation not positive.
  auto isBound = [&](const clang::Expr *x) {
    clang::Expr::EvalResult value;
    if (x->isValueDependent() || !x->EvaluateAsInt(value, context))
      return false;
    const llvm::APSInt &k = value.Val.getInt();
    return negated ? !k.isStrictlyPositive() : !k.isNegative();
  };
  return isGuardedBy(analyzer, e, [&](const clang::Expr *condition, bool holds) {
    Comparison c;
    if (!comparisonOf(condition, holds, c))
      return false;
    clang::BinaryOperatorKind below = negated ? clang::BO_LE : clang::BO_GE, under = negated ? clang::BO_LT : clang::BO_GT;
    if (isSameStatement(context, c.left, operand, false) && isBound(c.right))
      return c.kind == below || c.kind == under;
    if (isSameStatement(context, c.right, operand, false) && isBound(c.left))
      return c.kind == clang::BinaryOperator::reverseComparisonOp(below) ||
             c.kind == clang::BinaryOperator::reverseComparisonOp(under);
    return false;
  });
}

/// The tests above, or for a difference `a - b` of two variables `a >= b` (`a > b`, or the
/// failure of `a < b`).
bool isShownNonNegative(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  if (isTestedNonNegative(analyzer, e))
    return true;
  const auto *difference = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(e));
  return difference && difference->getOpcode() == clang::BO_Sub && isGuardedDifference(analyzer, difference);
}

} // namespace

bool isGuardedNonNegative(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  // A choice is not negative when each of its arms that may be is shown not to be, by the
  // condition that selects it or by the tests around the choice: `x >= 0 ? x : 0`,
  // `x < 0 ? -x : x`, `a > b ? a - b : b - a`. Only the choice's own arms are looked at.
  if (const auto *choice = llvm::dyn_cast<clang::ConditionalOperator>(ignoreParenImpCasts(e))) {
    auto shown = [&](const clang::Expr *arm) {
      return !mayBeNegative(arm, *analyzer.astContext) || isShownNonNegative(analyzer, arm);
    };
    return shown(choice->getTrueExpr()) && shown(choice->getFalseExpr());
  }
  return isShownNonNegative(analyzer, e);
}

bool isGuardedDifference(const LintASTAnalyzer &analyzer, const clang::BinaryOperator *difference) {
  const clang::ValueDecl *a = variableOf(difference->getLHS()), *b = variableOf(difference->getRHS());
  if (!a || !b || a == b)
    return false;
  return isGuardedBy(analyzer, difference, [&](const clang::Expr *condition, bool holds) {
    Comparison c;
    if (!comparisonOf(condition, holds, c))
      return false;
    const clang::ValueDecl *left = variableOf(c.left), *right = variableOf(c.right);
    if (left == a && right == b)
      return c.kind == clang::BO_GE || c.kind == clang::BO_GT;
    if (left == b && right == a)
      return c.kind == clang::BO_LE || c.kind == clang::BO_LT;
    return false;
  });
}

namespace {

std::optional<uint64_t> checkedSum(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return std::nullopt;
  return r;
}

std::optional<uint64_t> checkedProduct(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_mul_overflow(a, b, &r))
    return std::nullopt;
  return r;
}

/// All bits up to the highest bit of `v`.
uint64_t bitsUpTo(uint64_t v) {
  uint64_t r = v;
  for (unsigned shift = 1; shift < 64; shift <<= 1)
    r |= r >> shift;
  return r;
}

struct UpperBound {
  const LintASTAnalyzer &analyzer;
  const clang::ASTContext &context;
  const clang::Expr *root; // the tests above it hold for all of its parts

  std::optional<uint64_t> constant(const clang::Expr *e) const {
    clang::Expr::EvalResult value;
    if (e->isValueDependent() || !e->EvaluateAsInt(value, context))
      return std::nullopt;
    const llvm::APSInt &v = value.Val.getInt();
    if (v.isNegative() || v.getActiveBits() > 64)
      return std::nullopt;
    return v.getZExtValue();
  }

  /// The bound of an unsigned variable: its type's largest value, or less where a test shows it.
  std::optional<uint64_t> variable(const clang::ValueDecl *v) const {
    clang::QualType type = v->getType();
    if (type.isNull() || !type->isUnsignedIntegerType() || type->isBooleanType())
      return std::nullopt;
    uint64_t width = context.getIntWidth(type);
    uint64_t bound = width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
    isGuardedBy(analyzer, root, [&](const clang::Expr *condition, bool holds) {
      Comparison c;
      if (!comparisonOf(condition, holds, c))
        return false;
      std::optional<uint64_t> k;
      bool strict = false;
      if (variableOf(c.left) == v && (c.kind == clang::BO_LE || c.kind == clang::BO_LT)) {
        k = constant(c.right);
        strict = c.kind == clang::BO_LT;
      } else if (variableOf(c.right) == v && (c.kind == clang::BO_GE || c.kind == clang::BO_GT)) {
        k = constant(c.left);
        strict = c.kind == clang::BO_GT;
      }
      if (!k || (strict && *k == 0))
        return false;
      bound = std::min(bound, strict ? *k - 1 : *k);
      return true;
    });
    return bound;
  }

  std::optional<uint64_t> of(const clang::Expr *e) const {
    e = e->IgnoreParens();
    if (std::optional<uint64_t> k = constant(e))
      return k;
    if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
      // Reads keep the value, and so does a conversion into a type that holds the bound.
      const clang::Expr *operand = cast->getSubExpr();
      if (cast->getCastKind() == clang::CK_LValueToRValue)
        return of(operand);
      if (cast->getCastKind() != clang::CK_IntegralCast || !cast->getType()->isIntegerType())
        return std::nullopt;
      std::optional<uint64_t> bound = of(operand);
      uint64_t width = context.getIntWidth(cast->getType());
      if (cast->getType()->isSignedIntegerOrEnumerationType())
        --width;
      if (bound && width < 64 && *bound > (uint64_t(1) << width) - 1)
        return std::nullopt;
      return bound;
    }
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e))
      return variable(ref->getDecl());
    // A choice is bounded by the larger of its arms, each with the tests that select it.
    if (const auto *choice = llvm::dyn_cast<clang::ConditionalOperator>(e)) {
      const clang::Expr *arms[2] = {choice->getTrueExpr(), choice->getFalseExpr()};
      uint64_t larger = 0;
      for (const clang::Expr *arm : arms) {
        std::optional<uint64_t> bound = UpperBound{analyzer, context, arm}.of(arm);
        if (!bound)
          return std::nullopt;
        larger = std::max(larger, *bound);
      }
      return larger;
    }
    const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e);
    if (!b || !b->getType()->isIntegerType())
      return std::nullopt;
    std::optional<uint64_t> l = of(b->getLHS()), r = of(b->getRHS());
    if (b->getOpcode() == clang::BO_And) // a mask bounds the value whatever the other side
      return l && r ? std::min(*l, *r) : l ? l : r;
    if (!l || !r)
      return std::nullopt;
    switch (b->getOpcode()) {
    case clang::BO_Add:
      return checkedSum(*l, *r);
    case clang::BO_Mul:
      return checkedProduct(*l, *r);
    case clang::BO_Or:
    case clang::BO_Xor:
      return bitsUpTo(*l | *r);
    case clang::BO_Div:
      return *l; // no larger than the dividend
    case clang::BO_Rem:
      return *r == 0 ? std::nullopt : std::optional<uint64_t>(std::min(*l, *r - 1));
    case clang::BO_Shr:
      return *l;
    case clang::BO_Shl:
      if (*r >= 64 || (*r > 0 && (*l >> (64 - *r)) != 0))
        return std::nullopt;
      return *l << *r;
    default:
      return std::nullopt;
    }
  }
};

} // namespace

std::optional<uint64_t> guardedUpperBound(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  return UpperBound{analyzer, *analyzer.astContext, e}.of(e);
}

} // namespace tarvex
