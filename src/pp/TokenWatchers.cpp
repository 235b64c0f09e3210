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

private:
  clang::Preprocessor &pp_;
};

/// The lists of the thread's live preprocessors.
thread_local llvm::DenseMap<const clang::Preprocessor *, TokenWatcherList *> lists;

TokenWatcherList::TokenWatcherList(clang::Preprocessor &pp) : pp_(pp) { lists[&pp] = this; }
TokenWatcherList::~TokenWatcherList() { lists.erase(&pp_); }

} // namespace

void addTokenWatcher(clang::Preprocessor &pp, TokenWatcher watcher) {
  TokenWatcherList *&list = lists[&pp];
  if (!list) {
    auto owned = std::make_unique<TokenWatcherList>(pp);
    list = owned.get();
    pp.addPPCallbacks(std::move(owned));
    TokenWatcherList *all = list;
    pp.setTokenWatcher([all](const clang::Token &token) {
      for (const TokenWatcher &w : all->watchers)
        w.call(w.object, token);
    });
  }
  list->watchers.push_back(watcher);
}

} // namespace tarvex
