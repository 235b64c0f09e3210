// Unit tests that need files on disk: a file written under a scratch directory.
#pragma once
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvex::test_support {

/// Writes `text` to `name` under `dir` (directories made as needed); returns its path.
inline std::string writeScratchFile(llvm::StringRef dir, const std::string &name, const std::string &text) {
  llvm::SmallString<128> path(dir);
  llvm::sys::path::append(path, name);
  llvm::sys::fs::create_directories(llvm::sys::path::parent_path(path));
  std::error_code ec;
  llvm::raw_fd_ostream os(path, ec);
  EXPECT_FALSE(ec);
  os << text;
  return std::string(path);
}

} // namespace tarvex::test_support
