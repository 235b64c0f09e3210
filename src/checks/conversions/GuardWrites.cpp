#include "checks/conversions/GuardWrites.h"

#include "ast/ExpressionServices.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/DenseMap.h"

#include <algorithm>
#include <deque>

namespace tarvex {

/// What a statement's code writes: how often it assigns, steps or takes the address of each
/// variable or member (by declaration, in address order), and how many calls it makes.
struct OperandWrites::Counts {
  llvm::SmallVector<std::pair<const clang::Decl *, uint32_t>, 4> writes;
  uint32_t calls = 0;

  uint32_t of(const clang::Decl *d) const {
    auto at = std::lower_bound(writes.begin(), writes.end(), d,
                               [](const auto &entry, const clang::Decl *key) { return entry.first < key; });
    return at != writes.end() && at->first == d ? at->second : 0;
  }
};

namespace {

using Counts = OperandWrites::Counts;

/// Where a block's statements write: for each declaration, the places of the statements that
/// write it, and the places of those that call, each in order.
struct BlockWrites {
  llvm::DenseMap<const clang::Decl *, llvm::SmallVector<uint32_t, 2>> writers;
  llvm::SmallVector<uint32_t, 8> callers;
};

/// The layout of a long block: each statement's place, and for each place the place after
/// the last label before it.
struct BlockLayout {
  llvm::DenseMap<const clang::Stmt *, uint32_t> places;
  llvm::SmallVector<uint32_t, 0> afterLabel;
  uint32_t firstLabelStatement = ~0u;
  llvm::SmallVector<uint32_t, 8> tests;
};

/// The counts of the unit being checked, kept until another unit begins (its nodes live as
/// long as it is analysed). Entries are never moved once made.
struct UnitWrites {
  unsigned generation = ~0u;
  llvm::DenseMap<const clang::Stmt *, const Counts *> counts;
  std::deque<Counts> store;
  llvm::DenseMap<const clang::CompoundStmt *, std::unique_ptr<BlockWrites>> blocks;
  llvm::DenseMap<const clang::CompoundStmt *, std::unique_ptr<BlockLayout>> layouts;
  llvm::DenseMap<std::pair<const clang::Stmt *, bool (*)(const clang::Stmt *)>, bool> answers;

  void beginUnit(const clang::ASTContext &context) {
    unsigned now = unitGeneration(context);
    if (now == generation)
      return;
    generation = now;
    counts.clear();
    store.clear();
    blocks.clear();
    layouts.clear();
    answers.clear();
  }
};

thread_local UnitWrites unitWrites;

/// The declaration an assignment, step or address-of writes: a variable or a member.
const clang::Decl *writtenDecl(const clang::Expr *target) {
  target = ignoreParenImpCasts(target);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(target))
    return ref->getDecl();
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(target))
    return member->getMemberDecl();
  return nullptr;
}

/// What `s` itself writes (not its code): the declaration, and whether it is a call.
const clang::Decl *ownWrite(const clang::Stmt *s, bool &call) {
  call = llvm::isa<clang::CallExpr>(s);
  if (const auto *assignment = llvm::dyn_cast<clang::BinaryOperator>(s))
    return assignment->isAssignmentOp() ? writtenDecl(assignment->getLHS()) : nullptr;
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s))
    return unary->isIncrementDecrementOp() || unary->getOpcode() == clang::UO_AddrOf ? writtenDecl(unary->getSubExpr())
                                                                                    : nullptr;
  return nullptr;
}

/// The nodes a plain look at a statement's code may visit before its counts are taken.
constexpr unsigned kLookBudget = 256;

