#include "frontend/UnchangedTexts.h"

#include "llvm/Support/xxhash.h"

#include <memory>
#include <mutex>

namespace tarvex {

UnchangedTextProbe::UnchangedTextProbe(llvm::StringRef text, const SourceRewriteTables &tables,
                                       const std::vector<std::string> &directories)
    : size(text.size()), tables(tables), directories(directories) {
  const llvm::XXH128_hash_t hash = llvm::xxh3_128bits(llvm::ArrayRef(text.bytes_begin(), text.size()));
  hashLow = hash.low64;
  hashHigh = hash.high64;
}

namespace {

/// A probe remembered: its tables and directories copied.
struct UnchangedTextKey {
  explicit UnchangedTextKey(const UnchangedTextProbe &p)
      : size(p.size), hashLow(p.hashLow), hashHigh(p.hashHigh), words(p.tables.words),
        sizeofValues(p.tables.sizeofValues), droppedWords(p.tables.droppedWords),
        typeLibraryImports(p.tables.typeLibraryImports), nestedComments(p.tables.nestedComments),
        cLanguage(p.tables.cLanguage), atSignSpecifier(p.tables.atSignSpecifier), directories(p.directories) {}

  bool matches(const UnchangedTextProbe &p) const {
    return size == p.size && hashLow == p.hashLow && hashHigh == p.hashHigh &&
           typeLibraryImports == p.tables.typeLibraryImports && nestedComments == p.tables.nestedComments &&
           cLanguage == p.tables.cLanguage && atSignSpecifier == p.tables.atSignSpecifier &&
           words == p.tables.words && sizeofValues == p.tables.sizeofValues &&
           droppedWords == p.tables.droppedWords && directories == p.directories;
  }

  size_t size;
  uint64_t hashLow, hashHigh;
  PreprocessorWords words;
  std::map<std::string, int32_t> sizeofValues;
  std::map<std::string, DropMeaning> droppedWords;
  bool typeLibraryImports, nestedComments, cLanguage, atSignSpecifier;
  std::vector<std::string> directories;
};

/// The keys a path was served unchanged for (mostly one). A list once kept is never
/// changed: a key remembered makes a new list.
using UnchangedTextKeys = std::shared_ptr<const std::vector<UnchangedTextKey>>;

struct UnchangedTexts {
  std::mutex mutex;
  std::map<std::string, UnchangedTextKeys, std::less<>> byPath;
};

/// Never destroyed: a module thread may still open files while the program's exit runs.
UnchangedTexts &unchangedTexts() {
  static auto *texts = new UnchangedTexts;
  return *texts;
}

bool knownIn(const std::vector<UnchangedTextKey> &keys, const UnchangedTextProbe &probe) {
  for (const UnchangedTextKey &known : keys)
    if (known.matches(probe))
      return true;
  return false;
}

/// The keys of `path` kept so far (null for none).
UnchangedTextKeys keysOf(UnchangedTexts &texts, const std::string &path) {
  std::lock_guard<std::mutex> lock(texts.mutex);
  auto it = texts.byPath.find(path);
  return it == texts.byPath.end() ? nullptr : it->second;
}

} // namespace

// Every module thread asks as it opens each header, the threads that start together about
// the same headers: the keys, whose tables may be long, are compared with no lock held.
// Remembering, far rarer, makes the path's new list under the lock.
bool servedUnchangedBefore(const std::string &path, const UnchangedTextProbe &probe) {
  UnchangedTextKeys keys = keysOf(unchangedTexts(), path);
  return keys && knownIn(*keys, probe);
}

void rememberServedUnchanged(const std::string &path, const UnchangedTextProbe &probe) {
  UnchangedTexts &texts = unchangedTexts();
  std::lock_guard<std::mutex> lock(texts.mutex);
  UnchangedTextKeys &kept = texts.byPath[path];
  if (kept && knownIn(*kept, probe))
    return;
  auto more = kept ? std::make_shared<std::vector<UnchangedTextKey>>(*kept)
                   : std::make_shared<std::vector<UnchangedTextKey>>();
  more->emplace_back(probe);
  kept = std::move(more);
}

} // namespace tarvex
