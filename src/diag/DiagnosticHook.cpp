#include "diag/DiagnosticHook.h"

#include "diag/DiagnosticFormatter.h"
#include "diag/HeldDiagnostics.h"
#include "diag/IssueDecision.h"
#include "diag/MessageParameters.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "ast/WalkExtensions.h"
#include "contexts/QuietUnits.h"
#include "core/FileNames.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "contexts/LintContextManager.h"
#include "core/ThreadState.h"
#include "hooks/HookEvaluation.h"
#include "hooks/HookRaisers.h"
#include "options/LintContext.h"
#include "options/LintSuppressions.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/ScopeExit.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

namespace tarvex {

namespace {
std::atomic<uint64_t> issuedCount{0}, countedCount{0}, supplementalCount{0};
std::atomic<unsigned> fatalNumber{0};
thread_local bool previousMessageDropped = false;
/// How many `StandaloneSupplementals` are alive on the thread.
thread_local unsigned standaloneSupplementals = 0;
thread_local MessageTallyDelta *threadTally = nullptr;

/// The message whose symbol alone was found to let it through before it was built: when
/// it is the next one decided, with that symbol its only parameter, the decision stands
/// (nothing it reads can have changed in between).
struct DecidedUnbuilt {
  unsigned diagID = 0;
  unsigned number = 0;
  clang::SourceLocation location;
  const void *anchor = nullptr;
  const clang::NamedDecl *symbol = nullptr;
};
thread_local DecidedUnbuilt decidedUnbuilt;

/// Issued messages per diagnostic ID and per custom number (the summary's rows). An ID of
/// the catalogue is counted in its own slot, without a lock; the rare ID beyond it, and the
/// custom numbers, in the maps under the mutex. A sum does not depend on the order of its
/// additions, so the counts read at the end do not depend on the threads.
struct MessageTally {
  std::atomic<uint32_t> slots[diag::kEndSystemDiagnostics] = {};
  std::mutex mutex;
  std::map<unsigned, uint32_t> byId, custom;
};
MessageTally &messageTally() {
  static MessageTally tally;
  return tally;
}

/// Takes `count` from `slot`, leaving no less than zero.
void takeFromSlot(std::atomic<uint32_t> &slot, uint32_t count) {
  uint32_t held = slot.load(std::memory_order_relaxed);
  while (!slot.compare_exchange_weak(held, held - std::min(held, count), std::memory_order_relaxed))
    ;
}

bool isInternalBufferName(llvm::StringRef name) {
  return name == "<built-in>" || name == "<command line option>" || name == "<-d option>";
}

/// Whether the file entry of `fileLoc`, a file location of `sm`, is a file with a name that is
/// none of the internal buffers' names. The answer for the local entry last asked about is
/// kept with its offsets and its unit (a unit's number is never used again): the messages
/// of a unit mostly stand in one file.
bool inNamedFile(const clang::SourceManager &sm, clang::SourceLocation fileLoc) {
  struct Kept {
    uint64_t unit = 0;
    unsigned start = 0, size = 0; // the entry's offsets: start to start + size, its end included
    bool named = false;
  };
  thread_local Kept kept;
  const uint64_t unit = currentLint().contextManager().unitOf(sm);
  const unsigned raw = fileLoc.getRawEncoding();
  const bool local = unit != 0 && raw < sm.getNextLocalOffset();
  if (local && kept.unit == unit && raw - kept.start <= kept.size)
    return kept.named;
  const auto [file, offset] = sm.getDecomposedLoc(fileLoc);
  auto entry = sm.getFileEntryRefForID(file);
  const bool named = entry && !isInternalBufferName(entry->getName());
  if (local && file.isValid())
    kept = {unit, raw - offset, sm.getFileIDSize(file), named};
  return named;
}

bool isInternalBuffer(const clang::Diagnostic &info, MessageType type, unsigned number,
                      const LintContext &context) {
  if (!context.isOn(Flag::dbg_I) || !info.hasSourceManager() || type == MessageType::Supplemental ||
      type == MessageType::Error || type == MessageType::Fatal || number == 828 || number == 683)
    return false;
  clang::SourceLocation loc = info.getLocation();
  if (loc.isInvalid())
    return false;
  const clang::SourceManager &sm = info.getSourceManager();
  // A location in a file has that file's name: the line table need not be read to know that
  // it is not one of the internal buffers.
  if (inNamedFile(sm, sm.getExpansionLoc(loc)))
    return false;
  clang::PresumedLoc presumed = sm.getPresumedLoc(loc, /*UseLineDirectives=*/false);
  if (presumed.isInvalid())
    return false;
  return isInternalBufferName(presumed.getFilename());
}

/// The text of the source line that holds `loc` (its spelling location), without its end.
llvm::StringRef sourceLineOf(const clang::SourceManager &sm, clang::SourceLocation loc) {
  clang::SourceLocation spelling = sm.getSpellingLoc(loc);
  std::pair<clang::FileID, unsigned> decomposed = sm.getDecomposedLoc(spelling);
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(decomposed.first, &invalid);
  if (invalid || decomposed.second > buffer.size())
    return {};
  size_t start = buffer.rfind('\n', decomposed.second == 0 ? 0 : decomposed.second - 1);
  start = (start == llvm::StringRef::npos || decomposed.second == 0) ? 0 : start + 1;
  if (decomposed.second == 0)
    start = 0;
  size_t end = buffer.find_first_of("\r\n", decomposed.second);
  return buffer.slice(start, end == llvm::StringRef::npos ? buffer.size() : end);
}

/// Whether `text` holds "!e": each '!' is found with memchr, which is much faster on a
/// large file than a search for the pair.
bool holdsBangE(llvm::StringRef text) {
  for (size_t k = text.find('!'); k != llvm::StringRef::npos; k = text.find('!', k + 1))
    if (k + 1 < text.size() && text[k + 1] == 'e')
      return true;
  return false;
}

/// Whether the file of `loc` holds "!e" anywhere, found once per file of a unit: a line
/// with many messages (a long expression) is then not read again for each of them.
bool fileMayHoldLineSuppressions(const LintContextManager &contexts, const clang::SourceManager &sm,
                                 clang::SourceLocation loc) {
  struct Files {
    uint64_t unit = ~uint64_t(0);
    llvm::DenseMap<clang::FileID, bool> holdsSuppression;
  };
  thread_local Files files;
  const uint64_t unit = contexts.unitOf(sm);
  if (unit == 0)
    return true; // no unit to keep the answer for
  if (unit != files.unit) {
    files.holdsSuppression.clear();
    files.unit = unit;
  }
  const clang::FileID fid = sm.getFileID(sm.getSpellingLoc(loc));
  auto [it, added] = files.holdsSuppression.try_emplace(fid, true);
  if (added) {
    bool invalid = false;
    llvm::StringRef buffer = sm.getBufferData(fid, &invalid);
    it->second = invalid || holdsBangE(buffer);
  }
  return it->second;
}

} // namespace

bool &threadBuildsModuleInterface() {
  thread_local bool building = false;
  return building;
}

uint64_t MessageCounts::issued() { return issuedCount.load(); }
uint64_t MessageCounts::counted() { return countedCount.load(); }
uint64_t MessageCounts::supplemental() { return supplementalCount.load(); }
unsigned MessageCounts::fatalMessageNumber() { return fatalNumber.load(); }
void MessageCounts::recordFatal(unsigned number) { fatalNumber.store(number); }

std::map<unsigned, uint32_t> MessageCounts::countsById() {
  MessageTally &tally = messageTally();
  std::map<unsigned, uint32_t> counts;
  for (unsigned id = 0; id < diag::kEndSystemDiagnostics; ++id)
    if (uint32_t count = tally.slots[id].load(std::memory_order_relaxed))
      counts.emplace_hint(counts.end(), id, count);
  std::lock_guard<std::mutex> guard(tally.mutex);
  counts.insert(tally.byId.begin(), tally.byId.end());
  return counts;
}

std::map<unsigned, uint32_t> MessageCounts::customCounts() {
  std::lock_guard<std::mutex> guard(messageTally().mutex);
  return messageTally().custom;
}

void MessageCounts::setThreadTally(MessageTallyDelta *tally) { threadTally = tally; }

void MessageCounts::withdraw(const MessageTallyDelta &tally) {
  issuedCount.fetch_sub(tally.issued);
  countedCount.fetch_sub(tally.counted);
  supplementalCount.fetch_sub(tally.supplemental);
  MessageTally &all = messageTally();
  std::lock_guard<std::mutex> guard(all.mutex);
  auto takeBack = [](std::map<unsigned, uint32_t> &from, const std::map<unsigned, uint32_t> &counts) {
    for (const auto &[key, count] : counts) {
      auto it = from.find(key);
      if (it == from.end())
        continue;
      it->second -= std::min(it->second, count);
      if (it->second == 0)
        from.erase(it);
    }
  };
  for (const auto &[id, count] : tally.byId)
    if (id < diag::kEndSystemDiagnostics && id != diag::custom_message)
      takeFromSlot(all.slots[id], count);
  takeBack(all.byId, tally.byId);
  takeBack(all.custom, tally.custom);
}

bool countMessage(unsigned diagID, unsigned number, bool supplemental) {
  issuedCount.fetch_add(1);
  MessageTallyDelta *mine = threadTally;
  if (mine) {
    ++mine->issued;
    ++mine->byId[diagID];
    if (diagID == diag::custom_message)
      ++mine->custom[number];
    if (supplemental)
      ++mine->supplemental;
  }
  MessageTally &tally = messageTally();
  if (diagID < diag::kEndSystemDiagnostics && diagID != diag::custom_message) {
    tally.slots[diagID].fetch_add(1, std::memory_order_relaxed);
  } else {
    std::lock_guard<std::mutex> guard(tally.mutex);
    ++tally.byId[diagID];
    if (diagID == diag::custom_message)
      ++tally.custom[number];
  }
  if (supplemental)
    supplementalCount.fetch_add(1);
  if (!currentLint().globalContext().exitCodeSettings.countsForExitCode(number))
    return false;
  countedCount.fetch_add(1);
  if (mine)
    ++mine->counted;
  return true;
}

namespace {

bool isIdentifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

/// The positions of the lint-comment openers ("//lint", "/*lint") of a line that stand in
/// code: not inside a string or character literal, nor inside another comment. A number's
/// digit separators (1'000) do not open a character literal.
llvm::SmallVector<size_t, 4> lintCommentOpeners(llvm::StringRef line) {
  llvm::SmallVector<size_t, 4> openers;
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    char c = line[i];
    if (c == '"' || c == '\'') {
      for (++i; i < n && line[i] != c; ++i)
        if (line[i] == '\\')
          ++i;
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !isIdentifierCharacter(line[i - 1]))) {
      // A preprocessing number: digits, letters, '.', digit separators, exponent signs.
      for (++i; i < n; ++i) {
        char d = line[i];
        bool sign = (d == '+' || d == '-') && std::strchr("eEpP", line[i - 1]);
        if (!isIdentifierCharacter(d) && d != '.' && d != '\'' && !sign)
          break;
      }
    } else if (c == '/' && i + 1 < n && line[i + 1] == '/') {
      if (line.substr(i + 2).starts_with("lint"))
        openers.push_back(i);
      break; // the rest of the line is a comment
    } else if (c == '/' && i + 1 < n && line[i + 1] == '*') {
      if (line.substr(i + 2).starts_with("lint"))
        openers.push_back(i);
      size_t close = line.find("*/", i + 2);
      i = close == llvm::StringRef::npos ? n : close + 2;
    } else {
      ++i;
    }
  }
  return openers;
}

} // namespace