/// Adds the writes of `s` and of all of its code to `into` (unsorted, one entry a write or a
/// statement already counted).
void gather(const clang::Stmt *s, llvm::SmallVectorImpl<std::pair<const clang::Decl *, uint32_t>> &into,
            uint32_t &calls) {
  if (auto known = unitWrites.counts.find(s); known != unitWrites.counts.end()) {
    into.append(known->second->writes.begin(), known->second->writes.end());
    calls += known->second->calls;
    return;
  }
  bool call = false;
  const clang::Decl *written = ownWrite(s, call);
  calls += call;
  if (written)
    into.push_back({written, 1});
  for (const clang::Stmt *child : s->children())
    if (child)
      gather(child, into, calls);
}

const Counts &countsOf(const clang::Stmt *s) {
  if (auto known = unitWrites.counts.find(s); known != unitWrites.counts.end())
    return *known->second;
  Counts made;
  gather(s, made.writes, made.calls);
  llvm::sort(made.writes, [](const auto &a, const auto &b) { return a.first < b.first; });
  // One entry a declaration, with the sum of its counts.
  size_t kept = 0;
  for (size_t i = 0; i < made.writes.size(); ++i) {
    if (kept && made.writes[kept - 1].first == made.writes[i].first)
      made.writes[kept - 1].second += made.writes[i].second;
    else
      made.writes[kept++] = made.writes[i];
  }
  made.writes.resize(kept);
  const Counts &stored = unitWrites.store.emplace_back(std::move(made));
  unitWrites.counts[s] = &stored;
  return stored;
}

const BlockWrites &blockWritesOf(const clang::CompoundStmt *block) {
  std::unique_ptr<BlockWrites> &entry = unitWrites.blocks[block];
  if (entry)
    return *entry;
  auto made = std::make_unique<BlockWrites>();
  uint32_t place = 0;
  for (const clang::Stmt *s : block->body()) {
    const Counts &counts = countsOf(s);
    for (const auto &[decl, count] : counts.writes)
      made->writers[decl].push_back(place);
    if (counts.calls)
      made->callers.push_back(place);
    ++place;
  }
  // Counting the statements may have grown the table the entry is in.
  std::unique_ptr<BlockWrites> &slot = unitWrites.blocks[block];
  slot = std::move(made);
  return *slot;
}

/// Whether one of the places lies in [first, end).
bool anyIn(llvm::ArrayRef<uint32_t> places, size_t first, size_t end) {
  auto at = std::lower_bound(places.begin(), places.end(), uint32_t(first));
  return at != places.end() && *at < end;
}

bool isLoop(const clang::Stmt *s) {
  return llvm::isa<clang::WhileStmt, clang::DoStmt, clang::ForStmt, clang::CXXForRangeStmt>(s);
}

bool isLabel(const clang::Stmt *s) { return llvm::isa<clang::LabelStmt, clang::SwitchCase>(s); }

/// A run of statements this long is asked through its block's places of writes.
constexpr size_t kFewStatements = 16;

/// A block this long is laid out once; a shorter one is read each time.
constexpr size_t kLaidOutBlock = 32;

} // namespace

bool answeredOnce(const clang::ASTContext &context, const clang::Stmt *s, bool (*answer)(const clang::Stmt *)) {
  unitWrites.beginUnit(context);
  if (auto known = unitWrites.answers.find({s, answer}); known != unitWrites.answers.end())
    return known->second;
  const bool value = answer(s);
  unitWrites.answers[{s, answer}] = value;
  return value;
}

