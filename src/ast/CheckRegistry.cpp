/*
 * Expands the check tables several times, with different row macros each time, into function
 * declarations, slots, later-run analyses and filters. The filters are merged into the slots by
 * function name, and the constructor then sorts the slots and records where each hook's range
 * starts. `instance` does this once; afterwards the registry is only read. A slot's position in
 * the sorted array is its identity: `find` returns it and `computeSlotMask` sets the bit of that
 * number, so a mask fits only the registry it was computed from.
 */
#include "ast/CheckRegistry.h"

#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "core/ThreadState.h"
#include "core/InternalError.h"
#include "options/LintContext.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace tarvex {

// Every check function of the program, declared from the tables. Each expansion of the
// tables defines only the row macros it reads (the generated include gives the others an
// empty expansion and undefines them all at its end).
#define TRVX_GATED_CHECK(H, R, F, ...) void F(LintASTAnalyzer &, HookNodeT<Hook::H>);
#define TRVX_GATED_CHECK_IF(H, R, F, W, ...)                                                     \
  void F(LintASTAnalyzer &, HookNodeT<Hook::H>);                                                 \
  bool W(const LintContext &);
#define TRVX_STATEMENT_CHECK(R, F, ...) void F(LintASTAnalyzer &, HookNodeT<Hook::Stmt>);
#define TRVX_UNGATED_CHECK(H, R, F, ...) void F(LintASTAnalyzer &, HookNodeT<Hook::H>);
#define TRVX_UNGATED_CHECK_IF(H, R, F, W, ...)                                                   \
  void F(LintASTAnalyzer &, HookNodeT<Hook::H>);                                                 \
  bool W(const LintContext &);
#define TRVX_LOCATED_CHECK(H, R, F, ...) void F(LintASTAnalyzer &, HookNodeT<Hook::H>);
#define TRVX_LOCATED_RECORDER(H, R, F, ...) void F(LintASTAnalyzer &, HookNodeT<Hook::H>);
#define TRVX_RECORDER(H, R, F) void F(LintASTAnalyzer &, HookNodeT<Hook::H>);
#define TRVX_RECORDER_IF(H, R, F, W)                                                             \
  void F(LintASTAnalyzer &, HookNodeT<Hook::H>);                                                 \
  bool W(const LintContext &);
#define TRVX_RECORDER_EVERY_PASS(H, R, F) void F(LintASTAnalyzer &, HookNodeT<Hook::H>);
#define TRVX_LATER_RUN(N, RUNS, ENABLED) bool ENABLED(LintContext &);
#include "ast/AllCheckSlots.def"

