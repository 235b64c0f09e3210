// Unprotected shared access from two threads (457). Each thread's reach is computed once:
// the distinct pairs of mutex sets (held in any mode, held exclusively) with which each
// function can be entered from the thread's roots, found by a worklist over the calls
// with the first path to each pair kept as its witness. Call paths are never enumerated:
// the accesses of each function under each of its entry pairs are the thread's facts, and
// the facts of two threads are compared per variable.
#include "ta/GlobalImp.h"

#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/IssueDecision.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "ta/TaUnitLockState.h"

#include <algorithm>
#include <deque>

namespace tarvex::ta {

namespace {

/// At most this many entry pairs are kept per function and thread; further pairs of a
/// function are not followed (their accesses would repeat the kinds already seen).
constexpr size_t kMaxEntryPairs = 64;

struct Entry {
  BitSet any, exclusive;
  /// The caller's function and entry, and the call's first location; -1 for a root.
  int callerFunction = -1, callerEntry = -1;
  TaLocation callAt;
};

struct Fact {
  uint32_t function;
  int entry;
  uint8_t kind;
  BitSet protection;
  TaLocation at;
};

bool conflicts(uint8_t a, uint8_t b) {
  bool atomicA = a == AtomicRead || a == AtomicWrite, atomicB = b == AtomicRead || b == AtomicWrite;
  return (isWriteKind(AccessKind(a)) || isWriteKind(AccessKind(b))) && !(atomicA && atomicB);
}

const char *accessedText(uint8_t kind) {
  static const char *const texts[] = {"atomically read", "read", "atomically written", "written"};
  return texts[kind & 3];
}

class RaceCheck {
public:
  explicit RaceCheck(GlobalImp &model) : m_(model), f_(model.functions) {}

  void run() {
    LintContext &context = currentContext();
    unsigned message = 457;
    if (context.flagValues()[Flag::dbg_g] < 1 && !canIssueAnyMessage(context, &message, 1))
      return;
    if (m_.threadInstanceCount < 2)
      return;
    const size_t n = m_.threads.size();
    entries_.assign(n, {});
    facts_.assign(n, {});
    for (size_t t = 0; t < n; ++t)
      reach(t);
    for (size_t a = 0; a < n; ++a)
      for (size_t b = m_.threads[a].singleInstance ? a + 1 : a; b < n; ++b)
        compare(a, b);
  }

private:
  /// The entry pairs of every function the thread reaches, and its access facts.
  void reach(size_t t) {
    auto &entries = entries_[t];
    std::deque<std::pair<uint32_t, int>> work;
    auto enter = [&](uint32_t function, Entry entry) {
      std::vector<Entry> &list = entries[function];
      for (const Entry &e : list)
        if (sameBits(e.any, entry.any) && sameBits(e.exclusive, entry.exclusive))
          return;
      if (list.size() >= kMaxEntryPairs)
        return;
      list.push_back(std::move(entry));
      work.push_back({function, int(list.size() - 1)});
    };
    for (uint32_t root : m_.threads[t].roots) {
      BitSet held = f_[root]->recordLockState.held();
      enter(root, Entry{held, held, -1, -1, {}});
    }
    while (!work.empty()) {
      auto [fi, ei] = work.front();
      work.pop_front();
      const GlobalFunction &f = *f_[fi];
      if (!f.inAnalysis || !f.defined)
        continue;
      const Entry here = entries[fi][ei];
      for (const auto &[variable, list] : f.accesses) {
        if (!m_.variables[variable].inAnalysis)
          continue;
        for (const AccessEntry &a : list) {
          BitSet protection = a.held.setUnion(isWriteKind(AccessKind(a.kind)) ? here.exclusive : here.any);
          facts_[t][variable].push_back({fi, ei, a.kind, std::move(protection), a.locations.front()});
        }
      }
      for (const auto &[callee, states] : f.calls) {
        const GlobalFunction &g = *f_[callee];
        if (!g.inAnalysis || !g.reachesAccess)
          continue;
        for (const auto &[sequence, locations] : states)
          enter(callee, Entry{here.any.setUnion(sequence.held()), here.exclusive.setUnion(sequence.exclusive()),
                              int(fi), ei, locations.front()});
      }
    }
  }

