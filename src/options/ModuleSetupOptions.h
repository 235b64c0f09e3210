// Option groups of the context in force that set up each module's front end: include
// directories, file-name extensions and language versions. They are copied with the
// context, so option environments keep and restore them; a module takes them from the
// context in force when it starts.
#pragma once
#include <string>
#include <vector>

namespace tarvex {

/// Include directories: `-i`, then the late list (`--i` and the include variable), then ".".
struct IncludeOptions {
  bool includeVariableRead = false;
  std::string includeVariable = "INCLUDE";
  std::vector<std::string> includeDirectories;
  std::vector<std::string> lateIncludeDirectories;

  /// Refused (false) once the variable has been read.
  bool setIncludeVariable(const std::string &name);
  /// Reads the variable once, under the environment mutex; ';' separates directories.
  void loadIncludeVariable();
};

/// File-name extensions (without the leading '.').
struct FileExtensionOptions {
  std::vector<std::string> cppExtensions{"cpp", "cxx"};
  std::vector<std::string> lntExtensions{"lnt"};
  std::vector<std::string> searchExtensions{"lnt", "cpp", "cxx", "c"};

  /// Whether the name ends in '.' and a listed extension; letters compare without case
  /// only when `foldCase` (the flag ff).
  bool isCppFileName(const std::string &name, bool foldCase) const;
  bool hasIndirectFileExtension(const std::string &name, bool foldCase) const;
};

/// C version: 0 C89, 1 C90, 2 C99, 3 C11, 4 C17, 5 C23.
/// C++ version: 0 C++98, 1 C++03, 2 C++11, 3 C++14, 4 C++17, 5 C++20, 6 C++23, 7 C++26.
struct LanguageVersions {
  int c = 3;
  int cpp = 4;
};

} // namespace tarvex
