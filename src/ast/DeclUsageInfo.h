// What is known of one declaration during the walk of one module: referenced, read,
// given a value, used as a type or base, where it is declared, and the facts that the
// end-of-function, end-of-module and whole-program checks need.
#pragma once

#include "ast/NodeKeyInfo.h"

#include "llvm/ADT/DenseMap.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace clang {
class Decl;
class FieldDecl;
} // namespace clang

namespace tarvex {

/// What the purity analysis knows of one function: whether its purity has been decided
/// and how, and the two marks that keep the analysis from running twice on a function or
/// looping on recursive calls. A new record has all four fields clear.
struct PurityState {
  uint8_t pure : 1 = 0;       // meaningful only while `known` is set
  uint8_t known : 1 = 0;      // decided, by the analysis or by a pure semantic
  uint8_t visited : 1 = 0;    // the analysis has been started on the function
  uint8_t inProgress : 1 = 0; // the analysis of the function is under way
};
static_assert(sizeof(PurityState) == 1);

inline void resetPurity(PurityState &state) { state = PurityState(); }
/// The decided purity; asking before it is known is an internal error.
bool isPure(const PurityState &state);
inline void setPure(PurityState &state, bool pure) {
  state.pure = pure;
  state.known = 1;
}
inline bool isPurityKnown(const PurityState &state) { return state.known; }
/// Starts the analysis of a function: visited and in progress.
inline void markPurityInProgress(PurityState &state) { state.visited = state.inProgress = 1; }
/// Ends it; the function stays visited.
inline void clearPurityInProgress(PurityState &state) { state.inProgress = 0; }
inline bool isPurityVisited(const PurityState &state) { return state.visited; }
inline bool isPurityInProgress(const PurityState &state) { return state.inProgress; }

/// The alignment a declaration of an externally visible object or function gives it, the
/// most restrictive one met (a definition first, then the value, then the spelling).
struct AlignmentUse {
  std::string spelling;
  int32_t value = 0;
  uint8_t isDefinition = 0;
  /// Two of its declarations spell their alignments differently.
  uint8_t spellingsDiffer = 0;
  const clang::Decl *declaration = nullptr;
};

/// One record per declaration the walk meets, so its facts are packed: flags side by side,
/// the rare alignment apart.
struct DeclUsageInfo {
  const clang::Decl *referencingFunction = nullptr;
  const clang::FieldDecl *lowestOffsetField = nullptr;
  /// The declarations the initializer names, in the order of their addresses.
  std::vector<const clang::Decl *> initializerReferences;
  std::unique_ptr<AlignmentUse> alignment;
  uint32_t lowestFieldOffset = 0xFFFFFFFFu;
  PurityState purityState;
  uint8_t accessed = 0;
  uint8_t referenced = 0;
  uint8_t typedefTagUse = 0;
  uint8_t usedAsType = 0;
  uint8_t referencedFromSeveralFunctions = 0;
  uint8_t referencedByName = 0;
  uint8_t givenValue = 0;
  uint8_t uninitializedUseReported = 0;
  uint8_t externalValueRead : 1 = 0;
  // Whether the declaration is visible outside the unit, once asked: 0 not yet, 1 yes, 2 no.
  uint8_t externalVisibility : 2 = 0;
  uint8_t declaredOutsideMainFile = 0;
  uint8_t usedAsBase = 0;
  uint8_t introducesVirtual = 0;
  uint8_t nonConstantInitializer = 0;
  uint8_t bodyCanComplete = 0;
  uint8_t signalHandler = 0;
  uint8_t exceptionSignalHandler = 0;
  // Library state: the declaration was met in a library region (never cleared), and a
  // decision has been recorded at all.
  uint8_t inLibrary = 0;
  uint8_t libraryStateRecorded = 0;
};

/// The usage records of one module's translation unit. Each unit gets a number of its
/// own (never reused in the process), so tables that outlive a unit can tell units apart
/// even when a later unit's syntax tree reuses the addresses of an earlier one.
class UnitUsage {
public:
  /// `expected`: about how many records the unit will hold (room is made for them at once).
  explicit UnitUsage(size_t expected = 0);
  uint64_t unitId() const { return unitId_; }
  /// The record of `decl`, created with the initial values on first use; it stays at its
  /// place until the unit ends. A walk asks again and again for the few declarations of the
  /// code around it (the checks of one node in turn, the names of one function): recent
  /// answers are kept by the declaration's hash, one a slot, in front of the table.
  DeclUsageInfo &get(const clang::Decl *decl) {
    Recent &slot = recent_[NodeKeyInfo<clang::Decl>::getHashValue(decl) % kRecentSlots];
    if (slot.decl == decl && slot.record)
      return *slot.record;
    DeclUsageInfo &record = lookUp(decl);
    slot = Recent{decl, &record};
    return record;
  }
  /// The record of `decl` when it exists, else null (creates nothing, and changes nothing:
  /// the answers kept are read, not written).
  const DeclUsageInfo *find(const clang::Decl *decl) const {
    const Recent &slot = recent_[NodeKeyInfo<clang::Decl>::getHashValue(decl) % kRecentSlots];
    if (slot.decl == decl && slot.record)
      return slot.record;
    return findInTable(decl);
  }
  size_t size() const { return count_; }
  /// Calls `visit(decl, record)` for every record, in the order the records were made.
  template <typename Visit> void forEachRecord(Visit &&visit) const {
    for (size_t i = 0; i < count_; ++i) {
      const Record &r = chunks_[i / kChunkRecords][i % kChunkRecords];
      visit(r.first, r.second);
    }
  }

private:
  using Record = std::pair<const clang::Decl *, DeclUsageInfo>;
  /// Records are made in chunks of this many, each made clear at once: a chunk never
  /// moves, so the map points at each record.
  static constexpr size_t kChunkRecords = 256;

  DeclUsageInfo &lookUp(const clang::Decl *decl);
  const DeclUsageInfo *findInTable(const clang::Decl *decl) const;

  struct Recent {
    const clang::Decl *decl = nullptr;
    DeclUsageInfo *record = nullptr; // null: the slot holds no answer yet
  };
  static constexpr size_t kRecentSlots = 512;

  uint64_t unitId_;
  Recent recent_[kRecentSlots];
  std::vector<std::unique_ptr<Record[]>> chunks_;
  size_t count_ = 0;
  llvm::DenseMap<const clang::Decl *, DeclUsageInfo *, NodeKeyInfo<clang::Decl>> index_;
};

/// Opens the usage records of a new unit on the calling thread; they are dropped by the
/// matching `endUnitUsage`; the latest open unit is the current one.
UnitUsage &beginUnitUsage();
void endUnitUsage(uint64_t unitId);
/// The calling thread's open unit, or null between units.
UnitUsage *currentUnitUsage();

namespace detail {
/// The calling thread's innermost open unit (null between units), read by every usage
/// record a check opens.
extern thread_local constinit UnitUsage *innermostUnitUsage;
[[noreturn]] void usageOutsideUnit();
} // namespace detail

/// The record of `decl` in the calling thread's open unit (an internal error outside a unit).
inline DeclUsageInfo &usageInfo(const clang::Decl *decl) {
  UnitUsage *unit = detail::innermostUnitUsage;
  if (!unit)
    detail::usageOutsideUnit();
  return unit->get(decl);
}

} // namespace tarvex
