// The runs over the arguments: first run, wrap-up run and extra passes.
#pragma once
#include "core/RunServices.h"
#include <string>
#include <vector>

namespace tarvex {

class Lint;

inline std::string bannerText() { return versionBanner(); }
void printBanner(const std::vector<std::string> &arguments);
void startRun(Lint &lint, const std::vector<std::string> &arguments, bool wrapUp);
void processLintEnvironmentVariable(Lint &lint);
void processCommandLine(Lint &lint, const std::vector<std::string> &arguments);

/// The program entry after the process is prepared; never returns.
[[noreturn]] void runLint(int argc, char **argv);

} // namespace tarvex
