// Bit precision of expressions over small C snippets, and the known-bits arithmetic,
// representability tests and text form.
#include "exprs/BitPrecision.h"
#include "exprs/PrecisionValue.h"
#include "ExpressionSnippet.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tarvex;

namespace {

// Expression tests hand a source string to ExpressionSnippet, which parses it against shared
// declarations, and compare the BitPrecision found for the parsed expression. Value tests need no
// parser: pattern() turns a string of 0, 1 and ? into a PrecisionValue, and bitsOf() turns a
// result back into the same notation. Where a question is answered both on machine words and on
// integers of any width, both ways run on the same generated values and must agree, so a change to
// one has to hold in the other. A signed BitPrecision counts the sign bit, while lowBits and
// highBits leave it out.
const char *declarations = "int i, j; signed char c; unsigned char uc; unsigned u, v; long l;\n"
                           "int *p, *q; _Bool b; struct S { int f : 3; } s; unsigned g(void);\n";

/// The precision of `expression` written as the only statement of a function.
BitPrecision precisionOf(const std::string &expression, PrecisionFlags flags = {},
                         bool applyShiftLimits = true) {
  ExpressionSnippet snippet(declarations, expression, {"-xc", "-std=c11", "-w"});
  // A snippet that yields no expression gives the same answer as an expression whose precision
  // cannot be told.
  if (!snippet.expression)
    return unknownPrecision;
  return expressionPrecision(snippet.expression, snippet.context(), applyShiftLimits, flags);
}

struct PrecisionCase {
  const char *expression;
  BitPrecision expected;
};

// A signed constant takes its magnitude bits and a sign bit: 5 is 101, so 4 bits, while 5u takes
// 3. A sum takes the wider operand with no carry bit, a product adds the widths (32 + 32 for u *
// v), and a factor of 4 adds only 2. A remainder is bounded by its divisor: 10 is 1010, which with
// the sign gives 5.
TEST(BitPrecision, ExpressionsByRule) {
  // Promotion shows in the counts: uc as an int needs its 8 bits and a sign bit, hence 9 for
  // (int)uc and ~uc, but 8 as unsigned. In uc &= 3 the narrower operand bounds the result, and the
  // signed 3 takes 3 bits. The clamped shifts at the end work out as 32 + 0 for a count of -1, 32
  // - 32 for i >> 40 and 32 + 32 for i << 40.
  const PrecisionCase cases[] = {
      {"5", knownPrecision(4)},          {"5u", knownPrecision(3)},
      {"0", knownPrecision(1)},          {"0u", knownPrecision(0)},
      {"-1", knownPrecision(1)},         {"-128", knownPrecision(8)},
      {"'a'", knownPrecision(8)},        {"2.0", knownPrecision(3)},
      {"2.5", unknownPrecision},         {"i", knownPrecision(32)},
      {"c + c", knownPrecision(8)},      {"i + c", knownPrecision(32)},
      {"u * v", knownPrecision(64)},     {"u * 4u", knownPrecision(34)},
      {"i * 4", knownPrecision(34)},     {"i << 3", knownPrecision(35)},
      {"i >> 3", knownPrecision(29)},    {"i << j", knownPrecision(32)},
      {"i >> j", knownPrecision(32)},    {"i / 0", unknownPrecision},
      {"i / j", knownPrecision(32)},     {"i % 10", knownPrecision(5)},
      {"i % 8u", knownPrecision(4)},     {"i % j", knownPrecision(32)},
      {"i < j", knownPrecision(1)},      {"!i", knownPrecision(1)},
      {"i && j", knownPrecision(1)},     {"(i, c)", knownPrecision(8)},
      {"i = c", knownPrecision(8)},      {"b ? i : c", knownPrecision(32)},
      {"p - q", knownPrecision(64)},     {"p + 1", unknownPrecision},
      {"(long)p", knownPrecision(64)},   {"(unsigned char)i", knownPrecision(8)},
      {"(int)uc", knownPrecision(9)},    {"(unsigned)uc", knownPrecision(8)},
      {"s.f", knownPrecision(3)},        {"sizeof i", knownPrecision(3)},
      {"sizeof(int[i])", knownPrecision(64)}, {"g()", knownPrecision(32)},
      {"++i", knownPrecision(33)},       {"i += c", knownPrecision(32)},
      {"uc &= 3", knownPrecision(3)},    {"~uc", knownPrecision(9)},
      // Shift counts out of range are clamped to the operand's width, never wrapped.
      {"i << -1", knownPrecision(32)},   {"i >> 40", knownPrecision(0)},
      {"i << 40", knownPrecision(64)},
  };
  for (const PrecisionCase &c : cases)
    EXPECT_EQ(precisionOf(c.expression), c.expected)
        << c.expression << " gave " << precisionOf(c.expression).bitCount;
}

TEST(BitPrecision, FlagsLimitProductsAndShifts) {
  // Either of the first two flags alone is enough to hold a result to the 32 bits of its type;
  // without them the same expressions give 64 and 35 in the table above.
  PrecisionFlags pm{true, false, 0}, po{false, true, 0};
  EXPECT_EQ(precisionOf("u * v", pm), knownPrecision(32));
  EXPECT_EQ(precisionOf("u * v", po), knownPrecision(32));
  EXPECT_EQ(precisionOf("i << 3", pm), knownPrecision(32));
  EXPECT_EQ(precisionOf("i << 3", po), knownPrecision(32));
  // The cast-truncation check leaves the flags off a left shift at the top.
  EXPECT_EQ(precisionOf("i << 3", pm, false), knownPrecision(35));
  // Here the addition is the top node, so the shift below it is limited to 32 again, and adding
  // the one-bit 0 does not widen it.
  EXPECT_EQ(precisionOf("(i << 3) + 0", pm, false), knownPrecision(32));
}

// A variable that may change never folds; one that cannot may, and then counts by its
// value: the leaves are told apart by their declarations, in C and in C++.
TEST(BitPrecision, VariablesFoldOnlyWhereTheyCannotChange) {
  const char *variables = "int i; volatile int w; double d; const int k = 5; const double h = 4.0;\n"
                          "enum { E = 3 }; const char text[] = \"ab\"; int *const cp = 0; int *p;\n"
                          "struct T { int f; } t, *tp; const struct T ct = {7};\n";
  struct LanguageCase {
    const char *expression;
    std::vector<std::string> arguments;
    BitPrecision expected;
  };
  const std::vector<std::string> c = {"-xc", "-std=c11", "-w"}, cpp = {"-xc++", "-std=c++17", "-w"};
  // The counts show which leaves folded: k is 5 and takes 4 bits instead of the 32 of an int, ct.f
  // is 7 and also takes 4, and the constant null pointer cp takes 1 instead of 64. The volatile w
  // and the plain d keep the full width of their types.
  const LanguageCase cases[] = {
      {"i", c, knownPrecision(32)},       {"i", cpp, knownPrecision(32)},
      {"w", c, knownPrecision(32)},       {"d", c, knownPrecision(64)},
      {"k", c, knownPrecision(4)},        {"k", cpp, knownPrecision(4)},
      {"h", cpp, knownPrecision(4)},      {"E", c, knownPrecision(3)},
      {"k + i", cpp, knownPrecision(32)}, {"k * 2", cpp, knownPrecision(5)},
      {"text[1]", c, knownPrecision(8)},  {"text[1]", cpp, knownPrecision(8)},
      {"(i)", c, knownPrecision(32)},     {"-i", cpp, knownPrecision(32)},
      {"p - p", c, knownPrecision(64)},   {"(long)p", c, knownPrecision(64)},
      {"(long)cp", c, knownPrecision(1)},  {"*p", cpp, knownPrecision(32)},
      {"tp->f", c, knownPrecision(32)},   {"t.f", cpp, knownPrecision(32)},
      {"ct.f", cpp, knownPrecision(4)},   {"ct.f", c, knownPrecision(4)},
  };
  for (const LanguageCase &lc : cases) {
    ExpressionSnippet snippet(variables, lc.expression, lc.arguments);
    // Stops at a snippet that did not parse, because the next line uses the expression and its
    // context.
    ASSERT_NE(snippet.expression, nullptr) << lc.expression;
    BitPrecision got = expressionPrecision(snippet.expression, snippet.context(), true, {});
    // The text adds "unknown" because bitCount alone does not tell an unknown precision from a
    // known one.
    EXPECT_EQ(got, lc.expected) << lc.expression << " (" << lc.arguments[0] << ") gave " << got.bitCount
                                << (got.isKnown ? "" : " unknown");
  }
}

TEST(BitPrecision, DeepNestingAnswersWithoutExhaustingTheStack) {
  std::string expression = "i";
  // Addition groups to the left, so the tree becomes 3000 additions deep, with i at the very
  // bottom.
  for (int k = 0; k < 3000; ++k)
    expression += " + j";
  BitPrecision result = precisionOf(expression);
  // Giving up with an unknown precision is accepted, and so is the right answer of 32; only a
  // known but different count fails.
  EXPECT_FALSE(result.isKnown && result.bitCount != 32);
}

TEST(BitPrecision, ComparisonsOfPrecisions) {
  EXPECT_TRUE(isWiderPrecision(knownPrecision(34), knownPrecision(32)));
  // The comparison is strict: equal precisions are not wider than each other.
  EXPECT_FALSE(isWiderPrecision(knownPrecision(32), knownPrecision(32)));
  EXPECT_EQ(precisionDifference(knownPrecision(34), knownPrecision(32)), knownPrecision(2));
}

// --- known-bits values -----------------------------------------------------------------

PrecisionValue pattern(const std::string &bits, bool isSigned = false) {
  // The string is written with its most significant bit first and its length is the width, so
  // "0?1" is a three-bit value.
  unsigned width = bits.size();
  PrecisionValue value{llvm::APInt(width, 0), llvm::APInt(width, 0), isSigned, 0, 0};
  for (unsigned k = 0; k < width; ++k) {
    // Bit k counts from the low end, hence the mirrored index. For "0?1", k = 0 reads '1' and sets
    // bit 0 of one, and k = 2 reads '0' and sets bit 2 of zero. Any other character leaves the bit
    // clear in both masks, which means unknown; no bit is ever set in both.
    char c = bits[width - 1 - k];
    if (c == '0')
      value.zero.setBit(k);
    else if (c == '1')
      value.one.setBit(k);
  }
  // The counts are derived from the masks, so this has to follow the loop.
  updatePrecisionBits(value);
  return value;
}

std::string bitsOf(const PrecisionValue &value) {
  std::string text = precisionValueToString(value);
  return text.substr(text.find('_') + 1);
}

TEST(PrecisionValue, AdderAndSubtractor) {
  // Bit 0 is 1 + 1, giving 0 and a carry; the unknown bit 1 plus that carry is unknown, and so is
  // its own carry, which makes bit 2 unknown although both operands have 0 there.
  EXPECT_EQ(bitsOf(addPrecisionValues(pattern("0?1"), pattern("001"))), "??0");
  // The borrow spreads in the same way: 0 - 1 gives 1 and borrows from the unknown bit, so
  // everything above bit 0 is lost.
  EXPECT_EQ(bitsOf(subtractPrecisionValues(pattern("1?0"), pattern("001"))), "??1");
  // Fully known operands give their sum modulo 2^w; the top carry is lost.
  EXPECT_EQ(bitsOf(addPrecisionValues(pattern("111"), pattern("010"))), "001");
  EXPECT_EQ(bitsOf(negatePrecisionValue(PrecisionValue::constant(llvm::APInt(8, 1), true))),
            "11111111");
}

TEST(PrecisionValue, CountsAndBounds) {
  PrecisionValue u8 = PrecisionValue::allUnknown(8, false), s8 = PrecisionValue::allUnknown(8, true);
  EXPECT_EQ(u8.lowBits, 8u);
  EXPECT_EQ(u8.highBits, 8u);
  EXPECT_EQ(s8.lowBits, 7u);
  EXPECT_EQ(s8.highBits, 7u);
  PrecisionValue zero = PrecisionValue::constant(llvm::APInt(8, 0), false);
  EXPECT_EQ(zero.lowBits, 0u);
  EXPECT_EQ(minimumValue(s8).getSExtValue(), -128);
  EXPECT_EQ(maximumValue(s8).getSExtValue(), 127);
  PrecisionValue s16 = PrecisionValue::allUnknown(16, true);
  s16.lowBits = 3;
  // The sign position follows the lower estimate, not the width: with lowBits set to 3 the sign
  // sits at bit 3, giving 1 << 3 = 8 instead of bit 15.
  EXPECT_EQ(signBitMask(s16, true, 0).getZExtValue(), 8u);
  PrecisionValue topSet = pattern("1???????");
  // This pattern is unsigned, so its leading 1 is magnitude and neither question about a sign
  // holds.
  EXPECT_FALSE(isKnownNegative(topSet));
  EXPECT_FALSE(signBitMayBeSet(topSet));
}

// Takes its argument by value: recounting must not overwrite the caller's counts, which the tests
// compare with this result.
std::pair<uint32_t, uint32_t> countsOnAnyWidth(PrecisionValue value) {
  updatePrecisionBitsOnAnyWidth(value);
  return {value.lowBits, value.highBits};
}

// Values of up to 64 bits are worked out on machine words, wider ones on integers of any
// width: both ways give one answer.
TEST(PrecisionValue, CountsOnWordsAreThoseOfAnyWidth) {
  // Every pattern of up to five bits, then patterns of a simple generator up to 130 bits.
  for (unsigned width = 1; width <= 5; ++width) {
    // Each position has three states, so a width has 3^width patterns, 243 at five bits.
    unsigned patterns = 1;
    for (unsigned k = 0; k < width; ++k)
      patterns *= 3;
    for (unsigned n = 0; n < patterns; ++n) {
      std::string bits;
      // Reads n as a number in base 3, lowest digit first: with width 2, n = 5 gives '?' (5 % 3 =
      // 2) and then '1', so "?1".
      for (unsigned k = 0, rest = n; k < width; ++k, rest /= 3)
        bits += "01?"[rest % 3];
      for (bool isSigned : {false, true}) {
        PrecisionValue value = pattern(bits, isSigned);
        EXPECT_EQ(std::make_pair(value.lowBits, value.highBits), countsOnAnyWidth(value))
            << bits << (isSigned ? " signed" : " unsigned");
      }
    }
  }
  // A fixed seed makes every run produce the same patterns, so a failure can be repeated.
  uint64_t seed = 0x9e3779b97f4a7c15u;
  for (unsigned width = 6; width <= 130; ++width)
    for (unsigned n = 0; n < 40; ++n) {
      std::string bits;
      // The first n % 8 characters, which are the top bits, all get kind n % 3: n = 10 starts with
      // "11" and leaves the rest to the generator. When n % 8 is 0 there is no run.
      for (unsigned k = 0; k < width; ++k) {
        // A linear congruential step that relies on unsigned wrap-around modulo 2^64. The low bits
        // of such a generator repeat quickly, so the digit is taken from bit 33 upwards.
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // Runs of one kind near the top, as widened values have.
        bits += "01?"[k < n % 8 ? n % 3 : (seed >> 33) % 3];
      }
      for (bool isSigned : {false, true}) {
        PrecisionValue value = pattern(bits, isSigned);
        EXPECT_EQ(std::make_pair(value.lowBits, value.highBits), countsOnAnyWidth(value))
            << bits << (isSigned ? " signed" : " unsigned");
      }
    }
  // Fixed answers, since agreement alone would not notice both ways being wrong together. Widths
  // 64 and 65 lie on either side of the machine word. The sign is not counted: a signed single bit
  // has 0, -1 has 0, the smallest 64-bit value has 63 and a signed 5 has 3.
  const struct {
    PrecisionValue value;
    uint32_t bits;
  } cases[] = {
      {PrecisionValue::allUnknown(1, false), 1},
      {PrecisionValue::allUnknown(1, true), 0},
      {PrecisionValue::allUnknown(64, false), 64},
      {PrecisionValue::allUnknown(64, true), 63},
      {PrecisionValue::allUnknown(65, true), 64},
      {PrecisionValue::constant(llvm::APInt::getAllOnes(64), true), 0},
      {PrecisionValue::constant(llvm::APInt::getSignedMinValue(64), true), 63},
      {PrecisionValue::constant(llvm::APInt(64, 0), false), 0},
      {PrecisionValue::constant(llvm::APInt(32, 5), true), 3},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.value.lowBits, c.bits) << precisionValueToString(c.value);
    EXPECT_EQ(c.value.highBits, c.bits) << precisionValueToString(c.value);
  }
}

