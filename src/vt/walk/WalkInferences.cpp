// Conditions: what a condition says about the cells on each path, comparisons and
// known results.
#include "vt/walk/FunctionWalk.h"
#include "ast/ExpressionServices.h"
#include "vt/ComparisonRanges.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex::vt::walk {

std::string FunctionWalk::macroNameAt(clang::SourceLocation loc) const {
  if (!loc.isMacroID())
    return {};
  const clang::SourceManager &sm = ast_.getSourceManager();
  while (true) {
    clang::SourceLocation up = sm.getImmediateMacroCallerLoc(loc);
    if (!up.isMacroID() || up == loc)
      break;
    loc = up;
  }
  return clang::Lexer::getImmediateMacroName(loc, sm, ast_.getLangOpts()).str();
}

std::optional<FunctionWalk::ExprSource> FunctionWalk::describeExprSource(const clang::Expr *e, bool throughComparisons) const {
  if (!e)
    return std::nullopt;
  std::string begin = macroNameAt(e->getBeginLoc());
  if (!begin.empty() && begin == macroNameAt(e->getEndLoc())) {
    ExprSource m;
    m.kind = "macro";
    m.macro = std::move(begin);
    return m;
  }
  e = ignoreParenImpCasts(e);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl())) {
      ExprSource r;
      r.kind = "variable";
      r.decl = v;
      return r;
    }
    return std::nullopt;
  }
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    if (u->getOpcode() == clang::UO_LNot || u->getOpcode() == clang::UO_Not)
      return describeExprSource(u->getSubExpr(), true);
    return std::nullopt;
  }
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    if (!throughComparisons || !b->isComparisonOp())
      return std::nullopt;
    auto l = describeExprSource(b->getLHS(), false);
    auto r = describeExprSource(b->getRHS(), false);
    if (l && r)
      return *l == *r ? l : std::nullopt;
    return l ? l : r;
  }
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e))
    if (const clang::FunctionDecl *f = directCalleeOf(call)) {
      ExprSource r;
      r.kind = "function";
      r.decl = f;
      return r;
    }
  return std::nullopt;
}

void FunctionWalk::reportKnownCondition(const clang::Expr *cond, clang::SourceLocation at,
                          const char *keyword, const char *value) {
  if (reportingOff_)
    return;
  std::optional<ExprSource> source = describeExprSource(cond, true);
  if (!source) {
    report(at, cond, diag::vt_boolean_condition_general_known) << keyword << value;
    return;
  }
  Report r = report(at, cond, diag::vt_boolean_condition_general_known_entity);
  r << keyword << value << source->kind;
  if (source->decl)
    r << source->decl;
  else
    r << source->macro;
}

