/*
 * Edits the message state in the top frame, which the diagnostic pipeline reads. Warning levels
 * are turned into sets of message numbers and applied to the same sets as single-message options,
 * so the later option wins, except that frozen messages cannot be switched off. Operations on the
 * suppressed or library set finish by invalidating the cached potentially active set.
 */
#include "options/LintSuppressions.h"

#include "core/InternalError.h"

#include <array>

namespace tarvex {

bool isWildcardExemptMessage(unsigned number) {
  return number == 830 || number == 831 || (number >= 890 && number <= 899);
}

namespace {

struct WarningLevelSets {
  // Entry N holds only the messages that level N adds to the levels below it, so the sets do not
  // overlap. Numbers outside the ranges, such as 1000 or 7000 to 7999, belong to no level and no
  // level change touches them.
  std::array<MessageNumberSet, 5> levels;
  WarningLevelSets() {
    struct Range { int level; unsigned first, last; };
    static constexpr Range ranges[] = {
        {0, 200, 399},   {0, 1200, 1399}, {0, 2200, 2399}, {0, 3200, 3399},
        {1, 1, 199},     {1, 1001, 1199}, {1, 2001, 2199}, {1, 3001, 3199}, {1, 4001, 6999},
        {2, 400, 699},   {2, 1400, 1699}, {2, 2400, 2699}, {2, 3400, 3699},
        {3, 700, 899},   {3, 1700, 1899}, {3, 2700, 2899}, {3, 3700, 3899}, {3, 8000, 8999},
        {4, 900, 999},   {4, 1900, 1999}, {4, 2900, 2999}, {4, 3900, 3999}, {4, 9000, 9999},
    };
    for (const Range &r : ranges)
      for (unsigned n = r.first; n <= r.last; ++n)
        levels[size_t(r.level)].insert(n);
    // The exempt numbers fall inside level 3's 700 to 899 range and are taken out again here. The
    // loop covers 830 to 899 only, so an exempt number added outside that span needs wider bounds.
    for (MessageNumberSet &set : levels)
      for (unsigned n = 830; n <= 899; ++n)
        if (isWildcardExemptMessage(n))
          set.erase(n);
  }
};

// Fixed once built: made by the first thread that asks and read by every thread.
const WarningLevelSets &warningLevelSets() {
  static const WarningLevelSets sets;
  return sets;
}

} // namespace

void addWarningLevelMessages(MessageNumberSet &set, int level) {
  TRVX_CHECK(level >= 0 && level <= 4);
  set.insertAll(warningLevelSets().levels[size_t(level)]);
}

// Clears the flag for the cached set and also moves the calling thread's edit count, which tells
// holders of earlier answers that these are out of date.
void LintSuppressions::invalidatePotentiallyActiveSet() {
  potentiallyActiveValid = false;
  noteDecisionStateEdit();
}

void LintSuppressions::initSuppressions() {
  frames_.clear();
  // A new frame starts at level 4 with nothing suppressed, which agree with each other. The two
  // level calls below then lower it: warning level 3 suppresses level 4's messages, library level
  // 1 suppresses those of levels 2 to 4.
  frames_.emplace_back();
  potentiallyActive.clear();
  invalidatePotentiallyActiveSet();
  setWarningLevel(3);
  setLibraryWarningLevel(1);
}

void LintSuppressions::setWarningLevel(int level) {
  TRVX_CHECK(level >= 0 && level <= 4);
  SuppressionState &f = frame();
  MessageNumberSet levels;
  if (level > f.warningLevel) {
    // Going from 1 to 3 enables levels 2 and 3, including messages in them that were switched off
    // one by one. Frozen messages are enabled too.
    for (int l = f.warningLevel + 1; l <= level; ++l)
      addWarningLevelMessages(levels, l);
    f.suppressed.eraseAll(levels);
  } else if (level < f.warningLevel) {
    // Runs up to 4, not just to the old level: going from 3 to 2 also suppresses again a level 4
    // message that had been enabled singly.
    for (int l = level + 1; l <= 4; ++l)
      addWarningLevelMessages(levels, l);
    // Lowering the level leaves frozen messages in their present state.
    levels.eraseAll(f.frozen);
    f.suppressed.insertAll(levels);
  }
  f.warningLevel = level;
  invalidatePotentiallyActiveSet();
}

void LintSuppressions::setLibraryWarningLevel(int level) {
  TRVX_CHECK(level >= 0 && level <= 4);
  SuppressionState &f = frame();
  MessageNumberSet levels;
  if (level > f.libraryWarningLevel) {
    for (int l = f.libraryWarningLevel + 1; l <= level; ++l)
      addWarningLevelMessages(levels, l);
    f.library.eraseAll(levels);
  } else if (level < f.libraryWarningLevel) {
    // Stops at the old level, unlike the loop in `setWarningLevel`: going from 3 to 2 adds level 3
    // only, and a level 4 message enabled singly stays enabled.
    for (int l = level + 1; l <= f.libraryWarningLevel; ++l)
      addWarningLevelMessages(levels, l);
    levels.eraseAll(f.frozen);
    f.library.insertAll(levels);
  }
  f.libraryWarningLevel = level;
  invalidatePotentiallyActiveSet();
}

namespace {
/// `target` gains `set` minus `frozen`.
void addUnfrozen(MessageNumberSet &target, const MessageNumberSet &set,
                 const MessageNumberSet &frozen) {
  // Works on a copy because the caller's set must not change. A frozen message already in `target`
  // stays there.
  MessageNumberSet added = set;
  added.eraseAll(frozen);
  target.insertAll(added);
}
} // namespace

void LintSuppressions::suppressMessages(const MessageNumberSet &set) {
  addUnfrozen(frame().suppressed, set, frame().frozen);
  invalidatePotentiallyActiveSet();
}

// Does not look at `frozen`: freezing blocks switching off, not switching on.
void LintSuppressions::enableMessages(const MessageNumberSet &set) {
  frame().suppressed.eraseAll(set);
  invalidatePotentiallyActiveSet();
}

void LintSuppressions::enableMessage(unsigned number) {
  frame().suppressed.erase(number);
  invalidatePotentiallyActiveSet();
}

// Solid messages go into both sets, so the other operations need to test only `frozen`.
void LintSuppressions::freezeMessages(const MessageNumberSet &set, bool solid) {
  frame().frozen.insertAll(set);
  if (solid)
    frame().frozenSolid.insertAll(set);
}

void LintSuppressions::unfreezeMessages(const MessageNumberSet &set) {
  // With 5 frozen solid and 6 merely frozen, unfreezing both leaves 5 frozen.
  MessageNumberSet removed = set;
  removed.eraseAll(frame().frozenSolid);
  frame().frozen.eraseAll(removed);
}

void LintSuppressions::suppressLibraryMessages(const MessageNumberSet &set) {
  addUnfrozen(frame().library, set, frame().frozen);
  invalidatePotentiallyActiveSet();
}

void LintSuppressions::suppressLibraryMacroMessages(const MessageNumberSet &set) {
  addUnfrozen(frame().libraryMacro, set, frame().frozen);
}

void LintSuppressions::suppressLibrarySymbolMessages(const MessageNumberSet &set) {
  addUnfrozen(frame().librarySymbol, set, frame().frozen);
}

void LintSuppressions::enableLibraryMessages(const MessageNumberSet &set) {
  frame().library.eraseAll(set);
  invalidatePotentiallyActiveSet();
}

void LintSuppressions::enableLibraryMacroMessages(const MessageNumberSet &set) {
  frame().libraryMacro.eraseAll(set);
}

void LintSuppressions::enableLibrarySymbolMessages(const MessageNumberSet &set) {
  frame().librarySymbol.eraseAll(set);
}

// The new top frame equals the old one, so the cached set stays valid.
void LintSuppressions::saveSuppressions() { frames_.push_back(frames_.back()); }

bool LintSuppressions::restoreSuppressions() {
  // The bottom frame must remain, since `top` and `frame` read the last element without a check.
  if (frames_.size() <= 1)
    return false;
  frames_.pop_back();
  invalidatePotentiallyActiveSet();
  return true;
}

} // namespace tarvex
