// The walk of one function body by value tracking. The walk's member functions are
// defined by topic: the walk object and its cells (WalkObject), records and the object
// a constructor builds (WalkRecords), expressions and casts (WalkExpressions), operators
// and arithmetic (WalkOperators), calls and the walks of called bodies (WalkCalls),
// custody of allocated storage and escaping addresses (WalkCustody), indirection checks
// and value history (WalkIndirection), inferences from conditions and comparisons
// (WalkInferences), statements (WalkStatements), loops (WalkLoops), switch statements
// (WalkSwitch) and the merge of paths (WalkMerges).
#pragma once

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/Lint.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "core/ThreadState.h"
#include "core/RunServices.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "diag/render/RenderEnvironment.h"
#include "hooks/ValueTrackingView.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"
#include "vt/IntervalConversions.h"
#include "vt/Debugger.h"
#include "vt/LibraryCalls.h"
#include "vt/ValueSummary.h"
#include "vt/WalkHooks.h"
#include "vt/walk/IntegerWidths.h"
#include "vt/walk/LoopChanges.h"
#include "vt/walk/MemberLayout.h"
#include "vt/walk/SpareVectors.h"
#include "vt/walk/WalkState.h"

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

namespace tarvex::vt::walk {

/// Walks `function` once per call recorded for it in earlier passes (and takes the
/// calls out of the run's data).
/// The number of the walks of function definitions the thread has started (the first is 1).
int32_t &walkCounter();

void replayRecordedCalls(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function);

class WalkScopeView;
struct CalleeFacts;

/// The values of a call's arguments: most calls have few (up to six), kept on the stack.
using CallValues = llvm::SmallVector<ExprValue, 6>;

class FunctionWalk final : public SpecificWalkSource, public DebuggerView {
public:
  FunctionWalk(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function)
      : analyzer_(analyzer), ast_(*analyzer.astContext), widths_(unitIntegerWidths(ast_)),
        generation_(unitGeneration(ast_)),
        function_(function), body_(function->getBody()),
        instantiated_(function->getTemplateInstantiationPattern() != nullptr),
        probesNamed_(namesProbeType(ast_)) {
    CellVectors::take(declOf_, ownerOf_, integerOf_, memberKey_);
    BlockVectors::take(blocks_);
    WalkTables::take(cellOf_, localScopes_, blockLocals_, readWrites_, exitCustody_);
  }
  ~FunctionWalk() override {
    // The walk's cells end with it, and so do the wide intervals they number.
    wideCellIntervals().clear();
    CellVectors::give(declOf_, ownerOf_, integerOf_, memberKey_);
    BlockVectors::give(blocks_);
    WalkTables::give(cellOf_, localScopes_, blockLocals_, readWrites_, exitCustody_);
  }

  void run();

  /// The walk replays a call recorded in an earlier pass: the parameters start with its
  /// arguments, and its path leads every message.
  void setReplay(const RecordedCall *call) { replay_ = call; }
  /// The step debugger that sees the walk's statements and expressions.
  void setDebugger(Debugger *debugger) { debugger_ = debugger; }

  // What the debugger shows (WalkDebugger).
  std::string walkedFunctionName() const override;
  std::vector<std::string> specificWalkTexts() const override;
  void dumpVariables(llvm::StringRef name) override;
  void dumpCells(llvm::StringRef tag) override;
  std::string thisText() const override;
  void dumpReturnValues() override;

private:
  // --- the object of a constructor, destructor, initializer or cleanup function ----------
  /// What the walked function does to the members of its object, as far as the walk
  /// checks them at its end.
  enum class OwnObject : uint8_t { None, Constructor, Initializer, Destructor, Cleanup };

  OwnObject ownObjectRole() const;
  bool releasesOwnObject() const;

  /// Cells for the data members of the object, in declaration order: scalar members that
  /// are not bit-fields. A constructor or initializer finds them uninitialized; a
  /// destructor or cleanup function finds its pointer members (not const) unknown and
  /// presumed to own storage it must release, and tracks no other member.
  void addOwnMemberCells(const clang::CXXRecordDecl *record);
  static bool isConstType(clang::QualType t);

  /// The member and base initializers of a constructor, in order, for the walked
  /// constructor's own object or, in a called constructor, for the object `object` (a
  /// local variable, or the new-expression that made a heap object). A delegating
  /// constructor leaves every member to the constructor it delegates to.
  void walkConstructorInitializers(const clang::CXXConstructorDecl *c,
                                   const void *object = nullptr);

  /// A base initializer: the base class's constructor walked with its arguments for the
  /// same object, whose cells hold the base's members too (the walked constructor's own
  /// object tracks its class's members only: there the body is walked for what it does
  /// with the arguments). A constructor the walk does not enter leaves the base's members
  /// unknown; a trivial one leaves them as they were.
  void walkBaseInitializer(const clang::CXXCtorInitializer *init, const void *object);
  /// The cells of a base class's members (its own bases' and nested records' included)
  /// in the object become unknown.
  void forgetBaseMembers(const clang::CXXRecordDecl *base, const void *object);
  /// Forgets every cell kept under an object's key.
  void forgetCellsOf(const void *key);

  /// The object's members become unknown: something the walk does not follow may have
  /// set them. With `beforeCall`, an uninitialized member is marked as uninitialized
  /// before a call of a member function that may have initialized it.
  void forgetOwnMembers(bool beforeCall);

  /// Whether `this` in the code being walked is the object of the walked constructor.
  bool thisIsOwn() const;
  /// In a called member function, the key of the object whose member cells `this` stands
  /// for (a local variable, or the new-expression of a heap object); null elsewhere.
  const void *thisObject() const;

  static bool isThis(const clang::Expr *e);

  /// A call of a member function of the constructor's class on the object itself.
  bool ownObjectCall(const clang::CallExpr *call) const;

  /// What a call of a member function on the object does to its members when the body is
  /// not walked: an initializer makes them all unknown; another non-const member function
  /// makes them unknown too, but an uninitialized member keeps the mark that only the call
  /// may have initialized it (the first such callee is named by message 1566).
  void ownObjectCallNotWalked(const clang::CXXMethodDecl *m);

  /// The members at the end of the walked function: messages 1401, 1541 and 1566 after a
  /// constructor and 1565 after an initializer function, each followed by "declared here"
  /// at the member; 1540, 1579 and 1578 after a destructor or cleanup function.
  void checkOwnMembers();

  /// Pointer members a destructor or cleanup function leaves holding their storage:
  /// nothing deallocated, zeroed, tested or reassigned them on any path.
  void checkMembersReleased();

  // --- cells -----------------------------------------------------------------------------
  static bool trackedType(clang::QualType t);

  int addCell(const clang::VarDecl *v);
  /// `addCell(v)` for a declared variable whose storage the caller read already
  /// (`v->hasLocalStorage()`: the front end works it out anew at every question).
  int addCell(const clang::VarDecl *v, bool localStorage);
  /// The cell of a tracked local variable, made and named.
  int newVariableCell(const clang::VarDecl *v);
  /// The same, with `integer` the integer type of its cell (`integerTypeOf` its type).
  int newVariableCell(const clang::VarDecl *v, IntegerType integer);

  /// Cells for the variables of static storage the body assigns or steps (not const,
  /// not thread-local, of a tracked type): each starts unknown and escaped, so that a
  /// value assigned is seen by later reads until a call or a write through a pointer
  /// may have changed it. Other variables of static storage keep no cell. What the body
  /// writes is read from the syntax tree once per unit (`staticWritesOf`); which of those
  /// variables already have a cell, and flag ls, are the walk's own.
  void addStaticCells(const clang::Stmt *body);

  int newCell(const clang::ValueDecl *d, const clang::VarDecl *owner);
  int newCell(const clang::ValueDecl *d, const clang::VarDecl *owner, IntegerType integer);

  /// The cell of storage allocated at `allocation` (a new-expression or an allocating
  /// call), one per expression (the storage it allocated last), made when the expression
  /// is first walked: what a single object holds, or for an array (`type` its element
  /// type) the storage as a whole, unknown, which the debugger's texts name by tag. The
  /// cell has no declaration and stands only for the texts of the pointers to it: nothing
  /// reads or writes it through them, and it starts escaped, so that calls and writes
  /// through pointers forget it. -1 for an object of a type the walk does not track.
  /// A string literal's storage has a cell made the same way (see `literalCell`).
  int heapCell(const clang::Expr *allocation, clang::QualType type);
  /// The heap cell of storage just allocated at `allocation` for `pointer`: a buffer's
  /// storage, unknown, or a single object of type `pointee`, uninitialized; -1 for none.
  int allocateStorage(const clang::Expr *allocation, const ExprValue &pointer,
                      clang::QualType pointee);
  /// The cell of a string literal's storage (one per literal, of its element type,
  /// unknown), listed with static storage: the debugger names the literal by its tag.
  int literalCell(const clang::StringLiteral *literal);
  /// The cell of the single object a pointer value points to the beginning of, when it
  /// was allocated and not deallocated since; -1 otherwise.
  int heapCellOf(const Cell &c) const;
  /// Whether the pointer `c` designates the beginning of storage allocated at its
  /// `allocation` (not moved, not deallocated).
  static bool designatesAllocationStart(const Cell &c);
  /// The tag (from 1) of the storage a buffer pointer points into (allocated storage or a
  /// local array), for the debugger's texts (flag vd); 0 for none.
  Tag storageTagOf(const Cell &c) const;
  /// A cell for a local array of constant size, holding what its name decays to (a buffer
  /// pointer to its start): the elements are not tracked, and the cell is not the
  /// variable's (`cellOf_`), so that reads and writes of the array pass it by; the
  /// debugger lists it and names the array by its tag.
  void addArrayCell(const clang::VarDecl *v);
  /// The newest cell of a variable: its own, else its array cell; -1 for none.
  int variableCell(const clang::VarDecl *v) const;
  llvm::DenseMap<const clang::VarDecl *, int> arrayCellOf_;
  /// The type of what cell `id` holds.
  clang::QualType cellType(int id) const;

  using MemberEntry = walk::MemberEntry;
  /// The members the walk keeps of objects of type `t` (see `trackedMembersOf`), read once
  /// per record for the unit's walks.
  const std::vector<MemberEntry> *trackedMembers(clang::QualType t) const {
    return trackedMembersOf(t, generation_);
  }

