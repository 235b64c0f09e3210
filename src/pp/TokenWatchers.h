// The front end's preprocessor has one slot for a watcher of the tokens it hands on;
// the checks that want every token share it through this list.
#pragma once
#include "clang/Lex/Token.h"
#include "llvm/ADT/FunctionExtras.h"

#include <atomic>
#include <memory>
#include <vector>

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

namespace detail {

/// What handing on a token reads: the watchers awake, those of the tokens after a closing
/// brace, and the flag a sleeper waits for.
struct TokenRound {
  /// The awake watchers before and after the one called in line, in the order added (all
  /// of them in `after` while none is called in line).
  std::vector<TokenWatcher> before, after;
  /// The watchers of the token after a closing brace, in the order added.
  std::vector<TokenWatcher> afterBrace;
  /// The flag of a sleeping watcher; null when none sleeps.
  const std::atomic<bool> *wake = nullptr;
  /// The closing brace's kind once some watcher wants the token after one; till then a
  /// kind no token has.
  clang::tok::TokenKind watchedBrace = clang::tok::NUM_TOKENS;
  /// The last token handed on was a watched closing brace.
  bool braceSeen = false;
};

/// The round of `pp`'s watchers, with `watcher` added as the one called in line (at most one
/// is, and it neither sleeps nor is spared any token).
TokenRound &addInLineWatcher(clang::Preprocessor &pp, TokenWatcher watcher);
/// Has `pp` hand each token to `handOn`.
void setHandOn(clang::Preprocessor &pp, llvm::unique_function<void(const clang::Token &)> handOn);
/// Calls the watchers of the token after a closing brace.
void afterBrace(TokenRound &round, const clang::Token &token);
/// Takes the watchers awake now as those called.
void wakeSleepers(TokenRound &round);

inline void callEach(const std::vector<TokenWatcher> &watchers, const clang::Token &token) {
  const unsigned raw = token.getLocation().getRawEncoding();
  for (const TokenWatcher &w : watchers)
    if (!w.quiet || raw - w.quiet->begin > w.quiet->span)
      w.call(w.object, token);
}

/// Hands `token` to the watchers of `round` in their order, `inLine` standing for the one
/// called in line.
template <class InLine>
inline void handOn(TokenRound &round, const clang::Token &token, InLine inLine) {
  if (round.braceSeen) [[unlikely]]
    afterBrace(round, token);
  round.braceSeen = token.getKind() == round.watchedBrace;
  if (const std::atomic<bool> *wake = round.wake; wake && wake->load(std::memory_order_relaxed)) [[unlikely]]
    wakeSleepers(round);
  if (!round.before.empty()) [[unlikely]]
    callEach(round.before, token);
  inLine();
  callEach(round.after, token);
}

} // namespace detail

/// addTokenWatcher for the one watcher that does something with nearly every token:
/// `watcher->onToken` is compiled into the preprocessor's one call for each token, in its
/// place among the others, rather than called through the list.
template <class Watcher>
void addInLineTokenWatcher(clang::Preprocessor &pp, Watcher *watcher) {
  detail::TokenRound &round = detail::addInLineWatcher(pp, TokenWatcher{watcher, nullptr});
  detail::setHandOn(pp, [&round, watcher](const clang::Token &token) {
    detail::handOn(round, token, [&] { watcher->onToken(token); });
  });
}

} // namespace tarvex
