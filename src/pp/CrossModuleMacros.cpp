#include "pp/CrossModuleMacros.h"

#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "core/UniversalLocation.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringMap.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvex {

namespace {

struct TokenCopy {
  clang::tok::TokenKind kind;
  bool startOfLine, leadingSpace;
  bool hasIdentifier;
  int parameter; // the parameter it names, -1 for none
  unsigned textStart, textLength; // its spelling in the definition's `texts`
};

struct DefinitionCopy {
  unsigned long long unit = 0;
  unsigned parameters = 0;
  bool functionLike = false, c99Varargs = false, gnuVarargs = false;
  std::vector<TokenCopy> tokens;
  std::string texts; // the tokens' spellings one after another: one block, not one a token
  // Where the definition stands, for the note of a later unit that differs from it: the
  // file, and its line, or the offset in the file whose line is found only for a note.
  std::string file;
  unsigned line = 0;
  unsigned offset = 0;
  bool lineFromOffset = false;

  llvm::StringRef text(const TokenCopy &t) const { return llvm::StringRef(texts).substr(t.textStart, t.textLength); }
};

/// The distinct definitions of one name that the unit which defined it last has made.
struct UnitDefinitions {
  unsigned long long unit = 0;
  std::vector<DefinitionCopy> definitions;
};

std::mutex tableMutex;
llvm::StringMap<UnitDefinitions> &table() {
  static llvm::StringMap<UnitDefinitions> definitions;
  return definitions;
}

/// Enough to hold the variants a header gives one name under its conditions.
constexpr size_t kDefinitionsPerUnit = 16;

DefinitionCopy copyDefinition(clang::Preprocessor &pp, const clang::MacroInfo &mi, clang::SourceLocation at,
                              unsigned long long unit) {
  DefinitionCopy d;
  d.unit = unit;
  d.parameters = mi.getNumParams();
  d.functionLike = mi.isFunctionLike();
  d.c99Varargs = mi.isC99Varargs();
  d.gnuVarargs = mi.isGNUVarargs();
  d.tokens.reserve(mi.getNumTokens());
  llvm::SmallString<64> spelling;
  for (const clang::Token &t : mi.tokens()) {
    TokenCopy c{t.getKind(), t.isAtStartOfLine(), t.hasLeadingSpace(), false, -1, unsigned(d.texts.size()), 0};
    llvm::StringRef text;
    if (const clang::IdentifierInfo *ii = t.getIdentifierInfo()) {
      c.hasIdentifier = true;
      c.parameter = mi.getParameterNum(ii);
      text = ii->getName();
    } else if (const char *fixed = clang::tok::getPunctuatorSpelling(t.getKind());
               fixed && !t.needsCleaning() && t.getLength() == std::strlen(fixed)) {
      // A punctuator spelled as its kind is (a digraph is longer) needs no look at the text.
      text = fixed;
    } else {
      text = pp.getSpelling(t, spelling);
    }
    c.textLength = unsigned(text.size());
    d.texts.append(text.data(), text.size());
    d.tokens.push_back(c);
  }
  // The line of a definition in a file without line directives is its line in the file,
  // found from the offset when a note names it; few definitions ever are.
  const clang::SourceManager &sm = pp.getSourceManager();
  const std::pair<clang::FileID, unsigned> place = sm.getDecomposedExpansionLoc(at);
  bool invalid = false;
  const clang::SrcMgr::SLocEntry &entry = sm.getSLocEntry(place.first, &invalid);
  if (!invalid && entry.isFile() && !entry.getFile().hasLineDirectives())
    if (clang::OptionalFileEntryRef file = entry.getFile().getContentCache().OrigEntry) {
      d.file = file->getName().str();
      d.offset = place.second;
      d.lineFromOffset = true;
      return d;
    }
  clang::PresumedLoc p = sm.getPresumedLoc(at);
  if (p.isValid()) {
    d.file = p.getFilename();
    d.line = p.getLine();
  }
  return d;
}

bool sameDefinition(const DefinitionCopy &a, const DefinitionCopy &b) {
  if (a.tokens.size() != b.tokens.size() || a.parameters != b.parameters || a.functionLike != b.functionLike ||
      a.c99Varargs != b.c99Varargs || a.gnuVarargs != b.gnuVarargs)
    return false;
  for (size_t i = 0; i < a.tokens.size(); ++i) {
    const TokenCopy &x = a.tokens[i], &y = b.tokens[i];
    if (x.kind != y.kind)
      return false;
    if (i > 0 && (x.startOfLine != y.startOfLine || x.leadingSpace != y.leadingSpace))
      return false;
    const bool sameText = a.text(x) == b.text(y);
    if (x.hasIdentifier || y.hasIdentifier) {
      if (!sameText && !(x.parameter >= 0 && x.parameter == y.parameter))
        return false;
    } else if (!sameText) {
      return false;
    }
  }
  return true;
}

/// The start of the line of the other unit's definition in the file it names, entered
/// into this unit's source manager.
clang::SourceLocation locationInThisUnit(clang::SourceManager &sm, const DefinitionCopy &other) {
  const std::string &name = other.file;
  if (name.empty() || (!other.lineFromOffset && other.line == 0))
    return clang::SourceLocation();
  llvm::Expected<clang::FileEntryRef> file = sm.getFileManager().getFileRef(name);
  if (!file) {
    llvm::consumeError(file.takeError());
    return clang::SourceLocation();
  }
  clang::FileID fid = sm.translateFile(*file);
  if (fid.isInvalid())
    fid = sm.createFileID(*file, clang::SourceLocation(), clang::SrcMgr::C_User);
  if (fid.isInvalid())
    return clang::SourceLocation();
  unsigned line = other.line;
  if (other.lineFromOffset) {
    bool invalid = false;
    const llvm::StringRef text = sm.getBufferData(fid, &invalid);
    if (invalid || other.offset > text.size())
      return clang::SourceLocation();
    line = sm.getLineNumber(fid, other.offset, &invalid);
    if (invalid || line == 0)
      return clang::SourceLocation();
  }
  return sm.translateLineCol(fid, line, 1);
}

/// Compares `mine` with the entry of `name` and enters it; answers the other unit's
/// definition it differs from, if any. Called under `tableMutex`.
std::optional<DefinitionCopy> enterDefinition(llvm::StringRef name, DefinitionCopy mine) {
  // A definition is compared with every definition that the other unit made of the name,
  // not only its last one: a module that reads the same header as another, one which
  // redefines a name in steps, defines nothing differently.
  UnitDefinitions &entry = table()[name];
  auto same = [&](const DefinitionCopy &d) { return sameDefinition(mine, d); };
  if (entry.unit == mine.unit) {
    if (entry.definitions.size() < kDefinitionsPerUnit && std::none_of(entry.definitions.begin(), entry.definitions.end(), same))
      entry.definitions.push_back(std::move(mine));
  } else if (entry.definitions.empty() || std::any_of(entry.definitions.begin(), entry.definitions.end(), same)) {
    entry.unit = mine.unit;
    entry.definitions.assign(1, std::move(mine));
  } else {
    return entry.definitions.back(); // the entry stays: later modules are compared with it
  }
  return std::nullopt;
}

void reportDifference(clang::SourceManager &sm, llvm::StringRef name, clang::SourceLocation at,
                      const DefinitionCopy &other) {
  UniversalLocation(at, &sm).report(diag::macro_inconsistency) << name;
  clang::SourceLocation previous = locationInThisUnit(sm, other);
  if (previous.isValid())
    UniversalLocation(previous, &sm).report(diag::note_previous_definition);
}

// The modules compare their definitions in the order they were started, whatever the
// number of threads: a module's definitions wait until every earlier module has compared
// its own, so that each sees the table an earlier module left as a single thread would.
std::condition_variable turnCondition;
unsigned nextTurn = 1;       // the turn the next module started gets; main thread only
unsigned comparedTurns = 0;  // every turn up to this one has compared; under tableMutex
/// Turns past `comparedTurns + 1` whose module ended with no definition to compare: they
/// did not wait for the turns before them, and count as compared once those have.
std::set<unsigned> turnsEndedAhead; // under tableMutex
/// Set once a fatal message stopped the run: a module that stopped it never takes its
/// turn, so the modules still running no longer wait for theirs.
bool turnsAbandoned = false; // under tableMutex

/// Counts `turn` as compared (under tableMutex) and wakes the modules waiting for it.
void markTurnCompared(unsigned turn) {
  if (turn > comparedTurns + 1) {
    turnsEndedAhead.insert(turn);
    return;
  }
  comparedTurns = std::max(comparedTurns, turn);
  while (!turnsEndedAhead.empty() && *turnsEndedAhead.begin() <= comparedTurns + 1) {
    comparedTurns = std::max(comparedTurns, *turnsEndedAhead.begin());
    turnsEndedAhead.erase(turnsEndedAhead.begin());
  }
  turnCondition.notify_all();
}

struct PendingDefinition {
  std::string name;
  DefinitionCopy copy;
  clang::SourceLocation at;
  clang::SourceManager *sm; // of the unit that read it
  bool reportable = true;   // false once a later unit of the thread has begun
};
/// The module thread's turn (0: none, its definitions are compared as they come), whether
/// it has compared, and the definitions waiting for it.
thread_local unsigned threadTurn = 0;
thread_local bool turnCompared = false;
thread_local bool threadCompares = true;
/// Whether the thread's comparisons may wait until its walk is over (its text is captured
/// and kept in its place), and the unit and place of its text they were put off from.
thread_local bool mayPutOff = false;
thread_local clang::SourceManager *putOffUnit = nullptr;
thread_local CapturedTextMark putOffMark;

/// Waits, under `lock`, until every turn before the thread's own has compared; a thread
/// whose text is captured waits without holding its thread slot.
void waitForTurn(std::unique_lock<std::mutex> &lock) {
  auto ready = [] { return comparedTurns + 1 >= threadTurn || turnsAbandoned; };
  if (ready())
    return;
  if (!mayPutOff) {
    turnCondition.wait(lock, ready);
    return;
  }
  lock.unlock();
  beginWaitOutsideSlot();
  lock.lock();
  turnCondition.wait(lock, ready);
  lock.unlock();
  endWaitOutsideSlot();
  lock.lock();
}
thread_local std::vector<PendingDefinition> pendingDefinitions;

void compareNow(clang::SourceManager *sm);

} // namespace

