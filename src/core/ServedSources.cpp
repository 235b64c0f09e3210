#include "core/ServedSources.h"
#include "core/WordScan.h"

#include "llvm/Support/Endian.h"
#include "llvm/Support/MathExtras.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace tarvex {

namespace {

/// The records of some of the buffers. Every module thread looks its buffers up (as its
/// lexer enters each file, for each excerpt's line) and frees their texts as its parse
/// ends: the buffers are spread over shards of their own lock, so that the threads seldom
/// wait for one another.
struct Shard {
  std::mutex mutex;
  std::unordered_map<const char *, std::shared_ptr<ServedSource>> sources;
  /// How many times the shard's records or a record's text changed, counted under its
  /// lock: a thread's last answer stands while its shard's count is the one it was found
  /// under.
  std::atomic<uint64_t> edits{0};
};

struct Registry {
  static constexpr unsigned kShards = 16;
  Shard shards[kShards];
  /// How many records the shards hold, counted under a shard's lock: a look-up while no
  /// buffer is rewritten (the usual run) takes no lock.
  std::atomic<size_t> records{0};

  Shard &shardOf(const char *served) {
    return shards[((reinterpret_cast<uintptr_t>(served) >> 4) * 0x9E3779B97F4A7C15ull) >> 60];
  }
};
static_assert(Registry::kShards == 16, "the shard is the top four bits of the buffer's hash");

Registry &registry() {
  static Registry r;
  return r;
}

/// The calling thread's last look-up: the buffer, its record (null for none) and the
/// count of edits of its shard it was found under. The excerpts of consecutive messages mostly read
/// lines of one buffer, and are read without the lock.
struct LastLookup {
  const char *served = nullptr;
  uint64_t edits = ~uint64_t(0); // no count: nothing looked up yet
  std::shared_ptr<const ServedSource> source;
};
thread_local LastLookup lastLookup;

/// The record of a served buffer, kept as the thread's last look-up (valid until the next).
const std::shared_ptr<const ServedSource> &lookUp(const char *served) {
  static const std::shared_ptr<const ServedSource> none;
  Registry &r = registry();
  if (r.records.load() == 0)
    return none;
  Shard &shard = r.shardOf(served);
  LastLookup &last = lastLookup;
  if (last.served == served && last.edits == shard.edits.load())
    return last.source;
  std::lock_guard<std::mutex> guard(shard.mutex);
  auto it = shard.sources.find(served);
  last.served = served;
  last.edits = shard.edits.load();
  last.source = it == shard.sources.end() ? nullptr : it->second;
  return last.source;
}

/// The first line feed, carriage return or null byte of `data` from `from` up to `to`
/// (`to` when there is none), read eight characters at a time.
size_t firstLineEnd(const char *data, size_t from, size_t to) {
  size_t i = from;
  for (; i + 8 <= to; i += 8) {
    const uint64_t word = llvm::support::endian::read64le(data + i);
    const uint64_t ends = bytesEqualTo(word, '\0') | bytesEqualTo(word, '\n') | bytesEqualTo(word, '\r');
    if (ends)
      return i + size_t(llvm::countr_zero(ends)) / 8;
  }
  for (; i < to; ++i)
    if (data[i] == '\0' || data[i] == '\n' || data[i] == '\r')
      return i;
  return to;
}

} // namespace

void registerServedSource(const char *served, std::shared_ptr<ServedSource> source) {
  Registry &r = registry();
  Shard &shard = r.shardOf(served);
  std::lock_guard<std::mutex> guard(shard.mutex);
  auto [record, fresh] = shard.sources.try_emplace(served);
  if (fresh)
    r.records.fetch_add(1);
  record->second = std::move(source);
  shard.edits.fetch_add(1);
}

void unregisterServedSource(const char *served) {
  Registry &r = registry();
  Shard &shard = r.shardOf(served);
  std::lock_guard<std::mutex> guard(shard.mutex);
  if (shard.sources.erase(served) != 0)
    r.records.fetch_sub(1);
  shard.edits.fetch_add(1);
}

