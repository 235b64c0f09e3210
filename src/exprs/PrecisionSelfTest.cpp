/*
 * Brute force supplies the reference result here: a partly known bit pattern is expanded into its
 * concrete members, an operation runs on every pair, and the bits on which all results agree are
 * the exact answer. Patterns come from text or from a base-3 index. That answer is either printed
 * for one typed operation or compared with the adder and subtractor over all 5-bit patterns. Work
 * doubles with each unknown bit, so typed patterns belong in `precisionTestRefusal` before
 * `parsePrecisionTest`, which checks neither characters nor the number of unknown bits.
 */
#include "exprs/PrecisionSelfTest.h"

#include "llvm/Support/raw_ostream.h"

namespace tarvex {

namespace {

/// The brute force enumerates 2^(unknown bits of both patterns) pairs.
constexpr unsigned kMaxUnknownBits = 20;

using Operation = std::optional<llvm::APInt> (*)(const llvm::APInt &, const llvm::APInt &);

// APInt arithmetic wraps at the operand width: in 5 bits, 31 + 1 gives 0.
std::optional<llvm::APInt> add(const llvm::APInt &a, const llvm::APInt &b) { return a + b; }
std::optional<llvm::APInt> subtract(const llvm::APInt &a, const llvm::APInt &b) { return a - b; }
std::optional<llvm::APInt> multiply(const llvm::APInt &a, const llvm::APInt &b) { return a * b; }
// Rounds toward zero, and the one overflowing case wraps: in 5 bits, -16 / -1 gives -16 again.
std::optional<llvm::APInt> signedDivide(const llvm::APInt &a, const llvm::APInt &b) {
  if (b.isZero())
    return std::nullopt;
  return a.sdiv(b);
}
// The same bits can divide differently here: 11111 / 00010 is 31 / 2 = 15, while the signed form
// sees -1 / 2 = 0.
std::optional<llvm::APInt> unsignedDivide(const llvm::APInt &a, const llvm::APInt &b) {
  if (b.isZero())
    return std::nullopt;
  return a.udiv(b);
}

unsigned unknownBits(const PrecisionValue &value) {
  return value.width() - (value.zero | value.one).popcount();
}

/// The pattern part of the text form (after its "U5_" prefix).
std::string patternOf(const PrecisionValue &value) {
  std::string text = precisionValueToString(value);
  return text.substr(text.find('_') + 1);
}

} // namespace

PrecisionValue parsePrecisionPattern(const std::string &text) {
  if (text.empty())
    return PrecisionValue::allUnknown(1, false);
  unsigned width = static_cast<unsigned>(text.size());
  PrecisionValue value = PrecisionValue::allUnknown(width, false);
  for (unsigned bit = 0; bit < width; ++bit) {
    // The text starts at the most significant bit, so it is read from its end: in "10?" bit 0 is
    // '?' and bit 2 is '1'. Any character other than 0 and 1 leaves its bit unknown.
    char c = text[width - 1 - bit];
    if (c == '0')
      value.zero.setBit(bit);
    else if (c == '1')
      value.one.setBit(bit);
  }
  return value;
}

PrecisionValue precisionValueFromTernaryIndex(unsigned index, unsigned width) {
  PrecisionValue value = PrecisionValue::allUnknown(width, false);
  // Index 5 in width 2 gives digit 2, then digit 1: bit 0 unknown, bit 1 known 1, so "1?". Indices
  // below 3^width each give a different pattern.
  for (unsigned bit = 0; bit < width; ++bit, index /= 3) {
    unsigned digit = index % 3;
    if (digit == 0)
      value.zero.setBit(bit);
    else if (digit == 1)
      value.one.setBit(bit);
  }
  return value;
}

std::vector<llvm::APInt> precisionValueSubstitutions(const PrecisionValue &value) {
  std::vector<unsigned> unknown;
  for (unsigned bit = 0; bit < value.width(); ++bit)
    if (!value.zero[bit] && !value.one[bit])
      unknown.push_back(bit);
  std::vector<llvm::APInt> members;
  // The shift needs fewer than 64 unknown bits. A fully known value has a count of 1, its only
  // member being `one`.
  uint64_t count = uint64_t(1) << unknown.size();
  members.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    // Unknown bits are 0 in `one`, so only set bits of the counter need work. For "1?0?" the
    // members are 1000, 1001, 1100 and 1101.
    llvm::APInt member = value.one;
    for (size_t j = 0; j < unknown.size(); ++j)
      if ((i >> j) & 1)
        member.setBit(unknown[j]);
    members.push_back(member);
  }
  return members;
}