bool lineSuppressesMessage(llvm::StringRef line, unsigned number) {
  std::string needle = "!e" + std::to_string(number);
  // Occurrences of the needle that are not the prefix of a longer number.
  auto findNeedle = [&](size_t from) {
    for (size_t pos = line.find(needle, from); pos != llvm::StringRef::npos;
         pos = line.find(needle, pos + 1)) {
      size_t after = pos + needle.size();
      if (after >= line.size() || !std::isdigit(static_cast<unsigned char>(line[after])))
        return pos;
    }
    return llvm::StringRef::npos;
  };
  if (findNeedle(0) == llvm::StringRef::npos)
    return false;
  auto followedBySpace = [&](size_t pos) {
    return pos + 6 < line.size() && std::isspace(static_cast<unsigned char>(line[pos + 6]));
  };
  const llvm::SmallVector<size_t, 4> openers = lintCommentOpeners(line);
  for (size_t open : openers)
    if (line[open + 1] == '/' && followedBySpace(open) && findNeedle(open) != llvm::StringRef::npos)
      return true;
  for (size_t k = 0; k < openers.size(); ++k) {
    size_t open = openers[k];
    if (line[open + 1] != '*' || !followedBySpace(open))
      continue;
    size_t close = line.find("*/", open + 2);
    size_t hit = findNeedle(open);
    if (hit == llvm::StringRef::npos)
      return false;
    if (close == llvm::StringRef::npos || hit < close)
      return true;
    // The needle lies beyond this comment: go on with the next comment, which may hold it.
  }
  return false;
}

