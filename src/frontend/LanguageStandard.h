// The C and C++ versions named by -std and -A.
#pragma once
#include <string>

namespace tarvex {

struct LanguageVersions;

/// Applies one argument of -std (`strict`) or -A to `versions`; returns the detail of
/// the refusal ("" when accepted). Only one of the two versions changes.
std::string parseLanguageStandard(const std::string &argument, bool strict, bool debugMode,
                                  LanguageVersions &versions);

} // namespace tarvex
