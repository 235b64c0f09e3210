// The diagnostic client of every compiler instance: every diagnostic passes the hook that
// numbers and decides it; an issued one is formatted and handed to the renderer.
#pragma once
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/DiagnosticOptions.h"
#include "llvm/ADT/IntrusiveRefCntPtr.h"

#include <memory>
#include <vector>

namespace llvm {
class raw_ostream;
}

namespace clang {
class CompilerInstance;
}

namespace tarvex {

class LintDiagnosticRenderer;
class RenderEnvironment;

/// Sees every diagnostic of a compiler instance before the hook does: it may pass it on
/// unchanged, replace it by other diagnostics or let follow-ups come after it. It issues
/// what it makes through its consumer's issue(), never through the engine in flight.
class DiagnosticRewriter {
public:
  virtual ~DiagnosticRewriter();
  /// True when the rewriter took `info` over (it issued whatever stands in its place).
  virtual bool rewrite(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) = 0;
  /// After `rewrite` and the pipeline: `accepted` when the hook let anything through
  /// while the diagnostic was handled.
  virtual void handled(clang::DiagnosticsEngine::Level level, bool accepted) = 0;
};

class LintDiagnosticConsumer : public clang::DiagnosticConsumer {
public:
  /// Prints to the calling thread's output stream as it is now.
  LintDiagnosticConsumer();
  ~LintDiagnosticConsumer() override;

  void BeginSourceFile(const clang::LangOptions &langOpts, const clang::Preprocessor *pp) override;
  void EndSourceFile() override;
  void HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) override;

  /// The diagnostic pipeline without the rewriter: the hook decides, the renderer prints.
  /// True when the hook accepted it.
  bool issue(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info);
  void setRewriter(std::unique_ptr<DiagnosticRewriter> rewriter) { rewriter_ = std::move(rewriter); }
  DiagnosticRewriter *rewriter() const { return rewriter_.get(); }

private:
  /// A fresh renderer under `langOpts` (which must outlive it) printing to the thread's
  /// output stream as it is now; the unit's front-end error locations start empty.
  LintDiagnosticRenderer &startRenderer(const clang::LangOptions &langOpts);
  /// The same for a message without a location outside any source file: the renderer kept
  /// for those, made again only for another thread's render environment (`langOpts` is the
  /// same for each).
  LintDiagnosticRenderer &unlocatedRenderer(const clang::LangOptions &langOpts);

  /// The thread's output stream, found again at each source file and each message without
  /// one (the main thread's text is captured while module threads run).
  llvm::raw_ostream *os_;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diagOpts_;
  std::unique_ptr<clang::LangOptions> langOpts_;
  std::unique_ptr<LintDiagnosticRenderer> renderer_;
  std::unique_ptr<LintDiagnosticRenderer> unlocated_;
  const RenderEnvironment *unlocatedEnvironment_ = nullptr;
  /// The renderer of its own that a message outside any source file is being rendered by.
  LintDiagnosticRenderer *ownRenderer_ = nullptr;
  std::unique_ptr<DiagnosticRewriter> rewriter_;
  /// How many diagnostics the hook has accepted.
  uint64_t accepted_ = 0;
};

/// Where the front end found errors in the unit being linted on the calling thread (its
/// own errors of level error or fatal, in the order issued; not its warnings and
/// extensions issued as errors), each with the source manager its location belongs to.
const std::vector<std::pair<const clang::SourceManager *, clang::SourceLocation>> &
frontEndErrorLocations();

/// Makes an engine report to Tarvex: our records registered as custom diagnostics, no
/// error limit, fatal errors kept as errors (the catalogue says what is fatal), numbered
/// clang diagnostics that clang ignores by default turned on (our options decide).
void configureDiagnostics(clang::DiagnosticsEngine &diags);

/// Gives `ci` an engine that reports to `client` (which it owns), as the front end's own
/// createDiagnostics does, and configures it. The engines of one thread share one table of
/// diagnostic IDs (`threadDiagnosticIDs`): our records are registered in it once, not again
/// for every engine the thread creates.
void createConfiguredDiagnostics(clang::CompilerInstance &ci, clang::DiagnosticConsumer *client);

/// The calling thread's table of diagnostic IDs with our records registered. A thread that
/// ends hands its table on to a thread that starts later, which then registers nothing;
/// a table that an engine still holds when its thread ends stays with that engine.
const llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> &threadDiagnosticIDs();

} // namespace tarvex
