// Positions that outlive a module's front end: module number, an index into the run's
// table of file names, and the line of the expansion location.
#pragma once
#include "clang/Basic/SourceLocation.h"

#include <cstdint>
#include <string>

namespace clang {
class SourceManager;
} // namespace clang

namespace tarvex::ta {

struct TaLocation {
  uint32_t moduleNumber = 0;
  uint32_t fileIndex = 0;
  uint32_t line = 0;

  /// The location of `loc` (its expansion) in the module walked on this thread.
  static TaLocation at(clang::SourceLocation loc, const clang::SourceManager &sm);
  bool isNull() const { return line == 0; }
  bool operator==(const TaLocation &) const = default;
  /// Null locations first, then by module, file and line.
  bool operator<(const TaLocation &other) const;
  /// The file's name; empty for a null location.
  std::string fileName() const;
};

/// "line 12 of 'src/a.c'".
std::string locationText(const TaLocation &location);

} // namespace tarvex::ta
