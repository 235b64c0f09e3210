// The C and C++ versions named by -std and -A.
#pragma once
#include <string>

namespace clang {
class CompilerInstance;
}

namespace tarvex {

struct LanguageVersions;

/// Applies one argument of -std (`strict`) or -A to `versions`; returns the detail of
/// the refusal ("" when accepted). Only one of the two versions changes.
std::string parseLanguageStandard(const std::string &argument, bool strict, bool debugMode,
                                  LanguageVersions &versions);

/// Applies the C or C++ version in force and the language flags to the language options
/// of a new compiler instance (before its syntax tree exists; later calls do nothing).
void applyLanguageStandard(clang::CompilerInstance &ci);

} // namespace tarvex