std::optional<BlockPlace> placeInBlock(const clang::ASTContext &context, const clang::CompoundStmt *block,
                                       const clang::Stmt *child) {
  llvm::ArrayRef<clang::Stmt *> body(block->body_begin(), block->body_end());
  BlockPlace place;
  if (body.size() < kLaidOutBlock) {
    size_t at = 0;
    place.jumpTarget = llvm::isa<clang::LabelStmt>(child);
    while (at < body.size() && body[at] != child) {
      place.jumpTarget |= llvm::isa<clang::LabelStmt>(body[at]);
      if (isLabel(body[at++]))
        place.first = at;
    }
    if (at == body.size())
      return std::nullopt;
    place.at = at;
    if (isLabel(child))
      place.first = at;
    return place;
  }
  unitWrites.beginUnit(context);
  std::unique_ptr<BlockLayout> &layout = unitWrites.layouts[block];
  if (!layout) {
    layout = std::make_unique<BlockLayout>();
    uint32_t after = 0;
    for (uint32_t i = 0; i < body.size(); ++i) {
      layout->places.try_emplace(body[i], i);
      layout->afterLabel.push_back(after);
      if (isLabel(body[i]))
        after = i + 1;
      if (llvm::isa<clang::LabelStmt>(body[i]) && layout->firstLabelStatement == ~0u)
        layout->firstLabelStatement = i;
      if (llvm::isa<clang::IfStmt, clang::WhileStmt>(body[i]))
        layout->tests.push_back(i);
    }
  }
  auto found = layout->places.find(child);
  if (found == layout->places.end())
    return std::nullopt;
  place.at = found->second;
  place.first = isLabel(child) ? place.at : layout->afterLabel[place.at];
  place.jumpTarget = layout->firstLabelStatement <= place.at;
  place.laidOut = true;
  place.tests = layout->tests;
  return place;
}

OperandWrites::OperandWrites(const clang::ASTContext &context, const clang::Stmt *node, PathSource path,
                             const clang::Expr *operand)
    : context_(context), sources_(context.getSourceManager()), node_(node), pathSource_(path) {
  unitWrites.beginUnit(context);
  struct Reads {
    OperandWrites &self;
    void collect(const clang::Stmt *s) {
      if (!s)
        return;
      if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s)) {
        self.decls_.push_back(ref->getDecl());
        if (const auto *variable = llvm::dyn_cast<clang::VarDecl>(ref->getDecl()))
          self.changedByCalls_ |= variable->hasGlobalStorage();
      } else if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(s)) {
        self.decls_.push_back(member->getMemberDecl());
        self.changedByCalls_ = true;
      }
      for (const clang::Stmt *child : s->children())
        collect(child);
    }
  };
  Reads{*this}.collect(operand);
}

OperandWrites::OperandWrites(const clang::ASTContext &context, const clang::Stmt *node,
                             llvm::ArrayRef<const clang::Stmt *> path, const clang::Expr *operand)
    : OperandWrites(context, node, PathSource(), operand) {
  path_ = path;
}

llvm::ArrayRef<const clang::Stmt *> OperandWrites::path() const {
  if (!path_)
    path_ = pathSource_();
  return *path_;
}

size_t OperandWrites::placeOf(const clang::Stmt *s) const {
  llvm::ArrayRef<const clang::Stmt *> holders = path();
  for (size_t i = 0; i < holders.size(); ++i)
    if (holders[i] == s)
      return i;
  return kNotHeld;
}

bool OperandWrites::endsBefore(const clang::Stmt *s) const {
  return sources_.isBeforeInTranslationUnit(sources_.getExpansionLoc(s->getEndLoc()),
                                            sources_.getExpansionLoc(node_->getBeginLoc()));
}

bool OperandWrites::writesAny(const Counts &counts, const Counts *besides) const {
  if (changedByCalls_ && counts.calls > (besides ? besides->calls : 0))
    return true;
  for (const clang::Decl *d : decls_)
    if (counts.of(d) > (besides ? besides->of(d) : 0))
      return true;
  return false;
}

std::optional<bool> OperandWrites::look(const clang::Stmt *s, unsigned &budget) const {
  if (s == node_)
    return false;
  if (budget == 0)
    return std::nullopt;
  --budget;
  bool call = false;
  const clang::Decl *written = ownWrite(s, call);
  if ((call && changedByCalls_) || (written && llvm::is_contained(decls_, written)))
    return true;
  for (const clang::Stmt *child : s->children())
    if (child)
      if (std::optional<bool> found = look(child, budget); !found || *found)
        return found;
  return false;
}

