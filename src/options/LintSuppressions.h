// The message state of one option context: which numbers are switched off, frozen or
// switched off for library code, the warning levels, and the -save/-restore frames.
// The option handlers change it through the operations below; the diagnostic pipeline
// reads it (top frame, potentially active set) to decide whether a message is issued.
#pragma once
#include "core/MessageNumberSet.h"

#include <cstdint>
#include <deque>

namespace tarvex {

/// One -save/-restore frame.
struct SuppressionState {
  MessageNumberSet suppressed;          // -e, -w
  MessageNumberSet frozen;              // +efreeze
  MessageNumberSet frozenSolid;         // ++efreeze: -efreeze cannot unfreeze these
  MessageNumberSet library;             // -elib, -wlib
  MessageNumberSet libraryMacro;        // -elibmacro
  MessageNumberSet librarySymbol;       // -elibsym
  int libraryWarningLevel = 4;
  int warningLevel = 4;
};

class LintSuppressions {
public:
  /// One frame, warning level 3 and library warning level 1.
  LintSuppressions() { initSuppressions(); }

  void initSuppressions();
  void setWarningLevel(int level);
  void setLibraryWarningLevel(int level);
  void suppressMessages(const MessageNumberSet &set);
  void enableMessages(const MessageNumberSet &set);
  void enableMessage(unsigned number);
  void freezeMessages(const MessageNumberSet &set, bool solid);
  void unfreezeMessages(const MessageNumberSet &set);
  void suppressLibraryMessages(const MessageNumberSet &set);
  void suppressLibraryMacroMessages(const MessageNumberSet &set);
  void suppressLibrarySymbolMessages(const MessageNumberSet &set);
  void enableLibraryMessages(const MessageNumberSet &set);
  void enableLibraryMacroMessages(const MessageNumberSet &set);
  void enableLibrarySymbolMessages(const MessageNumberSet &set);
  void saveSuppressions();
  /// Pops the top frame when another one is below it; false (nothing changes) otherwise.
  bool restoreSuppressions();

  // --- read side (diagnostic pipeline, options dump) ---------------------------------
  const SuppressionState &top() const { return frames_.back(); }
  size_t frameCount() const { return frames_.size(); }
  MessageNumberSet frozenMessages() const { return top().frozen; }
  bool isFrozen(unsigned number) const { return top().frozen.contains(number); }
  bool isSuppressed(unsigned number) const { return top().suppressed.contains(number); }
  int warningLevel() const { return top().warningLevel; }
  int libraryWarningLevel() const { return top().libraryWarningLevel; }

  /// The cache of the potentially active set, owned here and computed by the pipeline
  /// (`canIssueAnyMessage`) when `potentiallyActiveValid` is false. Every change of the
  /// suppressed or library set, a restore and a context break clear the flag, and count
  /// as one edit of what the thread's message decisions read (`decisionStateEdits`).
  MessageNumberSet potentiallyActive;
  bool potentiallyActiveValid = false;
  void invalidatePotentiallyActiveSet();

private:
  SuppressionState &frame() { return frames_.back(); }
  std::deque<SuppressionState> frames_;
};

namespace detail {
inline constinit thread_local uint64_t decisionStateEditCount = 0;
} // namespace detail

/// How many times what the calling thread's message decisions read was edited: a message
/// state of its contexts, the layout of units and regions, the syntax tree published for
/// the unit being walked. An answer worked out from them is still good while this count
/// stays the same.
inline uint64_t decisionStateEdits() { return detail::decisionStateEditCount; }
inline void noteDecisionStateEdit() { ++detail::decisionStateEditCount; }

/// Merges the messages of warning level `level` (0..4) into `set`. The five level sets
/// are built once per process.
void addWarningLevelMessages(MessageNumberSet &set, int level);
/// Messages that no wild card and no warning level reaches: 830, 831, 890..899.
bool isWildcardExemptMessage(unsigned number);

} // namespace tarvex
