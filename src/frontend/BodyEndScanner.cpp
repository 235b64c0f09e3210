#include "frontend/BodyEndScanner.h"

namespace tarvex {

const std::bitset<clang::tok::NUM_TOKENS> &BodyEndScanner::structureKinds() {
  static const std::bitset<clang::tok::NUM_TOKENS> kinds = [] {
    std::bitset<clang::tok::NUM_TOKENS> set;
    for (clang::tok::TokenKind k : {clang::tok::l_brace, clang::tok::r_brace, clang::tok::semi, clang::tok::l_paren,
                                    clang::tok::l_square, clang::tok::r_paren, clang::tok::r_square,
                                    clang::tok::kw_return})
      set.set(k);
    return set;
  }();
  return kinds;
}

void BodyEndScanner::onStructure(clang::tok::TokenKind kind) {
  namespace tok = clang::tok;
  Level &level = *top_;
  switch (kind) {
  case tok::l_brace:
    level.place = Place::Other;
    levels_.push_back({});
    top_ = &levels_.back();
    return;
  case tok::r_brace: {
    if (levels_.size() == 1) { // unbalanced: the front end reports it
      level.place = Place::Other;
      return;
    }
    closedEndsInReturn_ = level.place == Place::AfterReturn;
    levels_.pop_back();
    top_ = &levels_.back();
    top_->place = top_->parens == 0 ? Place::StatementStart : Place::Other;
    return;
  }
  case tok::semi:
    if (level.parens != 0)
      level.place = Place::Other;
    else
      level.place = level.place == Place::InReturn ? Place::AfterReturn : Place::StatementStart;
    return;
  case tok::kw_return:
    level.place = level.parens == 0 && (level.place == Place::StatementStart || level.place == Place::AfterReturn)
                      ? Place::InReturn
                      : Place::Other;
    return;
  case tok::l_paren:
  case tok::l_square:
    ++level.parens;
    break;
  default: // a closing parenthesis or bracket
    if (level.parens != 0)
      --level.parens;
    break;
  }
  if (level.place != Place::InReturn)
    level.place = Place::Other;
}

} // namespace tarvex
