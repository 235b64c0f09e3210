// The entry point every fuzz target defines, and the bounds on what it hands on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace tarvex::fuzz {

/// Option arguments are short; longer inputs only slow the search down.
constexpr size_t kMaxInput = 4096;

inline std::string inputText(const uint8_t *data, size_t size) {
  return std::string(reinterpret_cast<const char *>(data), size < kMaxInput ? size : kMaxInput);
}

} // namespace tarvex::fuzz
