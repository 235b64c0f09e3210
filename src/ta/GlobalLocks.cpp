// Lock misuse that only the whole program shows: a non-recursive mutex locked again by a
// function that a thread calls while holding it (2457), and two threads that lock two
// mutexes in opposite orders (2462). Both follow the threads through the calls carrying
// at most one held mutex at a time ("m is held on entry"), so a function is entered once
// per mutex that may be held on entry to it; relocks and lock orders are facts of these
// entries, each with the first path that shows it.
#include "ta/TaReport.h"
#include "ta/ThreadWalk.h"

#include "core/InternalError.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace tarvex::ta {

namespace {

BitSet single(uint32_t mutex) {
  BitSet s;
  s.setBit(mutex);
  return s;
}

/// The mutex a node carries, or -1 for the node that carries none.
int64_t carried(const WalkNode &n) {
  for (uint32_t i = 0; i < n.held.size(); ++i)
    if (n.held.testBit(i))
      return i;
  return -1;
}

const LockOrigin &originOf(const LockSequence &s, size_t entry) {
  const LockOrigin *origin = s.originOf(entry);
  TRVX_CHECK(origin && !origin->at.isNull());
  return *origin;
}

/// The held sets carried into a callee that locks `below` (itself or further down): the
/// caller's own (when it matters below) and one for each mutex the call's lock state adds.
ThreadWalk::HeldSets carryInto(const WalkNode &from, const LockSequence &state, const BitSet &below) {
  ThreadWalk::HeldSets sets;
  if (below.isEmpty())
    return sets;
  int64_t held = carried(from);
  if (held < 0 || below.testBit(uint32_t(held)))
    sets.push_back(from.held);
  BitSet added = state.held().setIntersection(below);
  for (uint32_t i = 0; i < added.size(); ++i)
    if (added.testBit(i) && int64_t(i) != held)
      sets.push_back(single(i));
  return sets;
}

/// The roots that a walk starts from: with nothing held, and with each mutex of the root's
/// own lock state (in `among`) held.
template <typename Run>
void startRoots(const GlobalImp &m, llvm::ArrayRef<uint32_t> roots, const BitSet &among, Run run) {
  for (uint32_t root : roots) {
    const GlobalFunction &r = *m.functions[root];
    if (!r.inAnalysis || !r.defined)
      continue;
    run(root, BitSet());
    BitSet held = r.recordLockState.held().setIntersection(among);
    for (uint32_t i = 0; i < held.size(); ++i)
      if (held.testBit(i))
        run(root, single(i));
  }
}

BitSet allMutexes(const GlobalImp &m) {
  BitSet all;
  for (uint32_t i = 0; i < m.mutexes.size(); ++i)
    all.setBit(i);
  return all;
}

// --- relocks of non-recursive mutexes ----------------------------------------------------

class RelockCheck {
public:
  explicit RelockCheck(GlobalImp &model) : m_(model), walk_(model) {}

  void run() {
    const BitSet &nonRecursive = m_.nonRecursiveMutexes;
    for (GlobalThread &thread : m_.threads)
      for (uint32_t root : thread.roots) {
        walk_.reset();
        reported_.clear();
        GlobalThread *t = &thread;
        auto visit = [&](int node) { return visitNode(*t, node); };
        auto enter = [&](const WalkNode &from, uint32_t callee, const LockSequence &state) {
          const GlobalFunction &g = *m_.functions[callee];
          return carryInto(from, state, g.ownLockMutexes.setUnion(g.calleeLockMutexes).setIntersection(nonRecursive));
        };
        startRoots(m_, root, nonRecursive, [&](uint32_t r, const BitSet &held) { walk_.run(r, held, visit, enter); });
      }
  }

private:
  bool visitNode(GlobalThread &thread, int index) {
    const WalkNode &n = walk_.node(index);
    const GlobalFunction &f = *m_.functions[n.function];
    const BitSet &nonRecursive = m_.nonRecursiveMutexes;
    int64_t held = carried(n);
    bool examine = held >= 0 ? f.ownLockMutexes.testBit(uint32_t(held)) : !f.relocked.isDisjoint(nonRecursive);
    if (examine) {
      thread.referenced = true;
      for (const auto &[state, locations] : f.bodyLockStates) {
        BitSet seen = n.held;
        for (size_t i = 0; i < state.entries.size(); ++i) {
          uint32_t mutex = state.entries[i].first;
          bool again = seen.testBit(mutex);
          seen.setBit(mutex);
          if (again && nonRecursive.testBit(mutex))
            relock(thread, index, mutex, originOf(state, i).at);
        }
      }
    }
    return !f.calleeLockMutexes.isDisjoint(nonRecursive);
  }

