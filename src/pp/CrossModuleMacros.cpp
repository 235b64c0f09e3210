#include "pp/CrossModuleMacros.h"

#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "core/TurnSequence.h"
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
#include <memory>
#include <cstring>
#include <mutex>
#include <optional>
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
// number of threads: each sees the table an earlier module left as a single thread would.
// A module hands in its definitions when its parse ends; they are entered in the order of
// the turns by whichever thread hands in the next turn due, so a module waits only for the
// parses of the modules started before it, and only when it reports what its entries found.
TurnSequence &turns() {
  static TurnSequence sequence;
  return sequence;
}
unsigned nextTurn = 1; // the turn the next module started gets; main thread only

struct PendingDefinition {
  std::string name;
  DefinitionCopy copy;
  clang::SourceLocation at;
  clang::SourceManager *sm; // of the unit that read it
  bool reportable = true;   // false once a later unit of the thread has begun
};
struct Difference {
  std::string name;
  clang::SourceLocation at;
  DefinitionCopy other;
  clang::SourceManager *sm; // null: not reported
};
/// What the entries of a turn found, written by the thread that entered them.
using TurnDifferences = std::shared_ptr<std::vector<Difference>>;

/// Enters the definitions (under `tableMutex`) and answers the differences found.
void enterDefinitions(std::vector<PendingDefinition> &pending, std::vector<Difference> &differences) {
  std::lock_guard<std::mutex> lock(tableMutex);
  for (PendingDefinition &p : pending)
    if (std::optional<DefinitionCopy> other = enterDefinition(p.name, std::move(p.copy)))
      differences.push_back({std::move(p.name), p.at, std::move(*other), p.reportable ? p.sm : nullptr});
  pending.clear();
}

/// The module thread's turn (0: none, its definitions are entered as they come), whether
/// it has handed its definitions in, and the definitions waiting for that.
thread_local unsigned threadTurn = 0;
thread_local bool handedIn = false;
thread_local bool threadCompares = true;
thread_local TurnDifferences turnDifferences;
/// Whether the thread's report may wait until its walk is over (its text is captured and
/// kept in its place), and the unit and place of its text it was put off from.
thread_local bool mayPutOff = false;
thread_local clang::SourceManager *putOffUnit = nullptr;
thread_local CapturedTextMark putOffMark;
thread_local std::vector<PendingDefinition> pendingDefinitions;

/// Hands the thread's definitions in for its turn, once.
void handInTurn() {
  if (threadTurn == 0 || handedIn)
    return;
  handedIn = true;
  turnDifferences = std::make_shared<std::vector<Difference>>();
  turns().handIn(threadTurn, [pending = std::move(pendingDefinitions), found = turnDifferences]() mutable {
    enterDefinitions(pending, *found);
  });
  pendingDefinitions.clear();
}

/// Waits until the thread's turn is entered; a thread whose text is captured waits without
/// holding its thread slot. False when the turn was let go.
bool waitForTurn() {
  if (turns().done(threadTurn) || !mayPutOff)
    return turns().waitUntilDone(threadTurn);
  beginWaitOutsideSlot();
  const bool entered = turns().waitUntilDone(threadTurn);
  endWaitOutsideSlot();
  return entered;
}

void reportTurn(clang::SourceManager *sm);

} // namespace

unsigned takeMacroComparisonTurn() { return nextTurn++; }

void beginMacroComparisonTurn(unsigned turn, bool compares, bool mayWaitForWalk) {
  threadTurn = turn;
  handedIn = false;
  threadCompares = compares;
  mayPutOff = mayWaitForWalk && compares && turn != 0;
  putOffUnit = nullptr;
  pendingDefinitions.clear();
  turnDifferences.reset();
}

void compareModuleMacroDefinitions(clang::SourceManager *sm) {
  if (putOffUnit)
    return;
  handInTurn();
  if (threadTurn == 0 || !turnDifferences)
    return;
  // When a module named before this one has yet to end its parse, the report waits for
  // the end of the walk, and its messages are then moved back to this place.
  if (mayPutOff && sm && !turns().done(threadTurn))
    if (std::optional<CapturedTextMark> mark = markCapturedText()) {
      putOffUnit = sm;
      putOffMark = *mark;
      return;
    }
  reportTurn(sm);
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
  reportTurn(sm);
  contexts.switchToPosition(walkContext);
  if (since)
    moveCapturedTextBack(putOffMark, *since);
}

namespace {

/// Reports what the thread's entries found in the unit read through `sm`.
void reportTurn(clang::SourceManager *sm) {
  TurnDifferences found = std::move(turnDifferences);
  if (!found || !waitForTurn())
    return;
  // Each message is decided in the option context of its place; a unit whose source
  // manager is gone (a precompiled header's) reports nothing.
  bool reported = false;
  for (const Difference &d : *found)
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
  // The stopping module never hands its definitions in: no module after it waits.
  turns().letGoTurnsAfter(threadTurn == 0 ? 0 : (handedIn ? threadTurn : threadTurn - 1));
}

void endModuleMacroComparisons() {
  // Comparisons put off for a walk that did not end report nothing; the definitions still
  // waiting are entered in their turn all the same, for the modules after this one.
  putOffUnit = nullptr;
  handInTurn();
  turnDifferences.reset();
}

void compareCrossModuleMacro(clang::Preprocessor &pp, const clang::MacroInfo &mi, llvm::StringRef name,
                             clang::SourceLocation at, unsigned long long unit) {
  if (!threadCompares)
    return;
  DefinitionCopy mine = copyDefinition(pp, mi, at, unit);
  clang::SourceManager &sm = pp.getSourceManager();
  if (threadTurn != 0 && !handedIn) {
    // Compared when the module's parse ends. The places of an earlier unit of the thread (a
    // precompiled header's) cannot be reported once its source manager may be gone.
    if (!pendingDefinitions.empty() && pendingDefinitions.back().copy.unit != unit)
      for (PendingDefinition &p : pendingDefinitions)
        p.reportable = false;
    pendingDefinitions.push_back({name.str(), std::move(mine), at, &sm});
    return;
  }
  // A definition after the module's turn was handed in comes after the module's others.
  if (threadTurn != 0 && !waitForTurn())
    return;
  std::optional<DefinitionCopy> other;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    other = enterDefinition(name, std::move(mine));
  }
  if (other)
    reportDifference(sm, name, at, *other);
}

} // namespace tarvex
