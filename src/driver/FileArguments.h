// Words that name files: option files run in place, modules start worker threads.
#pragma once
#include "driver/UniversalLocation.h"

#include <string>
#include <vector>

namespace tarvex {

class Lint;

/// Modes of a file word.
enum FileArgumentMode : int {
  FileArgumentOrdinary = 0,       // a word of option text
  FileArgumentOptionFile = 1,     // read every file as an option file (-indirect, -subfile)
  FileArgumentModuleInterface = 2 // build the module as a module interface unit
};

/// Turns a file word into files (quotes, wild cards, default extensions) and runs each:
/// option files in place, modules in worker threads. Reports 305, 307 and 599 when the
/// word names nothing.
void processFileArgument(Lint &lint, const std::string &word, int mode,
                         const std::string &interfaceName, const UniversalLocation &location);
void processFileArgument(const std::string &word, int mode);

/// The file names a word stands for after quote removal and the default-extension search.
std::vector<std::string> fileArgumentNames(const std::string &word, std::string &name);

/// Reads one option file; the option engine installs the reader.
using OptionFileReader = void (*)(Lint &lint, const std::string &fileName,
                                  const UniversalLocation &location);
void setOptionFileReader(OptionFileReader reader);

} // namespace tarvex
