// The value-tracking walk of one function body: a cell per tracked local variable,
// shadow states that split at conditions (narrowed by them) and merge where control flow
// meets, and the first messages read from the values.
//
// The walk keeps all of its state on the heap: statement lists and else-if chains are
// walked by loops, and nesting deeper than `kMaxDepth` stops the walk of the function
// quietly. Whatever the walk cannot follow becomes unknown, so that it stays silent
// rather than report from a value it is unsure of.
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/RunServices.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "diag/render/RenderEnvironment.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"
#include "vt/IntervalConversions.h"
#include "vt/WalkHooks.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"
#include "clang/Basic/Builtins.h"
#include "clang/Lex/Lexer.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tarvex {

namespace {

constexpr unsigned kMaxDepth = 400;

/// What a cell (or an expression) is known to hold.
enum class CellKind : uint8_t {
  Uninitialized,
  PossiblyUninitialized,
  Unknown,
  Integer,     ///< `interval` holds the values
  Null,        ///< a null pointer
  NonNull,     ///< a pointer known not to be null
  MaybeNull,   ///< null on one path, not null on another
};

/// Where a non-null pointer points inside an object of known size (an array): sizes and
/// the offset in bytes, the offset as a 128-bit signed interval.
struct Buffer {
  int64_t size = 0;
  int64_t elementSize = 0;
  APSIntInterval offset{128, false};
  /// The pointer points to a single variable, not into an array: any step away from it
  /// is suspect.
  bool single = false;
};

/// The buffer of two merged pointer values: the hull of the offsets into the same kind of
/// buffer, else none.
std::optional<Buffer> mergeBuffers(const std::optional<Buffer> &a, const std::optional<Buffer> &b) {
  if (!a || !b || a->size != b->size || a->elementSize != b->elementSize ||
      a->single != b->single)
    return std::nullopt;
  Buffer r = *a;
  r.offset = APSIntInterval(a->offset.min < b->offset.min ? a->offset.min : b->offset.min,
                            a->offset.max > b->offset.max ? a->offset.max : b->offset.max);
  return r;
}

/// How the storage a pointer points to was allocated (the order of the alternatives of
/// message 424).
enum class Allocator : uint8_t { None, New, NewArray, Malloc };

/// Storage a pointer points to that no deallocation fits, whatever allocated it.
enum class FixedStorage : uint8_t { None, Static, ConstantAddress, Subobject };

/// The custody of a pointer: whether it holds allocated storage that must be released
/// through it. Paths that differ make it possible.
namespace Custody {
constexpr uint8_t None = 0, Held = 1, Possible = 2;
}

struct Cell {
  CellKind kind = CellKind::Unknown;
  /// The cell's value came from a state the walk forgot (loops, calls, labels) and was
  /// only narrowed since: too vague for messages that need a reason.
  bool vague = false;
  /// The cell's address escaped: calls and writes through pointers may change it.
  bool escaped = false;
  /// Null or not null because a condition tested it, not because of what was assigned.
  bool tested = false;
  /// How the storage a pointer points to the beginning of was allocated (`allocation`),
  /// and another way it may have been allocated on a path joined to this one.
  Allocator allocator = Allocator::None;
  Allocator otherAllocator = Allocator::None;
  /// Whether the pointer owns the storage it points to (see `Custody`). On an unknown
  /// value: a pointer member a destructor or cleanup function is presumed to release.
  uint8_t custody = 0;
  /// The pointer was handed to code that may keep it (a call, a constructor, an object's
  /// initializer): its storage need not be released where the variable ends.
  bool handedOver = false;
  FixedStorage fixedStorage = FixedStorage::None;
  /// A member of a constructor's object that was uninitialized before a call of a member
  /// function that may have initialized it.
  bool uninitializedBeforeCall = false;
  /// For a pointer null on some paths: how deeply branched the walk was where the paths
  /// met. A use inside a branch entered later may be guarded by a related test.
  unsigned nullDepth = 0;
  /// The newest record of the value's history (see `History`); 0 for none.
  uint32_t history = 0;
  std::optional<APSIntInterval> interval;
  std::optional<Buffer> buffer;
  /// The local variable a non-null pointer points to (its address, or into it).
  const clang::VarDecl *pointee = nullptr;
  /// Where the storage a pointer points to the beginning of was allocated.
  const clang::Expr *allocation = nullptr;
  /// The last assignment, while its value has not been read.
  const clang::BinaryOperator *pendingAssignment = nullptr;
};

/// Where values came from, for the supplemental messages 831 that follow a finding. Records
/// live in one pool per walk and are numbered from 1; a record links to the older records
/// its value was made from. A join (no text) only links the histories of merged paths.
/// Records are made only while message 831 may be issued; the value they yield is kept as
/// a value and printed only when the record is reported.
class History {
public:
  struct Record {
    clang::SourceLocation loc;
    const clang::Stmt *node = nullptr;
    const char *text = nullptr;
    CellKind kind = CellKind::Unknown;
    std::optional<APSIntInterval> interval;
    std::array<uint32_t, 3> links{};
  };

  bool enabled = false;

  uint32_t add(const char *text, clang::SourceLocation loc, const clang::Stmt *node,
               CellKind kind, const std::optional<APSIntInterval> &interval, uint32_t a,
               uint32_t b = 0, uint32_t c = 0) {
    if (!enabled)
      return 0;
    Record r;
    r.loc = loc, r.node = node, r.text = text, r.kind = kind, r.interval = interval;
    r.links = {a, b, c};
    records_.push_back(std::move(r));
    return static_cast<uint32_t>(records_.size());
  }
  uint32_t join(uint32_t a, uint32_t b) {
    if (!enabled || a == b || !b)
      return a;
    if (!a)
      return b;
    Record r;
    r.links = {a, b, 0};
    records_.push_back(std::move(r));
    return static_cast<uint32_t>(records_.size());
  }
  const Record &operator[](uint32_t id) const { return records_[id - 1]; }

private:
  std::vector<Record> records_;
};

/// The history pool of the walk running on this thread.
thread_local History *currentHistory = nullptr;

/// The width and signedness of an integer type; width 0 for other types.
struct IntegerType {
  unsigned width = 0;
  bool isUnsigned = false;
};

/// The values of every cell on one path; a dead state stands for no path.
struct State {
  std::vector<Cell> cells;
  bool dead = false;
};

/// The value of an expression.
struct ExprValue {
  CellKind kind = CellKind::Unknown;
  std::optional<APSIntInterval> interval;
  std::optional<Buffer> buffer;
  const clang::VarDecl *pointee = nullptr;
  const clang::Expr *allocation = nullptr;
  Allocator allocator = Allocator::None;
  Allocator otherAllocator = Allocator::None;
  uint32_t history = 0;
  bool vague = false;
  /// Custody of a new allocation; a value read from a variable is a copy and holds none.
  uint8_t custody = Custody::None;
  /// The cell the value was read from (-1 for none): custody moves from there.
  int source = -1;
  FixedStorage fixedStorage = FixedStorage::None;
};

bool isIntegerLike(clang::QualType t) {
  return t->isIntegerType() && !t->isBitIntType();
}

/// How many branches (if, loop, switch bodies, operands evaluated conditionally) enclose
/// the point the walk of the calling thread has reached.
thread_local unsigned branchDepth = 0;

void mergeCell(Cell &target, const Cell &source) {
  target.escaped |= source.escaped;
  if (target.pointee != source.pointee)
    target.pointee = nullptr;
  if (target.allocation != source.allocation) {
    // Storage allocated in two ways on two paths: either may reach a deallocation.
    if (target.allocation && source.allocation && target.allocator != source.allocator &&
        (target.otherAllocator == Allocator::None || target.otherAllocator == source.allocator) &&
        source.otherAllocator == Allocator::None)
      target.otherAllocator = source.allocator;
    else
      target.allocation = nullptr, target.allocator = target.otherAllocator = Allocator::None;
  } else if (target.otherAllocator != source.otherAllocator) {
    target.otherAllocator = Allocator::None;
  }
  if (currentHistory)
    target.history = currentHistory->join(target.history, source.history);
  if (target.kind == source.kind)
    target.tested |= source.tested;
  target.vague |= source.vague;
  if (target.pendingAssignment != source.pendingAssignment)
    target.pendingAssignment = nullptr;
  if (target.custody != source.custody)
    target.custody = Custody::Possible;
  target.handedOver |= source.handedOver;
  if (target.fixedStorage != source.fixedStorage)
    target.fixedStorage = FixedStorage::None;
  auto uninit = [](CellKind k) {
    return k == CellKind::Uninitialized || k == CellKind::PossiblyUninitialized;
  };
  if (uninit(target.kind) || uninit(source.kind)) {
    target.kind = target.kind == CellKind::Uninitialized && source.kind == CellKind::Uninitialized
                      ? CellKind::Uninitialized
                      : CellKind::PossiblyUninitialized;
    target.interval.reset();
    return;
  }
  target.buffer = mergeBuffers(target.buffer, source.buffer);
  if (target.kind == source.kind) {
    if (target.kind == CellKind::Integer) {
      if (auto hull = mergeIntervals(*target.interval, *source.interval))
        target.interval = *hull;
      else
        target.kind = CellKind::Unknown, target.interval.reset();
    }
    return;
  }
  auto pointer = [](CellKind k) {
    return k == CellKind::Null || k == CellKind::NonNull || k == CellKind::MaybeNull;
  };
  if (pointer(target.kind) && pointer(source.kind)) {
    // Null on one path only because a test said so is no reason to suspect the pointer.
    target.kind = target.tested || source.tested ? CellKind::Unknown : CellKind::MaybeNull;
    target.nullDepth = branchDepth;
    target.tested = false;
    return;
  }
  target.kind = CellKind::Unknown;
  target.interval.reset();
}

void mergeInto(State &target, const State &source) {
  if (source.dead)
    return;
  if (target.dead) {
    target = source;
    return;
  }
  // Cell numbers are never reused; a cell made on one path only keeps that path's value
  // (its variable is out of scope where the paths meet).
  size_t n = std::min(target.cells.size(), source.cells.size());
  for (size_t i = 0; i < n; ++i)
    mergeCell(target.cells[i], source.cells[i]);
  for (size_t i = n; i < source.cells.size(); ++i)
    target.cells.push_back(source.cells[i]);
}

/// The same for a source that is not needed after: a dead target takes its cells.
void mergeInto(State &target, State &&source) {
  if (!source.dead && target.dead) {
    target = std::move(source);
    return;
  }
  mergeInto(target, static_cast<const State &>(source));
}

State deadState() {
  State s;
  s.dead = true;
  return s;
}

/// Break and continue targets of one loop or switch.
struct JumpTarget {
  const clang::Stmt *statement;
  State breaks = deadState();
  State continues = deadState();
  /// The state on entry of a switch statement (cases start from it).
  const State *switchEntry = nullptr;
  bool sawDefault = false;
};

class FunctionWalk final : public SpecificWalkSource {
public:
  FunctionWalk(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function)
      : analyzer_(analyzer), ast_(*analyzer.astContext), function_(function),
        instantiated_(function->getTemplateInstantiationPattern() != nullptr) {}

  void run() {
    static const unsigned historyMessage[] = {831};
    history_.enabled = canIssueAnyMessage(currentContext(), historyMessage, 1);
    currentHistory = &history_;
    struct SourceGuard {
      SpecificWalkSource *previous = threadSpecificWalkSource();
      ~SourceGuard() { threadSpecificWalkSource() = previous; }
    } sourceGuard;
    threadSpecificWalkSource() = this;
    const LintContext &context = currentContext();
    depthLimit_ = context.valueTracking.depth;
    budget_ = kBudgetPerNode * bodySize(function_) + kBudgetBase;
    verbose_ = context.isOn(Flag::dbg_v);
    initializedByCalls_ = context.isOn(Flag::ai);
    advancedInference_ = context.isOn(Flag::zi);
    custodyToCallees_ = context.isOn(Flag::fc);
    for (const clang::ParmVarDecl *p : function_->parameters()) {
      // Parameters live as long as the function's outermost block.
      localScopes_[p] = {1, 0};
      int id = addCell(p);
      if (id < 0) {
        // A parameter of class type: its members are unknown.
        addMemberCells(p, true);
        continue;
      }
      setUnknown(id);
    }
    ownObject_ = ownObjectRole();
    if (ownObject_ != OwnObject::None) {
      addOwnMemberCells(llvm::cast<clang::CXXMethodDecl>(function_)->getParent());
      if (const auto *constructor = llvm::dyn_cast<clang::CXXConstructorDecl>(function_))
        walkConstructorInitializers(constructor);
    }
    walkStmt(function_->getBody());
    if (!ownMemberCells_.empty())
      checkOwnMembers();
  }

private:
  // --- the object of a constructor, destructor, initializer or cleanup function ----------
  /// What the walked function does to the members of its object, as far as the walk
  /// checks them at its end.
  enum class OwnObject : uint8_t { None, Constructor, Initializer, Destructor, Cleanup };

  OwnObject ownObjectRole() const {
    const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(function_);
    if (!method || method->isStatic() || method->isDefaulted() ||
        method->getParent()->isUnion() || method->getParent()->isLambda())
      return OwnObject::None;
    if (llvm::isa<clang::CXXConstructorDecl>(method))
      return OwnObject::Constructor;
    if (llvm::isa<clang::CXXDestructorDecl>(method))
      return OwnObject::Destructor;
    const FunctionSemantics *semantics = analyzer_.semanticsOf(method);
    if (semantics && semantics->initializer)
      return OwnObject::Initializer;
    if (semantics && semantics->cleanup)
      return OwnObject::Cleanup;
    return OwnObject::None;
  }
  bool releasesOwnObject() const {
    return ownObject_ == OwnObject::Destructor || ownObject_ == OwnObject::Cleanup;
  }

  /// Cells for the data members of the object, in declaration order: scalar members that
  /// are not bit-fields. A constructor or initializer finds them uninitialized; a
  /// destructor or cleanup function finds its pointer members (not const) unknown and
  /// presumed to own storage it must release, and tracks no other member.
  void addOwnMemberCells(const clang::CXXRecordDecl *record) {
    for (const clang::FieldDecl *f : record->fields()) {
      if (f->isBitField() || !f->getDeclName().isIdentifier() || !trackedType(f->getType()))
        continue;
      bool releasing = releasesOwnObject();
      // A pointer to a function owns no storage.
      if (releasing && (!f->getType()->isPointerType() || f->getType()->isFunctionPointerType() ||
                        isConstType(f->getType())))
        continue;
      int id = newCell(f, nullptr);
      if (releasing) {
        forget(id);
        state_.cells[id].vague = false;
        state_.cells[id].custody = Custody::Held;
      } else {
        state_.cells[id].kind = CellKind::Uninitialized;
      }
      ownMemberCells_.push_back({f, id});
      thisCellOf_[f] = id;
    }
  }
  static bool isConstType(clang::QualType t) {
    return t.isConstQualified() || t.getCanonicalType().isConstQualified();
  }

  /// The member and base initializers of a constructor, in order, for the walked
  /// constructor's own object or, in a called constructor, for the local variable
  /// `object`. A delegating constructor leaves every member to the constructor it
  /// delegates to.
  void walkConstructorInitializers(const clang::CXXConstructorDecl *c,
                                   const clang::Decl *object = nullptr) {
    for (const clang::CXXCtorInitializer *init : c->inits()) {
      if (abandoned_ || state_.dead)
        return;
      const clang::Expr *e = init->getInit();
      if (!e)
        continue;
      if (init->isBaseInitializer()) {
        walkBaseInitializer(init, object);
        continue;
      }
      ExprValue v = walkFullExpr(e);
      if (init->isDelegatingInitializer()) {
        if (object)
          escapeMembers(object), forgetEscaped();
        else
          forgetOwnMembers(false);
        continue;
      }
      const clang::FieldDecl *f = init->getAnyMember();
      // A reference member of a local object names the object it is bound to: a cell of
      // the caller's (one of the constructor's own would end with the call).
      if (f && object && f->getType()->isReferenceType()) {
        int target = cellIndex(e->IgnoreImplicit());
        if (target >= 0 && (frames_.empty() || static_cast<size_t>(target) < frames_.back()->cellMark))
          memberCellOf_[{object, f}] = target;
        continue;
      }
      int id = -1;
      if (f && object) {
        if (auto it = memberCellOf_.find({object, f}); it != memberCellOf_.end())
          id = it->second;
      } else if (f) {
        if (auto it = thisCellOf_.find(f); it != thisCellOf_.end())
          id = it->second;
      }
      if (id < 0 || id >= static_cast<int>(state_.cells.size()) || state_.dead)
        continue;
      assignValue(id, v);
      noteHistory(state_, id, "initialization", init->getSourceLocation(), e, v.history);
    }
  }

  /// A base initializer: the base class's constructor walked with its arguments for the
  /// same object, whose cells hold the base's members too (the walked constructor's own
  /// object tracks its class's members only: there the body is walked for what it does
  /// with the arguments). A constructor the walk does not enter leaves the base's members
  /// unknown; a trivial one leaves them as they were.
  void walkBaseInitializer(const clang::CXXCtorInitializer *init, const clang::Decl *object) {
    const clang::Expr *e = init->getInit();
    const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(e->IgnoreImplicit());
    const clang::CXXRecordDecl *base = init->getBaseClass()->getAsCXXRecordDecl();
    if (!construct || init->isBaseVirtual() || construct->containsErrors() || !base) {
      walkFullExpr(e);
      forgetBaseMembers(base, object);
      return;
    }
    const clang::CXXConstructorDecl *constructor = construct->getConstructor();
    const unsigned n = construct->getNumArgs();
    const clang::FunctionDecl *definition = nullptr;
    bool walk = !constructor->isTrivial() && mayWalk(constructor, construct, n, definition);
    std::vector<ExprValue> values(n);
    std::vector<ArgumentTarget> targets(n);
    std::vector<std::vector<Cell>> before(n);
    walkArguments({construct->getArgs(), n}, values, targets, before);
    if (abandoned_ || state_.dead)
      return;
    for (unsigned i = 0; i < n; ++i) {
      handOver(values[i], targets[i]), handOverDerived(construct->getArg(i));
      if (i < constructor->getNumParams())
        applyArgumentEffect(construct->getArg(i), targets[i], before[i],
                            reach(constructor->getParamDecl(i)->getType()), walk, false);
    }
    if (walk)
      walkBody(constructor, definition, construct, {construct->getArgs(), n}, 0, values,
               false, object);
    else if (!constructor->isTrivial())
      forgetBaseMembers(base, object);
  }
  /// The cells of a base class's members (its own bases' and nested records' included)
  /// in the object become unknown.
  void forgetBaseMembers(const clang::CXXRecordDecl *base, const clang::Decl *object) {
    if (!base || !object || !(base = base->getDefinition()))
      return;
    std::vector<MemberEntry> members;
    llvm::SmallPtrSet<const clang::RecordDecl *, 4> bases;
    gatherMembers(base, members, bases, -1, true);
    for (const MemberEntry &m : members) {
      if (m.parent >= 0)
        continue;
      if (auto it = memberCellOf_.find({object, m.field});
          m.kind == MemberEntry::Scalar && it != memberCellOf_.end() &&
          it->second < static_cast<int>(state_.cells.size()))
        forget(it->second);
      if (auto it = nestedObjectOf_.find({object, m.field}); it != nestedObjectOf_.end())
        forgetCellsOf(it->second);
    }
  }
  /// Forgets every cell kept under an object's key.
  void forgetCellsOf(const void *key) {
    if (auto it = memberCellsOf_.find(key); it != memberCellsOf_.end())
      for (int id : it->second)
        if (id < static_cast<int>(state_.cells.size()))
          forget(id);
  }

  /// The object's members become unknown: something the walk does not follow may have
  /// set them. With `beforeCall`, an uninitialized member is marked as uninitialized
  /// before a call of a member function that may have initialized it.
  void forgetOwnMembers(bool beforeCall) {
    for (auto [field, id] : ownMemberCells_) {
      Cell &c = state_.cells[id];
      bool uninit = c.kind == CellKind::Uninitialized || c.kind == CellKind::PossiblyUninitialized;
      bool marked = c.uninitializedBeforeCall;
      // A member still presumed to own its storage keeps that presumption: the call may
      // have released it, and message 1579 says so.
      bool held = beforeCall && c.kind == CellKind::Unknown && c.custody == Custody::Held;
      forget(id);
      state_.cells[id].uninitializedBeforeCall = marked || (beforeCall && uninit);
      if (held)
        state_.cells[id].custody = Custody::Held;
    }
  }

  /// Whether `this` in the code being walked is the object of the walked constructor.
  bool thisIsOwn() const {
    return frames_.empty() ? !ownMemberCells_.empty() : frames_.back()->ownThis;
  }
  /// In a called member function, the local variable whose member cells `this` stands
  /// for; null elsewhere.
  const clang::Decl *thisObject() const {
    return frames_.empty() ? nullptr : frames_.back()->thisObject;
  }

  static bool isThis(const clang::Expr *e) {
    return llvm::isa<clang::CXXThisExpr>(e->IgnoreParenImpCasts());
  }

