// The check slots of the syntax-tree walk: which function runs for which node kind or
// walk event, in which order, and which messages it can issue.
//
// Checks are plain functions over one node, `void Check(LintASTAnalyzer &, const Node *)`,
// declared in tables beside their own sources: every file `src/<folder>/<Name>.checks.def`
// or `src/<folder>/<group>/<Name>.checks.def` is collected at configure time, so a new
// check needs no edit of any shared list.
// A table row is one of
//
//   TRVX_GATED_CHECK(Hook, Rank, Function, messages...)    gated by its messages
//   TRVX_GATED_CHECK_IF(Hook, Rank, Function, Wanted, messages...)
//                                                          as above, and also by
//                                                          `bool Wanted(const LintContext &)`:
//                                                          false when the context can hold
//                                                          nothing the check looks for, for
//                                                          as long as the walk lasts
//   TRVX_UNGATED_CHECK(Hook, Rank, Function, messages...)  always runs; its messages are
//                                                          decided by the diagnostic hook
//   TRVX_UNGATED_CHECK_IF(Hook, Rank, Function, Wanted, messages...)
//                                                          as above, where `bool
//                                                          Wanted(const LintContext &)`
//                                                          holds: false when nothing the
//                                                          check looks for can exist, for
//                                                          as long as the walk lasts
//   TRVX_STATEMENT_CHECK(Rank, Function, messages...)      gated, at the `Stmt` hook, for an
//                                                          expression that stands as a
//                                                          statement: an operand of an
//                                                          expression (the node below an
//                                                          expression on the walk) skips it,
//                                                          as does a statement of another
//                                                          class (a block, an if)
//   TRVX_LOCATED_CHECK(Hook, Rank, Function, messages...)  as above, but skipped in a unit
//                                                          where no message of levels 2 to
//                                                          4 can be issued anywhere
//   TRVX_LOCATED_RECORDER(Hook, Rank, Function[, messages...])
//                                                          a recorder whose facts serve only
//                                                          its own family's report of such
//                                                          messages: skipped with them, and,
//                                                          given the family's messages, in a
//                                                          unit that can issue none of them
//   TRVX_RECORDER(Hook, Rank, Function)                    writes facts, issues nothing
//   TRVX_RECORDER_IF(Hook, Rank, Function, Wanted)         as above, where `bool
//                                                          Wanted(const LintContext &)`
//                                                          holds: the facts serve only what
//                                                          an option asks for (a trace)
//   TRVX_RECORDER_EVERY_PASS(Hook, Rank, Function)         as above, also in later passes
//   TRVX_LATER_RUN(Name, Runs, Enabled)                    an analysis outside the slots
//                                                          that acts in later runs
//   TRVX_BINARY_OPERATORS(Function, Operators)             beside a row of the
//                                                          `BinaryOperator` hook: the only
//                                                          operators (a set of `operators`)
//                                                          its function acts on; a node of
//                                                          another operator does not call it
//   TRVX_IMPLICIT_CASTS(Function, Kinds)                   beside a row of the `CastExpr`
//                                                          or `ImplicitCastExpr` hook: the
//                                                          only kinds of implicit conversion
//                                                          (a set of `casts`) its function
//                                                          acts on, in the same way
//   TRVX_REFERENCED_DECLS(Function, Kinds)                 beside a row of the `DeclRefExpr`
//                                                          hook: the only kinds of declaration
//                                                          (a set of `decls`) whose names its
//                                                          function acts on, in the same way
//
// Hook is a node class of the front end (`FunctionDecl`, `VarDecl`, `Decl`, `BinaryOperator`,
// `Stmt`, `CastExpr`, ...: the slot runs for every node of that class, derived classes
// included, after the slots of the base classes) or a walk event (below). Within one hook
// the slots run by ascending Rank; equal ranks keep the order of the tables (files in name
// order, rows in file order). Ranks are spaced by 100 so that checks of other folders can
// be placed between two existing ones.
//
// Everything except the every-pass recorders runs only in the first pass over the
// modules. Analyses of the walk outside the slots (the global wrap-up checks, value tracking
// over several passes, ...) declare in a TRVX_LATER_RUN row, beside their code, that they act
// in a later run: Runs is WrapUp (the wrap-up run), ExtraPasses (the passes of -passes) or
// AllLaterRuns, and `bool Enabled(LintContext &)` tells whether the analysis may act
// for a module whose run starts in that option context. A later run parses a module only
// when an every-pass recorder exists or such an analysis is enabled for it; otherwise the
// module keeps its progress line and its parse is skipped. The wrap-up run walks the unit
// the first run kept for a module, when there is one, instead of parsing it again. Lint
// comments inside the module are not read before that decision, so an analysis whose
// messages such a comment could enable answers true. A gated slot whose messages are all suppressed in the current option context
// costs one bit test: the walk keeps a bit per slot, recomputed when the context changes.
// A located check decides each message at the message's own location, which may lie in
// another option context than the node's (a lint comment inside an expression), so no
// gate of the node's context can stand for it; it issues only messages of levels 2 to 4
// (and the supplemental messages that follow them), records nothing, and is therefore
// left out for the whole unit when `walkChecksShowNothingInUnit` holds after the parse.
// A located recorder is left out with them: what it records serves nothing but its own
// family's report of such messages, which then finds nothing to report. One that lists
// its family's messages is also left out, as a located check is, in a unit where none of
// them can be issued anywhere.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <cstdint>
#include <vector>

