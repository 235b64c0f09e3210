#include "pp/TokenWatchers.h"

#include "pp/CallbackFanOut.h"

#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/Support/ErrorHandling.h"

#include <algorithm>
#include <vector>

namespace tarvex {

namespace {

/// The watchers of one preprocessor. Owned by that preprocessor as one of its callback
/// objects, so it lives as long as the preprocessor does.
class TokenWatcherList : public clang::PPCallbacks, public detail::TokenRound {
public:
  explicit TokenWatcherList(clang::Preprocessor &pp);
  ~TokenWatcherList() override;
  /// Every watcher, in the order added; the round holds those awake.
  std::vector<TokenWatcher> added;
  /// The objects of the watchers paused.
  std::vector<const void *> paused;
  /// The place in `added` of the watcher called in line; none past the end.
  size_t inLine = ~size_t(0);
  /// The watchers' own states kept alive with the list.
  std::vector<std::shared_ptr<void>> kept;

  /// Takes the watchers awake now as those called.
  void sortAwake();
  /// Adds `w` to the watchers called (before the one called in line when told).
  void addAwake(const TokenWatcher &w, bool beforeTheInLine);
  /// The bits of `wants` of the watchers added before the one called in line.
  uint8_t beforeBits = 0;

private:
  clang::Preprocessor &pp_;
};

/// The flag of no sleeper: never set.
const std::atomic<bool> noSleeper{false};

/// The lists of the thread's live preprocessors.
thread_local llvm::DenseMap<const clang::Preprocessor *, TokenWatcherList *> lists;

TokenWatcherList::TokenWatcherList(clang::Preprocessor &pp) : pp_(pp) {
  wake = &noSleeper;
  lists[&pp] = this;
}
TokenWatcherList::~TokenWatcherList() { lists.erase(&pp_); }

void TokenWatcherList::sortAwake() {
  awake.clear();
  quiets.fill(nullptr);
  quietAloneBit = 0;
  quietAlone = nullptr;
  wants.fill(0);
  beforeInLine = afterInLine = beforeBits = 0;
  wake = &noSleeper;
  for (size_t i = 0; i < added.size(); ++i) {
    const TokenWatcher &w = added[i];
    if (i == inLine)
      continue;
    if (w.wakesOn && !w.wakesOn->load(std::memory_order_relaxed)) {
      wake = w.wakesOn;
      continue;
    }
    addAwake(w, i < inLine && inLine < added.size());
  }
  if (afterBrace.empty())
    return;
  // The round's own watcher of the closing brace marks the next token for those of the
  // token after one.
  static const TokenKinds closingBrace = TokenKinds().set(clang::tok::r_brace);
  addAwake(TokenWatcher{static_cast<TokenRound *>(this), [](void *round, const clang::Token &) {
                          static_cast<TokenRound *>(round)->early = static_cast<TokenRound *>(round)->braceSeen = true;
                        },
                        nullptr, nullptr, &closingBrace},
           false);
}

void TokenWatcherList::addAwake(const TokenWatcher &w, bool beforeTheInLine) {
  if (awake.size() == kMaxAwake)
    llvm::report_fatal_error("too many token watchers awake at once");
  const uint8_t bit = uint8_t(1u << awake.size());
  quiets[awake.size()] = w.quiet;
  if (w.quiet) {
    quietAloneBit = bit;
    quietAlone = w.quiet;
  }
  awake.push_back(w);
  if (beforeTheInLine)
    beforeBits |= bit;
  if (std::find(paused.begin(), paused.end(), w.object) == paused.end())
    (beforeTheInLine ? beforeInLine : afterInLine) |= bit;
  for (size_t kind = 0; kind < wants.size(); ++kind)
    if (!w.kinds || w.kinds->test(kind))
      wants[kind] |= bit;
}

TokenWatcherList &listOf(clang::Preprocessor &pp) {
  TokenWatcherList *&list = lists[&pp];
  if (!list) {
    auto owned = std::make_unique<TokenWatcherList>(pp);
    list = owned.get();
    addLintCallbacks(pp, std::move(owned));
    detail::TokenRound *round = list;
    pp.setTokenWatcher([round](const clang::Token &token) { detail::handOn(*round, token, [] {}); });
  }
  return *list;
}

} // namespace

void addTokenWatcher(clang::Preprocessor &pp, TokenWatcher watcher) {
  TokenWatcherList &list = listOf(pp);
  list.added.push_back(watcher);
  list.sortAwake();
}

void addClosingBraceWatcher(clang::Preprocessor &pp, TokenWatcher watcher) {
  TokenWatcherList &list = listOf(pp);
  list.afterBrace.push_back(watcher);
  list.sortAwake();
}

TokenRound &tokenRoundOf(clang::Preprocessor &pp) { return listOf(pp); }

void callAtNextToken(TokenRound &round, TokenWatcher watcher) {
  round.next.push_back(watcher);
  round.early = true;
}

void pauseTokenWatcher(TokenRound &round, const void *object, bool pause) {
  auto &list = static_cast<TokenWatcherList &>(round);
  auto at = std::find(list.paused.begin(), list.paused.end(), object);
  if (pause == (at != list.paused.end()))
    return;
  if (pause)
    list.paused.push_back(object);
  else
    list.paused.erase(at);
  for (size_t i = 0; i < list.awake.size(); ++i) {
    if (list.awake[i].object != object)
      continue;
    const uint8_t bit = uint8_t(1u << i);
    uint8_t &mask = (list.beforeBits & bit) ? list.beforeInLine : list.afterInLine;
    mask = pause ? uint8_t(mask & ~bit) : uint8_t(mask | bit);
  }
}

void keepWithWatchers(clang::Preprocessor &pp, std::shared_ptr<void> object) {
  listOf(pp).kept.push_back(std::move(object));
}

namespace detail {

TokenRound &addInLineWatcher(clang::Preprocessor &pp, TokenWatcher watcher) {
  TokenWatcherList &list = listOf(pp);
  assert(list.inLine >= list.added.size() && "one watcher is called in line");
  list.inLine = list.added.size();
  list.added.push_back(watcher);
  list.sortAwake();
  return list;
}

void setHandOn(clang::Preprocessor &pp, llvm::unique_function<void(const clang::Token &)> handOn) {
  pp.setTokenWatcher(std::move(handOn));
}

void startToken(TokenRound &round, const clang::Token &token) {
  // The calls these make are due at the next token.
  const bool brace = round.braceSeen;
  round.early = round.braceSeen = false;
  if (!round.next.empty()) {
    round.calling.swap(round.next);
    for (const TokenWatcher &w : round.calling)
      w.call(w.object, token);
    round.calling.clear();
  }
  if (brace)
    for (const TokenWatcher &w : round.afterBrace)
      w.call(w.object, token);
}

void wakeSleepers(TokenRound &round) { static_cast<TokenWatcherList &>(round).sortAwake(); }

} // namespace detail

} // namespace tarvex
