// Whether a brace-enclosed body ends in a return statement, read from the tokens the
// front end hands on: a function whose body does cannot reach its closing brace.
#pragma once

#include "clang/Basic/TokenKinds.h"
#include "llvm/ADT/SmallVector.h"

#include <bitset>
#include <cstdint>

namespace tarvex {

/// Follows the nesting of braces, parentheses and brackets over a stream of tokens and
/// tells, at each closing brace, whether the last statement the brace closes is a return
/// statement that stands on its own: `return` where a statement begins (after the opening
/// brace, a `;` or a `}` at that depth, outside parentheses) up to its `;`, with no brace
/// inside it. Anything else answers no: a return under `if`, `else`, `do` or a label, one
/// whose operand holds a braced initializer, lambda or statement expression, or an empty
/// body. A no costs nothing but the work it would have spared.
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
    closedEndsInReturn_ = false;
    onOtherTokens();
  }
  /// onToken for a token of one of the structure's kinds.
  void onStructureToken(clang::tok::TokenKind kind) {
    closedEndsInReturn_ = false;
    onStructure(kind);
  }

  /// The kinds of token that make the structure it follows; a run of tokens of the other
  /// kinds counts as one (see onOtherTokens).
  static const std::bitset<clang::tok::NUM_TOKENS> &structureKinds();

  /// Stands for one or more tokens outside the structure handed in since the last token,
  /// as onToken would take them, except that the answer of the closing brace handed in last
  /// stays as it was (it is read at the next token, before this stands for it): a reader
  /// of the structure's tokens alone calls it before one that follows others.
  void onOtherTokens() {
    if (top_->place != Place::InReturn)
      top_->place = Place::Other;
  }

  /// Whether the closing brace handed in last closed a body that ends in a return
  /// statement as above (false before any brace closed, or when other tokens followed).
  bool closedEndsInReturn() const { return closedEndsInReturn_; }

private:
  enum class Place : std::uint8_t {
    StatementStart, // a statement may begin here
    InReturn,       // inside a return statement that began at a statement start
    AfterReturn,    // right after such a return statement's `;`
    Other,
  };
  struct Level {
    Place place = Place::StatementStart;
    std::uint32_t parens = 0; // open parentheses and brackets at this brace depth
  };
  void onStructure(clang::tok::TokenKind kind);

  llvm::SmallVector<Level, 16> levels_; // the outermost stands for the text outside braces
  Level *top_;                          // the innermost
  bool closedEndsInReturn_ = false;
};

} // namespace tarvex
