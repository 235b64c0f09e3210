// The whole-program phase: the threads built from their roots, which functions and
// variables more than one thread instance reaches, what every function reaches through its
// calls (folded over the strongly connected components of the call graph, callees first),
// and the checks of thread semantics and of functions whose address is taken.
#include "ta/ThreadWalk.h"

#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/IssueDecision.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "ta/TaReport.h"
#include "ta/TaUnitLockState.h"

#include <algorithm>

namespace tarvex::ta {

namespace {

/// Which thread instances reach a function or variable: none, one single-instance root,
/// or two or more instances.
struct Reach {
  // Function index of the one single-instance root met so far, or -1. It can hold a stale value
  // once `many` is set, so count() tests `many` first.
  int32_t single = -1;
  bool many = false;
  // Joins two results, and `many` is final. Adding root 4 to an empty Reach gives a count of 1,
  // adding 4 again keeps it at 1, and adding root 7 makes it 2.
  void add(const Reach &other) {
    if (many || other.many) {
      many = true;
      return;
    }
    if (other.single < 0)
      return;
    if (single < 0)
      single = other.single;
    else if (single != other.single)
      many = true;
  }
  uint8_t count() const { return many ? 2 : single >= 0 ? 1 : 0; }
};

bool isRoot(const GlobalFunction &f) { return f.inAnalysis && (f.rootKind != 0 || !f.addressTaken.empty()); }
// A function whose address is taken counts as several instances, even when its rootKind is 1.
bool isMultiple(const GlobalFunction &f) { return f.rootKind == 2 || !f.addressTaken.empty(); }

// Runs the phase over one model. The steps of run() depend on each other: thread indexes feed the
// semantics bit sets, components feed markNeeded(), and the inAnalysis flags that it clears decide
// what propagate() folds.
class Phase {
public:
  explicit Phase(GlobalImp &model) : m_(model), f_(model.functions) {}

  void run() {
    buildThreads();
    // Needs the thread indexes from buildThreads(), which are the bit positions in allowedThreads
    // and blockedThreads.
    prepareFunctionSemantics();
    // Only a value of 0 puts a mutex in the set; with any other value the relock check leaves it
    // alone.
    for (uint32_t i = 0; i < m_.mutexes.size(); ++i)
      if (m_.mutexes[i].recursive == 0)
        m_.nonRecursiveMutexes.setBit(i);
    for (uint32_t i = 0; i < f_.size(); ++i)
      f_[i]->index = i;
    computeComponents();
    // Runs before markNeeded(), so the early reports still see functions that later leave the
    // analysis.
    produceRequestedReports(m_, /*early=*/true);
    markNeeded();
    propagate();
    // When definitions disagree, the checks below run only if the tc flag is at least 2. The facts
    // computed above stay in the model either way.
    if (m_.definitionsInconsistent && currentContext().flagValues()[Flag::tc] < 2)
      return;
    // With no thread and no mutex but the analysis's own there is nothing to check.
    if (m_.threads.empty() && m_.mutexes.size() < 2)
      return;
    // Must come before checkMutexTypes(): each relock found here is marked as a recursive use of
    // its mutex, and the usage check there reads those marks.
    checkRecursiveLockOfNonRecursive(m_);
    checkMutexLockOrderMismatch(m_);
    checkThreadSemantics();
    checkCallToThreadUnsafe();
    checkMultipleThreadsCallUnsafe(m_);
    checkAddressTakenFunctions();
    checkThreadsDangerousAccess(m_);
    checkMutexTypes(m_);
  }

private:
  // Groups the defined roots into threads by name, so several functions with the same thread name
  // become roots of one thread.
  void buildThreads() {
    for (uint32_t i = 0; i < f_.size(); ++i) {
      GlobalFunction &f = *f_[i];
      // Without a body there is nothing to walk. Clearing the root data keeps isRoot() false for
      // this function in the later steps.
      if (!f.defined) {
        f.rootKind = 0;
        f.threadName.clear();
        f.addressTaken.clear();
        continue;
      }
      if (f.rootKind == 0 && f.threadName.empty())
        continue;
      const std::string &name = f.threadName.empty() ? f.name : f.threadName;
      auto it = std::find_if(m_.threads.begin(), m_.threads.end(), [&](const GlobalThread &t) { return t.name == name; });
      if (it == m_.threads.end()) {
        m_.threads.push_back({name, {}, 0, false, false});
        // push_back may move the vector's storage, so the iterator is taken again.
        it = m_.threads.end() - 1;
      }
      it->roots.push_back(i);
      if (f.rootKind == 1)
        it->singleInstance = true;
      // A root of any kind but 1 counts as two instances, so a single such root already meets the
      // minimum of two that the lock order check asks for.
      m_.threadInstanceCount += f.rootKind == 1 ? 1 : 2;
    }
    // Indexes are given out only after the sort, so they match both the position in m_.threads and
    // the order by name.
    std::stable_sort(m_.threads.begin(), m_.threads.end(),
                     [](const GlobalThread &a, const GlobalThread &b) { return a.name < b.name; });
    for (uint32_t i = 0; i < m_.threads.size(); ++i)
      m_.threads[i].index = i;
  }