unsigned takeMacroComparisonTurn() { return nextTurn++; }

void beginMacroComparisonTurn(unsigned turn, bool compares, bool mayWaitForWalk) {
  threadTurn = turn;
  turnCompared = false;
  threadCompares = compares;
  mayPutOff = mayWaitForWalk && compares && turn != 0;
  putOffUnit = nullptr;
  pendingDefinitions.clear();
}

void compareModuleMacroDefinitions(clang::SourceManager *sm) {
  if (putOffUnit)
    return;
  if (mayPutOff && sm && threadTurn != 0 && !turnCompared) {
    // When a module named before this one has yet to compare, the comparisons wait for
    // the end of the walk, and their messages are then moved back to this place.
    std::lock_guard<std::mutex> lock(tableMutex);
    if (comparedTurns + 1 < threadTurn && !turnsAbandoned) {
      if (std::optional<CapturedTextMark> mark = markCapturedText()) {
        putOffUnit = sm;
        putOffMark = *mark;
        return;
      }
    }
  }
  compareNow(sm);
}

void finishModuleMacroComparisons() {
  clang::SourceManager *sm = putOffUnit;
  if (!sm)
    return;
  putOffUnit = nullptr;
  // Decided as at the end of the parse: each message in the context of its place; then
  // the walk's context is in force again.
  LintContextManager &contexts = currentLint().contextManager();
  const LintContextManager::Position walkContext = contexts.position();
  std::optional<CapturedTextMark> since = markCapturedText();
  compareNow(sm);
  contexts.switchToPosition(walkContext);
  if (since)
    moveCapturedTextBack(putOffMark, *since);
}

