// Settings that steer module runs: thread limit, passes, unit check, sizes, include
// directories, macro options, language versions, auto-included headers.
//
// Each thread has its own copy: a module thread receives its parent's when it starts,
// and the main thread resets it before the wrap-up run and every extra pass.
#pragma once
#include "frontend/MacroOptions.h"
#include "frontend/SizeOptions.h"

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

  bool isCppFileName(const std::string &name) const;
  bool hasIndirectFileExtension(const std::string &name) const;
};

/// C version: 0 C89, 1 C90, 2 C99, 3 C11, 4 C17, 5 C23.
/// C++ version: 0 C++98, 1 C++03, 2 C++11, 3 C++14, 4 C++17, 5 C++20, 6 C++23, 7 C++26.
struct LanguageVersions {
  int c = 3;
  int cpp = 4;
};

struct RunConfig {
  // Run-wide switches.
  int maxThreads = 1;
  bool maxThreadsGiven = false;
  bool unitCheck = false;
  int unitCheckDepth = 0;
  int optionFileDepth = 0;
  int subFileMode = 0;
  bool insideModule = false;
  int passes = 1;
  std::string targetTriple = "lint-ostrel-LintOS-LintEnv";
  bool secure = false;
  int modulesTrace = 0;
  /// Set in the copy of a thread that builds a module interface: the interface name.
  std::string moduleInterfaceRequest;

  // Compiler set-up.
  SizeOptions sizes;
  AlignmentOptions alignments;
  TargetTypeFlags typeFlags;
  IncludeOptions includes;
  FileExtensionOptions extensions;
  LanguageVersions language;
  std::vector<std::string> headers;
  std::vector<LintMacroDefinition> macroDefinitions;
};

/// The calling thread's settings (default-constructed in a new thread).
RunConfig &runConfig();

} // namespace tarvex
