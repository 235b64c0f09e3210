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

/// What the served text of a file depends on, as a file is opened: the file's text (by
/// its size and a 128-bit hash), the tables and the directories its #include names are
/// looked for in (the headers' lint comments can change the tables after an #include).
/// It refers to the tables and directories; a remembered key holds copies.
struct UnchangedTextProbe {
  UnchangedTextProbe(llvm::StringRef text, const SourceRewriteTables &tables,
                     const std::vector<std::string> &directories);

  size_t size;
  uint64_t hashLow, hashHigh;
  const SourceRewriteTables &tables;
  const std::vector<std::string> &directories;
};

/// Whether the file at `path` was served its own text for `probe` before, in any module
/// of the run (the threads share the answers).
bool servedUnchangedBefore(const std::string &path, const UnchangedTextProbe &probe);

/// Remembers that the file at `path` was served its own text for `probe`, its includes
/// bringing no options.
void rememberServedUnchanged(const std::string &path, const UnchangedTextProbe &probe);

} // namespace tarvex