#include "clang/AST/DeclBase.h"
#include "clang/AST/OperationKinds.h"

namespace clang {
class Decl;
class Stmt;
class TypeLoc;
#define DECL(CLASS, BASE) class CLASS##Decl;
#define ABSTRACT_DECL(D) D
#include "clang/AST/DeclNodes.inc"
#define STMT(CLASS, BASE) class CLASS;
#define ABSTRACT_STMT(S) S
#include "clang/AST/StmtNodes.inc"
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;
class LintContext;

/// Node classes and walk events that check slots attach to.
enum class Hook : uint16_t {
  Decl,
#define DECL(CLASS, BASE) CLASS##Decl,
#define ABSTRACT_DECL(D) D
#include "clang/AST/DeclNodes.inc"
  Stmt,
#define STMT(CLASS, BASE) CLASS,
#define ABSTRACT_STMT(S) S
#include "clang/AST/StmtNodes.inc"
  /// Every type location walked.
  TypeLoc,
  /// Before the declarations of a translation unit are walked (node: the unit).
  UnitBegin,
  /// The module wrap-up, after the translation unit was walked in the first pass.
  UnitEnd,
  /// Before a function of the function family is traversed (node: the function).
  FunctionBegin,
  /// After a function was traversed, body included, while it is still the innermost
  /// open function (node: the function).
  FunctionEnd,
  /// After a `while`, `do` or `for` statement was traversed, while its loop-exit frame
  /// is still the innermost one (node: the loop statement).
  LoopEnd,
  /// After the unit was walked (first pass), once per instantiated function with a body,
  /// in the option context of its location (node: the function). The walk passes over
  /// instantiations; a check that must see their code reads the body from here.
  InstantiatedFunction,
  /// After the unit was walked (first pass), once per field of each instantiated class
  /// (class template specializations and the classes nested in them), in the option
  /// context of its location (node: the field). The walk passes over instantiated
  /// classes, so the field slots never see these fields; only a check whose verdict can
  /// change with the template arguments attaches here.
  InstantiatedField,
  Count
};

constexpr size_t kHookCount = static_cast<size_t>(Hook::Count);

/// The node type that the functions of a hook receive.
template <Hook H> struct HookNode;
#define DECL(CLASS, BASE)                                                                        \
  template <> struct HookNode<Hook::CLASS##Decl> { using type = const clang::CLASS##Decl *; };
#define ABSTRACT_DECL(D) D
#include "clang/AST/DeclNodes.inc"
#define STMT(CLASS, BASE)                                                                        \
  template <> struct HookNode<Hook::CLASS> { using type = const clang::CLASS *; };
#define ABSTRACT_STMT(S) S
#include "clang/AST/StmtNodes.inc"
template <> struct HookNode<Hook::Decl> { using type = const clang::Decl *; };
template <> struct HookNode<Hook::Stmt> { using type = const clang::Stmt *; };
template <> struct HookNode<Hook::TypeLoc> { using type = const clang::TypeLoc *; };
template <> struct HookNode<Hook::UnitBegin> { using type = const clang::TranslationUnitDecl *; };
template <> struct HookNode<Hook::UnitEnd> { using type = const clang::TranslationUnitDecl *; };
template <> struct HookNode<Hook::FunctionBegin> { using type = const clang::FunctionDecl *; };
template <> struct HookNode<Hook::FunctionEnd> { using type = const clang::FunctionDecl *; };
template <> struct HookNode<Hook::LoopEnd> { using type = const clang::Stmt *; };
template <> struct HookNode<Hook::InstantiatedFunction> { using type = const clang::FunctionDecl *; };
template <> struct HookNode<Hook::InstantiatedField> { using type = const clang::FieldDecl *; };
template <Hook H> using HookNodeT = typename HookNode<H>::type;

/// How a slot takes part in the walk.
enum class SlotKind : uint8_t {
  Gated,          ///< runs when one of its messages may be issued in the current context
  Ungated,        ///< always runs (first pass)
  Located,        ///< runs (first pass) unless the unit can issue no message of levels 2 to 4
  Recorder,       ///< always runs (first pass), issues nothing
  EveryPassRecorder, ///< always runs, in every pass
};

/// The runs after the first in which an analysis outside the check slots acts.
enum class LaterRuns : uint8_t {
  WrapUp,       ///< the wrap-up run
  ExtraPasses,  ///< the extra passes of -passes
  AllLaterRuns, ///< both
  /// The wrap-up run, reading only the declarations outside function bodies and the
  /// run's records: served from the module's unit kept from the first run when there is
  /// one, else from the wrap-up run's parse (bodies skipped).
  WrapUpDeclarations,
};

/// An analysis of the walk outside the check slots that acts in a run after the first.
struct LaterRunAnalysis {
  const char *name;
  LaterRuns runs;
  /// Whether the analysis may act for a module whose run starts in `context`.
  bool (*enabled)(LintContext &context);
};

/// One check slot: a function attached to a hook.
struct CheckSlot {
  static constexpr size_t kMaxMessages = 32;
  Hook hook;
  int rank;
  SlotKind kind;
  const char *name;
  void (*function)(LintASTAnalyzer &, const void *node);
  uint8_t messageCount;
  unsigned messages[kMaxMessages];
  /// A statement check: the walk leaves it out for a node that is an operand or no expression.
  bool statementsOnly = false;
  /// For a gated check that looks only for what an option lists: whether a context may list
  /// anything, asked with its messages whenever the slots are recomputed (null: always).
  /// For a recorder whose facts serve only what an option asks for: whether the context
  /// asks for it. For an ungated check: whether what it looks for can exist at all. Each
  /// is asked only while gating is on (the debug flag g is off).
  bool (*wanted)(const LintContext &) = nullptr;
  /// For a slot of the binary operator hook: the operators (a bit per operator kind) for
  /// which its function may act; for any other it returns at once, and the walk does not
  /// call it (`TRVX_BINARY_OPERATORS`).
  uint64_t binaryOperators = ~uint64_t(0);
  /// For a slot of the cast hooks: the kinds of implicit conversion (a bit per cast kind)
  /// for which its function may act; for an implicit conversion of another kind it
  /// returns at once, and the walk does not call it (`TRVX_IMPLICIT_CASTS`).
  uint64_t implicitCastKinds[2] = {~uint64_t(0), ~uint64_t(0)};
  /// For a slot of the name hook (`DeclRefExpr`): the kinds of declaration (a bit per
  /// `Decl::Kind`) whose names its function may act on; for a name of another it returns
  /// at once, and the walk does not call it (`TRVX_REFERENCED_DECLS`).
  uint64_t referencedDecls[2] = {~uint64_t(0), ~uint64_t(0)};
};

/// Sets of cast kinds, a bit per kind, that a row of the cast hooks may name as the only
/// kinds of implicit conversion its function acts on.
namespace casts {
struct KindSet {
  uint64_t bits[2] = {0, 0};
  constexpr bool has(unsigned kind) const { return (bits[kind / 64] >> (kind % 64)) & 1; }
};
constexpr KindSet only(std::initializer_list<clang::CastKind> kinds) {
  KindSet set;
  for (clang::CastKind kind : kinds)
    set.bits[unsigned(kind) / 64] |= uint64_t(1) << (unsigned(kind) % 64);
  return set;
}
constexpr KindSet allBut(std::initializer_list<clang::CastKind> kinds) {
  KindSet set = only(kinds);
  set.bits[0] = ~set.bits[0];
  set.bits[1] = ~set.bits[1];
  return set;
}
/// No implicit conversion: the function judges casts the programmer wrote.
constexpr KindSet none() { return KindSet(); }
} // namespace casts

/// Sets of binary operators, a bit per operator kind, that a row of the binary operator
/// hook may name as the only ones its function acts on.
namespace operators {
constexpr uint64_t setOf(std::initializer_list<clang::BinaryOperatorKind> kinds) {
  uint64_t bits = 0;
  for (clang::BinaryOperatorKind kind : kinds)
    bits |= uint64_t(1) << kind;
  return bits;
}
constexpr uint64_t kRelational = setOf({clang::BO_LT, clang::BO_GT, clang::BO_LE, clang::BO_GE});
constexpr uint64_t kEquality = setOf({clang::BO_EQ, clang::BO_NE});
constexpr uint64_t kRelationalOrEquality = kRelational | kEquality;
/// `isComparisonOp`: the three-way comparison as well.
constexpr uint64_t kComparison = kRelationalOrEquality | setOf({clang::BO_Cmp});
constexpr uint64_t kCompoundAssignment =
    setOf({clang::BO_MulAssign, clang::BO_DivAssign, clang::BO_RemAssign, clang::BO_AddAssign,
           clang::BO_SubAssign, clang::BO_ShlAssign, clang::BO_ShrAssign, clang::BO_AndAssign,
           clang::BO_XorAssign, clang::BO_OrAssign});
constexpr uint64_t kAssign = setOf({clang::BO_Assign});
/// `isAssignmentOp`: the simple assignment and the compound ones.
constexpr uint64_t kAssignment = kAssign | kCompoundAssignment;
constexpr uint64_t kLogical = setOf({clang::BO_LAnd, clang::BO_LOr});
constexpr uint64_t kComma = setOf({clang::BO_Comma});
constexpr uint64_t kDivision = setOf({clang::BO_Div, clang::BO_Rem});
constexpr uint64_t kSubtraction = setOf({clang::BO_Sub});
constexpr uint64_t kLeftShift = setOf({clang::BO_Shl});
constexpr uint64_t kRightShift = setOf({clang::BO_Shr});
constexpr uint64_t kRightShifts = setOf({clang::BO_Shr, clang::BO_ShrAssign});
constexpr uint64_t kShifts = setOf({clang::BO_Shl, clang::BO_Shr, clang::BO_ShlAssign, clang::BO_ShrAssign});
constexpr uint64_t kBitwise = setOf({clang::BO_And, clang::BO_Xor, clang::BO_Or});
constexpr uint64_t kMultiplicativeAndAdditive =
    setOf({clang::BO_Mul, clang::BO_Div, clang::BO_Rem, clang::BO_Add, clang::BO_Sub});
constexpr uint64_t kAdditiveWithAssignment =
    setOf({clang::BO_Add, clang::BO_Sub, clang::BO_AddAssign, clang::BO_SubAssign});
constexpr uint64_t kArithmeticAndShift = kMultiplicativeAndAdditive | setOf({clang::BO_Shl, clang::BO_Shr});
/// The operator a compound assignment applies, as the front end finds it: the compound
/// forms stand in the order of their operators, `*=` to `>>=` and `&=` to `|=`.
constexpr unsigned operatorOfCompound(unsigned compound) {
  static_assert(clang::BO_ShrAssign - clang::BO_MulAssign == clang::BO_Shr - clang::BO_Mul);
  static_assert(clang::BO_OrAssign - clang::BO_AndAssign == clang::BO_Or - clang::BO_And);
  return compound >= clang::BO_AndAssign ? compound - clang::BO_AndAssign + clang::BO_And
                                         : compound - clang::BO_MulAssign + clang::BO_Mul;
}
/// A set of plain operators with their compound assignment forms.
constexpr uint64_t withCompoundForms(uint64_t plain) {
  uint64_t bits = plain;
  for (unsigned k = clang::BO_MulAssign; k <= clang::BO_OrAssign; ++k)
    if (plain & (uint64_t(1) << operatorOfCompound(k)))
      bits |= uint64_t(1) << k;
  return bits;
}
} // namespace operators

/// Sets of declaration kinds, a bit per kind, that a row of the name hook may name as the
/// only kinds of declaration whose names its function acts on.
namespace decls {
static_assert(clang::Decl::lastDecl < 128, "a declaration kind without a bit of the slot filters");
struct KindSet {
  uint64_t bits[2] = {0, 0};
  constexpr bool has(unsigned kind) const { return (bits[kind / 64] >> (kind % 64)) & 1; }
};
constexpr KindSet only(std::initializer_list<clang::Decl::Kind> kinds) {
  KindSet set;
  for (clang::Decl::Kind kind : kinds)
    set.bits[unsigned(kind) / 64] |= uint64_t(1) << (unsigned(kind) % 64);
  return set;
}
/// The variables (`VarDecl` and its derived classes) but those of `kinds`.
constexpr KindSet variablesBut(std::initializer_list<clang::Decl::Kind> kinds) {
  KindSet set;
  for (unsigned kind = clang::Decl::firstVar; kind <= clang::Decl::lastVar; ++kind)
    set.bits[kind / 64] |= uint64_t(1) << (kind % 64);
  const KindSet left = only(kinds);
  set.bits[0] &= ~left.bits[0];
  set.bits[1] &= ~left.bits[1];
  return set;
}
constexpr KindSet operator|(const KindSet &a, const KindSet &b) {
  KindSet set;
  set.bits[0] = a.bits[0] | b.bits[0];
  set.bits[1] = a.bits[1] | b.bits[1];
  return set;
}
} // namespace decls


/// Whether the walk audits the message lists of its gated and located slots: set by the
/// environment variable TARVEX_AUDIT_SLOT_MESSAGES, for the tests that prove the lists
/// complete.
bool slotMessageAuditOn();
/// Under the audit, reports on standard error a message that `slot`'s function opens
/// while its list lacks the number (supplemental messages, which follow another, aside).
void auditSlotMessage(const CheckSlot &slot, unsigned diagID);

/// All slots, grouped by hook and ordered by rank within a hook.
class CheckRegistry {
public:
  explicit CheckRegistry(std::vector<CheckSlot> slots,
                         std::vector<LaterRunAnalysis> laterRunAnalyses = {});

