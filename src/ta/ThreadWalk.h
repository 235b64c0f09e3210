// The walk that every whole-program check makes from a thread's roots through the calls.
// Call paths are never enumerated: a function is entered once per distinct set of mutexes
// that the check carries into it (once per root, or once per thread when the roots share
// the walk), the first path that reached it being kept as its witness for the call-path
// supplementals. The walk uses an explicit stack; the check decides which calls to follow
// and what it carries into each.
#pragma once
#include "ta/GlobalImp.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"

#include <string>
#include <vector>

namespace tarvex::ta {

/// A function entered with one held set, and how the walk first got there.
struct WalkNode {
  uint32_t function;
  /// The caller's node, -1 for a root.
  int previous;
  /// The lock state of the call taken and its locations (null for a root).
  const LockSequence *state;
  const std::vector<TaLocation> *locations;
  BitSet held;
  /// The node that stands for the held sets of a function past the walk's limit: it holds
  /// only what all of them hold, and is entered again each time that shrinks.
  bool summary = false;
};

class ThreadWalk {
public:
  using HeldSets = llvm::SmallVector<BitSet, 2>;
  /// A node entered for the first time; false: its calls are not followed.
  using Visit = llvm::function_ref<bool(int node)>;
  /// The held sets carried into the callee of a call made in lock state `state` from a
  /// node (none: the call is not followed).
  using Enter = llvm::function_ref<HeldSets(const WalkNode &from, uint32_t callee, const LockSequence &state)>;

  explicit ThreadWalk(GlobalImp &model) : m_(model) {}
  /// At most this many held sets of one function are told apart (0: no limit); further
  /// ones meet in the function's summary node.
  void setLimit(uint32_t perFunction) { limit_ = perFunction; }

  /// Walks from a root entered with `held`; the nodes of earlier runs are kept (and not
  /// entered again) until `reset`.
  void run(uint32_t root, const BitSet &held, Visit visit, Enter enter);
  void reset();

  const WalkNode &node(int index) const { return nodes_[size_t(index)]; }
  /// The node of `function` entered with `held`, or -1.
  int find(uint32_t function, const BitSet &held) const;

  /// "line N of 'file'" of the call that leads to a node (empty for a root).
  std::string callLocation(const WalkNode &n) const;
  /// The supplementals that retrace the calls from the root to node `last`: the first
  /// names the thread root (with `plainFirst`, it is a plain function call line).
  void reportCallPath(int last, llvm::function_ref<std::string(const WalkNode &)> text,
                      bool plainFirst = false) const;
  /// The lock order along a node's path: the root's own lock state, the states of the
  /// calls, then `last`.
  LockSequence lockOrder(int node, const LockSequence &last) const;

private:
  int add(WalkNode node);
  /// The node of the index entry `hash` that is `function` entered with `held`, or -1.
  int indexed(uint64_t hash, uint32_t function, const BitSet &held) const;

  GlobalImp &m_;
  std::vector<WalkNode> nodes_;
  /// The nodes told apart, by a hash of function and held set: the last node of each hash,
  /// and for every node the node before it with the same hash (-1: none; summary nodes
  /// are not in the index).
  llvm::DenseMap<uint64_t, int> index_;
  std::vector<int> sameHash_;
  std::vector<int> stack_;
  uint32_t limit_ = 0;
  /// Per function: the number of nodes told apart, and its summary node.
  llvm::DenseMap<uint32_t, std::pair<uint32_t, int>> perFunction_;
};

/// Whether a whole-program check can issue `message` (always under ^g).
bool wholeProgramGateOpen(unsigned message);
/// The mutex names of a set in index order joined by ", " (each quoted when asked).
std::string mutexSetText(const GlobalImp &model, const BitSet &set, bool quoted);
/// The mutex names of a lock sequence in lock order, joined by ", ".
std::string lockSequenceText(const GlobalImp &model, const LockSequence &sequence);
/// "non-recursive, shared", "?recursive?, ?shared?", ... with " ***" for an implicit mutex.
std::string mutexAttributeText(const GlobalMutex &mutex);
/// The supplemental naming the mutexes a function of a thread holds at a call.
void reportHoldsAtCall(const GlobalImp &model, const std::string &function, const std::string &thread,
                       const BitSet &held);

} // namespace tarvex::ta