  void relock(const GlobalThread &thread, int node, uint32_t mutex, const TaLocation &at) {
    m_.mutexes[mutex].markRecursiveUse(at);
    if (!reported_.insert({mutex, at.moduleNumber, at.fileIndex, at.line}).second)
      return;
    const WalkNode &n = walk_.node(node);
    reportGlobal(diag::recursive_lock_of_non_recursive)
        << m_.mutexes[mutex].name << m_.functions[n.function]->displayName() << thread.name << locationText(at);
    walk_.reportCallPath(node, [&](const WalkNode &step) { return holdText(step, mutex); });
  }

  /// Where the caller of a step locked the mutex before the call.
  std::string holdText(const WalkNode &step, uint32_t mutex) const {
    if (!step.state)
      return std::string();
    for (size_t i = 0; i < step.state->entries.size(); ++i)
      if (step.state->entries[i].first == mutex)
        return " while holding '" + m_.mutexes[mutex].name + "' at " + locationText(originOf(*step.state, i).at);
    return std::string();
  }

  GlobalImp &m_;
  ThreadWalk walk_;
  std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> reported_;
};

// --- lock orders -----------------------------------------------------------------------

/// "`first` is held while `second` is locked", at a lock event of a function that a
/// thread reaches, with the node whose path shows it.
struct OrderFact {
  int node;
  const LockSequence *state;
  TaLocation at;
};

class LockOrderCheck {
public:
  explicit LockOrderCheck(GlobalImp &model) : m_(model) {}

  void run() {
    const size_t n = m_.threads.size();
    BitSet all = allMutexes(m_);
    for (size_t t = 0; t < n; ++t) {
      walks_.push_back(std::make_unique<ThreadWalk>(m_));
      facts_.emplace_back();
      ThreadWalk &walk = *walks_.back();
      auto visit = [&](int node) { return collect(t, node); };
      auto enter = [&](const WalkNode &from, uint32_t callee, const LockSequence &state) {
        const GlobalFunction &g = *m_.functions[callee];
        return carryInto(from, state, g.ownLockMutexes.setUnion(g.calleeLockMutexes).isEmpty() ? BitSet() : all);
      };
      startRoots(m_, m_.threads[t].roots, all, [&](uint32_t r, const BitSet &held) { walk.run(r, held, visit, enter); });
    }
    for (size_t a = 0; a < n; ++a)
      for (size_t b = m_.threads[a].singleInstance ? a + 1 : a; b < n; ++b)
        compare(a, b);
  }

private:
  bool collect(size_t t, int index) {
    const WalkNode &n = walks_[t]->node(index);
    const GlobalFunction &f = *m_.functions[n.function];
    int64_t held = carried(n);
    for (const auto &[state, locations] : f.bodyLockStates) {
      if (state.entries.empty() || locations.empty())
        continue;
      size_t last = state.entries.size() - 1;
      uint32_t second = state.entries[last].first;
      uint32_t sequence = originOf(state, last).sequence;
      auto note = [&](uint32_t first) {
        if (first != second && seen_.insert({t, first, second, &state}).second)
          facts_[t][{first, second}].push_back({index, &state, locations.front()});
      };
      if (held >= 0) {
        note(uint32_t(held));
        continue;
      }
      for (size_t i = 0; i < last; ++i)
        if (sequence == 0 || originOf(state, i).sequence != sequence)
          note(state.entries[i].first);
    }
    return !f.calleeLockMutexes.isEmpty();
  }

