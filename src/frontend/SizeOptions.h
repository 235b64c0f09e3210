// Scalar sizes and alignments of the analysed target, and how they reach clang's target.
#pragma once
#include <cstdint>
#include <string>

namespace clang {
class TargetInfo;
}

namespace tarvex {

/// Sizes in units of char (`-sb` gives the bits of that unit). Field order is the order
/// of the options dump.
struct SizeOptions {
  int32_t sb = 8, sbo = 1, sc = 1, slc = 2, ss = 2, si = 4, sl = 4, sll = 8, sf = 4, sd = 8,
          sld = 8, sp = 4, spN = 4, spF = 6, spD = 4, spP = 4, spFD = 6, spFP = 6, spND = 4,
          spNP = 4, smp = 4, smpD = 4, smpP = 4, smpFP = 6, smpNP = 4, sw = 2;
};

/// Alignments in units of char; 0 means not set.
struct AlignmentOptions {
  int32_t abo = 0, ac = 0, alc = 0, as = 0, ai = 0, al = 0, all = 0, af = 0, ad = 0, ald = 0,
          ap = 0, apN = 0, apF = 0, apD = 0, apP = 0, apFD = 0, apFP = 0, apND = 0, apNP = 0,
          amp = 0, ampD = 0, ampP = 0, ampFP = 0, ampNP = 0, aw = 0;
};

/// One row of the size/alignment table: option suffix after "-s"/"-a", and the members.
struct ScalarOptionRow {
  const char *suffix;
  int32_t SizeOptions::*size;
  int32_t AlignmentOptions::*alignment; // null for "b" (bits in a byte)
};
/// Rows in table order; `count` receives their number.
const ScalarOptionRow *scalarOptionRows(size_t &count);

/// Fills every alignment that is 0 with the lowest set bit of the matching size.
void defaultAlignmentsFromSizes(AlignmentOptions &alignments, const SizeOptions &sizes);

/// Integer-type choices of the target from the flags zl, zu and dl.
struct TargetTypeFlags {
  int zl = 0; // sizeof is long (1) or long long (2 and more)
  int zu = 1; // sizeof is unsigned
  int dl = 0; // ptrdiff_t is long (1) or long long (2 and more)
};

/// Writes sizes, alignments and the size_t / ptrdiff_t / intmax_t types into a target.
/// Widths that do not fit clang's 8-bit width fields are clamped to 128 bits.
void applySizeOptions(const SizeOptions &sizes, clang::TargetInfo &target);
void applyAlignmentOptions(const AlignmentOptions &alignments, clang::TargetInfo &target,
                           unsigned bitsPerChar);
void applyTargetTypeFlags(const TargetTypeFlags &flags, clang::TargetInfo &target);

/// The first contradiction among the sizes, if any.
struct SizeInconsistency {
  bool found = false;
  std::string firstType;
  int64_t firstSize = 0;
  std::string secondType;
  int64_t secondSize = 0;
};
SizeInconsistency checkSizeConsistency(const SizeOptions &sizes);

/// Applies a word such as "-si2", "-sp8" or "-ai4" (the leading '-' included) and
/// answers the detail of message 72 when the word is refused (empty when stored).
std::string applyScalarOption(const std::string &word, SizeOptions &sizes,
                              AlignmentOptions &alignments);

/// The sections of the options dump: every size, and every alignment that is set.
std::string printSizeOptions(const SizeOptions &sizes);
std::string printAlignmentOptions(const AlignmentOptions &alignments);

} // namespace tarvex
