#include "checks/conversions/ValueGuards.h"

#include "checks/conversions/GuardWrites.h"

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

/// Whether a condition's conjuncts (when it holds) or disjuncts (when it fails) show the fact;
/// a negation's operand is the condition failing, and a branch hint's is the condition
/// (`if (unlikely(!(c >= '0' && c <= '9'))) return;` shows both tests after it).
bool anyPart(const clang::Expr *condition, bool holds, llvm::function_ref<bool(const clang::Expr *, bool)> fact) {
  condition = ignoreParenImpCasts(condition);
  for (const auto *hint = llvm::dyn_cast<clang::CallExpr>(condition); hint && isBranchHint(hint);
       hint = llvm::dyn_cast<clang::CallExpr>(condition))
    condition = ignoreParenImpCasts(hint->getArg(0));
  if (const auto *negation = llvm::dyn_cast<clang::UnaryOperator>(condition);
      negation && negation->getOpcode() == clang::UO_LNot)
    return anyPart(negation->getSubExpr(), !holds, fact);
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

/// `e` without parentheses and implicit casts; for an assignment `v = x`, whose value is
/// the variable's new one, `v` (`while ((c = *p++) >= '0')` tests `c`).
const clang::Expr *assignedOrSelf(const clang::Expr *e) {
  e = ignoreParenImpCasts(e);
  if (const auto *assignment = llvm::dyn_cast<clang::BinaryOperator>(e);
      assignment && assignment->getOpcode() == clang::BO_Assign)
    return ignoreParenImpCasts(assignment->getLHS());
  return e;
}

const clang::ValueDecl *variableOf(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(assignedOrSelf(e));
  return ref ? ref->getDecl() : nullptr;
}

} // namespace

llvm::ArrayRef<const clang::Stmt *> NodeHolders::below(const clang::Stmt *ancestor) const {
  auto known = llvm::find(parents, ancestor);
  if (known == parents.end()) {
    children.clear();
    parents.clear();
    visitWalkAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *child) {
      children.push_back(child);
      parents.push_back(parent);
      return parent == ancestor;
    }, /*throughLocalDeclarations=*/true);
    known = llvm::find(parents, ancestor);
  }
  return llvm::ArrayRef<const clang::Stmt *>(children).take_front(known - parents.begin() + (known != parents.end()));
}

bool GuardRegion::writes(const clang::ASTContext &context, const clang::Expr *operand) const {
  OperandWrites reads(context, node, [&] { return holders.below(test); }, operand);
  if (reads.changedIn(single, false))
    return true;
  if (statements.empty())
    return false;
  const size_t first = statements.data() - block->body_begin();
  return reads.changedInStatements(block, first, first + statements.size() - 1);
}