namespace {

/// Whether quiet mode holds back a message of `type` in `context`.
bool quietModeDrops(const LintContext &context, MessageType type) {
  if (!currentLint().quietMode)
    return false;
  bool passes = context.preprocessOnly ? type == MessageType::Fatal
                                       : (type == MessageType::Error || type == MessageType::Fatal) &&
                                             threadBuildsModuleInterface();
  return !passes;
}

/// The first test of a numbered message: a number that neither the context nor any
/// enabling pattern lets through is dropped before its text and parameters are built. A
/// message from an internal buffer is not issued either. A message the global wrap-up
/// gives about an entity that is not library, at its declaration in a library header, is
/// not measured by the library's set: the full decision tests it without the library tests.
bool dropsUnissuableNumber(LintContext &context, unsigned number, MessageType type, bool unsuppressible,
                           bool internal) {
  if (unsuppressible || internal || canIssueAnyMessage(context, &number, 1))
    return false;
  if (runConfig().wrapUpNonLibrary && context.isLibraryRegion())
    return false;
  if (type != MessageType::Supplemental)
    previousMessageDropped = true;
  return true;
}

/// Whether the number's test can be made before the internal-buffer test: not while the
/// context's set is yet to be computed under ^G, whose trace shows when it is.
bool numberTestComesFirst(LintContext &context) {
  return context.suppressions().potentiallyActiveValid || !context.isOn(Flag::dbg_G);
}

/// What the test before a message is built reads of a system record: its number, its type,
/// and whether that test may drop it at all (not the custom message, not an unsuppressible
/// message or an error, and numbered). The catalogue is fixed: the table is made once, at
/// the first test, and read with one index instead of four lookups.
struct UnbuiltDropRecord {
  uint16_t number = 0;
  MessageType type = MessageType::None;
  bool droppable = false;
};
const UnbuiltDropRecord &unbuiltDropRecordOf(unsigned diagID) {
  static const std::vector<UnbuiltDropRecord> table = [] {
    std::vector<UnbuiltDropRecord> records(diag::kNumSystemDiagnostics);
    for (unsigned id = diag::kFirstSystemDiagnostic; id < diag::kEndSystemDiagnostics; ++id) {
      UnbuiltDropRecord &r = records[id - diag::kFirstSystemDiagnostic];
      r.number = uint16_t(messageNumberOf(id));
      r.type = messageTypeOf(id);
      r.droppable = id != diag::custom_message && !isUnsuppressible(id) &&
                    diagnosticClassOf(id) != DiagnosticClass::Error && r.number != 0;
    }
    return records;
  }();
  return table[diagID - diag::kFirstSystemDiagnostic];
}

/// The messages that the unit being walked drops unbuilt wherever they stand, by their
/// diagnostic IDs: those the test below would drop at once for their number in every
/// context of the unit. Worked out once the unit is parsed (its tree is published) and
/// again after any edit of what the decisions read (the regions, a message state, the
/// tree published). Constant-initialised, so that the test reaches it without a guard;
/// the bits lie in the thread's `unitSilentWords`.
struct UnitSilentMessages {
  const LintContextManager *manager = nullptr;
  const clang::SourceManager *sourceManager = nullptr;
  uint64_t edits = ~uint64_t(0);
  const uint64_t *words = nullptr; // a bit per ID from the first system diagnostic's on
  unsigned ids = 0;                // how many IDs the bits cover; 0 when none is silent
};
constinit thread_local UnitSilentMessages unitSilentMessages;
thread_local std::vector<uint64_t> unitSilentWords;

void findUnitSilentMessages(UnitSilentMessages &silent, const LintContextManager &contexts,
                            const clang::SourceManager &sm) {
  silent.manager = &contexts;
  silent.sourceManager = &sm;
  silent.edits = decisionStateEdits();
  silent.ids = 0;
  const clang::ASTContext *tree = currentASTContextSlot();
  if (!tree || &tree->getSourceManager() != &sm)
    return;
  const MessageNumberSet numbers = numbersSilentInEveryContextOfUnit(sm);
  if (numbers.empty())
    return;
  std::vector<uint64_t> &words = unitSilentWords;
  words.assign((diag::kNumSystemDiagnostics + 63) / 64, 0);
  for (unsigned id = diag::kFirstSystemDiagnostic; id < diag::kEndSystemDiagnostics; ++id)
    if (const UnbuiltDropRecord &r = unbuiltDropRecordOf(id); r.droppable && numbers.contains(r.number)) {
      const unsigned index = id - diag::kFirstSystemDiagnostic;
      words[index / 64] |= uint64_t(1) << (index % 64);
    }
  silent.words = words.data();
  silent.ids = diag::kNumSystemDiagnostics;
}

/// The test before the location's context is selected: a bit test once the answer for the
/// unit is known. Not made in quiet mode, whose own test comes first and counts nothing,
/// nor while the context in force traces its selections.
bool silentEverywhereInUnit(unsigned diagID, const clang::DiagnosticsEngine &diags, clang::SourceLocation loc) {
  if (loc.isInvalid() || !diags.hasSourceManager())
    return false;
  const clang::SourceManager &sm = diags.getSourceManager();
  Lint &lint = currentLint();
  LintContextManager &contexts = lint.contextManager();
  UnitSilentMessages &silent = unitSilentMessages;
  if (silent.edits != decisionStateEdits() || silent.sourceManager != &sm || silent.manager != &contexts)
    findUnitSilentMessages(silent, contexts, sm);
  const unsigned index = diagID - diag::kFirstSystemDiagnostic;
  return diagID >= diag::kFirstSystemDiagnostic && index < silent.ids &&
         ((silent.words[index / 64] >> (index % 64)) & 1) != 0 && !lint.quietMode &&
         contexts.current().flag(Flag::dbg_C) < 2;
}

} // namespace

