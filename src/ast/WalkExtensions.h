// The points of the syntax-tree walk where other analyses join in: option-context
// selection, identifier-clash scopes, user queries, hook events, value tracking, loop
// scopes of the for-statement checks and cross-module bookkeeping. Each function states
// what happens there; the walk calls them at the moments given.
#pragma once
#include "clang/Basic/SourceLocation.h"

namespace clang {
class ASTContext;
class CompilerInstance;
class Decl;
class ForStmt;
class FunctionDecl;
class SourceManager;
class Stmt;
} // namespace clang

namespace tarvex {

class DeclarationClashTable;
class LintASTAnalyzer;
class LintContext;

/// Makes the option context of the region that holds `loc` current (the regions that
/// lint comments open) and returns it.
LintContext &selectContextOfLocation(clang::SourceLocation loc, const clang::SourceManager &sm);

/// True when `context` classifies its region as library code (a library file, or the
/// flag `lb` on).
bool isLibraryContext(const LintContext &context);

/// Records, in the declaration's usage record, whether it lies in library code, judged
/// by the context in force (which the walk selected for the declaration).
void recordLibraryState(const clang::Decl *decl);

/// Whether a declaration lies in library code: its recorded state, else decided (and
/// recorded) in the context of its location. The context in force stays.
bool isLibraryDecl(const clang::Decl *decl);

/// The syntax-tree context of the unit being walked on the calling thread (null between
/// walks); type-width questions of the type models ask it.
clang::ASTContext *currentASTContextSlot();
void setCurrentASTContextSlot(clang::ASTContext *context);
/// Registers (once) a function that drops a per-unit cache of the calling thread when the
/// walk of a unit ends.
void releaseAtUnitEnd(void (*release)());

// --- identifier-clash scopes ---------------------------------------------------------
/// Opens a clash scope: kind 0 the translation unit, 1 a function, 2 a `while` statement.
/// The identifier-clash detection keeps its scopes here.
void pushClashScope(int kind);
void popClashScope(int kind);
/// The thread's declared identifiers by scope.
DeclarationClashTable &declarationClashes();

// --- user queries and hook events ----------------------------------------------------
/// Runs the user's syntax-tree queries for a declaration or statement before its children;
/// returns true when queries asked to be resumed after the children.
bool runAstQueries(LintASTAnalyzer &analyzer, const clang::Decl *decl, const clang::Stmt *stmt);
/// Resumes the queries saved by `runAstQueries` after the children were walked.
void resumeAstQueries(LintASTAnalyzer &analyzer, const clang::Decl *decl, const clang::Stmt *stmt);
/// Raises a statement's start event (before its children) and end event (after them).
void raiseStatementStartEvent(const clang::Stmt *stmt);
void raiseStatementEndEvent(const clang::Stmt *stmt);
/// Raises the syntax-tree hook event of a declaration or statement before its checks run.
void raiseNodeHookEvent(const clang::Decl *decl, const clang::Stmt *stmt);
/// Raises func_decl_end, enum_decl_end, record_decl_end or namespace_decl_end after a
/// declaration's traversal, at the end of its source range.
void raiseDeclarationEndEvent(const clang::Decl *decl);
/// Replays every macro's directive history as macro_define / macro_undef events when the
/// walk of a unit starts.
void raiseMacroEvents(clang::CompilerInstance &instance);
/// Raises module_wrapup (no node; a location that carries only the module's source
/// manager) when the module wrap-up starts.
void raiseModuleWrapUpEvent(const clang::SourceManager &sm);

// --- value tracking ------------------------------------------------------------------
/// Runs the value-tracking walk over the body of a function definition that was just
/// traversed (when value tracking is on).
void runValueTracking(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function);
/// The thread's count of the value-tracking walks it has started (the number traces and
/// -stop-at-walk name a walk by).
int32_t &valueTrackingWalkCounter();
/// Whether value tracking acts for a module in a later run.
bool valueTrackingEnabled(LintContext &context);
/// In a first run: whether the wrap-up may walk this module's functions for calls that
/// modules after it record (not known yet when its own run ends).
bool valueTrackingMayReplay(LintContext &context);

// --- for-statement loop variables (kept by the for-statement checks) ---------------
/// Enter and leave the loop-variable scope of a `for` statement being traversed.
void enterForLoopScope(LintASTAnalyzer &analyzer, const clang::ForStmt *loop);
void leaveForLoopScope(LintASTAnalyzer &analyzer, const clang::ForStmt *loop);

// --- unit steps around the walk ------------------------------------------------------
/// Resolves the unit's special suppressions (line, expression, declaration, body and
/// fall-through reaches) before the walk.
void resolveSpecialSuppressions(clang::SourceManager &sm);
/// Walks the preprocessing record: selects the context of each entity and runs the macro
/// definition, expansion and inclusion checks.
void checkMacroDefinitions(LintASTAnalyzer &analyzer);
/// Cross-module bookkeeping of one unit: opened before the walk, closed at its end. With
/// `keysNoted`, the representative declarations noted by the unit's first walk are kept.
void beginIntermoduleUnit(clang::ASTContext &context, bool keysNoted);
void endIntermoduleUnit();
/// In the wrap-up run, and in a first run whose unit is kept for the wrap-up: keeps, per
/// cross-module key, a representative declaration outside function bodies.
void recordIntermoduleDeclaration(const clang::Decl *decl);
/// Whether the first run keeps the unit walked on this thread for the wrap-up, which then
/// checks it without a second parse; the driver decides before the module is parsed.
void keepUnitForWrapUp(bool keep);
bool unitKeptForWrapUp();
/// Whether the wrap-up run's parse skips the body of `function` (as the front end does
/// with function bodies skipped): every body but those of constexpr functions and of
/// functions whose return type is deduced.
bool wrapUpSkipsBody(const clang::FunctionDecl *function);
/// After the first-pass walk: the could-be-const report and the module's external symbols.
void reportConstCandidates(LintASTAnalyzer &analyzer);
void recordModuleExternals(LintASTAnalyzer &analyzer);
/// In the wrap-up: the whole-program checks of external entities, quiet mode lifted,
/// over the unit's representative declarations.
void checkGlobalWrapUp(LintASTAnalyzer &analyzer);

} // namespace tarvex