/// Every pattern of up to three bits, then patterns of a simple generator at the widths
/// around the word sizes, with runs of one kind near the top as widened values have.
std::vector<std::string> patternsOfManyWidths() {
  std::vector<std::string> patterns;
  for (unsigned width = 1; width <= 3; ++width) {
    // These are the powers 3^width, so the short widths contribute 3 + 9 + 27 = 39 patterns.
    unsigned count = width == 1 ? 3 : width == 2 ? 9 : 27;
    for (unsigned n = 0; n < count; ++n) {
      std::string bits;
      for (unsigned k = 0, rest = n; k < width; ++k, rest /= 3)
        bits += "01?"[rest % 3];
      patterns.push_back(bits);
    }
  }
  uint64_t seed = 0x2545f4914f6cdd1du;
  // Ten widths with twelve patterns each add 120, for 159 in all. Callers pair every pattern with
  // every other, 25,281 pairs per choice of signedness, so a longer list costs quadratically.
  for (unsigned width : {7u, 8u, 16u, 31u, 32u, 33u, 63u, 64u, 65u, 128u})
    for (unsigned n = 0; n < 12; ++n) {
      std::string bits;
      for (unsigned k = 0; k < width; ++k) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        bits += "01?"[k < n % 6 ? n % 3 : (seed >> 33) % 3];
      }
      patterns.push_back(bits);
    }
  return patterns;
}

