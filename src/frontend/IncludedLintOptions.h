// The lint comments of an included header reach the text after the #include that names
// it: the served-text options (directive words, reserved words, sizeof values) that the
// header and the headers it includes apply, found by reading them ahead of the front end.
#pragma once
#include "frontend/SourceRewriting.h"

namespace tarvex {

/// The served-text options that the header `name`, included from the file `includer`,
/// brings with it; null when it brings none or cannot be found. Headers are found as the
/// front end finds them (a quoted name first beside the includer, then the include
/// directories of the context in force) and each is read once per thread; where a name
/// leads is looked up once for all threads.
const std::vector<ServedTextOption> *optionsOfIncludedHeader(const std::string &includer, llvm::StringRef name,
                                                             bool angled, const SourceRewriteTables &tables);

/// Whether a lint comment ("/*lint" or "//lint") may stand in the text of the header at
/// `path` or of a header it may include (found as above, in the context in force): when it does not, the header brings nothing.
/// The answers depend only on the files and the include directories: the threads share
/// them.
bool headerMayHoldLintComments(const std::string &path);

/// Whether `text` may hold a lint comment: "/*lint" or "//lint" stands in it.
bool holdsLintComment(llvm::StringRef text);

/// The directories headers are looked for in, in the context in force, in order ("."
/// last): with the includer's own directory, what the answers above depend on.
std::vector<std::string> headerSearchDirectories();

} // namespace tarvex
