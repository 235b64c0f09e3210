// NPATH: the acyclic paths through a function body, by fixed rules per statement and
// expression kind. The statement rules nest; they are evaluated with explicit stacks (a
// frame per pending statement, a stack of finished values), so nesting depth costs heap.
#include "core/InternalError.h"
#include "metrics/MetricWalkers.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "llvm/ADT/SmallVector.h"

#include <vector>

namespace tarvex {

namespace {

using clang::Stmt;

/// The statement under labels, case and default labels and attributes.
const Stmt *stripLabels(const Stmt *s) { return s ? s->stripLabelLikeStatements() : nullptr; }

// Tests the statement itself, so `if (a) break;` does not close a case group. `s` must not be
// null.
bool isCaseGroupJump(const Stmt *s) {
  return llvm::isa<clang::ReturnStmt, clang::GotoStmt, clang::ContinueStmt, clang::BreakStmt>(s);
}

/// The scan of a switch body: each statement in source order, nested compound statements
/// scanned in place. `label(isDefault)` for a case or default label (its statement then
/// goes on stripped), `jump()` for a statement that closes a case group, `other(s)` for
/// the rest.
template <class Label, class Jump, class Other>
void scanSwitchBody(const clang::CompoundStmt *body, Label label, Jump jump, Other other) {
  // One range per open compound statement, innermost last: `{ a; { b; } c; }` yields a, b, c, and
  // the nested block itself neither opens nor closes a case group.
  std::vector<std::pair<const Stmt *const *, const Stmt *const *>> ranges;
  ranges.push_back({body->body_begin(), body->body_end()});
  while (!ranges.empty()) {
    auto &range = ranges.back();
    if (range.first == range.second) {
      ranges.pop_back();
      continue;
    }
    // The iterator moves on before the push below, which may reallocate `ranges` and leave `range`
    // dangling.
    const Stmt *s = *range.first++;
    if (llvm::isa<clang::SwitchCase>(s)) {
      label(llvm::isa<clang::DefaultStmt>(s));
      // Stripping takes off the whole run of labels, so `case 1: case 2: x;` makes one label call.
      s = stripLabels(s);
      TRVX_CHECK(s);
    }
    if (isCaseGroupJump(s)) {
      jump();
    } else if (const auto *compound = llvm::dyn_cast<clang::CompoundStmt>(s)) {
      ranges.push_back({compound->body_begin(), compound->body_end()});
    } else {
      other(s);
    }
  }
}

// A frame is visited twice: first to push the statements its rule needs, then to combine their
// values. `valueBase` is the size of the value stack at the first visit, so those values start
// there.
struct Frame {
  const Stmt *s;
  size_t valueBase;
  bool expanded = false;
  double partial = 1; // an expression: 1 + its && || and conditional operators
  llvm::SmallVector<uint32_t, 2> groups{}; // an expression: statements of each statement expression
};

// `dependencies` and `value` form a pair: slot v[k] in `value` is the k-th statement that
// `dependencies` listed, so a change of order in one must be made in the other. Counts are
// doubles, so a huge product loses precision instead of wrapping. `evaluate` expects empty stacks,
// hence the new counter in statementPaths.
class PathCounter {
public:
  double evaluate(const Stmt *root) {
    frames.push_back({root, 0});
    while (!frames.empty()) {
      Frame &frame = frames.back();
      // An absent part is worth 1: neutral where a rule multiplies or subtracts 1, and the
      // skipping path for a missing else.
      if (!frame.s) {
        frames.pop_back();
        values.push_back(1);
        continue;
      }
      if (!frame.expanded) {
        frame.expanded = true;
        frame.valueBase = values.size();
        llvm::SmallVector<const Stmt *, 8> deps;
        // The reversed push below puts the first dependency on top, so the values finish in the
        // order listed.
        dependencies(frame, deps);
        // `frame` may move once frames grow.
        for (auto it = deps.rbegin(); it != deps.rend(); ++it)
          frames.push_back({*it, 0});
        continue;
      }
      // Computed before the resize, because the rule reads its dependencies' values from the
      // stack.
      const double v = value(frame);
      values.resize(frame.valueBase);
      frames.pop_back();
      values.push_back(v);
    }
    TRVX_CHECK(values.size() == 1);
    return values.back();
  }

private:
  /// The statements whose values the rule of `frame.s` takes, in order (null: value 1).
  void dependencies(Frame &frame, llvm::SmallVectorImpl<const Stmt *> &deps) {
    using namespace clang;
    // A kind with no branch here, such as a declaration or a return, lists nothing and gets 1 from
    // `value`, whatever expressions it holds.
    const Stmt *s = frame.s;
    if (const auto *label = dyn_cast<LabelStmt>(s)) {
      deps.push_back(stripLabels(label->getSubStmt()));
    } else if (const auto *c = dyn_cast<SwitchCase>(s)) {
      deps.push_back(stripLabels(c->getSubStmt()));
    } else if (const auto *e = dyn_cast<Expr>(s)) {
      expressionDependencies(frame, e, deps);
    } else if (const auto *i = dyn_cast<IfStmt>(s)) {
      deps.append({i->getCond(), i->getThen(), i->getElse()});
    } else if (const auto *w = dyn_cast<WhileStmt>(s)) {
      deps.append({w->getCond(), w->getBody()});
    } else if (const auto *d = dyn_cast<DoStmt>(s)) {
      deps.append({d->getCond(), d->getBody()});
    } else if (const auto *f = dyn_cast<ForStmt>(s)) {
      deps.append({f->getInit(), f->getCond(), f->getInc(), f->getBody()});
    } else if (const auto *r = dyn_cast<CXXForRangeStmt>(s)) {
      deps.push_back(r->getBody());
    } else if (const auto *sw = dyn_cast<SwitchStmt>(s)) {
      TRVX_CHECK(sw->getBody());
      // Slot 0 is the condition. switchPaths scans the same body again and takes the statements
      // listed here from slot 1 on.
      deps.push_back(sw->getCond());
      if (const auto *body = dyn_cast<CompoundStmt>(sw->getBody()))
        scanSwitchBody(body, [](bool) {}, [] {}, [&](const Stmt *other) { deps.push_back(other); });
    } else if (const auto *compound = dyn_cast<CompoundStmt>(s)) {
      deps.append(compound->body_begin(), compound->body_end());
    } else if (const auto *t = dyn_cast<CXXTryStmt>(s)) {
      deps.append(t->getTryBlock()->body_begin(), t->getTryBlock()->body_end());
      for (unsigned h = 0; h < t->getNumHandlers(); ++h)
        deps.push_back(t->getHandler(h)->getHandlerBlock());
    }
  }

