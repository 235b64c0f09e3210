#include "diag/render/RenderEnvironment.h"

#include "contexts/LintContextManager.h"
#include "diag/DiagnosticHook.h"
#include "driver/ExitLint.h"
#include "driver/Lint.h"
#include "driver/ThreadState.h"
#include "driver/Timekeeper.h"
#include "options/LintContext.h"

namespace tarvex {

namespace {

/// The calling thread's option context in force, its Lint and the run-wide counts.
class ThreadRenderEnvironment final : public RenderEnvironment {
public:
  const FormatSettings &settings() override { return currentContext().formatSettings; }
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
  bool issueNote(unsigned, const NoteParameters &, bool) override {
    // The issue decision for renderer notes is wired by the message pipeline.
    return true;
  }
  void recordFatalMessage(unsigned messageNumber) override { noteFatalMessage(int(messageNumber)); }
  void endRunAfterFatal() override { exitLint(currentLint(), true); }
};

} // namespace

RenderEnvironment &threadRenderEnvironment() {
  static thread_local ThreadRenderEnvironment environment;
  return environment;
}

} // namespace tarvex