TriState FunctionWalk::splitCondition(const clang::Expr *cond, State &onFalse) {
  conditionHistory_ = 0;
  lastZeroTest_ = {};
  DepthGuard guard{depth_};
  if (!enter(cond) || state_.dead) {
    onFalse = state_;
    return TriState::Possibly;
  }
  if (cond->containsErrors()) {
    abandoned_ = true;
    return TriState::Possibly;
  }
  const clang::Expr *e = ignoreParens(cond);
  while (true) {
    if (const auto *ic = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
        ic && (ic->getCastKind() == clang::CK_IntegralToBoolean ||
               ic->getCastKind() == clang::CK_PointerToBoolean ||
               ic->getCastKind() == clang::CK_NoOp)) {
      e = ignoreParens(ic->getSubExpr());
      continue;
    }
    // A cast written to bool tests what it converts (glibc's assert in C++ is
    // static_cast<bool>(e) ? void(0) : __assert_fail(...)).
    if (const auto *ec = llvm::dyn_cast<clang::ExplicitCastExpr>(e);
        ec && ec->getType()->isBooleanType() &&
        (ec->getCastKind() == clang::CK_IntegralToBoolean ||
         ec->getCastKind() == clang::CK_PointerToBoolean || ec->getCastKind() == clang::CK_NoOp)) {
      e = ignoreParens(ec->getSubExpr());
      continue;
    }
    // A widening integer conversion keeps a value zero or not zero (the comparison in
    // __builtin_expect(p != 0, 1) is converted to long).
    if (const auto *ic = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
        ic && ic->getCastKind() == clang::CK_IntegralCast &&
        isIntegerLike(ic->getSubExpr()->getType()) &&
        intWidth(ic->getType()) >= intWidth(ic->getSubExpr()->getType())) {
      e = ignoreParens(ic->getSubExpr());
      continue;
    }
    if (const auto *ext = llvm::dyn_cast<clang::UnaryOperator>(e);
        ext && ext->getOpcode() == clang::UO_Extension) {
      e = ignoreParens(ext->getSubExpr());
      continue;
    }
    break;
  }
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
      u && u->getOpcode() == clang::UO_LNot) {
    State onTrue = deadState();
    TriState t = splitCondition(u->getSubExpr(), onTrue);
    // The operand's false state is where the negation holds.
    exchangeState(onTrue);
    onFalse = std::move(onTrue);
    lastZeroTest_.nonZeroHolds = !lastZeroTest_.nonZeroHolds;
    return invert(t);
  }
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e); call && call->getNumArgs() >= 2 && isBranchHint(call)) {
    // __builtin_expect(c, v) is the condition c.
    for (unsigned i = 1; i < call->getNumArgs(); ++i)
      walkExpr(call->getArg(i));
    return splitCondition(call->getArg(0), onFalse);
  }
  if (const auto *c = llvm::dyn_cast<clang::ConditionalOperator>(e)) {
    // Each branch is split in its own state; the two true and two false states merge.
    State elseState = deadState();
    TriState sel = splitCondition(c->getCond(), elseState);
    State thenFalse = deadState();
    TriState a = splitCondition(c->getTrueExpr(), thenFalse);
    State thenTrue = std::move(state_);
    state_ = std::move(elseState);
    State elseFalse = deadState();
    TriState b = splitCondition(c->getFalseExpr(), elseFalse);
    mergeInto(state_, std::move(thenTrue));
    mergeInto(thenFalse, std::move(elseFalse));
    onFalse = std::move(thenFalse);
    lastZeroTest_ = {};
    if (sel == TriState::Yes)
      return a;
    if (sel == TriState::No)
      return b;
    return a == b ? a : TriState::Possibly;
  }
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    switch (b->getOpcode()) {
    case clang::BO_LAnd: {
      State f1 = deadState(), f2 = deadState();
      TriState l = splitCondition(b->getLHS(), f1);
      uint32_t lh = conditionHistory_;
      bool known = reportLogicalOperand(b, false, l, lh);
      enterBranch();
      TriState r = splitCondition(b->getRHS(), f2);
      --branchDepth;
      if (known && l == TriState::Yes)
        reportLogicalOperand(b, true, r, conditionHistory_);
      conditionHistory_ = history_.join(lh, conditionHistory_);
      mergeInto(f1, std::move(f2));
      onFalse = std::move(f1);
      lastZeroTest_ = {};
      return combineAnd(l, r);
    }
    case clang::BO_LOr: {
      State f1 = deadState();
      TriState l = splitCondition(b->getLHS(), f1);
      uint32_t lh = conditionHistory_;
      bool known = reportLogicalOperand(b, false, l, lh);
      State t1 = std::move(state_);
      state_ = std::move(f1);
      State f2 = deadState();
      enterBranch();
      TriState r = splitCondition(b->getRHS(), f2);
      --branchDepth;
      if (known && l == TriState::No)
        reportLogicalOperand(b, true, r, conditionHistory_);
      conditionHistory_ = history_.join(lh, conditionHistory_);
      mergeInto(state_, std::move(t1));
      onFalse = std::move(f2);
      lastZeroTest_ = {};
      return combineOr(l, r);
    }
    case clang::BO_Comma:
      walkExpr(b->getLHS());
      return splitCondition(b->getRHS(), onFalse);
    default:
      if (isTruthComparison(b))
        return splitComparison(b, onFalse);
      break;
    }
  }
  // A plain value tested against zero.
  const auto *call = advancedInference_ ? llvm::dyn_cast<clang::CallExpr>(e) : nullptr;
  const clang::CallExpr *outerCall = conditionCall_;
  if (call) {
    conditionCall_ = call;
    conditionCallStates_.reset();
  }
  ExprValue v = walkExpr(e);
  TriState known = truth(v);
  if (int tested = history_.enabled ? cellIndex(stripReads(e)) : -1; tested >= 0)
    noteUnknownTest(tested, e);
  onFalse = state_;
  if (call) {
    conditionCall_ = outerCall;
    // A walked body that returned a condition: the paths that returned true and false.
    if (conditionCallStates_ && !state_.dead) {
      auto &[holds, fails] = *conditionCallStates_;
      for (auto [side, from] : {std::pair{&state_, &holds}, std::pair{&onFalse, &fails}}) {
        if (from->dead)
          side->dead = true;
        else
          side->cells = std::move(from->cells);
      }
    }
    conditionCallStates_.reset();
  }
  if (known == TriState::Possibly && floatCells_) {
    forgetTestedFloats(e, state_);
    forgetTestedFloats(e, onFalse);
  }
  conditionHistory_ = v.history;
  int id = cellIndex(stripReads(e));
  lastZeroTest_ = {id, true};
  if (id >= 0) {
    narrowTruth(id, true, state_), narrowTruth(id, false, onFalse);
    if (!correlations_.empty())
      applyCorrelations(id, e, onFalse, 1);
    noteInference(id, e, onFalse);
  }
  if (known == TriState::Yes)
    onFalse.dead = true;
  else if (known == TriState::No)
    state_.dead = true;
  return known;
}

ExprValue FunctionWalk::splitReturnedCondition(const clang::Expr *value) {
  if (!beginFullExpr(value))
    return {};
  State onFalse = deadState();
  TriState t = splitCondition(value, onFalse);
  CallFrame &frame = *frames_.back();
  mergeInto(frame.returnsTrue, state_);
  mergeInto(frame.returnsFalse, onFalse);
  mergeInto(state_, std::move(onFalse));
  clang::QualType type = value->getType();
  if (!isIntegerLike(type))
    return {};
  ExprValue r;
  r.kind = CellKind::Integer;
  r.interval = convertInterval(triStateInterval(t), intWidth(type),
                               unsignedType(type));
  return r;
}

bool FunctionWalk::isTruthComparison(const clang::BinaryOperator *b) {
  return b->isRelationalOp() || b->isEqualityOp();
}

TriState FunctionWalk::combineAnd(TriState l, TriState r) {
  if (l == TriState::No || r == TriState::No)
    return TriState::No;
  return l == TriState::Yes && r == TriState::Yes ? TriState::Yes : TriState::Possibly;
}