  // Names that match no thread of the program are dropped silently, so the result may be empty
  // even when `names` is not.
  BitSet threadsNamed(const std::set<std::string> &names) const {
    BitSet result;
    for (const GlobalThread &t : m_.threads)
      if (names.count(t.name))
        result.setBit(t.index);
    return result;
  }

  void prepareFunctionSemantics() {
    for (auto &fp : f_) {
      GlobalFunction &f = *fp;
      // Blocking wins over allowing: a name in both sets leaves the allowed ones. erase() returns
      // the next iterator, which keeps the loop valid.
      for (auto it = f.allowedNames.begin(); it != f.allowedNames.end();)
        it = f.blockedNames.count(*it) ? f.allowedNames.erase(it) : std::next(it);
      // An allowed list already excludes every other thread, so the blocked names add nothing.
      // Allowed {A, B} with blocked {B} becomes allowed {A}; allowed {A} with blocked {A} leaves
      // nobody, which is the same as threadNot.
      if (f.hasAllowedList && !f.blockedNames.empty()) {
        f.blockedNames.clear();
        if (f.allowedNames.empty())
          f.threadNot = true;
      }
      // threadNot covers all threads, so the lists are emptied and checkThreadSemantics() reports
      // one semantic instead of several.
      if (f.threadNot) {
        f.hasAllowedList = false;
        f.allowedNames.clear();
        f.blockedNames.clear();
      }
      f.allowedThreads = threadsNamed(f.allowedNames);
      f.blockedThreads = threadsNamed(f.blockedNames);
    }
  }

  /// Tarjan's strongly connected components, without recursion; components come out
  /// callees first.
  void computeComponents() {
    // `index` is the order of first visit, with -1 for not visited; `low` is the smallest index
    // known to be reachable within the open components. With calls 0 to 1, 1 to 0 and 1 to 2,
    // component 0 is {2} and component 1 is {0, 1}.
    const uint32_t n = uint32_t(f_.size());
    std::vector<int32_t> index(n, -1), low(n, 0);
    std::vector<bool> onStack(n, false);
    std::vector<uint32_t> stack;
    component_.assign(n, 0);
    int32_t counter = 0;
    // Takes the place of a recursive call: the function and the next of its calls to follow.
    struct Frame {
      uint32_t node;
      std::map<uint32_t, LockStateSet>::const_iterator next;
    };
    std::vector<Frame> frames;
    for (uint32_t start = 0; start < n; ++start) {
      if (index[start] >= 0)
        continue;
      auto enter = [&](uint32_t v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = true;
        frames.push_back({v, f_[v]->calls.begin()});
      };
      enter(start);
      while (!frames.empty()) {
        Frame &frame = frames.back();
        uint32_t v = frame.node;
        if (frame.next != f_[v]->calls.end()) {
          uint32_t w = frame.next->first;
          // Advance before enter(), which pushes to `frames` and may leave the `frame` reference
          // dangling.
          ++frame.next;
          // A callee that is visited but off the stack belongs to a finished component and must
          // not lower low[v], or separate components would be merged.
          if (index[w] < 0)
            enter(w);
          else if (onStack[w])
            low[v] = std::min(low[v], index[w]);
          continue;
        }
        // Nothing reachable from v leads to an earlier open function, so v and all above it on the
        // stack form one component.
        if (low[v] == index[v]) {
          std::vector<uint32_t> members;
          uint32_t w;
          do {
            w = stack.back();
            stack.pop_back();
            onStack[w] = false;
            component_[w] = uint32_t(components_.size());
            members.push_back(w);
          } while (w != v);
          // Popping yields members in stack order; sorting makes later loops go by function index.
          std::sort(members.begin(), members.end());
          components_.push_back(std::move(members));
        }
        frames.pop_back();
        // Hands the result to the caller's frame, as the return from a recursive call would.
        if (!frames.empty())
          low[frames.back().node] = std::min(low[frames.back().node], low[v]);
      }
    }
  }