  /// Cells for the members of a local structure, union or class variable (a parameter
  /// passed by value included), uninitialized or unknown; the members of a union start
  /// unknown (whichever member was written, a read finds a value). A nested record
  /// member gets a key of its own, under which its members' cells are found.
  void addMemberCells(const clang::VarDecl *v, bool initialized);
  /// The same for the object `key` of type `t` whose storage is `owner` (null for one on
  /// the heap); false when the type has no tracked members.
  bool addObjectMemberCells(const void *key, clang::QualType t, const clang::VarDecl *owner,
                            bool initialized);
  /// Cells for the members of the object a new-expression of the walked function makes by
  /// a trivial default construction (uninitialized; zero for `new T()`) or a braced list:
  /// found through the pointers to it (`p->m`) while it lives. Escaped: a call or a write
  /// through another pointer may change them.
  void addHeapMemberCells(const clang::CXXNewExpr *n);
  /// The construction of the object of a new-expression of the walked function by a
  /// user-written constructor whose body the walk follows (`definition`); null for any
  /// other initializer, and for an expression met again (its earlier object's cells are
  /// forgotten: which object a pointer designates is not known).
  const clang::CXXConstructExpr *walkedHeapConstruction(const clang::CXXNewExpr *n,
                                                        const clang::FunctionDecl *&definition);
  /// Walks that construction into the object: its member cells, uninitialized, are what
  /// the constructor's initializers and body set; a member they leave is unknown after.
  void constructHeapObject(const clang::CXXNewExpr *n, const clang::CXXConstructExpr *construct,
                           const clang::FunctionDecl *definition);
  /// The key of the heap object whose members have cells that the pointer expression `e`
  /// (a variable read) points to the beginning of; null for none.
  const void *heapObjectKey(const clang::Expr *e) const;
  /// The pointer operand of `*p` and `p[0]`, which designate the object `p` points to
  /// the beginning of; null for any other expression.
  static const clang::Expr *startDesignator(const clang::Expr *e);
  /// The supplemental 891 after a message on cell `id`: where its storage was allocated.
  void noteStorageAllocated(int id);
  /// The members of the object `key` (of record `r`) that a braced list gives values:
  /// integers (constants, or what the walk of the list found), null pointers and the
  /// zeros of elements left out. Other members keep what they hold.
  void initializeMembers(const void *key, const clang::RecordDecl *r,
                         const clang::InitListExpr *list);
  /// The integer values the walk found for the elements of the braced list of a record
  /// walked last (nested lists included), for `initializeMembers`.
  struct ListedValue {
    std::optional<APSIntInterval> interval;
    uint32_t history = 0;
  };
  llvm::DenseMap<const clang::Expr *, ListedValue> listedValues_;
  unsigned listDepth_ = 0;
  void walkRecordList(const clang::InitListExpr *list);
  /// The members of the object `key` (of record `r`, its bases' and nested records'
  /// members included) after zero-initialization, as `T()` does for a class without a
  /// user-provided constructor: integers 0, pointers null; the others are initialized
  /// to values the walk does not follow.
  void zeroMembers(const void *key, const clang::RecordDecl *r);
  /// The live cell of member `f` of the object `key`; -1 when it has none on this path.
  int liveMemberCell(const void *key, const clang::FieldDecl *f) const {
    auto cell = memberCellOf_.find({key, f});
    return cell == memberCellOf_.end() || cell->second >= static_cast<int>(state_.cells.size()) ? -1 : cell->second;
  }
  /// A structure copied from `from` (a C assignment or initialization, or a trivial copy in
  /// C++): the members of `from` and their values, taken before the operands are walked
  /// (which may forget them), go to the member cells `to` of the copy afterwards. The copy
  /// holds no custody of what a pointer member points to.
  /// The copy false when the two objects' members differ. Walking an operand that names
  /// an object escapes its members; a copy's operands keep how escaped they were.
  struct MemberValues {
    const std::vector<int> *cells = nullptr;
    std::vector<ExprValue> values;
    std::vector<bool> escaped;
  };
  MemberValues memberValues(const clang::Expr *from) const;
  bool copyMembers(const std::vector<int> *to, const MemberValues &from, const clang::Stmt *at);
  std::vector<bool> escapedFlags(const std::vector<int> *cells) const;
  void restoreEscaped(const std::vector<int> *cells, const std::vector<bool> &flags);
  /// The object an initializer or assigned value copies: an lvalue read in C, the argument
  /// of a trivial copy or move construction in C++ (moved with a cast or `std::move`).
  static const clang::Expr *copiedRecord(const clang::Expr *e);
  /// `a = b` in C++ by a trivial copy or move assignment operator, from an object whose
  /// members have cells or from a zeroed or braced temporary (or, for a union, from any
  /// other value: unknown), into one whose members have cells: the members are assigned
  /// as C assigns a structure. False (nothing walked) for any other call, which the walk
  /// of calls then handles.
  bool walkTrivialAssignment(const clang::CallExpr *call, const clang::FunctionDecl *callee);
  /// The end of a record assignment from an object whose members have cells: the copy
  /// writes the target's member cells alone, which keep how escaped they were
  /// (`targetEscaped`, taken before the operands were walked); where the two objects'
  /// members differ, the write goes through an unknown target.
  void assignCopiedMembers(const clang::Expr *target, const MemberValues &copied,
                           const std::vector<bool> &targetEscaped, const clang::Stmt *at);

  /// The key under which the members of the object an expression names are found: a
  /// variable, a nested record member of one (`s.inner`, `this->inner` in a called member
  /// function), a heap object whose members have cells (`*p`, `p[0]`), or null.
  const void *objectKey(const clang::Expr *e) const;
  /// The number by which cells name the field a pointer to member designates, or the
  /// function a function pointer designates (from 1), and the declarations by number.
  uint32_t memberLocator(const clang::ValueDecl *d);
  /// An explicit cast whose written operand is a pointer to a complete type smaller than
  /// the one the cast points to (the casts' own check reports 826 for it).
  bool smallerPointeeWritten(const clang::CastExpr *c) const;
  llvm::SmallVector<const clang::ValueDecl *, 8> memberLocators_;
  llvm::SmallDenseMap<const clang::ValueDecl *, uint32_t, 8> memberLocatorOf_;
  /// The function a function pointer value designates, when the walk knows it.
  const clang::FunctionDecl *designatedFunction(CellKind kind, uint32_t member) const;
  /// The signal handler a call of a signal registration function installs: a function
  /// pointer argument's function, or the one a function pointer member of the structure a
  /// pointer argument points to holds (as `sigaction` takes it). Recorded as a handler,
  /// and as one of an exception signal when the signal number before it names one.
  void recordSignalHandler(const clang::CallExpr *call, const FunctionSemantics &semantics,
                           const CallValues &values, unsigned skip);
  /// The member cell `object.*pm` designates, when pm is a variable known to designate a
  /// field; -1 otherwise.
  int memberPointerCell(const clang::BinaryOperator *b) const;
  /// A cell reached through a pointer (`*p`) or a pointer to member (`obj.*pm`), read or
  /// written: that pointer's variable is read.
  /// A variable or member named (most targets) is reached through no pointer: in line.
  void readDesignator(const clang::Expr *target) {
    if (!llvm::isa<clang::DeclRefExpr, clang::MemberExpr>(target))
      readPointerOfDesignator(target);
  }
  [[gnu::noinline]] void readPointerOfDesignator(const clang::Expr *target);

  /// A write to a member of a union: the other members (those of nested records in it
  /// included) share its storage and become unknown.
  void writeUnionMember(int id);

  /// The member cells of the structure variable or nested record member `e` names, if
  /// any.
  const std::vector<int> *memberCells(const clang::Expr *e) const;

  /// The cell an lvalue designates, -1 for none. A variable named directly and the nodes
  /// that plainly designate none (most of the questions, some 700,000 on SQLite) are
  /// answered here in line; members, dereferences and the rest by `designatedCell`, kept
  /// apart so that this stays a small function.
  int cellIndex(const clang::Expr *e) const {
    switch (e->getStmtClass()) {
    case clang::Stmt::DeclRefExprClass: {
      auto it = cellOf_.find(llvm::cast<clang::DeclRefExpr>(e)->getDecl());
      return it != cellOf_.end() && it->second < static_cast<int>(state_.cells.size()) ? it->second : -1;
    }
    // Nodes `ignoreParens` leaves as they are, and that `designatedCell` finds no cell of.
    case clang::Stmt::ImplicitCastExprClass:
    case clang::Stmt::IntegerLiteralClass:
    case clang::Stmt::CallExprClass:
      return -1;
    // `p->m` in C: no `this`, and no object made by new whose members have cells.
    case clang::Stmt::MemberExprClass:
      if (llvm::cast<clang::MemberExpr>(e)->isArrow() && heapMemberSite_.empty() &&
          !ast_.getLangOpts().CPlusPlus)
        return -1;
      return designatedCell(e);
    default:
      return parenthesizedCell(e);
    }
  }
  [[gnu::noinline]] int designatedCell(const clang::Expr *e) const;
  /// `cellIndex` of the other nodes: parentheses (and the nodes `ignoreParens` looks
  /// through) first.
  [[gnu::noinline]] int parenthesizedCell(const clang::Expr *e) const;

  /// The cell of the variable a pointer expression (a variable read) points to exactly: its
  /// address, not moved, of the variable's own type. -1 when the walk does not know.
  int pointeeCell(const clang::Expr *pointer) const;
  /// The cell of the variable a pointer value points to exactly; with `orNull` also of a
  /// pointer null on some paths (for its text).
  int cellOfPointee(const Cell &c, bool orNull = false) const;
  /// The cell of what a pointer points to exactly, for its text: a variable (the pointer
  /// perhaps null) or an object a new-expression allocated; -1 when there is none.
  int pointedCell(const Cell &c) const;
  /// The value of that cell for a pointer value.
  std::optional<ExprValue> pointedValue(const ExprValue &v) const;
  /// The fields of a pointer value that say where it points, as a cell.
  static Cell pointerCell(const ExprValue &v);

  /// The declaration whose storage holds a cell: its variable (the structure variable of a
  /// member), or the member itself for the object of a constructor.
  const clang::Decl *storageOf(int id) const;

  /// The width and signedness of an integer type (not a bit-precise one); none for the
  /// others. A built-in type's are read from its kind, found once.
  [[gnu::always_inline]] IntegerType integerTypeOf(clang::QualType t) const {
    if (const auto *b = llvm::dyn_cast<clang::BuiltinType>(t->getCanonicalTypeInternal().getTypePtr()))
      return b->isInteger() ? IntegerType{widths_.ofBuiltin(ast_, b, t), widths_.isUnsignedBuiltin(b, t)}
                            : IntegerType{};
    return isIntegerLike(t) ? IntegerType{intWidth(t), unsignedType(t)} : IntegerType{};
  }
  /// `ast_.getIntWidth(t)`, asked of the front end once per type and unit.
  [[gnu::always_inline]] unsigned intWidth(clang::QualType t) const { return widths_.of(ast_, t); }
  /// `t->isUnsignedIntegerOrEnumerationType()`, kept for built-in types per unit.
  [[gnu::always_inline]] bool unsignedType(clang::QualType t) const { return widths_.isUnsigned(t); }
  /// Cell `id` becomes unknown: the whole range of its integer type, kept per cell.
  void setUnknown(int id) {
    if (!products_.empty())
      dropProducts(id);
    if (!correlations_.empty())
      dropCorrelations(id);
    setUnknown(state_.cells.write(id), integerOf_[id]);
  }
  /// Notes that the cell `id` was just assigned `value`: a product of two variables is
  /// remembered (see `products_`).
  void noteProduct(int id, const clang::Expr *value);
  void dropProducts(int id);
  void setUnknown(Cell &c, IntegerType integer);

  bool wholeRangeOf(const APSIntInterval &i) const { return i.isWholeRange(); }

  /// Forgets a cell: unknown, vague, no pending assignment.
  void forget(int id);
  /// Whether `forget` would leave the cell as it is.
  static bool isForgotten(const Cell &c, IntegerType integer);
  /// What calls and writes through pointers may change: the escaped cells.
  /// With `keepHeap` the cells of allocated objects stay (what a standard allocation of a
  /// scalar may change cannot reach them).
  void forgetEscaped(bool keepHeap = false);
  /// Everything the code being walked can reach: in a called body its own cells, what
  /// its reference parameters name and what escaped; the caller's other cells stay.
  void forgetAll();
  /// A point any path may reach (a label): live again, every cell forgotten.
  void revive();
  /// Ends the path where a full-expression (or an arm of a conditional) ends, when a
  /// temporary whose destructor does not return was made on it since the flag read as
  /// `ending` was taken.
  void endPathWithFullExpression(bool ending) {
    if (state_.endsWithFullExpression && !ending) {
      state_.dead = true;
      state_.endsWithFullExpression = false;
    }
  }
  /// The same where a path may fall in: its writes not read yet still wait to be.
  void reviveKeepingUnreadWrites();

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
  Report report(clang::SourceLocation loc, const void *node, unsigned id);

  /// In a template instantiation, whether a message was not yet issued at `loc` by another
  /// instantiation; the supplemental messages follow the decision of their message.
  bool firstInInstantiations(clang::SourceLocation loc, unsigned id);

  /// Adds a record `text` to the history of cell `id` in `s`, linked to `from` and to the
  /// cell's previous history.
  void noteHistory(State &s, int id, const char *text, clang::SourceLocation loc,
                   const clang::Stmt *node, uint32_t from = 0);

  /// The supplemental messages 831 of a value's history, newest first: each record once,
  /// at most `kMaxHistoryLines` of them.
  void reportHistory(uint32_t newest);

  /// A read of cell `id` at `at`: its pending assignment is read, and an uninitialized
  /// value reported. Most reads find neither and end here, without the call.
  void readCell(int id, const clang::Expr *at) {
    hooks_.threads.noteAccess(at, ownerOf_[id], vt::ThreadAccess::Read);
    const Cell &c = std::as_const(state_.cells)[id];
    if (c.pendingAssignment || c.kind == CellKind::Uninitialized ||
        c.kind == CellKind::PossiblyUninitialized)
      readPendingOrUninitialized(id, at);
  }
  [[gnu::noinline]] void readPendingOrUninitialized(int id, const clang::Expr *at);

