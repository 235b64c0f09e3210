/*
 * Keeps the two precompiled file names in step with the header name by deriving both whenever the
 * header is set, so that a later lookup just picks a stored string.
 */
#include "options/PrecompiledHeaderSettings.h"

namespace tarvex {

std::string precompiledHeaderStem(const std::string &header) {
  // Only the last component's extension: "../inc/hdr" keeps its directory dots and
  // "cfg.d/all" its directory name.
  size_t slash = header.find_last_of("/\\");
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = header.rfind('.');
  // In "cfg.d/all" the dot is at 3 and the last component starts at 6, so the name is returned
  // whole.
  if (dot == std::string::npos || dot < start)
    return header;
  return header.substr(0, dot);
}

void PrecompiledHeaderSettings::setHeader(const std::string &header, const std::string &option,
                                          const UniversalLocation &location) {
  headerName = header;
  optionName = option;
  optionLocation = location;
  // Without this exit an empty header would get the names ".lcph" and ".lpph" instead of empty
  // ones.
  if (header.empty()) {
    cFile.clear();
    cppFile.clear();
    return;
  }
  std::string stem = precompiledHeaderStem(header);
  cFile = stem + ".lcph";
  cppFile = stem + ".lpph";
}

void PrecompiledHeaderSettings::clear(const UniversalLocation &location) {
  headerName.clear();
  optionName.clear();
  cFile.clear();
  cppFile.clear();
  optionLocation = location;
}

} // namespace tarvex
