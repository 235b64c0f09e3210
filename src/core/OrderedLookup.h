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

} // namespace tarvex
