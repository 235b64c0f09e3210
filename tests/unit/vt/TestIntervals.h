// Shorthands for building intervals in tests.
#pragma once
#include "vt/APSIntInterval.h"

#include "llvm/ADT/StringRef.h"

#include <string>

namespace tarvex::test {

/// A bound written in decimal ("-5", "4294967295") at a width and signedness.
inline llvm::APSInt bound(const std::string &text, unsigned width, bool isUnsigned) {
  // The text is parsed in base 10 at the given width, and the flag then says how the bits are
  // read: bound("-1", 8, true) is 255.
  return llvm::APSInt(llvm::APInt(width, llvm::StringRef(text), 10), isUnsigned);
}
inline APSIntInterval range(const std::string &lo, const std::string &hi, unsigned width,
                            bool isUnsigned) {
  return APSIntInterval(bound(lo, width, isUnsigned), bound(hi, width, isUnsigned));
}
// The limits travel as text, so a minus sign takes effect at the target width: sRange(-1, -1, 128)
// is -1 in 128 bits. Limits beyond 64 bits have to go to range as strings.
inline APSIntInterval sRange(int64_t lo, int64_t hi, unsigned width = 32) {
  return range(std::to_string(lo), std::to_string(hi), width, false);
}
inline APSIntInterval uRange(uint64_t lo, uint64_t hi, unsigned width = 32) {
  return range(std::to_string(lo), std::to_string(hi), width, true);
}
inline APSIntInterval sOne(int64_t v, unsigned width = 32) { return sRange(v, v, width); }
inline APSIntInterval uOne(uint64_t v, unsigned width = 32) { return uRange(v, v, width); }

} // namespace tarvex::test