  /// An access through a pointer whose storage was deallocated (449, or 2434 when on some
  /// paths only), with where it was deallocated and allocated. True when reported.
  bool checkDeallocated(const clang::Expr *pointer, const ExprValue &value,
                        const clang::Expr *at);
  /// Storage deallocated through a pointer: the pointer read and every pointer to the same
  /// allocation now point to deallocated storage.
  void markDeallocated(const ExprValue &value, const clang::Expr *at);

  /// A use of the storage `pointer` points to, which may be deallocated or null; a live
  /// pointer not null on any path, as most are, is passed in line.
  void checkDereference(const clang::Expr *pointer, const ExprValue &value,
                        const clang::Expr *at) {
    if (value.life != Life::Alive || value.kind == CellKind::MaybeNull || value.kind == CellKind::Null)
      checkDeallocatedOrNull(pointer, value, at);
  }
  [[gnu::noinline]] void checkDeallocatedOrNull(const clang::Expr *pointer, const ExprValue &value,
                                                const clang::Expr *at);

  // --- statements ------------------------------------------------------------------------
  /// Every statement and expression begins here: one nested too deeply abandons the walk.
  bool enter(const clang::Stmt *s) {
    if (++depth_ > kMaxDepth && !abandoned_)
      nestedTooDeeply(s);
    return !abandoned_;
  }
  void nestedTooDeeply(const clang::Stmt *s);

  /// A condition the walk does not expect: the walk of the function stops (everything is
  /// unknown from here on), and under ^u message 2400 tells where.
  void unexpected(const clang::Stmt *s, uint32_t code);
  void unexpected(const clang::Decl *d, uint32_t code);
  struct DepthGuard {
    unsigned &d;
    bool active = true;
    ~DepthGuard() { d -= active; }
  };

  void walkStmt(const clang::Stmt *s);
  /// What ends with a block (its locals' unread writes, custody and storage), out of line:
  /// walkStmt's frame is on the stack once for each statement around the one being walked.
  [[gnu::noinline]] void endBlock(const clang::CompoundStmt *block);

  static bool mayRevive(const clang::Stmt *s);
  /// A break or continue: the state it takes to its target is the state after the lockers
  /// of the scopes it leaves have ended.
  void leaveLockScopes(const JumpTarget &target, clang::SourceLocation at);
  /// The lock state a construct starts with, when the thread analysis follows the walk.
  std::optional<ta::TaUnitLockState> lockEntry() const;
  /// After a loop: the lock states of the paths that leave it compared, and the walk goes
  /// on with the state the loop kind's rule selects.
  void settleLoopLocks(const std::optional<ta::TaUnitLockState> &entry, const clang::Stmt *loop);

  /// A new cell for a variable whose value the walk cannot know (a range-for element, a
  /// caught exception).
  void addUnknownCell(const clang::VarDecl *v);

  /// A range-based for statement: the range is walked once; the body runs any number of
  /// times (none included) with an element the walk does not know.
  void walkRangeFor(const clang::CXXForRangeStmt *f);

  /// The end of a loop: the paths that break out join `state_`; values assigned in the
  /// loop may be read by a later iteration, and what the loop changes is forgotten.
  /// `changed` holds the cells the loop assigns, as found on entry; the cells from
  /// `cellMark` on were made in the loop. With `once` the body ran once or never, and
  /// nothing is forgotten.
  void finishLoop(const clang::Stmt *loop, llvm::ArrayRef<int> changed, size_t cellMark,
                  bool once = false);

  /// A try statement: a handler may start wherever the try block may throw, so it sees
  /// the state before the block with everything the block changes forgotten. Inside the
  /// try block an assignment is never taken as unread (a handler may read it).
  void walkTry(const clang::CXXTryStmt *t);

  JumpTarget *innermostSwitch();

  void walkLocalDecl(const clang::Decl *d);
  /// A variable written with an initializer that the front end dropped (one that names a
  /// declaration in error draws no error of its own): what it holds is not known.
  bool initializerDropped(const clang::VarDecl *v) const;

  /// `T x(...)`: the body of a user-provided constructor walked with the arguments and
  /// with `this` standing for the members of the new variable, which start uninitialized.
  /// Members the constructor leaves uninitialized become unknown (message 1401 speaks of
  /// them at the constructor). The base initializers walk the bases' constructors for the
  /// same variable. Constructors the walk does not enter take the general path: the
  /// members are unknown.
  bool constructWalked(const clang::VarDecl *v, const clang::Expr *init);
  /// The arguments of a construction whose constructor body the walk follows, and what
  /// handing them to the constructor does; false when the walk ends on the way.
  bool walkConstructionArguments(const clang::CXXConstructExpr *construct, CallValues &values);

  void assignValue(int id, const ExprValue &value);

  void walkIfChain(const clang::IfStmt *first);

  /// What a loop (or try block) may change (see `LoopChanges`), gathered once per unit.
  const LoopChanges &loopChanges(const clang::Stmt *loop);

  /// Cells the loop may change: assigned, incremented or with their address taken in the
  /// loop; all escaped cells when the loop calls or writes through a pointer.
  void forgetChangedIn(const clang::Stmt *loop);

  /// A variable an expression binds to a reference (a glvalue naming it, not read): the
  /// reference may change it later.
  void forgetBoundByReference(const clang::Expr *e);

  /// Forgets the member cells of the structure variable `e` names.
  void forgetMembers(const clang::Expr *e);

  /// The cells of the variables a loop assigns, increments or takes the address of (few:
  /// kept in line).
  llvm::SmallVector<int, 8> changedCells(const clang::Stmt *loop);
  /// The state on entry of a loop body becomes the state of its first pass.
  void enterLoopBody(llvm::ArrayRef<int> changed);
  /// A for statement that steps its variable by a constant, or by a variable of one value
  /// that no cell of `changed` is, from a known start: the less-than bound the condition
  /// gave the body becomes the last value the steps reach.
  void applyStepRule(const clang::Expr *cond, const clang::Expr *inc,
                     const std::vector<std::pair<int, llvm::APSInt>> &starts, llvm::ArrayRef<int> changed);

  void walkLoop(const clang::Stmt *loop, const clang::Stmt *init, const clang::Stmt *condVar,
                const clang::Expr *cond, const clang::Stmt *body, const clang::Expr *inc,
                bool bodyFirst, const char *keyword);

  void walkSwitch(const clang::SwitchStmt *s);
  /// Whether a case label matches the known value of its switch condition.
  TriState caseMatch(const APSIntInterval &value, const clang::CaseStmt *c) const;
  /// The lowest and highest value a case label selects, in the type of `value`; none when
  /// they are not constants.
  std::optional<std::pair<llvm::APSInt, llvm::APSInt>> caseBounds(const APSIntInterval &value,
                                                                   const clang::CaseStmt *c) const;
  /// The state a case label starts from when the switch selects it: `entry` with the
  /// variable switched on narrowed to the label's value; none when the condition reads no
  /// variable of its own or the label is no constant.
  std::optional<State> caseEntry(const JumpTarget &t, const clang::SwitchCase *label, const State &entry);
  /// The state a label of the switch statement starts from: its entry when the value
  /// may select the label, else the entry of later passes of a loop, else none.
  const State *labelEntry(const JumpTarget &t, const clang::SwitchCase *label) const;

  /// A loop condition `v < e` with `v` a narrower variable than `e` and `e` a known value
  /// beyond the variable's range (message 2415).
  void checkLoopComparison(const clang::Expr *cond, llvm::ArrayRef<int> changed);

  // --- conditions ------------------------------------------------------------------------
  /// Known conditions are reported outside loop, switch and try bodies and the handlers of
  /// a try statement only: there a later pass may see other values, and a handler runs
  /// after any part of its try block. Like every result known in advance, only in the walk
  /// of the function itself: in a called body it holds for one call.
  bool conditionsReported() const {
    return jumpTargets_.empty() && !insideTry_ && !insideHandler_ && generalWalk();
  }
  /// No called body is being walked, and no call recorded in an earlier pass replayed.
  bool generalWalk() const { return frames_.empty() && replayPath_.empty(); }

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
  std::string macroNameAt(clang::SourceLocation loc) const;

  std::optional<ExprSource> describeExprSource(const clang::Expr *e, bool throughComparisons) const;

  /// Message 774: a condition of `keyword` that always has the value `value`.
  void reportKnownCondition(const clang::Expr *cond, clang::SourceLocation at,
                            const char *keyword, const char *value);

  /// Walks a condition: `state_` becomes the state where it holds, `onFalse` the state
  /// where it does not. Returns what is known of the condition's value.
  TriState splitCondition(const clang::Expr *cond, State &onFalse);
  /// `splitCondition` for the condition of a branch. In the body of a loop, walked from
  /// the values the loop starts with, a condition those values decide may go the other
  /// way in a later pass: when it reads a cell an enclosing loop changes, the side that
  /// is dead in this pass is the side of a state where the loop's cells are unknown.
  TriState splitBranchCondition(const clang::Expr *cond, State &onFalse);
  /// Flag zi: a call of a function returning bool that is itself a condition. Its walked
  /// body keeps the states of the returns of true and of false apart; the condition
  /// then holds where the body returned true.
  const clang::CallExpr *conditionCall_ = nullptr;
  std::optional<std::pair<State, State>> conditionCallStates_;
  /// A return of a value in a body walked for `conditionCall_`: the value is split as
  /// a condition; answers its value.
  ExprValue splitReturnedCondition(const clang::Expr *value);
  /// Whether `e` reads a cell that an enclosing loop changes (of the cells from
  /// `firstCell` on).
  bool readsLoopVariant(const clang::Expr *e, size_t firstCell = 0);
  /// Forgets what the loops being walked change: the values a later pass starts from.
  void forgetLoopVariants();
  /// Takes out of `loopVariant_` the variables a for statement's `init` (or the statement
  /// just before a while statement in its block) assigns values no pass changes, keeping
  /// the whole set in `variant`; false when there are none.
  bool settleInitialized(const clang::Stmt *init, std::vector<int> &variant);

  /// A comparison that yields a truth value (not the three-way `<=>`, whose result is an
  /// ordering object).
  /// An operand of && or || whose truth is known in the general walk (944, and 845 when
  /// it is false). True when the operand's truth was known and reportable.
  bool reportLogicalOperand(const clang::BinaryOperator *b, bool right, TriState t,
                            uint32_t history);
  /// An operand of an operator that always evaluates to 0 (845).
  void reportZeroOperand(const clang::Expr *operand, bool right, llvm::StringRef op,
                         uint32_t history);
  static bool isTruthComparison(const clang::BinaryOperator *b);

  static TriState combineAnd(TriState l, TriState r);
  static TriState combineOr(TriState l, TriState r);

  static const clang::Expr *stripReads(const clang::Expr *e);

  static TriState truth(const ExprValue &v);

  /// Narrows cell `id` in `s` to the values that are (`holds`) or are not zero / null.
  void narrowTruth(int id, bool holds, State &s);

  /// Narrows the integer cell `id` in `s` by `cell op bound` (bound in the cell's type).
  void narrowCell(State &s, int id, clang::BinaryOperatorKind op, const APSIntInterval &bound);

  static clang::BinaryOperatorKind negateComparison(clang::BinaryOperatorKind op);

