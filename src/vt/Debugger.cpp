// The step debugger of value tracking: its stops, source display and command loop.
#include "vt/Debugger.h"

#include "contexts/LintContextManager.h"
#include "core/ExitLint.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/UniversalLocation.h"
#include "options/LintContext.h"
#include "options/SteppingRequests.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdio>
#include <mutex>

namespace tarvex::vt {

namespace {

/// Stops of walks in different module threads read standard input one at a time.
std::mutex &stopMutex() {
  // A function-local static is built on first use, and the language makes that safe when several
  // threads arrive together.
  static std::mutex mutex;
  return mutex;
}

/// One line of standard input without its line end; an exhausted or closed input reads
/// as an empty line.
std::string readCommandLine() {
  std::string line;
  char buffer[512];
  // A line longer than the buffer arrives in pieces, so reading goes on until a piece ends in a
  // newline or the input ends.
  while (std::fgets(buffer, sizeof buffer, stdin)) {
    line += buffer;
    if (!line.empty() && line.back() == '\n')
      break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  return line;
}

const char *const kHelp = "?\tdisplays variables' values\n"
                          "?var\tdisplays detailed information about 'var'\n"
                          "<\trewinds to the previous statement\n"
                          "^\tdisplays a backtrace\n"
                          "t\tdisplay the this pointer\n"
                          "r\tdisplay incomplete return values\n"
                          ">\tstep into expression\n"
                          "help\tdisplays this help message\n"
                          "exit\texits Tarvex\n";

} // namespace

void Debugger::onStatement(const clang::Stmt *s, clang::ASTContext &ast, DebuggerView &view) {
  TRVX_CHECK(s);
  // Compound statements neither stop nor count, so step numbers refer only to the statements
  // inside them and to expressions stepped into.
  if (rewinding_ || llvm::isa<clang::CompoundStmt>(s))
    return;
  breakAt(s->getBeginLoc(), ast, view);
  // Counting happens after the stop and whether or not one took place. During a stop the counter
  // therefore equals the number of steps already passed, which is what the rewind command relies
  // on.
  ++stepCount_;
}

void Debugger::onExpression(const clang::Expr *e, clang::ASTContext &ast, DebuggerView &view) {
  if (!stepIntoExpression_ || rewinding_)
    return;
  // The request is cleared before stopping, because the command loop reached below may set it
  // again for the following expression; clearing it afterwards would lose that.
  stepIntoExpression_ = false;
  llvm::raw_ostream &err = threadErrs();
  bool colours = err.has_colors();
  if (colours)
    err.changeColor(llvm::raw_ostream::RED);
  err << "next expression: " << e->getStmtClassName() << "\n";
  if (colours)
    err.resetColor();
  onStatement(e, ast, view);
}

// The replay target is left alone here: the rewind command has set it, and the next run stops when
// its count, restarted from zero, reaches it.
void Debugger::beginReplay() {
  rewinding_ = false;
  replaying_ = true;
  stepCount_ = 0;
  stepIntoExpression_ = false;
}

bool Debugger::steppingAt(clang::SourceLocation loc, clang::ASTContext &ast) const {
  if (currentContext().isOn(Flag::vd))
    return true;
  // Looking up the context at a location is done only when the current context does not already
  // answer and stepping is requested in lint comments.
  if (!steppingInLintComments())
    return false;
  LintContext *there = currentLint().contextManager().findContextForLocation(
      UniversalLocation(loc, ast));
  return there && there->isOn(Flag::vd);
}

void Debugger::breakAt(clang::SourceLocation loc, clang::ASTContext &ast, DebuggerView &view) {
  if (!mayStop_ || (!stopHere_ && !steppingAt(loc, ast)))
    return;
  // While replaying, earlier stops pass silently. A rewind from step 5 sets the target to 4, so
  // steps 0 to 3 go by and the walk stops at 4, after which stops behave normally again.
  if (replaying_) {
    if (stepCount_ != replayTarget_)
      return;
    replaying_ = false;
  }
  // The lock is taken only once a stop is certain and is held through the whole command loop, so
  // output and input of two stopped walks do not mix, while walks that do not stop never wait.
  std::lock_guard<std::mutex> serialized(stopMutex());
  llvm::raw_ostream &err = threadErrs();
  printLocation(err, loc, ast.getSourceManager(), err.has_colors());
  commandLoop(view);
  err.flush();
}

void Debugger::printLocation(llvm::raw_ostream &out, clang::SourceLocation loc,
                             const clang::SourceManager &sm, bool colours) {
  // Locations inside macro expansions are not file locations, so they get the error text as well.
  if (!loc.isValid() || !loc.isFileID()) {
    out << "    X error\n";
    return;
  }
  clang::FileID file = sm.getFileID(loc);
  unsigned line = sm.getSpellingLineNumber(loc);
  TRVX_CHECK(line != 0);
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(file, &invalid);
  if (colours)
    out.changeColor(llvm::raw_ostream::RED);
  out << "    @ " << sm.getFilename(loc) << ":" << line << "\n";
  // The lines of the file, each without its line end.
  llvm::SmallVector<llvm::StringRef, 0> lines;
  if (!invalid) {
    llvm::StringRef rest = buffer;
    // Splitting ends two lines past the stop, so the rest of a large file is not scanned. An
    // unreadable buffer leaves the list empty.
    unsigned wanted = line + 2;
    while (!rest.empty() && lines.size() < wanted) {
      auto [text, after] = rest.split('\n');
      lines.push_back(text.rtrim('\r'));
      rest = after;
    }
  }
  for (unsigned n = line >= 2 ? line - 2 : 0; n <= line + 2; ++n) {
    if (n == 0) {
      out << "    ^ \n";
      continue;
    }
    if (n > lines.size()) {
      out << "    $ \n";
      continue;
    }
    out << (n == line ? "-->" : "   ") << " # " << lines[n - 1].take_front(127) << "\n";
  }
  if (colours)
    out.resetColor();
}

// Commands are matched by prefix in this order, so trailing text is ignored except after "?" and
// "$", where it selects what to show. Stepping, rewinding and an empty line leave the loop; the
// display commands prompt again.
void Debugger::commandLoop(DebuggerView &view) {
  llvm::raw_ostream &err = threadErrs();
  for (;;) {
    err << "(vt) ";
    err.flush();
    std::string line = readCommandLine();
    llvm::StringRef command(line);
    if (command.starts_with("?")) {
      view.dumpVariables(command.drop_front());
    } else if (command.starts_with("$")) {
      view.dumpCells(command.drop_front());
    } else if (command.starts_with("exit")) {
      if (err.has_colors())
        err.resetColor();
      err.flush();
      exitLintWithStatus(currentLint(), 0);
    } else if (command.starts_with("<")) {
      if (stepCount_ == 0) {
        err << "cannot rewind: already at the beginning\n";
        continue;
      }
      err << "rewinding...\n";
      // The zero test above keeps the target from going negative. Once `rewinding_` is set, both
      // hooks return at once, so the abandoned walk makes no further stops while it unwinds.
      replayTarget_ = stepCount_ - 1;
      rewinding_ = true;
      return;
    } else if (command.starts_with("^")) {
      err << "#0 " << view.walkedFunctionName() << "\n";
      std::vector<std::string> texts = view.specificWalkTexts();
      for (size_t i = 0; i < texts.size(); ++i)
        err << "#" << i + 1 << " " << texts[i] << "\n";
    } else if (command.starts_with("help")) {
      err << kHelp;
    } else if (command.starts_with("t")) {
      std::string self = view.thisText();
      err << (self.empty() ? std::string("no this pointer") : "*this = " + self) << "\n";
    } else if (command.starts_with("r")) {
      view.dumpReturnValues();
    } else if (command.starts_with(">")) {
      stepIntoExpression_ = true;
      // The flag stays set until an expression is visited, even if a statement stops the walk
      // first.
      return;
    } else if (command.empty()) {
      // Exhausted input also reads as an empty line, so the walk carries on instead of prompting
      // forever.
      return;
    } else {
      err << "unknown command '" << line << "'\n";
    }
  }
}

} // namespace tarvex::vt
