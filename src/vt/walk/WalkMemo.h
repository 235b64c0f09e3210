// Results of the walks of called bodies, kept for later calls with the same arguments.
//
// The walk of a called body is a function of what it reads: the arguments, the cells of the
// caller it reaches, the walk's position (branch and scope depth, nesting of called bodies,
// the budget left) and the options in force. A walk that reads none of the caller's cells,
// changes none of them, issues no message and leaves nothing behind but its result, the
// nodes it counted and its history records gives the same again wherever those inputs are
// the same: the next such call takes the kept result instead of walking the body again.
//
// What the walk reads of the caller's cells is watched where the cells are read and written
// (`CellWatch`). Operations that sweep every cell (merges, forgetting the escaped cells,
// clearing pending assignments) read the caller's cells only to decide whether to change
// them: their reads are not counted, their writes are, and a kept result names the sweeps
// its walk made, so that a later call takes it only where those sweeps leave the caller's
// cells as they are (`sweepsLeaveAlone`).
#pragma once

#include "vt/walk/CellWatch.h"
#include "vt/walk/WalkState.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallVector.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace clang {
class FunctionDecl;
} // namespace clang

namespace tarvex::vt::walk {

/// What a walk of a called body starts from, beyond the caller's cells: two walks whose
/// keys are equal (`sameKey`) walk alike.
struct MemoKey {
  const void *context = nullptr;
  unsigned pass = 0;
  const void *resultType = nullptr;
  bool glvalue = false;
  unsigned branchDepth = 0;
  unsigned scopeDepth = 0;
  unsigned level = 0;
  int depthLimit = 0;
  bool instantiated = false;
  bool reportingOff = false;
  bool insideTry = false;
  bool history = false;
  std::vector<ExprValue> arguments;
};

/// Whether two argument values walk alike: every field but the history (only whether
/// there is one) and the cell the value was read from.
bool sameArgument(const ExprValue &a, const ExprValue &b);
bool sameKey(const MemoKey &a, const MemoKey &b);

/// What a kept walk did, to be done again by the calls that take it.
struct MemoEntry {
  MemoKey key;
  ExprValue result;
  /// Nodes the walk counted; the most nodes it needed beyond those counted when it began
  /// (a later call takes it only with that much budget left); the deepest nesting it
  /// reached beyond its start.
  uint64_t nodes = 0;
  uint64_t budgetNeed = 0;
  unsigned depthNeed = 0;
  /// The functions whose recursion the walk asked about: none of them may be walked around
  /// a later call that takes it.
  llvm::SmallVector<const clang::FunctionDecl *, 8> recursionAsked;
  /// The bodies walked: no variable of static storage they name may have a cell in a later
  /// caller.
  llvm::SmallVector<const clang::FunctionDecl *, 4> walked;
  uint32_t sweeps = 0;
  /// The allocations whose pointers a release marked (`Sweep::Deallocated`).
  llvm::SmallVector<const clang::Expr *, 2> released;
  /// The cells the walk made began at `mark`.
  size_t mark = 0;
  /// The history records the walk added, oldest first. Their links, the result's history
  /// and the condition history are coded (`kArgumentLink`): 0 none, n the walk's n-th
  /// record, kArgumentLink | i the history of argument i.
  static constexpr uint32_t kArgumentLink = 0x80000000u;
  std::vector<History::Record> records;
  /// The call and its argument expressions, which the records may name.
  const clang::Expr *call = nullptr;
  llvm::SmallVector<const clang::Expr *, 4> argumentExprs;
  /// What the walk left in the walk's fields that name its last subscript, write target
  /// and condition history, where it changed them.
  bool setsSubscript = false, setsWriteTarget = false, setsConditionHistory = false;
  const clang::ArraySubscriptExpr *lastSubscript = nullptr;
  std::optional<APSIntInterval> lastIndex;
  const clang::Expr *writeTarget = nullptr;
  bool writeAfterEnd = false;
  uint32_t conditionHistory = 0;
};

/// A walk of a called body whose result may be kept: what it started from and what it
/// met that decides whether it can be kept.
struct MemoRecording {
  std::unique_ptr<MemoEntry> entry;
  size_t mark = 0;
  uint64_t entryNodes = 0;
  unsigned entryDepth = 0;
  /// The frames around the walk (the walk's own frame is the next one).
  size_t frameIndex = 0;
  /// Something the walk did that a kept result cannot do again.
  bool spoilt = false;
  /// The most nodes a walk of a body inside needed (counted, plus that body's size).
  uint64_t reach = 0;
  llvm::SmallVector<const clang::FunctionDecl *, 8> asked;
  llvm::SmallVector<const clang::Expr *, 2> released;
  llvm::SmallVector<const clang::FunctionDecl *, 4> walked;
  // The watch and the fields as they were when the walk began.
  size_t readBelow = 0, writeBelow = 0, lowest = 0;
  uint32_t sweeps = 0;
  unsigned maxDepth = 0;
  uint32_t historyBase = 0, files = 0;
  size_t memberLocators = 0, nestedKeys = 0, trackedPointers = 0, exitCustody = 0;
  llvm::SmallVector<std::array<int, 3>, 4> products;
  bool conditionStates = false;
  const clang::ArraySubscriptExpr *lastSubscript = nullptr;
  std::optional<APSIntInterval> lastIndex;
  const clang::Expr *writeTarget = nullptr;
  bool writeAfterEnd = false;
  uint32_t conditionHistory = 0;
};
/// The kept walks of one thread for the syntax tree being walked, by definition.
class MemoCache {
public:
  /// At most this many kept walks per definition; a new one replaces the oldest.
  static constexpr size_t kPerDefinition = 8;

  /// The cache of the calling thread, emptied when the tree `generation` is another one.
  static MemoCache &forThread(unsigned generation);

  /// A definition whose kept walks are seldom taken again (most of its calls differ in their
  /// arguments) is no longer kept: keeping costs more than it saves. Judged once this many
  /// walks were kept, then again at each further multiple; taken at least once per
  /// `kTakenEvery` kept.
  static constexpr unsigned kJudgedAfter = 8;
  static constexpr unsigned kTakenEvery = 4;

  const std::vector<std::unique_ptr<MemoEntry>> *entries(const clang::FunctionDecl *definition) const;
  void keep(const clang::FunctionDecl *definition, std::unique_ptr<MemoEntry> entry);
  /// A kept walk of the definition was taken.
  void taken(const clang::FunctionDecl *definition);
  /// Whether walks of the definition are still kept and looked for.
  bool keeps(const clang::FunctionDecl *definition) const;
  void clear() { definitions_.clear(); }
  /// Frees the kept walks of the calling thread once the unit's walks are done.
  static void releaseForThread();

private:
  struct Definition {
    std::vector<std::unique_ptr<MemoEntry>> entries;
    unsigned kept = 0;
    unsigned taken = 0;
    bool given = false;
  };
  unsigned generation_ = 0;
  llvm::DenseMap<const clang::FunctionDecl *, Definition> definitions_;
};

} // namespace tarvex::vt::walk
