#include "frontend/UnchangedTexts.h"

#include "llvm/Support/xxhash.h"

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

struct UnchangedTexts {
  std::mutex mutex;
  /// By path, the keys it was served unchanged for (mostly one).
  std::map<std::string, std::vector<UnchangedTextKey>, std::less<>> byPath;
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

} // namespace

bool servedUnchangedBefore(const std::string &path, const UnchangedTextProbe &probe) {
  UnchangedTexts &texts = unchangedTexts();
  std::lock_guard<std::mutex> lock(texts.mutex);
  auto it = texts.byPath.find(path);
  return it != texts.byPath.end() && knownIn(it->second, probe);
}

void rememberServedUnchanged(const std::string &path, const UnchangedTextProbe &probe) {
  UnchangedTexts &texts = unchangedTexts();
  std::lock_guard<std::mutex> lock(texts.mutex);
  std::vector<UnchangedTextKey> &keys = texts.byPath[path];
  if (!knownIn(keys, probe))
    keys.emplace_back(probe);
}

} // namespace tarvex
