// Answers that module threads share, keyed by text: each entered once, never changed.
#pragma once

#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <mutex>
#include <utility>

namespace tarvex {

/// Answers by key for all threads, spread over shards of their own lock, so that threads
/// asking about different keys at once seldom wait for each other (module threads that
/// start together meet the same headers, and ask about each one after the other). An
/// answer is worked out with no lock held; when two threads work out the same one at
/// once, the first entered is the one both get. Entries stay where they are as a shard
/// grows, so a reference to an answer holds for the map's life.
template <typename Value, unsigned Shards = 32> class SharedAnswerMap {
public:
  /// The answer for `key`, null when none is entered yet.
  const Value *find(llvm::StringRef key) { return find(key, llvm::StringMapImpl::hash(key)); }

  /// Enters `value` for `key` unless an answer is there; the answer kept.
  const Value &enter(llvm::StringRef key, Value value) {
    return enter(key, llvm::StringMapImpl::hash(key), std::move(value));
  }

  /// The answer for `key`, which `work` (called with no lock held) gives when none is
  /// entered yet.
  template <typename Work> const Value &findOrEnter(llvm::StringRef key, Work work) {
    const uint32_t hash = llvm::StringMapImpl::hash(key);
    if (const Value *known = find(key, hash))
      return *known;
    return enter(key, hash, work());
  }

private:
  struct Shard {
    std::mutex mutex;
    llvm::StringMap<Value> answers;
  };
  /// The shard of a key's hash: its high bits (a shard's own table takes the low ones).
  Shard &shardOf(uint32_t hash) { return shards_[(uint64_t(hash) * Shards) >> 32]; }
  const Value *find(llvm::StringRef key, uint32_t hash) {
    Shard &shard = shardOf(hash);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.answers.find(key, hash);
    return it == shard.answers.end() ? nullptr : &it->second;
  }
  const Value &enter(llvm::StringRef key, uint32_t hash, Value value) {
    Shard &shard = shardOf(hash);
    std::lock_guard<std::mutex> lock(shard.mutex);
    return shard.answers.try_emplace_with_hash(key, hash, std::move(value)).first->second;
  }
  Shard shards_[Shards];
};

} // namespace tarvex