  /// The thread instances reaching each function (callers first, over the components)
  /// and each variable; functions and variables no check can use leave the analysis.
  void markNeeded() {
    std::vector<Reach> reach(components_.size());
    for (uint32_t i = 0; i < f_.size(); ++i) {
      const GlobalFunction &f = *f_[i];
      if (!f.defined || !isRoot(f))
        continue;
      Reach root;
      if (isMultiple(f))
        root.many = true;
      else
        root.single = int32_t(i);
      reach[component_[i]].add(root);
    }
    // Components come callees first, so callers are met walking backwards.
    for (size_t c = components_.size(); c-- > 0;)
      for (uint32_t member : components_[c]) {
        if (!f_[member]->defined)
          continue;
        // A callee in another component has a smaller component number, so all its callers have
        // added their reach before the backward loop gets to it.
        for (const auto &[callee, states] : f_[member]->calls)
          if (component_[callee] != c)
            reach[component_[callee]].add(reach[c]);
      }
    std::vector<Reach> variableReach(m_.variables.size());
    for (uint32_t i = 0; i < f_.size(); ++i) {
      GlobalFunction &f = *f_[i];
      // The conditional yields a temporary copy, which the reference keeps alive for the rest of
      // the loop body.
      const Reach &r = f.defined ? reach[component_[i]] : Reach();
      // A function that no root reaches still stays when it carries a semantic, a group or a taken
      // address, or is main.
      bool unneeded = f.addressTaken.empty() && r.count() == 0 && !f.threadUnsafe && !f.threadNot &&
                      f.allowedNames.empty() && f.blockedNames.empty() && f.groups.isEmpty() && !f.isMain;
      if (unneeded)
        f.inAnalysis = false;
      if (f.inAnalysis && f.defined)
        for (const auto &[variable, entries] : f.accesses)
          variableReach[variable].add(r);
    }
    // Only variables that two or more instances reach stay. If two functions access one and both
    // are reached only from single-instance root 3, the count is 1 and it leaves.
    for (uint32_t v = 0; v < m_.variables.size(); ++v)
      m_.variables[v].inAnalysis = variableReach[v].count() == 2;
  }

  /// What each function reaches through its calls, folded callees first; a component's
  /// members share what any of them reaches.
  void propagate() {
    for (const std::vector<uint32_t> &members : components_) {
      // Gathered over the whole component first and written to the members in the last loop, so
      // each member gets the same result whatever the order.
      BitSet callee, groups;
      bool unsafe = false, access = false;
      for (uint32_t i : members) {
        GlobalFunction &f = *f_[i];
        if (!f.inAnalysis)
          continue;
        // Counts only variables that markNeeded() kept, which is why that step runs first.
        for (const auto &[variable, entries] : f.accesses)
          f.reachesAccess = f.reachesAccess || (m_.variables[variable].inAnalysis && !entries.empty());
        // Own locks and callee locks stay apart: if f locks m1 and calls g, which locks m2, f gets
        // m1 in ownLockMutexes and m2 in calleeLockMutexes.
        for (const auto &[state, locations] : f.bodyLockStates)
          f.ownLockMutexes.unionWith(state.held());
        f.reachedGroups.unionWith(f.groups);
        bool cycle = members.size() > 1;
        for (const auto &[calleeIndex, states] : f.calls) {
          const GlobalFunction &g = *f_[calleeIndex];
          if (!g.inAnalysis || (component_[calleeIndex] == component_[i] && !cycle && calleeIndex == i))
            continue;
          // Callees outside the component are complete here, because their components were folded
          // earlier.
          unsafe = unsafe || g.threadUnsafe || g.reachesUnsafe;
          access = access || g.reachesAccess;
          callee.unionWith(g.calleeLockMutexes);
          callee.unionWith(g.ownLockMutexes);
          groups.unionWith(g.reachedGroups);
        }
        groups.unionWith(f.reachedGroups);
      }
      if (members.size() > 1) {
        // Members of a cycle reach one another.
        for (uint32_t i : members) {
          const GlobalFunction &f = *f_[i];
          if (!f.inAnalysis)
            continue;
          unsafe = unsafe || f.threadUnsafe;
          access = access || f.reachesAccess;
          callee.unionWith(f.ownLockMutexes);
        }
      }
      for (uint32_t i : members) {
        GlobalFunction &f = *f_[i];
        if (!f.inAnalysis)
          continue;
        f.reachesAccess = f.reachesAccess || access;
        f.calleeLockMutexes.unionWith(callee);
        f.reachedGroups.unionWith(groups);
        f.reachesUnsafe = f.reachesUnsafe || unsafe;
      }
    }
  }

