#include "frontend/ScanStops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using namespace std::string_literals;

/// Whether the byte at `k` stops the scan of the set, the letters of extern only as "xte".
bool stopsAt(const std::string &text, size_t k, ScanStopSet set) {
  const char c = text[k];
  if (c == '\\' || c == '/' || c == '#' || c == '"' || c == '\'' || c == '.' || c == '@')
    return true;
  if ((set.braces || set.brackets) && (c == '{' || c == '}'))
    return true;
  if (set.brackets && (c == '(' || c == ')' || c == '[' || c == ']'))
    return true;
  return set.externWord && text.compare(k, 3, "xte") == 0;
}

const ScanStopSet sets[] = {{false, false, false}, {true, false, false}, {false, true, false},
                            {false, false, true},  {true, false, true},  {false, true, true}};

/// Texts of bytes near the stops (each stop, its neighbours in the table of nibbles, the
/// letters of extern) and of any byte at all, by a fixed sequence.
std::vector<std::string> sampleTexts() {
  const std::string near = "\\/#\"'.@{}()[]xte!$&*+,-:;<=>?^`|~ \t\n\r\0\x01\x7f\x80\xff"
                           "\x22\x23\x27\x2e\x2f\x40\x5c\x7b\x7d\x28\x29\x5b\x5d\x02\x03\x07\x0e\x0f\x60\x6c\x6b\x6d"
                           "aZ09_"s;
  std::vector<std::string> texts;
  std::mt19937_64 next(2545);
  for (int k = 0; k < 400; ++k) {
    std::string text;
    const size_t length = next() % 300;
    for (size_t p = 0; p < length; ++p)
      text += k % 4 == 0 ? char(next() & 255) : near[next() % near.size()];
    if (k % 5 == 0)
      text += "xte";
    texts.push_back(text);
  }
  texts.push_back(std::string(130, 'x') + "te");
  texts.push_back(std::string(200, ' '));
  return texts;
}

// Every way of finding the stops of a block agrees with the byte-by-byte test, but for the
// table, which also stops at every x.
TEST(ScanStops, BlocksAgreeWithTheByteTest) {
  for (const std::string &text : sampleTexts())
    for (ScanStopSet set : sets) {
      const std::array<uint8_t, 256> table = scan_stops::stopTable(set.braces, set.brackets, set.externWord);
      for (size_t at = 0; at < text.size(); at += 64) {
        uint64_t exact = 0, withEveryX = 0;
        for (size_t k = at; k < at + 64 && k < text.size(); ++k) {
          exact |= uint64_t(stopsAt(text, k, set)) << (k - at);
          withEveryX |= uint64_t(stopsAt(text, k, set) || (set.externWord && text[k] == 'x')) << (k - at);
        }
        const std::string label = "set " + std::to_string(set.braces) + std::to_string(set.brackets) +
                                  std::to_string(set.externWord) + " at " + std::to_string(at);
        EXPECT_EQ(scan_stops::tableStops(text.data(), at, text.size(), table), withEveryX) << label;
        if (at + 66 > text.size())
          continue;
        const int mode = scan_stops::modeOf(set);
#if defined(__SSE2__)
        EXPECT_EQ(scan_stops::forMode(mode, [&]<bool B, bool K, bool X>() {
                    return scan_stops::sse2Stops<B, K, X>(text.data(), at);
                  }),
                  exact)
            << label << " (SSE2)";
#endif
#if defined(TARVEX_SCAN_STOPS_AVX2)
        if (scan_stops::hasAvx2()) {
          EXPECT_EQ(scan_stops::forMode(mode, [&]<bool B, bool K, bool X>() {
                      return scan_stops::avx2Stops<B, K, X>(text.data(), at);
                    }),
                    exact)
              << label << " (AVX2)";
        }
#endif
      }
    }
}

// Going from stop to stop meets every stop in order, and nothing else but an x.
TEST(ScanStops, NextMeetsEveryStop) {
  for (const std::string &text : sampleTexts())
    for (ScanStopSet set : sets) {
      ScanStops stops(text.data(), text.size(), set);
      size_t expected = 0;
      for (size_t from = 0; from < text.size();) {
        const size_t stop = stops.next(from);
        // The first stop from `from` on: none lies before the one found for an earlier `from`.
        expected = std::max(expected, from);
        while (expected < text.size() && !stopsAt(text, expected, set))
          ++expected;
        ASSERT_LE(stop, expected) << "from " << from;
        if (stop < expected) {
          EXPECT_TRUE(set.externWord && text[stop] == 'x') << "at " << stop;
        }
        // Now one byte on, now straight to the stop after.
        from = from % 3 == 0 ? from + 1 : stop + 1;
      }
    }
}

// Long runs of blocks without a stop are passed over to the first stop after them, whether
// it lies in a block wholly in the text, in the last bytes before the end or in none.
TEST(ScanStops, NextPassesOverRunsOfBlocks) {
  const size_t lengths[] = {66, 127, 128, 129, 130, 640, 641, 642, 643, 2000, 4096, 4097};
  for (size_t length : lengths)
    for (ScanStopSet set : sets) {
      std::vector<size_t> places = {0, 1, 63, 64, 65, 127, 128, 1000, length - 66, length - 65, length - 3,
                                    length - 2, length - 1};
      for (size_t place : places) {
        if (place >= length)
          continue;
        for (const std::string &stop : {"#"s, "xte"s, "{"s, "("s}) {
          std::string text(length, 'a');
          text.replace(place, std::min(stop.size(), length - place), stop.substr(0, length - place));
          ScanStops stops(text.data(), text.size(), set);
          for (size_t from : {size_t(0), size_t(1), place > 64 ? place - 64 : 0, place}) {
            size_t expected = from;
            while (expected < text.size() && !stopsAt(text, expected, set))
              ++expected;
            const size_t found = stops.next(from);
            EXPECT_TRUE(found == expected || (found < expected && set.externWord && text[found] == 'x'))
                << "length " << length << " stop " << stop << " at " << place << " from " << from << ": "
                << found << " for " << expected;
          }
        }
      }
    }
}

} // namespace
} // namespace tarvex
