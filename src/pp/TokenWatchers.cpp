#include "pp/TokenWatchers.h"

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
  std::vector<TokenWatcher> watchers;
  std::vector<TokenWatcher> afterBrace;
  /// The closing brace's kind once some watcher wants the token after one; till then a
  /// kind no token has.
  clang::tok::TokenKind watchedBrace = clang::tok::NUM_TOKENS;
  /// The last token handed on was a watched closing brace.
  bool braceSeen = false;

private:
  clang::Preprocessor &pp_;
};

/// The lists of the thread's live preprocessors.
thread_local llvm::DenseMap<const clang::Preprocessor *, TokenWatcherList *> lists;

TokenWatcherList::TokenWatcherList(clang::Preprocessor &pp) : pp_(pp) { lists[&pp] = this; }
TokenWatcherList::~TokenWatcherList() { lists.erase(&pp_); }

} // namespace

namespace {
TokenWatcherList &listOf(clang::Preprocessor &pp) {
  TokenWatcherList *&list = lists[&pp];
  if (!list) {
    auto owned = std::make_unique<TokenWatcherList>(pp);
    list = owned.get();
    pp.addPPCallbacks(std::move(owned));
    TokenWatcherList *all = list;
    pp.setTokenWatcher([all](const clang::Token &token) {
      if (all->braceSeen) [[unlikely]]
        for (const TokenWatcher &w : all->afterBrace)
          w.call(w.object, token);
      all->braceSeen = token.getKind() == all->watchedBrace;
      for (const TokenWatcher &w : all->watchers)
        w.call(w.object, token);
    });
  }
  return *list;
}
} // namespace

void addTokenWatcher(clang::Preprocessor &pp, TokenWatcher watcher) { listOf(pp).watchers.push_back(watcher); }

void addClosingBraceWatcher(clang::Preprocessor &pp, TokenWatcher watcher) {
  TokenWatcherList &list = listOf(pp);
  list.afterBrace.push_back(watcher);
  list.watchedBrace = clang::tok::r_brace;
}

} // namespace tarvex