namespace {

// Gives checks with different node types one signature that `CheckSlot::function` can hold; `F` is
// a template argument, so each check gets its own instantiation. The cast back from `void` adjusts
// nothing: the caller must have converted a pointer of exactly `HookNodeT<H>`, since a pointer to
// another base of the same node may hold a different address.
template <Hook H, void (*F)(LintASTAnalyzer &, HookNodeT<H>)>
void slotThunk(LintASTAnalyzer &analyzer, const void *node) {
  F(analyzer, static_cast<HookNodeT<H>>(node));
}

CheckSlot makeSlot(Hook hook, int rank, SlotKind kind, const char *name,
                   void (*function)(LintASTAnalyzer &, const void *),
                   std::initializer_list<unsigned> messages, bool statementsOnly = false,
                   bool (*wanted)(const LintContext &) = nullptr) {
  // The operator, cast and declaration sets are not named here, so they keep their all-ones
  // defaults: a slot without a filter row accepts every kind.
  CheckSlot slot{hook, rank, kind, name, function, 0, {}, statementsOnly, wanted};
  // Must come before the copy, which writes into a fixed array without bounds checks: 32 messages
  // fit, 33 do not.
  TRVX_CHECK(messages.size() <= CheckSlot::kMaxMessages);
  for (unsigned n : messages)
    slot.messages[slot.messageCount++] = n;
  return slot;
}

// Each table row becomes one element of the braced list, comma included. The stringized function
// name stored with it is the key by which filter rows and `find` locate the slot.
std::vector<CheckSlot> tableSlots() {
  return {
#define TRVX_SLOT_(H, R, K, F, ...)                                                              \
  makeSlot(Hook::H, R, SlotKind::K, #F, &slotThunk<Hook::H, &F>, {__VA_ARGS__}),
#define TRVX_GATED_CHECK(H, R, F, ...) TRVX_SLOT_(H, R, Gated, F, __VA_ARGS__)
#define TRVX_GATED_CHECK_IF(H, R, F, W, ...)                                                     \
  makeSlot(Hook::H, R, SlotKind::Gated, #F, &slotThunk<Hook::H, &F>, {__VA_ARGS__}, false, &W),
#define TRVX_STATEMENT_CHECK(R, F, ...)                                                          \
  makeSlot(Hook::Stmt, R, SlotKind::Gated, #F, &slotThunk<Hook::Stmt, &F>, {__VA_ARGS__}, true),
#define TRVX_UNGATED_CHECK(H, R, F, ...) TRVX_SLOT_(H, R, Ungated, F, __VA_ARGS__)
#define TRVX_UNGATED_CHECK_IF(H, R, F, W, ...)                                                   \
  makeSlot(Hook::H, R, SlotKind::Ungated, #F, &slotThunk<Hook::H, &F>, {__VA_ARGS__}, false, &W),
#define TRVX_LOCATED_CHECK(H, R, F, ...) TRVX_SLOT_(H, R, Located, F, __VA_ARGS__)
#define TRVX_LOCATED_RECORDER(H, R, F, ...) TRVX_SLOT_(H, R, Located, F, __VA_ARGS__)
#define TRVX_RECORDER(H, R, F) TRVX_SLOT_(H, R, Recorder, F)
#define TRVX_RECORDER_IF(H, R, F, W)                                                             \
  makeSlot(Hook::H, R, SlotKind::Recorder, #F, &slotThunk<Hook::H, &F>, {}, false, &W),
#define TRVX_RECORDER_EVERY_PASS(H, R, F) TRVX_SLOT_(H, R, EveryPassRecorder, F)
#include "ast/AllCheckSlots.def"
#undef TRVX_SLOT_
  };
}

std::vector<LaterRunAnalysis> tableLaterRunAnalyses() {
  return {
#define TRVX_LATER_RUN(N, RUNS, ENABLED) LaterRunAnalysis{#N, LaterRuns::RUNS, &ENABLED},
#include "ast/AllCheckSlots.def"
  };
}

/// What a filter row says of one slot: the operators of a binary operator, the kinds of
/// implicit conversion, or the kinds of declaration a name refers to, that its function
/// acts on.
struct SlotFilter {
  // Tells which of the three sets below holds the row's value; the other two are left empty and
  // must not be read.
  enum Of { Operators, Conversions, Declarations };
  const char *name;
  Of of;
  uint64_t operators;
  casts::KindSet kinds;
  decls::KindSet declarations;
};

// Each set is evaluated in a lambda called on the spot, so that a row can use the short names of
// just one namespace. `casts` and `decls` both declare `only` and `KindSet`, which would clash if
// both were opened together.
std::vector<SlotFilter> tableSlotFilters() {
  return {
#define TRVX_BINARY_OPERATORS(F, SET)                                                            \
  SlotFilter{#F, SlotFilter::Operators, [] { using namespace operators; return uint64_t(SET); }(), {}, {}},
#define TRVX_IMPLICIT_CASTS(F, KINDS)                                                            \
  SlotFilter{#F, SlotFilter::Conversions, 0, [] { using namespace casts; return KINDS; }(), {}},
#define TRVX_REFERENCED_DECLS(F, KINDS)                                                          \
  SlotFilter{#F, SlotFilter::Declarations, 0, {}, [] { using namespace decls; return KINDS; }()},
#include "ast/AllCheckSlots.def"
  };
}

/// The slot of `name` at one of `hooks`; each filter names one.
CheckSlot &filteredSlot(std::vector<CheckSlot> &slots, const char *name, std::initializer_list<Hook> hooks) {
  // The name alone is not enough, because one function may have rows at several hooks. The first
  // match is taken.
  auto slot = std::find_if(slots.begin(), slots.end(), [&](const CheckSlot &s) {
    return llvm::is_contained(hooks, s.hook) && std::strcmp(s.name, name) == 0;
  });
  // A filter row whose function has no slot at the expected hook is caught here, while the
  // registry is being built. The returned reference points into `slots`, so the vector must not
  // grow while it is in use.
  TRVX_CHECK(slot != slots.end());
  return *slot;
}

/// The slots with their operator, conversion and declaration filters.
std::vector<CheckSlot> filteredTableSlots() {
  std::vector<CheckSlot> slots = tableSlots();
  for (const SlotFilter &filter : tableSlotFilters()) {
    switch (filter.of) {
    case SlotFilter::Operators:
      // Assigns rather than merges: a second operator row for the same function would replace the
      // first.
      filteredSlot(slots, filter.name, {Hook::BinaryOperator}).binaryOperators = filter.operators;
      break;
    case SlotFilter::Conversions: {
      CheckSlot &slot = filteredSlot(slots, filter.name, {Hook::CastExpr, Hook::ImplicitCastExpr});
      // Kinds are spread over two words of 64 bits: kind 70 is bit 6 of word 1, so both words have
      // to be copied.
      slot.implicitCastKinds[0] = filter.kinds.bits[0];
      slot.implicitCastKinds[1] = filter.kinds.bits[1];
      break;
    }
    case SlotFilter::Declarations: {
      CheckSlot &slot = filteredSlot(slots, filter.name, {Hook::DeclRefExpr});
      slot.referencedDecls[0] = filter.declarations.bits[0];
      slot.referencedDecls[1] = filter.declarations.bits[1];
      break;
    }
    }
  }
  return slots;
}

} // namespace

CheckRegistry::CheckRegistry(std::vector<CheckSlot> slots,
                             std::vector<LaterRunAnalysis> laterRunAnalyses)
    : slots_(std::move(slots)), laterRuns_(std::move(laterRunAnalyses)) {
  // Stability keeps table order for equal ranks: rows A, B, C of one hook with ranks 100, 50, 100
  // run as B, A, C.
  std::stable_sort(slots_.begin(), slots_.end(), [](const CheckSlot &a, const CheckSlot &b) {
    if (a.hook != b.hook)
      return a.hook < b.hook;
    return a.rank < b.rank;
  });
  size_t i = 0;
  // One sweep suffices because `i` never moves back. With slots at hooks 1, 1 and 3, the starts
  // for hooks 0 to 4 are 0, 0, 2, 2, 3: hook 1 owns [0, 2), hook 2 is empty at [2, 2) and hook 3
  // owns [2, 3).
  for (size_t h = 0; h <= kHookCount; ++h) {
    while (i < slots_.size() && static_cast<size_t>(slots_[i].hook) < h)
      ++i;
    hookStart_[h] = static_cast<uint32_t>(i);
  }
  // `endSlot` reads the entry after the hook's own, so the last hook needs this closing one.
  hookStart_[kHookCount] = static_cast<uint32_t>(slots_.size());
  everyPassSlots_ = std::any_of(slots_.begin(), slots_.end(), [](const CheckSlot &slot) {
    return slot.kind == SlotKind::EveryPassRecorder;
  });
}

const CheckRegistry &CheckRegistry::instance() {
  // Built on the first call; the language makes that initialization happen once even when threads
  // race for it.
  static const CheckRegistry registry(filteredTableSlots(), tableLaterRunAnalyses());
  return registry;
}

// Searches only the range of `hook`, so the same function attached to another hook is not found.
int CheckRegistry::find(Hook hook, const char *name) const {
  for (uint32_t i = firstSlot(hook); i < endSlot(hook); ++i)
    if (std::strcmp(slots_[i].name, name) == 0)
      return static_cast<int>(i);
  return -1;
}

bool CheckRegistry::walkActsInLaterRun(LintContext &context, bool wrapUpRun) const {
  if (everyPassSlots_)
    return true;
  for (const LaterRunAnalysis &analysis : laterRuns_) {
    // Counts `WrapUpDeclarations` too, unlike `wrapUpWalksUnit`: an enabled analysis of that sort
    // gives the wrap-up run work without asking for a walk of the unit.
    bool inWrapUp = analysis.runs != LaterRuns::ExtraPasses;
    bool inExtraPasses =
        analysis.runs == LaterRuns::ExtraPasses || analysis.runs == LaterRuns::AllLaterRuns;
    // The run is tested first, so `enabled` is not called for an analysis that has no part in it.
    if ((wrapUpRun ? inWrapUp : inExtraPasses) && analysis.enabled(context))
      return true;
  }
  return false;
}

// The answer is the same for every context, since it depends only on the slots.
bool CheckRegistry::wrapUpNeedsParse(LintContext &) const { return everyPassSlots_; }

// Every-pass recorders do not count here; `wrapUpNeedsParse` answers for them.
bool CheckRegistry::wrapUpWalksUnit(LintContext &context) const {
  for (const LaterRunAnalysis &analysis : laterRuns_)
    if ((analysis.runs == LaterRuns::WrapUp || analysis.runs == LaterRuns::AllLaterRuns) &&
        analysis.enabled(context))
      return true;
  return false;
}

// With 70 slots there are two words; bits 3 and 69 set give 1 + 1 = 2.
size_t SlotMask::count() const {
  size_t n = 0;
  for (uint64_t w : words_)
    n += static_cast<size_t>(__builtin_popcountll(w));
  return n;
}

SlotMask computeSlotMask(const CheckRegistry &registry, LintContext &context, bool firstPass,
                         bool quietUnit, const SlotMask *quietRows) {
  const std::vector<CheckSlot> &slots = registry.slots();
  SlotMask mask(slots.size());
  // A debug level of 1 or more lifts the message and `wanted` conditions, but neither the
  // first-pass condition nor the quiet tests of located slots.
  bool gating = context.flag(Flag::dbg_g) < 1;
  for (uint32_t i = 0; i < slots.size(); ++i) {
    const CheckSlot &slot = slots[i];
    bool on = false;
    switch (slot.kind) {
    case SlotKind::EveryPassRecorder:
      on = true;
      break;
    case SlotKind::Recorder:
      // A null `wanted` counts as wanted, so a plain recorder runs throughout the first pass.
      on = firstPass && (!gating || !slot.wanted || slot.wanted(context));
      break;
    case SlotKind::Ungated:
      on = firstPass && (!gating || !slot.wanted || slot.wanted(context));
      break;
    case SlotKind::Located:
      // The context's messages are not consulted, as a located check decides at each message's own
      // location. `quietRows` must be indexed like this registry's slots; null means no row is
      // quiet.
      on = firstPass && !quietUnit && !(quietRows && quietRows->test(i));
      break;
    case SlotKind::Gated:
      // `wanted` is asked only after some listed message proves issuable. A slot with an issuable
      // message whose `wanted` returns false is off at debug level 0, on at level 1, and off in
      // later passes at either level.
      on = firstPass &&
           (!gating || (canIssueAnyMessage(context, slot.messages, slot.messageCount) &&
                        (!slot.wanted || slot.wanted(context))));
      break;
    }
    if (on)
      mask.set(i);
  }
  return mask;
}

bool slotMessageAuditOn() {
  // Read once and kept for the life of the process; the variable's presence decides, so even the
  // value 0 turns the audit on.
  static const bool on = std::getenv("TARVEX_AUDIT_SLOT_MESSAGES") != nullptr;
  return on;
}

void auditSlotMessage(const CheckSlot &slot, unsigned diagID) {
  if (messageTypeOf(diagID) == MessageType::Supplemental)
    return;
  const unsigned number = messageNumberOf(diagID);
  // The search ends at `messageCount` because the array entries beyond it are zero filler, not
  // listed numbers.
  if (number == 0 || std::find(slot.messages, slot.messages + slot.messageCount, number) !=
                         slot.messages + slot.messageCount)
    return;
  threadErrs() << "slot audit: " << slot.name << " opens message " << number << ", not in its list\n";
}

} // namespace tarvex