bool dropsMessageUnbuilt(unsigned diagID, const clang::DiagnosticsEngine &diags, clang::SourceLocation loc,
                         const void *anchor, const clang::NamedDecl *onlySymbol) {
  decidedUnbuilt = {};
  if (!isSystemDiagnostic(diagID))
    return false;
  const UnbuiltDropRecord &record = unbuiltDropRecordOf(diagID);
  if (!record.droppable)
    return false;
  const MessageType type = record.type;
  if (silentEverywhereInUnit(diagID, diags, loc)) {
    // As the number's test below: a dropped message takes its supplemental ones with it.
    if (type != MessageType::Supplemental)
      previousMessageDropped = true;
    return true;
  }
  const unsigned number = record.number;
  LintContextManager &contexts = currentLint().contextManager();
  const LintContextManager::Position contextBefore = contexts.position();
  if (diags.hasSourceManager() && loc.isValid())
    contexts.selectContextForLocation(false, UniversalLocation(loc, &diags.getSourceManager()));
  auto switchBack = llvm::make_scope_exit([&] { contexts.switchToPosition(contextBefore); });
  LintContext &context = contexts.current();
  if (quietModeDrops(context, type))
    return true;
  if (!numberTestComesFirst(context))
    return false;
  if (dropsUnissuableNumber(context, number, type, false, false))
    return true;
  // A supplemental message after a dropped one goes with it, unless a hook sees messages
  // before that test.
  if (type == MessageType::Supplemental)
    return previousMessageDropped && !standaloneSupplementals && !messageEventWanted();
  if (!onlySymbol || !diags.hasSourceManager() || loc.isInvalid())
    return false;
  MessageParameters params;
  params.symbols.push_back(onlySymbol);
  params.location = UniversalLocation(loc, anchor, &diags.getSourceManager());
  params.anchor = anchor;
  bool decided = false;
  if (!dropsForSymbolAlone(context, number, params, diags.getSourceManager().isLoadedSourceLocation(loc),
                           &decided)) {
    if (decided)
      decidedUnbuilt = {diagID, number, loc, anchor, onlySymbol};
    return false;
  }
  previousMessageDropped = true;
  return true;
}

