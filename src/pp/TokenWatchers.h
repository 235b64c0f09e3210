// The front end's preprocessor has one slot for a watcher of the tokens it hands on;
// the checks that want every token share it through this list.
#pragma once
#include "clang/Lex/Token.h"
#include "llvm/ADT/FunctionExtras.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace clang {
class Preprocessor;
class Token;
} // namespace clang

namespace tarvex {

/// The tokens a watcher has no use for, read before it is called: those whose location's
/// raw encoding lies in [begin, begin + span] (all tokens with begin 0 and the largest span),
/// and those whose raw encoding lies in [alsoBegin, alsoBegin + alsoCount) (none while
/// alsoCount is 0).
struct TokenQuietSpan {
  unsigned begin = 0, span = 0;
  unsigned alsoBegin = 0, alsoCount = 0;
};

/// A set of token kinds.
using TokenKinds = std::bitset<clang::tok::NUM_TOKENS>;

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
  /// When given, the watcher is called only for tokens of these kinds (it must outlive the
  /// watcher); the others cost it nothing, not even a test.
  const TokenKinds *kinds = nullptr;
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

namespace detail {
struct TokenRound;
}
/// The watchers of `pp`'s tokens, as `callAtNextToken` takes them.
using TokenRound = detail::TokenRound;
TokenRound &tokenRoundOf(clang::Preprocessor &pp);

/// Pauses the watcher whose object is `object` (called for no token while paused), or
/// resumes it: for a watcher with nothing to do over a long stretch, cheaper than a quiet
/// span over every token.
void pauseTokenWatcher(TokenRound &round, const void *object, bool paused);

/// How many tokens `round` has handed on, the one being handed on included: a watcher of
/// some kinds tells from it whether tokens of others came between two of its own.
uint64_t tokensHandedOn(const TokenRound &round);

/// Has `watcher` (its `call` alone) called once, with the next token handed on, before any
/// other watcher of that token, those of the token after a closing brace included. A call
/// asked for while a token is handed on is made with the next one.
void callAtNextToken(TokenRound &round, TokenWatcher watcher);

/// Adds `watcher->onToken` as a watcher of the tokens `pp` hands on (from the first token
/// after `wakesOn` is set, when given; only those of `kinds`, when given).
template <class Watcher>
void addTokenWatcher(clang::Preprocessor &pp, Watcher *watcher, const std::atomic<bool> *wakesOn = nullptr,
                     const TokenQuietSpan *quiet = nullptr, const TokenKinds *kinds = nullptr) {
  addTokenWatcher(pp, TokenWatcher{watcher,
                                   [](void *object, const clang::Token &token) {
                                     static_cast<Watcher *>(object)->onToken(token);
                                   },
                                   wakesOn, quiet, kinds});
}

namespace detail {

/// What handing on a token reads: the watchers awake, which of them want a token of each
/// kind, the calls due at the next token, and the flag a sleeper waits for.
struct TokenRound {
  /// How many watchers, the one called in line aside, may be awake at once: one bit each.
  static constexpr unsigned kMaxAwake = 8;

  /// The awake watchers, the one called in line aside, in the order added, and last the
  /// round's own of the closing brace when the token after one is watched: watcher i
  /// answers to bit i of `wants`.
  std::vector<TokenWatcher> awake;
  /// The quiet span of each awake watcher by its bit (null for none): a token in a span
  /// costs its watcher one load and a comparison, not a read of the watcher.
  std::array<const TokenQuietSpan *, kMaxAwake> quiets{};
  /// The bit of an awake watcher with a quiet span (0 for none) and that span: a token
  /// that no other watcher after the one called in line wants is tested against it there.
  uint8_t quietAloneBit = 0;
  const TokenQuietSpan *quietAlone = nullptr;
  /// For each token kind, the awake watchers that want its tokens. Most kinds of most
  /// units have none but those that want all.
  std::array<uint8_t, clang::tok::NUM_TOKENS> wants{};
  /// The bits of `wants` of the watchers added before the one called in line, and of the
  /// others; a paused watcher's bit is in neither.
  uint8_t beforeInLine = 0, afterInLine = 0;
  /// The watchers of the token after a closing brace, in the order added.
  std::vector<TokenWatcher> afterBrace;
  /// The calls due at the next token, and those being made.
  std::vector<TokenWatcher> next, calling;
  /// The next token is handed first to the calls due or to the watchers of the token
  /// after a closing brace; `braceSeen` tells the latter.
  bool early = false, braceSeen = false;
  /// The flag of a sleeping watcher; one never set while none sleeps.
  const std::atomic<bool> *wake = nullptr;
  /// How many tokens were handed on.
  uint64_t handed = 0;
};

/// The round of `pp`'s watchers, with `watcher` added as the one called in line (at most one
/// is, and it neither sleeps nor is spared any token).
TokenRound &addInLineWatcher(clang::Preprocessor &pp, TokenWatcher watcher);
/// Has `pp` hand each token to `handOn`.
void setHandOn(clang::Preprocessor &pp, llvm::unique_function<void(const clang::Token &)> handOn);
/// Makes the calls due at `token` and calls the watchers of the token after a closing brace
/// when the last token was one.
void startToken(TokenRound &round, const clang::Token &token);
/// Takes the watchers awake now as those called.
void wakeSleepers(TokenRound &round);

/// Whether `quiet` spares the token whose location's raw encoding is `raw`.
inline bool spares(const TokenQuietSpan &quiet, unsigned raw) {
  return raw - quiet.begin <= quiet.span || raw - quiet.alsoBegin < quiet.alsoCount;
}

/// Calls the awake watchers whose bits `wanting` holds, in their order.
inline void callWanting(TokenRound &round, const clang::Token &token, unsigned wanting) {
  const unsigned raw = token.getLocation().getRawEncoding();
  for (; wanting; wanting &= wanting - 1) {
    const unsigned i = unsigned(__builtin_ctz(wanting));
    const TokenQuietSpan *quiet = round.quiets[i];
    if (!quiet || !spares(*quiet, raw)) {
      const TokenWatcher &w = round.awake[i];
      w.call(w.object, token);
    }
  }
}

/// Hands `token` to the watchers of `round` in their order, `inLine` standing for the one
/// called in line.
template <class InLine>
inline void handOn(TokenRound &round, const clang::Token &token, InLine inLine) {
  ++round.handed;
  if (round.early) [[unlikely]]
    startToken(round, token);
  if (round.wake->load(std::memory_order_relaxed)) [[unlikely]]
    wakeSleepers(round);
  if (const unsigned before = round.wants[token.getKind()] & round.beforeInLine) [[unlikely]]
    callWanting(round, token, before);
  inLine();
  // Read again rather than kept across the calls: fewer registers to save for each token.
  if (const unsigned after = round.wants[token.getKind()] & round.afterInLine)
    if (after != round.quietAloneBit || !spares(*round.quietAlone, token.getLocation().getRawEncoding()))
      callWanting(round, token, after);
}

} // namespace detail

inline uint64_t tokensHandedOn(const TokenRound &round) { return round.handed; }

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