  std::string quoted(const BitSet &set) const {
    std::string text;
    for (uint32_t i = 0; i < set.size(); ++i)
      if (set.testBit(i))
        text += (text.empty() ? "'" : ", '") + m_.mutexes[i].name + "'";
    return text;
  }

  std::string holdText(const Entry &e) const {
    BitSet shared = e.any.setDifference(e.exclusive);
    if (shared.isEmpty())
      return e.exclusive.isEmpty() ? "" : " while holding: " + quoted(e.exclusive);
    if (e.exclusive.isEmpty())
      return " while holding shared: " + quoted(shared);
    return " while holding: " + quoted(e.exclusive) + "; shared: " + quoted(shared);
  }

  void reportPath(size_t t, uint32_t function, int entry) const {
    std::vector<std::pair<uint32_t, int>> path;
    for (int fi = int(function), ei = entry; fi >= 0;) {
      path.push_back({uint32_t(fi), ei});
      const Entry &e = entries_[t].at(uint32_t(fi))[ei];
      int nf = e.callerFunction, ne = e.callerEntry;
      fi = nf, ei = ne;
    }
    for (size_t k = path.size() - 1; k >= 1; --k) {
      const Entry &callee = entries_[t].at(path[k - 1].first)[path[k - 1].second];
      reportGlobal(k == path.size() - 1 ? diag::thread_root_calls_at : diag::function_calls_at)
          << f_[path[k].first]->displayName() << f_[path[k - 1].first]->displayName() << locationText(callee.callAt)
          << holdText(callee);
    }
  }

  void holds(const Fact &fact, size_t t) const {
    reportGlobal(diag::at_access_function_thread_holds)
        << f_[fact.function]->displayName() << m_.threads[t].name
        << (fact.protection.isEmpty() ? std::string(" no mutexes") : ": " + quoted(fact.protection));
  }

  void compare(size_t a, size_t b) {
    for (const auto &[variable, factsA] : facts_[a]) {
      auto other = facts_[b].find(variable);
      if (other == facts_[b].end())
        continue;
      for (const Fact &x : factsA)
        for (const Fact &y : other->second) {
          if (!conflicts(x.kind, y.kind) || !x.protection.isDisjoint(y.protection))
            continue;
          bool xFirst = x.kind > y.kind || (x.kind == y.kind && !(y.at < x.at));
          const Fact &first = xFirst ? x : y, &second = xFirst ? y : x;
          size_t tFirst = xFirst ? a : b, tSecond = xFirst ? b : a;
          auto key = std::make_tuple(variable, tFirst, first.kind, first.at.moduleNumber, first.at.fileIndex,
                                     first.at.line, tSecond, second.kind, second.at.moduleNumber,
                                     second.at.fileIndex, second.at.line);
          if (!reported_.insert(key).second)
            continue;
          m_.threads[a].referenced = m_.threads[b].referenced = true;
          reportGlobal(diag::threads_dangerous_access)
              << m_.variables[variable].name << accessedText(first.kind) << f_[first.function]->displayName()
              << m_.threads[tFirst].name << locationText(first.at) << accessTypeText(AccessKind(second.kind))
              << f_[second.function]->displayName() << m_.threads[tSecond].name << locationText(second.at);
          reportPath(a, x.function, x.entry);
          holds(x, a);
          reportPath(b, y.function, y.entry);
          holds(y, b);
        }
    }
  }

  GlobalImp &m_;
  std::vector<std::unique_ptr<GlobalFunction>> &f_;
  /// Per thread: the entry pairs of each function reached; the facts of each variable.
  std::vector<std::map<uint32_t, std::vector<Entry>>> entries_;
  std::vector<std::map<uint32_t, std::vector<Fact>>> facts_;
  std::set<std::tuple<uint32_t, size_t, uint8_t, uint32_t, uint32_t, uint32_t, size_t, uint8_t, uint32_t, uint32_t,
                      uint32_t>>
      reported_;
};

} // namespace

void checkThreadsDangerousAccess(GlobalImp &model) { RaceCheck(model).run(); }

} // namespace tarvex::ta
