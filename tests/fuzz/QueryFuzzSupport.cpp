// What the query-language fuzz program needs of the core layer: an internal error ends
// the input with a trap that the fuzzing engine reports.
#include "core/InternalError.h"

#include <cstdio>

namespace tarvex {

uint32_t internalErrorCode(std::string_view path, unsigned line) {
  std::fprintf(stderr, "internal error at %.*s:%u\n", int(path.size()), path.data(), line);
  return line;
}

void reportInternalError(uint32_t) { __builtin_trap(); }

} // namespace tarvex
