// The one function every diagnostic passes before it is printed: it numbers the
// diagnostic, decides in the option context of its location whether it is issued, and
// counts it.
#pragma once
#include "clang/Basic/Diagnostic.h"

#include <map>

namespace clang {
class NamedDecl;
} // namespace clang

namespace tarvex {

struct MessageParameters;

/// Decides whether the in-flight diagnostic `info` is issued; true to print it. Fills
/// `params` (text, arguments, location) for the printer when it answers true.
bool onDiagnostic(const clang::Diagnostic &info, MessageParameters &params);

/// Whether the issue decision would drop message `diagID` at `loc`, reported through
/// `diags`, before building any of it: asked before the message is opened, so that its
/// text and arguments need not be built. Exact: true only when `onDiagnostic` would drop
/// it at once, and then its effect on the supplemental messages that follow is the
/// same. Errors, unsuppressible messages and the custom message are never dropped
/// here (they are decided when issued). For a message whose only parameter is
/// `onlySymbol`, opened about `anchor`, the '-' patterns and library-symbol tests that
/// match symbols are decided here too; a supplemental message that follows a dropped one
/// is dropped here as well when nothing else may see it.
bool dropsMessageUnbuilt(unsigned diagID, const clang::DiagnosticsEngine &diags, clang::SourceLocation loc,
                         const void *anchor = nullptr, const clang::NamedDecl *onlySymbol = nullptr);

/// The number a diagnostic is issued under: the catalogue's, or for the custom message
/// the number that +message(#, text) chose.
unsigned messageNumberOfIssue(unsigned diagID);

/// The +paraminfo report of one message's parameters.
void reportParameterInfo(unsigned number, const MessageParameters &params);

/// True while the calling thread builds a module interface: its errors pass quiet mode.
bool &threadBuildsModuleInterface();

/// Whether `line` holds "!e<number>" inside a lint comment, the number not followed by
/// another digit ("!e12" is not "!e123").
bool lineSuppressesMessage(llvm::StringRef line, unsigned number);

/// The messages a thread counted while the tally was installed on it: a module's messages,
/// taken back from the run's counts when its text is not written.
struct MessageTallyDelta {
  uint64_t issued = 0, counted = 0, supplemental = 0;
  std::map<unsigned, uint32_t> byId, custom;
};

/// Counts of issued messages, process-wide (all threads, all runs).
struct MessageCounts {
  static uint64_t issued();
  static uint64_t counted();
  static uint64_t supplemental();
  static unsigned fatalMessageNumber();
  static void recordFatal(unsigned number);
  /// Issued messages per diagnostic ID, and per custom number for the custom message.
  static std::map<unsigned, uint32_t> countsById();
  static std::map<unsigned, uint32_t> customCounts();
  /// Installs `tally` (none for null) as the calling thread's; every message the thread
  /// counts from then on is counted there as well.
  static void setThreadTally(MessageTallyDelta *tally);
  /// Takes the messages of `tally` back from the process-wide counts.
  static void withdraw(const MessageTallyDelta &tally);
};

/// While one is alive on a thread, its supplemental messages have no primary message of
/// their own (a display the user asked for): each is issued by its own number and context,
/// not by whether the message before it, perhaps an unrelated one, was dropped.
class StandaloneSupplementals {
public:
  StandaloneSupplementals();
  ~StandaloneSupplementals();
  StandaloneSupplementals(const StandaloneSupplementals &) = delete;
  StandaloneSupplementals &operator=(const StandaloneSupplementals &) = delete;
};

/// Counts one issued message; true when it counts for the exit status.
bool countMessage(unsigned diagID, unsigned number, bool supplemental);

} // namespace tarvex
