#include "frontend/BodyEndScanner.h"

namespace tarvex {

const std::bitset<clang::tok::NUM_TOKENS> &BodyEndScanner::structureKinds() {
  static const std::bitset<clang::tok::NUM_TOKENS> kinds = [] {
    std::bitset<clang::tok::NUM_TOKENS> set;
    for (clang::tok::TokenKind k :
         {clang::tok::l_brace, clang::tok::r_brace, clang::tok::semi, clang::tok::colon, clang::tok::l_paren,
          clang::tok::r_paren, clang::tok::kw_return, clang::tok::kw_goto, clang::tok::kw_if, clang::tok::kw_else})
      set.set(k);
    return set;
  }();
  return kinds;
}

void BodyEndScanner::onOtherTokensAtStart(uint64_t count) {
  Level &level = *top_;
  settleIfs();
  level.place = level.place == Place::Start && count == 1 ? Place::OneWord : Place::Other;
}

void BodyEndScanner::settleIfs() {
  while (top_->place == Place::AfterThen) {
    ifs_.pop_back();
    --top_->ifs;
    endStatement(false);
  }
}

void BodyEndScanner::endStatement(bool cannotComplete) {
  Level &level = *top_;
  if (level.inCondition) { // the tokens do not make an `if` statement
    ifs_.truncate(ifs_.size() - level.ifs);
    level.ifs = 0;
    level.inCondition = false;
    cannotComplete = false;
  }
  for (; level.ifs != 0; --level.ifs) {
    std::uint8_t &pending = ifs_.back();
    if (!(pending & kElse)) {
      if (cannotComplete)
        pending |= kThenUnreachable;
      level.place = Place::AfterThen;
      return;
    }
    // The else branch ends the `if` statement, itself a statement that ends here.
    cannotComplete = cannotComplete && (pending & kThenUnreachable);
    ifs_.pop_back();
  }
  level.place = Place::Start;
  level.lastCannotComplete = cannotComplete;
}

void BodyEndScanner::onStructureAfter(uint64_t others, clang::tok::TokenKind kind) {
  namespace tok = clang::tok;
  if (others != 0)
    onOtherTokens(others);
  if (top_->place == Place::AfterThen) [[unlikely]] {
    if (kind == tok::kw_else) {
      ifs_.back() |= kElse;
      top_->place = Place::Start;
      top_->lastCannotComplete = false;
      return;
    }
    settleIfs();
  }
  Level &level = *top_;
  switch (kind) {
  case tok::l_paren:
    ++level.parens;
    break;
  case tok::r_paren:
    if (level.parens != 0 && --level.parens == 0 && level.inCondition) {
      // The condition is read: the then branch begins.
      level.inCondition = false;
      level.place = Place::Start;
      level.lastCannotComplete = false;
      return;
    }
    break;
  case tok::semi:
    if (level.parens != 0)
      level.place = Place::Other;
    else
      endStatement(level.place == Place::InJump);
    return;
  case tok::l_brace: {
    const bool statement = level.place == Place::Start && level.parens == 0;
    level.place = Place::Other;
    levels_.emplace_back();
    top_ = &levels_.back();
    top_->isStatement = statement;
    return;
  }
  case tok::r_brace: {
    if (levels_.size() == 1) { // unbalanced: the front end reports it
      level.place = Place::Other;
      return;
    }
    closedUnreachable_ = level.place == Place::Start && level.lastCannotComplete && level.ifs == 0;
    const bool statement = level.isStatement;
    ifs_.truncate(ifs_.size() - level.ifs);
    levels_.pop_back();
    top_ = &levels_.back();
    if (top_->parens != 0)
      top_->place = Place::Other;
    else
      // A compound statement ends; other braces (a loop's body, a structure, an
      // initializer) may end the statement they are in or not: it counts as one that can
      // complete.
      endStatement(statement && closedUnreachable_);
    return;
  }
  case tok::colon:
    if (level.place == Place::OneWord) { // a label: its statement follows
      level.place = Place::Start;
      level.lastCannotComplete = false;
      return;
    }
    break;
  case tok::kw_return:
  case tok::kw_goto:
    level.place = level.place == Place::Start && level.parens == 0 ? Place::InJump : Place::Other;
    return;
  case tok::kw_if:
    if (level.place == Place::Start && level.parens == 0) {
      ifs_.push_back(0);
      ++level.ifs;
      level.inCondition = true;
    }
    level.place = Place::Other;
    return;
  default: // an `else` that follows no then branch
    level.place = Place::Other;
    return;
  }
  if (level.place != Place::InJump)
    level.place = Place::Other;
}

} // namespace tarvex