bool OperandWrites::writesBesideNode(const clang::Stmt *s) const {
  // Short code is looked at; long code is counted once and asked.
  unsigned budget = kLookBudget;
  if (std::optional<bool> found = look(s, budget))
    return *found;
  const Counts &own = countsOf(node_);
  return writesAny(countsOf(s), &own);
}

bool OperandWrites::mayWrite(const clang::Stmt *s) const {
  unsigned budget = kLookBudget;
  if (std::optional<bool> found = look(s, budget))
    return *found;
  return writesAny(countsOf(s), nullptr);
}

bool OperandWrites::changedIn(const clang::Stmt *s, bool repeated) const {
  if (!s || s == node_)
    return false;
  if (endsBefore(s)) // it does not hold the node
    return mayWrite(s);
  // Code that writes none of the operand's variables and members (the node's own code
  // aside) changes it nowhere: one look at its counts, neither a search for the node nor
  // a descent to it through every level of a long expression.
  if (!mayWrite(s))
    return false;
  size_t at = placeOf(s);
  if (at == kNotHeld)
    return changedInOther(s, repeated);
  return changedInHolder(s, at, repeated);
}

bool OperandWrites::changedInOther(const clang::Stmt *s, bool repeated) const {
  // All of it runs before the node (on this pass, or on the pass before); code after the
  // node runs after it on this pass.
  return (repeated || endsBefore(s)) && mayWrite(s);
}

bool OperandWrites::changedInHolder(const clang::Stmt *s, size_t at, bool repeated) const {
  if (!repeated && isLoop(s) && !endsBefore(s))
    repeated = true;
  // All the loop's code but the node's own.
  if (repeated)
    return writesBesideNode(s);
  // The statement that holds the node comes just before `s` on the path.
  const clang::Stmt *holder = at > 0 ? path()[at - 1] : node_;
  if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(s)) {
    llvm::ArrayRef<clang::Stmt *> body(block->body_begin(), block->body_end());
    const size_t place = llvm::find(body, holder) - body.begin();
    return place < body.size() && changedInStatements(block, 0, place);
  }
  for (const clang::Stmt *child : s->children()) {
    if (!child || child == node_)
      continue;
    if (at > 0 && child == holder) {
      if (changedInHolder(child, at - 1, false))
        return true;
    } else if (changedInOther(child, false)) {
      return true;
    }
  }
  return false;
}

bool OperandWrites::writtenInStatements(const clang::CompoundStmt *block, size_t first, size_t end) const {
  const BlockWrites &writes = blockWritesOf(block);
  if (changedByCalls_ && anyIn(writes.callers, first, end))
    return true;
  for (const clang::Decl *d : decls_)
    if (auto places = writes.writers.find(d); places != writes.writers.end() && anyIn(places->second, first, end))
      return true;
  return false;
}

bool OperandWrites::changedInStatements(const clang::CompoundStmt *block, size_t first, size_t last) const {
  llvm::ArrayRef<clang::Stmt *> body(block->body_begin(), block->body_end());
  if (first > last || last >= body.size())
    return false;
  if (last - first >= kFewStatements) {
    if (!writtenInStatements(block, first, last + 1))
      return false;
  } else if (std::none_of(body.begin() + first, body.begin() + last + 1,
                          [&](const clang::Stmt *s) { return s != node_ && mayWrite(s); })) {
    return false;
  }
  const clang::Stmt *holder = body[last] == node_ || placeOf(body[last]) != kNotHeld ? body[last] : nullptr;
  const size_t end = holder ? last : last + 1;
  if (first < end) {
    // Statements in order: when the last ends before the node, all of them do. A few are
    // looked at one by one.
    if (end - first > kFewStatements && endsBefore(body[end - 1])) {
      if (writtenInStatements(block, first, end))
        return true;
    } else {
      for (size_t k = first; k < end; ++k)
        if (changedIn(body[k], false))
          return true;
    }
  }
  return holder && changedIn(holder, false);
}

} // namespace tarvex
