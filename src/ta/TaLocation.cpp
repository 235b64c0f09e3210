#include "ta/TaLocation.h"

#include "core/FileNames.h"
#include "core/Lint.h"
#include "core/ThreadState.h"

#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringMap.h"

#include <deque>
#include <mutex>

namespace tarvex::ta {

namespace {

/// The run's file names; index 0 stands for no file.
struct FileNameTable {
  std::mutex mutex;
  std::deque<std::string> names{""};
  llvm::StringMap<uint32_t> indexes;

  uint32_t indexOf(const std::string &name) {
    std::lock_guard<std::mutex> guard(mutex);
    // size() is read before the name is appended, so the index is the slot push_back fills; the
    // first name added gets 1, as the empty name holds 0.
    auto [it, inserted] = indexes.try_emplace(name, uint32_t(names.size()));
    if (inserted)
      names.push_back(name);
    return it->second;
  }
  std::string nameOf(uint32_t index) {
    std::string name;
    appendName(index, name);
    return name;
  }
  void appendName(uint32_t index, std::string &text) {
    std::lock_guard<std::mutex> guard(mutex);
    if (index < names.size())
      text += names[index];
  }
};

FileNameTable &fileNames() {
  static FileNameTable table;
  return table;
}

/// The file indexes of the module walked on this thread, by front-end file.
struct ModuleFiles {
  const clang::SourceManager *owner = nullptr;
  llvm::DenseMap<clang::FileID, uint32_t> indexes;
};
thread_local ModuleFiles moduleFiles;

} // namespace

TaLocation TaLocation::at(clang::SourceLocation loc, const clang::SourceManager &sm) {
  TaLocation result;
  result.moduleNumber = currentLint().moduleNumber;
  if (loc.isInvalid())
    return result;
  // The file and offset of the expansion give both the line and the file.
  const auto [file, offset] = sm.getDecomposedExpansionLoc(loc);
  result.line = sm.getLineNumber(file, offset);
  // File IDs have meaning only within their source manager, so a different one empties the cache.
  if (moduleFiles.owner != &sm) {
    moduleFiles.owner = &sm;
    moduleFiles.indexes.clear();
  }
  auto [it, inserted] = moduleFiles.indexes.try_emplace(file, 0);
  if (inserted) {
    clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(file);
    it->second = fileNames().indexOf(entry ? displayFileName(std::string(entry->getName())) : "<unknown>");
  }
  result.fileIndex = it->second;
  return result;
}

// Null locations are equivalent here whatever their module, though == compares that too. Files
// sort by when their names entered the table, not alphabetically.
bool TaLocation::operator<(const TaLocation &other) const {
  if (line == 0)
    return other.line != 0;
  if (other.line == 0)
    return false;
  if (moduleNumber != other.moduleNumber)
    return moduleNumber < other.moduleNumber;
  if (fileIndex != other.fileIndex)
    return fileIndex < other.fileIndex;
  return line < other.line;
}

std::string TaLocation::fileName() const { return isNull() ? std::string() : fileNames().nameOf(fileIndex); }

std::string locationText(const TaLocation &location) {
  char digits[16];
  char *end = digits + sizeof digits, *p = end;
  for (uint32_t line = location.line; p == end || line != 0; line /= 10)
    *--p = char('0' + line % 10);
  std::string text;
  text.reserve(64);
  text.append("line ").append(p, end).append(" of '");
  if (!location.isNull())
    fileNames().appendName(location.fileIndex, text);
  text += '\'';
  return text;
}

} // namespace tarvex::ta
