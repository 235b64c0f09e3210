// What evaluating a statement, an expression or a whole function can do beyond producing
// its value: which kinds of object it may modify, whether it touches volatile storage,
// calls something that cannot be analysed or runs inline assembly. The checks about
// expressions without effect, effects in unevaluated or conditional operands, functions
// without effect and members that could be const read these summaries; nothing here
// issues a message.
#pragma once

#include "ast/NodeKeyInfo.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallVector.h"

#include <cstdint>
#include <vector>

namespace clang {
class ASTContext;
class AtomicExpr;
class BinaryOperator;
class CallExpr;
class CXXConstructExpr;
class Decl;
class Expr;
class FunctionDecl;
class Stmt;
class VarDecl;
} // namespace clang

namespace tarvex {

class SemanticsRegistry;

/// Whether an lvalue designates a variable without local storage, directly or as the base
/// of member accesses, subscripts, dereferences of pointer variables and pointer-to-member
/// accesses; the variable goes to `variable` as soon as a reference to it is found, even
/// when the enclosing form then fails (`*arr` of a global array stores `arr`).
bool findDesignatedVariable(const clang::Expr *expr, const clang::VarDecl *&variable);
/// Whether a pointer expression refers into a variable without local storage: it
/// designates a pointer variable, or adds to a decayed array that designates one.
bool findAssignedVariable(const clang::Expr *expr, const clang::VarDecl *&variable);
/// The pointer operands through which an atomic operation writes: its object for a store,
/// an exchange or a read-modify-write, also where a generic load or exchange leaves the old
/// value and the expected value a compare-exchange updates. None for a load of a value or an
/// operation not listed.
llvm::SmallVector<const clang::Expr *, 2> atomicWrittenPointers(const clang::AtomicExpr *atomic);

/// The flags of a side-effect set, one bit each (bit 9 is unused).
enum SideEffectFlag : uint16_t {
#define TRVX_SIDE_EFFECT(bit, name) SideEffect_##name = uint16_t(1u << bit),
#include "exprs/SideEffectFlags.def"
#undef TRVX_SIDE_EFFECT
};

/// A set of `SideEffectFlag`s. The empty set stands for "not computed"; a statement
/// without effect has the set holding `valid` alone.
struct SideEffectSet {
  uint16_t bits = 0;
  bool has(SideEffectFlag flag) const { return (bits & flag) != 0; }
  void add(uint16_t flags) { bits |= flags | SideEffect_valid; }
  bool operator==(const SideEffectSet &other) const { return bits == other.bits; }
};

inline constexpr SideEffectSet validSideEffects() { return SideEffectSet{SideEffect_valid}; }
inline constexpr SideEffectSet sideEffects(uint16_t flags) {
  return SideEffectSet{uint16_t(flags | SideEffect_valid)};
}

inline void resetSideEffects(SideEffectSet &set) { set.bits = 0; }
/// The union of two sets; both must be valid (an internal error otherwise).
SideEffectSet combineSideEffects(SideEffectSet a, SideEffectSet b);
void setDependentEffect(SideEffectSet &set, bool on);
void setUnknownEffect(SideEffectSet &set, bool on);
void setObjectModification(SideEffectSet &set, bool on);
/// Drops the effects that stay inside a function: local and member modification, inline
/// assembly and deep modification (applied to every function summary).
void clearSideEffectBits(SideEffectSet &set);

/// Any effect at all (a recursive dependency alone is none).
bool hasSideEffect(SideEffectSet set);
/// An effect that a function returning void makes visible to its caller: local
/// modification does not count, deep modification does.
bool hasSideEffectForVoidFunction(SideEffectSet set);
bool hasObjectModification(SideEffectSet set);
bool hasDeepModification(SideEffectSet set);

/// A quick test from the syntax alone, consulting no function summary: true only where
/// `SideEffectAnalysis::computeSideEffects` finds an effect too (an assignment or an
/// increment of a variable, member or object reached through one, and a call passing such
/// an object as a pointer to non-const). False says nothing; the analysis then decides.
/// It looks at no more than `kEvidentSideEffectBudget` nodes, so that asking it of every
/// operand of a long chain stays linear.
inline constexpr unsigned kEvidentSideEffectBudget = 64;
bool hasEvidentSideEffect(const clang::Expr *expr);

/// The results of one translation unit: per statement or expression, and per function
/// (keyed by its first declaration). Entries are only added.
struct SideEffectCache {
  llvm::DenseMap<const clang::Stmt *, SideEffectSet, NodeKeyInfo<clang::Stmt>> nodeEffects;
  llvm::DenseMap<const clang::FunctionDecl *, SideEffectSet> functionEffects;
};

/// The side-effect analysis of one translation unit. Called functions are followed into
/// their bodies; each body is walked once and each node computed once, apart from nodes
/// whose result depends on a function whose summary is still being computed (a recursive
/// call). Such results carry `recursiveDependency` and are kept provisionally; once the
/// outermost function of the recursion is done its summary is final, is given to every
/// function of that recursion, and loses the flag.
class SideEffectAnalysis {
public:
  /// `registry` supplies the functions declared pure; null for none.
  SideEffectAnalysis(clang::ASTContext &context, const SemanticsRegistry *registry);