TriState FunctionWalk::combineOr(TriState l, TriState r) {
  if (l == TriState::Yes || r == TriState::Yes)
    return TriState::Yes;
  return l == TriState::No && r == TriState::No ? TriState::No : TriState::Possibly;
}

const clang::Expr *FunctionWalk::stripReads(const clang::Expr *e) {
  while (true) {
    e = ignoreParens(e);
    // An assignment's value is its target's new value.
    if (const auto *a = llvm::dyn_cast<clang::BinaryOperator>(e);
        a && a->getOpcode() == clang::BO_Assign) {
      e = a->getLHS();
      continue;
    }
    const auto *ic = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
    if (!ic)
      return e;
    switch (ic->getCastKind()) {
    case clang::CK_LValueToRValue:
    case clang::CK_NoOp:
    case clang::CK_IntegralToBoolean:
    case clang::CK_PointerToBoolean:
      e = ic->getSubExpr();
      continue;
    default:
      return e;
    }
  }
}

TriState FunctionWalk::truth(const ExprValue &v) {
  switch (v.kind) {
  case CellKind::Integer:
    return invert(v.interval->isZero());
  case CellKind::Null:
    return TriState::No;
  case CellKind::NonNull:
    return TriState::Yes;
  default:
    return TriState::Possibly;
  }
}

void FunctionWalk::traceInference(int id, const char *target, const char *kind) const {
  threadErrs() << "Applying inference '" << declOf_[id]->getName() << "' $" << id << " {\n"
               << "\tTarget kind: " << target << "\n\tInference kind: " << kind << "\n}\n";
}

void FunctionWalk::narrowTruth(int id, bool holds, State &s) {
  if (s.dead || inferencesOff_)
    return;
  // Written only where the test changes it, so that the paths may go on sharing it.
  const Cell &read = std::as_const(s.cells)[id];
  clang::QualType t = declOf_[id]->getType();
  if (t->isPointerType() || t->isNullPtrType()) {
    if (read.kind == CellKind::Uninitialized || read.kind == CellKind::PossiblyUninitialized)
      return;
    if (traceInferences_)
      traceInference(id, "pointer", holds ? "non-null" : "null");
    CellKind narrowed = holds ? CellKind::NonNull : CellKind::Null;
    CellKind opposite = holds ? CellKind::Null : CellKind::NonNull;
    s.dead = read.kind == opposite;
    // A null pointer holds no storage.
    if (read.kind == narrowed && (holds || read.custody == Custody::None))
      return;
    // A member a destructor or cleanup function presumes to own storage is presumed so only
    // while nothing tests it: code that tests it knows what it holds.
    const bool presumed = read.kind == CellKind::Unknown && read.custody == Custody::Held && !read.allocation;
    const bool fresh = read.kind == CellKind::MaybeNull && read.allocation;
    Cell &c = s.cells.write(id);
    if (c.kind != narrowed)
      c.tested = true;
    c.kind = narrowed;
    if (!holds || presumed)
      c.custody = Custody::None;
    // The other variables given the same allocation's result (`p = buf = malloc(n)`) are
    // null exactly where this one is.
    if (fresh)
      for (int j : sameBeginning(s, id)) {
        if (std::as_const(s.cells)[j].kind != CellKind::MaybeNull)
          continue;
        Cell &twin = s.cells.write(j);
        twin.tested = true;
        twin.kind = narrowed;
        if (!holds)
          twin.custody = Custody::None;
      }
    return;
  }
  if (read.kind != CellKind::Integer)
    return;
  APSIntInterval zero(makeZero(read.interval.getBitWidth(), read.interval.isUnsigned()));
  narrowCell(s, id, holds ? clang::BO_NE : clang::BO_EQ, zero);
}