TEST(PrecisionValue, WithinOnWordsIsThatOfAnyWidth) {
  const std::vector<std::string> patterns = patternsOfManyWidths();
  for (bool isSigned : {false, true})
    for (const std::string &first : patterns)
      for (const std::string &second : patterns) {
        const PrecisionValue a = pattern(first, isSigned), b = pattern(second, isSigned);
        std::vector<uint32_t> lows = {a.lowBits}, highs = {b.highBits};
        // Only short patterns get the extra estimates, because each such pair is then asked 5 * 5
        // = 25 times. For three-bit patterns the low estimates added are 0, 1, 2 and 4, and the
        // high ones 0, 1, 3 and 5.
        if (first.size() <= 3 && second.size() <= 3) {
          // The estimates as arithmetic leaves them, below and above the bits.
          lows.insert(lows.end(), {0u, 1u, 2u, unsigned(first.size()) + 1});
          highs.insert(highs.end(), {0u, 1u, 3u, unsigned(second.size()) + 2});
        }
        for (uint32_t low : lows)
          for (uint32_t high : highs) {
            // Works on copies, so that each combination starts from the counts of the patterns
            // themselves and changes one estimate on either side.
            PrecisionValue least = a, greatest = b;
            least.lowBits = low;
            greatest.highBits = high;
            EXPECT_EQ(isPrecisionValueWithin(least, greatest),
                      isPrecisionValueWithinOnAnyWidth(least, greatest))
                << first << " " << low << " / " << second << " " << high
                << (isSigned ? " signed" : " unsigned");
          }
      }
}