  /// The set of a statement or expression (null gives `valid` alone); always valid.
  SideEffectSet computeSideEffects(const clang::Stmt *node);
  /// The same, for a caller that knows whether the node stands in an asm statement, so
  /// that a string literal in it needs no search of its ancestors.
  SideEffectSet computeSideEffects(const clang::Stmt *node, bool inAsm);
  /// `hasSideEffect` of `computeSideEffects(node, inAsm)`: an effect that shows in the
  /// syntax (`hasEvidentSideEffect`) first, then the walk, stopping at the first effect that
  /// reaches the answer. What it completes is cached as usual; what it leaves half done is
  /// not.
  bool hasAnySideEffect(const clang::Stmt *node, bool inAsm);
  /// What modifying the object that `expr` designates does.
  SideEffectSet modificationSideEffects(const clang::Expr *expr, bool deep);
  SideEffectSet variableModificationEffects(const clang::Decl *decl);
  /// The summary of a callee: from its body when it has one (cached), otherwise what a call
  /// of an unknown function of its kind may do.
  SideEffectSet lookupCachedSideEffects(const clang::FunctionDecl *function);
  void storeFunctionSideEffects(const clang::FunctionDecl *function, SideEffectSet set);
  /// Computes and stores the summary of a function being defined; nothing without a body.
  void computeFunctionSideEffects(const clang::FunctionDecl *function);

  /// The functions whose summaries are being computed, outermost first.
  bool isInProgress(const clang::FunctionDecl *function) const;
  const SideEffectCache &cache() const { return cache_; }

private:
  struct Frame {
    const clang::FunctionDecl *function;
    /// The outermost function in progress that this one's result depends on, as an index
    /// into `frames_`; its own index while it depends on none.
    unsigned lowest;
    /// Functions whose provisional summaries wait for this one's.
    std::vector<const clang::FunctionDecl *> waiting;
  };
  struct Provisional {
    SideEffectSet set;
    unsigned lowest;
  };

  SideEffectSet compute(const clang::Stmt *node);
  /// Answers the left operands of a long chain of binary operators from the innermost
  /// outwards, so that the chain costs the depth of one operator.
  void computeLeftChain(const clang::BinaryOperator *top);
  /// The depth bound cut a computation short: "unknown" in place of a real answer.
  SideEffectSet cutShort();
  /// A query from outside; `inAsm` as for `rootInAsm_`.
  SideEffectSet query(const clang::Stmt *node, int8_t inAsm);
  SideEffectSet expressionEffects(const clang::Expr *expr);
  SideEffectSet statementEffects(const clang::Stmt *stmt);
  SideEffectSet callSideEffects(const clang::CallExpr *call);
  SideEffectSet constructSideEffects(const clang::CXXConstructExpr *construct);
  SideEffectSet argumentEffects(const clang::Expr *argument, bool nonConstReference);
  SideEffectSet declarationEffects(const clang::Stmt *declStmt);
  SideEffectSet atomicEffects(const clang::AtomicExpr *atomic);
  SideEffectSet atomicPointerEffects(const clang::Expr *pointer);
  SideEffectSet ownObjectSideEffects(const clang::FunctionDecl *member);
  SideEffectSet summaryOf(const clang::FunctionDecl *function);
  /// The semantics in force mark the function `pure`, or the front end marks the builtin
  /// it is const or pure (asked once per function).
  bool isDeclaredPure(const clang::FunctionDecl *function);
  /// Records that the result being computed depends on the in-progress frame `index`.
  void dependOn(unsigned index);
  /// The flag, recorded as a dependency, when `function` is in progress.
  SideEffectSet recursionMark(const clang::FunctionDecl *function);
  const clang::FunctionDecl *enclosingFunction(const clang::Stmt *stmt);

  clang::ASTContext &context_;
  const SemanticsRegistry *registry_;
  SideEffectCache cache_;
  std::vector<Frame> frames_;
  llvm::DenseMap<const clang::FunctionDecl *, unsigned> inProgress_;
  llvm::DenseMap<const clang::FunctionDecl *, Provisional> provisional_;
  llvm::DenseMap<const clang::FunctionDecl *, bool> pure_;
  /// The function whose body is being walked, or null for a query from outside.
  const clang::FunctionDecl *bodyOwner_ = nullptr;
  /// The statement a query from outside asked about, and whether it stands in an asm
  /// statement (-1 not yet known).
  const clang::Stmt *queryRoot_ = nullptr;
  int8_t rootInAsm_ = -1;
  unsigned depth_ = 0;
  /// How many computations the depth bound has cut short; a result computed while this
  /// grew is not cached, since a query from nearer the node would know more.
  unsigned cuts_ = 0;
  /// While `hasAnySideEffect` walks: the flags that, in the set of the node being computed,
  /// reach its answer (a function summary drops some, a construction more); 0 otherwise.
  uint16_t stopMask_ = 0;
  /// Such a flag has been found: every computation still open returns at once, uncached.
  bool stopped_ = false;
};

} // namespace tarvex
