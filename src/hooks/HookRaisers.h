// What the rest of the analyser calls to raise hook events and to run option lists that
// may end an event. Each raiser costs one test while no action is registered for its event.
#pragma once
#include "core/UniversalLocation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace clang {
class SourceLocation;
class SourceManager;
class Stmt;
} // namespace clang

namespace tarvex {

class OptionRegistry;
struct MessageHookRecord;
struct OptionInvocation;
class ValueTrackingScopes;

/// Whether the calling thread has an action for the message event, so that the
/// diagnostic hook builds the message record only then.
bool messageEventWanted();
/// Raises the message event unless a message event is the innermost frame already;
/// true when an action rejected the message.
bool raiseMessageEvent(const MessageHookRecord &record);
/// pre_option (before) or post_option (after); true when pre_option was rejected.
bool raiseOptionEvent(bool before, const OptionInvocation &option);
/// module_open, when the linting of a module begins.
void raiseModuleOpenEvent(const std::string &moduleName);
/// header_open, when a header is entered; `at` is the position of the inclusion.
void raiseHeaderOpenEvent(const std::string &path, const std::string &name, const UniversalLocation &at);
/// verb_msg for a progress line of the given kind (core/FileNames.h ProgressKind); true
/// when an action rejected the line.
bool raiseProgressEvent(const std::string &text, int kind);
/// vt_dbg_break, at every statement step of a value-tracking walk (blocks excepted), with
/// the scopes the walk has open there, at the statement's beginning (looked up only when
/// an action may see it).
void raiseValueTrackingStepEvent(const ValueTrackingScopes &walk, const clang::Stmt *at);
/// Whether no action listens and no trace of hook events is on, so that a step raises nothing.
bool valueTrackingStepsIdle();
/// shutdown, once per thread, when the orderly exit begins.
void raiseShutdownEvent(int32_t fatalError, uint64_t exitCode);

/// Runs `text` option by option with the hook-action origin (the lists of -cond), and
/// stops after an option that accepted or rejected the event.
void runHookOptionList(OptionRegistry &registry, std::string_view text, uint32_t origin,
                       const UniversalLocation &location);

/// The end of a module's thread: its command-pipe helpers end.
void shutdownModuleCommandPipes();
/// The orderly exit: every helper ends.
void shutdownAllCommandPipes();

} // namespace tarvex
