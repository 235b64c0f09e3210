#include "pp/TokenWatchers.h"

#include "pp/CallbackFanOut.h"

#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"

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
  /// The place in `added` of the watcher called in line; none past the end.
  size_t inLine = ~size_t(0);
  /// The watchers' own states kept alive with the list.
  std::vector<std::shared_ptr<void>> kept;

  /// Takes the watchers awake now as those called.
  void sortAwake();

private:
  clang::Preprocessor &pp_;
};

/// The lists of the thread's live preprocessors.
thread_local llvm::DenseMap<const clang::Preprocessor *, TokenWatcherList *> lists;

TokenWatcherList::TokenWatcherList(clang::Preprocessor &pp) : pp_(pp) { lists[&pp] = this; }
TokenWatcherList::~TokenWatcherList() { lists.erase(&pp_); }

void TokenWatcherList::sortAwake() {
  before.clear();
  after.clear();
  wake = nullptr;
  bool afterInLine = inLine >= added.size();
  for (size_t i = 0; i < added.size(); ++i) {
    const TokenWatcher &w = added[i];
    if (i == inLine)
      afterInLine = true;
    else if (!w.wakesOn || w.wakesOn->load(std::memory_order_relaxed))
      (afterInLine ? after : before).push_back(w);
    else
      wake = w.wakesOn;
  }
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
  list.watchedBrace = clang::tok::r_brace;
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

void afterBrace(TokenRound &round, const clang::Token &token) {
  for (const TokenWatcher &w : round.afterBrace)
    w.call(w.object, token);
}

void wakeSleepers(TokenRound &round) { static_cast<TokenWatcherList &>(round).sortAwake(); }

} // namespace detail

} // namespace tarvex
