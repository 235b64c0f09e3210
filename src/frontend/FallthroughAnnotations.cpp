#include "frontend/FallthroughAnnotations.h"

#include "frontend/QuietWarnings.h"
#include "pp/TokenWatchers.h"

#include "clang/Basic/DiagnosticSema.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Sema/Scope.h"
#include "clang/Sema/ScopeInfo.h"
#include "clang/Sema/Sema.h"

#include <memory>

namespace tarvex {

const std::bitset<clang::tok::NUM_TOKENS> &FallthroughAnnotations::startKinds() {
  static const std::bitset<clang::tok::NUM_TOKENS> kinds = [] {
    std::bitset<clang::tok::NUM_TOKENS> set;
    set.set(clang::tok::kw___attribute);
    set.set(clang::tok::l_square);
    return set;
  }();
  return kinds;
}

bool FallthroughAnnotations::namesFallthrough(const clang::Token &token) {
  if (!token.is(clang::tok::identifier))
    return false;
  llvm::StringRef name = token.getIdentifierInfo()->getName();
  return name == "fallthrough" || name == "__fallthrough__";
}

bool FallthroughAnnotations::fail() {
  unknown_ = true;
  step_ = Step::Idle;
  return false;
}

bool FallthroughAnnotations::endList() {
  step_ = Step::Idle;
  if (!namesFallthrough_)
    return false; // another attribute
  if (listTokens_ != 1)
    return fail();
  step_ = Step::Semicolon;
  return true;
}

bool FallthroughAnnotations::onStart(const clang::Token &token, uint64_t handed) {
  // A token the reading of an attribute has taken already.
  if (step_ != Step::Idle)
    return false;
  if (token.is(clang::tok::kw___attribute)) {
    step_ = Step::AttributeOpen;
    depth_ = 0;
  } else {
    // `[[` in C is an attribute's opening or a syntax error.
    if (handed != lastSquare_ + 1 || lastSquare_ == 0) {
      lastSquare_ = handed;
      return false;
    }
    lastSquare_ = 0;
    step_ = Step::BracketList;
    depth_ = 2;
  }
  listTokens_ = 0;
  namesFallthrough_ = false;
  return true;
}

bool FallthroughAnnotations::onFollowing(const clang::Token &token, const clang::Scope *scope) {
  namespace tok = clang::tok;
  switch (step_) {
  case Step::Idle:
    return false;
  case Step::AttributeOpen:
    if (!token.is(tok::l_paren))
      return fail();
    if (++depth_ == 2)
      step_ = Step::AttributeList;
    return true;
  case Step::AttributeList:
  case Step::BracketList: {
    const bool parens = step_ == Step::AttributeList;
    const tok::TokenKind open = parens ? tok::l_paren : tok::l_square;
    const tok::TokenKind close = parens ? tok::r_paren : tok::r_square;
    if (token.is(tok::eof))
      return fail();
    if (token.is(close)) {
      if (--depth_ == 0)
        return endList();
      return true;
    }
    // Between the two closing ones.
    if (depth_ == 1)
      return fail();
    if (token.is(open))
      ++depth_;
    ++listTokens_;
    namesFallthrough_ |= namesFallthrough(token);
    return true;
  }
  case Step::Semicolon:
    if (!token.is(tok::semi))
      return fail();
    step_ = Step::AfterSemicolon;
    return true;
  case Step::AfterSemicolon: {
    // The parser reads this token in the statement that holds the annotation: no loop may
    // lie between it and its switch, and the braces that close compound statements before
    // the label must leave the switch's body open.
    unsigned compounds = 0;
    bool inSwitch = false;
    for (const clang::Scope *s = scope; s; s = s->getParent()) {
      const unsigned flags = s->getFlags();
      if (flags & clang::Scope::SwitchScope) {
        inSwitch = true;
        break;
      }
      if (flags & (clang::Scope::ContinueScope | clang::Scope::FnScope | clang::Scope::BlockScope))
        break;
      if (flags & clang::Scope::CompoundStmtScope)
        ++compounds;
    }
    if (!inSwitch)
      return fail();
    bracesLeft_ = compounds > 0 ? compounds - 1 : 0;
    step_ = Step::ClosingBraces;
    [[fallthrough]];
  }
  case Step::ClosingBraces:
    if (token.isOneOf(tok::kw_case, tok::kw_default)) {
      ++placed_;
      step_ = Step::Idle;
      return false;
    }
    if (!token.is(tok::r_brace) || bracesLeft_ == 0)
      return fail();
    --bracesLeft_;
    return true;
  }
  return fail();
}

bool FallthroughAnnotations::endFunction() {
  const bool known = !unknown_ && step_ == Step::Idle && placed_ > 0;
  unknown_ = false;
  placed_ = 0;
  step_ = Step::Idle;
  return known;
}

namespace {

/// The warnings the reading of a function's switch statements may give besides the error.
constexpr unsigned kFallthroughWarnings[] = {clang::diag::warn_unannotated_fallthrough,
                                             clang::diag::warn_unannotated_fallthrough_per_function,
                                             clang::diag::warn_unreachable_fallthrough_attr};

struct FallthroughSparing {
  clang::CompilerInstance *instance = nullptr;
  TokenRound *round = nullptr;
  FallthroughAnnotations annotations;
};

void onFollowingToken(void *object, const clang::Token &token) {
  auto *sparing = static_cast<FallthroughSparing *>(object);
  clang::CompilerInstance &ci = *sparing->instance;
  const clang::Scope *scope = ci.hasSema() ? ci.getSema().getCurScope() : nullptr;
  if (sparing->annotations.onFollowing(token, scope))
    callAtNextToken(*sparing->round, TokenWatcher{sparing, onFollowingToken});
}

void onStartToken(void *object, const clang::Token &token) {
  auto *sparing = static_cast<FallthroughSparing *>(object);
  // Annotations are statements: the attributes of declarations outside functions (most of
  // a system header's) are none.
  clang::CompilerInstance &ci = *sparing->instance;
  if (!ci.hasSema() || ci.getSema().FunctionScopes.empty())
    return;
  if (sparing->annotations.onStart(token, tokensHandedOn(*sparing->round)))
    callAtNextToken(*sparing->round, TokenWatcher{sparing, onFollowingToken});
}

/// At the token after a closing brace: the front end finishes a function right after it.
void afterClosingBrace(void *object, const clang::Token &token) {
  auto *sparing = static_cast<FallthroughSparing *>(object);
  // Most functions hold no annotation: nothing to decide and nothing to start afresh.
  if (!sparing->annotations.anyRead())
    return;
  clang::CompilerInstance &ci = *sparing->instance;
  if (!ci.hasSema())
    return;
  clang::Sema &sema = ci.getSema();
  if (!functionFinishedAfterBrace(sema))
    return;
  // The closing brace of an initializer in the body's own scope reads the same; only a
  // declaration (or the unit's end) follows the body. After any other token the function
  // is left as it is and the annotations read so far wait for the next end.
  if (!token.isOneOf(clang::tok::identifier, clang::tok::eof) && !clang::tok::getKeywordSpelling(token.getKind()))
    return;
  const bool placed = sparing->annotations.endFunction();
  // At the end of the unit the front end finishes more than the last function.
  if (token.is(clang::tok::eof) || !placed)
    return;
  clang::sema::FunctionScopeInfo *scope = sema.FunctionScopes.front();
  if (!scope->HasFallthroughStmt)
    return;
  for (unsigned id : kFallthroughWarnings)
    if (!offInEveryState(ci.getDiagnostics(), id))
      return;
  scope->HasFallthroughStmt = false;
}

} // namespace

void spareFallthroughReadings(clang::CompilerInstance &ci) {
  if (!ci.hasDiagnostics() || !ci.hasPreprocessor() || ci.hasSema() || ci.getLangOpts().CPlusPlus ||
      readsSerializedStates(ci))
    return;
  auto sparing = std::make_shared<FallthroughSparing>();
  sparing->instance = &ci;
  clang::Preprocessor &pp = ci.getPreprocessor();
  sparing->round = &tokenRoundOf(pp);
  addClosingBraceWatcher(pp, TokenWatcher{sparing.get(), afterClosingBrace});
  addTokenWatcher(pp, TokenWatcher{sparing.get(), onStartToken, nullptr, nullptr,
                                   &FallthroughAnnotations::startKinds()});
  keepWithWatchers(pp, std::move(sparing));
}

} // namespace tarvex
