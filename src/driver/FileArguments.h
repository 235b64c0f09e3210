// Words that name files: option files run in place, modules start worker threads.
#pragma once
#include "core/RunServices.h"

#include <string>
#include <vector>

namespace tarvex {

class Lint;

/// Turns a file word into files (quotes, wild cards, default extensions) and runs each:
/// option files in place, modules in worker threads. Reports 305, 307 and 599 when the
/// word names nothing.
void processFileArgument(const std::string &word, int mode);

/// The file names a word stands for after quote removal and the default-extension search.
std::vector<std::string> fileArgumentNames(const std::string &word, std::string &name);

} // namespace tarvex