bool isGuardedBy(const LintASTAnalyzer &analyzer, const clang::Expr *node, ConditionFact fact) {
  bool guarded = false;
  NodeHolders holders(analyzer, node);
  visitGuardAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *child) {
    auto in = [&](const clang::Expr *condition, bool holds, const GuardRegion &region) {
      return anyPart(condition, holds, [&](const clang::Expr *part, bool partHolds) {
        return fact(part, partHolds, region);
      });
    };
    // A jump to a label reaches the node without passing the tests further out.
    if (llvm::isa<clang::LabelStmt>(parent))
      return true;
    if (const auto *branch = llvm::dyn_cast<clang::IfStmt>(parent)) {
      if (child != branch->getCond() && branch->getCond())
        guarded = in(branch->getCond(), child == branch->getThen(), GuardRegion(node, holders, parent, child));
    } else if (const auto *choice = llvm::dyn_cast<clang::ConditionalOperator>(parent)) {
      if (child != choice->getCond())
        guarded = in(choice->getCond(), child == choice->getTrueExpr(), GuardRegion(node, holders, parent, child));
    } else if (const auto *logical = llvm::dyn_cast<clang::BinaryOperator>(parent);
               logical && logical->isLogicalOp() && child == logical->getRHS()) {
      guarded = in(logical->getLHS(), logical->getOpcode() == clang::BO_LAnd, GuardRegion(node, holders, parent, child));
    } else if (const auto *loop = llvm::dyn_cast<clang::WhileStmt>(parent);
               loop && child == loop->getBody() && loop->getCond() && !loop->getConditionVariable()) {
      // Each pass of a loop's body begins where its condition holds.
      guarded = in(loop->getCond(), true, GuardRegion(node, holders, parent, child));
    } else if (const auto *loop = llvm::dyn_cast<clang::ForStmt>(parent);
               loop && child == loop->getBody() && loop->getCond() && !loop->getConditionVariable()) {
      guarded = in(loop->getCond(), true, GuardRegion(node, holders, parent, child));
    } else if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(parent)) {
      // Only the tests after the last label before the node count; past a label that a
      // jump may reach, no test further out does.
      std::optional<BlockPlace> place = placeInBlock(*analyzer.astContext, block, child);
      if (!place)
        return false;
      clang::Stmt *const *at = block->body_begin() + place->at;
      // The block's statements from there, or only its tests where the block is laid out.
      auto look = [&](clang::Stmt *const *earlier) {
        GuardRegion after(node, holders, parent, nullptr, block, llvm::ArrayRef<clang::Stmt *>(earlier + 1, at + 1));
        const auto *test = llvm::dyn_cast<clang::IfStmt>(*earlier);
        if (test && test->getCond() && !test->getElse() && leavesBlock(test->getThen()) &&
            in(test->getCond(), false, after))
          guarded = true;
        // After a loop that only its condition ends, the condition has failed.
        const auto *loop = llvm::dyn_cast<clang::WhileStmt>(*earlier);
        if (loop && loop->getCond() && !loop->getConditionVariable() &&
            !answeredOnce(*analyzer.astContext, loop->getBody(), mayLeaveLoopBody) &&
            in(loop->getCond(), false, after))
          guarded = true;
      };
      if (!place->laidOut) {
        for (clang::Stmt *const *earlier = block->body_begin() + place->first; earlier != at; ++earlier)
          look(earlier);
      } else {
        for (auto test = llvm::lower_bound(place->tests, uint32_t(place->first));
             test != place->tests.end() && *test < place->at; ++test)
          look(block->body_begin() + *test);
      }
      return guarded || place->jumpTarget;
    }
    return guarded;
  });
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
  return isGuardedBy(analyzer, e, [&](const clang::Expr *condition, bool holds, const GuardRegion &region) {
    Comparison c;
    if (!comparisonOf(condition, holds, c))
      return false;
    clang::BinaryOperatorKind below = negated ? clang::BO_LE : clang::BO_GE, under = negated ? clang::BO_LT : clang::BO_GT;
    bool shown = false;
    if (isSameStatement(context, c.left, operand, false) && isBound(c.right))
      shown = c.kind == below || c.kind == under;
    else if (isSameStatement(context, c.right, operand, false) && isBound(c.left))
      shown = c.kind == clang::BinaryOperator::reverseComparisonOp(below) ||
              c.kind == clang::BinaryOperator::reverseComparisonOp(under);
    return shown && !region.writes(context, operand);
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

namespace {

std::optional<int64_t> constantValue(const clang::ASTContext &context, const clang::Expr *e) {
  clang::Expr::EvalResult value;
  if (e->isValueDependent() || !e->EvaluateAsInt(value, context))
    return std::nullopt;
  const llvm::APSInt &v = value.Val.getInt();
  if (v.isUnsigned() ? v.getActiveBits() > 63 : v.getSignificantBits() > 64)
    return std::nullopt;
  return v.getExtValue();
}

/// Whether `a` and `b` name the same variable, or are the same member access.
bool sameOperand(const clang::ASTContext &context, const clang::Expr *a, const clang::Expr *b) {
  a = assignedOrSelf(a);
  b = assignedOrSelf(b);
  const auto *ra = llvm::dyn_cast<clang::DeclRefExpr>(a), *rb = llvm::dyn_cast<clang::DeclRefExpr>(b);
  if (ra || rb)
    return ra && rb && ra->getDecl() == rb->getDecl();
  return llvm::isa<clang::MemberExpr>(a) && isSameStatement(context, a, b, false);
}

/// The smallest and largest values of `leaf` that the case labels above `root` show, in
/// the innermost switch on it: the labels of the case that `root`'s statement belongs to,
/// when the statement before them cannot fall through into them and nothing between them
/// and `root` changes `leaf` (`case '1': case '9': d = c - '0';` in `switch (c)`).
std::optional<std::pair<int64_t, int64_t>> caseRange(const LintASTAnalyzer &analyzer, const clang::Expr *root,
                                                     const clang::Expr *leaf) {
  const clang::ASTContext &context = *analyzer.astContext;
  const clang::CompoundStmt *body = nullptr;
  const clang::Stmt *inBody = nullptr;
  std::optional<std::pair<int64_t, int64_t>> range;
  NodeHolders holders(analyzer, root);
  visitGuardAncestors(analyzer, root, [&](const clang::Stmt *parent, const clang::Stmt *child) {
    if (llvm::isa<clang::LabelStmt>(parent))
      return true;
    if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(parent)) {
      body = block;
      inBody = child;
      return false;
    }
    const auto *choice = llvm::dyn_cast<clang::SwitchStmt>(parent);
    if (!choice)
      return false;
    if (child != body || choice->getBody() != body || !sameOperand(context, choice->getCond(), leaf))
      return true;
    llvm::ArrayRef<clang::Stmt *> statements(body->body_begin(), body->body_end());
    size_t at = llvm::find(statements, inBody) - statements.begin(), first = at;
    while (first < statements.size() && !llvm::isa<clang::SwitchCase>(statements[first]))
      first = first == 0 ? statements.size() : first - 1;
    if (at >= statements.size() || first >= statements.size())
      return true;
    if (first > 0) { // the statement before, under its own labels, must not fall through
      const clang::Stmt *before = statements[first - 1];
      while (const auto *label = llvm::dyn_cast<clang::SwitchCase>(before))
        before = label->getSubStmt();
      if (!leavesBlock(before))
        return true;
    }
    std::optional<std::pair<int64_t, int64_t>> values;
    for (const clang::Stmt *label = statements[first]; llvm::isa_and_nonnull<clang::SwitchCase>(label);
         label = llvm::cast<clang::SwitchCase>(label)->getSubStmt()) {
      const auto *value = llvm::dyn_cast<clang::CaseStmt>(label);
      std::optional<int64_t> low = value ? constantValue(context, value->getLHS()) : std::nullopt;
      std::optional<int64_t> high = value && value->getRHS() ? constantValue(context, value->getRHS()) : low;
      if (!low || !high)
        return true; // a default label: any value
      values = values ? std::make_pair(std::min(values->first, *low), std::max(values->second, *high))
                      : std::make_pair(*low, *high);
    }
    for (size_t k = first + 1; k <= at; ++k)
      if (llvm::isa<clang::LabelStmt>(statements[k]))
        return true;
    if (OperandWrites(context, root, [&] { return holders.below(parent); }, leaf).changedInStatements(body, first, at))
      return true;
    range = values;
    return true;
  });
  return range;
}

struct LowerBound {
  const LintASTAnalyzer &analyzer;
  const clang::ASTContext &context;
  const clang::Expr *root; // the tests above it hold for all of its parts
  unsigned &budget;        // the parts still to be looked at: the search stays short

  /// What a condition, when it holds or when it fails, shows of `leaf`'s smallest value.
  void learn(const clang::Expr *condition, bool holds, const clang::Expr *leaf, const GuardRegion &region,
             std::optional<int64_t> &bound, bool &nonZero) const {
    condition = ignoreParenImpCasts(condition);
    if (const auto *negation = llvm::dyn_cast<clang::UnaryOperator>(condition);
        negation && negation->getOpcode() == clang::UO_LNot)
      return learn(negation->getSubExpr(), !holds, leaf, region, bound, nonZero);
    if (sameOperand(context, condition, leaf)) {
      nonZero |= holds && !region.writes(context, leaf);
      return;
    }
    const auto *compare = llvm::dyn_cast<clang::BinaryOperator>(condition);
    if (!compare || !(compare->isRelationalOp() || compare->isEqualityOp()))
      return;
    clang::BinaryOperatorKind kind =
        holds ? compare->getOpcode() : clang::BinaryOperator::negateComparisonOp(compare->getOpcode());
    const clang::Expr *other = compare->getRHS();
    if (!sameOperand(context, compare->getLHS(), leaf)) {
      if (!sameOperand(context, compare->getRHS(), leaf))
        return;
      other = compare->getLHS();
      kind = clang::BinaryOperator::reverseComparisonOp(kind);
    }
    std::optional<int64_t> k = constantValue(context, other);
    if (!k)
      return;
    if (kind == clang::BO_NE) {
      nonZero |= *k == 0 && !region.writes(context, leaf);
      return;
    }
    if (kind == clang::BO_GT && *k < INT64_MAX)
      ++*k;
    else if (kind != clang::BO_GE && kind != clang::BO_EQ)
      return;
    if (!region.writes(context, leaf))
      bound = bound ? std::max(*bound, *k) : *k;
  }

  /// The smallest value of a variable or member: its type's, or more where a test shows
  /// it (`v >= k`, `v > k`, `v == k`, the failure of `v < k`); a test that it is not zero
  /// (`v`, `v != 0`, the failure of `!v`) lifts a bound of zero to one.
  std::optional<int64_t> operand(const clang::Expr *leaf) const {
    std::optional<int64_t> bound;
    if (leaf->getType()->isUnsignedIntegerOrEnumerationType())
      bound = 0;
    bool nonZero = false;
    isGuardedBy(analyzer, root, [&](const clang::Expr *condition, bool holds, const GuardRegion &region) {
      learn(condition, holds, leaf, region, bound, nonZero);
      return false; // every test counts: the walk goes on
    });
    if (std::optional<int64_t> start = inductionStart(leaf))
      bound = bound ? std::max(*bound, *start) : *start;
    if (std::optional<std::pair<int64_t, int64_t>> range = caseRange(analyzer, root, leaf))
      bound = bound ? std::max(*bound, range->first) : range->first;
    if (nonZero && bound == 0)
      bound = 1;
    return bound;
  }

  /// The smallest value of a local variable that a `for` loop around `root` starts at a
  /// constant and only steps upwards (`for (i = 0; ...; i++)`, `i += k`), its body and
  /// condition leaving it alone.
  std::optional<int64_t> inductionStart(const clang::Expr *leaf) const {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(leaf));
    const auto *variable = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
    if (!variable || variable->hasGlobalStorage())
      return std::nullopt;
    std::optional<int64_t> start;
    NodeHolders holders(analyzer, root);
    visitGuardAncestors(analyzer, root, [&](const clang::Stmt *parent, const clang::Stmt *child) {
      if (llvm::isa<clang::LabelStmt>(parent))
        return true;
      const auto *loop = llvm::dyn_cast<clang::ForStmt>(parent);
      if (!loop || child != loop->getBody())
        return false;
      std::optional<int64_t> first = initialValue(loop->getInit(), variable);
      if (!first || !stepsUp(loop->getInc(), variable))
        return false;
      OperandWrites reads(context, root, [&] { return holders.below(parent); }, leaf);
      if (!reads.changedIn(loop->getBody(), true) && !reads.changedIn(loop->getCond(), true))
        start = start ? std::max(*start, *first) : *first;
      return false;
    });
    return start;
  }

  std::optional<int64_t> initialValue(const clang::Stmt *init, const clang::VarDecl *variable) const {
    if (const auto *declaration = llvm::dyn_cast_or_null<clang::DeclStmt>(init)) {
      for (const clang::Decl *d : declaration->decls())
        if (d == variable && variable->getInit())
          return constantValue(context, variable->getInit());
      return std::nullopt;
    }
    const auto *assignment = llvm::dyn_cast_or_null<clang::BinaryOperator>(init);
    if (!assignment || assignment->getOpcode() != clang::BO_Assign || variableOf(assignment->getLHS()) != variable)
      return std::nullopt;
    return constantValue(context, assignment->getRHS());
  }

  bool stepsUp(const clang::Expr *inc, const clang::VarDecl *variable) const {
    if (!inc)
      return false;
    inc = inc->IgnoreParens();
    if (const auto *step = llvm::dyn_cast<clang::UnaryOperator>(inc))
      return step->isIncrementOp() && variableOf(step->getSubExpr()) == variable;
    const auto *add = llvm::dyn_cast<clang::CompoundAssignOperator>(inc);
    if (!add || add->getOpcode() != clang::BO_AddAssign || variableOf(add->getLHS()) != variable)
      return false;
    std::optional<int64_t> k = constantValue(context, add->getRHS());
    return k && *k >= 0;
  }

  std::optional<int64_t> of(const clang::Expr *e) const {
    if (budget == 0)
      return std::nullopt;
    --budget;
    e = e->IgnoreParens();
    if (std::optional<int64_t> k = constantValue(context, e))
      return k;
    clang::QualType type = e->getType();
    if (type.isNull() || !type->isIntegerType())
      return std::nullopt;
    std::optional<int64_t> typeBound;
    if (type->isUnsignedIntegerOrEnumerationType())
      typeBound = 0;
    if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
      const clang::Expr *operand = cast->getSubExpr();
      if (cast->getCastKind() == clang::CK_LValueToRValue)
        return of(operand);
      if (cast->getCastKind() != clang::CK_IntegralCast || !operand->getType()->isIntegerType())
        return typeBound;
      // A conversion keeps the value when the target holds every value of the source.
      uint64_t from = context.getIntWidth(operand->getType()), to = context.getIntWidth(type);
      bool fromSigned = operand->getType()->isSignedIntegerOrEnumerationType();
      bool keeps = fromSigned == type->isSignedIntegerOrEnumerationType() ? to >= from : !fromSigned && to > from;
      return keeps ? of(operand) : typeBound;
    }
    if (llvm::isa<clang::DeclRefExpr, clang::MemberExpr>(e))
      return operand(e);
    if (typeBound) // an unsigned operation may wrap: zero is all it shows
      return typeBound;
    if (const auto *choice = llvm::dyn_cast<clang::ConditionalOperator>(e)) {
      // Each arm with the condition that selects it.
      std::optional<int64_t> t = LowerBound{analyzer, context, choice->getTrueExpr(), budget}.of(choice->getTrueExpr());
      std::optional<int64_t> f = t ? LowerBound{analyzer, context, choice->getFalseExpr(), budget}.of(choice->getFalseExpr())
                                   : std::nullopt;
      return t && f ? std::optional<int64_t>(std::min(*t, *f)) : std::nullopt;
    }
    const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e);
    if (!b)
      return std::nullopt;
    auto notNegative = [](std::optional<int64_t> v) { return v && *v >= 0; };
    switch (b->getOpcode()) {
    case clang::BO_Add: {
      std::optional<int64_t> l = of(b->getLHS()), r = l ? of(b->getRHS()) : std::nullopt;
      int64_t sum;
      if (l && r && !__builtin_add_overflow(*l, *r, &sum))
        return sum;
      return std::nullopt;
    }
    case clang::BO_Sub: {
      std::optional<int64_t> k = constantValue(context, b->getRHS()), l = k ? of(b->getLHS()) : std::nullopt;
      int64_t difference;
      if (l && !__builtin_sub_overflow(*l, *k, &difference))
        return difference;
      if (!k && isGuardedDifference(analyzer, b))
        return 0;
      return std::nullopt;
    }
    case clang::BO_Mul: {
      std::optional<int64_t> l = of(b->getLHS()), r = notNegative(l) ? of(b->getRHS()) : std::nullopt;
      int64_t product;
      if (notNegative(r) && !__builtin_mul_overflow(*l, *r, &product))
        return product;
      return std::nullopt;
    }
    case clang::BO_Div: // a quotient of two values not negative is not negative
      return notNegative(of(b->getLHS())) && notNegative(of(b->getRHS())) ? std::optional<int64_t>(0) : std::nullopt;
    case clang::BO_Rem: // a remainder has the sign of the dividend
    case clang::BO_Shr:
      return notNegative(of(b->getLHS())) ? std::optional<int64_t>(0) : std::nullopt;
    case clang::BO_Comma:
      return of(b->getRHS());
    default:
      return std::nullopt;
    }
  }
};

} // namespace