bool onDiagnostic(const clang::Diagnostic &info, MessageParameters &params) {
  const unsigned id = info.getID();
  const DecidedUnbuilt decidedBefore = decidedUnbuilt;
  decidedUnbuilt = {};
  const MessageType type = messageTypeOf(id);
  Lint &lint = currentLint();
  const unsigned number = messageNumberOfIssue(id);
  // Every message is decided in the option context of its own location; the context in
  // force before comes back once the decision is made.
  LintContextManager &contexts = lint.contextManager();
  const LintContextManager::Position contextBefore = contexts.position();
  if (info.hasSourceManager() && info.getLocation().isValid())
    contexts.selectContextForLocation(false, UniversalLocation(info.getLocation(), &info.getSourceManager()));
  auto switchBack = llvm::make_scope_exit([&] { contexts.switchToPosition(contextBefore); });
  LintContext &context = contexts.current();

  if (quietModeDrops(context, type))
    return false;

  if (number == 0) {
    bool emit = info.getDiags()->getDiagnosticLevel(id, clang::SourceLocation()) ==
                clang::DiagnosticsEngine::Error;
    previousMessageDropped = !emit;
    return emit;
  }

  bool unsuppressible = isUnsuppressible(id);
  // Whether a message comes from an internal buffer is asked only when its number passes.
  if (numberTestComesFirst(context) && dropsUnissuableNumber(context, number, type, unsuppressible, false))
    return false;
  bool internal = isInternalBuffer(info, type, number, context);
  if (dropsUnissuableNumber(context, number, type, unsuppressible, internal))
    return false;
  // A supplemental message after a dropped one goes with it whatever the rest decides; only
  // a hook that sees messages needs it built first.
  if (type == MessageType::Supplemental && previousMessageDropped && !standaloneSupplementals &&
      !messageEventWanted())
    return false;

  params.clearKeepingRoom();
  llvm::SmallString<256> text;
  params.textMayHoldBlankRun = formatMessage(info, /*withDeclarationTypes=*/false, &params, text);
  if (info.hasSourceManager())
    params.location = UniversalLocation(info.getLocation(), currentDiagnosticAnchor(), &info.getSourceManager());
  params.anchor = currentDiagnosticAnchor();
  const DiagnosticSubject subject = currentDiagnosticSubject();
  params.subjectDecl = subject.decl;
  params.subjectStmt = subject.stmt;
  params.text.assign(text.data(), text.size());
  params.appended = context.appendTable.textFor(number, params);
  if (!params.appended.empty())
    params.text += " " + params.appended;

  bool issue;
  if (unsuppressible) {
    issue = true;
  } else if (internal) {
    issue = false;
  } else {
    bool loaded = false;
    if (info.hasSourceManager() && info.getLocation().isValid())
      loaded = info.getSourceManager().isLoadedSourceLocation(info.getLocation());
    // Decided before it was built, from the same symbol and location alone: the text is
    // asked only by the patterns that kept that decision from being made.
    const bool decidedUnchanged = decidedBefore.diagID == id && decidedBefore.number == number &&
                                  decidedBefore.location == info.getLocation() &&
                                  decidedBefore.anchor == params.anchor && heldMessageNesting() == 0 &&
                                  params.symbols.size() == 1 && params.symbols[0] == decidedBefore.symbol &&
                                  params.strings.empty() && params.types.empty();
    issue = decidedUnchanged || shouldIssueMessage(context, number, params, loaded);
  }

  // The message hook event may reject the message; an unsuppressible or frozen message is
  // never dropped by it.
  bool frozen = context.suppressions().isFrozen(number);
  if (issue && messageEventWanted()) {
    MessageHookRecord record;
    record.number = number;
    record.type = type;
    record.text = text.str().str();
    record.appended = params.appended;
    if (info.hasSourceManager())
      record.location = UniversalLocation(info.getLocation(), &info.getSourceManager());
    record.frozen = frozen;
    record.unsuppressible = unsuppressible;
    record.parameters = &params;
    record.node = params.subjectStmt;
    if (!params.subjectStmt && !params.subjectDecl)
      record.node = static_cast<const clang::Stmt *>(params.anchor);
    // What the hook issues waits until this message is done.
    holdDiagnostics(true);
    bool rejected = raiseMessageEvent(record);
    holdDiagnostics(false);
    if (rejected && !unsuppressible && !frozen)
      issue = false;
  }
  // Until the unit's lint comments are resolved into special suppressions, "!e" is found
  // in the text of the message's line, and the expression and declaration kinds reach as
  // far as the tokens around their comments show; afterwards the resolved suppressions
  // answer for them.
  if (issue && !unsuppressible && !frozen && info.hasSourceManager() && info.getLocation().isValid() &&
      !contexts.resolvedSpecialSuppressions(info.getSourceManager())) {
    if ((fileMayHoldLineSuppressions(contexts, info.getSourceManager(), info.getLocation()) &&
         lineSuppressesMessage(sourceLineOf(info.getSourceManager(), info.getLocation()), number)) ||
        contexts.pendingSpecialSuppressionCovers(info.getSourceManager(), number, info.getLocation()))
      issue = false;
  }

  bool supplemental = type == MessageType::Supplemental;
  if (supplemental) {
    issue = issue && (standaloneSupplementals || !previousMessageDropped) && !context.isOn(Flag::ia);
  } else {
    previousMessageDropped = !issue;
  }
  if (!issue)
    return false;
  countMessage(id, number, supplemental);
  if (context.paramInfoMessages.contains(number))
    reportParameterInfo(number, params);
  return true;
}

