// The hook and command-pipe options: -hook, -max_hook_depth, -accept, -reject, -cmndpipe,
// -sendpipe and the command-pipe time-outs.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "hooks/CommandPipes.h"
#include "hooks/HookOptions.h"
#include "hooks/LintHookManager.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/Support/MemoryBuffer.h"

#include <optional>

namespace tarvex {

namespace {

/// A whole signed decimal number (blanks around it allowed); none for anything else.
std::optional<int64_t> wholeNumber(llvm::StringRef text) {
  // Blanks go first because getAsInteger accepts a text only when all of it is the number: " 250 "
  // reads 250, while "250us" gives none. It returns true on failure.
  text = text.trim();
  int64_t value;
  if (text.empty() || text.getAsInteger(10, value))
    return std::nullopt;
  return value;
}

// Needs two arguments, the event name and the action. An unknown name registers nothing; otherwise
// the action goes to the manager together with the origin of the option that brought it.
void hookOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::string &name = invocation.arguments[0];
  int event = hookEventId(name);
  if (event == kUnknownHookEvent) {
    reportBadOption(invocation, "'" + name + "' is not a valid hook event type");
    return;
  }
  hookManager().addAction(event, invocation.arguments[1], invocation.origin);
}

void maxHookDepthOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::optional<int64_t> depth = wholeNumber(invocation.arguments[0]);
  // The range is tested in 64 bits before the cast to int, so a huge number is refused instead of
  // being truncated into the range. 100 passes; 101 leaves the old depth in place.
  if (!depth || *depth < 0 || *depth > 100) {
    reportBadOption(invocation, "max hook depth must be between 0 and 100");
    return;
  }
  hookManager().maxDepth = int(*depth);
}

// Serves both -accept and -reject and only sets a flag. The loops that run option lists, here in
// sendpipeOption, test the flags after each option, which is how this one ends a list.
void acceptOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  (invocation.nameText == "-accept" ? hookManager().acceptFlag : hookManager().rejectFlag) = true;
}

/// A time-out in microseconds; message 72 for a negative number or text that is none.
std::optional<int64_t> timeoutValue(OptionInvocation &invocation, const std::string &text) {
  std::optional<int64_t> value = wholeNumber(text);
  if (!value || *value < 0) {
    reportBadOption(invocation, "time-out must be a non-negative number of microseconds");
    return std::nullopt;
  }
  return value;
}

// One handler for four names: a leading '+' sets the maximum, otherwise the default, and "init" in
// the name picks the init time-out over the response one. "+cmndpipe_init_timeout" with 5000 thus
// calls setMaxInitTimeout(5000).
void timeoutOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::optional<int64_t> value = timeoutValue(invocation, invocation.arguments[0]);
  if (!value)
    return;
  CommandPipeManager &pipes = commandPipes();
  bool maximum = invocation.nameText[0] == '+';
  if (invocation.nameText.find("init") != std::string::npos)
    maximum ? pipes.setMaxInitTimeout(*value) : pipes.setDefaultInitTimeout(*value);
  else
    maximum ? pipes.setMaxResponseTimeout(*value) : pipes.setDefaultResponseTimeout(*value);
}

void reportPipeError(const std::string &detail) { reportGlobal(diag::cmndpipe_error) << detail; }

// Fills the whole spec before registering it: the manager's default time-outs, then the
// sub-options over them, then the maxima, and last the program's path. An early return leaves the
// pipe unregistered.
void cmndpipeOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  const std::string &program = invocation.arguments[1];
  if (currentContext().secureMode) {
    reportAt(invocation.location, diag::secure_mode_violation) << program << "command pipe";
    return;
  }
  CommandPipeSpec spec;
  spec.name = invocation.arguments[0];
  spec.program = program;
  int64_t maxInit, maxResponse;
  commandPipes().timeouts(spec.initTimeout, spec.responseTimeout, maxInit, maxResponse);
  // The sub-options are parsed from a copy without the pipe's name and program, so the caller's
  // invocation stays whole.
  OptionInvocation subOptions = invocation;
  subOptions.arguments.erase(subOptions.arguments.begin(), subOptions.arguments.begin() + 2);
  for (SubOption &sub : parseSubOptions(registry, subOptions)) {
    if (sub.name == "args") {
      spec.arguments = sub.arguments;
      continue;
    }
    if (sub.arguments.size() != 1)
      continue;
    if (sub.name == "init_timeout" || sub.name == "response_timeout") {
      // A bad time-out is reported, but the value already in the spec stays and the registration
      // goes on.
      std::optional<int64_t> value = timeoutValue(invocation, sub.arguments[0]);
      if (value)
        (sub.name == "init_timeout" ? spec.initTimeout : spec.responseTimeout) = *value;
    } else if (sub.name == "thread_shared") {
      spec.threadShared = sub.arguments[0] == "true";
    } else if (sub.name == "extended_sync") {
      spec.extendedSync = sub.arguments[0] == "true";
    }
  }
  // A maximum of zero or less sets no cap. With a maximum of 2000, a time-out of 5000 becomes 2000
  // and one of 1000 stays.
  if (maxInit > 0 && maxInit < spec.initTimeout)
    spec.initTimeout = maxInit;
  if (maxResponse > 0 && maxResponse < spec.responseTimeout)
    spec.responseTimeout = maxResponse;
  // Found now, as execvp would find it: what runs is fixed by the registration.
  spec.resolvedPath = resolveCommandPipeProgram(program);
  if (spec.resolvedPath.empty()) {
    reportPipeError("cannot register cmndpipe process: program '" + program + "' not found");
    return;
  }
  std::string error;
  if (!commandPipes().registerPipe(std::move(spec), error))
    reportPipeError(error);
}

