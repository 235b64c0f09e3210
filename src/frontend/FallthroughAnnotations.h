// The front end reads the switch statements of a function again at its end, with the
// function's control-flow graph, when the function holds a fallthrough annotation: to give
// the error of an annotation that does not directly precede a switch label, and warnings
// that are mostly off. Where the tokens show every annotation of the function right before
// a label of its own switch and those warnings cannot be given, that second reading can
// find nothing and the front end is spared it.
#pragma once

#include "clang/Basic/TokenKinds.h"

#include <bitset>
#include <cstdint>

namespace clang {
class CompilerInstance;
class Scope;
class Token;
} // namespace clang

namespace tarvex {

/// Reads the fallthrough annotations of a C unit's functions from the tokens the front end
/// hands on, and tells at a function's end whether each is known to stand right before a
/// switch label of its own switch statement. An annotation counts as known there when it is
/// `__attribute__((fallthrough));` or `[[fallthrough]];` (or with `__fallthrough__`), the
/// token after its `;` is `case` or `default` or closing braces of compound statements that
/// lie inside the switch followed by one of those, and no loop lies between it and the
/// switch (the parser's scope where the `;` is read). Any other attribute that names
/// fallthrough leaves the function unknown: the front end then reads it as before.
class FallthroughAnnotations {
public:
  /// The kinds of token that may begin an annotation.
  static const std::bitset<clang::tok::NUM_TOKENS> &startKinds();

  /// At a token of `startKinds`; `handed` is the count of tokens handed on, that one
  /// included. Returns whether the tokens that follow must be handed to `onFollowing`, one
  /// by one, as long as it asks for more.
  bool onStart(const clang::Token &token, uint64_t handed);
  /// At the token after the last one handed in; `scope` is the parser's scope as the token
  /// is read. Returns whether it wants the next token too.
  bool onFollowing(const clang::Token &token, const clang::Scope *scope);

  /// Whether an annotation, or an attribute that may be one, was read since the last end.
  bool anyRead() const { return placed_ != 0 || unknown_ || step_ != Step::Idle; }
  /// At the end of a function: whether every annotation read since the last end is known to
  /// stand right before a label of its switch. Starts afresh for the next function.
  bool endFunction();

private:
  enum class Step : uint8_t {
    Idle,
    AttributeOpen,   // after `__attribute__`, before its two parentheses
    AttributeList,   // inside them
    BracketList,     // inside `[[`
    Semicolon,       // after an annotation, before its `;`
    AfterSemicolon,  // at the token after the `;`
    ClosingBraces,   // after closing braces that may lead to a label
  };
  /// Whether a token is the attribute's name `fallthrough` or `__fallthrough__`.
  static bool namesFallthrough(const clang::Token &token);
  /// Ends the reading of an attribute list: an annotation alone in it waits for its `;`;
  /// one among other tokens leaves the function unknown.
  bool endList();
  bool fail();

  Step step_ = Step::Idle;
  uint32_t depth_ = 0;           // open parentheses or brackets of the list being read
  uint32_t listTokens_ = 0;      // the tokens inside it
  bool namesFallthrough_ = false;
  uint32_t bracesLeft_ = 0;      // closing braces that may still come before the label
  uint64_t lastSquare_ = 0;      // the count at the last `[` handed on
  uint32_t placed_ = 0;          // annotations of the function known to be placed
  bool unknown_ = false;         // an annotation of the function is not known to be placed
};

/// Spares the front end, in a C unit of `ci`, the reading of a function's switch statements
/// for its fallthrough annotations where `FallthroughAnnotations` shows it can find nothing
/// and the warnings it may give are off in every diagnostic state of the unit. Nothing for
/// C++ or for a unit that reads serialized state. Call before the semantic analysis is made.
void spareFallthroughReadings(clang::CompilerInstance &ci);

} // namespace tarvex