  void compare(size_t a, size_t b) {
    for (const auto &[pair, factsA] : facts_[a]) {
      auto other = facts_[b].find({pair.second, pair.first});
      if (other == facts_[b].end())
        continue;
      for (const OrderFact &x : factsA)
        for (const OrderFact &y : other->second)
          report(a, x, b, y, pair.first, pair.second);
    }
  }

  std::string siteFunction(size_t t, const OrderFact &fact) const {
    return m_.functions[walks_[t]->node(fact.node).function]->displayName();
  }

  void report(size_t a, const OrderFact &x, size_t b, const OrderFact &y, uint32_t m1, uint32_t m2) {
    // Each pair of sites once, whichever side was met first.
    Side sideA{a, x.at.moduleNumber, x.at.fileIndex, x.at.line}, sideB{b, y.at.moduleNumber, y.at.fileIndex, y.at.line};
    if (!reported_.insert(std::minmax(sideA, sideB)).second)
      return;
    GlobalThread &ta = m_.threads[a], &tb = m_.threads[b];
    ta.referenced = tb.referenced = true;
    const std::string &nameA = m_.mutexes[m1].name, &nameB = m_.mutexes[m2].name;
    std::string fa = siteFunction(a, x), fb = siteFunction(b, y);
    bool aFirst = ta.name < tb.name || (ta.name == tb.name && (fa < fb || (fa == fb && x.at < y.at)));
    {
      LintDiagBuilder builder = reportGlobal(diag::mutex_lock_order_mismatch);
      builder << (nameA < nameB ? nameA : nameB) << (nameA < nameB ? nameB : nameA);
      if (aFirst)
        builder << fa << ta.name << locationText(x.at) << fb << tb.name << locationText(y.at);
      else
        builder << fb << tb.name << locationText(y.at) << fa << ta.name << locationText(x.at);
    }
    side(a, x, fa);
    side(b, y, fb);
  }

  void side(size_t t, const OrderFact &fact, const std::string &function) {
    const ThreadWalk &walk = *walks_[t];
    walk.reportCallPath(fact.node, [&](const WalkNode &step) {
      return step.state && !step.state->entries.empty() ? " with locking order: " + lockSequenceText(m_, *step.state)
                                                         : std::string();
    });
    reportGlobal(diag::thread_lock_order) << function << m_.threads[t].name
                                          << lockSequenceText(m_, walk.lockOrder(fact.node, *fact.state));
  }

  using Side = std::tuple<size_t, uint32_t, uint32_t, uint32_t>;
  GlobalImp &m_;
  std::vector<std::unique_ptr<ThreadWalk>> walks_;
  /// Per thread: the facts of each (held, locked) pair of mutexes.
  std::vector<std::map<std::pair<uint32_t, uint32_t>, std::vector<OrderFact>>> facts_;
  std::set<std::tuple<size_t, uint32_t, uint32_t, const LockSequence *>> seen_;
  std::set<std::pair<Side, Side>> reported_;
};

} // namespace

void checkRecursiveLockOfNonRecursive(GlobalImp &model) {
  // Also walked for the usage check of the mutex types and the mutexes report, which
  // count these relocks.
  if (!wholeProgramGateOpen(2457) && !wholeProgramGateOpen(2531) && !isLateReportRequested("mutexes"))
    return;
  if (model.nonRecursiveMutexes.isEmpty())
    return;
  RelockCheck(model).run();
}

void checkMutexLockOrderMismatch(GlobalImp &model) {
  if (!wholeProgramGateOpen(2462) || model.threadInstanceCount < 2)
    return;
  LockOrderCheck(model).run();
}

} // namespace tarvex::ta