StandaloneSupplementals::StandaloneSupplementals() { ++standaloneSupplementals; }
StandaloneSupplementals::~StandaloneSupplementals() { --standaloneSupplementals; }

unsigned messageNumberOfIssue(unsigned diagID) {
  if (diagID == diag::custom_message) {
    unsigned custom = currentLint().globalContext().customMessageNumber;
    return custom ? custom : messageNumberOf(diagID);
  }
  return messageNumberOf(diagID);
}

void reportParameterInfo(unsigned number, const MessageParameters &params) {
  // The first line stands at the margin, the others four blanks in.
  auto line = [](const std::string &text, int indentation) {
    reportRunProgress(text + "\n", indentation, ProgressKind::ParameterInfo);
  };
  line("Parameter info for next message (" + std::to_string(number) + ")", 0);
  const char *anchorKind = "none";
  if (params.subjectStmt)
    anchorKind = params.subjectStmt->getStmtClassName();
  else if (params.subjectDecl)
    anchorKind = "none";
  else if (const auto *stmt = static_cast<const clang::Stmt *>(params.anchor))
    anchorKind = stmt->getStmtClassName();
  line(std::string("AST Anchor Node Type: ") + anchorKind, 4);
  unsigned n = 0;
  for (const std::string &s : params.strings)
    line("String parameter " + std::to_string(++n) + ": '" + s + "'", 4);
  n = 0;
  for (const clang::NamedDecl *d : params.symbols) {
    ++n;
    if (!d)
      continue;
    std::string text = "Symbol parameter " + std::to_string(n) + ": '" + d->getQualifiedNameAsString() +
                       "' (" + d->getDeclKindName() + "Decl)";
    if (const auto *vd = llvm::dyn_cast<clang::ValueDecl>(d))
      text += " of type '" + vd->getType().getAsString() + "'";
    line(text, 4);
  }
  n = 0;
  for (clang::QualType t : params.types)
    line("Type parameter " + std::to_string(++n) + ": '" + t.getAsString() + "'", 4);
}

} // namespace tarvex
