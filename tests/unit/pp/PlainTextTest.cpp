#include "pp/PlainText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tarvex;

namespace {

/// The pass one character run at a time, as the re-scan is defined: what passPlain must
/// answer wherever it starts and stops.
size_t passOneRunAtATime(llvm::StringRef t, size_t i, size_t end, bool &lineStart) {
  const size_t n = t.size();
  while (i < end) {
    switch (kCharClasses[uint8_t(t[i])]) {
    case Blank:
      ++i;
      continue;
    case Newline:
      lineStart = true;
      ++i;
      continue;
    case Other:
      lineStart = false;
      ++i;
      continue;
    case Word: {
      size_t k = i + 1;
      while (k < n && kCharClasses[uint8_t(t[k])] == Word)
        ++k;
      if (k < n && kWordContinuations[uint8_t(t[k])] && mayCarryOn(t, i, k))
        return i;
      lineStart = false;
      i = k;
      continue;
    }
    default:
      if (!readAlone(t, i, lineStart))
        return i;
      lineStart = false;
      ++i;
      continue;
    }
  }
  return i;
}

/// Compares the two from every start to every stop of `text`, at a line's start or not.
void expectSameEverywhere(const std::string &text) {
  for (size_t i = 0; i <= text.size(); ++i)
    for (size_t end = i; end <= text.size(); ++end)
      for (bool atLineStart : {false, true}) {
        bool expectedLineStart = atLineStart, lineStart = atLineStart;
        const size_t expected = passOneRunAtATime(text, i, end, expectedLineStart);
        const size_t stop = passPlain(text, i, end, lineStart);
        ASSERT_EQ(stop, expected) << '"' << text << "\" from " << i << " to " << end << " " << atLineStart;
        ASSERT_EQ(lineStart, expectedLineStart) << '"' << text << "\" from " << i << " to " << end;
        // A pass from where one stopped stops there again (the re-scan reads what begins
        // there without a second pass).
        if (stop < end) {
          bool again = lineStart;
          ASSERT_EQ(passPlain(text, stop, end, again), stop) << '"' << text << "\" from " << i << " to " << end;
          ASSERT_EQ(again, lineStart) << '"' << text << "\" from " << i << " to " << end;
        }
      }
}

// Where a pass stops and whether a line's first token is still to come there: at the
// characters that may begin something, the words that may carry on, and `end`.
TEST(PlainText, StopsWhereSomethingMayBegin) {
  const struct {
    const char *text;
    size_t from, end, stop;
    bool lineStart;
  } cases[] = {
      {"int x = y;\n", 0, 11, 11, true},
      {"int x = y;\n  ", 0, 13, 13, true},
      {"  x = a->b + 1;", 0, 15, 15, false},
      {"a = s.m;", 0, 8, 4, false},        // the word before a '.' may carry on
      {"x = 1e+5;", 0, 9, 4, false},       // a number's exponent sign
      {"x = e+5;", 0, 8, 8, false},        // a word's is an operator
      {"p = R\"(a)\";", 0, 11, 4, false},  // a raw string's prefix
      {"p = \"a\";", 0, 8, 4, false},      // a string literal
      {"x = a / b;", 0, 10, 10, false},    // a division is read alone
      {"x = a /* c */;", 0, 14, 6, false}, // a comment
      {"\n  #define A\n", 0, 13, 3, true}, // a directive's '#'
      {"x # y", 0, 5, 5, false},           // a '#' within a line
      {"a <: b", 0, 6, 2, false},          // a possible digraph
      {"x ?\?= y", 0, 7, 2, false},        // a trigraph
      {"abc def", 0, 5, 7, false},         // a word running on past `end` is read whole
      {"abc.def", 0, 2, 0, true},          // and one carrying on past it stops there
      {"    ", 0, 4, 4, true},
  };
  for (const auto &c : cases) {
    bool lineStart = true;
    EXPECT_EQ(passPlain(c.text, c.from, c.end, lineStart), c.stop) << c.text;
    EXPECT_EQ(lineStart, c.lineStart) << c.text;
    expectSameEverywhere(c.text);
  }
}

// Texts of the characters that matter, with runs long and short, give the same answers as
// the pass one run at a time.
TEST(PlainText, PassesAsOneRunAtATime) {
  const std::string plain = "abzRAZ09_ ( ) ; , = > & { } [ ]";
  const std::string marked = ".+-'\"\\#/*?<:%\n\r\t=>R";
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const size_t length = 1 + next() % (round < 200 ? 40 : 90);
    const unsigned markedShare = 1 + round % 8; // of 16
    while (text.size() < length) {
      if (next() % 16 < markedShare)
        text += marked[next() % marked.size()];
      else if (next() % 8 == 0)
        text += std::string(1 + next() % 20, "a _"[next() % 3]); // runs past sixteen
      else
        text += plain[next() % plain.size()];
    }
    expectSameEverywhere(text);
    if (HasFatalFailure())
      return;
  }
}

} // namespace