TEST(PrecisionValue, RepresentabilityOnWordsIsThatOfAnyWidth) {
  const std::vector<std::string> patterns = patternsOfManyWidths();
  for (bool aSigned : {false, true})
    for (bool bSigned : {false, true})
      for (const std::string &first : patterns)
        for (const std::string &second : patterns) {
          // All four mixes of signedness are tried, unlike in the test above, where both values
          // share one.
          PrecisionValue a = pattern(first, aSigned), b = pattern(second, bSigned);
          EXPECT_EQ(canRepresentPrecisionValue(a, b), canRepresentPrecisionValueOnAnyWidth(a, b))
              << first << (aSigned ? " signed" : " unsigned") << " / " << second
              << (bSigned ? " signed" : " unsigned");
          // A lower estimate within what `a` holds: the bounds and the masks decide.
          b.lowBits = std::min(b.lowBits, a.highBits);
          EXPECT_EQ(canRepresentPrecisionValue(a, b), canRepresentPrecisionValueOnAnyWidth(a, b))
              << first << " / " << second << " estimate " << b.lowBits;
        }
}

TEST(PrecisionValue, Conversions) {
  PrecisionValue int32 = PrecisionValue::allUnknown(32, true);
  // The first argument supplies the target type and the second the value. An unsigned 8-bit value
  // is widened with zeros, so the top 32 - 8 = 24 bits become known 0.
  PrecisionValue widened = convertPrecisionValue(int32, PrecisionValue::allUnknown(8, false));
  EXPECT_TRUE(widened.isSigned);
  EXPECT_EQ(widened.zero, llvm::APInt::getHighBitsSet(32, 24));
  EXPECT_TRUE(widened.one.isZero());
  PrecisionValue narrowed =
      convertPrecisionValue(PrecisionValue::allUnknown(8, false), PrecisionValue::allUnknown(32, false));
  // Narrowing does not shorten the value: it stays 32 bits wide, and the cut to 8 bits shows as 24
  // known zeros.
  EXPECT_EQ(narrowed.width(), 32u);
  EXPECT_EQ(bitsOf(narrowed), "000000000000000000000000????????");
  PrecisionValue kept =
      convertPrecisionValue(PrecisionValue::allUnknown(8, true), pattern(std::string(32, '?')));
  // With a signed 8-bit target the upper bits are not known to be 0, since a negative result would
  // fill them with ones; they all stay unknown.
  EXPECT_EQ(kept.width(), 32u);
  EXPECT_TRUE(kept.zero.isZero());
  EXPECT_TRUE(kept.one.isZero());
}