  /// History records of what condition `cond` told of cell `id` where it holds (in
  /// `state_`) and where it does not (in `onFalse`).
  void noteInference(int id, const clang::Expr *cond, State &onFalse);
  /// A history record for a condition `cond` that tests cell `id` while nothing is known
  /// of it: "test of unknown pointer" (it may then be null) or "test of unknown integer"
  /// (it may then be zero).
  void noteUnknownTest(int id, const clang::Expr *cond);
  /// Traces under ^v: the cells a block's end and a function's end tear down, a
  /// parameter a called body is given, and a read of a variable no cell stands for.
  void traceBlockEnd(const clang::CompoundStmt *block);
  void traceParametersEnd(const clang::FunctionDecl *f);
  /// A reference to a template parameter object: static storage of its own, a new cell
  /// at every reference (the walk keeps no value for its record). False for another
  /// declaration.
  bool templateParameterObject(const clang::DeclRefExpr *ref);
  /// Under ^v: the cell made for a reference to a template parameter object.
  void traceTemplateParameterObject(const clang::TemplateParamObjectDecl *object, int id);
  /// Under ^v: the walk resolves a reference to a variable (read, assigned, stepped or its
  /// address taken), with the variable's declaration.
  void traceLookup(const clang::Expr *e);
  void traceMissingVariable(const clang::Expr *e);
  void traceParameter(const clang::ParmVarDecl *p);

  TriState splitComparison(const clang::BinaryOperator *b, State &onFalse);

  /// A comparison of an operand that may hold any value of its type with a value known
  /// only through tracking, decided by the operand's type alone (696); the other operand
  /// written as a constant is the compiler's to judge.
  /// The operand's value is every value of its type (before promotion): a comparison
  /// with it is decided by the type, not by tracking.
  bool typeDecides(const clang::Expr *x, const ExprValue &xv) const;
  bool checkComparisonRange(const clang::BinaryOperator *b, const clang::Expr *x,
                            const ExprValue &xv, const clang::Expr *other, const ExprValue &k);
  TriState compare(clang::BinaryOperatorKind op, const ExprValue &l, const ExprValue &r);
  /// Two non-null pointers into the same array or allocated storage.
  static bool intoSameBuffer(const ExprValue &l, const ExprValue &r);

  /// Narrows the variable behind `side` (if any) in `state_` by `side op other` holding
  /// (`holds`) or not.
  /// A pointer that may designate storage of several kinds, found unequal to `other`:
  /// not the automatic or static storage `other` designates.
  void excludeStorageOf(int id, const ExprValue &other);
  /// A pointer found equal to `other`, the address of automatic or static storage: on this
  /// path it designates that storage and holds nothing to release.
  void holdStorageOf(int id, const ExprValue &other);
  /// A pointer into an array found unequal to `other`, a pointer into the same array at
  /// one place: where its offsets begin or end there, they begin (end) an element further
  /// in (back).
  void excludeOffsetOf(int id, const ExprValue &other, clang::QualType type);
  void narrowByComparison(clang::BinaryOperatorKind op, const clang::Expr *side,
                          const ExprValue &other, bool holds);
  /// The cell `narrowByComparison` narrows for `side`: the variable read, through integer
  /// conversions; -1 for none.
  int comparedCell(const clang::Expr *side) const;
  /// A test that the floating intervals do not decide (a comparison, a value tested, a
  /// switch): the floating variables read in `operand` lose their intervals in `s` (a
  /// guard such as x >= 0 or signbit(x) says what the intervals cannot follow).
  void forgetTestedFloats(const clang::Stmt *operand, State &s);
  /// A call of a classification test of floating values (signbit, isnan, isless, ...,
  /// their built-in forms): like a comparison, wherever it stands.
  static bool classifiesFloats(const clang::CallExpr *call, const clang::FunctionDecl *callee);

  // --- correlations: what a join of paths a zero test told apart keeps of each path -----
  /// The cell the condition `splitCondition` walked last tests as a whole against zero or
  /// null (read, negated, compared equal or unequal to zero), and whether the path where the
  /// condition holds is the one where it is not zero; cell -1 for none.
  struct ZeroTest {
    int cell = -1;
    bool nonZeroHolds = true;
  };
  ZeroTest lastZeroTest_;
  /// That test as a branch keeps it until its paths meet, with the write that left the
  /// cell as it is on the path where it is not zero (while the number stays, so does that)
  /// and the labels met before.
  struct SplitTest {
    int cell = -1;
    bool nonZeroHolds = true;
    uint64_t write = 0;
    uint32_t labels = 0;
  };
  SplitTest splitTest(const State &holds, const State &fails) const;
  /// Whether the split's cell is zero or null (0) in `s`, or not (1), or neither is known
  /// (-1); `holds`: `s` descends from the path where the condition held.
  int splitSide(const SplitTest &split, const State &s, bool holds) const;
  /// Two paths met where a local variable was zero on one and not on the other, and
  /// another held a floating value that differed, or was set on one path only (or null on
  /// one only): its value on each path, while neither variable is written again (every
  /// write drops it, as do a loop and a label).
  struct Correlation {
    int test = -1;
    int value = -1;
    /// The value at the join, where the test is zero, and where it is not (by number in
    /// the `FloatPool`); none for a whole cell.
    std::array<uint32_t, 3> real{};
    /// A whole cell: its value where the test is zero and where it is not, and the write
    /// that left the joined cell (while its number stays, so does the join's value).
    std::shared_ptr<const std::array<Cell, 2>> cells;
    uint64_t joinWrite = 0;
  };
  /// At most one for a value cell, and a few in all.
  llvm::SmallVector<Correlation, 2> correlations_;
  /// Labels the walk came to (paths from elsewhere join there): a split with a label in a
  /// branch is not told apart by the test's own narrowing.
  uint32_t labelsMet_ = 0;
  void meetLabel() {
    ++labelsMet_;
    correlations_.clear();
  }
  /// Merges `source` into `target`, the paths of `split` (`target` that of the condition
  /// held when `targetHolds`), and remembers the correlations the join makes.
  void mergeSplitPaths(State &target, State &&source, const SplitTest &split, bool targetHolds) {
    if (split.cell < 0)
      return mergeInto(target, std::move(source));
    mergeTestedPaths(target, std::move(source), split, targetHolds);
  }
  /// The same for a split that tested a cell: the merge notes the cells whose floating
  /// values differ.
  void mergeTestedPaths(State &target, State &&source, const SplitTest &split, bool targetHolds);
  /// The correlation of cell `value` with the test at a join, of its value there (`merged`)
  /// and on the paths where the test is zero and not.
  void correlate(int test, int value, const Cell &merged, uint32_t realZero, uint32_t realNonZero);
  /// The same for a whole cell that one of the paths left uninitialized or null.
  void correlateCells(int test, int value, const State &joined, const Cell &zero, const Cell &nonZero);
  /// Cell `id` is written: no correlation holds for it.
  void dropCorrelations(int id);
  /// A condition `cond` narrowed cell `test` in `state_` and `onFalse`: where that tells
  /// the test's side of a join (`nonZeroHolds`: the path where it holds is not zero, when
  /// the narrowed cell cannot show it; -1 when unknown), its correlated cells take that
  /// side's value.
  void applyCorrelations(int test, const clang::Expr *cond, State &onFalse, int nonZeroHolds);
  /// The value of the conditional operator walked last, of floating type, whose paths a
  /// zero test told apart: the cell it is assigned to is correlated at once.
  struct Choice {
    const clang::Expr *node = nullptr;
    int test = -1;
    std::array<uint32_t, 2> real{};
  };
  Choice lastChoice_;
  /// A conditional operator `choice` gave `a` on the path `onTrue` and `b` on `state_`.
  void noteChoice(const clang::Expr *choice, const SplitTest &split, const ExprValue &a,
                  const State &onTrue, const ExprValue &b);
  /// Cell `id` was just assigned `value`: the conditional operator walked last, if it is,
  /// or a copy of a correlated floating value (`real`), which is correlated as it is.
  void correlateAssigned(int id, const clang::Expr *value, uint32_t real);
  /// Under flag zi, `side` a sum or difference of a variable and a known amount: narrows
  /// the variable by the bound moved by that amount and answers true.
  bool narrowThroughAmount(clang::BinaryOperatorKind op, const clang::Expr *side,
                           const ExprValue &other);

  // --- expressions -----------------------------------------------------------------------
  /// In line: every expression statement, condition and initializer comes through here.
  ExprValue walkFullExpr(const clang::Expr *e) { return beginFullExpr(e) ? walkExpr(e) : ExprValue{}; }
  /// What every full expression begins with: thread analysis sees it; one the front end
  /// could not make sense of abandons the walk (answers false).
  bool beginFullExpr(const clang::Expr *e) {
    if (ta::FunctionThreads *t = threadsHere())
      t->fullExpression(e, state_.locks);
    if (e->containsErrors()) {
      abandoned_ = true;
      return false;
    }
    return true;
  }

  ExprValue intValue(const llvm::APSInt &v);

  ExprValue unknownOf(clang::QualType t);

  /// Walks every child of an expression the walk does not model.
  ExprValue walkChildren(const clang::Expr *e);
  /// A braced initializer of a scalar prvalue: the value of its one element of the same
  /// type, or, with no element, the zero an integer is value-initialized to. None for any
  /// other list (nothing walked).
  std::optional<ExprValue> bracedScalar(const clang::InitListExpr *list);

  /// A glvalue use of a variable other than a read or an assignment: its address escapes.
  void escape(const clang::Expr *e);
  void escapeMembers(const void *object);
  /// A cell that escaped before and holds nothing this changes is not written, so that the
  /// paths may go on sharing it: in line, as most cells escaped again are.
  void escapeCell(int id) {
    if (const Cell &r = std::as_const(state_.cells)[id];
        !r.escaped || r.pendingAssignment || r.kind == CellKind::Uninitialized ||
        r.kind == CellKind::PossiblyUninitialized)
      escapeCellWritten(id);
  }
  [[gnu::noinline]] void escapeCellWritten(int id);

  ExprValue walkExpr(const clang::Expr *e);

  /// The nodes `walkExpr` does not send to a function of their own.
  ExprValue walkExprInner(const clang::Expr *e);
  /// The value of an integer or character literal.
  ExprValue literalValue(const clang::Expr *e);

  /// A value that may differ between instantiations of a template (a template argument,
  /// a size, a trait, a member enumerator of a class template): in an instantiation the
  /// walk takes it as unknown, so that only what holds for every instantiation is said.
  ExprValue argumentValue(const clang::Expr *e);

  /// Whether a declaration belongs to a template instantiation (a class template
  /// specialization or an instantiated function encloses it).
  static bool insideInstantiation(const clang::Decl *d);
  /// In the general walk of an instantiation: whether the expression (a call, a name), in
  /// the template the walked function was instantiated from, depends on a template
  /// parameter (the callee or the name is chosen by the arguments, or reached through an
  /// object of a type they decide).
  bool chosenByTemplateArguments(const clang::Expr *e);

  static ExprValue valueOf(const Cell &c);

  ExprValue nonNull();

  static ExprValue mergeValues(const ExprValue &a, const ExprValue &b);

  ExprValue walkCast(const clang::CastExpr *c);
  /// The value of type `type` read from a glvalue (the operand of an lvalue-to-rvalue
  /// conversion); `readWithoutCell` when the glvalue designates no cell.
  [[gnu::always_inline]] ExprValue readGLValue(const clang::Expr *sub, clang::QualType type);
  [[gnu::noinline]] ExprValue readWithoutCell(const clang::Expr *sub, clang::QualType type);
  /// The read of a C++ glvalue that C makes a value of (a conditional, a comma, an
  /// assignment, a prefix increment or decrement); none for any other.
  [[gnu::noinline]] std::optional<ExprValue> readCxxDesignation(const clang::Expr *sub, clang::QualType type);
  /// c ? a : b. With `readArms` the conditional is a glvalue being read, and each arm is
  /// read in its branch.
  ExprValue walkConditional(const clang::ConditionalOperator *c, bool readArms);
  /// A cast to the debug probe types: (__vt_alert)e reports e's value, (__vt_assert)e
  /// reports unless e is known to be true. Out of line, as the rarer casts are.
  [[gnu::noinline]] ExprValue walkProbe(const clang::CastExpr *c, bool alert);
  /// The casts `walkCast` does not walk itself.
  [[gnu::noinline]] ExprValue walkRareCast(const clang::CastExpr *c);
  /// An array or function designator decayed to a pointer.
  ExprValue decayedPointer(const clang::CastExpr *c);
  /// A pointer converted to another pointer type, or to a truth value.
  ExprValue pointerCast(const clang::CastExpr *c);
  /// The value read from cell `id` by the read of `sub`.
  [[gnu::always_inline]] ExprValue readValue(int id, const clang::Expr *sub);
  /// An integral conversion, or one to bool.
  ExprValue integralCast(const clang::CastExpr *c);
  /// The value of a const variable of static storage whose initializer is a constant,
  /// of an element of a const array with a braced initializer of constants (the
  /// subscript walked last gives the elements read), or of a string literal's terminator.
  std::optional<ExprValue> constantValue(const clang::Expr *e);
  std::optional<ExprValue> constantElement(const clang::ArraySubscriptExpr *a);
  /// The subscript expression walked last and the value of its index.
  const clang::ArraySubscriptExpr *lastSubscript_ = nullptr;
  std::optional<APSIntInterval> lastIndex_;
  /// Notes whether the access `*p` or `p[i]` walked with element pointer `p` reads the
  /// terminator of a string literal, whose value `constantValue` then gives.
  void noteTerminatorRead(const ExprValue &p, const clang::Expr *access);
  /// The access walked last that read a string literal's terminator.
  const clang::Expr *terminatorRead_ = nullptr;
  /// At most this many elements of a const array are joined for one read.
  static constexpr uint64_t kMaxConstantElements = 64;