  /// A call of a member function of the constructor's class on the object itself.
  bool ownObjectCall(const clang::CallExpr *call) const {
    const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(call);
    if (!mc || !thisIsOwn() || !mc->getImplicitObjectArgument() ||
        !isThis(mc->getImplicitObjectArgument()))
      return false;
    const clang::CXXMethodDecl *m = mc->getMethodDecl();
    return m && m->getParent()->getCanonicalDecl() ==
                    llvm::cast<clang::CXXMethodDecl>(function_)->getParent()->getCanonicalDecl();
  }

  /// What a call of a member function on the object does to its members when the body is
  /// not walked: an initializer makes them all unknown; another non-const member function
  /// makes them unknown too, but an uninitialized member keeps the mark that only the call
  /// may have initialized it (the first such callee is named by message 1566).
  void ownObjectCallNotWalked(const clang::CXXMethodDecl *m) {
    const FunctionSemantics *semantics = analyzer_.semanticsOf(m);
    // The callee does the walked function's work: an initializer for a constructor or an
    // initializer function, a cleanup function for a destructor or cleanup function.
    bool initializer = semantics && (releasesOwnObject() ? semantics->cleanup
                                                         : semantics->initializer);
    if (!initializer && !firstOwnClassCallee_)
      firstOwnClassCallee_ = m;
    if (initializer || !m->isConst())
      forgetOwnMembers(!initializer);
  }

  /// The members at the end of the walked function: messages 1401, 1541 and 1566 after a
  /// constructor and 1565 after an initializer function, each followed by "declared here"
  /// at the member; 1540, 1579 and 1578 after a destructor or cleanup function.
  void checkOwnMembers() {
    if (abandoned_)
      return;
    mergeInto(state_, ownReturns_);
    if (state_.dead)
      return;
    if (releasesOwnObject())
      return checkMembersReleased();
    for (auto [field, id] : ownMemberCells_) {
      const Cell &c = state_.cells[id];
      unsigned message = 0;
      if (ownObject_ == OwnObject::Initializer) {
        if (c.kind != CellKind::Uninitialized || firstOwnClassCallee_ ||
            isConstType(field->getType()))
          continue;
        report(function_->getLocation(), function_, diag::member_not_init_after_init_sem_func)
            << static_cast<const clang::NamedDecl *>(field)
            << static_cast<const clang::NamedDecl *>(function_);
        report(field->getLocation(), field, diag::note_declared_at);
        continue;
      }
      if (c.kind == CellKind::Uninitialized)
        message = firstOwnClassCallee_ ? diag::member_not_init_con_with_unknown_call
                                       : diag::member_not_init_after_con;
      else if (c.kind == CellKind::PossiblyUninitialized || c.uninitializedBeforeCall)
        message = firstOwnClassCallee_ ? diag::member_not_init_con_with_unknown_call
                                       : diag::member_maybe_not_init_after_con;
      if (!message)
        continue;
      Report r = report(function_->getLocation(), function_, message);
      r << static_cast<const clang::NamedDecl *>(field);
      if (message == diag::member_not_init_con_with_unknown_call)
        r << SemanticsRegistry::getQualifiedName(*firstOwnClassCallee_);
      else
        r << static_cast<const clang::NamedDecl *>(function_);
      r.builder.reset();
      report(field->getLocation(), field, diag::note_declared_at);
    }
  }

  /// Pointer members a destructor or cleanup function leaves holding their storage:
  /// nothing deallocated, zeroed, tested or reassigned them on any path.
  void checkMembersReleased() {
    for (auto [field, id] : ownMemberCells_) {
      const Cell &c = state_.cells[id];
      if (c.kind != CellKind::Unknown || c.custody != Custody::Held)
        continue;
      const auto *member = static_cast<const clang::NamedDecl *>(field);
      if (ownObject_ == OwnObject::Cleanup) {
        const clang::NamedDecl *by = firstOwnClassCallee_;
        report(function_->getLocation(), function_, diag::member_not_dealloc_or_zero_after_cleanup)
            << member << (by ? by : static_cast<const clang::NamedDecl *>(function_));
      } else if (firstOwnClassCallee_) {
        report(function_->getLocation(), function_,
               diag::pointer_member_not_freed_zeroed_with_unknown_call)
            << member << SemanticsRegistry::getQualifiedName(*firstOwnClassCallee_);
      } else {
        report(function_->getLocation(), function_, diag::member_not_dealloc_or_zero_after_destructor)
            << member << static_cast<const clang::NamedDecl *>(function_);
      }
    }
  }

  // --- cells -----------------------------------------------------------------------------
  static bool trackedType(clang::QualType t) {
    return !t.isNull() && t->isScalarType() && !t.isVolatileQualified() &&
           !t->isReferenceType();
  }

  int addCell(const clang::VarDecl *v) {
    if (!v || !trackedType(v->getType()) || !v->hasLocalStorage())
      return -1;
    int id = newCell(v, v);
    cellOf_[v] = id;
    return id;
  }

  int newCell(const clang::ValueDecl *d, const clang::VarDecl *owner) {
    int id = static_cast<int>(declOf_.size());
    declOf_.push_back(d);
    ownerOf_.push_back(owner);
    integerOf_.push_back(integerTypeOf(d->getType()));
    memberKey_.push_back(nullptr);
    state_.cells.resize(declOf_.size());
    state_.cells[id] = Cell();
    return id;
  }

  /// A member of a record the walk keeps: a scalar with a cell of its own, a member of
  /// record type (a nested structure or union, anonymous ones included) whose members
  /// follow it, or a reference member, which names the object it was bound to. `parent`
  /// is the index of the nested record member that contains it, -1 for the record's own.
  struct MemberEntry {
    enum Kind : uint8_t { Scalar, Record, Reference };
    const clang::FieldDecl *field;
    int parent;
    Kind kind;
  };

  /// The members of a record type the walk keeps, in order: the members of its bases (in
  /// base order, each base's own bases first), then its own; named scalars that are not
  /// bit-fields, nested records followed by their members, reference members. Null when
  /// the record is not tracked member by member: an invalid or dependent declaration, a
  /// virtual base or a base reached twice, no scalar member or more than
  /// `kMaxMemberCells` entries (then the nested records are left out first). Computed
  /// once per record and walk.
  const std::vector<MemberEntry> *trackedMembers(clang::QualType t) {
    const auto *rt = t->getAs<clang::RecordType>();
    const clang::RecordDecl *r = rt ? rt->getDecl()->getDefinition() : nullptr;
    if (!r || t.isVolatileQualified() || t->isDependentType())
      return nullptr;
    auto [it, inserted] = trackedMembers_.try_emplace(r);
    if (inserted) {
      for (bool nested : {true, false}) {
        auto members = std::make_unique<std::vector<MemberEntry>>();
        llvm::SmallPtrSet<const clang::RecordDecl *, 4> bases;
        if (gatherMembers(r, *members, bases, -1, nested) && members->size() <= kMaxMemberCells &&
            llvm::any_of(*members, [](const MemberEntry &m) { return m.kind == MemberEntry::Scalar; })) {
          it->second = std::move(members);
          break;
        }
      }
    }
    return it->second.get();
  }
  static bool gatherMembers(const clang::RecordDecl *r, std::vector<MemberEntry> &out,
                            llvm::SmallPtrSetImpl<const clang::RecordDecl *> &bases, int parent,
                            bool nested) {
    if (r->isInvalidDecl())
      return false;
    if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(r)) {
      if (cxx->getNumVBases() != 0)
        return false;
      for (const clang::CXXBaseSpecifier &b : cxx->bases()) {
        const clang::CXXRecordDecl *base = b.getType()->getAsCXXRecordDecl();
        base = base ? base->getDefinition() : nullptr;
        if (!base || !bases.insert(base).second || !gatherMembers(base, out, bases, parent, nested))
          return false;
      }
    }
    for (const clang::FieldDecl *f : r->fields()) {
      if (out.size() > kMaxMemberCells)
        return false;
      if (f->isBitField())
        continue;
      clang::QualType t = f->getType();
      if (trackedType(t) && f->getDeclName().isIdentifier()) {
        out.push_back({f, parent, MemberEntry::Scalar});
      } else if (t->isReferenceType() && f->getDeclName().isIdentifier()) {
        out.push_back({f, parent, MemberEntry::Reference});
      } else if (const auto *nt = t->getAs<clang::RecordType>();
                 nested && nt && !t.isVolatileQualified() && !t->isDependentType() &&
                 nt->getDecl()->getDefinition()) {
        int index = static_cast<int>(out.size());
        out.push_back({f, parent, MemberEntry::Record});
        llvm::SmallPtrSet<const clang::RecordDecl *, 4> nestedBases;
        if (!gatherMembers(nt->getDecl()->getDefinition(), out, nestedBases, index, nested))
          return false;
      }
    }
    return true;
  }
  static constexpr unsigned kMaxMemberCells = 64;

  /// Cells for the members of a local structure, union or class variable (a parameter
  /// passed by value included), uninitialized or unknown; the members of a union start
  /// unknown (whichever member was written, a read finds a value). A nested record
  /// member gets a key of its own, under which its members' cells are found.
  void addMemberCells(const clang::VarDecl *v, bool initialized) {
    if (!v->hasLocalStorage())
      return;
    const std::vector<MemberEntry> *members = trackedMembers(v->getType());
    if (!members)
      return;
    // The map grows while the nested records get their keys below: index it afresh at each
    // insertion rather than holding a reference into it.
    memberCellsOf_[v].clear();
    llvm::SmallVector<const void *, 8> keys(members->size(), nullptr);
    for (size_t i = 0; i < members->size(); ++i) {
      const MemberEntry &m = (*members)[i];
      const void *key = m.parent < 0 ? static_cast<const void *>(v) : keys[m.parent];
      if (m.kind == MemberEntry::Reference) {
        memberCellOf_.erase({key, m.field});
        continue;
      }
      if (m.kind == MemberEntry::Record) {
        nestedKeys_.emplace_back();
        keys[i] = &nestedKeys_.back();
        nestedObjectOf_[{key, m.field}] = keys[i];
        memberCellsOf_[keys[i]].clear();
        continue;
      }
      int id = newCell(m.field, v);
      memberKey_[id] = key;
      memberCellOf_[{key, m.field}] = id;
      memberCellsOf_[v].push_back(id);
      // The cell belongs to every nested record that contains it.
      for (int p = m.parent; p >= 0; p = (*members)[p].parent)
        memberCellsOf_[keys[p]].push_back(id);
      if (initialized || m.field->getParent()->isUnion())
        forget(id);
      else
        state_.cells[id].kind = CellKind::Uninitialized;
    }
  }

