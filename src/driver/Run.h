// The runs over the arguments: first run, wrap-up run and extra passes.
#pragma once
#include <string>
#include <vector>

namespace tarvex {

class Lint;

/// 0 in the first run, 1 in the wrap-up run, 2, 3, ... in the extra passes.
int &passCounter();
/// The command-line words after the program name, kept for every run.
std::vector<std::string> &argumentList();

std::string versionBanner();
inline std::string bannerText() { return versionBanner(); }
void printBanner(const std::vector<std::string> &arguments);
void startRun(Lint &lint, const std::vector<std::string> &arguments, bool wrapUp);
void processLintEnvironmentVariable(Lint &lint);
void processCommandLine(Lint &lint, const std::vector<std::string> &arguments);

/// The program entry after the process is prepared; never returns.
[[noreturn]] void runLint(int argc, char **argv);

} // namespace tarvex