std::shared_ptr<const ServedSource> servedSource(const char *served) { return lookUp(served); }

llvm::StringRef originalSourceText(llvm::StringRef buffer) {
  std::shared_ptr<const ServedSource> source = servedSource(buffer.data());
  if (!source || !source->original || source->original->getBufferSize() != buffer.size())
    return buffer;
  // The record lives as long as the served buffer, which the caller holds.
  return source->original->getBuffer();
}

void releaseOriginalText(llvm::StringRef buffer) {
  Shard &shard = registry().shardOf(buffer.data());
  std::lock_guard<std::mutex> guard(shard.mutex);
  if (auto it = shard.sources.find(buffer.data()); it != shard.sources.end()) {
    it->second->original.reset();
    shard.edits.fetch_add(1);
  }
}

std::optional<std::string> originalSourceLine(llvm::StringRef buffer, size_t lineStart, size_t offset,
                                              size_t maxLength) {
  std::string line;
  if (!originalSourceLine(buffer, lineStart, offset, maxLength, line))
    return std::nullopt;
  return line;
}

bool originalSourceLine(llvm::StringRef buffer, size_t lineStart, size_t offset, size_t maxLength,
                        std::string &line) {
  // The thread's last look-up holds the record while the line is read.
  const ServedSource *source = lookUp(buffer.data()).get();
  if (source && source->original && source->original->getBufferSize() == buffer.size()) {
    buffer = source->original->getBuffer();
    source = nullptr;
  } else if (source && source->changes.empty()) {
    source = nullptr;
  }
  if (lineStart >= buffer.size()) {
    line.clear();
    return true;
  }
  // The served bytes, each changed one given back from the record: the changes from the
  // line's start on, the first one of an offset counting.
  using Change = std::pair<uint32_t, char>;
  const Change *change = nullptr, *changesEnd = nullptr;
  if (source) {
    auto first = std::lower_bound(source->changes.begin(), source->changes.end(), Change(uint32_t(lineStart), '\0'),
                                  [](const Change &a, const Change &b) { return a.first < b.first; });
    change = source->changes.data() + (first - source->changes.begin());
    changesEnd = source->changes.data() + source->changes.size();
  }
  auto ends = [](char c) { return c == '\0' || c == '\n' || c == '\r'; };
  // The line ends at the first null byte, line feed or carriage return from `offset` on.
  size_t end = buffer.size();
  size_t from = std::max(lineStart, offset);
  const Change *next = change;
  while (from < buffer.size()) {
    while (next != changesEnd && next->first < from)
      ++next;
    const size_t stop = next != changesEnd ? std::min<size_t>(next->first, buffer.size()) : buffer.size();
    size_t found = firstLineEnd(buffer.data(), from, stop);
    if (found < stop) {
      end = found;
      break;
    }
    if (stop == buffer.size())
      break;
    if (ends(next->second)) {
      end = stop;
      break;
    }
    from = stop + 1;
  }
  if (end - lineStart > maxLength)
    return false;
  line.assign(buffer.data() + lineStart, end - lineStart);
  for (uint32_t last = ~0u; change != changesEnd && change->first < end; ++change)
    if (change->first != last) {
      line[change->first - lineStart] = change->second;
      last = change->first;
    }
  return true;
}

size_t logicalLineEnd(llvm::StringRef text, size_t offset) {
  size_t i = offset;
  while (i < text.size()) {
    size_t nl = text.find('\n', i);
    if (nl == llvm::StringRef::npos)
      return text.size();
    size_t back = nl > 0 && text[nl - 1] == '\r' ? nl - 1 : nl;
    if (back == 0 || text[back - 1] != '\\')
      return nl;
    i = nl + 1;
  }
  return text.size();
}

} // namespace tarvex