std::optional<int64_t> guardedLowerBound(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  return guardedLowerBound(analyzer, e, e);
}

std::optional<int64_t> guardedLowerBound(const LintASTAnalyzer &analyzer, const clang::Expr *root,
                                         const clang::Expr *e) {
  unsigned budget = 16;
  return LowerBound{analyzer, *analyzer.astContext, root, budget}.of(e);
}

bool isGuardedNonNegative(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  // The tests of the value itself, then the smallest value its parts' tests show (which
  // for a variable or member alone are its own tests).
  auto shown = [&](const clang::Expr *x) {
    if (!llvm::isa<clang::DeclRefExpr, clang::MemberExpr>(ignoreParenImpCasts(x)) && isShownNonNegative(analyzer, x))
      return true;
    std::optional<int64_t> lowest = guardedLowerBound(analyzer, x);
    return lowest && *lowest >= 0;
  };
  // A choice is not negative when each of its arms that may be is shown not to be, by the
  // condition that selects it or by the tests around the choice: `x >= 0 ? x : 0`,
  // `x < 0 ? -x : x`, `a > b ? a - b : b - a`, `a ? a - 1 : 0`. Only the choice's own arms
  // are looked at.
  if (const auto *choice = llvm::dyn_cast<clang::ConditionalOperator>(ignoreParenImpCasts(e))) {
    auto armShown = [&](const clang::Expr *arm) { return !mayBeNegative(arm, *analyzer.astContext) || shown(arm); };
    return armShown(choice->getTrueExpr()) && armShown(choice->getFalseExpr());
  }
  return shown(e);
}

