// Looking up, in one ordered map, keys that come in the map's own order: most of them are
// found a step or two after the one found before.
#pragma once

#include <iterator>

namespace tarvex {

/// How many entries after the previous find are compared before the map is searched.
inline constexpr unsigned kOrderedLookupSteps = 8;

/// The entry of `map` for `key`, or `map.end()`. `from` is where the previous key's search
/// left off (`map.begin()` for the first key), and every key before it in the map orders
/// before `key`: a key passed on the way is absent. A key not within the next few entries
/// is searched for in the whole map, so a lookup costs at most those steps more than
/// `map.find`.
template <typename Map, typename Key>
typename Map::const_iterator findFrom(const Map &map, typename Map::const_iterator from, const Key &key) {
  const auto &less = map.key_comp();
  for (unsigned step = 0; step < kOrderedLookupSteps && from != map.end(); ++step, ++from) {
    if (less(key, from->first))
      return map.end();
    if (!less(from->first, key))
      return from;
  }
  return map.find(key);
}

/// Where `key` stands in `map`: its entry, or the entry it would be put before (`end` when
/// none follows), as `map.lower_bound(key)` answers. `from` is as for `findFrom`: every key
/// before it orders before `key`. Keys filed in their order, each from where the one before
/// was filed, are placed in a step or two; the map is searched past the next few entries.
template <typename Map, typename Key>
typename Map::iterator lowerBoundFrom(Map &map, typename Map::iterator from, const Key &key) {
  const auto &less = map.key_comp();
  for (unsigned step = 0; step < kOrderedLookupSteps; ++step, ++from)
    if (from == map.end() || !less(from->first, key))
      return from;
  return map.lower_bound(key);
}

} // namespace tarvex