void FunctionWalk::narrowCell(State &s, int id, clang::BinaryOperatorKind op, const APSIntInterval &bound) {
  if (inferencesOff_)
    return;
  if (traceInferences_) {
    const char *kind = op == clang::BO_LT   ? "less"
                       : op == clang::BO_GT ? "greater"
                       : op == clang::BO_LE ? "less equal"
                       : op == clang::BO_GE ? "greater equal"
                       : op == clang::BO_EQ ? "equal"
                       : op == clang::BO_NE ? "not equal"
                                            : "invalid";
    traceInference(id, "integer", kind);
  }
  // Read first: the cell is written only where the test changes it, so that the paths
  // may go on sharing it.
  const Cell &cell = std::as_const(s.cells)[id];
  const APSIntInterval &i = *cell.interval;
  if (i.getBitWidth() != bound.getBitWidth() || i.isUnsigned() != bound.isUnsigned())
    return unexpected(declOf_[id], TRVX_CONDITION_CODE); // bound of another type
  // Tested against zero: zero on the path where the test says so.
  bool zeroTested = cell.zeroTested;
  // Not 0 where a test said so, though the interval keeps 0 between its bounds.
  const bool wasNonZero = cell.nonZero;
  bool nonZero = wasNonZero;
  if ((op == clang::BO_EQ || op == clang::BO_NE) && bound.isZero() == TriState::Yes) {
    zeroTested = op == clang::BO_EQ && i.isZero() == TriState::Possibly;
    nonZero = op == clang::BO_NE;
  }
  // A variable the loop being entered moves from a single start value: the bound
  // replaces the limit it faces.
  bool replace = i.isSingleValue() && loopNarrowed_.contains(id);
  std::optional<APSIntInterval> narrowed;
  BoundTest test = narrowToComparison(i, op, bound, replace, narrowed);
  if (test != BoundTest::Holds) {
    if (zeroTested != cell.zeroTested)
      s.cells.write(id).zeroTested = zeroTested;
    if (test == BoundTest::Impossible) {
      s.dead = true;
      return;
    }
    if (nonZero && i.isZero() != TriState::Possibly)
      nonZero = false;
    if (nonZero != wasNonZero)
      s.cells.write(id).nonZero = nonZero;
    return;
  }
  // A bound at 0 of a value not 0 leaves 0 out.
  if (nonZero) {
    const APSIntInterval &range = narrowed ? *narrowed : i;
    if (range.isZero() == TriState::Possibly && range.min != range.max) {
      APSIntInterval out = range;
      if (out.min.isZero())
        ++out.min;
      else if (out.max.isZero())
        --out.max;
      if (out.isZero() != TriState::Possibly)
        narrowed = out, nonZero = false;
    } else {
      nonZero = false;
    }
  }
  if (narrowed)
    s.cells.write(id).interval = std::move(*narrowed);
  if (zeroTested != std::as_const(s.cells)[id].zeroTested)
    s.cells.write(id).zeroTested = zeroTested;
  if (nonZero != wasNonZero)
    s.cells.write(id).nonZero = nonZero;
  const APSIntInterval &result = *std::as_const(s.cells)[id].interval;
  if (!products_.empty() && result.isZero() == TriState::No)
    for (const std::array<int, 3> &p : llvm::SmallVector<std::array<int, 3>, 4>(products_))
      if (p[0] == id)
        for (int factor : {p[1], p[2]})
          if (factor < static_cast<int>(s.cells.size()) && s.cells[factor].kind == CellKind::Integer &&
              s.cells[factor].interval->isZero() == TriState::Possibly) {
            const APSIntInterval &f = *s.cells[factor].interval;
            narrowCell(s, factor, clang::BO_NE, APSIntInterval(makeZero(f.getBitWidth(), f.isUnsigned())));
          }
}

void FunctionWalk::noteProduct(int id, const clang::Expr *value) {
  // Only where every path assigns it (a write in any branch later drops the relation).
  if (!generalWalk() || !value || branchDepth != 0)
    return;
  const auto *mul = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(value));
  if (!mul || mul->getOpcode() != clang::BO_Mul || products_.size() >= 8)
    return;
  // A factor read as it is, or widened (which keeps it 0 or not 0).
  auto factorOf = [&](const clang::Expr *e) {
    e = stripReads(e);
    while (const auto *ic = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
      if (ic->getCastKind() != clang::CK_IntegralCast ||
          intWidth(ic->getType()) < intWidth(ic->getSubExpr()->getType()))
        return -1;
      e = stripReads(ic->getSubExpr());
    }
    return cellIndex(e);
  };
  int a = factorOf(mul->getLHS()), b = factorOf(mul->getRHS());
  if (a >= 0 && b >= 0 && a != id && b != id)
    products_.push_back({id, a, b});
}

void FunctionWalk::dropProducts(int id) {
  llvm::erase_if(products_, [id](const std::array<int, 3> &p) {
    return p[0] == id || p[1] == id || p[2] == id;
  });
}

clang::BinaryOperatorKind FunctionWalk::negateComparison(clang::BinaryOperatorKind op) {
  return clang::BinaryOperator::negateComparisonOp(op);
}

void FunctionWalk::noteInference(int id, const clang::Expr *cond, State &onFalse) {
  if (!history_.enabled)
    return;
  const clang::SourceLocation at = cond->getExprLoc();
  noteHistory(state_, id, "inference", at, cond);
  noteHistory(onFalse, id, "when reversed, inference", at, cond);
}

void FunctionWalk::noteUnknownTest(int id, const clang::Expr *cond) {
  if (state_.dead)
    return;
  const Cell &c = std::as_const(state_.cells)[id];
  const clang::QualType t = stripReads(cond)->getType();
  CellKind kind;
  if (t->isPointerType() && c.kind == CellKind::Unknown)
    kind = CellKind::MaybeNull;
  else if (isIntegerLike(t) && !c.zeroTested &&
           (c.kind == CellKind::Unknown || (c.kind == CellKind::Integer && c.interval.isWholeRange())))
    kind = CellKind::Integer;
  else
    return;
  Cell &w = state_.cells.write(id);
  std::optional<APSIntInterval> whole;
  if (kind == CellKind::Integer)
    whole = c.interval ? *c.interval : APSIntInterval::wholeRange(intWidth(t), unsignedType(t));
  w.history = history_.add(kind == CellKind::Integer ? "test of unknown integer" : "test of unknown pointer",
                           cond->getExprLoc(), cond, kind, whole, w.history);
  if (w.history && kind == CellKind::Integer)
    history_.back().zeroTested = true;
}