  // --- checks that follow one thread at a time -----------------------------------------

  static std::string noText(const WalkNode &) { return std::string(); }

  /// Calls followed with nothing carried, in every lock state `follow` accepts.
  static ThreadWalk::HeldSets plainCall(bool follow) {
    // One empty set means the callee is entered with no mutex carried; an empty list means the
    // call is not followed.
    ThreadWalk::HeldSets sets;
    if (follow)
      sets.push_back(BitSet());
    return sets;
  }

  void checkThreadSemantics() {
    if (!wholeProgramGateOpen(462))
      return;
    ThreadWalk walk(m_);
    auto joined = [](const std::set<std::string> &names) {
      std::string text;
      for (const std::string &name : names)
        text += (text.empty() ? "" : ",") + name;
      return text;
    };
    for (GlobalThread &thread : m_.threads) {
      walk.reset();
      auto visit = [&](int node) {
        const WalkNode &n = walk.node(node);
        const GlobalFunction &f = *f_[n.function];
        bool reported = false;
        auto report = [&](const std::string &semantic) {
          // The root of a walk has no caller to name in the message, so its own semantics are not
          // reported.
          if (n.previous < 0)
            return;
          thread.referenced = true;
          reportGlobal(diag::thread_semantic_inconsistency)
              << f.displayName() << semantic << f_[walk.node(n.previous).function]->displayName() << thread.name
              << walk.callLocation(n);
          reported = true;
        };
        if (f.threadNot)
          report("thread_not");
        if (f.blockedThreads.testBit(thread.index))
          report("thread_not(" + joined(f.blockedNames) + ")");
        if (f.hasAllowedList && !f.allowedThreads.testBit(thread.index))
          report("thread_only(" + joined(f.allowedNames) + ")");
        // The message already names the last call, so the path starts from the caller, and it is
        // printed once even when several semantics failed.
        if (reported)
          walk.reportCallPath(n.previous, noText);
        return true;
      };
      auto enter = [](const WalkNode &, uint32_t, const LockSequence &) { return plainCall(true); };
      for (uint32_t root : thread.roots)
        if (f_[root]->inAnalysis)
          walk.run(root, BitSet(), visit, enter);
    }
  }