/// How deep answers ask their helper again.
constexpr int kAnswerDepthLimit = 16;
// Counts the answers being run one inside another on this thread. A send is allowed at depths 0 to
// 15, so the seventeenth nested -sendpipe is refused and a helper cannot keep the chain going
// without end.
thread_local int answerDepth = 0;
/// Bytes of answers given locations on this thread; beyond this, answers have none.
constexpr size_t kAnswerSourceLimit = size_t(64) << 20;
// Only grows. An answer that would take it past 67108864 bytes is not added, so a shorter one
// later may still get a location.
thread_local size_t answerSourceBytes = 0;

/// Where the answer starts: a buffer of its own under the flag la (answers appended to a
/// growing buffer would break the source manager's cached line tables), else no place.
UniversalLocation answerLocation(const std::string &pipe, const std::string &answer) {
  clang::SourceManager &sm = currentLint().optionFileCompilerInstance().getSourceManager();
  if (!currentContext().isOn(Flag::la) || answerSourceBytes + answer.size() > kAnswerSourceLimit)
    return UniversalLocation(&sm);
  answerSourceBytes += answer.size();
  // The source manager takes over a copy of the text, so locations in the answer outlive the
  // string passed in.
  clang::FileID file =
      sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(answer, "<cmndpipe '" + pipe + "'>"));
  return UniversalLocation(sm.getLocForStartOfFile(file), &sm);
}

void sendpipeOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  LintHookManager &hooks = hookManager();
  // Cleared first, or a flag left by an earlier option would stop the answer's loop after its
  // first option.
  hooks.acceptFlag = hooks.rejectFlag = false;
  const bool fromAnswer = invocation.origin & OriginCommandPipe;
  if (invocation.arguments.size() == 1 && !fromAnswer) {
    reportBadOption(invocation, "1-argument version of -sendpipe only allowed in cmndpipe response");
    return;
  }
  if (invocation.arguments.size() == 2 && fromAnswer) {
    reportBadOption(invocation, "2-argument version of -sendpipe not allowed from cmndpipe response");
    return;
  }
  // The one-argument form gets here only from an answer, and goes to the pipe that the last
  // request named.
  std::string pipe = invocation.arguments.size() == 2 ? invocation.arguments[0] : hooks.currentPipe;
  if (currentContext().secureMode) {
    reportAt(invocation.location, diag::secure_mode_violation) << pipe << "command pipe";
    return;
  }
  if (answerDepth >= kAnswerDepthLimit) {
    reportPipeError("answers of command pipe program '" + pipe + "' nested too deeply");
    return;
  }
  std::string data = invocation.arguments.back();
  std::replace(data.begin(), data.end(), '\n', ' ');
  hooks.currentPipe = pipe;
  std::string error;
  std::string answer = commandPipes().send(pipe, data, error);
  if (!error.empty()) {
    reportPipeError(error);
    return;
  }
  UniversalLocation start = answerLocation(pipe, answer);
  // The answer has a lint comment's authority: it starts no program, writes no file and
  // reads no event field; -accept and -reject act when the request came from a hook action.
  const uint32_t parseOrigin = (invocation.origin & ~uint32_t(OriginHookAction)) | OriginCommandPipe | OriginLintComment;
  ++answerDepth;
  std::string_view rest = answer;
  size_t offset = 0;
  while (!rest.empty()) {
    OptionInvocation option;
    UniversalLocation at = start;
    if (start.isValid())
      at = UniversalLocation(start.location().getLocWithOffset(int(offset)), &start.sourceManager());
    size_t consumed = parseOptionString(registry, rest, option, parseOrigin, at);
    // No progress means the rest cannot be parsed; going on would loop for ever.
    if (consumed == 0)
      break;
    consumed = std::min(consumed, rest.size());
    rest.remove_prefix(consumed);
    offset += consumed;
    // Added between parsing and dispatch: the parser works without the hook-action bit, while the
    // handlers see it if the request had it.
    option.origin |= invocation.origin & OriginHookAction;
    dispatchOption(registry, option);
    // The flags stay set on return, so a runHookOptionList that dispatched this -sendpipe stops as
    // well.
    if (hooks.acceptFlag || hooks.rejectFlag)
      break;
  }
  --answerDepth;
}

} // namespace

// The sign is part of the key. acceptOption and timeoutOption serve several entries and read the
// name again to tell them apart.
void registerHookOptionHandlers(OptionHandlerTable &table) {
  table.add("-hook", hookOption);
  table.add("-max_hook_depth", maxHookDepthOption);
  table.add("-accept", acceptOption);
  table.add("-reject", acceptOption);
  table.add("-cmndpipe", cmndpipeOption);
  table.add("-sendpipe", sendpipeOption);
  table.add("-cmndpipe_init_timeout", timeoutOption);
  table.add("+cmndpipe_init_timeout", timeoutOption);
  table.add("-cmndpipe_response_timeout", timeoutOption);
  table.add("+cmndpipe_response_timeout", timeoutOption);
}

} // namespace tarvex