TriState FunctionWalk::splitComparison(const clang::BinaryOperator *b, State &onFalse) {
  // A condition compared equal to 1 holds where the condition holds: what it says of its
  // operands stays known. (Compared with 0, or by another operator, it says nothing of them.)
  if (b->getOpcode() == clang::BO_EQ)
    for (auto [side, other] : {std::pair{b->getLHS(), b->getRHS()}, std::pair{b->getRHS(), b->getLHS()}}) {
      const clang::Expr *inner = ignoreParenImpCasts(side);
      const auto *test = llvm::dyn_cast<clang::BinaryOperator>(inner);
      const auto *negation = llvm::dyn_cast<clang::UnaryOperator>(inner);
      if (!(test && (isTruthComparison(test) || test->isLogicalOp())) &&
          !(negation && negation->getOpcode() == clang::UO_LNot))
        continue;
      clang::Expr::EvalResult one;
      if (other->isValueDependent() || !other->EvaluateAsInt(one, ast_) || one.Val.getInt() != 1)
        continue;
      // In an instantiation a template argument is unknown, as the walk reads it: only a
      // 1 written there (snappy's assert(len_less_than_12 == (len < 12)) is not) makes the
      // comparison the condition itself.
      if (instantiated_) {
        const clang::Expr *written = other->IgnoreParens();
        while (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(written))
          written = cast->getSubExpr()->IgnoreParens();
        if (!llvm::isa<clang::IntegerLiteral, clang::CXXBoolLiteralExpr>(written))
          continue;
      }
      return splitCondition(inner, onFalse);
    }
  ExprValue l = walkExpr(b->getLHS());
  ExprValue r = walkExpr(b->getRHS());
  lastZeroTest_ = {};
  TriState known = compare(b->getOpcode(), l, r);
  onFalse = state_;
  if (state_.dead || abandoned_)
    return TriState::Possibly;
  // A comparison whose result the values decide; one of written constants (sizeof tests,
  // configuration macros) is meant to be known.
  bool outOfRange = known != TriState::Possibly && conditionsReported() && !reportingOff_ &&
                    (checkComparisonRange(b, b->getLHS(), l, b->getRHS(), r) ||
                     checkComparisonRange(b, b->getRHS(), r, b->getLHS(), l));
  // Where two pointers into one buffer point is not reported.
  bool positions = b->isRelationalOp() && l.buffer && r.buffer;
  if (known != TriState::Possibly && conditionsReported() && !reportingOff_ && !outOfRange &&
      !positions && !b->isValueDependent() && !b->isIntegerConstantExpr(ast_) &&
      !typeDecides(b->getLHS(), l) && !typeDecides(b->getRHS(), r)) {
    report(b->getOperatorLoc(), b, diag::eq_rel_operator_always_evals_to)
        << b->getOpcodeStr() << (known == TriState::Yes ? "true" : "false");
    reportHistory(l.history);
    reportHistory(r.history);
  }
  // An operand that holds nothing beyond every value of its type tells the walk nothing:
  // a result that follows from the types alone (u < 0 for an unsigned u) is the syntax
  // checks' to report, and both branches stay open.
  if (known != TriState::Possibly && (typeDecides(b->getLHS(), l) || typeDecides(b->getRHS(), r)))
    known = TriState::Possibly;
  // Only an operand with a cell is narrowed (or, with flag zi, a sum): with none, both paths
  // stay as they are, and are not exchanged to be left alone.
  if (advancedInference_ || comparedCell(b->getLHS()) >= 0 || comparedCell(b->getRHS()) >= 0) {
    narrowByComparison(b->getOpcode(), b->getLHS(), r, true);
    narrowByComparison(clang::BinaryOperator::reverseComparisonOp(b->getOpcode()), b->getRHS(),
                       l, true);
    exchangeState(onFalse);
    narrowByComparison(b->getOpcode(), b->getLHS(), r, false);
    narrowByComparison(clang::BinaryOperator::reverseComparisonOp(b->getOpcode()), b->getRHS(),
                       l, false);
    exchangeState(onFalse);
  }
  if (known == TriState::Possibly && floatCells_)
    for (const clang::Expr *side : {b->getLHS(), b->getRHS()}) {
      forgetTestedFloats(side, state_);
      forgetTestedFloats(side, onFalse);
    }
  conditionHistory_ = history_.join(l.history, r.history);
  for (const clang::Expr *side : {b->getLHS(), b->getRHS()}) {
    int id = cellIndex(stripReads(side));
    if (id < 0)
      continue;
    // A cell compared equal or unequal to zero or null is tested as a whole.
    int nonZeroHolds = -1;
    if ((floatVariables_ || unsetVariables_) && b->isEqualityOp())
      if (const ExprValue &other = side == b->getLHS() ? r : l;
          other.kind == CellKind::Null ||
          (other.kind == CellKind::Integer && other.interval->min.isZero() && other.interval->max.isZero())) {
        nonZeroHolds = b->getOpcode() == clang::BO_NE;
        lastZeroTest_ = {id, nonZeroHolds == 1};
      }
    if (!correlations_.empty()) [[unlikely]]
      applyCorrelations(id, b, onFalse, nonZeroHolds);
    noteInference(id, b, onFalse);
  }
  if (known == TriState::Yes)
    onFalse.dead = true;
  else if (known == TriState::No)
    state_.dead = true;
  return known;
}

void FunctionWalk::forgetTestedFloats(const clang::Stmt *operand, State &s) {
  if (const auto *e = llvm::dyn_cast<clang::Expr>(operand);
      e && (llvm::isa<clang::DeclRefExpr>(e) || llvm::isa<clang::MemberExpr>(e))) {
    int id = cellIndex(e);
    if (id >= 0 && id < static_cast<int>(s.cells.size()) && std::as_const(s.cells)[id].real)
      s.cells.write(id).real = 0;
  }
  for (const clang::Stmt *child : operand->children())
    if (child)
      forgetTestedFloats(child, s);
}