TEST(PrecisionValue, SignedToUnsignedConversions) {
  // The upper estimate of a signed value made unsigned: every bit of the target while its
  // sign may be set (a negative member wraps to the top of the range), else its own
  // magnitude and one more.
  struct Case {
    const char *source;
    unsigned targetWidth;
    // For example, -1 in a signed char becomes 4294967295 as a 32-bit unsigned value, which needs
    // all 32 bits.
    uint32_t highBits;
  } cases[] = {
      {"????????", 32, 32},          // signed char to unsigned int
      {"????????", 64, 64},          // signed char to unsigned long long
      {"1???????", 64, 64},          // known negative
      {"0???????", 32, 8},           // known non-negative: 7 magnitude bits and one
      {"????????????????????????????????", 32, 32}, // int to unsigned int
      {"????????????????????????????????", 64, 64}, // int to unsigned long long
      {"????????????????????????????????", 16, 16}, // int to unsigned short
  };
  for (const Case &c : cases) {
    PrecisionValue source = pattern(c.source, true);
    PrecisionValue converted =
        convertPrecisionValue(PrecisionValue::allUnknown(c.targetWidth, false), source);
    EXPECT_FALSE(converted.isSigned) << c.source << " to " << c.targetWidth;
    EXPECT_EQ(converted.highBits, c.highBits) << c.source << " to " << c.targetWidth;
  }
  // Signed to a wider signed type keeps the magnitude of the source.
  PrecisionValue widened = convertPrecisionValue(PrecisionValue::allUnknown(64, true),
                                                 PrecisionValue::allUnknown(32, true));
  // An int has 31 magnitude bits beside its sign, and the wider signed type does not add to them.
  EXPECT_EQ(widened.highBits, 31u);
}