  /// A thread reaching a thread-unsafe function through calls that may hold no mutex
  /// exclusively: once per function, thread and call location.
  void checkCallToThreadUnsafe() {
    if (!wholeProgramGateOpen(847))
      return;
    ThreadWalk walk(m_);
    // Shared locks do not count as protection here: a call made under only a shared lock is still
    // unprotected.
    auto unprotected = [&](uint32_t callee, const LockSequence &state) {
      const GlobalFunction &g = *f_[callee];
      return g.recordLockState.entries.empty() && state.exclusive().isEmpty();
    };
    for (GlobalThread &thread : m_.threads) {
      walk.reset();
      std::set<std::pair<uint32_t, std::string>> reported;
      auto visit = [&](int node) {
        const WalkNode &n = walk.node(node);
        const GlobalFunction &f = *f_[n.function];
        // Nothing unsafe or grouped lies below this function, so the walk need not go further
        // down.
        if (!f.reachesUnsafe && f.reachedGroups.isEmpty())
          return false;
        for (const auto &[callee, states] : f.calls) {
          const GlobalFunction &g = *f_[callee];
          if (!g.inAnalysis || (!g.threadUnsafe && g.groups.isEmpty()))
            continue;
          for (const auto &[state, locations] : states) {
            // The key is inserted only for an unprotected state, so a protected call at the same
            // location does not suppress a later report.
            if (!unprotected(callee, state) || !reported.insert({callee, locationText(locations.front())}).second)
              continue;
            thread.referenced = true;
            reportGlobal(diag::call_to_thread_unsafe)
                << g.displayName() << f.displayName() << thread.name << locationText(locations.front());
            walk.reportCallPath(node, noText);
          }
        }
        return true;
      };
      // Following only unprotected calls means that each function visited has a path from the root
      // on which no call was made under an exclusive lock.
      auto enter = [&](const WalkNode &, uint32_t callee, const LockSequence &state) {
        return plainCall(unprotected(callee, state));
      };
      for (uint32_t root : thread.roots)
        if (f_[root]->recordLockState.entries.empty())
          walk.run(root, BitSet(), visit, enter);
    }
  }

  // Treats each function whose address is taken as the start of its own walk, outside any thread.
  // Functions with a root kind or a thread name are left out, since buildThreads() made them
  // roots.
  void checkAddressTakenFunctions() {
    if (!wholeProgramGateOpen(459))
      return;
    ThreadWalk walk(m_);
    for (uint32_t r = 0; r < f_.size(); ++r) {
      const GlobalFunction &root = *f_[r];
      if (!root.inAnalysis || root.addressTaken.empty() || !root.defined || root.rootKind != 0 ||
          !root.threadName.empty())
        continue;
      walk.reset();
      // One report per variable and access kind for each root, at the first unprotected access
      // that the walk meets.
      std::set<std::pair<uint32_t, uint8_t>> reported;
      auto visit = [&](int node) {
        const GlobalFunction &g = *f_[walk.node(node).function];
        if (!g.recordLockState.entries.empty())
          return false;
        for (const auto &[variable, entries] : g.accesses) {
          if (!m_.variables[variable].inAnalysis)
            continue;
          // Sorts pointers, so the model's own entries keep their order; the stable sort keeps
          // that order among accesses of equal kind.
          std::vector<const AccessEntry *> ordered;
          for (const AccessEntry &e : entries)
            ordered.push_back(&e);
          std::stable_sort(ordered.begin(), ordered.end(),
                           [](const AccessEntry *a, const AccessEntry *b) { return a->kind < b->kind; });
          for (const AccessEntry *e : ordered) {
            // Any held mutex, shared or exclusive, exempts the access itself, while the calls
            // below are cut only by an exclusive one.
            if (!e->held.isEmpty() || !reported.insert({variable, e->kind}).second)
              continue;
            reportGlobal(diag::addr_of_function_with_unprotected_access)
                << root.displayName() << accessTypeText(AccessKind(e->kind)) << m_.variables[variable].name
                << g.displayName() << locationText(e->locations.front());
            walk.reportCallPath(node, noText, true);
            for (const TaLocation &at : root.addressTaken)
              reportGlobal(diag::address_taken_here) << locationText(at);
          }
        }
        return true;
      };
      auto enter = [](const WalkNode &, uint32_t, const LockSequence &state) {
        return plainCall(state.exclusive().isEmpty());
      };
      walk.run(r, BitSet(), visit, enter);
    }
  }

  GlobalImp &m_;
  std::vector<std::unique_ptr<GlobalFunction>> &f_;
  // Component number of each function, by function index.
  std::vector<uint32_t> component_;
  // Members of each component, by component number, callees before callers.
  std::vector<std::vector<uint32_t>> components_;
};

} // namespace

// The late reports come last because they use what the checks recorded, such as relocks, and they
// are requested even when run() returns early.
void GlobalImp::produceReports() {
  mergeAll();
  Phase(*this).run();
  produceRequestedReports(*this, /*early=*/false);
}

void produceThreadAnalysisReports() {
  if (currentContext().flagValues()[Flag::tc] <= 0)
    return;
  globalModel().produceReports();
}

} // namespace tarvex::ta
