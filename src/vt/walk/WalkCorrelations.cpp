// Correlations: where paths that a zero test told apart meet, the value each path gave
// another variable, so that a later test of the same variable finds that path's value
// again (`double y = c ? -1.0 : 4.0; if (c) return 0; return sqrt(y);` reaches sqrt with
// 4 only).
#include "vt/walk/FunctionWalk.h"

#include "llvm/ADT/StringSet.h"

namespace tarvex::vt::walk {

namespace {

/// Whether a cell is known to be zero or null (0) or not (1); -1 when neither is known.
int zeroSide(const Cell &c) {
  switch (c.kind) {
  case CellKind::Null:
    return 0;
  case CellKind::NonNull:
    return 1;
  case CellKind::Integer: {
    TriState zero = c.interval->isZero();
    return zero == TriState::Yes ? 0 : zero == TriState::No ? 1 : -1;
  }
  default:
    return -1;
  }
}

} // namespace

FunctionWalk::SplitTest FunctionWalk::splitTest(const State &holds, const State &fails) const {
  const int id = lastZeroTest_.cell;
  const State &nonZero = lastZeroTest_.nonZeroHolds ? holds : fails;
  if (id < 0 || nonZero.dead || id >= static_cast<int>(nonZero.cells.size()))
    return {};
  return {id, lastZeroTest_.nonZeroHolds, nonZero.cells.writeNumber(id), labelsMet_};
}

int FunctionWalk::splitSide(const SplitTest &split, const State &s, bool holds) const {
  if (split.cell < 0 || s.dead || split.cell >= static_cast<int>(s.cells.size()) ||
      !llvm::isa<clang::VarDecl>(declOf_[split.cell]))
    return -1;
  const Cell &c = s.cells[split.cell];
  if (c.escaped)
    return -1;
  if (int side = zeroSide(c); side >= 0)
    return side;
  // Not zero as the test left it, where the cell cannot show it (a signed integer).
  return holds == split.nonZeroHolds && s.cells.writeNumber(split.cell) == split.write &&
                 labelsMet_ == split.labels
             ? 1
             : -1;
}

void FunctionWalk::mergeTestedPaths(State &target, State &&source, const SplitTest &split, bool targetHolds) {
  const int targetSide = splitSide(split, target, targetHolds);
  const int sourceSide = splitSide(split, source, !targetHolds);
  if (targetSide < 0 || sourceSide < 0 || targetSide == sourceSide) {
    mergeInto(target, std::move(source));
    return;
  }
  MergedDifferences differences;
  findDifferences(target, source, differences);
  // The cells set on one path only, as each path left them: target's, then source's.
  llvm::SmallVector<std::array<Cell, 2>, 2> sides;
  for (const MergedDifference &d : differences)
    if (d.set)
      sides.push_back({target.cells[d.cell], source.cells[d.cell]});
  mergeInto(target, std::move(source));
  // Target's and source's values, by the test's side.
  const unsigned zero = targetSide == 0 ? 0 : 1;
  size_t next = 0;
  for (const MergedDifference &d : differences) {
    if (!d.set) {
      correlate(split.cell, static_cast<int>(d.cell), target.cells[d.cell], d.real[zero], d.real[1 - zero]);
      continue;
    }
    const std::array<Cell, 2> &both = sides[next++];
    correlateCells(split.cell, static_cast<int>(d.cell), target, both[zero], both[1 - zero]);
  }
}

void FunctionWalk::correlateCells(int test, int value, const State &joined, const Cell &zero, const Cell &nonZero) {
  if (value == test || joined.dead || !llvm::isa<clang::VarDecl>(declOf_[value]) || joined.cells[value].escaped)
    return;
  dropCorrelations(value);
  if (correlations_.size() == 8)
    correlations_.erase(correlations_.begin());
  Correlation k{test, value, {}, std::make_shared<const std::array<Cell, 2>>(std::array<Cell, 2>{zero, nonZero}),
                joined.cells.writeNumber(value)};
  correlations_.push_back(std::move(k));
}

void FunctionWalk::correlate(int test, int value, const Cell &merged, uint32_t realZero, uint32_t realNonZero) {
  if (value == test || !realZero || !realNonZero || !merged.real || merged.escaped ||
      !llvm::isa<clang::VarDecl>(declOf_[value]))
    return;
  dropCorrelations(value);
  if (correlations_.size() == 8)
    correlations_.erase(correlations_.begin());
  correlations_.push_back({test, value, {merged.real, realZero, realNonZero}});
}

void FunctionWalk::dropCorrelations(int id) {
  llvm::erase_if(correlations_, [id](const Correlation &k) { return k.test == id || k.value == id; });
}

void FunctionWalk::applyCorrelations(int test, const clang::Expr *cond, State &onFalse, int nonZeroHolds) {
  for (auto [s, holds] : {std::pair{&state_, true}, std::pair{&onFalse, false}}) {
    if (s->dead || test >= static_cast<int>(s->cells.size()))
      continue;
    const Cell &t = std::as_const(s->cells)[test];
    int side = zeroSide(t);
    if (side < 0 && nonZeroHolds >= 0 && holds == (nonZeroHolds == 1))
      side = 1;
    if (side < 0 || t.escaped)
      continue;
    for (const Correlation &k : correlations_) {
      if (k.test != test || k.value >= static_cast<int>(s->cells.size()))
        continue;
      // Only while the cell holds the value of the join.
      const Cell &v = std::as_const(s->cells)[k.value];
      if (k.cells) {
        if (v.escaped || s->cells.writeNumber(k.value) != k.joinWrite)
          continue;
        // The value the path of this side left, with what the walk has learnt of the cell
        // since (its tests, escapes and pending assignment) kept.
        const Cell &was = (*k.cells)[side];
        Cell &w = s->cells.write(k.value);
        static_cast<ValueFacts &>(w) = was;
        w.interval = was.interval;
        w.buffer = was.buffer;
        continue;
      }
      if (v.escaped || v.real != k.real[0])
        continue;
      s->cells.write(k.value).real = k.real[1 + side];
      noteHistory(*s, k.value, holds ? "inference" : "when reversed, inference", cond->getExprLoc(), cond);
    }
  }
}

void FunctionWalk::noteChoice(const clang::Expr *choice, const SplitTest &split, const ExprValue &a,
                              const State &onTrue, const ExprValue &b) {
  lastChoice_.node = nullptr;
  if (split.cell < 0 || !a.real || !b.real || a.real == b.real)
    return;
  const int sideA = splitSide(split, onTrue, true), sideB = splitSide(split, state_, false);
  if (sideA < 0 || sideB < 0 || sideA == sideB)
    return;
  lastChoice_ = {choice, split.cell, sideA == 0 ? std::array{a.real, b.real} : std::array{b.real, a.real}};
}

void FunctionWalk::correlateAssigned(int id, const clang::Expr *value, uint32_t real) {
  const Choice choice = lastChoice_;
  lastChoice_ = {};
  if (!real || state_.dead || id >= static_cast<int>(state_.cells.size()))
    return;
  const Cell &cell = state_.cells[id];
  if (cell.real != real)
    return;
  if (choice.node && value && ignoreParens(value) == choice.node)
    return correlate(choice.test, id, cell, choice.real[0], choice.real[1]);
  // A copy of a correlated value.
  for (const Correlation &k : correlations_)
    if (k.real[0] == real && k.value != id) {
      const Correlation copy = k;
      return correlate(copy.test, id, cell, copy.real[1], copy.real[2]);
    }
}

bool FunctionWalk::classifiesFloats(const clang::CallExpr *call, const clang::FunctionDecl *callee) {
  switch (call->getBuiltinCallee()) {
#define TRVX_FLOAT_CLASS_BUILTIN(Name) case clang::Builtin::BI__builtin_##Name:
#include "vt/walk/FloatClassifications.def"
    return true;
  default:
    break;
  }
  const clang::IdentifierInfo *name = callee ? callee->getIdentifier() : nullptr;
  if (!name || !(callee->isInStdNamespace() || callee->getDeclContext()->getRedeclContext()->isTranslationUnit()))
    return false;
  static const llvm::StringSet<> functions = {
#define TRVX_FLOAT_CLASS_FUNCTION(Name) #Name,
#include "vt/walk/FloatClassifications.def"
  };
  llvm::StringRef n = name->getName();
  n.consume_front("__");
  return functions.contains(n);
}

} // namespace tarvex::vt::walk
