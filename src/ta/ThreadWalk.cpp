/*
 * Walks the calls of the whole-program model depth first and builds the texts that the checks
 * report from it. `run` puts a root on the stack, `add` decides whether a function with a held set
 * is worth entering, and each accepted node goes to the check's `visit` and is then expanded
 * through its `enter`. Nodes refer to one another by position, so call paths and lock orders are
 * read back afterwards by following `previous` to the root. The node list, hash index and
 * per-function counts depend on each other and are cleared together by `reset`.
 */
#include "ta/ThreadWalk.h"

#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/IssueDecision.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include <algorithm>

namespace tarvex::ta {

namespace {

/// A hash of the function and the set bits of a held set (a set's size past its last set
/// bit does not count); the nodes that share it are told apart by their bits.
uint64_t nodeHash(uint32_t function, const BitSet &held) {
  // Without the added ones, function 0 with an empty set and function 0 with only bit 0 would both
  // hash to 0.
  uint64_t h = (uint64_t(function) + 1) * 0x9E3779B97F4A7C15ull;
  for (uint32_t i = 0; i < held.size(); ++i)
    if (held.testBit(i))
      h = (h ^ (uint64_t(i) + 1)) * 0x100000001B3ull;
  // The two largest values are the map's own marks for empty and erased slots.
  return h >= ~uint64_t(1) ? h - 2 : h;
}

bool sameSetBits(const BitSet &a, const BitSet &b) {
  // Going to the larger size makes a set bit beyond the shorter set's end count as a difference.
  const uint64_t n = std::max(a.size(), b.size());
  for (uint32_t i = 0; i < n; ++i)
    if (a.testBit(i) != b.testBit(i))
      return false;
  return true;
}

} // namespace

int ThreadWalk::indexed(uint64_t hash, uint32_t function, const BitSet &held) const {
  auto it = index_.find(hash);
  for (int n = it == index_.end() ? -1 : it->second; n >= 0; n = sameHash_[size_t(n)])
    if (nodes_[size_t(n)].function == function && sameSetBits(nodes_[size_t(n)].held, held))
      return n;
  return -1;
}

// Returns the node to enter, or -1 when there is nothing new to learn. With a limit of 2, the
// third distinct set of a function, say {1,2}, becomes its summary node. A fourth, {2,3}, shrinks
// the summary to {2} and has it entered again; a fifth, {2,4}, leaves {2} as it is and gives -1.
int ThreadWalk::add(WalkNode node) {
  const uint64_t hash = nodeHash(node.function, node.held);
  if (indexed(hash, node.function, node.held) >= 0)
    return -1;
  // These are references into a DenseMap, which moves its entries when it grows, so nothing below
  // may insert into `perFunction_`.
  auto &[count, summary] = perFunction_.try_emplace(node.function, 0u, -1).first->second;
  if (limit_ != 0 && count >= limit_) {
    if (summary < 0) {
      node.summary = true;
      summary = int(nodes_.size());
      nodes_.push_back(std::move(node));
      sameHash_.push_back(-1);
      return summary;
    }
    WalkNode &s = nodes_[size_t(summary)];
    BitSet meet = s.held.setIntersection(node.held);
    if (sameBits(meet, s.held))
      return -1;
    // The set can only lose bits, so a summary is entered again a limited number of times and
    // recursion ends. Its `previous`, `state` and `locations` stay those of the path that first
    // passed the limit.
    s.held = std::move(meet);
    return summary;
  }
  ++count;
  // The old head of the hash's chain (-1 for a new hash) becomes this node's link before the node
  // takes its place. `sameHash_` and `nodes_` must grow together, as one position serves both.
  auto slot = index_.try_emplace(hash, -1).first;
  sameHash_.push_back(slot->second);
  slot->second = int(nodes_.size());
  nodes_.push_back(std::move(node));
  return int(nodes_.size() - 1);
}

int ThreadWalk::find(uint32_t function, const BitSet &held) const {
  return indexed(nodeHash(function, held), function, held);
}

void ThreadWalk::reset() {
  nodes_.clear();
  sameHash_.clear();
  index_.clear();
  perFunction_.clear();
}

void ThreadWalk::run(uint32_t root, const BitSet &held, Visit visit, Enter enter) {
  int first = add({root, -1, nullptr, nullptr, held});
  if (first < 0)
    return;
  stack_.assign(1, first);
  while (!stack_.empty()) {
    int current = stack_.back();
    stack_.pop_back();
    if (!visit(current))
      continue;
    size_t mark = stack_.size();
    // The number is copied, and the node is looked up again for each `enter`, because `add` may
    // grow `nodes_` and move its elements.
    uint32_t function = nodes_[size_t(current)].function;
    for (const auto &[callee, states] : m_.functions[function]->calls) {
      if (!m_.functions[callee]->inAnalysis)
        continue;
      for (const auto &[state, locations] : states)
        for (BitSet &carried : enter(nodes_[size_t(current)], callee, state)) {
          // The node keeps pointers into the model's call records, which must therefore stay
          // unchanged while nodes are in use.
          int next = add({callee, current, &state, &locations, std::move(carried)});
          if (next >= 0)
            stack_.push_back(next);
        }
    }
    // The first call of the function is walked first.
    std::reverse(stack_.begin() + mark, stack_.end());
  }
}

std::string ThreadWalk::callLocation(const WalkNode &n) const {
  if (!n.locations || n.locations->empty())
    return std::string();
  return locationText(n.locations->front());
}

void ThreadWalk::reportCallPath(int last, llvm::function_ref<std::string(const WalkNode &)> text,
                                bool plainFirst) const {
  std::vector<int> path;
  for (int n = last; n >= 0; n = nodes_[size_t(n)].previous)
    path.push_back(n);
  if (path.size() < 2)
    return;
  // The callee of one line is the caller of the next: each function is named once, into
  // two buffers that trade places and keep their room.
  std::string callerName, calleeName;
  m_.functions[nodes_[size_t(path.back())].function]->appendDisplayName(callerName);
  // The path runs from the last node back to the root. For a calling b calling c it is c, b, a: k
  // = 2 reports a calling b, then k = 1 reports b calling c.
  for (size_t k = path.size() - 1; k >= 1; --k) {
    const WalkNode &callee = nodes_[size_t(path[k - 1])];
    calleeName.clear();
    m_.functions[callee.function]->appendDisplayName(calleeName);
    unsigned id = k == path.size() - 1 && !plainFirst ? diag::thread_root_calls_at : diag::function_calls_at;
    reportGlobal(id) << callerName << calleeName << callLocation(callee) << text(callee);
    callerName.swap(calleeName);
  }
}

bool wholeProgramGateOpen(unsigned message) {
  LintContext &context = currentContext();
  if (context.flagValues()[Flag::dbg_g] >= 1)
    return true;
  return canIssueAnyMessage(context, &message, 1);
}

std::string mutexSetText(const GlobalImp &model, const BitSet &set, bool quoted) {
  std::string text;
  for (uint32_t i = 0; i < set.size(); ++i)
    if (set.testBit(i)) {
      if (!text.empty())
        text += ", ";
      text += quoted ? "'" + model.mutexes[i].name + "'" : model.mutexes[i].name;
    }
  return text;
}

std::string lockSequenceText(const GlobalImp &model, const LockSequence &sequence) {
  std::string text;
  for (const auto &[index, shared] : sequence.entries) {
    if (!text.empty())
      text += ", ";
    text += model.mutexes[index].name;
  }
  return text;
}

std::string mutexAttributeText(const GlobalMutex &mutex) {
  static const char *const recursive[] = {"non-recursive", "recursive", "?recursive?"};
  static const char *const shared[] = {"non-shared", "shared", "?shared?"};
  // Values from 2 on select the text with question marks, which also keeps the index inside the
  // tables.
  std::string text = std::string(recursive[mutex.recursive < 2 ? mutex.recursive : 2]) + ", " +
                     shared[mutex.shared < 2 ? mutex.shared : 2];
  if (mutex.implicit)
    text += " ***";
  return text;
}

void reportHoldsAtCall(const GlobalImp &model, const std::string &function, const std::string &thread,
                       const BitSet &held) {
  reportGlobal(diag::at_call_function_thread_holds)
      << function << thread << (held.isEmpty() ? std::string(" no mutexes") : ": " + mutexSetText(model, held, true));
}

LockSequence ThreadWalk::lockOrder(int node, const LockSequence &last) const {
  // Parts are gathered from the end of the path to its root and joined in reverse. A root has no
  // call state, so its function's `recordLockState` takes that place. Repeated mutexes are kept,
  // and entries and origins are appended in step.
  std::vector<const LockSequence *> parts{&last};
  int n = node;
  for (; nodes_[size_t(n)].previous >= 0; n = nodes_[size_t(n)].previous)
    parts.push_back(nodes_[size_t(n)].state);
  parts.push_back(&m_.functions[nodes_[size_t(n)].function]->recordLockState);
  LockSequence result;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    result.entries.insert(result.entries.end(), (*it)->entries.begin(), (*it)->entries.end());
    result.origins.insert(result.origins.end(), (*it)->origins.begin(), (*it)->origins.end());
  }
  return result;
}

} // namespace tarvex::ta
