#include "pp/TokenWatchers.h"

#include "PreprocessorUnit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tarvex;

namespace {

using Log = std::vector<std::string>;

/// A preprocessor over `source`, and the raw encoding of its first location.
struct Unit : test_support::PreprocessorUnit {
  using PreprocessorUnit::PreprocessorUnit;
  unsigned mainStart() {
    clang::SourceManager &sm = ci.getSourceManager();
    return sm.getLocForStartOfFile(sm.getMainFileID()).getRawEncoding();
  }
};

std::string spell(const clang::Token &token) {
  if (const clang::IdentifierInfo *id = token.getIdentifierInfo())
    return id->getName().str();
  if (const char *punctuator = clang::tok::getPunctuatorSpelling(token.getKind()))
    return punctuator;
  return clang::tok::getTokenName(token.getKind());
}

/// Logs the tokens it is handed; sets `wakes` at a semicolon, when given.
struct Logger {
  Log &log;
  std::string name;
  std::atomic<bool> *wakes = nullptr;
  void onToken(const clang::Token &token) {
    log.push_back(name + " " + spell(token));
    if (wakes && token.is(clang::tok::semi))
      wakes->store(true);
  }
};

void logAfterBrace(void *object, const clang::Token &token) { static_cast<Logger *>(object)->onToken(token); }

/// A sleeper, the checks (called in line when `inLine`) that wake it at the first semicolon,
/// a watcher spared the first six characters, and one of the token after a closing brace.
Log runWith(bool inLine) {
  Log log;
  Unit unit("int a; { } b c\n");
  clang::Preprocessor &pp = unit.pp();
  std::atomic<bool> flag{false};
  Logger sleeper{log, "s"}, checks{log, "L", &flag}, spared{log, "q"}, brace{log, "b"};
  const TokenQuietSpan quiet{unit.mainStart(), 5};
  addTokenWatcher(pp, &sleeper, &flag);
  if (inLine)
    addInLineTokenWatcher(pp, &checks);
  else
    addTokenWatcher(pp, &checks);
  addTokenWatcher(pp, &spared, nullptr, &quiet);
  addClosingBraceWatcher(pp, TokenWatcher{&brace, logAfterBrace});
  unit.run();
  return log;
}

// The watchers see each token in the order added, whichever is called in line: a sleeper from
// the token after the one that woke it, those of the token after a closing brace first.
TEST(TokenWatchers, EachTokenGoesToTheWatchersInTheOrderAdded) {
  const Log expected = {"L int", "L a",   "L ;",                     // s sleeps, q is spared them
                        "s {",   "L {",   "q {",   "s }", "L }", "q }", // woken at the semicolon
                        "b b",   "s b",   "L b",   "q b",               // after the closing brace
                        "s c",   "L c",   "q c",   "s eof", "L eof", "q eof"};
  EXPECT_EQ(runWith(true), expected);
  EXPECT_EQ(runWith(false), expected);
}

// A watcher is spared the tokens of both parts of its quiet span: those from begin to
// begin + span, and the alsoCount from alsoBegin on; alone after the one called in line, or
// with another that wants every token.
TEST(TokenWatchers, QuietSpansHaveTwoParts) {
  struct Case {
    unsigned begin, span, also, alsoCount;
    Log expected;
  };
  // Offsets in the text: int 0, a 4, ; 5, { 7, } 9, b 11, c 13, the end 15.
  const Case cases[] = {
      {0, 5, 0, 0, {"q {", "q }", "q b", "q c", "q eof"}},
      {0, 5, 9, 3, {"q {", "q c", "q eof"}},
      {0, 5, 9, 2, {"q {", "q b", "q c", "q eof"}},
      {1, 0, 4, 4, {"q int", "q }", "q b", "q c", "q eof"}},
      {0, 4, 5, 1, {"q {", "q }", "q b", "q c", "q eof"}},
  };
  for (const Case &c : cases)
    for (bool other : {false, true}) {
      Log log;
      Unit unit("int a; { } b c\n");
      clang::Preprocessor &pp = unit.pp();
      Logger checks{log, "L"}, spared{log, "q"}, every{log, "o"};
      const unsigned start = unit.mainStart();
      const TokenQuietSpan quiet{start + c.begin, c.span, start + c.also, c.alsoCount};
      addInLineTokenWatcher(pp, &checks);
      addTokenWatcher(pp, &spared, nullptr, &quiet);
      if (other)
        addTokenWatcher(pp, &every);
      unit.run();
      Log seen;
      for (const std::string &line : log)
        if (line[0] == 'q')
          seen.push_back(line);
      EXPECT_EQ(seen, c.expected) << c.begin << " " << c.span << " " << c.also << " " << c.alsoCount << " " << other;
    }
}

/// Logs the tokens it is handed; at a token of kind `asks` it has `next` called with the
/// token after.
struct Asker {
  Log &log;
  std::string name;
  TokenRound *round = nullptr;
  clang::tok::TokenKind asks = clang::tok::NUM_TOKENS;
  Asker *next = nullptr;
  static void call(void *object, const clang::Token &token) {
    auto *a = static_cast<Asker *>(object);
    a->log.push_back(a->name + " " + spell(token));
    if (a->next && token.is(a->asks))
      callAtNextToken(*a->round, TokenWatcher{a->next, call});
  }
};

// A watcher of some kinds sees only their tokens; a call asked for is made once, with the
// next token, before every watcher of it (those of the token after a closing brace too),
// and one it asks for itself is made with the token after that.
TEST(TokenWatchers, KindsAndCallsAtTheNextToken) {
  Log log;
  Unit unit("int a; { } b c\n");
  clang::Preprocessor &pp = unit.pp();
  TokenRound &round = tokenRoundOf(pp);
  Logger checks{log, "L"}, brace{log, "b"};
  Asker once{log, "n", &round, clang::tok::l_brace}, kinds{log, "k", &round, clang::tok::semi, &once};
  once.next = &once;
  TokenKinds semiAndBrace;
  semiAndBrace.set(clang::tok::semi);
  semiAndBrace.set(clang::tok::r_brace);
  addInLineTokenWatcher(pp, &checks);
  addTokenWatcher(pp, TokenWatcher{&kinds, Asker::call, nullptr, nullptr, &semiAndBrace});
  addClosingBraceWatcher(pp, TokenWatcher{&brace, logAfterBrace});
  unit.run();
  const Log expected = {"L int", "L a", "L ;", "k ;",            // k asks for the next token
                        "n {",   "L {",                           // n asks for the next again
                        "n }",   "L }", "k }",                    // k asks at the semicolon only
                        "b b",   "L b", "L c", "L eof"};
  EXPECT_EQ(log, expected);
}

/// Logs the tokens it is handed; pauses the watchers of `paused` at a semicolon and resumes
/// them at a closing brace.
struct Pauser {
  Log &log;
  TokenRound *round = nullptr;
  std::vector<const void *> paused;
  void onToken(const clang::Token &token) {
    log.push_back("L " + spell(token));
    if (token.isOneOf(clang::tok::semi, clang::tok::r_brace))
      for (const void *w : paused)
        pauseTokenWatcher(*round, w, token.is(clang::tok::semi));
  }
};

// A paused watcher, before or after the one called in line, is called for no token till it
// is resumed; one after it misses the token it was paused at.
TEST(TokenWatchers, PausedWatchersAreCalledForNoToken) {
  Log log;
  Unit unit("int a; { } b\n");
  clang::Preprocessor &pp = unit.pp();
  Logger first{log, "p1"}, last{log, "p2"};
  Pauser checks{log, &tokenRoundOf(pp), {&first, &last}};
  addTokenWatcher(pp, &first);
  addInLineTokenWatcher(pp, &checks);
  addTokenWatcher(pp, &last);
  unit.run();
  const Log expected = {"p1 int", "L int", "p2 int", "p1 a",  "L a",   "p2 a",  "p1 ;",  "L ;", "L {",
                        "L }",    "p2 }",  "p1 b",   "L b",   "p2 b",  "p1 eof", "L eof", "p2 eof"};
  EXPECT_EQ(log, expected);
}

/// One of two watchers that hand the tokens over between them: `reader` reads from the token
/// after the one it is asked at until a closing brace, when it hands back to `waiter`.
struct Handover {
  Log &log;
  TokenRound *round = nullptr;
  static Handover &of(void *object) { return **static_cast<Handover **>(object); }
  Handover *self = this; // the waiter's object, told from the reader's (this)
  static void read(void *object, const clang::Token &token) {
    Handover &h = *static_cast<Handover *>(object);
    h.log.push_back("r " + spell(token));
    if (token.is(clang::tok::r_brace)) {
      pauseTokenWatcher(*h.round, &h, true);
      pauseTokenWatcher(*h.round, &h.self, false);
    }
  }
  static void wait(void *object, const clang::Token &token) {
    Handover &h = of(object);
    h.log.push_back("w " + spell(token));
    if (token.is(clang::tok::l_brace))
      callAtNextToken(*h.round, TokenWatcher{&h, take});
  }
  static void take(void *object, const clang::Token &token) {
    Handover &h = *static_cast<Handover *>(object);
    h.log.push_back("t " + spell(token));
    pauseTokenWatcher(*h.round, &h.self, true);
    pauseTokenWatcher(*h.round, &h, false);
  }
};

// Two watchers hand the tokens over between them, each token to one: a watcher resumed by a
// call made at the next token is called for that token, one resumed by a watcher is first
// called for the token after, before or after the one called in line.
TEST(TokenWatchers, WatchersHandTokensOver) {
  for (bool inLineFirst : {true, false}) {
    Log log;
    Unit unit("int a; { b } c { } d\n");
    clang::Preprocessor &pp = unit.pp();
    Logger checks{log, "L"};
    Handover h{log, &tokenRoundOf(pp)};
    if (inLineFirst)
      addInLineTokenWatcher(pp, &checks);
    addTokenWatcher(pp, TokenWatcher{&h, Handover::read});
    pauseTokenWatcher(*h.round, &h, true);
    addTokenWatcher(pp, TokenWatcher{&h.self, Handover::wait});
    if (!inLineFirst)
      addInLineTokenWatcher(pp, &checks);
    unit.run();
    Log seen;
    for (const std::string &line : log)
      if (line[0] != 'L')
        seen.push_back(line);
    const Log expected = {"w int", "w a", "w ;", "w {", "t b", "r b", "r }", "w c",
                          "w {",   "t }", "r }", "w d", "w eof"};
    EXPECT_EQ(seen, expected) << inLineFirst;
  }
}

} // namespace
