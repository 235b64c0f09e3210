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
class TokenWatcherList : public clang::PPCallbacks {
public:
  explicit TokenWatcherList(clang::Preprocessor &pp);
  ~TokenWatcherList() override;
  /// Every watcher, in the order added; `watchers` those awake, in that order.
  std::vector<TokenWatcher> added;
  std::vector<TokenWatcher> watchers;
  /// The flag of a sleeping watcher; null when none sleeps.
  const std::atomic<bool> *wake = nullptr;
  std::vector<TokenWatcher> afterBrace;
  /// The closing brace's kind once some watcher wants the token after one; till then a
  /// kind no token has.
  clang::tok::TokenKind watchedBrace = clang::tok::NUM_TOKENS;
  /// The last token handed on was a watched closing brace.
  bool braceSeen = false;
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
  watchers.clear();
  wake = nullptr;
  for (const TokenWatcher &w : added) {
    if (!w.wakesOn || w.wakesOn->load(std::memory_order_relaxed))
      watchers.push_back(w);
    else
      wake = w.wakesOn;
  }
}

} // namespace

namespace {
TokenWatcherList &listOf(clang::Preprocessor &pp) {
  TokenWatcherList *&list = lists[&pp];
  if (!list) {
    auto owned = std::make_unique<TokenWatcherList>(pp);
    list = owned.get();
    addLintCallbacks(pp, std::move(owned));
    TokenWatcherList *all = list;
    pp.setTokenWatcher([all](const clang::Token &token) {
      if (all->braceSeen) [[unlikely]]
        for (const TokenWatcher &w : all->afterBrace)
          w.call(w.object, token);
      all->braceSeen = token.getKind() == all->watchedBrace;
      if (const std::atomic<bool> *wake = all->wake; wake && wake->load(std::memory_order_relaxed)) [[unlikely]]
        all->sortAwake();
      const unsigned raw = token.getLocation().getRawEncoding();
      for (const TokenWatcher &w : all->watchers)
        if (!w.quiet || raw - w.quiet->begin > w.quiet->span)
          w.call(w.object, token);
    });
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

} // namespace tarvex
