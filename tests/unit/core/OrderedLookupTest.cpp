// Keys looked up in their map's own order: each answer is the map's own (its find, its lower
// bound), from every place a previous search may have left off, whether the key is a step
// on, many steps on, or absent.
#include "core/OrderedLookup.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using Registry = std::map<std::string, int>;

/// A map of "k00".."k58" in steps of two, so that every odd number names an absent key
/// between two present ones; more entries than the steps taken before the map is searched.
Registry evenKeys() {
  Registry map;
  for (int i = 0; i < 60; i += 2)
    map.emplace((i < 10 ? "k0" : "k") + std::to_string(i), i);
  return map;
}

std::string keyOf(int i) { return (i < 10 ? "k0" : "k") + std::to_string(i); }

TEST(OrderedLookup, AnswersAsFindFromEveryPlaceBeforeTheKey) {
  const Registry map = evenKeys();
  // Every start whose earlier entries all order before the key: begin, each entry up to the
  // key, and (for the absent ones) the entry just past where the key would be.
  for (int k = -1; k <= 60; ++k) {
    const std::string key = k < 0 ? "a" : k == 60 ? "z" : keyOf(k);
    for (auto from = map.begin();; ++from) {
      EXPECT_EQ(findFrom(map, Registry::const_iterator(from), key), map.find(key))
          << key << " from " << (from == map.end() ? "end" : from->first);
      if (from == map.end() || !(from->first < key))
        break;
    }
  }
}

TEST(OrderedLookup, KeysInOrderFindTheirEntriesWhetherNearOrFar) {
  const Registry map = evenKeys();
  // Keys a step apart, then far apart (more entries between than the steps taken), absent
  // ones among them: each answer is find's, and the next search goes on from after it.
  const std::vector<std::string> keys = {"a",   keyOf(0),  keyOf(1),  keyOf(2),  keyOf(4), keyOf(5),
                                         keyOf(40), keyOf(41), keyOf(42), keyOf(58), "z"};
  auto from = map.begin();
  for (const std::string &key : keys) {
    auto it = findFrom(map, from, key);
    EXPECT_EQ(it, map.find(key)) << key;
    if (it != map.end())
      from = std::next(it);
  }
  EXPECT_EQ(from, map.end());
}

TEST(OrderedLookup, PlacesAnswerAsLowerBoundFromEveryPlaceBeforeTheKey) {
  Registry map = evenKeys();
  for (int k = -1; k <= 60; ++k) {
    const std::string key = k < 0 ? "a" : k == 60 ? "z" : keyOf(k);
    for (auto from = map.begin();; ++from) {
      EXPECT_EQ(lowerBoundFrom(map, from, key), map.lower_bound(key))
          << key << " from " << (from == map.end() ? "end" : from->first);
      if (from == map.end() || !(from->first < key))
        break;
    }
  }
  Registry empty;
  EXPECT_EQ(lowerBoundFrom(empty, empty.begin(), std::string("k00")), empty.end());
}

TEST(OrderedLookup, AnEmptyMapHasNoKey) {
  const Registry map;
  EXPECT_EQ(findFrom(map, map.begin(), std::string("k00")), map.end());
}

} // namespace
} // namespace tarvex
