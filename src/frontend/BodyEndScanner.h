// Whether a brace-enclosed body can reach its closing brace, read from the tokens the front
// end hands on: a function whose body cannot has no missing return to look for.
#pragma once

#include "clang/Basic/TokenKinds.h"
#include "llvm/ADT/SmallVector.h"

#include <bitset>
#include <cstdint>

namespace tarvex {

/// Follows the nesting of braces and parentheses and the statements over a stream of C
/// tokens (brackets hold no statement in C) and tells, at each closing brace, whether the
/// last statement the brace closes cannot complete, so that nothing reaches the brace. That
/// statement, read where a statement begins (after the opening brace, a `;` or a `}` at
/// that depth, outside parentheses), is one of:
/// - a `return` or `goto` statement up to its `;`, with no brace inside it;
/// - an `if` statement with an `else` whose two branches are such statements;
/// - a compound statement whose last statement is one;
/// - one of these under a label (one word and a colon: `name:` or `default:`).
/// Anything else answers no: a return under `while`, `for`, `do` or a `case` label, an `if`
/// without `else`, a label at the end, one whose operand holds a braced initializer,
/// lambda or statement expression, or an empty body. A no costs nothing but the work it
/// would have spared; where the tokens do not follow the shapes above (a loop's body, a
/// statement the scanner lost track of) it only ever answers no.
class BodyEndScanner {
public:
  BodyEndScanner() : levels_(1), top_(&levels_.back()) {}
  BodyEndScanner(const BodyEndScanner &) = delete;
  BodyEndScanner &operator=(const BodyEndScanner &) = delete;

  void onToken(clang::tok::TokenKind kind) {
    if (structureKinds().test(kind)) {
      onStructureToken(kind);
      return;
    }
    closedUnreachable_ = false;
    onOtherTokens(1);
  }
  /// onToken for a token of one of the structure's kinds.
  void onStructureToken(clang::tok::TokenKind kind) { onStructureTokenAfter(0, kind); }
  /// onOtherTokens(others) when `others` is not 0, then onStructureToken(kind): how a reader
  /// of the structure's tokens alone hands each in.
  void onStructureTokenAfter(uint64_t others, clang::tok::TokenKind kind) {
    namespace tok = clang::tok;
    closedUnreachable_ = false;
    // Inside a statement, other tokens change nothing, and parentheses and semicolons
    // outside a pending `if` only count or end it.
    Level &level = *top_;
    if (level.place <= Place::InJump) [[likely]] {
      if (kind == tok::l_paren) {
        ++level.parens;
        return;
      }
      if (kind == tok::r_paren && !level.inCondition) {
        if (level.parens != 0)
          --level.parens;
        return;
      }
      if (kind == tok::semi && level.ifs == 0) {
        if (level.parens != 0) {
          level.place = Place::Other;
        } else {
          level.lastCannotComplete = level.place == Place::InJump;
          level.place = Place::Start;
        }
        return;
      }
    }
    onStructureAfter(others, kind);
  }

  /// The kinds of token that make the structure it follows; the others count only by their
  /// number (see onOtherTokens).
  static const std::bitset<clang::tok::NUM_TOKENS> &structureKinds();

  /// Stands for `count` (at least one) tokens outside the structure handed in since the
  /// last token, as onToken would take them, except that the answer of the closing brace
  /// handed in last stays as it was (it is read at the next token, before this stands for
  /// it).
  void onOtherTokens(uint64_t count) {
    if (top_->place > Place::InJump) // where a statement may begin, or after a then branch
      onOtherTokensAtStart(count);
  }

  /// Whether the closing brace handed in last closed a body whose last statement cannot
  /// complete, as above (false before any brace closed, or when other tokens followed).
  bool closedUnreachable() const { return closedUnreachable_; }
  /// Whether no brace handed in is open.
  bool outsideBraces() const { return levels_.size() == 1; }

private:
  enum class Place : std::uint8_t {
    Other,
    InJump,    // inside a return or goto statement that began where a statement may begin
    Start,     // a statement may begin here
    OneWord,   // one other token where a statement may begin: a label if a colon follows
    AfterThen, // the then branch of the level's innermost pending `if` ended: an `else` may follow
  };
  /// An `if` statement that began where a statement may begin, whose branches are being
  /// read: the else branch is (kElse), the then branch cannot complete (kThenUnreachable).
  static constexpr std::uint8_t kElse = 1, kThenUnreachable = 2;
  struct Level {
    Place place = Place::Start;
    bool lastCannotComplete = false; // at Start with no `if` pending: the statement before
    bool isStatement = false;        // the braces are a compound statement of their own
    bool inCondition = false;        // the innermost pending `if`'s condition is being read
    std::uint32_t parens = 0;        // open parentheses at this brace depth
    std::uint32_t ifs = 0;           // the level's pending `if`s, the last of ifs_
  };
  /// onStructureTokenAfter past the commonest tokens.
  void onStructureAfter(uint64_t others, clang::tok::TokenKind kind);
  void onOtherTokensAtStart(uint64_t count);
  /// Ends each `if` whose then branch was read and that the token, not an `else`, shows to
  /// have none.
  void settleIfs();
  /// A statement that began where a statement may begin ended; `cannotComplete`: whether it
  /// cannot complete.
  void endStatement(bool cannotComplete);

  llvm::SmallVector<Level, 16> levels_; // the outermost stands for the text outside braces
  llvm::SmallVector<std::uint8_t, 16> ifs_;
  Level *top_;                          // the innermost
  bool closedUnreachable_ = false;
};

} // namespace tarvex
