// -pch / +pch: the header whose precompiled form the modules load, and the two
// precompiled files made from it, one for C modules and one for C++ modules.
#pragma once
#include "core/UniversalLocation.h"

#include <string>

namespace tarvex {

struct PrecompiledHeaderSettings {
  std::string headerName;  // as given to the option
  std::string optionName;  // "-pch" or "+pch"; empty when none is set
  std::string cFile;       // the header's stem and ".lcph"
  std::string cppFile;     // the header's stem and ".lpph"
  UniversalLocation optionLocation;
  bool requested = false;  // a -pch or +pch has been given

  /// Takes `header` and derives the file names: the extension of the last path component
  /// is replaced (a name without one gets the extension appended).
  void setHeader(const std::string &header, const std::string &option, const UniversalLocation &location);
  /// -p after -pch: no precompiled header is used.
  void clear(const UniversalLocation &location);
  /// The precompiled file for a C++ or a C module; empty when no header is set.
  const std::string &fileName(bool cpp) const { return cpp ? cppFile : cFile; }
  /// "+pch": an existing precompiled file is built anew (once per run).
  bool forcesRebuild() const { return !optionName.empty() && optionName[0] == '+'; }
};

/// The header's name without the extension of its last path component.
std::string precompiledHeaderStem(const std::string &header);

} // namespace tarvex