bool FunctionWalk::typeDecides(const clang::Expr *x, const ExprValue &xv) const {
  const clang::Expr *core = ignoreParenImpCasts(x);
  clang::QualType t = core->getType();
  if (xv.kind != CellKind::Integer || !isIntegerLike(t))
    return false;
  return convertInterval(APSIntInterval::wholeRange(intWidth(t),
                                                    unsignedType(t)),
                         xv.interval->getBitWidth(), xv.interval->isUnsigned()) == *xv.interval;
}

bool FunctionWalk::checkComparisonRange(const clang::BinaryOperator *b, const clang::Expr *x,
                                        const ExprValue &xv, const clang::Expr *other,
                                        const ExprValue &k) {
  // X holds nothing beyond what its type allows: every value of its type, promoted.
  if (!typeDecides(x, xv) || k.kind != CellKind::Integer || k.vague ||
      k.interval->isWholeRange() || other->isValueDependent() ||
      ignoreParenImpCasts(other)->isIntegerConstantExpr(ast_))
    return false;
  bool left = x == b->getLHS();
  TriState t2 = left ? compare(b->getOpcode(), xv, k) : compare(b->getOpcode(), k, xv);
  if (t2 == TriState::Possibly)
    return false;
  if (k.interval->isSingleValue())
    report(b->getOperatorLoc(), b, diag::value_out_of_range)
        << boundToString(k.interval->min, false) << b->getOpcodeStr();
  else
    report(b->getOperatorLoc(), b, diag::range_out_of_range)
        << boundToString(k.interval->min, false) << boundToString(k.interval->max, false)
        << b->getOpcodeStr();
  reportHistory(k.history);
  return true;
}

/// A comparison of two integer or two floating intervals.
template <class Interval>
static TriState compareIntervals(clang::BinaryOperatorKind op, const Interval &a, const Interval &b) {
  switch (op) {
  case clang::BO_LT: return a.less(b);
  case clang::BO_GT: return a.greater(b);
  case clang::BO_LE: return a.lessEqual(b);
  case clang::BO_GE: return a.greaterEqual(b);
  case clang::BO_EQ: return a.equal(b);
  case clang::BO_NE: return a.notEqual(b);
  default: return TriState::Possibly;
  }
}

TriState FunctionWalk::compare(clang::BinaryOperatorKind op, const ExprValue &l, const ExprValue &r) {
  if (l.real && r.real &&
      &floats_[l.real].min.getSemantics() == &floats_[r.real].min.getSemantics()) {
    return compareIntervals(op, floats_[l.real], floats_[r.real]);
  }
  if (l.kind == CellKind::Integer && r.kind == CellKind::Integer &&
      l.interval->getBitWidth() == r.interval->getBitWidth() &&
      l.interval->isUnsigned() == r.interval->isUnsigned()) {
    return compareIntervals(op, *l.interval, *r.interval);
  }
  bool eq = op == clang::BO_EQ, ne = op == clang::BO_NE;
  if ((eq || ne) && l.kind == CellKind::Null && r.kind == CellKind::Null)
    return eq ? TriState::Yes : TriState::No;
  if ((eq || ne) && ((l.kind == CellKind::Null && r.kind == CellKind::NonNull) ||
                     (l.kind == CellKind::NonNull && r.kind == CellKind::Null)))
    return eq ? TriState::No : TriState::Yes;
  // Two pointers to the same variable as a whole. A pointer that was moved, or one into an
  // object whose extent is not tracked (a variable-length array, a struct seen through a
  // char pointer), keeps the variable but not the place: `b + n` may differ from `b`.
  if ((eq || ne) && l.kind == CellKind::NonNull && r.kind == CellKind::NonNull && l.pointee &&
      l.pointee == r.pointee && l.buffer && l.buffer->single && r.buffer && r.buffer->single)
    return eq ? TriState::Yes : TriState::No;
  // Two pointers into one array or one allocation: "<" and ">" compare where they point.
  if ((op == clang::BO_LT || op == clang::BO_GT) && intoSameBuffer(l, r))
    return op == clang::BO_LT ? l.buffer->offset.less(r.buffer->offset)
                              : l.buffer->offset.greater(r.buffer->offset);
  return TriState::Possibly;
}

bool FunctionWalk::intoSameBuffer(const ExprValue &l, const ExprValue &r) {
  if (l.kind != CellKind::NonNull || r.kind != CellKind::NonNull || !l.buffer || !r.buffer ||
      l.buffer->single || r.buffer->single || l.buffer->size != r.buffer->size)
    return false;
  return (l.pointee && l.pointee == r.pointee) ||
         (l.staticPointee && l.staticPointee == r.staticPointee) ||
         (sameHeapObject(l, r) && l.allocator != Allocator::None && l.allocator == r.allocator);
}

/// The automatic (bit 3) or static (bit 7) storage a pointer value designates, numbered
/// as the descriptions of message 424; 0 for any other.
static unsigned fixedStorageBits(const ExprValue &v) {
  if (v.kind == CellKind::NonNull && v.pointee && v.pointee->hasLocalStorage())
    return 1u << 3;
  if (v.fixedStorage == FixedStorage::Static || v.staticPointee)
    return 1u << 7;
  return 0;
}

