#include "frontend/UnchangedTexts.h"

#include "llvm/Support/xxhash.h"

#include <mutex>

namespace tarvex {

UnchangedTextKey::UnchangedTextKey(llvm::StringRef text, const SourceRewriteTables &tables,
                                   std::vector<std::string> directories)
    : size(text.size()), words(tables.words), sizeofValues(tables.sizeofValues),
      droppedWords(tables.droppedWords), typeLibraryImports(tables.typeLibraryImports),
      nestedComments(tables.nestedComments), cLanguage(tables.cLanguage), atSignSpecifier(tables.atSignSpecifier),
      directories(std::move(directories)) {
  const llvm::XXH128_hash_t hash = llvm::xxh3_128bits(llvm::ArrayRef(text.bytes_begin(), text.size()));
  hashLow = hash.low64;
  hashHigh = hash.high64;
}

bool UnchangedTextKey::operator==(const UnchangedTextKey &other) const {
  return size == other.size && hashLow == other.hashLow && hashHigh == other.hashHigh &&
         typeLibraryImports == other.typeLibraryImports && nestedComments == other.nestedComments &&
         cLanguage == other.cLanguage && atSignSpecifier == other.atSignSpecifier && words == other.words &&
         sizeofValues == other.sizeofValues && droppedWords == other.droppedWords &&
         directories == other.directories;
}

namespace {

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

} // namespace

bool servedUnchangedBefore(const std::string &path, const UnchangedTextKey &key) {
  UnchangedTexts &texts = unchangedTexts();
  std::lock_guard<std::mutex> lock(texts.mutex);
  auto it = texts.byPath.find(path);
  if (it == texts.byPath.end())
    return false;
  for (const UnchangedTextKey &known : it->second)
    if (known == key)
      return true;
  return false;
}

void rememberServedUnchanged(const std::string &path, UnchangedTextKey key) {
  UnchangedTexts &texts = unchangedTexts();
  std::lock_guard<std::mutex> lock(texts.mutex);
  std::vector<UnchangedTextKey> &keys = texts.byPath[path];
  for (const UnchangedTextKey &known : keys)
    if (known == key)
      return;
  keys.push_back(std::move(key));
}

} // namespace tarvex
