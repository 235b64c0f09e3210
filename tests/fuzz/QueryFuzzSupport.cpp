// What the query-language fuzz program needs of the core layer: an internal error ends
// the input with a trap that the fuzzing engine reports; the catalogue's dispatch, which
// stands on the rest of the system, is not there (the program installs builtins of its own).
#include "core/InternalError.h"
#include "queries/BuiltinFunctions.h"

#include <cstdio>

namespace tarvex {

uint32_t internalErrorCode(std::string_view path, unsigned line) {
  std::fprintf(stderr, "internal error at %.*s:%u\n", int(path.size()), path.data(), line);
  return line;
}

void reportInternalError(uint32_t) { __builtin_trap(); }

QueryValue dispatchBuiltinFunction(uint32_t, QueryEvalContext &, const std::vector<QueryValue> &) {
  return QueryValue::none();
}

} // namespace tarvex