PrecisionValue applyBySubstitution(
    const PrecisionValue &a, const PrecisionValue &b,
    llvm::function_ref<std::optional<llvm::APInt>(const llvm::APInt &, const llvm::APInt &)>
        operation) {
  unsigned width = a.width();
  llvm::APInt one = llvm::APInt::getAllOnes(width), zero = llvm::APInt::getAllOnes(width);
  bool any = false;
  std::vector<llvm::APInt> right = precisionValueSubstitutions(b);
  for (const llvm::APInt &x : precisionValueSubstitutions(a))
    for (const llvm::APInt &y : right)
      if (std::optional<llvm::APInt> r = operation(x, y)) {
        // APInt's `&=` needs equal widths, so a result of another width is brought to that of `a`.
        llvm::APInt result = r->zextOrTrunc(width);
        one &= result;
        zero &= ~result;
        any = true;
      }
  // If every pair was skipped, as with a divisor of "00", both masks are still all ones and would
  // call each bit 0 and 1 at once; empty masks say unknown instead.
  PrecisionValue value{any ? zero : llvm::APInt(width, 0), any ? one : llvm::APInt(width, 0),
                       a.isSigned, 0, 0};
  updatePrecisionBits(value);
  return value;
}

std::string precisionTestRefusal(const std::string &left, const std::string &right) {
  for (const std::string *pattern : {&left, &right})
    if (pattern->find_first_not_of("01?") != std::string::npos)
      return "a bit pattern may hold only the characters 0, 1 and ?";
  PrecisionValue l = parsePrecisionPattern(left), r = parsePrecisionPattern(right);
  // The unknown bits are added because the pair counts multiply: 12 and 8 unknown bits make 2^20
  // pairs, the most accepted.
  if (unknownBits(l) + unknownBits(r) > kMaxUnknownBits)
    return "the two bit patterns may hold at most " + std::to_string(kMaxUnknownBits) +
           " unknown bits in all";
  return {};
}

void parsePrecisionTest(const std::string &operatorText, const std::string &left,
                        const std::string &right, llvm::raw_ostream &out) {
  PrecisionValue l = parsePrecisionPattern(left), r = parsePrecisionPattern(right);
  // The operations need operands of one width. An empty pattern counts as width 1, so it pairs
  // with a single character.
  if (l.width() != r.width()) {
    out << "operand size mismatch\n";
    return;
  }
  Operation operation = operatorText == "+"    ? add
                        : operatorText == "-"  ? subtract
                        : operatorText == "*"  ? multiply
                        : operatorText == "s/" ? signedDivide
                        : operatorText == "u/" ? unsignedDivide
                                               : nullptr;
  if (!operation) {
    out << "invalid operation, expected one of + - * s/ u/\n";
    return;
  }
  PrecisionValue result = applyBySubstitution(l, r, operation);
  out << "  " << left << "\n"
      << operatorText.back() << " " << right << "\n"
      << "  " << std::string(l.width(), '-') << "\n"
      << "  " << patternOf(result) << "\n";
}

bool runPrecisionAdderTests(llvm::raw_ostream &out) {
  constexpr unsigned width = 5, patterns = 243; // 3^5
  for (unsigned i = 0; i < patterns; ++i) {
    PrecisionValue a = precisionValueFromTernaryIndex(i, width);
    for (unsigned j = 0; j < patterns; ++j) {
      PrecisionValue b = precisionValueFromTernaryIndex(j, width);
      PrecisionValue sum = addPrecisionValues(a, b);
      PrecisionValue difference = subtractPrecisionValues(a, b);
      // With no unknown bits, `one` is the number itself, so plain APInt arithmetic, wrapping
      // modulo 32, serves as the reference and the enumeration is skipped.
      if (isFullyKnown(a) && isFullyKnown(b)) {
        if (sum.one != a.one + b.one) {
          out << "exact sum did not match\n";
          return false;
        }
        if (difference.one != a.one - b.one) {
          out << "exact difference did not match\n";
          return false;
        }
        continue;
      }
      struct Check {
        const PrecisionValue &computed;
        Operation operation;
        const char *failure, *sign, *name;
      };
      for (const Check &check :
           {Check{sum, add, "sum with unknown(s) did not match\n", " +\n", " (adder)\n"},
            Check{difference, subtract, "difference with unknown(s) did not match\n", " -\n",
                  " (subtractor)\n"}}) {
        PrecisionValue exact = applyBySubstitution(a, b, check.operation);
        // Both masks must be equal, so a result that is correct but leaves a knowable bit unknown
        // fails too.
        if (check.computed.one == exact.one && check.computed.zero == exact.zero)
          continue;
        out << check.failure << precisionValueToString(a) << "\n"
            << precisionValueToString(b) << check.sign << "----\n"
            << precisionValueToString(check.computed) << check.name
            << precisionValueToString(exact) << " (substitution)\n";
        return false;
      }
    }
  }
  return true;
}

} // namespace tarvex
