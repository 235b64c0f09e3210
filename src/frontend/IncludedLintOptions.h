// The lint comments of an included header reach the text after the #include that names
// it: the served-text options (directive words, reserved words, sizeof values) that the
// header and the headers it includes apply, found by reading them ahead of the front end.
#pragma once
#include "frontend/SourceRewriting.h"

namespace tarvex {

/// The served-text options that the header `name`, included from the file `includer`,
/// brings with it; null when it brings none or cannot be found. Headers are found as the
/// front end finds them (a quoted name first beside the includer, then the include
/// directories of the context in force) and each is read once per thread.
const std::vector<ServedTextOption> *optionsOfIncludedHeader(const std::string &includer, llvm::StringRef name,
                                                             bool angled, const SourceRewriteTables &tables);

} // namespace tarvex