  /// The key under which the members of the object an expression names are found: a
  /// variable, a nested record member of one (`s.inner`, `this->inner` in a called member
  /// function), or null.
  const void *objectKey(const clang::Expr *e) const {
    e = e->IgnoreParens();
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e))
      return ref->getDecl();
    const auto *m = llvm::dyn_cast<clang::MemberExpr>(e);
    const auto *field = m ? llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl()) : nullptr;
    if (!field || nestedObjectOf_.empty())
      return nullptr;
    const void *outer = nullptr;
    if (!m->isArrow())
      outer = objectKey(m->getBase()->IgnoreParenBaseCasts());
    else if (isThis(m->getBase()))
      outer = thisObject();
    if (!outer)
      return nullptr;
    auto it = nestedObjectOf_.find({outer, field});
    return it == nestedObjectOf_.end() ? nullptr : it->second;
  }

  /// A write to a member of a union: the other members (those of nested records in it
  /// included) share its storage and become unknown.
  void writeUnionMember(int id) {
    const auto *field = llvm::dyn_cast<clang::FieldDecl>(declOf_[id]);
    const void *key = memberKey_[id];
    if (!key || !field || !field->getParent()->isUnion())
      return;
    for (const clang::FieldDecl *other : field->getParent()->fields()) {
      if (other == field)
        continue;
      if (auto it = memberCellOf_.find({key, other}); it != memberCellOf_.end() &&
                                                     it->second < static_cast<int>(state_.cells.size()))
        forget(it->second);
      if (auto it = nestedObjectOf_.find({key, other}); it != nestedObjectOf_.end())
        forgetCellsOf(it->second);
    }
  }

  /// The member cells of the structure variable or nested record member `e` names, if
  /// any.
  const std::vector<int> *memberCells(const clang::Expr *e) const {
    const void *key = objectKey(e->IgnoreParenImpCasts());
    if (!key)
      return nullptr;
    auto it = memberCellsOf_.find(key);
    return it == memberCellsOf_.end() ? nullptr : &it->second;
  }

  int cellIndex(const clang::Expr *e) const {
    e = e->IgnoreParens();
    int id = -1;
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
      auto it = cellOf_.find(ref->getDecl());
      if (it != cellOf_.end())
        id = it->second;
    } else if (const auto *m = llvm::dyn_cast<clang::MemberExpr>(e);
               m && m->isArrow() && isThis(m->getBase())) {
      // A member of the object `this` stands for: the walked function's own object, or
      // in a called member function the local object it was called on.
      const auto *field = llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl());
      if (!field)
        return -1;
      if (const clang::Decl *object = thisObject()) {
        auto it = memberCellOf_.find({object, field});
        if (it != memberCellOf_.end())
          id = it->second;
      } else if (!thisCellOf_.empty() && thisIsOwn()) {
        auto it = thisCellOf_.find(field);
        if (it != thisCellOf_.end())
          id = it->second;
      }
    } else if (const auto *m = llvm::dyn_cast<clang::MemberExpr>(e); m && !m->isArrow()) {
      // A member of a local structure variable (`s.m`), one of a base class's included,
      // or of a nested record member (`s.inner.m`).
      const auto *field = llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl());
      const void *object = field ? objectKey(m->getBase()->IgnoreParenBaseCasts()) : nullptr;
      if (object) {
        auto it = memberCellOf_.find({object, field});
        if (it != memberCellOf_.end())
          id = it->second;
      }
    } else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
               u && u->getOpcode() == clang::UO_Deref) {
      id = pointeeCell(u->getSubExpr());
    }
    return id < static_cast<int>(state_.cells.size()) ? id : -1;
  }

  /// The cell of the variable a pointer expression (a variable read) points to exactly: its
  /// address, not moved, of the variable's own type. -1 when the walk does not know.
  int pointeeCell(const clang::Expr *pointer) const {
    const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(pointer->IgnoreParens());
    if (!read || read->getCastKind() != clang::CK_LValueToRValue)
      return -1;
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(read->getSubExpr()->IgnoreParens());
    auto it = ref ? cellOf_.find(ref->getDecl()) : cellOf_.end();
    if (it == cellOf_.end() || it->second >= static_cast<int>(state_.cells.size()))
      return -1;
    return cellOfPointee(state_.cells[it->second]);
  }
  int cellOfPointee(const Cell &c) const {
    if (c.kind != CellKind::NonNull || !c.pointee || !c.buffer || !c.buffer->single ||
        c.buffer->offset.isZero() != TriState::Yes)
      return -1;
    auto it = cellOf_.find(c.pointee);
    if (it == cellOf_.end() || it->second >= static_cast<int>(state_.cells.size()))
      return -1;
    return it->second;
  }

  /// The declaration whose storage holds a cell: its variable (the structure variable of a
  /// member), or the member itself for the object of a constructor.
  const clang::Decl *storageOf(int id) const {
    return ownerOf_[id] ? static_cast<const clang::Decl *>(ownerOf_[id]) : declOf_[id];
  }

  IntegerType integerTypeOf(clang::QualType t) const {
    return isIntegerLike(t) ? IntegerType{ast_.getIntWidth(t), t->isUnsignedIntegerOrEnumerationType()}
                            : IntegerType{};
  }
  /// Cell `id` becomes unknown: the whole range of its integer type, kept per cell.
  void setUnknown(int id) { setUnknown(state_.cells[id], integerOf_[id]); }
  void setUnknown(Cell &c, IntegerType integer) {
    c.kind = CellKind::Unknown;
    c.interval.reset();
    c.buffer.reset();
    c.pointee = nullptr;
    c.allocation = nullptr;
    c.allocator = Allocator::None;
    c.otherAllocator = Allocator::None;
    c.uninitializedBeforeCall = false;
    c.history = 0;
    c.pendingAssignment = nullptr;
    c.custody = Custody::None;
    c.handedOver = false;
    c.fixedStorage = FixedStorage::None;
    if (integer.width) {
      c.kind = CellKind::Integer;
      c.interval = APSIntInterval::wholeRange(integer.width, integer.isUnsigned);
    }
  }

  bool wholeRangeOf(const APSIntInterval &i) const { return i.isWholeRange(); }

  /// Forgets a cell: unknown, vague, no pending assignment.
  void forget(int id) {
    setUnknown(id);
    state_.cells[id].vague = true;
  }
  /// What calls and writes through pointers may change: the escaped cells.
  void forgetEscaped() {
    for (size_t i = 0; i < state_.cells.size(); ++i)
      if (state_.cells[i].escaped)
        forget(static_cast<int>(i));
  }
  /// Everything the code being walked can reach: in a called body its own cells, what
  /// its reference parameters name and what escaped; the caller's other cells stay.
  void forgetAll() {
    size_t from = frames_.empty() ? 0 : frames_.back()->cellMark;
    for (size_t i = 0; i < state_.cells.size(); ++i)
      if (i >= from || state_.cells[i].escaped)
        forget(static_cast<int>(i));
    for (const std::unique_ptr<CallFrame> &f : frames_)
      for (int id : f->referenceCells)
        if (id < static_cast<int>(state_.cells.size()))
          forget(id);
  }

  // --- reporting -------------------------------------------------------------------------
  /// A message, or nothing while a condition is only probed.
  struct Report {
    std::optional<LintDiagBuilder> builder;
    template <class T> Report &operator<<(const T &v) {
      if (builder)
        *builder << v;
      return *this;
    }
  };
  Report report(clang::SourceLocation loc, const void *node, unsigned id) {
    Report r;
    if (reportingOff_ || !firstInInstantiations(loc, id))
      return r;
    r.builder.emplace(analyzer_.diag(loc, node, id));
    return r;
  }

  /// In a template instantiation, whether a message was not yet issued at `loc` by another
  /// instantiation; the supplemental messages follow the decision of their message.
  bool firstInInstantiations(clang::SourceLocation loc, unsigned id) {
    if (!instantiated_)
      return true;
    bool supplemental = id == diag::note_allocated_here || id == diag::vt_history_entry ||
                        id == diag::note_previous_assignment || id == diag::note_declared_at;
    if (!supplemental)
      repeatedMessage_ =
          !analyzer_.instantiationMessages.insert({id, loc.getRawEncoding()}).second;
    return !repeatedMessage_;
  }

  /// Adds a record `text` to the history of cell `id` in `s`, linked to `from` and to the
  /// cell's previous history.
  void noteHistory(State &s, int id, const char *text, clang::SourceLocation loc,
                   const clang::Stmt *node, uint32_t from = 0) {
    if (!history_.enabled || s.dead)
      return;
    Cell &c = s.cells[id];
    c.history = history_.add(text, loc, node, c.kind, c.interval, from, c.history);
  }

  /// The supplemental messages 831 of a value's history, newest first: each record once,
  /// at most `kMaxHistoryLines` of them.
  void reportHistory(uint32_t newest) {
    static constexpr unsigned kMaxHistoryLines = 20;
    if (!newest || reportingOff_)
      return;
    std::vector<uint32_t> stack{newest};
    llvm::DenseSet<uint32_t> seen;
    unsigned lines = 0;
    while (!stack.empty() && lines < kMaxHistoryLines) {
      uint32_t id = stack.back();
      stack.pop_back();
      if (!seen.insert(id).second)
        continue;
      const History::Record &r = history_[id];
      if (r.text) {
        ExprValue v;
        v.kind = r.kind;
        v.interval = r.interval;
        report(r.loc, r.node, diag::vt_history_entry) << r.text << describe(v);
        ++lines;
      }
      for (uint32_t link : r.links)
        if (link)
          stack.push_back(link);
    }
  }

  void readCell(int id, const clang::Expr *at) {
    hooks_.threads.noteAccess(at, ownerOf_[id], vt::ThreadAccess::Read);
    Cell &c = state_.cells[id];
    c.pendingAssignment = nullptr;
    if (c.kind != CellKind::Uninitialized && c.kind != CellKind::PossiblyUninitialized)
      return;
    bool likely = c.kind == CellKind::Uninitialized;
    const clang::ValueDecl *v = declOf_[id];
    report(at->getExprLoc(), at,
                   likely ? diag::vt_likely_uninit_sym : diag::vt_potentially_uninit_sym)
        << static_cast<const clang::NamedDecl *>(v);
    // A member's storage is allocated with its structure variable.
    report(storageOf(id)->getLocation(), storageOf(id), diag::note_allocated_here);
    setUnknown(id);
  }

  void checkDereference(const clang::Expr *pointer, const ExprValue &value,
                        const clang::Expr *at) {
    if (value.kind != CellKind::MaybeNull && value.kind != CellKind::Null)
      return;
    int id = cellIndex(pointer->IgnoreParenImpCasts());
    if (value.kind == CellKind::MaybeNull && (id < 0 || state_.cells[id].nullDepth < branchDepth))
      return;
    // In a called body, a use that only some paths of the callee reach may be guarded by
    // what the caller knows and the walk does not (the state behind other arguments).
    if (!frames_.empty() && branchDepth > frames_.back()->entryBranchDepth)
      return;
    bool likely = value.kind == CellKind::Null;
    if (id >= 0) {
      report(at->getExprLoc(), at,
                     likely ? diag::vt_always_null_sym : diag::vt_potentially_null_sym)
          << static_cast<const clang::NamedDecl *>(declOf_[id]);
      reportHistory(value.history);
      state_.cells[id].kind = CellKind::NonNull;
    } else {
      report(at->getExprLoc(), at,
                     likely ? diag::vt_always_null : diag::vt_potentially_null);
      reportHistory(value.history);
    }
  }

  // --- statements ------------------------------------------------------------------------
  bool enter(const clang::Stmt *s) {
    if (++depth_ > kMaxDepth && !abandoned_)
      unexpected(s, TRVX_CONDITION_CODE); // nesting too deep
    return !abandoned_;
  }

  /// A condition the walk does not expect: the walk of the function stops (everything is
  /// unknown from here on), and under ^u message 2400 tells where.
  void unexpected(const clang::Stmt *s, uint32_t code) {
    abandoned_ = true;
    analyzer_.reportInternalCondition(code, s);
  }
  void unexpected(const clang::Decl *d, uint32_t code) {
    abandoned_ = true;
    analyzer_.reportInternalCondition(code, d);
  }
  struct DepthGuard {
    unsigned &d;
    bool active = true;
    ~DepthGuard() { d -= active; }
  };

  void walkStmt(const clang::Stmt *s) {
    if (!s || abandoned_)
      return;
    DepthGuard guard{depth_};
    if (!enter(s))
      return;
    ++nodes_;
    hooks_.debugger.onStatement(s);
    // Dead code is skipped, except where a label or case may bring a path back.
    if (state_.dead && !mayRevive(s))
      return;
    // Blocks and the statements that may declare variables open a scope.
    bool scope = llvm::isa<clang::CompoundStmt, clang::IfStmt, clang::WhileStmt, clang::ForStmt,
                           clang::SwitchStmt, clang::CXXForRangeStmt>(s);
    scopeDepth_ += scope;
    DepthGuard scopeGuard{scopeDepth_, scope};
    if (const auto *e = llvm::dyn_cast<clang::Expr>(s)) {
      // An assignment whose value is discarded: only its target can read it later.
      discardedAssignment_ = llvm::dyn_cast<clang::BinaryOperator>(e->IgnoreParens());
      walkFullExpr(e);
      discardedAssignment_ = nullptr;
      return;
    }
    switch (s->getStmtClass()) {
    case clang::Stmt::CompoundStmtClass: {
      const auto *block = llvm::cast<clang::CompoundStmt>(s);
      blocks_.emplace_back();
      for (const clang::Stmt *child : block->body())
        walkStmt(child);
      checkPointersAtBlockEnd(block);
      trackedPointers_ -= blocks_.back().size();
      blocks_.pop_back();
      return;
    }
    case clang::Stmt::DeclStmtClass:
      for (const clang::Decl *d : llvm::cast<clang::DeclStmt>(s)->decls())
        walkLocalDecl(d);
      return;
    case clang::Stmt::IfStmtClass:
      walkIfChain(llvm::cast<clang::IfStmt>(s));
      return;
    case clang::Stmt::WhileStmtClass: {
      const auto *w = llvm::cast<clang::WhileStmt>(s);
      walkLoop(w, nullptr, w->getConditionVariableDeclStmt(), w->getCond(), w->getBody(),
               nullptr, false, "while");
      return;
    }
    case clang::Stmt::DoStmtClass: {
      const auto *d = llvm::cast<clang::DoStmt>(s);
      walkLoop(d, nullptr, nullptr, d->getCond(), d->getBody(), nullptr, true, "do");
      return;
    }
    case clang::Stmt::ForStmtClass: {
      const auto *f = llvm::cast<clang::ForStmt>(s);
      walkLoop(f, f->getInit(), f->getConditionVariableDeclStmt(), f->getCond(), f->getBody(),
               f->getInc(), false, "for");
      return;
    }
    case clang::Stmt::SwitchStmtClass:
      walkSwitch(llvm::cast<clang::SwitchStmt>(s));
      return;
    case clang::Stmt::CXXForRangeStmtClass:
      walkRangeFor(llvm::cast<clang::CXXForRangeStmt>(s));
      return;
    case clang::Stmt::CXXTryStmtClass:
      walkTry(llvm::cast<clang::CXXTryStmt>(s));
      return;
    case clang::Stmt::CaseStmtClass:
    case clang::Stmt::DefaultStmtClass: {
      const auto *sc = llvm::cast<clang::SwitchCase>(s);
      if (JumpTarget *t = innermostSwitch()) {
        mergeInto(state_, *t->switchEntry);
        if (llvm::isa<clang::DefaultStmt>(s))
          t->sawDefault = true;
      } else {
        state_.dead = false;
        forgetAll();
      }
      walkStmt(sc->getSubStmt());
      return;
    }
    case clang::Stmt::LabelStmtClass:
      // Any goto may arrive here: start from a forgotten state.
      state_.dead = false;
      forgetAll();
      walkStmt(llvm::cast<clang::LabelStmt>(s)->getSubStmt());
      return;
    case clang::Stmt::AttributedStmtClass:
      walkStmt(llvm::cast<clang::AttributedStmt>(s)->getSubStmt());
      return;
    case clang::Stmt::ReturnStmtClass: {
      ExprValue value;
      if (const clang::Expr *v = llvm::cast<clang::ReturnStmt>(s)->getRetValue()) {
        value = walkFullExpr(v);
        // The storage a returned pointer variable holds passes to the caller.
        takeCustody(value);
        handOverDerived(v);
        value.source = -1;
      }
      noteCustodyAtExit();
      // In a called body, the path and the value join the call's result.
      if (!frames_.empty() && !state_.dead) {
        CallFrame &frame = *frames_.back();
        frame.result = frame.result ? mergeValues(*frame.result, value) : value;
        mergeInto(frame.returns, state_);
      } else if (!ownMemberCells_.empty()) {
        mergeInto(ownReturns_, state_);
      }
      state_.dead = true;
      return;
    }
    case clang::Stmt::BreakStmtClass:
      if (jumpTargets_.empty())
        return unexpected(s, TRVX_CONDITION_CODE); // break outside a loop or switch
      mergeInto(jumpTargets_.back().breaks, state_);
      state_.dead = true;
      return;
    case clang::Stmt::ContinueStmtClass:
      for (auto it = jumpTargets_.rbegin(); it != jumpTargets_.rend(); ++it)
        if (!it->switchEntry) {
          mergeInto(it->continues, state_);
          break;
        }
      state_.dead = true;
      return;
    case clang::Stmt::GotoStmtClass:
    case clang::Stmt::IndirectGotoStmtClass:
      if (const auto *ig = llvm::dyn_cast<clang::IndirectGotoStmt>(s))
        walkFullExpr(ig->getTarget());
      state_.dead = true;
      return;
    case clang::Stmt::NullStmtClass:
      return;
    default:
      // Statements the walk does not follow (try blocks, asm, ...): forget everything
      // afterwards.
      abandoned_ = true;
      return;
    }
  }

  static bool mayRevive(const clang::Stmt *s) {
    return llvm::isa<clang::CompoundStmt, clang::IfStmt, clang::WhileStmt, clang::DoStmt,
                     clang::ForStmt, clang::SwitchStmt, clang::SwitchCase, clang::LabelStmt,
                     clang::AttributedStmt, clang::CXXForRangeStmt, clang::CXXTryStmt>(s);
  }

  /// A new cell for a variable whose value the walk cannot know (a range-for element, a
  /// caught exception).
  void addUnknownCell(const clang::VarDecl *v) {
    noteLocal(v);
    int id = addCell(v);
    if (id >= 0)
      forget(id);
  }

  /// A range-based for statement: the range is walked once; the body runs any number of
  /// times (none included) with an element the walk does not know.
  void walkRangeFor(const clang::CXXForRangeStmt *f) {
    if (f->getInit())
      walkStmt(f->getInit());
    if (f->getRangeInit())
      walkFullExpr(f->getRangeInit());
    if (abandoned_)
      return;
    bool wasDead = state_.dead;
    forgetChangedIn(f);
    if (wasDead)
      forgetAll();
    State skipped = state_;
    skipped.dead = wasDead;
    jumpTargets_.push_back(JumpTarget{f});
    ++branchDepth;
    state_.dead = wasDead;
    if (const clang::VarDecl *v = f->getLoopVariable())
      addUnknownCell(v);
    walkStmt(f->getBody());
    --branchDepth;
    if (abandoned_)
      return;
    mergeInto(state_, std::move(jumpTargets_.back().continues));
    mergeInto(skipped, std::move(state_));
    state_ = std::move(skipped);
    finishLoop(f);
  }

  /// The end of a loop: the paths that break out join `state_`; values assigned in the
  /// loop may be read by a later iteration, and what the loop changes is forgotten.
  void finishLoop(const clang::Stmt *loop) {
    mergeInto(state_, std::move(jumpTargets_.back().breaks));
    jumpTargets_.pop_back();
    for (Cell &c : state_.cells)
      c.pendingAssignment = nullptr;
    if (!state_.dead)
      forgetChangedIn(loop);
  }

  /// A try statement: a handler may start wherever the try block may throw, so it sees
  /// the state before the block with everything the block changes forgotten. Inside the
  /// try block an assignment is never taken as unread (a handler may read it).
  void walkTry(const clang::CXXTryStmt *t) {
    State entry = state_;
    ++branchDepth;
    ++insideTry_;
    walkStmt(t->getTryBlock());
    --insideTry_;
    State exits = std::move(state_);
    for (unsigned i = 0; i < t->getNumHandlers() && !abandoned_; ++i) {
      const clang::CXXCatchStmt *h = t->getHandler(i);
      state_ = entry;
      bool wasDead = state_.dead;
      state_.dead = false;
      forgetChangedIn(t->getTryBlock());
      if (wasDead)
        forgetAll();
      if (const clang::VarDecl *v = h->getExceptionDecl())
        addUnknownCell(v);
      walkStmt(h->getHandlerBlock());
      mergeInto(exits, std::move(state_));
    }
    --branchDepth;
    state_ = std::move(exits);
    for (Cell &c : state_.cells)
      c.pendingAssignment = nullptr;
  }

  JumpTarget *innermostSwitch() {
    for (auto it = jumpTargets_.rbegin(); it != jumpTargets_.rend(); ++it)
      if (it->switchEntry)
        return &*it;
    return nullptr;
  }

  void walkLocalDecl(const clang::Decl *d) {
    const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
    if (!v)
      return;
    if (v->isInvalidDecl()) {
      abandoned_ = true;
      return;
    }
    noteLocal(v);
    const clang::Expr *init = v->getInit();
    if (init && constructWalked(v, init))
      return;
    ExprValue value;
    if (init)
      value = walkFullExpr(init);
    if (abandoned_)
      return;
    // Like an assignment, an initialization takes custody from the variable read.
    if (init && v->getType()->isPointerType())
      takeCustody(value), handOverDerived(init);
    int id = addCell(v);
    if (id < 0) {
      // A trivial default construction leaves the members as uninitialized as C does.
      const auto *construct = llvm::dyn_cast_or_null<clang::CXXConstructExpr>(init);
      bool trivial = construct && construct->getConstructor()->isTrivial() &&
                     construct->getNumArgs() == 0;
      addMemberCells(v, init && !trivial);
      return;
    }
    if (frames_.empty() && !blocks_.empty() && v->getType()->isPointerType())
      blocks_.back().push_back({v, id}), ++trackedPointers_;
    Cell &c = state_.cells[id];
    if (!init) {
      c.kind = CellKind::Uninitialized;
      return;
    }
    assignValue(id, value);
    noteHistory(state_, id, "initialization", v->getLocation(), v->getInit(), value.history);
  }

  /// `T x(...)`: the body of a user-provided constructor walked with the arguments and
  /// with `this` standing for the members of the new variable, which start uninitialized.
  /// Members the constructor leaves uninitialized become unknown (message 1401 speaks of
  /// them at the constructor). The base initializers walk the bases' constructors for the
  /// same variable. Constructors the walk does not enter take the general path: the
  /// members are unknown.
  bool constructWalked(const clang::VarDecl *v, const clang::Expr *init) {
    const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(init);
    if (!construct || construct->containsErrors() || !v->hasLocalStorage() ||
        construct->requiresZeroInitialization())
      return false;
    const clang::CXXConstructorDecl *constructor = construct->getConstructor();
    const clang::CXXRecordDecl *record = constructor->getParent();
    if (constructor->isTrivial() || record->isUnion() ||
        !ast_.hasSameUnqualifiedType(v->getType(), construct->getType()) ||
        !trackedMembers(v->getType()))
      return false;
    const unsigned n = construct->getNumArgs();
    const clang::FunctionDecl *definition = nullptr;
    if (!mayWalk(constructor, construct, n, definition))
      return false;
    std::vector<ExprValue> values(n);
    std::vector<ArgumentTarget> targets(n);
    std::vector<std::vector<Cell>> before(n);
    walkArguments({construct->getArgs(), n}, values, targets, before);
    for (unsigned i = 0; i < n; ++i)
      handOver(values[i], targets[i]), handOverDerived(construct->getArg(i));
    if (abandoned_ || state_.dead)
      return true;
    for (unsigned i = 0; i < n; ++i)
      applyArgumentEffect(construct->getArg(i), targets[i], before[i],
                          reach(constructor->getParamDecl(i)->getType()), true, false);
    addMemberCells(v, false);
    walkBody(constructor, definition, construct, {construct->getArgs(), n}, 0, values, false, v);
    if (auto it = memberCellsOf_.find(v); it != memberCellsOf_.end() && !state_.dead)
      for (int id : it->second)
        if (id < static_cast<int>(state_.cells.size()) &&
            (state_.cells[id].kind == CellKind::Uninitialized ||
             state_.cells[id].kind == CellKind::PossiblyUninitialized))
          forget(id);
    return true;
  }

  void assignValue(int id, const ExprValue &value) {
    Cell &c = state_.cells[id];
    bool escaped = c.escaped;
    setUnknown(id);
    c.escaped = escaped;
    c.tested = false;
    c.vague = value.vague;
    if (value.kind == CellKind::Integer && c.kind == CellKind::Integer &&
        value.interval->getBitWidth() == c.interval->getBitWidth() &&
        value.interval->isUnsigned() == c.interval->isUnsigned())
      c.interval = value.interval;
    else if (value.kind == CellKind::Null || value.kind == CellKind::NonNull ||
             value.kind == CellKind::MaybeNull)
      c.kind = value.kind, c.buffer = value.buffer, c.pointee = value.pointee,
      c.allocation = value.allocation, c.allocator = value.allocator,
      c.otherAllocator = value.otherAllocator,
      c.custody = value.custody, c.fixedStorage = value.fixedStorage;
    if (memberKey_[id])
      writeUnionMember(id);
  }

  void walkIfChain(const clang::IfStmt *first) {
    // An else-if chain is walked by a loop; each branch's exit joins `exits`.
    State exits = deadState();
    bool branchEnded = false;
    const clang::IfStmt *s = first;
    while (s && !abandoned_) {
      if (s->isConsteval() || s->getInit() || s->getConditionVariableDeclStmt()) {
        if (s->getInit())
          walkStmt(s->getInit());
        if (s->getConditionVariableDeclStmt())
          walkStmt(s->getConditionVariableDeclStmt());
      }
      State onFalse = deadState();
      if (s->isConsteval()) {
        onFalse = state_;
      } else {
        bool live = !state_.dead;
        TriState known = splitCondition(s->getCond(), onFalse);
        if (live && known != TriState::Possibly && !s->isConstexpr() && conditionsReported()) {
          reportKnownCondition(s->getCond(), s->getIfLoc(), "if",
                               known == TriState::Yes ? "true" : "false");
          reportHistory(conditionHistory_);
        }
      }
      bool liveBefore = !state_.dead;
      ++branchDepth;
      walkStmt(s->getThen());
      --branchDepth;
      branchEnded |= liveBefore && state_.dead;
      mergeInto(exits, std::move(state_));
      state_ = std::move(onFalse);
      const clang::Stmt *e = s->getElse();
      s = llvm::dyn_cast_or_null<clang::IfStmt>(e);
      if (!s && e) {
        bool elseLive = !state_.dead;
        ++branchDepth;
        walkStmt(e);
        --branchDepth;
        branchEnded |= elseLive && state_.dead;
      }
      if (state_.dead && !s && !e)
        break;
    }
    mergeInto(exits, std::move(state_));
    state_ = std::move(exits);
    // A branch that ended its paths (return, noreturn call) may have ended exactly the
    // paths where a pointer was null: such pointers are no longer suspect.
    if (branchEnded)
      for (Cell &c : state_.cells)
        if (c.kind == CellKind::MaybeNull)
          c.kind = CellKind::Unknown;
  }

  /// What a loop (or try block) may change, gathered once per walk: the lvalues it
  /// assigns, increments or takes the address of, the expressions it binds to references
  /// (call arguments, reference initializers), the variables lambdas capture by
  /// reference, and whether it calls, jumps to a label or holds assembly.
  struct LoopChanges {
    std::vector<const clang::Expr *> targets;
    std::vector<const clang::Expr *> bound;
    std::vector<const clang::VarDecl *> captured;
    bool calls = false;
  };
  const LoopChanges &loopChanges(const clang::Stmt *loop) {
    auto [it, inserted] = loopChanges_.try_emplace(loop);
    if (!inserted)
      return *it->second;
    it->second = std::make_unique<LoopChanges>();
    LoopChanges &changes = *it->second;
    llvm::SmallVector<const clang::Stmt *, 64> stack{loop};
    while (!stack.empty()) {
      const clang::Stmt *s = stack.pop_back_val();
      if (!s)
        continue;
      if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(s)) {
        if (b->isAssignmentOp())
          changes.targets.push_back(b->getLHS());
      } else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(s)) {
        if (u->isIncrementDecrementOp() || u->getOpcode() == clang::UO_AddrOf)
          changes.targets.push_back(u->getSubExpr());
      } else if (llvm::isa<clang::CallExpr, clang::CXXConstructExpr, clang::LabelStmt,
                           clang::GCCAsmStmt, clang::MSAsmStmt>(s)) {
        changes.calls = true;
        // A variable passed by reference may be changed by the call.
        for (const clang::Stmt *child : s->children())
          if (const auto *arg = llvm::dyn_cast_or_null<clang::Expr>(child))
            changes.bound.push_back(arg);
      } else if (const auto *ds = llvm::dyn_cast<clang::DeclStmt>(s)) {
        for (const clang::Decl *d : ds->decls())
          if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
              v && v->getType()->isReferenceType() && v->getInit())
            changes.bound.push_back(v->getInit());
      } else if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(s)) {
        for (const clang::LambdaCapture &capture : lambda->captures())
          if (capture.capturesVariable() && capture.getCaptureKind() == clang::LCK_ByRef)
            if (const auto *v = llvm::dyn_cast<clang::VarDecl>(capture.getCapturedVar()))
              changes.captured.push_back(v);
      }
      for (const clang::Stmt *child : s->children())
        stack.push_back(child);
    }
    return changes;
  }

  /// Cells the loop may change: assigned, incremented or with their address taken in the
  /// loop; all escaped cells when the loop calls or writes through a pointer.
  void forgetChangedIn(const clang::Stmt *loop) {
    const LoopChanges &changes = loopChanges(loop);
    bool escapedChange = changes.calls;
    for (const clang::Expr *e : changes.targets) {
      int id = cellIndex(e->IgnoreParenImpCasts());
      if (id >= 0)
        forget(id);
      else
        escapedChange = true;
      forgetMembers(e);
    }
    for (const clang::Expr *arg : changes.bound)
      forgetBoundByReference(arg);
    for (const clang::VarDecl *v : changes.captured)
      if (auto it = cellOf_.find(v); it != cellOf_.end() && it->second < int(state_.cells.size()))
        forget(it->second);
    if (escapedChange)
      forgetEscaped();
  }

  /// A variable an expression binds to a reference (a glvalue naming it, not read): the
  /// reference may change it later.
  void forgetBoundByReference(const clang::Expr *e) {
    if (!e->isGLValue())
      return;
    int id = cellIndex(e);
    if (id >= 0)
      forget(id);
    forgetMembers(e);
  }

  /// Forgets the member cells of the structure variable `e` names.
  void forgetMembers(const clang::Expr *e) {
    if (const void *key = objectKey(e->IgnoreParenImpCasts()))
      forgetCellsOf(key);
  }

  void walkLoop(const clang::Stmt *loop, const clang::Stmt *init, const clang::Stmt *condVar,
                const clang::Expr *cond, const clang::Stmt *body, const clang::Expr *inc,
                bool bodyFirst, const char *keyword) {
    if (init)
      walkStmt(init);
    if (abandoned_ || state_.dead) {
      if (!state_.dead)
        return;
      // A dead loop may still hold labels.
    }
    // On entry: a condition that is false before the first iteration, or a for condition
    // written as a constant that is true (a for statement without condition is not).
    if (!bodyFirst && cond && !state_.dead && !condVar && !cond->containsErrors() &&
        conditionsReported()) {
      State probe = state_;
      std::swap(probe, state_);
      State onFalse = deadState();
      reportingOff_++;
      TriState known = splitCondition(cond, onFalse);
      reportingOff_--;
      std::swap(probe, state_);
      if (known == TriState::No) {
        reportKnownCondition(cond, loop->getBeginLoc(), keyword, "false");
        reportHistory(conditionHistory_);
        report(loop->getBeginLoc(), loop, diag::vt_loop_not_entered);
      } else if (known == TriState::Yes && llvm::isa<clang::ForStmt>(loop) &&
                 cond->isIntegerConstantExpr(ast_)) {
        reportKnownCondition(cond, loop->getBeginLoc(), keyword, "true");
      }
    }
    forgetChangedIn(loop);
    if (state_.dead)
      forgetAll(); // walked only for labels inside; any path arriving there is unknown
    bool wasDead = state_.dead;
    jumpTargets_.push_back(JumpTarget{loop});
    State onFalse = deadState();
    if (!bodyFirst) {
      if (condVar)
        walkStmt(condVar);
      if (cond) {
        checkLoopComparison(cond);
        splitCondition(cond, onFalse);
      }
    }
    if (wasDead)
      state_.dead = true;
    ++branchDepth;
    walkStmt(body);
    if (abandoned_)
      return void(--branchDepth);
    mergeInto(state_, std::move(jumpTargets_.back().continues));
    if (inc)
      walkFullExpr(inc);
    --branchDepth;
    if (bodyFirst && cond)
      splitCondition(cond, onFalse);
    if (!cond)
      onFalse = deadState();
    state_ = std::move(onFalse);
    finishLoop(loop);
  }

  void walkSwitch(const clang::SwitchStmt *s) {
    if (s->getInit())
      walkStmt(s->getInit());
    if (s->getConditionVariableDeclStmt())
      walkStmt(s->getConditionVariableDeclStmt());
    walkFullExpr(s->getCond());
    if (abandoned_)
      return;
    State entry = state_;
    JumpTarget target{s};
    target.switchEntry = &entry;
    jumpTargets_.push_back(std::move(target));
    state_.dead = true; // code before the first case is not reached
    ++branchDepth;
    walkStmt(s->getBody());
    --branchDepth;
    if (abandoned_)
      return;
    mergeInto(state_, std::move(jumpTargets_.back().breaks));
    if (!jumpTargets_.back().sawDefault)
      mergeInto(state_, std::move(entry));
    jumpTargets_.pop_back();
  }

  /// A loop condition `v < e` with `v` a narrower variable than `e` and `e` a known value
  /// beyond the variable's range (message 2415).
  void checkLoopComparison(const clang::Expr *cond) {
    if (state_.dead || !frames_.empty())
      return;
    const auto *b = llvm::dyn_cast<clang::BinaryOperator>(cond->IgnoreParens());
    if (!b || !b->isRelationalOp())
      return;
    const clang::Expr *var = b->getLHS()->IgnoreParenImpCasts();
    const clang::Expr *bound = b->getRHS();
    int id = cellIndex(var);
    if (id < 0 || !isIntegerLike(var->getType()))
      return;
    const clang::Expr *boundCore = bound->IgnoreParenImpCasts();
    if (boundCore->isIntegerConstantExpr(ast_))
      return;
    int boundId = cellIndex(boundCore);
    if (boundId < 0)
      return;
    const Cell &bc = state_.cells[boundId];
    if (bc.kind != CellKind::Integer || bc.vague || !bc.interval->isSingleValue())
      return;
    clang::QualType vt = var->getType();
    APSIntInterval range(ast_.getIntWidth(vt), vt->isUnsignedIntegerOrEnumerationType());
    APSIntInterval value = *bc.interval;
    APSIntInterval r = range;
    matchIntervalWidths(r, value);
    bool beyond = false;
    switch (b->getOpcode()) {
    case clang::BO_LT:
      beyond = value.min > r.max;
      break;
    case clang::BO_LE:
      beyond = value.min >= r.max;
      break;
    case clang::BO_GT:
      beyond = value.max < r.min;
      break;
    case clang::BO_GE:
      beyond = value.max <= r.min;
      break;
    default:
      break;
    }
    if (beyond)
      report(bound->getExprLoc(), b, diag::vt_loop_condition_out_of_range)
          << boundToString(bc.interval->min, false) << b->getOpcodeStr();
  }

  // --- conditions ------------------------------------------------------------------------
  /// Known conditions are reported outside loop, switch and try bodies only: there a later
  /// pass may see other values. Like every result known in advance, only in the walk of
  /// the function itself: in a called body it holds for one call.
  bool conditionsReported() const { return jumpTargets_.empty() && !insideTry_ && frames_.empty(); }

  /// What a condition's value comes from, for the wording of message 774.
  struct ExprSource {
    const char *kind = nullptr; ///< "macro", "variable" or "function"
    const clang::NamedDecl *decl = nullptr;
    std::string macro;
    bool operator==(const ExprSource &o) const {
      return kind == o.kind && decl == o.decl && macro == o.macro;
    }
  };

  /// The name of the outermost macro whose expansion holds `loc`; empty outside macros.
  std::string macroNameAt(clang::SourceLocation loc) const {
    if (!loc.isMacroID())
      return {};
    const clang::SourceManager &sm = ast_.getSourceManager();
    while (true) {
      clang::SourceLocation up = sm.getImmediateMacroCallerLoc(loc);
      if (!up.isMacroID() || up == loc)
        break;
      loc = up;
    }
    return clang::Lexer::getImmediateMacroName(loc, sm, ast_.getLangOpts()).str();
  }

  std::optional<ExprSource> describeExprSource(const clang::Expr *e, bool throughComparisons) const {
    if (!e)
      return std::nullopt;
    std::string begin = macroNameAt(e->getBeginLoc());
    if (!begin.empty() && begin == macroNameAt(e->getEndLoc())) {
      ExprSource m;
      m.kind = "macro";
      m.macro = std::move(begin);
      return m;
    }
    e = e->IgnoreParenImpCasts();
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
      if (const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl())) {
        ExprSource r;
        r.kind = "variable";
        r.decl = v;
        return r;
      }
      return std::nullopt;
    }
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e)) {
      if (u->getOpcode() == clang::UO_LNot || u->getOpcode() == clang::UO_Not)
        return describeExprSource(u->getSubExpr(), true);
      return std::nullopt;
    }
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e)) {
      if (!throughComparisons || !b->isComparisonOp())
        return std::nullopt;
      auto l = describeExprSource(b->getLHS(), false);
      auto r = describeExprSource(b->getRHS(), false);
      if (l && r)
        return *l == *r ? l : std::nullopt;
      return l ? l : r;
    }
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e))
      if (const clang::FunctionDecl *f = call->getDirectCallee()) {
        ExprSource r;
        r.kind = "function";
        r.decl = f;
        return r;
      }
    return std::nullopt;
  }

  /// Message 774: a condition of `keyword` that always has the value `value`.
  void reportKnownCondition(const clang::Expr *cond, clang::SourceLocation at,
                            const char *keyword, const char *value) {
    if (reportingOff_)
      return;
    std::optional<ExprSource> source = describeExprSource(cond, true);
    if (!source) {
      report(at, cond, diag::vt_boolean_condition_general_known) << keyword << value;
      return;
    }
    Report r = report(at, cond, diag::vt_boolean_condition_general_known_entity);
    r << keyword << value << source->kind;
    if (source->decl)
      r << source->decl;
    else
      r << source->macro;
  }

  /// Walks a condition: `state_` becomes the state where it holds, `onFalse` the state
  /// where it does not. Returns what is known of the condition's value.
  TriState splitCondition(const clang::Expr *cond, State &onFalse) {
    conditionHistory_ = 0;
    DepthGuard guard{depth_};
    if (!enter(cond) || state_.dead) {
      onFalse = state_;
      return TriState::Possibly;
    }
    if (cond->containsErrors()) {
      abandoned_ = true;
      return TriState::Possibly;
    }
    const clang::Expr *e = cond->IgnoreParens();
    while (true) {
      if (const auto *ic = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
          ic && (ic->getCastKind() == clang::CK_IntegralToBoolean ||
                 ic->getCastKind() == clang::CK_PointerToBoolean ||
                 ic->getCastKind() == clang::CK_NoOp)) {
        e = ic->getSubExpr()->IgnoreParens();
        continue;
      }
      if (const auto *ext = llvm::dyn_cast<clang::UnaryOperator>(e);
          ext && ext->getOpcode() == clang::UO_Extension) {
        e = ext->getSubExpr()->IgnoreParens();
        continue;
      }
      break;
    }
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
        u && u->getOpcode() == clang::UO_LNot) {
      State onTrue = deadState();
      TriState t = splitCondition(u->getSubExpr(), onTrue);
      // The operand's false state is where the negation holds.
      std::swap(state_, onTrue);
      onFalse = std::move(onTrue);
      return invert(t);
    }
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e);
        call && call->getNumArgs() >= 2 &&
        (call->getBuiltinCallee() == clang::Builtin::BI__builtin_expect ||
         call->getBuiltinCallee() == clang::Builtin::BI__builtin_expect_with_probability)) {
      // __builtin_expect(c, v) is the condition c.
      for (unsigned i = 1; i < call->getNumArgs(); ++i)
        walkExpr(call->getArg(i));
      return splitCondition(call->getArg(0), onFalse);
    }
    if (const auto *c = llvm::dyn_cast<clang::ConditionalOperator>(e)) {
      // Each branch is split in its own state; the two true and two false states merge.
      State elseState = deadState();
      TriState sel = splitCondition(c->getCond(), elseState);
      State thenFalse = deadState();
      TriState a = splitCondition(c->getTrueExpr(), thenFalse);
      State thenTrue = std::move(state_);
      state_ = std::move(elseState);
      State elseFalse = deadState();
      TriState b = splitCondition(c->getFalseExpr(), elseFalse);
      mergeInto(state_, std::move(thenTrue));
      mergeInto(thenFalse, std::move(elseFalse));
      onFalse = std::move(thenFalse);
      if (sel == TriState::Yes)
        return a;
      if (sel == TriState::No)
        return b;
      return a == b ? a : TriState::Possibly;
    }
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e)) {
      switch (b->getOpcode()) {
      case clang::BO_LAnd: {
        State f1 = deadState(), f2 = deadState();
        TriState l = splitCondition(b->getLHS(), f1);
        uint32_t lh = conditionHistory_;
        ++branchDepth;
        TriState r = splitCondition(b->getRHS(), f2);
        --branchDepth;
        conditionHistory_ = history_.join(lh, conditionHistory_);
        mergeInto(f1, std::move(f2));
        onFalse = std::move(f1);
        return combineAnd(l, r);
      }
      case clang::BO_LOr: {
        State f1 = deadState();
        TriState l = splitCondition(b->getLHS(), f1);
        uint32_t lh = conditionHistory_;
        State t1 = std::move(state_);
        state_ = std::move(f1);
        State f2 = deadState();
        ++branchDepth;
        TriState r = splitCondition(b->getRHS(), f2);
        --branchDepth;
        conditionHistory_ = history_.join(lh, conditionHistory_);
        mergeInto(state_, std::move(t1));
        onFalse = std::move(f2);
        return combineOr(l, r);
      }
      case clang::BO_Comma:
        walkExpr(b->getLHS());
        return splitCondition(b->getRHS(), onFalse);
      default:
        if (isTruthComparison(b))
          return splitComparison(b, onFalse);
        break;
      }
    }
    // A plain value tested against zero.
    ExprValue v = walkExpr(e);
    TriState known = truth(v);
    onFalse = state_;
    conditionHistory_ = v.history;
    int id = cellIndex(stripReads(e));
    if (id >= 0) {
      narrowTruth(id, true, state_), narrowTruth(id, false, onFalse);
      noteInference(id, e, onFalse);
    }
    if (known == TriState::Yes)
      onFalse.dead = true;
    else if (known == TriState::No)
      state_.dead = true;
    return known;
  }

  /// A comparison that yields a truth value (not the three-way `<=>`, whose result is an
  /// ordering object).
  static bool isTruthComparison(const clang::BinaryOperator *b) {
    return b->isRelationalOp() || b->isEqualityOp();
  }

  static TriState combineAnd(TriState l, TriState r) {
    if (l == TriState::No || r == TriState::No)
      return TriState::No;
    return l == TriState::Yes && r == TriState::Yes ? TriState::Yes : TriState::Possibly;
  }
  static TriState combineOr(TriState l, TriState r) {
    if (l == TriState::Yes || r == TriState::Yes)
      return TriState::Yes;
    return l == TriState::No && r == TriState::No ? TriState::No : TriState::Possibly;
  }

  static const clang::Expr *stripReads(const clang::Expr *e) {
    while (true) {
      e = e->IgnoreParens();
      const auto *ic = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
      if (!ic)
        return e;
      switch (ic->getCastKind()) {
      case clang::CK_LValueToRValue:
      case clang::CK_NoOp:
      case clang::CK_IntegralToBoolean:
      case clang::CK_PointerToBoolean:
        e = ic->getSubExpr();
        continue;
      default:
        return e;
      }
    }
  }

  static TriState truth(const ExprValue &v) {
    switch (v.kind) {
    case CellKind::Integer:
      return invert(v.interval->isZero());
    case CellKind::Null:
      return TriState::No;
    case CellKind::NonNull:
      return TriState::Yes;
    default:
      return TriState::Possibly;
    }
  }

  /// Narrows cell `id` in `s` to the values that are (`holds`) or are not zero / null.
  void narrowTruth(int id, bool holds, State &s) {
    if (s.dead)
      return;
    Cell &c = s.cells[id];
    clang::QualType t = declOf_[id]->getType();
    if (t->isPointerType() || t->isNullPtrType()) {
      if (c.kind == CellKind::Uninitialized || c.kind == CellKind::PossiblyUninitialized)
        return;
      CellKind narrowed = holds ? CellKind::NonNull : CellKind::Null;
      CellKind opposite = holds ? CellKind::Null : CellKind::NonNull;
      s.dead = c.kind == opposite;
      if (c.kind != narrowed)
        c.tested = true;
      c.kind = narrowed;
      // A null pointer holds no storage.
      if (!holds)
        c.custody = Custody::None;
      return;
    }
    if (c.kind != CellKind::Integer)
      return;
    APSIntInterval zero(makeZero(c.interval->getBitWidth(), c.interval->isUnsigned()));
    narrowCell(s, id, holds ? clang::BO_NE : clang::BO_EQ, zero);
  }

  /// Narrows the integer cell `id` in `s` by `cell op bound` (bound in the cell's type).
  void narrowCell(State &s, int id, clang::BinaryOperatorKind op, const APSIntInterval &bound) {
    Cell &c = s.cells[id];
    APSIntInterval &i = *c.interval;
    if (i.getBitWidth() != bound.getBitWidth() || i.isUnsigned() != bound.isUnsigned())
      return unexpected(declOf_[id], TRVX_CONDITION_CODE); // bound of another type
    llvm::APSInt lo = i.min, hi = i.max;
    llvm::APSInt one = makeOne(i.getBitWidth(), i.isUnsigned());
    switch (op) {
    case clang::BO_LT:
      if (bound.max <= lo)
        return void(s.dead = true);
      if (bound.max - one < hi)
        hi = bound.max - one;
      break;
    case clang::BO_LE:
      if (bound.max < lo)
        return void(s.dead = true);
      if (bound.max < hi)
        hi = bound.max;
      break;
    case clang::BO_GT:
      if (bound.min >= hi)
        return void(s.dead = true);
      if (bound.min + one > lo)
        lo = bound.min + one;
      break;
    case clang::BO_GE:
      if (bound.min > hi)
        return void(s.dead = true);
      if (bound.min > lo)
        lo = bound.min;
      break;
    case clang::BO_EQ:
      if (bound.max < lo || bound.min > hi)
        return void(s.dead = true);
      if (bound.min > lo)
        lo = bound.min;
      if (bound.max < hi)
        hi = bound.max;
      break;
    case clang::BO_NE:
      if (!bound.isSingleValue())
        return;
      if (lo == hi && lo == bound.min)
        return void(s.dead = true);
      if (lo == bound.min)
        lo = lo + one;
      else if (hi == bound.min)
        hi = hi - one;
      break;
    default:
      return;
    }
    i = APSIntInterval(lo, hi);
  }

  static clang::BinaryOperatorKind negateComparison(clang::BinaryOperatorKind op) {
    return clang::BinaryOperator::negateComparisonOp(op);
  }

  /// History records of what condition `cond` told of cell `id` where it holds (in
  /// `state_`) and where it does not (in `onFalse`).
  void noteInference(int id, const clang::Expr *cond, State &onFalse) {
    if (!history_.enabled)
      return;
    noteHistory(state_, id, "inference", cond->getExprLoc(), cond);
    noteHistory(onFalse, id, "when reversed, inference", cond->getExprLoc(), cond);
  }

  TriState splitComparison(const clang::BinaryOperator *b, State &onFalse) {
    ExprValue l = walkExpr(b->getLHS());
    ExprValue r = walkExpr(b->getRHS());
    TriState known = compare(b->getOpcode(), l, r);
    onFalse = state_;
    if (state_.dead || abandoned_)
      return TriState::Possibly;
    narrowByComparison(b->getOpcode(), b->getLHS(), r, true);
    narrowByComparison(clang::BinaryOperator::reverseComparisonOp(b->getOpcode()), b->getRHS(),
                       l, true);
    std::swap(state_, onFalse);
    narrowByComparison(b->getOpcode(), b->getLHS(), r, false);
    narrowByComparison(clang::BinaryOperator::reverseComparisonOp(b->getOpcode()), b->getRHS(),
                       l, false);
    std::swap(state_, onFalse);
    conditionHistory_ = history_.join(l.history, r.history);
    for (const clang::Expr *side : {b->getLHS(), b->getRHS()}) {
      int id = cellIndex(stripReads(side));
      if (id >= 0)
        noteInference(id, b, onFalse);
    }
    if (known == TriState::Yes)
      onFalse.dead = true;
    else if (known == TriState::No)
      state_.dead = true;
    return known;
  }

  TriState compare(clang::BinaryOperatorKind op, const ExprValue &l, const ExprValue &r) {
    if (l.kind == CellKind::Integer && r.kind == CellKind::Integer &&
        l.interval->getBitWidth() == r.interval->getBitWidth() &&
        l.interval->isUnsigned() == r.interval->isUnsigned()) {
      const APSIntInterval &a = *l.interval, &b = *r.interval;
      switch (op) {
      case clang::BO_LT: return a.less(b);
      case clang::BO_GT: return a.greater(b);
      case clang::BO_LE: return a.lessEqual(b);
      case clang::BO_GE: return a.greaterEqual(b);
      case clang::BO_EQ: return a.equal(b);
      case clang::BO_NE: return a.notEqual(b);
      default: return TriState::Possibly;
      }
    }
    bool eq = op == clang::BO_EQ, ne = op == clang::BO_NE;
    if ((eq || ne) && l.kind == CellKind::Null && r.kind == CellKind::Null)
      return eq ? TriState::Yes : TriState::No;
    if ((eq || ne) && ((l.kind == CellKind::Null && r.kind == CellKind::NonNull) ||
                       (l.kind == CellKind::NonNull && r.kind == CellKind::Null)))
      return eq ? TriState::No : TriState::Yes;
    return TriState::Possibly;
  }

  /// Narrows the variable behind `side` (if any) in `state_` by `side op other` holding
  /// (`holds`) or not.
  void narrowByComparison(clang::BinaryOperatorKind op, const clang::Expr *side,
                          const ExprValue &other, bool holds) {
    if (state_.dead)
      return;
    if (!holds)
      op = negateComparison(op);
    const clang::Expr *core = stripReads(side);
    int id = cellIndex(core);
    if (id < 0)
      return;
    Cell &c = state_.cells[id];
    clang::QualType t = declOf_[id]->getType();
    if (t->isPointerType()) {
      if (other.kind == CellKind::Null && (op == clang::BO_EQ || op == clang::BO_NE))
        narrowTruth(id, op == clang::BO_NE, state_);
      return;
    }
    if (c.kind != CellKind::Integer || other.kind != CellKind::Integer)
      return;
    // The comparison's operand type must hold every value of the variable.
    const clang::Expr *operand = side->IgnoreParens();
    clang::QualType ot = operand->getType();
    if (!isIntegerLike(ot))
      return;
    unsigned cw = c.interval->getBitWidth(), ow = ast_.getIntWidth(ot);
    bool cu = c.interval->isUnsigned(), ou = ot->isUnsignedIntegerOrEnumerationType();
    if (!(ow > cw && (ou == cu || !ou)) && !(ow == cw && ou == cu))
      return;
    if (other.interval->getBitWidth() != ow || other.interval->isUnsigned() != ou)
      return;
    // Bring the bound into the variable's type, clamped to its range.
    APSIntInterval range(cw, cu);
    APSIntInterval wide = convertInterval(range, ow, ou);
    llvm::APSInt lo = other.interval->min, hi = other.interval->max;
    if (lo < wide.min)
      lo = wide.min;
    if (hi > wide.max)
      hi = wide.max;
    if (lo > hi) {
      // The bound lies wholly beyond the variable's range.
      bool above = other.interval->min > wide.max;
      bool holdsAlways = false;
      switch (op) {
      case clang::BO_LT:
      case clang::BO_LE:
        holdsAlways = above;
        break;
      case clang::BO_GT:
      case clang::BO_GE:
        holdsAlways = !above;
        break;
      case clang::BO_NE:
        holdsAlways = true;
        break;
      default:
        break;
      }
      if (!holdsAlways)
        state_.dead = true;
      return;
    }
    APSIntInterval bound = convertInterval(APSIntInterval(lo, hi), cw, cu);
    // Clamping changed the bound's meaning for strict and equality comparisons at the
    // edges; only keep it when it was not clamped.
    if ((lo != other.interval->min || hi != other.interval->max) &&
        op != clang::BO_LE && op != clang::BO_GE && op != clang::BO_LT && op != clang::BO_GT)
      return;
    narrowCell(state_, id, op, bound);
    if (other.vague || other.interval->isWholeRange())
      c.vague = true;
  }

  // --- expressions -----------------------------------------------------------------------
  ExprValue walkFullExpr(const clang::Expr *e) {
    if (e->containsErrors()) {
      abandoned_ = true;
      return {};
    }
    return walkExpr(e);
  }

  ExprValue intValue(const llvm::APSInt &v) {
    ExprValue r;
    r.kind = CellKind::Integer;
    r.interval = APSIntInterval(v);
    return r;
  }

  ExprValue unknownOf(clang::QualType t) {
    ExprValue r;
    if (isIntegerLike(t)) {
      r.kind = CellKind::Integer;
      r.interval = APSIntInterval::wholeRange(ast_.getIntWidth(t),
                                              t->isUnsignedIntegerOrEnumerationType());
    }
    return r;
  }

  /// Walks every child of an expression the walk does not model.
  ExprValue walkChildren(const clang::Expr *e) {
    for (const clang::Stmt *child : e->children())
      if (const auto *ce = llvm::dyn_cast_or_null<clang::Expr>(child))
        handOver(walkExpr(ce)), handOverDerived(ce);
      else if (child)
        walkStmt(child);
    return unknownOf(e->getType());
  }

  /// A glvalue use of a variable other than a read or an assignment: its address escapes.
  void escape(const clang::Expr *e) {
    if (const std::vector<int> *members = memberCells(e)) {
      for (int id : *members)
        if (id < static_cast<int>(state_.cells.size()))
          escapeCell(id);
      return;
    }
    int id = cellIndex(e->IgnoreParenImpCasts());
    if (id >= 0)
      escapeCell(id);
  }
  void escapeMembers(const clang::Decl *object) {
    auto it = memberCellsOf_.find(object);
    if (it != memberCellsOf_.end())
      for (int id : it->second)
        if (id < static_cast<int>(state_.cells.size()))
          escapeCell(id);
  }
  void escapeCell(int id) {
    Cell &c = state_.cells[id];
    c.escaped = true;
    c.pendingAssignment = nullptr;
    if (c.kind == CellKind::Uninitialized || c.kind == CellKind::PossiblyUninitialized)
      setUnknown(id), c.vague = true;
  }

  ExprValue walkExpr(const clang::Expr *e) {
    DepthGuard guard{depth_};
    if (!enter(e) || state_.dead)
      return unknownOf(e->getType());
    ++nodes_;
    hooks_.debugger.onExpression(e);
    return walkExprInner(e);
  }

  ExprValue walkExprInner(const clang::Expr *e) {
    switch (e->getStmtClass()) {
    case clang::Stmt::ParenExprClass:
      return walkExpr(llvm::cast<clang::ParenExpr>(e)->getSubExpr());
    case clang::Stmt::IntegerLiteralClass:
      // The literal's own value: evaluating it as a constant expression costs far more.
      if (clang::QualType t = e->getType(); isIntegerLike(t)) {
        const llvm::APInt &v = llvm::cast<clang::IntegerLiteral>(e)->getValue();
        if (v.getBitWidth() == ast_.getIntWidth(t))
          return intValue(llvm::APSInt(v, t->isUnsignedIntegerOrEnumerationType()));
      }
      [[fallthrough]];
    case clang::Stmt::CharacterLiteralClass: {
      clang::Expr::EvalResult res;
      if (isIntegerLike(e->getType()) && e->EvaluateAsInt(res, ast_))
        return intValue(res.Val.getInt());
      return unknownOf(e->getType());
    }
    case clang::Stmt::UnaryExprOrTypeTraitExprClass: {
      // sizeof and alignof do not evaluate their operand (except a VLA's size).
      if (instantiated_)
        return argumentValue(e);
      clang::Expr::EvalResult res;
      if (isIntegerLike(e->getType()) && e->EvaluateAsInt(res, ast_))
        return intValue(res.Val.getInt());
      return unknownOf(e->getType());
    }
    case clang::Stmt::StringLiteralClass:
    case clang::Stmt::PredefinedExprClass:
    case clang::Stmt::AddrLabelExprClass:
      return nonNull();
    case clang::Stmt::DeclRefExprClass: {
      const auto *ref = llvm::cast<clang::DeclRefExpr>(e);
      if (const auto *ec = llvm::dyn_cast<clang::EnumConstantDecl>(ref->getDecl()))
        if (isIntegerLike(e->getType())) {
          if (instantiated_ && insideInstantiation(ec))
            return argumentValue(e);
          llvm::APSInt v = ec->getInitVal();
          v = v.extOrTrunc(ast_.getIntWidth(e->getType()));
          v.setIsUnsigned(e->getType()->isUnsignedIntegerOrEnumerationType());
          return intValue(v);
        }
      // A bare glvalue use (not a read, not an assignment target).
      escape(e);
      return {};
    }
    case clang::Stmt::ImplicitCastExprClass:
    case clang::Stmt::CStyleCastExprClass:
    case clang::Stmt::CXXStaticCastExprClass:
    case clang::Stmt::CXXFunctionalCastExprClass:
      return walkCast(llvm::cast<clang::CastExpr>(e));
    case clang::Stmt::UnaryOperatorClass:
      return walkUnary(llvm::cast<clang::UnaryOperator>(e));
    case clang::Stmt::BinaryOperatorClass:
    case clang::Stmt::CompoundAssignOperatorClass:
      return walkBinary(llvm::cast<clang::BinaryOperator>(e));
    case clang::Stmt::ConditionalOperatorClass: {
      const auto *c = llvm::cast<clang::ConditionalOperator>(e);
      State onFalse = deadState();
      splitCondition(c->getCond(), onFalse);
      ++branchDepth;
      ExprValue a = walkExpr(c->getTrueExpr());
      bool aDead = state_.dead;
      State onTrue = std::move(state_);
      state_ = std::move(onFalse);
      ExprValue b = walkExpr(c->getFalseExpr());
      --branchDepth;
      bool bDead = state_.dead;
      mergeInto(state_, std::move(onTrue));
      if (aDead)
        return b;
      if (bDead)
        return a;
      return mergeValues(a, b);
    }
    case clang::Stmt::BinaryConditionalOperatorClass:
      return walkChildren(e), unknownOf(e->getType());
    case clang::Stmt::CallExprClass:
    case clang::Stmt::CXXMemberCallExprClass:
    case clang::Stmt::CXXOperatorCallExprClass:
      return walkCall(llvm::cast<clang::CallExpr>(e));
    case clang::Stmt::ArraySubscriptExprClass: {
      const auto *a = llvm::cast<clang::ArraySubscriptExpr>(e);
      ExprValue base = walkExpr(a->getBase());
      ExprValue index = walkExpr(a->getIdx());
      if (a->getBase()->getType()->isPointerType()) {
        checkDereference(a->getBase(), base, e);
        if (base.buffer && base.buffer->single && knownAmount(index)) {
          if (index.interval->isZero() == TriState::No)
            reportSingleObjectStep(base, index, e);
        } else if (base.buffer && knownAmount(index)) {
          ExprValue element = base;
          element.history = history_.join(base.history, index.history);
          APSIntInterval step =
              toInt128Interval(*index.interval).multiply(int128(base.buffer->elementSize));
          element.buffer->offset = base.buffer->offset.add(step);
          checkAccessBounds(element, e);
        }
      }
      return {};
    }
    case clang::Stmt::MemberExprClass: {
      const auto *m = llvm::cast<clang::MemberExpr>(e);
      if (cellIndex(m) >= 0) {
        // A bare use of a member cell (not a read, not an assignment target).
        escape(m);
        return {};
      }
      if (isThis(m->getBase()))
        return {};
      ExprValue base = walkExpr(m->getBase());
      if (m->isArrow())
        checkDereference(m->getBase(), base, e);
      return {};
    }
    case clang::Stmt::StmtExprClass: {
      // A statement expression's value is unknown; its statements are walked.
      walkStmt(llvm::cast<clang::StmtExpr>(e)->getSubStmt());
      return unknownOf(e->getType());
    }
    case clang::Stmt::GenericSelectionExprClass: {
      const auto *g = llvm::cast<clang::GenericSelectionExpr>(e);
      if (g->isResultDependent())
        return {};
      return walkExpr(g->getResultExpr());
    }
    case clang::Stmt::ChooseExprClass:
      return walkExpr(llvm::cast<clang::ChooseExpr>(e)->getChosenSubExpr());
    case clang::Stmt::SubstNonTypeTemplateParmExprClass:
      return argumentValue(e);
    case clang::Stmt::ConstantExprClass: {
      const auto *c = llvm::cast<clang::ConstantExpr>(e);
      if (!instantiated_ && c->hasAPValueResult() && c->getAPValueResult().isInt() && isIntegerLike(e->getType()))
        return intValue(c->getAPValueResult().getInt());
      return walkExpr(c->getSubExpr());
    }
    case clang::Stmt::CXXNoexceptExprClass:
    case clang::Stmt::CXXTypeidExprClass:
    case clang::Stmt::OffsetOfExprClass:
    case clang::Stmt::TypeTraitExprClass:
    case clang::Stmt::CXXBoolLiteralExprClass:
    case clang::Stmt::FloatingLiteralClass:
    case clang::Stmt::ImaginaryLiteralClass:
    case clang::Stmt::GNUNullExprClass:
    case clang::Stmt::CXXNullPtrLiteralExprClass:
    case clang::Stmt::ImplicitValueInitExprClass: {
      if (instantiated_ && llvm::isa<clang::CXXNoexceptExpr, clang::TypeTraitExpr>(e))
        return argumentValue(e);
      clang::Expr::EvalResult res;
      if (isIntegerLike(e->getType()) && !e->isValueDependent() && e->EvaluateAsInt(res, ast_))
        return intValue(res.Val.getInt());
      return unknownOf(e->getType());
    }
    case clang::Stmt::CXXThisExprClass:
      // The object itself goes somewhere the walk does not follow.
      if (const clang::Decl *object = thisObject())
        escapeMembers(object);
      else if (thisIsOwn())
        forgetOwnMembers(false);
      return nonNull();
    case clang::Stmt::CXXNewExprClass: {
      const auto *n = llvm::cast<clang::CXXNewExpr>(e);
      walkChildren(e);
      forgetEscaped();
      if (n->getNumPlacementArgs() != 0 || state_.dead)
        return {};
      ExprValue r = nonNull();
      r.allocation = n;
      r.allocator = n->isArray() ? Allocator::NewArray : Allocator::New;
      r.custody = Custody::Held;
      return r;
    }
    case clang::Stmt::CXXDeleteExprClass: {
      const auto *d = llvm::cast<clang::CXXDeleteExpr>(e);
      ExprValue v = walkExpr(d->getArgument());
      checkDeallocation(v, d->isArrayForm() ? 1 : 0, d);
      releaseCustody(v);
      forgetEscaped();
      return {};
    }
    case clang::Stmt::CXXThrowExprClass:
      if (const clang::Expr *sub = llvm::cast<clang::CXXThrowExpr>(e)->getSubExpr())
        walkExpr(sub);
      state_.dead = true;
      return {};
    case clang::Stmt::ExprWithCleanupsClass: {
      // The temporaries' destructors run after the expression: they may change what
      // escaped.
      ExprValue v = walkExpr(llvm::cast<clang::ExprWithCleanups>(e)->getSubExpr());
      forgetEscaped();
      return v;
    }
    case clang::Stmt::LambdaExprClass:
    case clang::Stmt::BlockExprClass:
      // Captures by reference may change the captured cells later; a pointer captured
      // by copy goes with the closure.
      for (const clang::Stmt *child : e->children())
        if (const auto *ce = llvm::dyn_cast_or_null<clang::Expr>(child))
          if (!llvm::isa<clang::CompoundStmt>(child))
            handOver(walkExpr(ce)), handOverDerived(ce);
      return {};
    default:
      // Anything else: its children are walked, its value is unknown, and since it may
      // call or write, the escaped cells are forgotten.
      walkChildren(e);
      forgetEscaped();
      return unknownOf(e->getType());
    }
  }

  /// A value that may differ between instantiations of a template (a template argument,
  /// a size, a trait, a member enumerator of a class template): in an instantiation the
  /// walk takes it as unknown, so that only what holds for every instantiation is said.
  ExprValue argumentValue(const clang::Expr *e) {
    ExprValue r = unknownOf(e->getType());
    r.vague = true;
    return r;
  }

  /// Whether a declaration belongs to a template instantiation (a class template
  /// specialization or an instantiated function encloses it).
  static bool insideInstantiation(const clang::Decl *d) {
    for (const clang::DeclContext *c = d->getDeclContext(); c; c = c->getParent()) {
      if (const auto *r = llvm::dyn_cast<clang::CXXRecordDecl>(c))
        if (r->getTemplateInstantiationPattern())
          return true;
      if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(c))
        if (f->getTemplateInstantiationPattern())
          return true;
    }
    return false;
  }

  static ExprValue valueOf(const Cell &c) {
    ExprValue r;
    r.kind = c.kind;
    r.interval = c.interval;
    r.buffer = c.buffer;
    r.pointee = c.pointee;
    r.allocation = c.allocation;
    r.allocator = c.allocator;
    r.otherAllocator = c.otherAllocator;
    r.fixedStorage = c.fixedStorage;
    r.vague = c.vague;
    r.history = c.history;
    return r;
  }

  ExprValue nonNull() {
    ExprValue r;
    r.kind = CellKind::NonNull;
    return r;
  }

  static ExprValue mergeValues(const ExprValue &a, const ExprValue &b) {
    Cell ca, cb;
    ca.kind = a.kind, ca.interval = a.interval, ca.buffer = a.buffer, ca.pointee = a.pointee;
    cb.kind = b.kind, cb.interval = b.interval, cb.buffer = b.buffer, cb.pointee = b.pointee;
    ca.allocation = a.allocation, ca.allocator = a.allocator, ca.custody = a.custody;
    cb.allocation = b.allocation, cb.allocator = b.allocator, cb.custody = b.custody;
    ca.otherAllocator = a.otherAllocator, cb.otherAllocator = b.otherAllocator;
    ca.fixedStorage = a.fixedStorage, cb.fixedStorage = b.fixedStorage;
    mergeCell(ca, cb);
    ExprValue r;
    r.kind = ca.kind;
    r.interval = ca.interval;
    r.buffer = ca.buffer;
    r.pointee = ca.pointee;
    r.allocation = ca.allocation;
    r.allocator = ca.allocator;
    r.otherAllocator = ca.otherAllocator;
    r.custody = ca.custody;
    r.fixedStorage = ca.fixedStorage;
    r.history = ca.history;
    r.vague = a.vague || b.vague;
    return r;
  }

  ExprValue walkCast(const clang::CastExpr *c) {
    const clang::Expr *sub = c->getSubExpr();
    // The debug probe: (__vt_alert)e prints e's value.
    if (llvm::isa<clang::CStyleCastExpr>(c))
      if (const auto *td = c->getType()->getAs<clang::TypedefType>())
        if (td->getDecl()->getName() == "__vt_alert") {
          ExprValue v = walkExpr(sub);
          report(c->getExprLoc(), c, diag::vt_dbg_value_alert) << describe(v);
          return {};
        }
    switch (c->getCastKind()) {
    case clang::CK_LValueToRValue: {
      int id = cellIndex(sub);
      if (id < 0)
        return walkExpr(sub), unknownOf(c->getType());
      readCell(id, sub);
      ExprValue r = valueOf(state_.cells[id]);
      r.source = id;
      return r;
    }
    case clang::CK_IntegralCast:
    case clang::CK_IntegralToBoolean:
    case clang::CK_NoOp: {
      ExprValue v = walkExpr(sub);
      clang::QualType t = c->getType();
      if (c->getCastKind() == clang::CK_NoOp)
        return v;
      if (v.kind != CellKind::Integer || !isIntegerLike(t))
        return unknownOf(t);
      ExprValue r = v;
      unsigned w = ast_.getIntWidth(t);
      bool u = t->isUnsignedIntegerOrEnumerationType();
      if (c->getCastKind() == clang::CK_IntegralToBoolean || t->isBooleanType()) {
        r.interval = convertInterval(triStateInterval(invert(v.interval->isZero())), w, u);
        return r;
      }
      r.interval = convertInterval(*v.interval, w, u);
      r.vague |= v.interval->isWholeRange();
      // The conversion of a value with a history (a converted constant explains nothing).
      if (c->getCastKind() == clang::CK_IntegralCast && v.history)
        r.history = history_.add("integral conversion", c->getExprLoc(), c, r.kind, r.interval,
                                 v.history);
      return r;
    }
    case clang::CK_IntegralToPointer:
      // A constant address (a device register, a sentinel) is not null.
      if (llvm::isa<clang::IntegerLiteral>(sub->IgnoreParenCasts())) {
        ExprValue r = nonNull();
        r.fixedStorage = FixedStorage::ConstantAddress;
        r.history = history_.add("cast from integer constant", c->getExprLoc(), c, r.kind,
                                 std::nullopt, 0);
        return r;
      }
      walkExpr(sub);
      return unknownOf(c->getType());
    case clang::CK_NullToPointer: {
      walkExpr(sub);
      ExprValue r;
      r.kind = CellKind::Null;
      return r;
    }
    case clang::CK_ArrayToPointerDecay:
    case clang::CK_FunctionToPointerDecay:
      walkExpr(sub);
      if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(sub->IgnoreParens()))
        if (llvm::isa<clang::VarDecl, clang::FunctionDecl>(ref->getDecl())) {
          ExprValue r = nonNull();
          r.buffer = arrayBuffer(sub->getType(), c->getType());
          r.pointee = localObject(sub);
          r.fixedStorage = staticStorage(sub);
          return r;
        }
      if (llvm::isa<clang::StringLiteral>(sub->IgnoreParens())) {
        ExprValue r = nonNull();
        r.fixedStorage = FixedStorage::Static;
        return r;
      }
      return {};
    case clang::CK_BitCast:
    case clang::CK_PointerToBoolean: {
      ExprValue v = walkExpr(sub);
      if (c->getCastKind() == clang::CK_BitCast &&
          (v.kind == CellKind::Null || v.kind == CellKind::NonNull ||
           v.kind == CellKind::MaybeNull)) {
        // Another element type: the offset stays, steps and accesses change size.
        // To void (moved byte by byte as a GNU extension): still the same place.
        if (v.buffer && elementSize(c->getType()) != v.buffer->elementSize) {
          if (isVoidPointer(c->getType()) && !v.buffer->single)
            v.buffer->elementSize = 1;
          else
            v.buffer.reset();
        }
        return v;
      }
      if (c->getCastKind() == clang::CK_PointerToBoolean && isIntegerLike(c->getType())) {
        TriState t = truth(v);
        ExprValue r;
        r.kind = CellKind::Integer;
        r.interval = convertInterval(triStateInterval(t), ast_.getIntWidth(c->getType()),
                                     c->getType()->isUnsignedIntegerOrEnumerationType());
        return r;
      }
      ExprValue r = unknownOf(c->getType());
      // Still the pointer read from a variable: what is done to it (free) reaches there.
      if (c->getCastKind() == clang::CK_BitCast)
        r.source = v.source;
      return r;
    }
    case clang::CK_DerivedToBase:
    case clang::CK_UncheckedDerivedToBase:
    case clang::CK_BaseToDerived:
    case clang::CK_Dynamic: {
      // A pointer to another class of the same object: still the variable's storage.
      ExprValue v = walkExpr(sub);
      ExprValue r = unknownOf(c->getType());
      if (c->getType()->isPointerType())
        r.source = v.source;
      return r;
    }
    default:
      // A pointer converted to an integer (kept as a handle) or otherwise: its storage
      // may be kept where the walk does not follow.
      handOver(walkExpr(sub));
      return unknownOf(c->getType());
    }
  }

  static std::string describe(const ExprValue &v) {
    switch (v.kind) {
    case CellKind::Integer:
      return v.interval->toString();
    case CellKind::Uninitialized:
      return "uninitialized";
    case CellKind::PossiblyUninitialized:
      return "uninitialized?";
    case CellKind::Null:
      return "null";
    case CellKind::NonNull:
      return "!0";
    case CellKind::MaybeNull:
      return "0?";
    default:
      return "unknown";
    }
  }

  ExprValue walkUnary(const clang::UnaryOperator *u) {
    const clang::Expr *sub = u->getSubExpr();
    switch (u->getOpcode()) {
    case clang::UO_AddrOf: {
      // The address of an element is no access: one past the end is a valid pointer.
      if (const auto *a = llvm::dyn_cast<clang::ArraySubscriptExpr>(sub->IgnoreParens());
          a && a->getBase()->getType()->isPointerType() && u->getType()->isPointerType()) {
        ExprValue base = walkExpr(a->getBase());
        ExprValue index = walkExpr(a->getIdx());
        checkDereference(a->getBase(), base, a);
        if (base.kind != CellKind::NonNull)
          return {};
        return movePointer(base, index, true, a);
      }
      walkLValue(sub);
      escape(sub);
      ExprValue r = nonNull();
      r.buffer = singleVariableBuffer(sub, u->getType());
      r.pointee = localObject(sub);
      r.fixedStorage = isSubobject(sub) ? FixedStorage::Subobject : staticStorage(sub);
      return r;
    }
    case clang::UO_Deref: {
      ExprValue p = walkExpr(sub);
      checkDereference(sub, p, u);
      checkAccessBounds(p, u);
      return {};
    }
    case clang::UO_PreInc:
    case clang::UO_PostInc:
    case clang::UO_PreDec:
    case clang::UO_PostDec: {
      int id = cellIndex(sub);
      if (id < 0) {
        walkLValue(sub);
        writeThroughUnknown();
        return unknownOf(u->getType());
      }
      readCell(id, sub);
      Cell &c = state_.cells[id];
      ExprValue before = valueOf(c);
      if (c.kind == CellKind::Integer && !declOf_[id]->getType()->isBooleanType()) {
        if (u->isIncrementOp())
          c.interval->increment();
        else
          c.interval->decrement();
      } else if (c.buffer) {
        ExprValue one = intValue(llvm::APSInt(llvm::APInt(32, 1), false));
        ExprValue moved = movePointer(before, one, u->isIncrementOp(), u);
        state_.cells[id].buffer = moved.buffer;
      } else if (c.kind != CellKind::NonNull && c.kind != CellKind::MaybeNull) {
        setUnknown(id);
      }
      if (isPointerKind(state_.cells[id].kind) && state_.cells[id].custody == Custody::Held) {
        report(u->getExprLoc(), u, diag::arith_mod_of_custodian);
        reportHistory(state_.cells[id].history);
      }
      noteHistory(state_, id, u->isIncrementOp() ? "increment" : "decrement", u->getExprLoc(), u);
      if (u->isPrefix())
        return valueOf(state_.cells[id]);
      return before;
    }
    case clang::UO_Plus:
    case clang::UO_Extension:
      return walkExpr(sub);
    case clang::UO_Minus:
    case clang::UO_Not:
    case clang::UO_LNot: {
      ExprValue v = walkExpr(sub);
      if (v.kind == CellKind::Integer && isIntegerLike(u->getType()) &&
          sameType(*v.interval, u->getType())) {
        ExprValue r = v;
        r.interval = u->getOpcode() == clang::UO_Minus ? v.interval->negate()
                     : u->getOpcode() == clang::UO_Not ? v.interval->complement()
                                                         : v.interval->logicalNot();
        return r;
      }
      if (u->getOpcode() == clang::UO_LNot && isIntegerLike(u->getType())) {
        TriState t = invert(truth(v));
        ExprValue r;
        r.kind = CellKind::Integer;
        r.interval = convertInterval(triStateInterval(t), ast_.getIntWidth(u->getType()),
                                     u->getType()->isUnsignedIntegerOrEnumerationType());
        return r;
      }
      return unknownOf(u->getType());
    }
    default:
      walkExpr(sub);
      return unknownOf(u->getType());
    }
  }

  bool sameType(const APSIntInterval &i, clang::QualType t) const {
    return i.getBitWidth() == ast_.getIntWidth(t) &&
           i.isUnsigned() == t->isUnsignedIntegerOrEnumerationType();
  }

  /// Walks an lvalue for its side effects and reads (not the variable itself).
  void walkLValue(const clang::Expr *e) {
    if (cellIndex(e) >= 0)
      return;
    walkExpr(e);
  }

  /// A write the walk cannot place: through a pointer, into a member or an element.
  void writeThroughUnknown() { forgetEscaped(); }

  // --- calls ---------------------------------------------------------------------------
  /// One call whose body the walk follows: what the 894 text is made of, and where the
  /// paths that return meet.
  struct CallFrame {
    const clang::FunctionDecl *callee = nullptr;
    clang::SourceLocation location;
    std::vector<ExprValue> arguments;
    /// For an argument that points to a tracked variable, that variable's value.
    std::vector<std::optional<ExprValue>> pointees;
    State returns = deadState();
    std::optional<ExprValue> result;
    /// `this` in the called body is the walked constructor's object.
    bool ownThis = false;
    /// `this` in the called body stands for this local variable, whose members have cells.
    const clang::Decl *thisObject = nullptr;
    /// The branch depth at the call.
    unsigned entryBranchDepth = 0;
    /// The first cell of the called body, and the caller's cells its reference parameters
    /// name.
    size_t cellMark = 0;
    std::vector<int> referenceCells;
  };

  /// The text of an argument value in a call text: an integer's interval, "nullptr", a
  /// buffer as [size]@offset/element size, the address of a known variable as &(value).
  static std::string argumentText(const ExprValue &v, const std::optional<ExprValue> &pointee) {
    if (v.kind == CellKind::Null)
      return "nullptr";
    if (v.kind != CellKind::NonNull && v.kind != CellKind::MaybeNull)
      return describe(v);
    const char *maybe = v.kind == CellKind::MaybeNull ? "?" : "";
    if (v.buffer && !v.buffer->single)
      return "[" + std::to_string(v.buffer->size) + "]@" + v.buffer->offset.toString() + "/" +
             std::to_string(v.buffer->elementSize) + maybe;
    return "&(" + (pointee ? argumentText(*pointee, std::nullopt) : std::string("unknown")) + ")" +
           maybe;
  }

  std::vector<SpecificWalkFrame> frames() const override {
    std::vector<SpecificWalkFrame> out;
    for (const std::unique_ptr<CallFrame> &f : frames_) {
      SpecificWalkFrame frame;
      frame.function = f->callee;
      frame.callLocation = UniversalLocation(f->location, ast_);
      frame.description = callText(*f);
      out.push_back(std::move(frame));
    }
    return out;
  }

  /// What an argument names: the cells it passes by reference or by address (a variable,
  /// or the members of a structure variable), and whether by address.
  struct ArgumentTarget {
    std::vector<int> cells;
    bool address = false;
    /// The cells are the members of a structure variable.
    bool record = false;
  };
  ArgumentTarget argumentTarget(const clang::Expr *arg) const {
    ArgumentTarget t;
    const clang::Expr *e = arg->IgnoreParens();
    while (const auto *c = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
      if (c->getCastKind() != clang::CK_NoOp && c->getCastKind() != clang::CK_BitCast &&
          c->getCastKind() != clang::CK_DerivedToBase)
        break;
      e = c->getSubExpr()->IgnoreParens();
    }
    if (!arg->isGLValue()) {
      const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
      if (!u || u->getOpcode() != clang::UO_AddrOf)
        return t;
      t.address = true;
      e = u->getSubExpr()->IgnoreParens();
    }
    if (const std::vector<int> *members = memberCells(e)) {
      for (int id : *members)
        if (id < static_cast<int>(state_.cells.size()))
          t.cells.push_back(id);
      t.record = true;
    } else if (int id = cellIndex(e); id >= 0) {
      t.cells.push_back(id);
    }
    return t;
  }

  /// The parameter an argument initializes (null for the object of a member operator and
  /// for variadic arguments).
  static const clang::ParmVarDecl *parameterOf(const clang::FunctionDecl *f,
                                               const clang::CallExpr *call, unsigned i) {
    if (!f)
      return nullptr;
    if (memberOperatorCall(call, f)) {
      if (i == 0)
        return nullptr;
      --i;
    }
    return i < f->getNumParams() ? f->getParamDecl(i) : nullptr;
  }
  static bool memberOperatorCall(const clang::CallExpr *call, const clang::FunctionDecl *f) {
    const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(f);
    return llvm::isa<clang::CXXOperatorCallExpr>(call) && m && m->isInstance();
  }

  /// How a parameter lets the callee reach what the argument names: 0 not at all (by
  /// value), 1 read only (pointer or reference to const), 2 read and write.
  static unsigned reach(clang::QualType t) {
    clang::QualType pointee;
    if (const auto *pt = t->getAs<clang::PointerType>())
      pointee = pt->getPointeeType();
    else if (const auto *rt = t->getAs<clang::ReferenceType>())
      pointee = rt->getPointeeType();
    else
      return 0;
    if (pointee->isFunctionType())
      return 0;
    return pointee.isConstQualified() || pointee.getCanonicalType().isConstQualified() ? 1 : 2;
  }

  ExprValue walkCall(const clang::CallExpr *call) {
    if (hooks_.calls.fileStreamCall(call) || hooks_.calls.librarySemanticsCall(call))
      return unknownOf(call->getType());
    const clang::FunctionDecl *callee = call->getDirectCallee();
    const FunctionSemantics *semantics = analyzer_.semanticsOf(callee);
    bool calleeWalked = false;
    const clang::Decl *object = boundObject(call, callee, calleeWalked);
    if (!calleeWalked)
      walkExpr(call->getCallee());
    const unsigned n = call->getNumArgs();
    std::vector<ExprValue> values(n);
    std::vector<ArgumentTarget> targets(n);
    std::vector<std::vector<Cell>> before(n);
    walkArguments({call->getArgs(), n}, values, targets, before);
    if (state_.dead)
      return unknownOf(call->getType());
    if (!ast_.getLangOpts().CPlusPlus)
      for (unsigned i = 0; i < n; ++i)
        if (const clang::ParmVarDecl *param = parameterOf(callee, call, i))
          checkSizedArrayParameter(call->getArg(i), values[i], param);
    const clang::FunctionDecl *definition = nullptr;
    const unsigned skip = callee && memberOperatorCall(call, callee) ? 1 : 0;
    bool walk = callee && mayWalk(callee, call, n - skip, definition);
    // An object whose member function is not walked: a non-const one may change it.
    if (object && !walk && !llvm::cast<clang::CXXMethodDecl>(callee)->isConst())
      escapeMembers(object);
    // What the callee may reach through each argument; the walk of an argument made what
    // it names escaped and unknown, the parameter decides.
    if (!walk)
      forgetEscaped();
    std::vector<unsigned> reaches(n, 2);
    for (unsigned i = 0; i < n; ++i) {
      const clang::ParmVarDecl *param = parameterOf(callee, call, i);
      if (param)
        reaches[i] = reach(param->getType());
      else if (callee && memberOperatorCall(call, callee))
        reaches[i] = llvm::cast<clang::CXXMethodDecl>(callee)->isConst() ? 1 : 2;
      uint64_t flags = semantics ? semantics->argumentFlags(int32_t(i + 1)) : 0;
      applyArgumentEffect(call->getArg(i), targets[i], before[i], reaches[i], walk,
                          (flags & Arg_inout) != 0);
      if ((flags & Arg_custodial) || takesCustodyByDefault(callee, param))
        passCustody(values[i], targets[i]);
      else if (int derived = derivedFrom(call->getArg(i));
               (holdsCustody(values[i], targets[i]) || holdsCustody(derived)) &&
               mayKeepArgument(callee, param) &&
               !(semantics && semantics->functionKind == FunctionKind_free))
        handOver(values[i], targets[i]), handOver(derived);
    }
    if (semantics && semantics->functionKind == FunctionKind_free && n >= 1) {
      checkDeallocation(values[0], 2, call);
      releaseCustody(values[0]);
    }
    ExprValue result = unknownOf(call->getType());
    bool ownCall = ownObjectCall(call);
    if (ownCall && !walk)
      ownObjectCallNotWalked(llvm::cast<clang::CXXMemberCallExpr>(call)->getMethodDecl());
    if (walk) {
      result = walkBody(callee, definition, call, {call->getArgs(), n}, skip, values, ownCall,
                        object);
      // A variable the callee sets on some of its paths only becomes unknown: which paths
      // return which result is not kept, and callers test the result before they read.
      for (unsigned i = 0; i < n; ++i)
        for (size_t k = 0; reaches[i] == 2 && k < targets[i].cells.size(); ++k)
          if (int id = targets[i].cells[k]; id < static_cast<int>(state_.cells.size()) &&
                                            before[i][k].kind == CellKind::Uninitialized &&
                                            state_.cells[id].kind == CellKind::PossiblyUninitialized)
            forget(id);
    } else if (callee && call->getType()->isPointerType() && semantics) {
      if (semantics->r_null)
        result.kind = CellKind::MaybeNull;
      int32_t kind = semantics->functionKind;
      if (kind == FunctionKind_malloc || kind == FunctionKind_calloc || kind == FunctionKind_realloc) {
        if (!semantics->r_null)
          result.kind = CellKind::NonNull;
        result.allocation = call;
        result.allocator = Allocator::Malloc;
        result.custody = Custody::Held;
      }
    }
    releaseThroughMemberCall(call);
    if (callee && (callee->isNoReturn() || (semantics && semantics->r_no)))
      state_.dead = true;
    return result;
  }

  /// `p->f()` with a member function that is not const: the object may release itself (a
  /// reference count dropping to zero, `delete this` in a walked body the walk cannot
  /// relate to the pointer), so the pointer variable holds its storage no longer.
  void releaseThroughMemberCall(const clang::CallExpr *call) {
    const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(call);
    const clang::CXXMethodDecl *m = mc ? mc->getMethodDecl() : nullptr;
    const auto *me = mc ? llvm::dyn_cast<clang::MemberExpr>(mc->getCallee()->IgnoreParens()) : nullptr;
    if (!m || m->isConst() || !me || !me->isArrow() || state_.dead)
      return;
    int id = cellIndex(stripReads(me->getBase()));
    if (id >= 0)
      state_.cells[id].custody = Custody::None;
  }

  /// The local object whose member cells a call of a member function works on: the
  /// variable named (`obj.f()`, the left operand of a member operator), the object `this`
  /// stands for in a called body (`f()`, `this->f()`), or the variable a pointer is known
  /// to point to (`p->f()`). The object expression of `obj.f()`, `this->f()` and `p->f()`
  /// is walked here (`walked`): naming the object is no escape of it.
  const clang::Decl *boundObject(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                                 bool &walked) {
    walked = false;
    const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee);
    if (!method || !method->isInstance() || memberCellsOf_.empty())
      return nullptr;
    if (memberOperatorCall(call, method)) {
      const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(call->getArg(0)->IgnoreParenBaseCasts());
      return ref && memberCellsOf_.count(ref->getDecl()) ? ref->getDecl() : nullptr;
    }
    const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(call);
    const auto *me = mc ? llvm::dyn_cast<clang::MemberExpr>(mc->getCallee()->IgnoreParens()) : nullptr;
    if (!me)
      return nullptr;
    const clang::Expr *base = me->getBase();
    if (isThis(base)) {
      walked = true;
      return thisObject();
    }
    if (!me->isArrow()) {
      const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(base->IgnoreParenBaseCasts());
      if (!ref || !memberCellsOf_.count(ref->getDecl()))
        return nullptr;
      walked = true;
      return ref->getDecl();
    }
    ExprValue pointer = walkExpr(base);
    checkDereference(base, pointer, me);
    walked = true;
    if (pointer.kind != CellKind::NonNull || !pointer.pointee ||
        !memberCellsOf_.count(pointer.pointee))
      return nullptr;
    const auto *pt = base->getType()->getAs<clang::PointerType>();
    if (!pt || !ast_.hasSameUnqualifiedType(pt->getPointeeType(), pointer.pointee->getType()))
      return nullptr;
    return pointer.pointee;
  }

  /// Walks the arguments of a call in order: their values, what each names and the state
  /// of those cells before the argument was walked.
  void walkArguments(llvm::ArrayRef<const clang::Expr *> args, std::vector<ExprValue> &values,
                     std::vector<ArgumentTarget> &targets, std::vector<std::vector<Cell>> &before) {
    for (size_t i = 0; i < args.size(); ++i) {
      targets[i] = argumentTarget(args[i]);
      for (int id : targets[i].cells)
        before[i].push_back(state_.cells[id]);
      values[i] = walkExpr(args[i]);
    }
  }

  /// Whether the body of `callee` is walked for this call: it has a definition with a body
  /// and one parameter per argument, it is not being walked already (recursion), no
  /// semantic forbids it, the call is no virtual dispatch, the nesting stays within
  /// -vt_depth (with bonuses for constant expressions and predicates) and the walk's budget
  /// of nodes is not spent.
  bool mayWalk(const clang::FunctionDecl *callee, const clang::Expr *site, unsigned arguments,
               const clang::FunctionDecl *&definition) {
    if (!callee->hasBody(definition) || !definition || !definition->getBody() ||
        definition->isInvalidDecl() || definition->isDependentContext())
      return false;
    if (definition->getNumParams() != arguments || definition->isVariadic())
      return false;
    if (const FunctionSemantics *semantics = analyzer_.semanticsOf(callee);
        semantics && semantics->no_specific_walk)
      return false;
    const clang::FunctionDecl *canonical = definition->getCanonicalDecl();
    if (canonical == function_->getCanonicalDecl())
      return false;
    for (const std::unique_ptr<CallFrame> &f : frames_)
      if (f->callee->getCanonicalDecl() == canonical)
        return false;
    if (const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(definition)) {
      if (m->getParent()->isLambda())
        return false;
      bool qualified = false;
      if (const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(site))
        if (const auto *me = llvm::dyn_cast<clang::MemberExpr>(mc->getCallee()->IgnoreParens()))
          qualified = me->hasQualifier();
      if (m->isVirtual() && !m->hasAttr<clang::FinalAttr>() &&
          !m->getParent()->hasAttr<clang::FinalAttr>() && !qualified)
        return false;
    }
    if (currentContext().flagValues()[Flag::lf] <= 1 && isLibraryDecl(definition))
      return false;
    int limit = depthLimit_;
    if (definition->isConstexpr() || definition->isConsteval() ||
        definition->getLiteralIdentifier())
      ++limit;
    bool predicate = definition->getReturnType()->isBooleanType();
    if (const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(definition); m && m->isConst() && predicate)
      limit += advancedInference_ ? 3 : 1;
    if (advancedInference_ && predicate) {
      clang::OverloadedOperatorKind op = definition->getOverloadedOperator();
      if (op == clang::OO_Less || op == clang::OO_Greater || op == clang::OO_EqualEqual ||
          op == clang::OO_ExclaimEqual || op == clang::OO_LessEqual || op == clang::OO_GreaterEqual)
        limit += 3;
    }
    if (static_cast<int>(frames_.size()) + 1 > limit)
      return false;
    if (nodes_ + bodySize(definition) > budget_ || depth_ + kDepthReserve > kMaxDepth) {
      if (verbose_)
        llvm::errs() << "specific walk of '" << callee->getNameAsString()
                     << "' not made: the walk's budget is spent\n";
      return false;
    }
    return true;
  }

  /// Walks the body of `definition` for one call: value parameters are new cells holding
  /// the arguments' values, reference parameters name the caller's cells, the returns
  /// give the result and the state after the call. The callee's cells end with the call.
  ExprValue walkBody(const clang::FunctionDecl *callee, const clang::FunctionDecl *definition,
                     const clang::Expr *call, llvm::ArrayRef<const clang::Expr *> args,
                     unsigned skip, const std::vector<ExprValue> &values, bool ownThis,
                     const clang::Decl *object) {
    auto frame = std::make_unique<CallFrame>();
    frame->callee = callee;
    frame->ownThis = ownThis;
    frame->thisObject = object;
    frame->entryBranchDepth = branchDepth;
    frame->location = call->getExprLoc();
    for (unsigned i = skip; i < values.size(); ++i) {
      frame->arguments.push_back(values[i]);
      std::optional<ExprValue> pointee;
      Cell asCell;
      asCell.kind = values[i].kind, asCell.pointee = values[i].pointee, asCell.buffer = values[i].buffer;
      if (int id = cellOfPointee(asCell); id >= 0)
        pointee = valueOf(state_.cells[id]);
      frame->pointees.push_back(std::move(pointee));
    }
    if (isProgressShown(ProgressKind::SpecificWalk))
      reportRunProgress("--- Starting Specific Walk: " + callText(*frame) + "\n", 4,
                        ProgressKind::SpecificWalk);
    const size_t mark = state_.cells.size();
    frame->cellMark = mark;
    std::vector<const clang::Decl *> bound;
    for (unsigned i = 0; i < definition->getNumParams(); ++i) {
      const clang::ParmVarDecl *p = definition->getParamDecl(i);
      const clang::Expr *arg = args[i + skip];
      bound.push_back(p);
      localScopes_[p] = {scopeDepth_ + 1, branchDepth};
      if (p->getType()->isReferenceType()) {
        ArgumentTarget t = argumentTarget(arg);
        if (!t.record && t.cells.size() == 1 && !t.address) {
          cellOf_[p] = t.cells[0];
          frame->referenceCells.push_back(t.cells[0]);
        } else {
          cellOf_.erase(p);
        }
        continue;
      }
      int id = addCell(p);
      if (id < 0) {
        cellOf_.erase(p);
        addMemberCells(p, true);
        continue;
      }
      assignValue(id, values[i + skip]);
      noteHistory(state_, id, "argument initialization", p->getLocation(), arg,
                  values[i + skip].history);
    }
    bool wasInstantiated = instantiated_;
    instantiated_ = instantiated_ || definition->getTemplateInstantiationPattern() != nullptr;
    frames_.push_back(std::move(frame));
    ++scopeDepth_;
    const clang::BinaryOperator *discarded = discardedAssignment_;
    if (const auto *constructor = llvm::dyn_cast<clang::CXXConstructorDecl>(definition);
        constructor && object)
      walkConstructorInitializers(constructor, object);
    walkStmt(definition->getBody());
    discardedAssignment_ = discarded;
    --scopeDepth_;
    if (abandoned_) {
      // The callee held something the walk does not follow: what it can reach is unknown.
      abandoned_ = false;
      state_.dead = false;
      forgetAll();
    }
    frame = std::move(frames_.back());
    frames_.pop_back();
    instantiated_ = wasInstantiated;
    mergeInto(state_, std::move(frame->returns));
    ExprValue result = frame->result ? *frame->result : unknownOf(call->getType());
    if (call->isGLValue() || !frame->result)
      result = unknownOf(call->getType());
    // The callee's own variables end here.
    if (result.pointee && result.pointee->getParentFunctionOrMethod() == definition)
      result.pointee = nullptr;
    endCells(mark, bound);
    if (isProgressShown(ProgressKind::SpecificWalk))
      reportRunProgress("--- " + callee->getNameAsString() + " returns " +
                            argumentText(result, std::nullopt) + "\n",
                        4, ProgressKind::SpecificWalk);
    return result;
  }

  std::string callText(const CallFrame &f) const {
    std::string text = f.callee->getDeclName().getAsString() + "(";
    for (size_t i = 0; i < f.arguments.size(); ++i)
      text += (i ? ", " : "") + argumentText(f.arguments[i], f.pointees[i]);
    return text + ")";
  }

  /// Removes the cells made since `mark` (a called body's variables) and the bindings of
  /// the declarations in `bound` and of those cells.
  void endCells(size_t mark, const std::vector<const clang::Decl *> &bound) {
    for (const clang::Decl *d : bound) {
      cellOf_.erase(d);
      localScopes_.erase(llvm::cast<clang::VarDecl>(d));
    }
    for (size_t id = mark; id < declOf_.size(); ++id) {
      const clang::ValueDecl *d = declOf_[id];
      const clang::VarDecl *owner = ownerOf_[id];
      if (auto it = cellOf_.find(d); it != cellOf_.end() && it->second == int(id))
        cellOf_.erase(it);
      memberCellOf_.erase({memberKey_[id], llvm::dyn_cast<clang::FieldDecl>(d)});
      memberCellsOf_.erase(owner);
      localScopes_.erase(owner);
    }
    declOf_.resize(std::min(declOf_.size(), mark));
    ownerOf_.resize(std::min(ownerOf_.size(), mark));
    integerOf_.resize(std::min(integerOf_.size(), mark));
    memberKey_.resize(std::min(memberKey_.size(), mark));
    if (state_.cells.size() > mark)
      state_.cells.resize(mark);
  }

  /// Message 424: `how` (0 delete, 1 delete[], 2 free) does not match the way the storage
  /// the pointer points to was allocated, or the pointer does not point to the beginning
  /// of an allocation: into an array past its first element, to a constant address, to
  /// static storage or to an automatic variable.
  void checkDeallocation(const ExprValue &v, unsigned how, const clang::Expr *at) {
    if (state_.dead || (v.kind != CellKind::NonNull && v.kind != CellKind::MaybeNull))
      return;
    // The descriptions of the message's second selection.
    enum : unsigned { Automatic = 3, Subobject = 4, Offset = 5, ConstantAddress = 6, Static = 7 };
    unsigned description = 0;
    if (v.buffer && !v.buffer->single && v.buffer->offset.isZero() == TriState::No)
      description = Offset;
    else if (v.fixedStorage == FixedStorage::ConstantAddress)
      description = ConstantAddress;
    else if (v.fixedStorage == FixedStorage::Subobject && !v.allocation)
      description = Subobject;
    else if (v.fixedStorage == FixedStorage::Static && !v.allocation)
      description = Static;
    if (description) {
      report(at->getExprLoc(), at, diag::vt_inappropriate_dealloc) << how << description;
      return;
    }
    static constexpr Allocator kMatching[] = {Allocator::New, Allocator::NewArray, Allocator::Malloc};
    if (v.allocation && v.allocator != Allocator::None) {
      if (v.allocator != kMatching[how]) {
        report(at->getExprLoc(), at, diag::vt_inappropriate_dealloc)
            << how << static_cast<unsigned>(v.allocator) - 1;
        report(v.allocation->getBeginLoc(), v.allocation, diag::note_allocated_here);
      }
      // The allocation of another path (673: the storage may come from there).
      if (v.otherAllocator != Allocator::None && v.otherAllocator != kMatching[how])
        report(at->getExprLoc(), at, diag::vt_possibly_inappropriate_dealloc)
            << how << static_cast<unsigned>(v.otherAllocator) - 1;
      return;
    }
    if (v.kind == CellKind::NonNull && v.pointee && v.pointee->hasLocalStorage())
      report(at->getExprLoc(), at, diag::vt_inappropriate_dealloc) << how << unsigned(Automatic);
  }

  /// Message 473 (C): a parameter declared as an array of L bytes given a null pointer, the
  /// address of a smaller variable or a buffer with fewer than L bytes left.
  void checkSizedArrayParameter(const clang::Expr *arg, const ExprValue &v,
                                const clang::ParmVarDecl *param) {
    clang::QualType declared = param->getOriginalType();
    const clang::ConstantArrayType *array = ast_.getAsConstantArrayType(declared);
    if (!array || array->getElementType()->isIncompleteType() ||
        array->getElementType()->isDependentType() || !array->getElementType()->isConstantSizeType())
      return;
    int64_t count = static_cast<int64_t>(array->getZExtSize());
    int64_t length = count * ast_.getTypeSizeInChars(array->getElementType()).getQuantity();
    // A library function's contract often gives a null pointer a meaning of its own
    // (utimes(path, NULL) sets the current time).
    bool insufficient = v.kind == CellKind::Null && !isLibraryDecl(param);
    if (v.kind == CellKind::NonNull && v.buffer) {
      if (v.buffer->single)
        insufficient = count != 1 && v.buffer->size < length;
      else
        insufficient = int128(v.buffer->size).subtract(v.buffer->offset).greater(
                           int128(length - 1)) == TriState::No;
    }
    if (!insufficient || state_.dead)
      return;
    Cell asCell;
    asCell.kind = v.kind, asCell.pointee = v.pointee, asCell.buffer = v.buffer;
    std::optional<ExprValue> pointee;
    if (int id = cellOfPointee(asCell); id >= 0)
      pointee = valueOf(state_.cells[id]);
    report(arg->getExprLoc(), arg, diag::sized_array_parameter_small_argument_buffer)
        << argumentText(v, pointee) << static_cast<const clang::NamedDecl *>(param) << declared;
  }

  /// An argument's effect on what it names. A callee that can only read: a likely
  /// uninitialized variable pointed to is reported (603), and what was known stays. A
  /// callee that may write and is not walked: the variable becomes unknown, even when it
  /// was uninitialized (an out parameter is the callee's to set); with the inout semantic
  /// it is read at the call first. A walked callee decides itself; flag ai makes an
  /// uninitialized variable unknown before the walk.
  void applyArgumentEffect(const clang::Expr *arg, const ArgumentTarget &target,
                           const std::vector<Cell> &before, unsigned reach, bool walked,
                           bool inout) {
    if (target.cells.empty())
      return;
    for (size_t k = 0; k < target.cells.size(); ++k) {
      int id = target.cells[k];
      Cell &c = state_.cells[id];
      bool forgotten = c.vague && !before[k].vague;
      bool escapedBefore = before[k].escaped;
      c = before[k];
      if (reach == 0) {
        c.escaped = true;
        if (forgotten || c.kind == CellKind::Uninitialized ||
            c.kind == CellKind::PossiblyUninitialized)
          forget(id);
        continue;
      }
      bool uninit = c.kind == CellKind::Uninitialized || c.kind == CellKind::PossiblyUninitialized;
      if (reach == 1) {
        if (escapedBefore && !walked) {
          forget(id);
          continue;
        }
        if (c.kind == CellKind::Uninitialized && target.address && !target.record &&
            !declOf_[id]->getType()->isArrayType()) {
          report(arg->getExprLoc(), arg, diag::likely_uninit_pointee_to_const_sym)
              << static_cast<const clang::NamedDecl *>(declOf_[id]);
          report(storageOf(id)->getLocation(), storageOf(id), diag::note_allocated_here);
        } else if (uninit && !target.address && !target.record) {
          readCell(id, arg);
        }
        continue;
      }
      c.escaped = true;
      c.pendingAssignment = nullptr;
      if (inout && uninit && !target.record) {
        readCell(id, arg);
        uninit = false;
      }
      if (!walked || (uninit && initializedByCalls_))
        forget(id);
    }
  }

  // --- custody ---------------------------------------------------------------------------
  static bool isPointerKind(CellKind k) {
    return k == CellKind::Null || k == CellKind::NonNull || k == CellKind::MaybeNull;
  }

  /// Custody moves away from the pointer variable a value was read from: returns that
  /// variable's cell (the origin), or -1.
  int takeCustody(const ExprValue &v) {
    if (v.source < 0 || v.source >= static_cast<int>(state_.cells.size()) || state_.dead)
      return -1;
    Cell &c = state_.cells[v.source];
    if (!isPointerKind(c.kind))
      return -1;
    c.custody = Custody::None;
    return v.source;
  }

  /// Storage released through a pointer read from a variable (delete, free): the variable
  /// holds it no longer, whatever is known of its value.
  void releaseCustody(const ExprValue &v) {
    if (v.source >= 0 && v.source < static_cast<int>(state_.cells.size()) && !state_.dead)
      state_.cells[v.source].custody = Custody::None;
  }

  /// A value read from a custodial pointer variable goes where the walk does not follow
  /// it (a callee, an object's initializer): the variable's storage may be kept there.
  void handOver(const ExprValue &v) { handOver(v.source); }
  /// An argument: its value, or the pointer variable itself bound to a reference.
  void handOver(const ExprValue &v, const ArgumentTarget &target) {
    handOver(v.source);
    if (!target.record && !target.address && target.cells.size() == 1)
      handOver(target.cells[0]);
  }
  /// Whether an argument reads or names a pointer variable that holds storage.
  bool holdsCustody(const ExprValue &v, const ArgumentTarget &target) const {
    return holdsCustody(v.source) ||
           (!target.record && !target.address && target.cells.size() == 1 &&
            holdsCustody(target.cells[0]));
  }
  bool holdsCustody(int id) const {
    return id >= 0 && id < static_cast<int>(state_.cells.size()) &&
           state_.cells[id].custody != Custody::None;
  }

  /// An address into the storage of a pointer variable (`p + n`, `&p[i]`, `&p->m`) goes
  /// where the walk does not follow it: the storage may be kept there (a list link of a
  /// structure, a header before the data).
  void handOverDerived(const clang::Expr *e) {
    if (trackedPointers_ && !state_.dead)
      handOver(derivedFrom(e));
  }
  /// The pointer variable whose storage an address points into, through casts; -1 when
  /// the address is not one of those forms.
  int derivedFrom(const clang::Expr *e) const {
    if (!trackedPointers_)
      return -1;
    e = e->IgnoreParenCasts();
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && u->getOpcode() == clang::UO_AddrOf) {
      const clang::Expr *x = u->getSubExpr()->IgnoreParens();
      while (const auto *m = llvm::dyn_cast<clang::MemberExpr>(x)) {
        if (m->isArrow())
          return pointerVariable(m->getBase());
        x = m->getBase()->IgnoreParens();
      }
      if (const auto *a = llvm::dyn_cast<clang::ArraySubscriptExpr>(x))
        return pointerVariable(a->getBase());
      if (const auto *d = llvm::dyn_cast<clang::UnaryOperator>(x); d && d->getOpcode() == clang::UO_Deref)
        return pointerVariable(d->getSubExpr());
      return -1;
    }
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e);
        b && b->isAdditiveOp() && b->getType()->isPointerType())
      return pointerVariable(b->getLHS()->getType()->isPointerType() ? b->getLHS() : b->getRHS());
    return -1;
  }
  int pointerVariable(const clang::Expr *e) const {
    e = e->IgnoreParenCasts();
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
      auto it = cellOf_.find(ref->getDecl());
      return it != cellOf_.end() && it->second < static_cast<int>(state_.cells.size()) ? it->second : -1;
    }
    return derivedFrom(e);
  }
  void handOver(int id) {
    if (id < 0 || id >= static_cast<int>(state_.cells.size()) || state_.dead)
      return;
    Cell &c = state_.cells[id];
    if (isPointerKind(c.kind) && c.custody != Custody::None)
      c.handedOver = true;
  }

  /// Whether a callee may keep a pointer argument: any function but one of the C library,
  /// which keeps none given for a typed object or through an ellipsis (a `void *` may be
  /// user data handed on, as to a thread).
  static bool mayKeepArgument(const clang::FunctionDecl *callee, const clang::ParmVarDecl *param) {
    if (!callee || llvm::isa<clang::CXXMethodDecl>(callee) ||
        !isLibraryDecl(callee->getCanonicalDecl()))
      return true;
    const auto *pt = param ? param->getType()->getAs<clang::PointerType>() : nullptr;
    return pt && pt->getPointeeType()->isVoidType() && !pt->getPointeeType().isConstQualified();
  }

  /// The custody a pointer variable's cell holds where the variable ends: none for a null
  /// pointer, for one whose address escaped and for one handed over.
  uint8_t custodyAtExit(int id) const {
    const Cell &c = state_.cells[id];
    if (!isPointerKind(c.kind) || c.kind == CellKind::Null || c.escaped || c.handedOver)
      return Custody::None;
    return c.custody;
  }
  /// Joins the custody of a pointer variable on one more path that leaves its block; a
  /// path where the pointer is null says nothing (no allocation to release there).
  void joinExitCustody(int id) {
    // A variable declared on another path (an earlier case of a switch) has no cell here.
    if (id >= static_cast<int>(state_.cells.size()) || state_.cells[id].kind == CellKind::Null)
      return;
    uint8_t custody = custodyAtExit(id);
    auto [it, inserted] = exitCustody_.try_emplace(id, custody);
    if (!inserted && it->second != custody)
      it->second = Custody::Possible;
  }
  /// A return in the walked function: the pointer variables of every enclosing block end.
  void noteCustodyAtExit() {
    if (!frames_.empty() || state_.dead)
      return;
    for (const auto &block : blocks_)
      for (auto [v, id] : block)
        joinExitCustody(id);
  }
  /// Messages 429 and 593 at the end of a block of the walked function: a pointer
  /// variable declared in it still holds storage on every path that leaves it (429) or on
  /// some (593), nothing having freed, returned, stored or handed the storage over.
  void checkPointersAtBlockEnd(const clang::CompoundStmt *block) {
    for (auto [v, id] : blocks_.back()) {
      if (id >= static_cast<int>(state_.cells.size()))
        continue;
      if (!state_.dead)
        joinExitCustody(id);
      auto it = exitCustody_.find(id);
      if (it == exitCustody_.end())
        continue;
      uint8_t custody = it->second;
      exitCustody_.erase(it);
      if (custody == Custody::None || abandoned_)
        continue;
      report(block->getRBracLoc(), block,
             custody == Custody::Held ? diag::custodial_pointer_destroyed
                                      : diag::custodial_pointer_possibly_destroyed)
          << static_cast<const clang::NamedDecl *>(v) << 0u;
      if (!state_.dead)
        reportHistory(state_.cells[id].history);
    }
  }

  /// Flag fc: a function that is not library code takes custody of what a pointer to
  /// non-const hands it.
  bool takesCustodyByDefault(const clang::FunctionDecl *callee,
                             const clang::ParmVarDecl *param) const {
    if (!custodyToCallees_ || !param)
      return false;
    const auto *pt = param->getType()->getAs<clang::PointerType>();
    if (!pt || pt->getPointeeType().isConstQualified())
      return false;
    return !callee || !isLibraryDecl(callee->getCanonicalDecl());
  }

  /// A callee that takes custody of an argument: the variable read, or the one bound to a
  /// reference, holds the storage no longer.
  void passCustody(const ExprValue &v, const ArgumentTarget &target) {
    takeCustody(v);
    if (!target.record && !target.address && target.cells.size() == 1 &&
        isPointerKind(state_.cells[target.cells[0]].kind))
      state_.cells[target.cells[0]].custody = Custody::None;
  }

  /// Messages 810, 423 and 672: an assignment to a pointer variable that holds storage
  /// (a compound assignment moves it, any assignment loses it) unless the value assigned
  /// comes from the variable itself (`origin`) or the pointer is null.
  void checkCustodialTarget(int id, int origin, const clang::BinaryOperator *b, bool compound) {
    const Cell &c = state_.cells[id];
    if (state_.dead || !isPointerKind(c.kind) || c.custody == Custody::None)
      return;
    uint32_t history = c.history;
    if (compound && c.custody == Custody::Held) {
      report(b->getOperatorLoc(), b, diag::arith_mod_of_custodian);
      reportHistory(history);
    }
    if (origin == id || c.kind == CellKind::Null)
      return;
    report(b->getOperatorLoc(), b,
           c.custody == Custody::Held ? diag::custodial_memory_leak
                                      : diag::possible_custodial_memory_leak)
        << static_cast<const clang::NamedDecl *>(declOf_[id]);
    reportHistory(history);
  }

  ExprValue walkBinary(const clang::BinaryOperator *b) {
    clang::BinaryOperatorKind op = b->getOpcode();
    if (op == clang::BO_Assign)
      return walkAssignment(b);
    if (b->isCompoundAssignmentOp())
      return walkCompoundAssignment(llvm::cast<clang::CompoundAssignOperator>(b));
    if (op == clang::BO_Comma) {
      walkExpr(b->getLHS());
      return walkExpr(b->getRHS());
    }
    if (op == clang::BO_LAnd || op == clang::BO_LOr || isTruthComparison(b)) {
      State onFalse = deadState();
      TriState t = splitCondition(b, onFalse);
      mergeInto(state_, std::move(onFalse));
      if (!isIntegerLike(b->getType()))
        return {};
      ExprValue r;
      r.kind = CellKind::Integer;
      r.interval = convertInterval(triStateInterval(t), ast_.getIntWidth(b->getType()),
                                   b->getType()->isUnsignedIntegerOrEnumerationType());
      return r;
    }
    ExprValue l = walkExpr(b->getLHS());
    ExprValue r = walkExpr(b->getRHS());
    if (op == clang::BO_Div || op == clang::BO_Rem)
      checkDivision(b, r);
    if (b->getType()->isPointerType()) {
      bool left = b->getLHS()->getType()->isPointerType();
      return movePointer(left ? l : r, left ? r : l, op == clang::BO_Add, b);
    }
    return arithmetic(op, l, r, b->getType());
  }

  static bool isVoidPointer(clang::QualType t) {
    const auto *pt = t->getAs<clang::PointerType>();
    return pt && pt->getPointeeType()->isVoidType();
  }

  /// The size in bytes of what a pointer type points to; 0 when unknown.
  int64_t elementSize(clang::QualType pointer) const {
    const auto *pt = pointer->getAs<clang::PointerType>();
    if (!pt)
      return 0;
    clang::QualType e = pt->getPointeeType();
    if (e->isIncompleteType() || e->isDependentType() || e->isSizelessType() ||
        e->isFunctionType() || !e->isConstantSizeType())
      return 0;
    return ast_.getTypeSizeInChars(e).getQuantity();
  }

  /// The buffer of an array of known size decayed to `pointer`.
  std::optional<Buffer> arrayBuffer(clang::QualType array, clang::QualType pointer) const {
    const auto *at = ast_.getAsConstantArrayType(array);
    int64_t element = elementSize(pointer);
    if (!at || element <= 0 || array->isDependentType())
      return std::nullopt;
    Buffer b;
    b.size = ast_.getTypeSizeInChars(array).getQuantity();
    b.elementSize = element;
    b.offset = int128(0);
    return b;
  }

  /// The buffer of the address of a single scalar variable (`&x`, with x's own type).
  std::optional<Buffer> singleVariableBuffer(const clang::Expr *sub, clang::QualType pointer) const {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(sub->IgnoreParens());
    const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
    if (!v || !v->getType()->isScalarType() || v->getType()->isReferenceType() ||
        v->getType()->isDependentType())
      return std::nullopt;
    int64_t element = elementSize(pointer);
    if (element <= 0 || element != ast_.getTypeSizeInChars(v->getType()).getQuantity())
      return std::nullopt;
    Buffer b;
    b.size = element;
    b.elementSize = element;
    b.offset = int128(0);
    b.single = true;
    return b;
  }

  static APSIntInterval int128(int64_t v) {
    return APSIntInterval(llvm::APSInt(llvm::APInt(128, static_cast<uint64_t>(v), true), false));
  }

  /// An integer known well enough to move a pointer by: not forgotten, and bounded on the
  /// side its type would leave open.
  static bool knownAmount(const ExprValue &n) {
    if (n.kind != CellKind::Integer || n.vague || n.interval->isWholeRange())
      return false;
    const APSIntInterval &i = *n.interval;
    APSIntInterval whole(i.getBitWidth(), i.isUnsigned());
    return i.max != whole.max && (i.isUnsigned() || i.min != whole.min);
  }

  /// Pointer `p` moved by `n` elements (forward or back). A non-null pointer stays
  /// non-null; a pointer into a buffer of known size gets its new offset, and a pointer
  /// moved beyond the end of its buffer is reported (416, 662). One past the end is fine.
  ExprValue movePointer(const ExprValue &p, const ExprValue &n, bool forward,
                        const clang::Expr *at) {
    if (p.kind != CellKind::NonNull)
      return {};
    ExprValue r = nonNull();
    r.history = history_.join(p.history, n.history);
    r.pointee = p.pointee;
    r.fixedStorage = p.fixedStorage;
    if (!p.buffer || !knownAmount(n))
      return r;
    if (p.buffer->single) {
      if (n.interval->isZero() == TriState::Yes)
        return r.buffer = p.buffer, r;
      if (n.interval->isZero() == TriState::No)
        reportSingleObjectStep(p, n, at);
      return r;
    }
    Buffer b = *p.buffer;
    APSIntInterval step = toInt128Interval(*n.interval).multiply(int128(b.elementSize));
    b.offset = forward ? b.offset.add(step) : b.offset.subtract(step);
    r.buffer = b;
    if (state_.dead)
      return r;
    APSIntInterval size = int128(b.size);
    TriState beyond = b.offset.greater(size);
    if (beyond == TriState::No) {
      if (reportBeforeBeginning(b, diag::possible_negative_subscript, at)) {
        reportHistory(p.history);
        reportHistory(n.history);
        r.buffer.reset();
      }
      return r;
    }
    if (reportExcess(b.offset.subtract(size), beyond, b.size, diag::vt_always_creating_oob_pointer,
                     diag::vt_possibly_creating_oob_pointer, at)) {
      reportHistory(p.history);
      reportHistory(n.history);
    }
    r.buffer.reset();
    return r;
  }

  /// Message 415 or 661: an access through `p` that ends beyond its buffer.
  void checkAccessBounds(const ExprValue &p, const clang::Expr *at) {
    if (!p.buffer || state_.dead)
      return;
    const Buffer &b = *p.buffer;
    if (reportBeforeBeginning(b, diag::negative_subscript, at)) {
      reportHistory(p.history);
      return;
    }
    APSIntInterval end = b.offset.add(int128(b.elementSize));
    APSIntInterval size = int128(b.size);
    TriState beyond = end.greater(size);
    if (beyond == TriState::No)
      return;
    if (reportExcess(end.subtract(size), beyond, b.size, diag::vt_always_pointer_access_oob,
                     diag::vt_potentially_pointer_access_oob, at))
      reportHistory(p.history);
  }

  /// Message 676 (or `certain` when the offset is negative on every path): an offset
  /// into buffer `b` that may lie before its beginning. A possibly negative offset further
  /// back than the buffer is long comes from an amount only bounded by its type, not by
  /// the code: no message.
  bool reportBeforeBeginning(const Buffer &b, unsigned certain, const clang::Expr *at) {
    TriState before = b.offset.isNegative();
    if (before == TriState::No || state_.dead)
      return false;
    if (before == TriState::Possibly && b.offset.min < int128(-b.size).min)
      return false;
    report(at->getExprLoc(), at,
           before == TriState::Yes ? certain : unsigned(diag::possible_negative_subscript));
    return true;
  }

  /// Message 2662: a pointer to a single variable moved, or subscripted, by an amount
  /// known not to be zero.
  void reportSingleObjectStep(const ExprValue &p, const ExprValue &n, const clang::Expr *at) {
    if (state_.dead)
      return;
    report(at->getExprLoc(), at, diag::creating_oob_pointer_offset_from_address_of_single_value);
    reportHistory(p.history);
    reportHistory(n.history);
  }

  /// Reports how many bytes lie beyond a buffer of `size` bytes (the likely message when
  /// every value does). A possible excess larger than the buffer itself comes from an
  /// amount only bounded by its type, not by the code: no message.
  bool reportExcess(APSIntInterval excess, TriState beyond, int64_t size, unsigned likely,
                    unsigned possibly, const clang::Expr *at) {
    if (beyond != TriState::Yes && excess.max > int128(size).max)
      return false;
    if (excess.min.isNegative())
      excess = APSIntInterval(llvm::APSInt(llvm::APInt(128, 0), false), excess.max);
    if (excess.isZero() == TriState::Yes)
      return false;
    bool one = excess.isSingleValue() && excess.min == 1;
    report(at->getExprLoc(), at, beyond == TriState::Yes ? likely : possibly)
        << excess.toString() << (one ? 1 : 0);
    return true;
  }

  ExprValue arithmetic(clang::BinaryOperatorKind op, const ExprValue &l, const ExprValue &r,
                       clang::QualType t) {
    if (l.kind != CellKind::Integer || r.kind != CellKind::Integer || !isIntegerLike(t))
      return unknownOf(t);
    const APSIntInterval &a = *l.interval, &b = *r.interval;
    bool shift = op == clang::BO_Shl || op == clang::BO_Shr;
    if (!sameType(a, t) || (!shift && !sameType(b, t)))
      return unknownOf(t);
    ExprValue res;
    res.kind = CellKind::Integer;
    res.history = history_.join(l.history, r.history);
    // A result computed from an operand the walk knows nothing of is too vague to report.
    res.vague = l.vague || r.vague || a.isWholeRange() || b.isWholeRange();
    switch (op) {
    case clang::BO_Add: res.interval = a.add(b); break;
    case clang::BO_Sub: res.interval = a.subtract(b); break;
    case clang::BO_Mul: res.interval = a.multiply(b); break;
    case clang::BO_And: {
      res.interval = a.bitAnd(b);
      // A non-negative operand bounds the result by [0, its maximum] (its bits only).
      const APSIntInterval *bound = nullptr;
      for (const APSIntInterval *x : {&a, &b})
        if (x->isNonNegative() == TriState::Yes && (!bound || x->max < bound->max))
          bound = x;
      if (bound && !res.interval->isSingleValue())
        res.interval = APSIntInterval(makeZero(a.getBitWidth(), a.isUnsigned()), bound->max);
      break;
    }
    case clang::BO_Or: res.interval = a.bitOr(b); break;
    case clang::BO_Xor: res.interval = a.bitXor(b); break;
    case clang::BO_Div:
    case clang::BO_Rem:
      if (b.isZero() != TriState::No)
        return unknownOf(t);
      res.interval = op == clang::BO_Div ? a.divide(b) : a.remainder(b);
      break;
    case clang::BO_Shl:
    case clang::BO_Shr: {
      // The shift count in the left operand's type, when it is a valid count.
      APSIntInterval count = b;
      llvm::APSInt limit(llvm::APInt(64, a.getBitWidth()), false);
      APSIntInterval c64 = toInt64Interval(count);
      if (c64.min.isNegative() || c64.max.getExtValue() >= static_cast<int64_t>(a.getBitWidth()))
        return unknownOf(t);
      count = convertInterval(count, a.getBitWidth(), a.isUnsigned());
      if (op == clang::BO_Shl && a.isSigned() && a.isNegative() != TriState::No)
        return unknownOf(t);
      res.interval = op == clang::BO_Shl ? a.shiftLeft(count) : a.shiftRight(count);
      (void)limit;
      break;
    }
    default:
      return unknownOf(t);
    }
    return res;
  }

  /// Message 414: a divisor that may be zero because the walk narrowed or computed it so.
  void checkDivision(const clang::BinaryOperator *b, const ExprValue &divisor) {
    if (!isIntegerLike(b->getRHS()->getType()) || divisor.kind != CellKind::Integer ||
        divisor.vague || state_.dead || !frames_.empty())
      return;
    const clang::Expr *core = b->getRHS()->IgnoreParenImpCasts();
    if (core->isIntegerConstantExpr(ast_))
      return; // the compiler speaks about constant divisors
    if (divisor.interval->isZero() == TriState::No)
      return;
    // The divisor before the usual conversions must not span its whole type.
    if (!isIntegerLike(core->getType()))
      return;
    APSIntInterval whole(ast_.getIntWidth(core->getType()),
                         core->getType()->isUnsignedIntegerOrEnumerationType());
    APSIntInterval wideWhole = convertInterval(whole, divisor.interval->getBitWidth(),
                                               divisor.interval->isUnsigned());
    if (wideWhole.min == divisor.interval->min && wideWhole.max == divisor.interval->max)
      return;
    if (divisor.interval->isWholeRange())
      return;
    report(b->getOperatorLoc(), b, diag::vt_divide_by_zero);
    reportHistory(divisor.history);
  }

  /// Where a local variable was declared: the depth of its scope and of the branches
  /// around it.
  void noteLocal(const clang::VarDecl *v) {
    if (v->hasLocalStorage())
      localScopes_[v] = {scopeDepth_, branchDepth};
  }

  /// Static storage an lvalue names: a variable with static storage duration.
  static FixedStorage staticStorage(const clang::Expr *e) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e->IgnoreParens());
    const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
    return v && v->hasGlobalStorage() && !v->getType()->isReferenceType() ? FixedStorage::Static
                                                                          : FixedStorage::None;
  }

  /// A member of an object an lvalue names (not one at the start of an object a pointer
  /// designates: in C its address is the object's).
  bool isSubobject(const clang::Expr *e) const {
    const auto *m = llvm::dyn_cast<clang::MemberExpr>(e->IgnoreParens());
    const auto *f = m ? llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl()) : nullptr;
    if (!f || f->getParent()->isInvalidDecl() || f->getParent()->isDependentType())
      return false;
    return !m->isArrow() || ast_.getFieldOffset(f) != 0;
  }

  /// The local variable (automatic storage, not a reference) an lvalue names.
  static const clang::VarDecl *localObject(const clang::Expr *e) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e->IgnoreParens());
    const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
    if (!v || !v->hasLocalStorage() || v->getType()->isReferenceType())
      return nullptr;
    return v;
  }

  /// Messages 1782, 1940, 1414, 789 and 733: an assignment that stores the address of a
  /// reference parameter or of a local variable where it may outlive the variable (a
  /// static variable, a member of the object, a pointer of an enclosing block). A local
  /// declared outside the branch the assignment is in, and a static target inside a
  /// branch, are left alone: another path may undo the assignment.
  void checkAddressEscape(const clang::BinaryOperator *b, const ExprValue &v) {
    if (state_.dead)
      return;
    const clang::Expr *target = b->getLHS()->IgnoreParenImpCasts();
    const clang::VarDecl *targetVar = nullptr;
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(target))
      targetVar = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
    bool staticTarget = targetVar && targetVar->hasGlobalStorage() && branchDepth == 0;
    // The address of a reference parameter.
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(b->getRHS());
        u && u->getOpcode() == clang::UO_AddrOf && staticTarget)
      if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(u->getSubExpr()))
        if (const auto *p = llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl());
            p && p->getType()->isReferenceType())
          report(b->getExprLoc(), b,
                 p->getType().getNonReferenceType().isConstQualified() ||
                         p->getType().getNonReferenceType().getCanonicalType().isConstQualified()
                     ? diag::assigning_address_refererence_parameter_to_static
                     : diag::transfering_address_of_ref_param)
              << static_cast<const clang::NamedDecl *>(p);
    // The address of a local variable declared in the branch the assignment is in.
    if (v.kind != CellKind::NonNull || !v.pointee)
      return;
    auto local = localScopes_.find(v.pointee);
    if (local == localScopes_.end() || local->second.second != branchDepth)
      return;
    const auto *pointee = static_cast<const clang::NamedDecl *>(v.pointee);
    const auto *member = llvm::dyn_cast<clang::MemberExpr>(target);
    if (member && llvm::isa<clang::CXXThisExpr>(member->getBase()->IgnoreParenImpCasts()))
      report(b->getExprLoc(), b, diag::assign_auto_to_this_member) << pointee;
    else if (staticTarget)
      report(b->getExprLoc(), b, diag::assigning_auto_address_to_static) << pointee;
    // A pointer of an enclosing scope: static storage, or a local of an outer block.
    if (!targetVar)
      return;
    bool outer = false;
    if (targetVar->hasGlobalStorage()) {
      outer = true;
    } else if (targetVar->hasLocalStorage() && !targetVar->getType()->isReferenceType()) {
      auto t = localScopes_.find(targetVar);
      outer = t != localScopes_.end() && t->second.first < local->second.first;
    }
    if (outer)
      report(b->getExprLoc(), b, diag::vt_assign_auto_larger_scope)
          << pointee << static_cast<const clang::NamedDecl *>(targetVar);
  }

  ExprValue walkAssignment(const clang::BinaryOperator *b) {
    int id = cellIndex(b->getLHS());
    if (id < 0) {
      walkLValue(b->getLHS());
      ExprValue v = walkExpr(b->getRHS());
      checkAddressEscape(b, v);
      if (b->getType()->isPointerType())
        takeCustody(v), handOverDerived(b->getRHS());
      writeThroughUnknown();
      return v;
    }
    ExprValue v = walkExpr(b->getRHS());
    if (state_.dead)
      return v;
    checkAddressEscape(b, v);
    hooks_.threads.noteAccess(b, ownerOf_[id], vt::ThreadAccess::Write);
    Cell &c = state_.cells[id];
    if (c.pendingAssignment && !c.escaped && frames_.empty()) {
      report(b->getOperatorLoc(), b, diag::write_after_assignment_without_read)
          << static_cast<const clang::NamedDecl *>(declOf_[id]);
      report(c.pendingAssignment->getOperatorLoc(), c.pendingAssignment,
                     diag::note_previous_assignment);
    }
    if (b->getType()->isPointerType())
      checkCustodialTarget(id, takeCustody(v), b, false), handOverDerived(b->getRHS());
    assignValue(id, v);
    noteHistory(state_, id, "assignment", b->getOperatorLoc(), b, v.history);
    // A constant assigned is a deliberate reset, not a value meant to be read.
    const clang::Expr *rhs = b->getRHS()->IgnoreParenImpCasts();
    bool constant = rhs->isEvaluatable(ast_);
    state_.cells[id].pendingAssignment =
        constant || c.escaped || insideTry_ || b != discardedAssignment_ ? nullptr : b;
    return v;
  }

  ExprValue walkCompoundAssignment(const clang::CompoundAssignOperator *b) {
    int id = cellIndex(b->getLHS());
    ExprValue r = walkExpr(b->getRHS());
    if (id < 0) {
      walkLValue(b->getLHS());
      if (b->getOpcode() == clang::BO_DivAssign || b->getOpcode() == clang::BO_RemAssign)
        checkDivision(b, r);
      writeThroughUnknown();
      return unknownOf(b->getType());
    }
    readCell(id, b->getLHS());
    Cell &c = state_.cells[id];
    ExprValue l = valueOf(c);
    clang::QualType ct = b->getComputationLHSType();
    if (l.kind == CellKind::Integer && isIntegerLike(ct))
      l.interval = convertInterval(*l.interval, ast_.getIntWidth(ct),
                                   ct->isUnsignedIntegerOrEnumerationType());
    clang::BinaryOperatorKind op = clang::BinaryOperator::getOpForCompoundAssignment(b->getOpcode());
    if (op == clang::BO_Div || op == clang::BO_Rem)
      checkDivision(b, r);
    ExprValue res;
    clang::QualType rt = b->getComputationResultType();
    if (b->getType()->isPointerType()) {
      checkCustodialTarget(id, takeCustody(r), b, true);
      res = movePointer(l, r, op == clang::BO_Add, b);
    } else {
      res = arithmetic(op, l, r, rt);
      if (res.kind == CellKind::Integer && isIntegerLike(b->getType()))
        res.interval = convertInterval(*res.interval, ast_.getIntWidth(b->getType()),
                                       b->getType()->isUnsignedIntegerOrEnumerationType());
    }
    uint32_t previous = c.history;
    assignValue(id, res);
    state_.cells[id].history = previous;
    noteHistory(state_, id, "compound assignment", b->getOperatorLoc(), b, r.history);
    return valueOf(state_.cells[id]);
  }

  /// The nodes a walk of `nodes` statements and expressions may visit, called bodies
  /// included; beyond it calls are not walked.
  static constexpr uint64_t kBudgetPerNode = 2;
  static constexpr uint64_t kBudgetBase = 500;
  /// Nesting kept free for the walk of a called body.
  static constexpr unsigned kDepthReserve = 100;
  /// The size of a function's body, counted once per translation unit.
  uint64_t bodySize(const clang::FunctionDecl *f) const {
    static thread_local const clang::ASTContext *owner = nullptr;
    static thread_local llvm::DenseMap<const clang::FunctionDecl *, uint64_t> sizes;
    if (owner != &ast_) {
      sizes.clear();
      owner = &ast_;
    }
    auto [it, inserted] = sizes.try_emplace(f, 0);
    if (inserted)
      it->second = countNodes(f->getBody());
    return it->second;
  }
  static uint64_t countNodes(const clang::Stmt *body) {
    uint64_t count = 0;
    llvm::SmallVector<const clang::Stmt *, 64> stack{body};
    while (!stack.empty()) {
      const clang::Stmt *s = stack.back();
      stack.pop_back();
      if (!s)
        continue;
      ++count;
      for (const clang::Stmt *child : s->children())
        stack.push_back(child);
    }
    return count;
  }

  std::vector<std::unique_ptr<CallFrame>> frames_;
  /// The members of the object a constructor builds, and their cells.
  std::vector<std::pair<const clang::FieldDecl *, int>> ownMemberCells_;
  llvm::DenseMap<const clang::FieldDecl *, int> thisCellOf_;
  /// The paths that return from the walked function itself.
  State ownReturns_ = deadState();
  /// The first member function of its own class the walked function calls on its object
  /// without walking it.
  const clang::CXXMethodDecl *firstOwnClassCallee_ = nullptr;
  OwnObject ownObject_ = OwnObject::None;
  uint64_t nodes_ = 0;
  uint64_t budget_ = 0;
  int depthLimit_ = 1;
  bool verbose_ = false;
  /// Flag ai: what a call may write through a pointer counts as initialized.
  bool initializedByCalls_ = false;
  /// Flag zi.
  bool advancedInference_ = false;
  /// Flag fc: functions that are not library code take custody of pointers to non-const.
  bool custodyToCallees_ = false;
  History history_;
  vt::WalkHooks hooks_;
  LintASTAnalyzer &analyzer_;
  clang::ASTContext &ast_;
  const clang::FunctionDecl *function_;
  /// The walked function is a template instantiation (or a member of one).
  bool instantiated_;
  /// The last message was a repetition in another instantiation: its supplemental messages
  /// are left out too.
  bool repeatedMessage_ = false;
  State state_;
  llvm::DenseMap<const clang::Decl *, int> cellOf_;
  /// The declaration of each cell's variable or structure member, and the variable that
  /// holds the cell (the structure variable of a member).
  std::vector<const clang::ValueDecl *> declOf_;
  std::vector<const clang::VarDecl *> ownerOf_;
  /// The integer type of each cell's declaration (width 0: not an integer).
  std::vector<IntegerType> integerOf_;
  /// Cells of the members of local structure variables.
  /// Cells of the members of local structure variables, by the object's key (the variable,
  /// or the key of a nested record member) and field; every cell of each key.
  llvm::DenseMap<std::pair<const void *, const clang::FieldDecl *>, int> memberCellOf_;
  llvm::DenseMap<const void *, std::vector<int>> memberCellsOf_;
  /// The keys of nested record members, by the key of their object and field; the storage
  /// that gives each key its identity; the key of each member cell (null for others).
  llvm::DenseMap<std::pair<const void *, const clang::FieldDecl *>, const void *> nestedObjectOf_;
  std::deque<char> nestedKeys_;
  std::vector<const void *> memberKey_;
  /// What each loop met may change (see `loopChanges`).
  llvm::DenseMap<const clang::Stmt *, std::unique_ptr<LoopChanges>> loopChanges_;
  /// The tracked members of each record type met (see `trackedMembers`).
  llvm::DenseMap<const clang::RecordDecl *, std::unique_ptr<std::vector<MemberEntry>>> trackedMembers_;
  std::vector<JumpTarget> jumpTargets_;
  unsigned depth_ = 0;
  /// How many scopes (blocks, and statements that may declare variables) enclose the
  /// statement being walked.
  unsigned scopeDepth_ = 0;
  /// The scope depth and branch depth of each local variable's declaration.
  llvm::DenseMap<const clang::VarDecl *, std::pair<unsigned, unsigned>> localScopes_;
  /// The pointer variables (and their cells) declared in each block being walked, in the
  /// walked function only; and the custody each holds on the paths that left its block
  /// through a return.
  std::vector<llvm::SmallVector<std::pair<const clang::VarDecl *, int>, 4>> blocks_;
  size_t trackedPointers_ = 0;
  llvm::DenseMap<int, uint8_t> exitCustody_;
  unsigned reportingOff_ = 0;
  unsigned insideTry_ = 0;
  /// The history of the value of the condition `splitCondition` walked last.
  uint32_t conditionHistory_ = 0;
  bool abandoned_ = false;
  const clang::BinaryOperator *discardedAssignment_ = nullptr;
};

} // namespace

void runValueTracking(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function) {
  if (passCounter() != 0 || currentLint().wrapUpRun)
    return;
  if (!currentContext().isOn(Flag::dbg_t))
    return;
  // Templates are walked in their instantiations (the patterns are dependent); library
  // functions only under ++flf.
  if (!function->getBody() || function->isInvalidDecl() || function->isDependentContext())
    return;
  if (currentContext().flagValues()[Flag::lf] <= 1 && isLibraryDecl(function))
    return;
  branchDepth = 0;
  FunctionWalk(analyzer, function).run();
}

} // namespace tarvex