namespace {

void compareNow(clang::SourceManager *sm) {
  struct Difference {
    std::string name;
    clang::SourceLocation at;
    DefinitionCopy other;
    clang::SourceManager *sm;
  };
  std::vector<Difference> differences;
  {
    std::unique_lock<std::mutex> lock(tableMutex);
    if (threadTurn != 0 && !turnCompared)
      waitForTurn(lock);
    for (PendingDefinition &p : pendingDefinitions)
      if (std::optional<DefinitionCopy> other = enterDefinition(p.name, std::move(p.copy)))
        differences.push_back({std::move(p.name), p.at, std::move(*other), p.reportable ? p.sm : nullptr});
    pendingDefinitions.clear();
    if (threadTurn != 0 && !turnCompared) {
      turnCompared = true;
      markTurnCompared(threadTurn);
    }
  }
  // Each message is decided in the option context of its place; a unit whose source
  // manager is gone (a precompiled header's) reports nothing.
  bool reported = false;
  for (const Difference &d : differences)
    if (sm && d.sm == sm) {
      currentLint().contextManager().selectContextOfLocation(d.at, *sm);
      reportDifference(*sm, d.name, d.at, d.other);
      reported = true;
    }
  // The context in force again is the one the unit starts in, as after its parse.
  if (reported)
    currentLint().contextManager().selectContextOfLocation(sm->getLocForStartOfFile(sm->getMainFileID()), *sm);
}

} // namespace

void abandonMacroComparisonTurns() {
  std::lock_guard<std::mutex> lock(tableMutex);
  turnsAbandoned = true;
  turnCondition.notify_all();
}

void endModuleMacroComparisons() {
  // Comparisons put off for a walk that did not end report nothing.
  putOffUnit = nullptr;
  if (threadTurn != 0 && !turnCompared && pendingDefinitions.empty()) {
    // Nothing to enter: the table is the same whenever this turn counts, so the thread
    // need not wait for the modules started before it.
    std::lock_guard<std::mutex> lock(tableMutex);
    turnCompared = true;
    markTurnCompared(threadTurn);
    return;
  }
  compareNow(nullptr);
}

void compareCrossModuleMacro(clang::Preprocessor &pp, const clang::MacroInfo &mi, llvm::StringRef name,
                             clang::SourceLocation at, unsigned long long unit) {
  if (!threadCompares)
    return;
  DefinitionCopy mine = copyDefinition(pp, mi, at, unit);
  clang::SourceManager &sm = pp.getSourceManager();
  if (threadTurn != 0 && !turnCompared) {
    // Compared when the module's parse ends. The places of an earlier unit of the thread (a
    // precompiled header's) cannot be reported once its source manager may be gone.
    if (!pendingDefinitions.empty() && pendingDefinitions.back().copy.unit != unit)
      for (PendingDefinition &p : pendingDefinitions)
        p.reportable = false;
    pendingDefinitions.push_back({name.str(), std::move(mine), at, &sm});
    return;
  }
  std::optional<DefinitionCopy> other;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    other = enterDefinition(name, std::move(mine));
  }
  if (other)
    reportDifference(sm, name, at, *other);
}

} // namespace tarvex