  /// The text of a value in messages, history records and traces: an interval, "nullptr",
  /// "&(" the text of what it points to ")" or "[size]@offset/element size" for a pointer
  /// (then "?" when possibly null, " C" or " c?" for custody), "unknown".
  static std::string valueText(const ExprValue &v, const std::string &pointee, Tag storage = 0);
  /// The text of a buffer's size: "10", or "0:36" for a size known within bounds.
  static std::string sizeText(const ByteSize &size);
  /// The same for a value of the walk: what a pointer points to (nested values at the
  /// print-depth limit are "<...>") and the custody of the variable it was read from are
  /// looked up.
  std::string describe(const ExprValue &v, unsigned depth = 0) const;
  /// The text of a function pointer, "&(f())", or of a pointer to a data member, "&S::x";
  /// none for other values.
  std::optional<std::string> locatorText(const ExprValue &v) const;
  /// What the debug probe prints for expressions whose value no cell holds: "std::nullptr_t",
  /// a function designator as "&(f())", a pointer to a member function as "&S::f", and a
  /// record object with the values of its members (`recordText`); none otherwise.
  std::optional<std::string> designatorText(const clang::Expr *e) const;
  /// A record object as "{ :Base = { ... }, .field = value }" ("{ }" without members);
  /// none when the walk keeps no cells for its members.
  std::optional<std::string> recordText(const clang::Expr *e, unsigned depth) const;
  std::string membersText(const void *key, const clang::RecordDecl *r, unsigned depth) const;

  ExprValue walkUnary(const clang::UnaryOperator *u);

  bool sameType(const APSIntInterval &i, clang::QualType t) const;

  /// Walks an lvalue for its side effects and reads (not the variable itself).
  void walkLValue(const clang::Expr *e);

  /// A write the walk cannot place: through a pointer, into a member or an element.
  void writeThroughUnknown() { forgetEscaped(); }

  // --- calls ---------------------------------------------------------------------------
  /// One call whose body the walk follows: what the 894 text is made of, and where the
  /// paths that return meet.
  struct CallFrame {
    const clang::FunctionDecl *callee = nullptr;
    /// The call, whose place `location` gives.
    const clang::Expr *call = nullptr;
    clang::SourceLocation location() const { return call->getExprLoc(); }
    /// The values of the arguments, which the call holds while its body is walked.
    llvm::ArrayRef<ExprValue> arguments;
    /// For an argument that points to a tracked variable, that variable's value.
    std::vector<std::optional<ExprValue>> pointees;
    State returns = deadState();
    std::optional<ExprValue> result;
    /// `this` in the called body is the walked constructor's object.
    bool ownThis = false;
    /// `this` in the called body stands for this object (a local variable or the
    /// new-expression of a heap object), whose members have cells.
    const void *thisObject = nullptr;
    /// The branch depth at the call.
    unsigned entryBranchDepth = 0;
    /// The scope depth of the called body's parameters and outermost block: a local at a
    /// smaller depth is a caller's.
    unsigned bodyScopeDepth = 0;
    /// The first cell of the called body, and the caller's cells its reference parameters
    /// name.
    size_t cellMark = 0;
    std::vector<int> referenceCells;
    /// The body is walked for a call that is a condition (flag zi): the states of its
    /// returns of true and of false.
    bool splitsReturns = false;
    State returnsTrue = deadState();
    State returnsFalse = deadState();
  };

  /// The text of an argument value in a call text: an integer's interval, "nullptr", a
  /// buffer as [size]@offset/element size, the address of a known variable as &(value).
  /// The text of an argument's value; `pointee`, when given, is what it points to.
  std::string argumentText(const ExprValue &v, const std::optional<ExprValue> &pointee) const;

  std::vector<SpecificWalkFrame> frames() const override;

  /// What an argument names: the cells it passes by reference or by address (a variable,
  /// or the members of a structure variable), and whether by address.
  struct ArgumentTarget {
    llvm::SmallVector<int, 4> cells;
    bool address = false;
    /// The cells are the members of a structure variable.
    bool record = false;
  };
  /// What the arguments of one call name, and those cells as they were before each
  /// argument was walked; most calls have few arguments, and most arguments name no cell.
  using ArgumentTargets = llvm::SmallVector<ArgumentTarget, 6>;
  /// Those cells one argument's after another's, in one vector.
  class CellsBefore {
  public:
    explicit CellsBefore(size_t arguments) : ends_(arguments, 0) {}
    /// Adds a cell the next argument names; `close(i)` ends argument i's, in order.
    void add(const Cell &c) { cells_.push_back(c); }
    void close(size_t i) { ends_[i] = static_cast<uint32_t>(cells_.size()); }
    llvm::ArrayRef<Cell> operator[](size_t i) const {
      uint32_t begin = i ? ends_[i - 1] : 0;
      return llvm::ArrayRef<Cell>(cells_.data() + begin, ends_[i] - begin);
    }

  private:
    llvm::SmallVector<Cell, 4> cells_;
    llvm::SmallVector<uint32_t, 8> ends_;
  };
  /// Fills `t`, as yet empty, with what the argument names (in place: a call's targets are
  /// made before its arguments are walked).
  void argumentTarget(const clang::Expr *arg, ArgumentTarget &t) const;

  /// The parameter an argument initializes (null for the object of a member operator and
  /// for variadic arguments).
  static const clang::ParmVarDecl *parameterOf(const clang::FunctionDecl *f,
                                               const clang::CallExpr *call, unsigned i);
  static bool memberOperatorCall(const clang::CallExpr *call, const clang::FunctionDecl *f);

  /// How a parameter lets the callee reach what the argument names (see `parameterReach`):
  /// 0 not at all (by value), 1 read only (pointer or reference to const), 2 read and write.
  static unsigned reach(clang::QualType t);

  ExprValue walkCall(const clang::CallExpr *call);
  /// __builtin_assume(c) and __assume(c): the walk goes on where c holds.
  static bool isAssumption(const clang::FunctionDecl *callee);
  ExprValue walkAssumption(const clang::CallExpr *call);

  /// `p->f()` with a member function that is not const: the object may release itself (a
  /// reference count dropping to zero, `delete this` in a walked body the walk cannot
  /// relate to the pointer), so the pointer variable holds its storage no longer.
  void releaseThroughMemberCall(const clang::CallExpr *call);

  /// The local object whose member cells a call of a member function works on: the
  /// variable named (`obj.f()`, the left operand of a member operator), the object `this`
  /// stands for in a called body (`f()`, `this->f()`), or the variable a pointer is known
  /// to point to (`p->f()`). The object expression of `obj.f()`, `this->f()` and `p->f()`
  /// is walked here (`walked`): naming the object is no escape of it.
  const void *boundObject(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                          bool &walked);
  /// The callee expression of a call that names its function (`f(...)`, an operator
  /// function): its nodes are counted as walked (they count toward the budget of called
  /// bodies) without the walk, which finds nothing in them for a call whose callee is
  /// known. False, with nothing counted, for any other expression.
  bool countNamedCallee(const clang::Expr *e);

  /// The variables of static storage a call's pointer arguments, its arguments of the form
  /// `*p` and its object (`p->f()`, `(*p).f()`) are known to reach, for the thread analysis.
  ta::CallPointees callPointees(const clang::CallExpr *call, const CallValues &values) const;
  /// The variable of static storage a pointer expression (a variable read, an address)
  /// points to, as the walk holds it now.
  const clang::VarDecl *heldStaticPointee(const clang::Expr *pointer) const;

  /// Walks the arguments of a call in order: their values (appended to `values`, empty
  /// before), what each names and the state of those cells before the argument was walked.
  /// For a library function (`libraryCallee`), an argument that is the address of a member
  /// of a local structure reaches that member only: a library function does not step from
  /// a member to the structure around it, as code of the program may.
  void walkArguments(llvm::ArrayRef<const clang::Expr *> args, CallValues &values,
                     ArgumentTargets &targets, CellsBefore &before,
                     bool libraryCallee = false);
  /// The member whose address is the argument being walked, of a library function: its
  /// object is not used as a whole (see `walkArguments`).
  const clang::MemberExpr *libraryMemberArgument_ = nullptr;
  /// The member `arg` takes the address of, when it is reached with "." from a local
  /// variable (`&s.a.b`); null otherwise.
  const clang::MemberExpr *localMemberAddress(const clang::Expr *arg);

  /// Whether the body of `callee` is walked for this call: it has a definition with a body
  /// and one parameter per argument, it is not being walked already (recursion), no
  /// semantic forbids it, the call is no virtual dispatch, the nesting stays within
  /// -vt_depth (with bonuses for constant expressions and predicates) and the walk's budget
  /// of nodes is not spent.
  /// The callee is the walked function or one of the calls being followed.
  bool isRecursiveCall(const clang::FunctionDecl *definition) const;
  /// A call of virtual method `m` at `site` that the dynamic type of its object decides.
  bool isVirtualDispatch(const clang::CXXMethodDecl *m, const clang::Expr *site) const;
  /// A recursive call whose arguments a later pass can replay.
  bool recordableRecursion(const clang::FunctionDecl *definition, const clang::Expr *site) const;
  /// `semantics`: those of `callee`, which the caller has asked for already.
  bool mayWalk(const clang::FunctionDecl *callee, const clang::Expr *site, unsigned arguments,
               const clang::FunctionDecl *&definition, const FunctionSemantics *semantics);
  /// The same, with the facts kept for `callee`.
  bool mayWalk(CalleeFacts &facts, const clang::FunctionDecl *callee, const clang::Expr *site,
               unsigned arguments, const clang::FunctionDecl *&definition,
               const FunctionSemantics *semantics);

  /// Walks the body of `definition` for one call: value parameters are new cells holding
  /// the arguments' values, reference parameters name the caller's cells, the returns
  /// give the result and the state after the call. The callee's cells end with the call.
  /// `facts`: those kept for `callee`, whose definition is `definition`.
  ExprValue walkBody(CalleeFacts &facts, const clang::FunctionDecl *callee,
                     const clang::FunctionDecl *definition, const clang::Expr *call,
                     llvm::ArrayRef<const clang::Expr *> args, unsigned skip,
                     const CallValues &values, bool ownThis, const void *object);
  /// Fills the facts' set-up of the definition's parameters, once.
  void readBodyParameters(CalleeFacts &facts, const clang::FunctionDecl *definition) const;

  std::string callText(const CallFrame &f) const;

