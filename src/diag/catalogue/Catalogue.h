// The message catalogue: for every diagnostic ID, the message number, the message type,
// the current text (our wording, with "$(kind)$" annotations) and the catalogue flags.
//
// IDs below clang::diag::DIAG_UPPER_LIMIT are clang's own diagnostics. Our records that
// clang does not have ("system records") are custom diagnostic IDs registered by
// registerSystemDiagnostics() in a fixed order, so every DiagnosticIDs instance gives
// them the same values: tarvex::diag::<name> == DIAG_UPPER_LIMIT + position.
//
// All accessors are O(1) lookups in flat arrays indexed by ID. An ID without record
// (0, a gap in clang's blocks, a custom ID we did not register) gives the "none" answer.
// The table is written once by initializeCatalogue() in the main thread before any worker
// thread exists and only read afterwards.
#pragma once

#include "clang/Basic/DiagnosticIDs.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace clang {
class DiagnosticsEngine;
}
namespace llvm {
class raw_ostream;
}

namespace tarvex {

/// The message type of a record; the category word of a message follows from it.
enum class MessageType : uint8_t {
  None = 0,
  Note = 1,
  Supplemental = 2,
  Info = 3,
  Warning = 4,
  Error = 5,
  Fatal = 6,
};

/// Clang's diagnostic classes (the values clang's tables use).
enum class DiagnosticClass : uint8_t {
  None = 0,
  Note = 1,
  Remark = 2,
  Warning = 3,
  Extension = 4,
  Error = 5,
};

namespace diag {
// Every clang diagnostic is reachable as tarvex::diag::<name> too, so code inside
// namespace tarvex can write diag::<name> for clang's records and for ours alike.
using namespace clang::diag;

enum SystemDiagnostic : unsigned {
  TRVX_SYSTEM_DIAGNOSTICS_BEGIN_ = clang::diag::DIAG_UPPER_LIMIT - 1,
#define TRVX_SYSTEM_DIAG(Name) Name,
#include "diag/catalogue/SystemDiagnosticIDs.inc"
#undef TRVX_SYSTEM_DIAG
  TRVX_SYSTEM_DIAGNOSTICS_END_
};

/// First and one-past-last ID of the system records.
constexpr unsigned kFirstSystemDiagnostic = clang::diag::DIAG_UPPER_LIMIT;
constexpr unsigned kEndSystemDiagnostics = TRVX_SYSTEM_DIAGNOSTICS_END_;
constexpr unsigned kNumSystemDiagnostics = kEndSystemDiagnostics - kFirstSystemDiagnostic;
} // namespace diag

// --- Set-up -------------------------------------------------------------------------

/// Builds the catalogue: clang's records, our numbers, types, texts and flags, and the
/// numbering of clang's errors (4001 and up). A table entry that gives a diagnostic a
/// number other than the one it already has is reported on the error stream
/// ("CLANG MAPPING ERROR: ...") and ends the run with the internal-error report after all
/// entries were checked. Call once from the main thread before any worker thread starts;
/// later calls do nothing.
void initializeCatalogue();

/// Registers every system record as a custom diagnostic ID of `ids`, in the fixed order,
/// and checks that each got its tarvex::diag value. Call on a fresh DiagnosticIDs, before
/// anything else registers custom diagnostics on it. A custom ID's description is only a
/// unique key ("number:name"): format from diagnosticTextOf(), never from getDescription().
void registerSystemDiagnostics(clang::DiagnosticIDs &ids);

// --- Accessors (argument: diagnostic ID) -----------------------------------------------

/// The record's type; a clang note without type is Supplemental; otherwise None.
MessageType messageTypeOf(unsigned diagID);
/// The record's number; a clang note without number is 891; otherwise 0.
unsigned messageNumberOf(unsigned diagID);
/// The current text with its "$(kind)$" annotations; empty for a record without type.
llvm::StringRef diagnosticTextOf(unsigned diagID);
/// The diagnostic's name; empty for an ID without record.
llvm::StringRef diagnosticNameOf(unsigned diagID);
/// True when the record has clang's own wording beside ours (its origin is "clang").
bool hasStockText(unsigned diagID);
/// Clang's own wording; empty when hasStockText() is false.
llvm::StringRef stockTextOf(unsigned diagID);
/// The message is issued whatever suppressions, lint comments or hooks say.
bool isUnsuppressible(unsigned diagID);
/// The record stands for its number in message lists and documentation.
bool isNumberRepresentative(unsigned diagID);
/// "clang" when the record has a stock text, "lint" otherwise.
llvm::StringRef diagnosticOriginOf(unsigned diagID);
/// Clang's class of the diagnostic; for system records Warning (types 1-4) or Error.
DiagnosticClass diagnosticClassOf(unsigned diagID);
/// Clang's warning option that controls the diagnostic ("unused-variable"); empty when
/// none does (always for system records).
llvm::StringRef warningGroupOf(unsigned diagID);
/// Clang's default severity; for system records Warning (types 1-4) or Error (5, 6).
/// 0 (uncomputed) for an ID without record.
clang::diag::Severity defaultSeverityOf(unsigned diagID);
/// True for clang's diagnostics and for our records that live in clang's blocks (the
/// front end reports them); false for the records of our own block and for unknown IDs.
bool isCompilerDiagnostic(unsigned diagID);
/// True for the IDs that registerSystemDiagnostics() registers.
inline bool isSystemDiagnostic(unsigned diagID) {
  return diagID >= diag::kFirstSystemDiagnostic && diagID < diag::kEndSystemDiagnostics;
}
/// One past the highest ID that can have a record.
inline unsigned diagnosticIdLimit() { return diag::kEndSystemDiagnostics; }

/// The ID of the diagnostic with this name (clang's or ours; clang's former names of
/// renamed diagnostics find the clang 19 diagnostic); 0 when there is none.
/// Where a system record and a clang diagnostic share a name, the system record wins.
unsigned findDiagnosticByName(llvm::StringRef name);

// --- Lists, documentation, maintenance -----------------------------------------------

/// One numbered message as lists and help show it.
struct MessageListEntry {
  unsigned number = 0;
  MessageType type = MessageType::None;
  unsigned diagID = 0;     ///< the representative record of the number
  std::string category;    ///< category word of the type
  std::string text;        ///< current text, markup converted for plain lists
  std::string commentary;  ///< getMessageCommentary(number)
};

/// The category word a list shows for a type when no option changes it.
llvm::StringRef defaultCategoryWord(MessageType type);

/// All (number, ID) pairs of the catalogue's numbered records, sorted by number, then
/// representative first, then by ID; built once.
const std::vector<std::pair<unsigned, unsigned>> &numberedDiagnostics();

/// One entry per message number in ascending order, from the representative record of
/// each number. Numbers 4000-6999 (clang's errors) only when `includeFrontEndErrors`.
/// `categoryName` gives the category word of a type (default: defaultCategoryWord).
std::vector<MessageListEntry>
buildMessageList(bool includeFrontEndErrors,
                 llvm::function_ref<std::string(MessageType)> categoryName = nullptr);

/// Rewrites the placeholders and annotations of a message text into readable words:
/// markdown form ("__symbol__") or, with `latex`, LaTeX form ("\emphZWLBsymbolZWRB",
/// braces written as ZWLB/ZWRB for the LaTeX escaping that follows).
std::string convertMessageMarkup(llvm::StringRef text, bool latex);

/// The long explanation of a message number; empty when it has none.
std::string getMessageCommentary(unsigned number);

/// Prints, one line "    {name , number}," each, the clang errors that have no number
/// yet, with the next free numbers of 4001-6999, in ID order. With an engine, only
/// diagnostics whose current level there is error or fatal count. Prints nothing while
/// every clang error is numbered.
void dumpUnmappedErrors(llvm::raw_ostream &os, const clang::DiagnosticsEngine *engine = nullptr);

} // namespace tarvex