void FunctionWalk::holdStorageOf(int id, const ExprValue &other) {
  unsigned bits = fixedStorageBits(other);
  if (!bits)
    return;
  Cell &c = state_.cells.write(id);
  c.custody = Custody::None;
  c.origins = {};
  c.kind = other.kind;
  c.pointee = other.pointee;
  c.buffer = other.buffer;
  c.allocation = nullptr;
  c.older = ObjectAge::Newest;
  c.serial = 0;
  c.allocator = Allocator::None;
  c.fixedStorage = other.fixedStorage;
  c.staticPointee = other.staticPointee;
  c.site = other.site;
  c.life = Life::Alive;
}

void FunctionWalk::excludeStorageOf(int id, const ExprValue &other) {
  unsigned bits = fixedStorageBits(other);
  if (!bits)
    return;
  Cell &c = state_.cells.write(id);
  MergedStorage &origins = c.origins;
  origins.others = static_cast<uint8_t>(origins.others & ~bits);
  if (origins.own && (bits >> (origins.own - 1) & 1)) {
    origins.own = 0;
    if (c.fixedStorage == FixedStorage::None)
      c.site = nullptr;
  }
}

void FunctionWalk::excludeOffsetOf(int id, const ExprValue &other, clang::QualType type) {
  const Cell &c = std::as_const(state_.cells)[id];
  if (!c.buffer || !intoSameBuffer(ExprValue(c, c.interval, c.buffer), other))
    return;
  // Offsets in steps of the pointer's own element: one that is not at the other's place
  // is at least an element away from it.
  const int64_t step = c.buffer->elementSize;
  const clang::QualType element = type->getPointeeType();
  if (step <= 0 || other.buffer->elementSize != step || element->isIncompleteType() ||
      element->isDependentType() || ast_.getTypeSizeInChars(element).getQuantity() != step)
    return;
  const Int128Interval &at = other.buffer->offset;
  const Int128Interval &offset = c.buffer->offset;
  if (!at.isSingleValue())
    return;
  // Both at the one same place: the pointers cannot be unequal on this path.
  if (offset == at) {
    state_.dead = true;
    return;
  }
  if (offset.isSingleValue() || offset.max - offset.min < step)
    return;
  Int128Interval narrowed = offset;
  if (offset.min == at.min)
    narrowed.min += step;
  else if (offset.max == at.min)
    narrowed.max -= step;
  else
    return;
  state_.cells.write(id).buffer->offset = narrowed;
}

int FunctionWalk::comparedCell(const clang::Expr *side) const {
  const clang::Expr *core = stripReads(side);
  // An integer conversion (an enumeration compared as unsigned int): the check of the
  // operand type in `narrowByComparison` keeps only conversions that hold every value of
  // the variable.
  while (const auto *ic = llvm::dyn_cast<clang::ImplicitCastExpr>(core)) {
    if (ic->getCastKind() != clang::CK_IntegralCast)
      break;
    core = stripReads(ic->getSubExpr());
  }
  return cellIndex(core);
}

void FunctionWalk::narrowByComparison(clang::BinaryOperatorKind op, const clang::Expr *side,
                        const ExprValue &other, bool holds) {
  if (state_.dead)
    return;
  if (!holds)
    op = negateComparison(op);
  if (advancedInference_ && narrowThroughAmount(op, side, other))
    return;
  int id = comparedCell(side);
  if (id < 0)
    return;
  // Read only: a cell written is copied out of the chunk the paths share.
  const Cell &c = std::as_const(state_.cells)[id];
  clang::QualType t = declOf_[id]->getType();
  if (t->isPointerType()) {
    if (other.kind == CellKind::Null && (op == clang::BO_EQ || op == clang::BO_NE))
      narrowTruth(id, op == clang::BO_NE, state_);
    else if (op == clang::BO_NE && !c.origins.empty())
      excludeStorageOf(id, other);
    else if (op == clang::BO_EQ && c.custody != Custody::None)
      holdStorageOf(id, other);
    if (op == clang::BO_NE && other.buffer)
      excludeOffsetOf(id, other, t);
    return;
  }
  if (c.kind != CellKind::Integer || other.kind != CellKind::Integer)
    return;
  // The comparison's operand type must hold every value of the variable.
  const clang::Expr *operand = ignoreParens(side);
  clang::QualType ot = operand->getType();
  if (!isIntegerLike(ot))
    return;
  unsigned cw = c.interval.getBitWidth(), ow = intWidth(ot);
  bool cu = c.interval.isUnsigned(), ou = unsignedType(ot);
  if (!(ow > cw && (ou == cu || !ou)) && !(ow == cw && ou == cu))
    return;
  if (other.interval->getBitWidth() != ow || other.interval->isUnsigned() != ou)
    return;
  auto narrowTo = [&](const APSIntInterval &bound) {
    bool vague = other.vague || other.interval->isWholeRange();
    narrowCell(state_, id, op, bound);
    if (vague)
      state_.cells.write(id).vague = true;
  };
  // Of the variable's own type and in order: the bound is the other side's range itself.
  if (ow == cw && ou == cu && !boundLess(other.interval->max, other.interval->min))
    return narrowTo(*other.interval);
  // Bring the bound into the variable's type, clamped to its range.
  APSIntInterval range(cw, cu);
  APSIntInterval wide = convertInterval(range, ow, ou);
  llvm::APSInt lo = other.interval->min, hi = other.interval->max;
  if (boundLess(lo, wide.min))
    lo = wide.min;
  if (boundLess(wide.max, hi))
    hi = wide.max;
  if (boundLess(hi, lo)) {
    // The bound lies wholly beyond the variable's range.
    bool above = boundLess(wide.max, other.interval->min);
    bool holdsAlways = false;
    switch (op) {
    case clang::BO_LT:
    case clang::BO_LE:
      holdsAlways = above;
      break;
    case clang::BO_GT:
    case clang::BO_GE:
      holdsAlways = !above;
      break;
    case clang::BO_NE:
      holdsAlways = true;
      break;
    default:
      break;
    }
    if (!holdsAlways)
      state_.dead = true;
    return;
  }
  APSIntInterval bound = convertInterval(APSIntInterval(lo, hi), cw, cu);
  // Clamping changed the bound's meaning for strict and equality comparisons at the
  // edges; only keep it when it was not clamped.
  if ((lo != other.interval->min || hi != other.interval->max) &&
      op != clang::BO_LE && op != clang::BO_GE && op != clang::BO_LT && op != clang::BO_GT)
    return;
  narrowTo(bound);
}