  /// Removes the cells made since `mark` (a called body's variables and parameters) and
  /// the bindings of those cells and of the declarations in `bound` (parameters without a
  /// cell of their own). Storage allocated at `kept` (what
  /// the call returns) outlives the body: its live heap cell comes back as a new cell.
  void endCells(size_t mark, llvm::ArrayRef<const clang::Decl *> bound,
                const clang::Expr *kept = nullptr);
  /// The member cells of a heap object a called body made (from `mark` on), kept while the
  /// body's cells end: the cells in order and, for the object's key and each nested
  /// record's, the positions of its cells among them.
  struct HeapMembers {
    struct Member {
      Cell cell;
      const clang::ValueDecl *decl;
      IntegerType integer;
      const void *key;
    };
    std::vector<Member> members;
    std::vector<std::pair<const void *, std::vector<size_t>>> lists;
  };
  /// The keys of the object `key` of type `t`: its own and its nested records'.
  llvm::SmallVector<const void *, 4> objectKeys(const void *key, clang::QualType t);
  /// Before the cells of a called body end (from `mark` on): the member cells of the heap
  /// objects it made are dropped with their keys, but those of `kept` (the object the call
  /// returns) are saved.
  HeapMembers takeHeapMembers(size_t mark, const clang::CXXNewExpr *kept);
  /// After: the saved member cells of `kept` come back as new cells.
  void restoreHeapMembers(const clang::CXXNewExpr *kept, HeapMembers &saved);

  /// Message 424: `how` (0 delete, 1 delete[], 2 free) does not match the way the storage
  /// the pointer points to was allocated, or the pointer does not point to the beginning
  /// of an allocation: into an array past its first element, to a constant address, to
  /// static storage or to an automatic variable.
  /// "allocated here" (891) where the storage a pointer value designates was made, when
  /// known.
  void noteAllocatedHere(const ExprValue &v);
  void noteAllocatedHere(StorageSite site);
  void checkDeallocation(const ExprValue &v, unsigned how, const clang::Expr *at);

  /// Message 473 (C): a parameter declared as an array of L bytes given a null pointer, the
  /// address of a smaller variable or a buffer with fewer than L bytes left.
  void checkSizedArrayParameter(const clang::Expr *arg, const ExprValue &v,
                                const clang::ParmVarDecl *param);

  /// An argument's effect on what it names. A callee that can only read: a likely
  /// uninitialized variable pointed to is reported (603), and what was known stays. A
  /// callee that may write and is not walked: the variable becomes unknown, even when it
  /// was uninitialized (an out parameter is the callee's to set); with the inout semantic
  /// it is read at the call first. A walked callee decides itself; flag ai makes an
  /// uninitialized variable unknown before the walk. With `unwritten`, a possibly
  /// uninitialized variable a walked callee may write is marked (`Cell::unwrittenByCall`)
  /// and its cell added there, unless a call around this one marked it first.
  void applyArgumentEffect(const clang::Expr *arg, const ArgumentTarget &target,
                           llvm::ArrayRef<Cell> before, unsigned reach, bool walked,
                           bool inout, llvm::SmallVectorImpl<int> *unwritten = nullptr);
  /// After the walk of a called body, the cells `applyArgumentEffect` marked: one that
  /// some path of the callee wrote and that may still be uninitialized becomes unknown
  /// (which paths return which result is not kept); every mark goes.
  void settleUnwrittenByCall(llvm::SmallVectorImpl<int> &marked);

  // --- custody ---------------------------------------------------------------------------
  static bool isPointerKind(CellKind k);

  /// Custody moves away from the pointer variable a value was read from: returns that
  /// variable's cell (the origin), or -1.
  int takeCustody(const ExprValue &v) { return takeCustody(v.source); }
  int takeCustody(int source);

  /// The variable an assigned or initializing value comes from: the one it was read from, or
  /// in C, for the value of an assignment (`buf = ptr = malloc(n)`), the variable that
  /// assignment gave it to, as `ptr = malloc(n); buf = ptr;` reads it. -1 for none.
  int assignedFrom(const ExprValue &v, const clang::Expr *rhs) const;

  /// Storage released through a pointer read from a variable (delete, free): the variable
  /// holds it no longer, whatever is known of its value.
  void releaseCustody(const ExprValue &v);
  /// A pointer member a destructor or cleanup function presumes to own storage (an unknown
  /// value holding custody, no allocation seen) is presumed so no longer.
  void releasePresumed(int id);
  static bool isPointerToMutable(clang::QualType type);

  /// A value read from a custodial pointer variable goes where the walk does not follow
  /// it (a callee, an object's initializer): the variable's storage may be kept there.
  void handOver(const ExprValue &v) { handOver(v.source); }
  /// An argument: its value, or the pointer variable itself bound to a reference.
  void handOver(const ExprValue &v, const ArgumentTarget &target);
  /// Whether an argument reads or names a pointer variable that holds storage.
  bool holdsCustody(const ExprValue &v, const ArgumentTarget &target) const {
    return holdsCustody(v.source) ||
           (!target.record && !target.address && target.cells.size() == 1 && holdsCustody(target.cells[0]));
  }
  bool holdsCustody(int id) const {
    return id >= 0 && id < static_cast<int>(state_.cells.size()) && state_.cells[id].custody != Custody::None;
  }

  /// An address into the storage of a pointer variable (`p + n`, `&p[i]`, `&p->m`) goes
  /// where the walk does not follow it: the storage may be kept there (a list link of a
  /// structure, a header before the data).
  void handOverDerived(const clang::Expr *e);
  /// The pointer variable whose storage an address points into, through casts; -1 when
  /// the address is not one of those forms.
  int derivedFrom(const clang::Expr *e) const { return trackedPointers_ ? trackedDerivation(e) : -1; }
  /// `derivedFrom` while some pointer variable is tracked.
  [[gnu::noinline]] int trackedDerivation(const clang::Expr *e) const;
  int pointerVariable(const clang::Expr *e) const;
  void handOver(int id);

  /// Whether a callee may keep a pointer argument: any function but one of the C library,
  /// which keeps none given for a typed object or through an ellipsis (a `void *` may be
  /// user data handed on, as to a thread), nor the buffer a copying, filling or reading
  /// function of the library writes (`semantics`, when the callee has some).
  /// `libraryCallee`: the callee is library code.
  static bool mayKeepArgument(const clang::FunctionDecl *callee, bool libraryCallee,
                              const clang::ParmVarDecl *param, const FunctionSemantics *semantics);
  /// Whether a call of `callee` (whose kept facts are `facts`) is a library call: it is
  /// declared first in library code, or, wherever it is declared, it has the name and type
  /// the front end knows as a standard library function's (a `void free(void *);` of the
  /// module's own is the library's free). Asked once per function for the unit.
  static bool libraryCall(CalleeFacts &facts, const clang::FunctionDecl *callee);
  /// malloc, calloc, realloc or free of the library: given sizes and the storage they
  /// allocate, they reach no other storage the caller holds (the objects allocated stay).
  static bool libraryAllocator(bool libraryCallee, const FunctionSemantics *semantics);

  /// The custody a pointer variable's cell holds where the variable ends: none for a null
  /// pointer, for one whose address escaped and for one handed over.
  uint8_t custodyAtExit(int id) const;
  /// Joins the custody of a pointer variable on one more path that leaves its block; a
  /// path where the pointer is null says nothing (no allocation to release there).
  void joinExitCustody(int id);
  /// A return in the walked function: the pointer variables of every enclosing block end.
  void noteCustodyAtExit();
  /// Messages 429 and 593 at the end of a block of the walked function: a pointer
  /// variable declared in it still holds storage on every path that leaves it (429) or on
  /// some (593), nothing having freed, returned, stored or handed the storage over.
  void checkPointersAtBlockEnd(const clang::CompoundStmt *block);
  /// The locals a block declares end with it: pointers to them point to ended storage,
  /// and a use through one gives 449 (2434 where it ended on some paths only).
  void endLocalStorage(const clang::CompoundStmt *block);
  /// The same for the pointers of the innermost scope, which ends at `end`.
  void checkPointersAtScopeEnd(clang::SourceLocation end, const clang::Stmt *scope);

  /// Flag fc: a function that is not library code (`libraryCallee`) takes custody of what
  /// a pointer to non-const hands it; `type` is the type of the parameter, or of the
  /// argument in a call through a pointer, which names no function (null: no custody).
  bool takesCustodyByDefault(bool libraryCallee, clang::QualType type) const;

  /// A callee that takes custody of an argument: the variable read, or the one bound to a
  /// reference, holds the storage no longer.
  void passCustody(const ExprValue &v, const ArgumentTarget &target);

  /// Messages 810, 423 and 672: an assignment to a pointer variable that holds storage
  /// (a compound assignment moves it, any assignment loses it) unless the value assigned
  /// comes from the variable itself (`origin`) or the pointer is null.
  void checkCustodialTarget(int id, int origin, const clang::BinaryOperator *b, bool compound);
  /// A pointer that holds storage is moved while another pointer variable points to the
  /// beginning of the same object (`p = buf = malloc(n); p += k;`, whichever of the two the
  /// chain gave it to): that one holds the storage from here on, and true. False, with
  /// nothing changed, where no such variable is.
  bool passCustodyToHolder(int id);
  /// The other variables of `s` that point to the beginning of the allocated object the
  /// pointer of cell `id` points to the beginning of: copies of one result of an allocation.
  llvm::SmallVector<int, 2> sameBeginning(const State &s, int id) const;

  ExprValue walkBinary(const clang::BinaryOperator *b);

  static bool isVoidPointer(clang::QualType t);

  /// The size in bytes of what a pointer type points to; 0 when unknown.
  int64_t elementSize(clang::QualType pointer) const;

  /// The buffer of an array of known size decayed to `pointer`.
  std::optional<Buffer> arrayBuffer(clang::QualType array, clang::QualType pointer) const;
  /// The same, one box per pair of types kept for the unit (the decay of an array variable,
  /// met at most of its uses, or of a string literal): copies share it until one of them
  /// writes.
  SharedOptional<Buffer> keptArrayBuffer(clang::QualType array, clang::QualType pointer) const;
  /// Allocated storage of `count` times `each` bytes, both integers the walk knows within
  /// bounds (new T[n], malloc, calloc); none when the count is unknown or too vague, or
  /// the size may not fit in 63 bits. A negative count allocates nothing: the size starts
  /// at 0.
  static std::optional<Buffer> allocatedBuffer(const ExprValue &count, const APSIntInterval &each,
                                               int64_t elementSize);
  /// Whether an allocation's count or size is an integer the walk knows within bounds.
  static bool knownSize(const ExprValue &count);

  /// The buffer of the address of a single scalar variable (`&x`, with x's own type).
  std::optional<Buffer> singleVariableBuffer(const clang::Expr *sub, clang::QualType pointer) const;

  static Int128Interval int128(int64_t v) { return Int128Interval(v); }
  /// A buffer's size as a 128-bit signed interval.
  static Int128Interval int128(const ByteSize &size) { return Int128Interval(size.min, size.max); }

  /// An integer known well enough to move a pointer by: not forgotten, and bounded on the
  /// side its type would leave open.
  static bool knownAmount(const ExprValue &n);

  /// Pointer `p` moved by `n` elements (forward or back). A non-null pointer stays
  /// non-null; a pointer into a buffer of known size gets its new offset, and a pointer
  /// moved beyond the end of its buffer is reported (416, 662), one moved before its
  /// beginning too (676; 428 for the address of an element certainly before it). One
  /// past the end is fine.
  ExprValue movePointer(const ExprValue &p, const ExprValue &n, bool forward,
                        const clang::Expr *at);

  /// Message 415 or 661: an access through `p` that ends beyond its buffer; 448: a read
  /// inside the buffer but past the end of the string it holds.
  void checkAccessBounds(const ExprValue &p, const clang::Expr *at);

  // --- the ends of strings (WalkStrings.cpp) ---------------------------------------------
  /// The target of the plain assignment being walked (a write, not a read, when the
  /// subscript or dereference walker meets it), and whether that write lies past the
  /// terminator of its buffer's string, which it therefore leaves in place.
  const clang::Expr *writeTarget_ = nullptr;
  bool writeAfterEnd_ = false;
  /// A write through a pointer or a call that may write through its arguments: the
  /// string ends that copies left before their buffers' ends are no longer certain.
  void forgetEarlyEnds();
  /// A write to `target` that is not a tracked cell: unless it names a variable, it may
  /// move a terminator.
  void writeThrough(const clang::Expr *target);
  /// The same for a call, unless nothing it is given may be written through.
  void forgetEarlyEndsAtCall(const clang::CallExpr *call);
  /// A string copy: the destination's buffer now holds a string that ends where the
  /// source's did (offsets taken into account). `result` is the call's value.
  void copyStringEnd(const CallValues &values, const clang::CallExpr *call,
                     ExprValue &result);
  /// The length of the string a call that measures one (strlen) is given, as its value
  /// `result`, where the walk knows it: a string literal's at a known offset.
  void measuredStringLength(const CallValues &values, ExprValue &result);
  /// The end a string copy left in local array `v`, or -1.
  int32_t arrayStringEnd(const clang::VarDecl *v) const;

