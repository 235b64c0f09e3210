// The value-tracking step debugger: stops a walk at its statements (and, on request, at
// the next expression), shows the source around the stop and reads commands from
// standard input. A rewind replays the walk from its beginning up to the step before the
// current one: the walk being abandoned unwinds normally (it tests `rewinding`) and the
// runner starts it again.
#pragma once
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace clang {
class ASTContext;
class Expr;
class SourceManager;
class SourceLocation;
class Stmt;
} // namespace clang

namespace tarvex::vt {

/// What a stopped walk shows of itself.
class DebuggerView {
public:
  virtual ~DebuggerView() = default;
  virtual std::string walkedFunctionName() const = 0;
  /// The call texts of the specific walks in progress, outermost first.
  virtual std::vector<std::string> specificWalkTexts() const = 0;
  /// The lines of "?" (variables; `name` selects one) and "$" (cells; `tag` selects one).
  virtual void dumpVariables(llvm::StringRef name) = 0;
  virtual void dumpCells(llvm::StringRef tag) = 0;
  /// The object `this` designates, or empty when there is none.
  virtual std::string thisText() const = 0;
  virtual void dumpReturnValues() = 0;
};

class Debugger {
public:
  /// `stopHere`: the walk is the one -stop-at-walk selects.
  explicit Debugger(bool stopHere) : stopHere_(stopHere) {}

  /// Whether stops can happen in this walk at all (flag vd anywhere, or -stop-at-walk):
  /// when not, the hooks cost one test.
  bool mayStop() const { return mayStop_; }
  void setMayStop(bool may) { mayStop_ = may || stopHere_; }

  /// Called before each statement and expression the walk visits. `view` is the walk.
  void onStatement(const clang::Stmt *s, clang::ASTContext &ast, DebuggerView &view);
  void onExpression(const clang::Expr *e, clang::ASTContext &ast, DebuggerView &view);

  /// A rewind was asked for: the walk unwinds. `beginReplay` prepares the next run.
  bool rewinding() const { return rewinding_; }
  void beginReplay();

  int64_t stepCount() const { return stepCount_; }

  /// The source around `loc`, as a stop shows it.
  static void printLocation(llvm::raw_ostream &out, clang::SourceLocation loc,
                            const clang::SourceManager &sm, bool colours);

private:
  void breakAt(clang::SourceLocation loc, clang::ASTContext &ast, DebuggerView &view);
  /// Whether flag vd is on where `loc` lies.
  bool steppingAt(clang::SourceLocation loc, clang::ASTContext &ast) const;
  void commandLoop(DebuggerView &view);

  bool stopHere_;
  bool mayStop_ = false;
  bool stepIntoExpression_ = false;
  int64_t stepCount_ = 0;
  int64_t replayTarget_ = 0;
  bool replaying_ = false;
  bool rewinding_ = false;
};

} // namespace tarvex::vt
