// Thread-unsafe functions called from two thread instances with no mutex held exclusively
// by both calls (460), and two members of one unsafe group called that way (461). Each
// thread's calls of unsafe functions are found once, with the mutexes held exclusively
// at each (a function being entered once per distinct held set), and the calls of two
// threads are then paired: one message per pair of functions, pair of threads and pair
// of call locations.
#include "ta/ThreadWalk.h"

#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"

#include <algorithm>
#include <memory>
#include <set>

namespace tarvex::ta {

namespace {

/// The held sets of one function that a thread's walk tells apart; past them the function
/// is entered with what they all hold (which can only find more unprotected calls).
constexpr uint32_t kHeldSetsPerFunction = 16;

/// A call of a thread-unsafe function (or of a group member) by the function of a node,
/// with what the thread holds exclusively there.
struct UnsafeCall {
  uint32_t callee;
  int node;
  TaLocation at;
  BitSet held;
};

class UnsafeCallCheck {
public:
  UnsafeCallCheck(GlobalImp &model, bool single, bool group) : m_(model), single_(single), group_(group) {}

  void run() {
    const size_t n = m_.threads.size();
    for (size_t t = 0; t < n; ++t)
      collect(t);
    // All single functions first, then the groups.
    for (bool group : {false, true}) {
      if (!(group ? group_ : single_))
        continue;
      for (size_t a = 0; a < n; ++a)
        for (size_t b = m_.threads[a].singleInstance ? a + 1 : a; b < n; ++b)
          for (const UnsafeCall &x : calls_[a])
            for (const UnsafeCall &y : calls_[b])
              if (x.held.isDisjoint(y.held))
                pair(group, a, x, b, y);
    }
  }

private:
  bool reachesUnsafe(const GlobalFunction &f) const { return f.reachesUnsafe || !f.reachedGroups.isEmpty(); }
  bool isUnsafe(const GlobalFunction &f) const { return f.threadUnsafe || !f.groups.isEmpty(); }

  void collect(size_t t) {
    walks_.push_back(std::make_unique<ThreadWalk>(m_));
    calls_.emplace_back();
    ThreadWalk &walk = *walks_.back();
    walk.setLimit(kHeldSetsPerFunction);
    std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, std::string>> seen;
    auto visit = [&](int node) {
      const WalkNode &n = walk.node(node);
      const GlobalFunction &f = *m_.functions[n.function];
      if (!reachesUnsafe(f))
        return false;
      if (n.summary) // entered again with less held: its calls are taken anew
        std::erase_if(calls_[t], [&](const UnsafeCall &c) { return c.node == node; });
      for (const auto &[callee, states] : f.calls) {
        const GlobalFunction &g = *m_.functions[callee];
        if (!g.inAnalysis || !isUnsafe(g))
          continue;
        for (const auto &[state, locations] : states) {
          BitSet held = n.held.setUnion(state.exclusive());
          const TaLocation &at = locations.front();
          std::string heldKey = mutexSetText(m_, held, false);
          if (seen.insert({callee, n.function, at.moduleNumber, at.fileIndex, at.line, heldKey}).second)
            calls_[t].push_back({callee, node, at, std::move(held)});
        }
      }
      return true;
    };
    auto enter = [&](const WalkNode &from, uint32_t callee, const LockSequence &state) {
      ThreadWalk::HeldSets sets;
      if (reachesUnsafe(*m_.functions[callee]))
        sets.push_back(from.held.setUnion(state.exclusive()));
      return sets;
    };
    for (uint32_t root : m_.threads[t].roots)
      walk.run(root, m_.functions[root]->recordLockState.held(), visit, enter);
  }

  std::string caller(size_t t, const UnsafeCall &c) const {
    return m_.functions[walks_[t]->node(c.node).function]->displayName();
  }

  void pair(bool group, size_t a, const UnsafeCall &x, size_t b, const UnsafeCall &y) {
    const GlobalFunction &fx = *m_.functions[x.callee], &fy = *m_.functions[y.callee];
    if (!group) {
      if (x.callee == y.callee && fx.threadUnsafe && once(0, a, x, b, y))
        report(diag::multiple_threads_call_unsafe, a, x, b, y, [&](LintDiagBuilder &d) { d << fx.displayName(); });
      return;
    }
    BitSet common = fx.groups.setIntersection(fy.groups);
    for (uint32_t g = 0; g < common.size(); ++g)
      if (common.testBit(g) && once(g + 1, a, x, b, y))
        report(diag::multiple_threads_call_unsafe_group, a, x, b, y,
               [&](LintDiagBuilder &d) { d << fx.displayName() << fy.displayName() << m_.groupNames[g]; });
  }

  /// True the first time a pair of calls (in either order) is met for the kind.
  bool once(uint32_t kind, size_t a, const UnsafeCall &x, size_t b, const UnsafeCall &y) {
    Side sx{a, x.callee, x.at.moduleNumber, x.at.fileIndex, x.at.line};
    Side sy{b, y.callee, y.at.moduleNumber, y.at.fileIndex, y.at.line};
    if (a == b && sy < sx)
      std::swap(sx, sy);
    return reported_.insert({kind, sx, sy}).second;
  }

  template <typename Names>
  void report(unsigned id, size_t a, const UnsafeCall &x, size_t b, const UnsafeCall &y, Names names) {
    GlobalThread &ta = m_.threads[a], &tb = m_.threads[b];
    ta.referenced = tb.referenced = true;
    {
      LintDiagBuilder d = reportGlobal(id);
      names(d);
      d << caller(a, x) << ta.name << locationText(x.at) << caller(b, y) << tb.name << locationText(y.at);
    }
    side(a, x);
    side(b, y);
  }

  void side(size_t t, const UnsafeCall &c) {
    const ThreadWalk &walk = *walks_[t];
    walk.reportCallPath(c.node, [&](const WalkNode &step) {
      return step.held.isEmpty() ? std::string() : " while holding: " + mutexSetText(m_, step.held, true);
    });
    reportHoldsAtCall(m_, caller(t, c), m_.threads[t].name, c.held);
  }

  using Side = std::tuple<size_t, uint32_t, uint32_t, uint32_t, uint32_t>;
  GlobalImp &m_;
  bool single_, group_;
  std::vector<std::unique_ptr<ThreadWalk>> walks_;
  std::vector<std::vector<UnsafeCall>> calls_;
  std::set<std::tuple<uint32_t, Side, Side>> reported_;
};

} // namespace

void checkMultipleThreadsCallUnsafe(GlobalImp &model) {
  bool single = wholeProgramGateOpen(460), group = wholeProgramGateOpen(461);
  if ((!single && !group) || model.threadInstanceCount < 2)
    return;
  UnsafeCallCheck(model, single, group).run();
}

} // namespace tarvex::ta