  /// The registry built from every check table of the program.
  static const CheckRegistry &instance();

  const std::vector<CheckSlot> &slots() const { return slots_; }
  /// Slot indices [first, last) of one hook.
  uint32_t firstSlot(Hook h) const { return hookStart_[static_cast<size_t>(h)]; }
  uint32_t endSlot(Hook h) const { return hookStart_[static_cast<size_t>(h) + 1]; }
  bool hasSlots(Hook h) const { return firstSlot(h) != endSlot(h); }
  /// The index of the slot of `name` at `hook`; -1 when there is none (for tests).
  int find(Hook hook, const char *name) const;
  const std::vector<LaterRunAnalysis> &laterRunAnalyses() const { return laterRuns_; }

  /// Whether the walk of a module has work in a later run (the wrap-up run when `wrapUpRun`,
  /// else an extra pass) when the module's run starts in `context`: an every-pass recorder
  /// exists, or an analysis of that run is enabled.
  bool walkActsInLaterRun(LintContext &context, bool wrapUpRun) const;
  /// Whether the wrap-up run needs more of a module than its kept unit offers: an
  /// every-pass recorder exists (it records from each run's own parse).
  bool wrapUpNeedsParse(LintContext &context) const;
  /// Whether the wrap-up run walks a module's unit, kept or parsed again: an analysis of
  /// the wrap-up other than the declaration-only ones is enabled in `context`.
  bool wrapUpWalksUnit(LintContext &context) const;

private:
  std::vector<CheckSlot> slots_;
  std::vector<LaterRunAnalysis> laterRuns_;
  bool everyPassSlots_ = false;
  uint32_t hookStart_[kHookCount + 1];
};

/// The bit set of enabled slots for one option context and pass.
class SlotMask {
public:
  SlotMask() = default;
  explicit SlotMask(size_t slotCount) : words_((slotCount + 63) / 64, 0) {}
  bool test(uint32_t i) const { return (words_[i >> 6] >> (i & 63)) & 1; }
  void set(uint32_t i) { words_[i >> 6] |= uint64_t(1) << (i & 63); }
  size_t count() const;
  bool operator==(const SlotMask &other) const { return words_ == other.words_; }

private:
  std::vector<uint64_t> words_;
};

/// Which slots of `registry` run in `context`: gated slots when `canIssueAnyMessage`
/// allows one of their messages (or always while the debug flag `^g` is 1 or more),
/// located checks unless `quietUnit` (the unit can issue no message of levels 2 to 4) or
/// their slot is set in `quietRows` (none of the row's own messages can be issued anywhere
/// in the unit); in later passes (`firstPass` false) only the every-pass recorders.
SlotMask computeSlotMask(const CheckRegistry &registry, LintContext &context, bool firstPass,
                         bool quietUnit = false, const SlotMask *quietRows = nullptr);

} // namespace tarvex
