// The front end's preprocessor has one slot for a watcher of the tokens it hands on;
// the checks that want every token share it through this list.
#pragma once
#include <atomic>
#include <memory>

namespace clang {
class Preprocessor;
class Token;
} // namespace clang

namespace tarvex {

/// The tokens a watcher has no use for, read before it is called: those whose location's
/// raw encoding lies in [begin, begin + span] (all tokens with begin 0 and the largest span).
struct TokenQuietSpan {
  unsigned begin = 0, span = 0;
};

/// A watcher of tokens: a plain function called with its object, one indirect call for
/// each token.
struct TokenWatcher {
  void *object;
  void (*call)(void *object, const clang::Token &token);
  /// When given, the watcher sleeps until this flag is set (it has nothing to do before):
  /// the tokens cost one load of the flag between them, not a call to each sleeper.
  const std::atomic<bool> *wakesOn = nullptr;
  /// When given, the watcher is not called for the tokens it spans (the watcher keeps it).
  const TokenQuietSpan *quiet = nullptr;
};

/// Adds a watcher of the tokens `pp` hands on; watchers run in the order added.
void addTokenWatcher(clang::Preprocessor &pp, TokenWatcher watcher);

/// Adds a watcher of the tokens that follow a closing brace (of a block, a function's body,
/// an initializer list or a class): the front end has then acted on all that the brace
/// closes, and a function's body ends once it has read that token. Watchers of these run
/// before those of every token.
void addClosingBraceWatcher(clang::Preprocessor &pp, TokenWatcher watcher);

/// Keeps `object` (a watcher's own state) alive as long as the watchers of `pp`, which may
/// still be handed tokens after the unit that added it is done.
void keepWithWatchers(clang::Preprocessor &pp, std::shared_ptr<void> object);

/// Adds `watcher->onToken` as a watcher of the tokens `pp` hands on (from the first token
/// after `wakesOn` is set, when given).
template <class Watcher>
void addTokenWatcher(clang::Preprocessor &pp, Watcher *watcher, const std::atomic<bool> *wakesOn = nullptr,
                     const TokenQuietSpan *quiet = nullptr) {
  addTokenWatcher(pp, TokenWatcher{watcher,
                                   [](void *object, const clang::Token &token) {
                                     static_cast<Watcher *>(object)->onToken(token);
                                   },
                                   wakesOn, quiet});
}

} // namespace tarvex