  /// Message 676 (or `certain` when the offset is negative on every path): an offset
  /// into buffer `b` that may lie before its beginning. A possibly negative offset further
  /// back than the buffer is long comes from an amount only bounded by its type, not by
  /// the code: no message.
  bool reportBeforeBeginning(const Buffer &b, unsigned certain, const clang::Expr *at);

  /// Message 2662: a pointer to a single variable moved, or subscripted, by an amount
  /// known not to be zero.
  void reportSingleObjectStep(const ExprValue &p, const ExprValue &n, const clang::Expr *at);

  /// Reports how many bytes lie beyond a buffer of `size` bytes (the likely message when
  /// every value does). A possible excess larger than the buffer itself comes from an
  /// amount only bounded by its type, not by the code: no message.
  bool reportExcess(Int128Interval excess, TriState beyond, const ByteSize &size, unsigned likely,
                    unsigned possibly, const clang::Expr *at);

  /// Whether `v`, of the signed type `t`, may be the most negative value of its width
  /// (negating it overflows; 2704). Unknown values are not suspected.
  bool reachesMostNegative(const ExprValue &v, clang::QualType t) const;
  /// The result of `%` and `&` when one operand is unknown: an unsigned value modulo an
  /// amount, or a mask (of a bit-field's width when the masked value is one).
  std::optional<ExprValue> unknownOperandResult(clang::BinaryOperatorKind op, const ExprValue &l,
                                                const ExprValue &r, clang::QualType t,
                                                const clang::BinaryOperator *e);
  ExprValue arithmetic(clang::BinaryOperatorKind op, const ExprValue &l, const ExprValue &r,
                       clang::QualType t, const clang::BinaryOperator *e);

  /// Message 414: a divisor that may be zero because the walk narrowed or computed it so.
  void checkDivision(const clang::BinaryOperator *b, const ExprValue &divisor);

  /// Where a local variable was declared: the depth of its scope and of the branches
  /// around it.
  void noteLocal(const clang::VarDecl *v) { noteLocal(v, v->hasLocalStorage()); }
  void noteLocal(const clang::VarDecl *v, bool localStorage);

  /// Static storage an lvalue names: a variable with static storage duration.
  static FixedStorage staticStorage(const clang::Expr *e);

  /// A member of an object an lvalue names (not one at the start of an object a pointer
  /// designates: in C its address is the object's).
  bool isSubobject(const clang::Expr *e) const;

  /// The variable of static storage (not a reference) an lvalue names.
  static const clang::VarDecl *staticObject(const clang::Expr *e);

  /// The local variable (automatic storage, not a reference) an lvalue names.
  static const clang::VarDecl *localObject(const clang::Expr *e);
  /// `localObject(e)`, `staticStorage(e)` and `staticObject(e)` at once, what a pointer to
  /// the lvalue `e` takes from it: the variable's storage is read once.
  struct NamedStorage {
    const clang::VarDecl *local = nullptr;
    FixedStorage fixed = FixedStorage::None;
    const clang::VarDecl *object = nullptr;
  };
  static NamedStorage namedStorage(const clang::Expr *e);
  /// The variable whose member (reached through ".") `e` designates.
  static const clang::VarDecl *memberOwner(const clang::Expr *e);

  /// Messages 1782, 1940, 1414, 789 and 733: an assignment that stores the address of a
  /// reference parameter or of a local variable where it may outlive the variable (a
  /// static variable, a member of the object, a pointer of an enclosing block). A local
  /// declared outside the branch the assignment is in, and a static target inside a
  /// branch, are left alone: another path may undo the assignment.
  /// A pointer variable returned while it points to a local of the walked function (674,
  /// 809).
  void checkReturnedAddress(const clang::Expr *returned, const ExprValue &value);

  void checkAddressEscape(const clang::BinaryOperator *b, const ExprValue &v);

  /// Operands of an arithmetic operator that always evaluate to 0 where that makes the
  /// operation pointless (845), in the general walk.
  void checkZeroOperands(const clang::BinaryOperator *b, clang::BinaryOperatorKind op,
                         const ExprValue &l, const ExprValue &r);
  /// A null pointer constant or an integer constant 0.
  bool isZeroConstant(const clang::Expr *e) const;
  /// A write of a variable by an expression statement, or by a postfix step anywhere, waits
  /// to be read (838, 438); not when the value `assigned` is a zero constant (a deliberate
  /// reset). The constant is evaluated only for writes that could wait.
  void notePendingWrite(int id, const clang::Expr *write, const clang::Expr *assigned = nullptr);
  /// Variables of a block whose last value assigned was never read (438), where the
  /// block ends.
  void checkWritesAtBlockEnd(const clang::CompoundStmt *block);
  /// The same for the blocks a return statement leaves, at the return.
  void checkWritesAtReturn(const clang::ReturnStmt *ret);
  /// The locals of a block that the unread-write check considers, in declaration order.
  const llvm::SmallVector<const clang::VarDecl *, 4> &blockLocals(const clang::CompoundStmt *block);
  /// Whether the last value assigned to a variable of type `t` is one to read before the
  /// variable ends.
  static bool unreadWriteMatters(clang::QualType t);
  /// The write still waiting to be read in the cell of `v`, if any.
  const clang::Expr *unreadWrite(const clang::VarDecl *v) const;
  /// The same for the variable of cell `id`.
  const clang::Expr *unreadWrite(int id) const;
  /// Each variable that ends with `block` and its write not read yet: the block's locals
  /// newest first, then, where the block is the walked function's body, its parameters.
  template <class Visit> void forEachUnreadAtEnd(const clang::CompoundStmt *block, Visit &&visit) {
    for (const clang::VarDecl *v : llvm::reverse(blockLocals(block)))
      if (const clang::Expr *write = unreadWrite(v))
        visit(v, write);
    if (block == body_)
      for (auto [v, id] : llvm::reverse(endingParameters_))
        if (const clang::Expr *write = unreadWrite(id))
          visit(v, write);
  }
  /// 438 for `v` at `at`, with the write not read.
  void reportUnreadWrite(clang::SourceLocation at, const void *node, const clang::VarDecl *v,
                         const clang::Expr *write);
  /// Whether an assignment stores into a pointer variable the result of realloc given
  /// that variable (`p = realloc(p, n)`).
  bool reallocatesItself(const clang::BinaryOperator *b) const;
  /// 838 for a write that every path overwrote in branches (the paths met again at its
  /// depth or above) before any read.
  void checkWritesOverwrittenOnEveryPath();
  /// One branch deeper: the branch gets the next `branchSerial`.
  void enterBranch() {
    if (openBranches_.size() <= ++branchDepth)
      openBranches_.resize(branchDepth + 1, 0);
    openBranches_[branchDepth] = ++branchSerial;
  }
  /// The deepest branch still open that holds the pending assignment of `c`: from there
  /// on it waits on every path. A branch its write was made in that has ended since does
  /// not count, though one of the same depth may be open now.
  unsigned pendingReach(const Cell &c) const {
    unsigned d = std::min<unsigned>(c.pendingDepth, branchDepth);
    while (d > 0 && d < openBranches_.size() && openBranches_[d] > c.pendingSerial)
      --d;
    return d;
  }
  /// Where a write happened in the walked function: for a write made by a called body
  /// (flag cw), the call.
  clang::SourceLocation writeLocation(const clang::Expr *write) const;

  ExprValue walkAssignment(const clang::BinaryOperator *b);

  ExprValue walkCompoundAssignment(const clang::CompoundAssignOperator *b);

  /// The nodes a walk of `nodes` statements and expressions may visit, called bodies
  /// included; beyond it calls are not walked.
  static constexpr uint64_t kBudgetPerNode = 2;
  static constexpr uint64_t kBudgetBase = 500;
  /// Nesting kept free for the walk of a called body.
  static constexpr unsigned kDepthReserve = 100;
  /// The number of statements and expressions of a function's body, counted once per
  /// translation unit.
  uint64_t bodySize(const clang::FunctionDecl *f) const { return bodySize(f->getBody()); }
  uint64_t bodySize(const clang::Stmt *body) const;

  std::vector<std::unique_ptr<CallFrame>> frames_;
  /// Frames of walks of called bodies that ended, emptied as a new frame is, for the next
  /// calls: their vectors keep their room.
  std::vector<std::unique_ptr<CallFrame>> spareFrames_;
  std::unique_ptr<CallFrame> takeFrame();
  void releaseFrame(std::unique_ptr<CallFrame> frame);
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
  /// Whether a statement step may raise the hook event of a step: no hook listens when the
  /// walk begins, and none can start listening in a walk no debugger may stop.
  bool stepEvents_ = true;
  /// Flag ai: what a call may write through a pointer counts as initialized.
  bool initializedByCalls_ = false;
  /// Flag zi.
  bool advancedInference_ = false;
  /// Flag cw: a value a called body writes into a variable of the walked function is the
  /// walked function's to read (438). Such writes, and the call that made each.
  bool calleeWritesOwned_ = false;
  llvm::DenseMap<const clang::Expr *, clang::SourceLocation> calleeWriteCalls_;
  /// Flag ii: conditions narrow no value.
  bool inferencesOff_ = false;
  /// Flag ^v at 2 or more: each inference a condition applies is traced.
  bool traceInferences_ = false;
  void traceInference(int id, const char *target, const char *kind) const;
  /// Flag iz: a zero assigned counts as an ordinary write for the unused-write checks.
  bool zeroIsWrite_ = false;
  /// Flag iw: an initialization counts as a write for the unused-write checks.
  bool initializationIsWrite_ = false;
  /// Flag ls: calls the walk does not enter may change the function's static locals.
  /// Without it, the static locals only ever read, assigned or stepped by name (their
  /// cells) keep their values across such calls and writes through pointers.
  bool callsReachStaticLocals_ = false;
  /// Their cells. They are made once, before the body's statements are walked, and every
  /// body walked for a call after that makes its cells above them: the end of a called
  /// body never frees one for a later cell to take, and the set needs no clearing.
  llvm::DenseSet<int> keptStatics_;
  /// The cells as the last visit of escaped cells that settled them left them (see
  /// `forgetEscaped`).
  SharedChunks<Cell>::Mark escapedSettledAt_;
  /// Flag nz: an integer known to be zero (or not) converts to a null (or non-null) pointer.
  bool integerNullness_ = false;
  /// Flag nr: pointers returned by functions the walk does not enter may be null.
  bool nullableResults_ = false;
  /// Flags uu and up: a value reported as uninitialized, or a pointer reported as null,
  /// is unknown (not null) afterwards; without them every use is reported.
  bool uninitializedUnknownAfterReport_ = false;
  int nullAfterReport_ = 0;
  /// Flag fc: functions that are not library code take custody of pointers to non-const.
  bool custodyToCallees_ = false;
  History history_;
  vt::WalkHooks hooks_;
  /// The thread analysis of the walked body; null when it does not follow this walk.
  std::unique_ptr<ta::FunctionThreads> threads_;
  /// The thread analysis where the walked function's own body is walked on a live path.
  /// Exchanges the walk's state with `other`. Without thread analysis every path holds the
  /// same (empty) locks, and they stay where they are.
  void exchangeState(State &other);
  ta::FunctionThreads *threadsHere() const {
    return threads_ && frames_.empty() && !state_.dead && !abandoned_ ? threads_.get() : nullptr;
  }
  ta::FunctionThreads *threadsInBody() const { return threads_ && frames_.empty() ? threads_.get() : nullptr; }

