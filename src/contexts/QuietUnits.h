// Whether a unit's option contexts leave a walk nothing to show: every numbered message
// of the warning levels suppressed everywhere in the unit, and none of the debugging,
// stepping and tracing settings that print what a walk does.
#pragma once
#include "core/MessageNumberSet.h"

#include "llvm/ADT/ArrayRef.h"

namespace clang {
class SourceManager;
}

namespace tarvex {

class LintContext;

/// Whether no message of warning levels 1 to 4 can be issued in `context`: each is
/// suppressed there and no '+' parameter pattern (+esym, +elib, +efunc, ...) was given
/// anywhere in the run so far.
bool contextIssuesNoLeveledMessage(const LintContext &context);

/// Whether a value-tracking walk of the unit read through `sm` can show nothing: in every
/// context of the unit no leveled message can be issued, the unit files no special
/// suppression, thread analysis, the debugger, walk timing, verbose walk output and the
/// progress lines of specific walks are off, no hook action is defined, and the walks
/// would record no call for later passes. Asked after the unit is parsed, when every lint
/// comment of the unit and its headers has run.
bool valueTrackingShowsNothingInUnit(const clang::SourceManager &sm);

/// Whether no message of warning levels 2 to 4 can be issued anywhere in the unit read
/// through `sm`: in every context of the unit each is suppressed (in a library region by
/// the library level), no '+' parameter pattern was given, the unit files no special
/// suppression, no hook action is defined and nothing traces the walk, its gate (^g, ^G)
/// or its decisions. Asked after the unit is parsed; the walk then leaves out its located
/// checks.
bool walkChecksShowNothingInUnit(const clang::SourceManager &sm);

/// Whether none of `numbers` can be issued anywhere in the unit read through `sm`, under
/// the conditions of `walkChecksShowNothingInUnit`. Asked after the unit is parsed.
bool messagesShowNothingInUnit(const clang::SourceManager &sm, llvm::ArrayRef<unsigned> numbers);

/// Whether none of `numbers` can be issued about library code anywhere in the unit read
/// through `sm`: in every context of the unit each is suppressed by the library level,
/// under the conditions of `walkChecksShowNothingInUnit` otherwise. Asked after the unit
/// is parsed.
bool libraryMessagesShowNothingInUnit(const clang::SourceManager &sm, llvm::ArrayRef<unsigned> numbers);

/// Whether none of `numbers` can be issued in any context of the unit read through `sm`
/// nor in any copy of one that a later region may start from: in each context each is
/// suppressed both inside and outside library regions, no '+' parameter pattern was
/// given, the unit files no special suppression, no hook action is defined and no lint
/// comment steps. Holds until the next lint comment of the unit.
bool messagesShowNothingInUnitOrItsCopies(const clang::SourceManager &sm, llvm::ArrayRef<unsigned> numbers);

/// The numbers that no context of the unit read through `sm` can issue, wherever a message
/// stands in it: in each context each is suppressed (in a library region by the library
/// level) and no '+' parameter pattern was given. Empty when no unit is open for `sm`,
/// when a hook action or stepping in lint comments may act on messages or options, and
/// when a context traces the sets its gate computes (^G) or its selection (^C at 2 or
/// more), which the message decision would show. Special suppressions only take messages
/// away and do not count here. Asked after the unit is parsed.
MessageNumberSet numbersSilentInEveryContextOfUnit(const clang::SourceManager &sm);

} // namespace tarvex
