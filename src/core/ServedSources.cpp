#include "core/ServedSources.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace tarvex {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<const char *, std::shared_ptr<ServedSource>> sources;
  /// Whether `sources` holds any record, written under the lock: a look-up while no
  /// buffer is rewritten (the usual run) takes no lock.
  std::atomic<bool> any{false};
};

Registry &registry() {
  static Registry r;
  return r;
}

} // namespace

void registerServedSource(const char *served, std::shared_ptr<ServedSource> source) {
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.sources[served] = std::move(source);
  r.any.store(true);
}

void unregisterServedSource(const char *served) {
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.sources.erase(served);
  r.any.store(!r.sources.empty());
}

std::shared_ptr<const ServedSource> servedSource(const char *served) {
  Registry &r = registry();
  if (!r.any.load())
    return nullptr;
  std::lock_guard<std::mutex> guard(r.mutex);
  if (r.sources.empty())
    return nullptr;
  auto it = r.sources.find(served);
  return it == r.sources.end() ? nullptr : it->second;
}

llvm::StringRef originalSourceText(llvm::StringRef buffer) {
  std::shared_ptr<const ServedSource> source = servedSource(buffer.data());
  if (!source || source->original.size() != buffer.size())
    return buffer;
  // The record lives as long as the served buffer, which the caller holds.
  return source->original;
}

void releaseOriginalText(llvm::StringRef buffer) {
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  if (auto it = r.sources.find(buffer.data()); it != r.sources.end())
    std::string().swap(it->second->original);
}

std::optional<std::string> originalSourceLine(llvm::StringRef buffer, size_t lineStart, size_t offset,
                                              size_t maxLength) {
  std::shared_ptr<const ServedSource> source = servedSource(buffer.data());
  if (source && source->original.size() == buffer.size()) {
    buffer = source->original;
    source = nullptr;
  } else if (source && source->changes.empty()) {
    source = nullptr;
  }
  // The served bytes, each changed one given back from the record as the scan passes it.
  auto change = source ? std::lower_bound(source->changes.begin(), source->changes.end(),
                                          std::make_pair(uint32_t(lineStart), '\0'),
                                          [](const auto &a, const auto &b) { return a.first < b.first; })
                       : std::vector<std::pair<uint32_t, char>>::const_iterator();
  auto byteAt = [&](size_t i) {
    if (source) {
      while (change != source->changes.end() && change->first < i)
        ++change;
      if (change != source->changes.end() && change->first == i)
        return change->second;
    }
    return buffer[i];
  };
  std::string line;
  for (size_t i = lineStart; i < buffer.size(); ++i) {
    char c = byteAt(i);
    if (i >= offset && (c == '\0' || c == '\n' || c == '\r'))
      break;
    if (line.size() == maxLength)
      return std::nullopt;
    line.push_back(c);
  }
  return line;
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
