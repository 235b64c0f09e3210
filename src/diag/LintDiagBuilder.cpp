/*
 * Collects the arguments and ranges of one message and passes them to clang's engine together,
 * when emit() is called or the builder is destroyed. While the thread holds messages, emit() moves
 * the builder to a per-thread list instead, which issueHeldDiagnostics() later works through in
 * order. A builder that openUnlessDropped() marks as dropped ignores what is streamed into it.
 * During a report the message's anchor and subject lie on a thread-local stack, where
 * currentDiagnosticAnchor() and currentDiagnosticSubject() find them.
 */
#include "diag/LintDiagBuilder.h"
#include "diag/DiagnosticHook.h"
#include "diag/HeldDiagnostics.h"

#include "core/InternalError.h"

#include "clang/AST/Decl.h"

#include <memory>
#include <vector>

namespace tarvex {

namespace {
// Anchors of the diagnostics being emitted with their typed nodes, innermost last.
thread_local llvm::SmallVector<std::pair<const void *, DiagnosticSubject>, 4> emittingAnchors;
// Messages held while a message is being decided, and how deep the holding goes.
thread_local int holdNesting = 0;
// Owned through a raw pointer: emit() allocates the list for the first held message and
// issueHeldDiagnostics() takes it over. Null means that nothing is held.
thread_local std::vector<LintDiagBuilder> *heldMessages = nullptr;
thread_local unsigned issuingHeld = 0;
} // namespace

unsigned heldMessageNesting() { return issuingHeld; }

// Each call with true needs one with false. Ending the hold issues nothing by itself;
// issueHeldDiagnostics() must follow.
void holdDiagnostics(bool hold) { holdNesting += hold ? 1 : -1; }

void issueHeldDiagnostics() {
  if (holdNesting > 0 || !heldMessages)
    return;
  // Each is issued as it goes; messages they cause are issued at once.
  std::unique_ptr<std::vector<LintDiagBuilder>> held(heldMessages);
  // Detached before the loop, so that a message held meanwhile starts a new list instead of
  // growing the vector being walked.
  heldMessages = nullptr;
  ++issuingHeld;
  // Moving each element into a temporary leaves it inactive, so destroying the list does not emit
  // it again.
  for (LintDiagBuilder &message : *held)
    LintDiagBuilder(std::move(message)).emit();
  --issuingHeld;
}

const void *currentDiagnosticAnchor() {
  return emittingAnchors.empty() ? nullptr : emittingAnchors.back().first;
}
DiagnosticSubject currentDiagnosticSubject() {
  return emittingAnchors.empty() ? DiagnosticSubject() : emittingAnchors.back().second;
}

LintDiagBuilder::LintDiagBuilder(clang::DiagnosticsEngine &diags, clang::SourceLocation loc,
                                 const void *anchor, unsigned diagID)
    : diags_(&diags), loc_(loc), anchor_(anchor), diagID_(diagID) {}

LintDiagBuilder LintDiagBuilder::openUnlessDropped(clang::DiagnosticsEngine &diags, clang::SourceLocation loc,
                                                   const void *anchor, unsigned diagID,
                                                   const clang::NamedDecl *onlySymbol) {
  LintDiagBuilder builder(diags, loc, anchor, diagID);
  // Not asked while messages are held: this one is issued later, and an early answer would also
  // affect the supplemental messages that follow.
  if (holdNesting == 0 && dropsMessageUnbuilt(diagID, diags, loc, anchor, onlySymbol)) {
    // Inactive keeps emit() from reporting it; dropped makes the stream operators return before
    // their check for an active builder.
    builder.active_ = false;
    builder.dropped_ = true;
  }
  return builder;
}

LintDiagBuilder::LintDiagBuilder(LintDiagBuilder &&other) noexcept
    : diags_(other.diags_), loc_(other.loc_), anchor_(other.anchor_), subject_(other.subject_), diagID_(other.diagID_),
      active_(other.active_), dropped_(other.dropped_), args_(std::move(other.args_)),
      ranges_(std::move(other.ranges_)) {
  // Exactly one of the two builders may emit, so the source gives up its turn.
  other.active_ = false;
}

LintDiagBuilder::~LintDiagBuilder() { emit(); }

void LintDiagBuilder::addTagged(clang::DiagnosticsEngine::ArgumentKind kind, uint64_t value) {
  if (dropped_)
    return;
  TRVX_CHECK(active_ && args_.size() < kMaxArguments);
  args_.push_back({kind, value, {}});
}

LintDiagBuilder &LintDiagBuilder::operator<<(llvm::StringRef s) {
  if (dropped_)
    return *this;
  TRVX_CHECK(active_ && args_.size() < kMaxArguments);
  // The text is copied, so the caller's buffer may be gone by the time the message is emitted.
  args_.push_back({clang::DiagnosticsEngine::ak_std_string, 0, s.str()});
  return *this;
}
LintDiagBuilder &LintDiagBuilder::operator<<(int v) {
  // Widened with its sign first: -1 becomes 64 one bits, which read back as -1.
  addTagged(clang::DiagnosticsEngine::ak_sint, uint64_t(int64_t(v)));
  return *this;
}
LintDiagBuilder &LintDiagBuilder::operator<<(unsigned v) {
  addTagged(clang::DiagnosticsEngine::ak_uint, v);
  return *this;
}
LintDiagBuilder &LintDiagBuilder::operator<<(long long v) {
  addTagged(clang::DiagnosticsEngine::ak_sint, uint64_t(v));
  return *this;
}
LintDiagBuilder &LintDiagBuilder::operator<<(unsigned long long v) {
  addTagged(clang::DiagnosticsEngine::ak_uint, v);
  return *this;
}
LintDiagBuilder &LintDiagBuilder::operator<<(clang::QualType t) {
  addTagged(clang::DiagnosticsEngine::ak_qualtype,
            reinterpret_cast<uintptr_t>(t.getAsOpaquePtr()));
  return *this;
}
LintDiagBuilder &LintDiagBuilder::operator<<(const clang::NamedDecl *d) {
  // Only the pointer is stored, so the declaration must live until the message is emitted, even if
  // it is held.
  addTagged(clang::DiagnosticsEngine::ak_nameddecl, reinterpret_cast<uintptr_t>(d));
  return *this;
}
LintDiagBuilder &LintDiagBuilder::operator<<(clang::SourceRange r) {
  if (dropped_)
    return *this;
  ranges_.push_back(clang::CharSourceRange::getTokenRange(r));
  return *this;
}
LintDiagBuilder &LintDiagBuilder::operator<<(clang::CharSourceRange r) {
  if (dropped_)
    return *this;
  ranges_.push_back(r);
  return *this;
}

void LintDiagBuilder::emit() {
  // Lets the destructor run harmlessly after an explicit emit(), a move or a drop.
  if (!active_)
    return;
  if (holdNesting > 0) {
    if (!heldMessages)
      heldMessages = new std::vector<LintDiagBuilder>;
    heldMessages->push_back(std::move(*this));
    return;
  }
  active_ = false;
  // Pushed before the report and popped after the inner block, because the destructor of db sends
  // the diagnostic at the block's end and code run by it may ask for the anchor.
  emittingAnchors.push_back({anchor_, subject_});
  {
    // clang keeps one diagnostic in flight per engine: it is opened only here, after
    // every argument is known, and completed before anything else can report.
    clang::DiagnosticBuilder db = diags_->Report(loc_, diagID_);
    // Order matters: the first argument fills %0 of the message text, the second %1.
    for (const Arg &a : args_) {
      if (a.kind == clang::DiagnosticsEngine::ak_std_string)
        db << a.text;
      else
        db.AddTaggedVal(a.value, a.kind);
    }
    for (const clang::CharSourceRange &r : ranges_)
      db << r;
  }
  emittingAnchors.pop_back();
}

} // namespace tarvex

#include "core/Lint.h"
#include "core/ThreadState.h"

namespace tarvex {
// For messages without a place in the source. The caller can still stream arguments into the
// returned builder, which emits when it is destroyed.
LintDiagBuilder reportGlobal(unsigned diagID) {
  return LintDiagBuilder(currentLint().globalDiagnostics(), clang::SourceLocation(), nullptr, diagID);
}
} // namespace tarvex
