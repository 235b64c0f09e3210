/*
 * Turns size and alignment option words into numbers and carries those onto a clang TargetInfo.
 * One table ties each option suffix to its size member and alignment member; parsing, default
 * filling and printing all go through it, so they agree on the codes. Option words are stored
 * first, alignments still at 0 can then be derived from the sizes, and the apply functions turn
 * char units into the bit widths and integer types clang reads. The consistency check only reports
 * and changes nothing.
 */
#include "frontend/SizeOptions.h"

#include "clang/Basic/TargetInfo.h"
#include "llvm/ADT/APFloat.h"

#include <cstdlib>

namespace tarvex {

namespace {

// The row order is also the line order of both printed sections. Suffixes are compared whole, so
// "p" does not catch "pN". Code that uses the alignment member must test it for null first,
// because of the "b" row.
constexpr ScalarOptionRow kRows[] = {
    {"b", &SizeOptions::sb, nullptr},
    {"bo", &SizeOptions::sbo, &AlignmentOptions::abo},
    {"c", &SizeOptions::sc, &AlignmentOptions::ac},
    {"lc", &SizeOptions::slc, &AlignmentOptions::alc},
    {"s", &SizeOptions::ss, &AlignmentOptions::as},
    {"i", &SizeOptions::si, &AlignmentOptions::ai},
    {"l", &SizeOptions::sl, &AlignmentOptions::al},
    {"ll", &SizeOptions::sll, &AlignmentOptions::all},
    {"f", &SizeOptions::sf, &AlignmentOptions::af},
    {"d", &SizeOptions::sd, &AlignmentOptions::ad},
    {"ld", &SizeOptions::sld, &AlignmentOptions::ald},
    {"p", &SizeOptions::sp, &AlignmentOptions::ap},
    {"pN", &SizeOptions::spN, &AlignmentOptions::apN},
    {"pF", &SizeOptions::spF, &AlignmentOptions::apF},
    {"pD", &SizeOptions::spD, &AlignmentOptions::apD},
    {"pP", &SizeOptions::spP, &AlignmentOptions::apP},
    {"pFD", &SizeOptions::spFD, &AlignmentOptions::apFD},
    {"pFP", &SizeOptions::spFP, &AlignmentOptions::apFP},
    {"pND", &SizeOptions::spND, &AlignmentOptions::apND},
    {"pNP", &SizeOptions::spNP, &AlignmentOptions::apNP},
    {"mp", &SizeOptions::smp, &AlignmentOptions::amp},
    {"mpD", &SizeOptions::smpD, &AlignmentOptions::ampD},
    {"mpP", &SizeOptions::smpP, &AlignmentOptions::ampP},
    {"mpFP", &SizeOptions::smpFP, &AlignmentOptions::ampFP},
    {"mpNP", &SizeOptions::smpNP, &AlignmentOptions::ampNP},
    {"w", &SizeOptions::sw, &AlignmentOptions::aw},
};

/// Reaches the protected integer-type members of clang's target description: a pointer
/// to member taken through a derived class applies to every TargetInfo.
struct TargetTypeAccess : clang::TargetInfo {
  using IntType = clang::TargetInfo::IntType;
  static constexpr IntType clang::TransferrableTargetInfo::*sizeType = &TargetTypeAccess::SizeType;
  static constexpr IntType clang::TransferrableTargetInfo::*ptrDiffType = &TargetTypeAccess::PtrDiffType;
  static constexpr IntType clang::TransferrableTargetInfo::*intMaxType = &TargetTypeAccess::IntMaxType;
  static constexpr IntType clang::TransferrableTargetInfo::*intPtrType = &TargetTypeAccess::IntPtrType;
  static constexpr IntType clang::TransferrableTargetInfo::*wcharType = &TargetTypeAccess::WCharType;
  static constexpr IntType clang::TransferrableTargetInfo::*wintType = &TargetTypeAccess::WIntType;
  static constexpr IntType clang::TransferrableTargetInfo::*int64Type = &TargetTypeAccess::Int64Type;
};

// Brings a bit count into 8 to 128, so the narrowing cast cannot wrap: 0 gives 8, 32 stays 32, 256
// gives 128. The parameter is 64 bits wide so that a large product arrives whole.
unsigned char clampWidth(int64_t bits) {
  if (bits <= 0)
    return 8;
  return bits > 128 ? 128 : static_cast<unsigned char>(bits);
}

const llvm::fltSemantics *floatFormatForWidth(unsigned width) {
  switch (width) {
  case 16:
    return &llvm::APFloat::IEEEhalf();
  case 32:
    return &llvm::APFloat::IEEEsingle();
  case 64:
    return &llvm::APFloat::IEEEdouble();
  // An x87 extended value has 80 bits; a 12-byte long double holds the same value with padding, so
  // 96 shares its format.
  case 80:
  case 96:
    return &llvm::APFloat::x87DoubleExtended();
  case 128:
    return &llvm::APFloat::IEEEquad();
  default:
    // A width with no format of its own takes the next smaller one, with half as the floor: 24
    // gives half, 48 single, 112 double.
    return width < 32 ? &llvm::APFloat::IEEEhalf()
                      : width < 64 ? &llvm::APFloat::IEEEsingle() : &llvm::APFloat::IEEEdouble();
  }
}

/// The integer type of the given width, preferring int, then long, long long, short.
clang::TargetInfo::IntType typeOfWidth(const clang::TargetInfo &t, unsigned width, bool isSigned,
                                       clang::TargetInfo::IntType fallback) {
  using TI = clang::TargetInfo;
  // The comparison uses the widths the target holds at this moment, so the caller must have
  // written them already. With int and long both at 32 bits, a width of 32 gives int.
  if (t.getIntWidth() == width)
    return isSigned ? TI::SignedInt : TI::UnsignedInt;
  if (t.getLongWidth() == width)
    return isSigned ? TI::SignedLong : TI::UnsignedLong;
  if (t.getLongLongWidth() == width)
    return isSigned ? TI::SignedLongLong : TI::UnsignedLongLong;
  if (t.getShortWidth() == width)
    return isSigned ? TI::SignedShort : TI::UnsignedShort;
  if (t.getCharWidth() == width)
    return isSigned ? TI::SignedChar : TI::UnsignedChar;
  // Reached when no type has the width, for example 48 bits from a 6-byte pointer.
  return fallback;
}

} // namespace

const ScalarOptionRow *scalarOptionRows(size_t &count) {
  count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

void defaultAlignmentsFromSizes(AlignmentOptions &alignments, const SizeOptions &sizes) {
  for (const ScalarOptionRow &row : kRows) {
    // An alignment that is already set wins over the derived one.
    if (!row.alignment || alignments.*row.alignment != 0)
      continue;
    int32_t size = sizes.*row.size;
    // A size of 6 gives 2, 8 gives 8, and 0 leaves the alignment unset.
    alignments.*row.alignment = size & -size;
  }
}

// The order matters: the widths are written first, because the choice of intmax_t, intptr_t,
// wchar_t and wint_t below reads them back from the target. Char and short get no width here; the
// comparisons use what the target reports for them.
void applySizeOptions(const SizeOptions &sizes, clang::TargetInfo &target) {
  using TI = clang::TargetInfo;
  // Bits in one size unit: with the defaults 8 * 1 = 8, so an int of 4 units becomes 32 bits. The
  // cast keeps this and the later products in 64-bit arithmetic.
  const int64_t w = int64_t(sizes.sb) * sizes.sc;
  target.BoolWidth = clampWidth(w * sizes.sbo);
  target.IntWidth = clampWidth(w * sizes.si);
  target.LongWidth = clampWidth(w * sizes.sl);
  target.LongLongWidth = clampWidth(w * sizes.sll);
  // A floating type whose width the options leave as the target has it keeps the target's
  // own format: x86-64's 16-byte long double is the x87 extended format, not IEEE quad.
  auto setFloating = [&](unsigned char &width, const llvm::fltSemantics *&format, int32_t size) {
    unsigned char bits = clampWidth(w * size);
    if (bits != width)
      format = floatFormatForWidth(bits);
    // Stored only after the test above, which needs the target's previous width. A long double
    // going from 128 to 64 bits thus changes to IEEE double.
    width = bits;
  };
  setFloating(target.FloatWidth, target.FloatFormat, sizes.sf);
  setFloating(target.DoubleWidth, target.DoubleFormat, sizes.sd);
  setFloating(target.LongDoubleWidth, target.LongDoubleFormat, sizes.sld);
  // Only the plain "p" size reaches the target; the other pointer sizes are not read here.
  target.PointerWidth = clampWidth(w * sizes.sp);

  // intmax_t: long long when it is at least as wide as char, short, int and long;
  // otherwise the widest of these, preferring long, then int, short, char.
  unsigned widest = std::max({target.getCharWidth(), target.getShortWidth(),
                              target.getIntWidth(), target.getLongWidth()});
  TI::IntType intMax;
  // With int and long at 32 and long long at 64, this picks long long. With long at 64 and long
  // long at 32, the widest is 64 and long is chosen.
  if (target.getLongLongWidth() >= widest)
    intMax = TI::SignedLongLong;
  else if (target.getLongWidth() == widest)
    intMax = TI::SignedLong;
  else if (target.getIntWidth() == widest)
    intMax = TI::SignedInt;
  else if (target.getShortWidth() == widest)
    intMax = TI::SignedShort;
  else
    intMax = TI::SignedChar;
  target.*TargetTypeAccess::intMaxType = intMax;
  target.*TargetTypeAccess::intPtrType =
      typeOfWidth(target, target.PointerWidth, true, TI::SignedLongLong);
  target.*TargetTypeAccess::int64Type = typeOfWidth(target, 64, true, TI::SignedLongLong);
  // wchar_t follows -sw through the integer type of that width.
  unsigned wcharWidth = clampWidth(w * sizes.sw);
  // Short is tested first because it gives an unsigned type, where typeOfWidth would give a signed
  // one: size 2 becomes unsigned short, size 4 signed int. If nothing fits, the target keeps its
  // wchar_t.
  target.*TargetTypeAccess::wcharType =
      wcharWidth == target.getShortWidth()
          ? TI::UnsignedShort
          : typeOfWidth(target, wcharWidth, true, target.*TargetTypeAccess::wcharType);
  // Never narrower than int: a 16-bit wchar_t beside a 32-bit int gives unsigned int.
  target.*TargetTypeAccess::wintType =
      typeOfWidth(target, std::max(wcharWidth, target.getIntWidth()), false, TI::UnsignedInt);
  target.setMaxAtomicWidth();
}

// An alignment of 0 would come out as 8 bits through clampWidth, so unset ones should be filled
// from the sizes beforehand. An alignment of 4 with 8 bits per char becomes 32.
void applyAlignmentOptions(const AlignmentOptions &a, clang::TargetInfo &target,
                           unsigned bitsPerChar) {
  auto bits = [&](int32_t align) { return clampWidth(int64_t(align) * bitsPerChar); };
  target.BoolAlign = bits(a.abo);
  target.IntAlign = bits(a.ai);
  target.LongAlign = bits(a.al);
  target.LongLongAlign = bits(a.all);
  target.FloatAlign = bits(a.af);
  target.DoubleAlign = bits(a.ad);
  target.LongDoubleAlign = bits(a.ald);
  target.PointerAlign = bits(a.ap);
}

// Chooses types, not widths, so their width follows the sizes applied to the target. The default
// flags give unsigned int and int; zu has no effect on ptrdiff_t.
void applyTargetTypeFlags(const TargetTypeFlags &flags, clang::TargetInfo &target) {
  using TI = clang::TargetInfo;
  bool isUnsigned = flags.zu > 0;
  TI::IntType size = flags.zl >= 2   ? (isUnsigned ? TI::UnsignedLongLong : TI::SignedLongLong)
                     : flags.zl == 1 ? (isUnsigned ? TI::UnsignedLong : TI::SignedLong)
                                     : (isUnsigned ? TI::UnsignedInt : TI::SignedInt);
  target.*TargetTypeAccess::sizeType = size;
  target.*TargetTypeAccess::ptrDiffType =
      flags.dl >= 2 ? TI::SignedLongLong : flags.dl == 1 ? TI::SignedLong : TI::SignedInt;
}

// The chain stops at the first contradiction, so its order decides which one is reported. The
// first three tests report bits, the rest char units: int 8 with long 4 and pointer 4 reports
// "int" 8 against "long" 4.
SizeInconsistency checkSizeConsistency(const SizeOptions &s) {
  SizeInconsistency r;
  auto report = [&](const char *a, int64_t as, const char *b, int64_t bs) {
    r = {true, a, as, b, bs};
  };
  const int64_t b = int64_t(s.sb) * s.sc;
  const int64_t pointer = b * s.sp;
  if (b * s.si >= 65)
    report("int", b * s.si, "INT_MAX_BITS", 64);
  else if (pointer != b * s.si && pointer != b * s.ss && pointer != b * s.sl && pointer != b * s.sll)
    report("pointer", pointer, "no integer", pointer);
  else if (b * s.sw > b * s.sll)
    report("wchar_t", b * s.sw, "long long", b * s.sll);
  else if (s.ss > s.si)
    report("short", s.ss, "int", s.si);
  else if (s.si > s.sl)
    report("int", s.si, "long", s.sl);
  else if (s.sl > s.sll)
    report("long", s.sl, "longLong", s.sll);
  else if (s.sf > s.sd)
    report("float", s.sf, "double", s.sd);
  else if (s.sd > s.sld)
    report("double", s.sd, "longDouble", s.sld);
  return r;
}

std::string applyScalarOption(const std::string &word, SizeOptions &sizes,
                              AlignmentOptions &alignments) {
  const bool isSize = word.compare(0, 2, "-s") == 0;
  // The code is everything between the option name and the first digit; the number
  // starts at that digit and anything after it is ignored (-si4x sets 4).
  size_t digits = word.find_first_of("0123456789", 2);
  // Also catches words shorter than two characters, so the substr below starts within the word.
  if (digits == std::string::npos)
    return isSize ? "no valid size provided" : "no valid alignment provided";
  // "-spFP8" splits into the code "pFP" and the number 8.
  const std::string code = word.substr(2, digits - 2);
  const long number = strtol(word.c_str() + digits, nullptr, 10);
  const ScalarOptionRow *row = nullptr;
  for (const ScalarOptionRow &r : kRows)
    if (code == r.suffix)
      row = &r;
  if (!isSize) {
    const int32_t value = int32_t(number);
    if (value == 0)
      return "alignment may not be 0";
    // "-ab8" ends here: its row exists but has no alignment member.
    if (!row || !row->alignment)
      return "unrecognized align option";
    alignments.*row->alignment = value;
    return std::string();
  }
  // The range checks come before the code is known: an unknown code with a value out of
  // range gets the range message.
  const uint32_t value = uint32_t(number);
  static const char *const kPointerCodes[] = {"p",   "pN",  "pF",  "pD", "pP",  "pFD", "pFP",
                                              "pND", "pNP", "mp",  "mpD", "mpP", "mpFP", "mpNP"};
  // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4 and is
  // refused. Zero would pass that test, so it is checked apart. A value of 32 passes here but
  // fails the range check below.
  for (const char *pointer : kPointerCodes)
    if (code == pointer && (value == 0 || (value & (value - 1)) != 0))
      return "size of pointer must be a power of 2";
  if (code == "b") {
    if (value != 8 && value != 16 && value != 32)
      return "size of byte must be 8, 16, or 32 bits";
  } else if (value < 1 || value > 16) {
    return "size must be between 1 and 16";
  }
  if (!row)
    return "unrecognized size option";
  // Every refusal returns before this, so a refused word leaves the sizes as they were.
  sizes.*row->size = int32_t(value);
  return std::string();
}

std::string printSizeOptions(const SizeOptions &sizes) {
  std::string out = "/* Size Options */\n";
  for (const ScalarOptionRow &row : kRows)
    out += "-s" + std::string(row.suffix) + std::to_string(sizes.*row.size) + "\n";
  return out;
}

// Unset alignments are left out, so the section may be the heading alone.
std::string printAlignmentOptions(const AlignmentOptions &alignments) {
  std::string out = "/* Alignment Options */\n";
  for (const ScalarOptionRow &row : kRows)
    if (row.alignment && alignments.*row.alignment != 0)
      out += "-a" + std::string(row.suffix) + std::to_string(alignments.*row.alignment) + "\n";
  return out;
}

} // namespace tarvex