  // --- the semantics of library calls, streams and recorded calls (WalkLibraryCalls) ----
  /// Whether a pointer argument counts as null (1), possibly null (2) or not (0) for the
  /// semantics of a call; -1 when it is no pointer the walk knows.
  int argumentNullness(const ExprValue &v) const;
  /// The arguments of a call (after `skip` objects) as the checks of semantics see them;
  /// the stream of each stream argument gets a state of its own to advance.
  std::vector<ArgumentFacts> argumentFacts(const clang::CallExpr *call,
                                           const FunctionSemantics &semantics,
                                           const CallValues &values, unsigned skip);
  /// The checks of a call against its semantics, made before its body is walked or not.
  void checkCallSemantics(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                          const FunctionSemantics &semantics, const CallValues &values,
                          unsigned skip);
  void issueFindings(const std::vector<CallFinding> &findings, const CallValues &values,
                     unsigned skip, const clang::CallExpr *call);
  /// What the semantics make of the result of a call not walked: storage of a known size,
  /// an opened stream.
  /// The callee's return semantic checked against the call's value, which it may narrow.
  void applyReturnSemantic(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                           const FunctionSemantics &semantics, const CallValues &values,
                           unsigned skip, ExprValue &result);
  /// The value of a call whose return semantic allocates storage: a pointer holding it.
  ExprValue allocatedResult(const clang::CallExpr *call, const ReturnAllocation &a);
  /// freopen: its stream argument's variable stands for the reopened stream.
  void reopenStream(const FunctionSemantics &semantics, const CallValues &values,
                    const ExprValue &result);
  void applyResultSemantics(const clang::CallExpr *call, const FunctionSemantics &semantics,
                            const CallValues &values, ExprValue &result);
  /// Streams handed to a call not walked as anything but a stream argument: any operation
  /// may have come last.
  void forgetStreamStates(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                          const FunctionSemantics *semantics, const CallValues &values,
                          unsigned skip);
  /// A call of an external function without a body here: its arguments are kept for the
  /// later passes, which walk the body with them.
  void recordCall(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                  const CallValues &values, unsigned skip);
  ValueSummary summaryOf(const ExprValue &v) const;
  std::string locationText(clang::SourceLocation loc) const;
  void installReplayArguments();
  bool rewinding() const { return debugger_ && debugger_->rewinding(); }

  mutable FileValuePool files_;
  FloatPool floats_;
  /// A cell has held a floating interval in this walk: only then may a comparison have
  /// intervals to forget.
  bool floatCells_ = false;
  /// A floating value was assigned in this walk, or a variable of floating type declared
  /// without one, or a conditional operator of floating type met: only then may paths a
  /// test told apart hold different floating values where they meet (see `Correlation`).
  bool floatVariables_ = false;
  /// A variable was declared without an initializer in this walk, or given a null pointer:
  /// only then may paths a test told apart differ in what they set (see `Correlation`).
  bool unsetVariables_ = false;
  /// Static local variables whose initializers are being walked, and those reported as
  /// initialized re-entrantly.
  llvm::SmallVector<const clang::VarDecl *, 2> staticInits_;
  llvm::SmallPtrSet<const clang::VarDecl *, 2> reentered_;
  /// A call of `callee` (canonical) that enters a function again while the initializer of
  /// one of its static local variables runs (2410).
  void checkReentrantInit(const clang::FunctionDecl *callee);

  // --- floating values ----------------------------------------------------------------
  /// A floating value of one interval.
  ExprValue floatValue(FloatInterval interval);
  /// The interval of a floating value of type `t`, when it has one of t's format.
  const FloatInterval *floatOf(const ExprValue &v, clang::QualType t) const;
  /// A floating value converted to the floating type `t` (rounded to nearest).
  ExprValue convertFloat(const ExprValue &v, clang::QualType t);
  /// + - * / of two floating values of the result's type, else unknown.
  std::optional<ExprValue> floatArithmetic(clang::BinaryOperatorKind op, const ExprValue &l,
                                           const ExprValue &r, clang::QualType t);
  const RecordedCall *replay_ = nullptr;
  std::vector<std::string> replayPath_;
  Debugger *debugger_ = nullptr;
  /// The debugger may stop in this walk (settled as the walk starts): every statement and
  /// expression asks.
  bool debuggerStops_ = false;
  LintASTAnalyzer &analyzer_;
  clang::ASTContext &ast_;
  IntegerWidths &widths_;
  /// The generation of the walked syntax tree (see `unitGeneration`).
  const unsigned generation_;
  const clang::FunctionDecl *function_;
  /// Its body, where its parameters end.
  const clang::Stmt *body_;
  /// Its parameters whose last value assigned is one to read, in order, with their cells.
  llvm::SmallVector<std::pair<const clang::VarDecl *, int>, 4> endingParameters_;
  /// The walked function is a template instantiation (or a member of one).
  bool instantiated_;
  /// The source ranges (begin and end, raw) of the expressions of that template that depend
  /// on its parameters, gathered at the first question.
  llvm::DenseSet<uint64_t> dependentInPattern_;
  bool dependentInPatternRead_ = false;
  /// The unit spells the name of a debug probe type (`__vt_alert`, `__vt_assert`) somewhere:
  /// without it no cast is a probe, and none needs a look at the name of its type.
  bool probesNamed_;
  static bool namesProbeType(const clang::ASTContext &ast);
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
  /// Cells of the members of local structure variables, by the object's key (the variable,
  /// or the key of a nested record member) and field; every cell of each key.
  llvm::DenseMap<std::pair<const void *, const clang::FieldDecl *>, int> memberCellOf_;
  llvm::DenseMap<const void *, std::vector<int>> memberCellsOf_;
  /// The keys of nested record members, by the key of their object and field; the storage
  /// that gives each key its identity; the key of each member cell (null for others).
  llvm::DenseMap<std::pair<const void *, const clang::FieldDecl *>, const void *> nestedObjectOf_;
  std::deque<char> nestedKeys_;
  std::vector<const void *> memberKey_;
  /// The vectors above indexed by cell, handed on from one walk of the thread to the next.
  using CellVectors = SpareVectors<std::vector<const clang::ValueDecl *>, std::vector<const clang::VarDecl *>,
                                   std::vector<IntegerType>, std::vector<const void *>>;
  /// The allocation and type of each heap cell (see `heapCell`), by cell (no allocation
  /// for the others; cells past its end are not heap cells), and the cell of each
  /// allocation.
  struct HeapObject {
    const clang::Expr *allocation = nullptr;
    clang::QualType type;
  };
  std::vector<HeapObject> heapObjectOf_;
  /// The allocating expressions the walk has run, and the number of the last object each
  /// made (see `ObjectSerial`): a pointer to what one made before designates an older
  /// object when it runs again (see `newObjectAt`).
  llvm::DenseMap<const clang::Expr *, uint16_t> allocationsRun_;
  /// Each time one ran again, in order (the values of a call's arguments already walked
  /// are brought up to date with those that ran while the later ones were walked).
  std::vector<const clang::Expr *> allocationsRerun_;
  /// The new-expression that made the heap object of each member cell that has one.
  llvm::DenseMap<int, const clang::CXXNewExpr *> heapMemberSite_;
  llvm::DenseMap<const clang::Expr *, int> heapCellOf_;
  /// The heap cell of an allocation, live or not; -1 for none.
  int allocationCell(const clang::Expr *allocation) const;
  /// The live heap cell of an allocation; -1 for none. A heap cell is escaped while it
  /// lives; on a path that deallocated its storage it is not (and unknown).
  int liveHeapCell(const clang::Expr *allocation) const;
  /// Before `allocation` makes an object: the pointers to those it made before (on this
  /// path) designate older ones. Returns the new object's number.
  uint16_t newObjectAt(const clang::Expr *allocation);
  std::vector<JumpTarget> jumpTargets_;
  /// While the condition of a loop is split on entry: the cells the loop changes. A
  /// bound the condition gives them replaces the limit on that side (the loop moves the
  /// variable from its start toward the bound) instead of narrowing the start value.
  llvm::DenseSet<int> loopNarrowed_;
  /// The cells the loops whose bodies are being walked change (see `splitBranchCondition`).
  std::vector<int> loopVariant_;
  /// The last while statement met in a block and the statement before it in the block
  /// (null for the first).
  std::pair<const clang::Stmt *, const clang::Stmt *> whileAfter_{nullptr, nullptr};
  /// The `branchSerial` of the branch open at each depth (see `enterBranch`).
  llvm::SmallVector<uint32_t, 32> openBranches_;
  /// Variables last assigned the product of two others (`len = n * size`) while none of
  /// the three was written again: where the product is not 0, neither factor is.
  llvm::SmallVector<std::array<int, 3>, 4> products_;
  unsigned depth_ = 0;
  /// How many scopes (blocks, and statements that may declare variables) enclose the
  /// statement being walked.
  unsigned scopeDepth_ = 0;
  /// The scopes open around the statement being walked, outermost first, as the hook
  /// fields of a step show them: the statement that opened each (a block, or a statement
  /// that may declare variables) or the function whose parameters it holds, its depth, and
  /// the number of cells made before it opened.
  struct OpenScope {
    const clang::Stmt *opener = nullptr;
    const clang::FunctionDecl *function = nullptr;
    unsigned depth = 0;
    size_t firstCell = 0;
  };
  std::vector<OpenScope> openScopes_;
  llvm::DenseMap<const clang::CompoundStmt *, llvm::SmallVector<const clang::VarDecl *, 4>>
      blockLocals_;
  /// Writes that some path has read (true) or took unread to a goto's label, where they
  /// may be read (false): a return on another path reports neither, the end of their block
  /// only the second.
  llvm::DenseMap<const clang::Expr *, bool> readWrites_;
  /// Writes a branch overwrote unread, and the first assignment that did; the cells that
  /// hold such a write, until the paths meet (`checkWritesOverwrittenOnEveryPath`).
  llvm::DenseMap<const clang::Expr *, const clang::Expr *> firstOverwrites_;
  llvm::SmallVector<int, 4> overwrittenCells_;
  friend class WalkScopeView;
  /// The scope depth and branch depth of each local variable's declaration.
  llvm::DenseMap<const clang::VarDecl *, std::pair<unsigned, unsigned>> localScopes_;
  /// The pointer variables (and their cells) declared in each block being walked, in the
  /// walked function only; and the custody each holds on the paths that left its block
  /// through a return.
  std::vector<llvm::SmallVector<std::pair<const clang::VarDecl *, int>, 4>> blocks_;
  /// Handed on from one walk of the thread to the next, as the vectors by cell are.
  using BlockVectors = SpareVectors<decltype(blocks_)>;
  size_t trackedPointers_ = 0;
  llvm::DenseMap<int, uint8_t> exitCustody_;
  /// The tables nearly every walk fills, handed on from one walk of the thread to the next.
  using WalkTables = SpareVectors<decltype(cellOf_), decltype(localScopes_), decltype(blockLocals_),
                                  decltype(readWrites_), decltype(exitCustody_)>;
  unsigned reportingOff_ = 0;
  unsigned insideTry_ = 0;
  unsigned insideHandler_ = 0;
  /// The history of the value of the condition `splitCondition` walked last.
  uint32_t conditionHistory_ = 0;
  bool abandoned_ = false;
  /// The expression of the expression statement being walked (its value is discarded).
  const clang::Expr *discardedAssignment_ = nullptr;
};

/// The walk's scopes as the hook fields of a step read them: "unknown storage", "static
/// storage" and "dynamic storage" first (the dynamic one holds the cells of objects that
/// new-expressions allocated; the size and custody of allocated storage are properties of
/// the pointers to it), then the scopes open around the step.
class WalkScopeView final : public ValueTrackingScopes {
public:
  explicit WalkScopeView(const FunctionWalk &walk) : walk_(walk) {}
  unsigned numScopes() const override;
  std::string scopeName(unsigned scope) const override;
  WalkScopeKind scopeKind(unsigned scope) const override;
  unsigned numVariables(unsigned scope) const override;
  const clang::ValueDecl *variable(unsigned scope, unsigned index) const override;
  unsigned numCells(unsigned scope) const override;
  std::string cellValue(unsigned scope, unsigned index) const override;
  std::string variableValue(const clang::ValueDecl *variable) const override;

  /// The cells of the scope, and the variables they belong to, in creation order.
  std::vector<size_t> cellsOf(unsigned scope) const;
  std::vector<const clang::VarDecl *> variablesOf(unsigned scope) const;

private:
  const FunctionWalk &walk_;
};

} // namespace tarvex::vt::walk
