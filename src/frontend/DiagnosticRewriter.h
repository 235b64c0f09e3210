// The front end's stock diagnostics as Tarvex issues them: renumbered, with the arguments
// our texts name, with follow-up messages, or held until a preprocessor event decides.
// The rows are in DiagnosticRewrites.def.
#pragma once
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/SourceLocation.h"

namespace clang {
class CompilerInstance;
class IdentifierInfo;
} // namespace clang

namespace tarvex {

class LintDiagnosticConsumer;

/// Gives `consumer`, the client of `ci`'s engine, the rewriter (call after the engine exists).
void installDiagnosticRewriter(LintDiagnosticConsumer &consumer, clang::CompilerInstance &ci);

/// True for a stock diagnostic that the rewriter handles (a row of DiagnosticRewrites.def).
bool rewritesDiagnostic(unsigned diagID);
/// For such a diagnostic whose rewriting issues nothing but one record in its place or
/// the stock diagnostic itself: that record; 0 otherwise.
unsigned soleRewrittenRecord(unsigned diagID);

/// What the preprocessor hooks tell the rewriter of their instance.
class HeldDiagnostics {
public:
  virtual ~HeldDiagnostics() = default;
  /// Issues the diagnostics held since the last decision, in their order.
  virtual void release() = 0;
  /// Forgets them.
  virtual void drop() = 0;
  /// True when something is held.
  virtual bool holding() const = 0;
  /// The guard macro whose warning clang gave at `guardLoc` (its #ifndef's name): the
  /// rewriter issued the guard messages for it.
  virtual bool headerGuardReported(clang::SourceLocation guardLoc) const = 0;
};

/// The rewriter of an engine's consumer (null when it has none).
HeldDiagnostics *heldDiagnosticsOf(const clang::DiagnosticsEngine &diags);

} // namespace tarvex
