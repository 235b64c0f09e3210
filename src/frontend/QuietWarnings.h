// The front end's warnings that no option lets through in a unit are mapped off in its
// engine before the parse: clang then neither builds them nor runs the analyses that only
// they need (the control-flow graph of a function for a missing return, among others).
// The first point that may change what can be issued (a lint comment of the unit or its
// headers, a module import) maps them on again in every diagnostic state of the unit, so
// that what clang reports from then on, and what it reports later about earlier text, is
// what it would have reported had they never been off. A diagnostic pragma changes
// nothing that can be issued: the states it makes are copies that keep them off, except
// those it maps itself, and what it reads of a mapping it replaces is the same for the
// mapping off as for the one it stands for (see `quietUnissuableWarnings`).
#pragma once

namespace clang {
class CompilerInstance;
class DiagnosticsEngine;
class FunctionDecl;
class Sema;
} // namespace clang

namespace tarvex {

/// Whether the unit of `ci` is known to read serialized front-end state before its first
/// token (a precompiled header, named module files, clang's modules) or to write it (a
/// module interface).
bool readsSerializedStates(clang::CompilerInstance &ci);

/// Maps off, in the engine of `ci`, each front-end warning whose message cannot be issued
/// under the options in force where the unit begins, nor that of the one record the
/// rewriter may issue in its place: suppressed (a library region issues only what passes
/// there and in its own set) and named by no '+' parameter pattern, or without a message
/// number (the diagnostic hook drops those). A warning whose mapping keeps it from becoming
/// an error stays on (a diagnostic pragma carries that over). Leaves everything on when a
/// hook action is defined, under ^G and the value-tracking debugger, for a unit that reads
/// a precompiled header or modules, and while a module interface is built. Call after the
/// unit began and before its semantic analysis is created; `endQuietWarnings` closes the
/// record.
void quietUnissuableWarnings(clang::CompilerInstance &ci);

/// Maps the warnings of the thread's open record on again (nothing when none is open or
/// they are on); called at each lint comment and module import: in every diagnostic state
/// the unit's pragmas made from the state they were mapped off in, except where a pragma
/// itself set the warning.
void restoreQuietWarnings();

/// Spares the front end, in a C unit of `ci`, the control-flow graph it builds to look for a
/// missing return in a function whose body cannot reach its closing brace (its last
/// statement is a return or a goto, or an if-else whose branches both end so; see
/// `BodyEndScanner`), where there is none to find: the missing-return warnings are mapped
/// off in the diagnostic state at the function's name from the token after its closing
/// brace, right before the front end finishes the function, to the next token (between the
/// two a C unit finishes no other function; the last function of the unit is left alone,
/// the unit's end follows it), and on again in every state a pragma made meanwhile. Nothing
/// for C++, when they are off where the unit begins, or for a unit that reads serialized
/// state. Call with `quietUnissuableWarnings`; `endQuietWarnings` closes it.
void spareFinalReturnGraphs(clang::CompilerInstance &ci);

/// Spares the front end, in a unit of `ci` in C11 or later or in C++, the test whether a
/// warning lies in a system header while no file of the unit is one: from the end of the
/// front end's predefined text the diagnostic states stop suppressing warnings in system
/// headers, until the first file is entered as one or made one, and then suppress them
/// again. Nothing when a state does not suppress them, when a header the predefined text
/// includes is one, or for a unit that reads serialized state. Call with
/// `quietUnissuableWarnings`; `endQuietWarnings` closes it.
void pauseSystemHeaderTests(clang::CompilerInstance &ci);

/// The function the front end is about to finish, read at the token after a closing brace:
/// the one whose body that brace closed (not a lambda, block or coroutine); null otherwise
/// (an inner block, an initializer, a class, a body parsed later).
const clang::FunctionDecl *functionFinishedAfterBrace(clang::Sema &sema);

/// Whether the front-end warning `id` is off in every diagnostic state of `diags`, wherever
/// it stands.
bool offInEveryState(clang::DiagnosticsEngine &diags, unsigned id);

/// Closes the thread's record once the unit is parsed, mapping its warnings on again: an
/// engine that reads another unit starts from the mappings it had.
void endQuietWarnings();

} // namespace tarvex
