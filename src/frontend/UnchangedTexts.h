// The files whose served text was their own text, remembered for the modules after: a
// header that every module includes is rewritten once for each set of tables, not once
// for each module.
#pragma once
#include "frontend/SourceRewriting.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvex {

/// What the served text of a file depends on: the file's text (by its size and a 128-bit
/// hash), the tables and the directories its #include names are looked for in (the
/// headers' lint comments can change the tables after an #include).
struct UnchangedTextKey {
  UnchangedTextKey(llvm::StringRef text, const SourceRewriteTables &tables, std::vector<std::string> directories);
  bool operator==(const UnchangedTextKey &other) const;

  size_t size;
  uint64_t hashLow, hashHigh;
  PreprocessorWords words;
  std::map<std::string, int32_t> sizeofValues;
  std::map<std::string, DropMeaning> droppedWords;
  bool typeLibraryImports, nestedComments, cLanguage, atSignSpecifier;
  std::vector<std::string> directories;
};

/// Whether the file at `path` was served its own text for `key` before, in any module
/// of the run (the threads share the answers).
bool servedUnchangedBefore(const std::string &path, const UnchangedTextKey &key);

/// Remembers that the file at `path` was served its own text for `key`, its includes
/// bringing no options.
void rememberServedUnchanged(const std::string &path, UnchangedTextKey key);

} // namespace tarvex