bool isGuardedDifference(const LintASTAnalyzer &analyzer, const clang::BinaryOperator *difference) {
  const clang::ValueDecl *a = variableOf(difference->getLHS()), *b = variableOf(difference->getRHS());
  if (!a || !b || a == b)
    return false;
  return isGuardedBy(analyzer, difference, [&](const clang::Expr *condition, bool holds, const GuardRegion &region) {
    Comparison c;
    if (!comparisonOf(condition, holds, c))
      return false;
    const clang::ValueDecl *left = variableOf(c.left), *right = variableOf(c.right);
    bool shown = false;
    if (left == a && right == b)
      shown = c.kind == clang::BO_GE || c.kind == clang::BO_GT;
    else if (left == b && right == a)
      shown = c.kind == clang::BO_LE || c.kind == clang::BO_LT;
    return shown && !region.writes(*analyzer.astContext, difference);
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

  /// The bound of a variable of no negative values (an unsigned one, or a signed one its
  /// tests show not negative): its type's largest value, or less where a test shows it.
  std::optional<uint64_t> variable(const clang::DeclRefExpr *ref) const {
    const clang::ValueDecl *v = ref->getDecl();
    clang::QualType type = v->getType();
    if (type.isNull() || !type->isIntegerType() || type->isBooleanType() || type->isEnumeralType())
      return std::nullopt;
    if (type->isSignedIntegerType()) {
      std::optional<int64_t> lowest = guardedLowerBound(analyzer, root, ref);
      if (!lowest || *lowest < 0)
        return std::nullopt;
    }
    uint64_t width = context.getIntWidth(type) - (type->isSignedIntegerType() ? 1 : 0);
    uint64_t bound = width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
    if (std::optional<std::pair<int64_t, int64_t>> range = caseRange(analyzer, root, ref);
        range && range->second >= 0)
      bound = std::min(bound, uint64_t(range->second));
    isGuardedBy(analyzer, root, [&](const clang::Expr *condition, bool holds, const GuardRegion &region) {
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
      if (!k || (strict && *k == 0) || region.writes(context, ref))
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
      return variable(ref);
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
    if (b->getOpcode() == clang::BO_Sub) { // `c - '0'` where `c >= '0'`
      std::optional<uint64_t> l = of(b->getLHS()), k = l ? constant(b->getRHS()) : std::nullopt;
      std::optional<int64_t> lowest = k ? guardedLowerBound(analyzer, root, b) : std::nullopt;
      return lowest && *lowest >= 0 && *k <= *l ? std::optional<uint64_t>(*l - *k) : std::nullopt;
    }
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