  /// Counts the operators of the expression rule; the statements of its statement
  /// expressions become dependencies, one group per statement expression.
  void expressionDependencies(Frame &frame, const clang::Expr *root, llvm::SmallVectorImpl<const Stmt *> &deps) {
    using namespace clang;
    double c = 1;
    work.clear();
    work.push_back(root);
    while (!work.empty()) {
      const Stmt *x = work.back();
      work.pop_back();
      if (!x)
        continue;
      if (const auto *cond = dyn_cast<ConditionalOperator>(x)) {
        c += 1;
        work.append({cond->getCond(), cond->getTrueExpr(), cond->getFalseExpr()});
      } else if (const auto *binary = dyn_cast<BinaryConditionalOperator>(x)) {
        c += 1;
        // The condition and true operand of `a ?: b` both come from the common expression, so its
        // operators are counted once.
        work.append({binary->getCommon(), binary->getFalseExpr()});
      } else if (const auto *lambda = dyn_cast<LambdaExpr>(x)) {
        // The captures belong to the enclosing expression; the lambda's body adds no paths to it.
        for (const Expr *init : lambda->capture_inits())
          work.push_back(init);
      } else if (const auto *statements = dyn_cast<StmtExpr>(x)) {
        const CompoundStmt *body = statements->getSubStmt();
        // Size and statements are appended together, so `value` can cut the flat run of values
        // back into groups.
        frame.groups.push_back(body->size());
        deps.append(body->body_begin(), body->body_end());
      } else {
        if (const auto *op = dyn_cast<BinaryOperator>(x); op && op->isLogicalOp())
          c += 1;
        for (const Stmt *child : x->children())
          if (child && isa<Expr>(child))
            work.push_back(child);
      }
    }
    frame.partial = c;
  }

