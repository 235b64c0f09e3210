/*
 * Answers the renderer's questions about settings, flags, counts and the current diagnostic from
 * the state of the calling thread. Nearly everything is looked up at the moment of the call, so a
 * change of context or of the current diagnostic id shows in the next answer. For a message of the
 * renderer's own, beginOwnMessage swaps that id and hands back the old one, which
 * restoreDiagnostic puts back. issueNote decides whether such a note appears and counts it if so.
 */
#include "diag/render/RenderEnvironment.h"

#include "contexts/LintContextManager.h"
#include "diag/DiagnosticHook.h"
#include "diag/IssueDecision.h"
#include "diag/MessageParameters.h"
#include "diag/catalogue/Catalogue.h"
#include "core/ExitLint.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/Timekeeper.h"
#include "options/LintContext.h"

namespace tarvex {

namespace {

/// The diagnostic of a message the renderer prints itself.
unsigned ownMessageDiagnostic(unsigned messageNumber) {
  // Any number not named here is taken for an instantiation note, so a further message of this
  // sort needs its own case.
  switch (messageNumber) {
  case kMessageLimitNumber: return diag::artificial_message_limit;
  case kExpandedFromMacroNumber: return diag::expanded_from_macro;
  case kDuringSpecificWalkNumber: return diag::during_specific_walk;
  default: return diag::in_instantiation_of;
  }
}

/// The calling thread's option context in force, its Lint and the run-wide counts.
class ThreadRenderEnvironment final : public RenderEnvironment {
public:
  const FormatSettings &settings() override { return currentContext().formatSettings; }
  // The result is a copy: options changed afterwards do not reach flags already handed out.
  RenderFlags flags() override {
    const LintContext &c = currentContext();
    RenderFlags f;
    f.capitalizeCategories = c.flag(Flag::cc);
    f.supplementalAsInfo = c.isOn(Flag::in);
    f.honourLineDirectives = c.isOn(Flag::ln);
    f.fullFileNames = c.flag(Flag::fn);
    f.printableSourceText = c.isOn(Flag::cn);
    f.inhibitSupplemental = c.isOn(Flag::ia);
    f.continueOnErrorDirective = c.flag(Flag::ce);
    f.continueOnStaticAssert = c.flag(Flag::cs);
    f.tabWidth = c.tabWidth;
    f.debugMode = c.debugMode;
    return f;
  }
  uint64_t countedMessages() override { return MessageCounts::issued(); }
  std::string elapsedTime() override { return elapsedTimeText(); }
  std::string diagnosticName() override { return diagnosticNameOf(threadState().currentDiagnosticId).str(); }
  bool isFrontEndDiagnostic() override { return hasStockText(threadState().currentDiagnosticId); }
  // The caller must keep the returned id for restoreDiagnostic. Until then diagnosticName and
  // isFrontEndDiagnostic answer for the renderer's own message.
  unsigned beginOwnMessage(unsigned messageNumber) override {
    unsigned previous = threadState().currentDiagnosticId;
    threadState().currentDiagnosticId = ownMessageDiagnostic(messageNumber);
    return previous;
  }
  void restoreDiagnostic(unsigned previous) override { threadState().currentDiagnosticId = previous; }
  // A refused note returns false before anything is reported or counted. True means it has already
  // been counted as supplemental, so the caller must not count it again.
  bool issueNote(unsigned messageNumber, const NoteParameters &note, bool loaded) override {
    // The record is filled anew for each note and keeps its room.
    MessageParameters &params = noteParameters_;
    params.clearKeepingRoom();
    params.strings.assign(note.strings.begin(), note.strings.end());
    params.symbols.assign(note.symbols.begin(), note.symbols.end());
    params.text.assign(note.text);
    params.location = note.location;
    if (!shouldIssueMessage(currentContext(), messageNumber, params, loaded))
      return false;
    if (currentContext().paramInfoMessages.contains(messageNumber))
      reportParameterInfo(messageNumber, params);
    countMessage(ownMessageDiagnostic(messageNumber), messageNumber, /*supplemental=*/true);
    return true;
  }
  // A thread with no source installed yields an empty list.
  std::vector<SpecificWalkFrame> specificWalkFrames() override {
    const SpecificWalkSource *source = threadSpecificWalkSource();
    return source ? source->frames() : std::vector<SpecificWalkFrame>();
  }
  void recordFatalMessage(unsigned messageNumber) override { noteFatalMessage(int(messageNumber)); }
  void endRunAfterFatal() override { exitLint(currentLint(), true); }

private:
  MessageParameters noteParameters_;
};

} // namespace

// Returns the slot itself, so assigning to the result installs a source for this thread. The slot
// starts out null and does not own what it points to.
SpecificWalkSource *&threadSpecificWalkSource() {
  static thread_local SpecificWalkSource *source = nullptr;
  return source;
}

// Built at the thread's first call and destroyed when the thread ends, so the reference must not
// be kept beyond that. Having one per thread also keeps the reused note record from being shared.
RenderEnvironment &threadRenderEnvironment() {
  static thread_local ThreadRenderEnvironment environment;
  return environment;
}

} // namespace tarvex
