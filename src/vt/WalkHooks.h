// Where later parts of value tracking join the walk of a function body. Each point is
// called by the walk where its part belongs and does nothing yet: the debugger, thread
// analysis, FILE stream values and the semantics of library calls are not built.
#pragma once

namespace clang {
class CallExpr;
class Expr;
class Stmt;
class VarDecl;
} // namespace clang

namespace tarvex::vt {

/// The value-tracking debugger: sees every statement and every expression before the
/// walk does.
struct DebuggerHooks {
  void onStatement(const clang::Stmt *) {}
  void onExpression(const clang::Expr *) {}
};

/// How a variable is accessed, for thread analysis.
enum class ThreadAccess { Read, Write, ReadWrite };

/// Thread analysis: the reads and writes of variables the walk makes.
struct ThreadAnalysisHooks {
  void noteAccess(const clang::Expr *, const clang::VarDecl *, ThreadAccess) {}
};

/// FILE stream values and the semantics of library functions: a call they model.
/// Returns true when the call was handled (its effect and result are the hook's); false
/// leaves the call to the walk's own rule (callee and arguments walked, result unknown).
struct CallHooks {
  bool fileStreamCall(const clang::CallExpr *) { return false; }
  bool librarySemanticsCall(const clang::CallExpr *) { return false; }
};

/// The hooks of one walk.
struct WalkHooks {
  DebuggerHooks debugger;
  ThreadAnalysisHooks threads;
  CallHooks calls;
};

} // namespace tarvex::vt