TEST(PrecisionValue, Representability) {
  PrecisionValue u32 = PrecisionValue::allUnknown(32, false), u16 = PrecisionValue::allUnknown(16, false);
  // The first value is the target and the second the source, so swapping them reverses the answer.
  EXPECT_TRUE(canRepresentPrecisionValue(u32, u16));
  EXPECT_FALSE(canRepresentPrecisionValue(u16, u32));
  // Equal widths do not help across signedness: 200 fits the unsigned byte but not the range -128
  // to 127. Nor can an unsigned target of 32 bits hold a source known to be negative.
  EXPECT_FALSE(canRepresentPrecisionValue(PrecisionValue::allUnknown(8, true),
                                          PrecisionValue::allUnknown(8, false)));
  EXPECT_FALSE(canRepresentPrecisionValue(u32, pattern("1???????", true)));
  // A target with bits known 0 rejects a source with such a bit known 1.
  EXPECT_FALSE(canRepresentPrecisionValue(pattern("0000?0??"), pattern("00000100")));
  // The source's ones are at bits 3 and 0, both unknown in the target; the rejected source above
  // has its one at bit 2, where the target is known 0.
  EXPECT_TRUE(canRepresentPrecisionValue(pattern("0000?0??"), pattern("00001001")));
  EXPECT_TRUE(isPrecisionValueWithin(PrecisionValue::constant(llvm::APInt(8, 3), false), u16));
  EXPECT_FALSE(isPrecisionValueWithin(PrecisionValue::constant(llvm::APInt(8, 200), false),
                                      PrecisionValue::constant(llvm::APInt(8, 100), false)));
}

TEST(PrecisionValue, TextForm) {
  EXPECT_EQ(precisionValueToString(pattern("0000????")), "U8_0000????");
  // A signed value with nothing known prints a dot in the sign position, while a known sign prints
  // as its digit, as the constant below shows.
  EXPECT_EQ(precisionValueToString(PrecisionValue::allUnknown(8, true)), "S8_.???????");
  EXPECT_EQ(precisionValueToString(PrecisionValue::constant(llvm::APInt(8, 0xFF), true)),
            "S8_11111111");
  // A mix of known and unknown bits is worth showing by itself. A value with no known bits or with
  // all bits known is not, though the second argument brings out the fully known 00000101.
  EXPECT_TRUE(shouldShowBitPatterns(pattern("0000????"), false));
  EXPECT_FALSE(shouldShowBitPatterns(PrecisionValue::allUnknown(16, false), false));
  EXPECT_FALSE(shouldShowBitPatterns(pattern("00000101"), false));
  EXPECT_TRUE(shouldShowBitPatterns(pattern("00000101"), true));
  // Even with that argument set, a wholly unknown value of 200 bits is not shown.
  EXPECT_FALSE(shouldShowBitPatterns(PrecisionValue::allUnknown(200, false), true));
}

} // namespace
