#include "diag/render/RenderEnvironment.h"

#include "driver/Timekeeper.h"

#if __has_include("driver/Exit.h")
#include "driver/Exit.h"
#define TRVX_HAVE_EXIT_AFTER_FATAL 1
#endif

namespace tarvex {

namespace {

/// Settings of the calling thread. Until the option context carries them, every thread
/// renders with the defaults.
class ThreadRenderEnvironment final : public RenderEnvironment {
public:
  const FormatSettings &settings() override { return settings_; }
  RenderFlags flags() override { return RenderFlags(); }
  uint64_t countedMessages() override { return 0; }
  std::string elapsedTime() override { return elapsedTimeText(); }
  bool issueNote(unsigned, const NoteParameters &, bool) override { return true; }
  void recordFatalMessage(unsigned) override {}
  void endRunAfterFatal() override {
#ifdef TRVX_HAVE_EXIT_AFTER_FATAL
    exitAfterFatal();
#endif
  }

private:
  FormatSettings settings_;
};

} // namespace

RenderEnvironment &threadRenderEnvironment() {
  static thread_local ThreadRenderEnvironment environment;
  return environment;
}

} // namespace tarvex