bool FunctionWalk::narrowThroughAmount(clang::BinaryOperatorKind op, const clang::Expr *side,
                                       const ExprValue &other) {
  // Flag zi: x + k and k + x, x - k compared with a bound: x compared with the bound less
  // (more) the known amount. Only where the sum cannot wrap, so that every value of x keeps
  // its place in the order: a signed type (an overflow there is undefined), or an unsigned
  // one whose variable holds values that keep the sum inside the type (an index the loop
  // bounds, tested as i + 1 < n).
  const auto *sum = llvm::dyn_cast<clang::BinaryOperator>(ignoreParens(side));
  if (!sum || (sum->getOpcode() != clang::BO_Add && sum->getOpcode() != clang::BO_Sub) ||
      !isIntegerLike(sum->getType()) || other.kind != CellKind::Integer || sum->isValueDependent())
    return false;
  auto amount = [&](const clang::Expr *e) -> std::optional<llvm::APSInt> {
    clang::Expr::EvalResult r;
    if (e->isValueDependent() || !e->EvaluateAsInt(r, ast_) || !r.Val.isInt())
      return std::nullopt;
    return r.Val.getInt();
  };
  const clang::Expr *variable = sum->getLHS();
  std::optional<llvm::APSInt> k = amount(sum->getRHS());
  if (!k && sum->getOpcode() == clang::BO_Add) {
    variable = sum->getRHS();
    k = amount(sum->getLHS());
  }
  if (!k || amount(variable))
    return false;
  unsigned width = other.interval->getBitWidth();
  APSIntInterval shift = toInt128Interval(APSIntInterval(*k));
  if (!sum->getType()->isSignedIntegerType()) {
    // The variable of the sum's own type, its values moved by the amount all inside it.
    int id = comparedCell(variable);
    if (id < 0 || !unsignedType(sum->getType()))
      return false;
    const Cell &c = std::as_const(state_.cells)[id];
    if (c.kind != CellKind::Integer || c.interval.getBitWidth() != intWidth(sum->getType()) ||
        !c.interval.isUnsigned())
      return false;
    APSIntInterval values = toInt128Interval(*c.interval);
    values = sum->getOpcode() == clang::BO_Add ? values.add(shift) : values.subtract(shift);
    APSIntInterval type = toInt128Interval(APSIntInterval(c.interval.getBitWidth(), true));
    if (values.min < type.min || values.max > type.max)
      return false;
  }
  APSIntInterval bound = toInt128Interval(*other.interval);
  bound = sum->getOpcode() == clang::BO_Add ? bound.subtract(shift) : bound.add(shift);
  // A bound moved beyond the type's range: nothing is learnt of x.
  APSIntInterval range = toInt128Interval(APSIntInterval(width, other.interval->isUnsigned()));
  if (bound.min < range.min || bound.max > range.max)
    return true;
  ExprValue mapped = other;
  mapped.interval = APSIntInterval(
      llvm::APSInt(bound.min.trunc(width), other.interval->isUnsigned()),
      llvm::APSInt(bound.max.trunc(width), other.interval->isUnsigned()));
  narrowByComparison(op, variable, mapped, true);
  return true;
}

bool FunctionWalk::reportLogicalOperand(const clang::BinaryOperator *b, bool right, TriState t,
                                        uint32_t history) {
  if (t == TriState::Possibly || !conditionsReported())
    return false;
  bool conjunction = b->getOpcode() == clang::BO_LAnd;
  const clang::Expr *operand = right ? b->getRHS() : b->getLHS();
  // A constant operand (sizeof tests, configuration macros) is written to be known.
  if (operand->isValueDependent() || operand->isIntegerConstantExpr(ast_))
    return false;
  const char *side = right ? "right " : "left ";
  bool value = t == TriState::Yes;
  // The right operand of || is the result itself when the left one is false.
  if (conjunction || !right) {
    report(operand->getExprLoc(), operand, diag::vt_logical_operand_general_known)
        << side << b->getOpcodeStr() << (value ? "true" : "false");
    reportHistory(history);
  }
  if (!value && (conjunction || right))
    reportZeroOperand(operand, right, b->getOpcodeStr(), history);
  return true;
}

void FunctionWalk::reportZeroOperand(const clang::Expr *operand, bool right, llvm::StringRef op,
                                     uint32_t history) {
  report(operand->getExprLoc(), operand, diag::left_right_operand_to_operator_always_zero)
      << (right ? "right" : "left") << op;
  reportHistory(history);
}

} // namespace tarvex::vt::walk