  double value(const Frame &frame) {
    using namespace clang;
    const double *v = values.data() + frame.valueBase;
    const size_t n = values.size() - frame.valueBase;
    const Stmt *s = frame.s;
    auto nonZero = [](double x) {
      TRVX_CHECK(x != 0);
      return x;
    };
    if (isa<LabelStmt, SwitchCase>(s))
      return v[0];
    if (isa<Expr>(s)) {
      // Each statement expression adds its product minus 1. In `a && ({ if (x) y; z; })` the
      // operator gives 2 and the group 2 * 1, so the result is 2 + 1 = 3.
      double c = frame.partial;
      size_t at = 0;
      for (uint32_t size : frame.groups) {
        double p = 1;
        for (uint32_t k = 0; k < size; ++k)
          p *= nonZero(v[at++]);
        c = c + (nonZero(p) - 1);
      }
      return c;
    }
    // `if (a && b) x;` gives (2 - 1) + 1 + 1 = 3.
    if (isa<IfStmt>(s))
      return ((0 + (nonZero(v[0]) - 1)) + v[1]) + v[2];
    if (isa<WhileStmt, DoStmt>(s))
      return (v[1] + ((nonZero(v[0]) - 1) + 0)) + 1;
    // The slots are init, condition, increment, body: `for (; a && b; ) x;` gives 1 + 0 + 1 + 0 +
    // 1 = 3.
    if (isa<ForStmt>(s))
      return (v[3] + ((nonZero(v[2]) - 1) + ((nonZero(v[1]) - 1) + ((v[0] - 1) + 0)))) + 1;
    if (isa<CXXForRangeStmt>(s))
      return (v[0] + 0) + 1;
    if (const auto *sw = dyn_cast<SwitchStmt>(s))
      return switchPaths(sw, v, n);
    if (isa<CompoundStmt>(s)) {
      double p = 1;
      for (size_t k = 0; k < n; ++k)
        p *= nonZero(v[k]);
      return p;
    }
    if (const auto *t = dyn_cast<CXXTryStmt>(s)) {
      // `try { if (a) x; } catch (int) {} catch (...) {}` gives 2 * (1 + 1 + 1) = 6.
      const size_t tried = t->getTryBlock()->size();
      double a = 1, b = 1;
      for (size_t k = 0; k < tried; ++k)
        a *= nonZero(v[k]);
      for (size_t k = tried; k < n; ++k)
        b += v[k];
      return a * b;
    }
    return 1;
  }

  // `l` sums the closed groups and `e` is the product of the open one. For `case 1: a; case 2: b;
  // break; default: c;` the fall into case 2 raises `e` to 2, the break moves it to `l`, and c
  // adds 1 at the end: 3 paths.
  double switchPaths(const clang::SwitchStmt *sw, const double *v, size_t n) {
    double l = (nonZeroValue(v[0]) - 1) + 0;
    bool defaultSeen = false;
    if (const auto *body = llvm::dyn_cast<clang::CompoundStmt>(sw->getBody())) {
      double e = 1;
      bool open = false;
      size_t at = 1;
      scanSwitchBody(
          body,
          [&](bool isDefault) {
            defaultSeen |= isDefault;
            if (open)
              e = e + 1;
          },
          [&] {
            l = l + e;
            e = 1;
            open = false;
          },
          [&](const Stmt *) {
            TRVX_CHECK(at < n);
            e = e * nonZeroValue(v[at++]);
            open = true;
          });
      if (open)
        l = l + e;
    }
    if (l == 0)
      return 1;
    // Without a default, matching no case is one more path.
    return defaultSeen ? l : l + 1;
  }

  static double nonZeroValue(double x) {
    TRVX_CHECK(x != 0);
    return x;
  }

  std::vector<Frame> frames;
  std::vector<double> values;
  llvm::SmallVector<const Stmt *, 32> work;
};

} // namespace

double statementPaths(const clang::Stmt *s) {
  if (!s)
    return 1;
  return PathCounter().evaluate(s);
}

double computeNumberOfPaths(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *definition = nullptr;
  // hasBody also finds a body on another redeclaration, and can hold for a template body not
  // parsed yet, where getBody gives null.
  if (!f->hasBody(definition) || !definition || !definition->getBody())
    return 1;
  return statementPaths(definition->getBody());
}

} // namespace tarvex
