/*
 * Walks printf and scanf format strings one specifier at a time, and works out which argument type
 * a specifier expects. The two entry points loop over a step function; the steps share a cursor
 * and a running argument index, and report what they find to the FormatParseHandler, which can end
 * the parse by returning false for a specifier. The specification given to the handler can then go
 * to the validity and standardness predicates, which the parser does not consult, and to
 * printfArgType or scanfArgType. Those return an ArgType to match against an argument's Clang
 * type.
 */
#include "exprs/FormatString.h"

#include "core/InternalError.h"

#include "clang/AST/ASTContext.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Basic/TargetInfo.h"

#include <limits>

namespace tarvex {

FormatParseHandler::~FormatParseHandler() = default;

namespace {

using CK = ConversionKind;
using LM = LengthModifierKind;

/// What one step of a parse left: go on, stop the parse, or the text is used up.
enum class Step { Continue, Stop, Done };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Decimal digits from the cursor. The value saturates at the largest 32-bit number, so
/// a huge position stays out of range instead of wrapping onto a small one.
FormatAmount parseAmount(const char *&cursor, const char *end) {
  const char *p = cursor;
  uint64_t value = 0;
  for (; p != end && isDigit(*p); ++p) {
    value = value * 10 + unsigned(*p - '0');
    // Capping inside the loop also keeps the 64-bit accumulator from overflowing, however many
    // digits follow: it never exceeds 4294967295 * 10 + 9. For "4294967297" the last digit
    // triggers the cap, where a plain cast would have given 1.
    if (value > std::numeric_limits<uint32_t>::max())
      value = std::numeric_limits<uint32_t>::max();
  }
  // No digits is not an error: the amount stays NotSpecified and the cursor does not move.
  if (p == cursor)
    return {};
  // Digits that run up to the end can't belong to a complete specifier, so the number is dropped.
  // The result looks like "no digits"; only the cursor, now at the end, tells the two apart, which
  // is why callers compare it with the end afterwards.
  if (p == end) {
    cursor = end;
    return {};
  }
  FormatAmount amount;
  amount.how = FormatAmount::Constant;
  amount.amount = static_cast<uint32_t>(value);
  amount.start = cursor;
  amount.length = static_cast<uint32_t>(p - cursor);
  cursor = p;
  return amount;
}

// Width or precision of a specifier without "n$". The cursor must not be at the end, since its
// character is read at once. Either a '*' or a literal number is accepted, and finding neither
// gives NotSpecified.
FormatAmount parseNonPositionalAmount(const char *&cursor, const char *end, uint32_t &nextIndex) {
  if (*cursor == '*') {
    ++cursor;
    FormatAmount amount;
    amount.how = FormatAmount::Arg;
    // A '*' takes its argument before the converted value does. In "%*.*f" the width gets index 0,
    // the precision index 1 and the value index 2.
    amount.amount = nextIndex++;
    amount.start = cursor;
    return amount;
  }
  return parseAmount(cursor, end);
}

// Width or precision of a specifier that has "n$": a '*' must then name its own argument, as in
// "%1$*2$d". After an Invalid result the handler has already been told and the cursor is unmoved,
// so the caller only has to stop. The context value is passed through to the handler: 0 for the
// width, 1 for the precision.
FormatAmount parsePositionalAmount(FormatParseHandler &handler, const char *&cursor,
                                   const char *end, unsigned context) {
  if (*cursor != '*')
    return parseAmount(cursor, end);
  const char *star = cursor;
  const char *p = star + 1;
  FormatAmount digits = parseAmount(p, end);
  FormatAmount invalid;
  invalid.how = FormatAmount::Invalid;
  // Covers a '*' with no digits after it as well as digits that reach the end of the text. Past
  // this test p is known to be before the end, so the read of *p below is in bounds.
  if (digits.how == FormatAmount::NotSpecified) {
    handler.HandleInvalidPosition(star, static_cast<uint32_t>(p - star), context);
    return invalid;
  }
  if (*p != '$') {
    handler.HandleInvalidPosition(star, static_cast<uint32_t>(p - star), context);
    return invalid;
  }
  if (digits.amount == 0) {
    handler.HandleZeroPosition(star, static_cast<uint32_t>(p + 1 - star));
    return invalid;
  }
  FormatAmount amount;
  amount.how = FormatAmount::Arg;
  // Positions are written from 1 but stored from 0, so "*2$" becomes index 1. The zero test above
  // keeps this subtraction from wrapping.
  amount.amount = digits.amount - 1;
  amount.start = star;
  amount.usesPositionalArg = true;
  cursor = p + 1;
  return amount;
}

/// "n$" right after the '%'; true when parsing stops.
bool parseArgPosition(FormatParseHandler &handler, FormatSpecification &spec, const char *percent,
                      const char *&cursor, const char *end) {
  // Works on a copy of the cursor, because the digits may turn out to be something else. In "%10d"
  // no '$' follows, so the cursor stays put and the same digits are read again later as the field
  // width.
  const char *p = cursor;
  FormatAmount amount = parseAmount(p, end);
  if (p == end) {
    handler.HandleIncompleteSpecifier(percent, static_cast<uint32_t>(end - percent));
    return true;
  }
  if (amount.how == FormatAmount::Constant && *p == '$') {
    uint32_t length = static_cast<uint32_t>(p + 1 - percent);
    handler.HandlePosition(percent, length);
    if (amount.amount == 0) {
      handler.HandleZeroPosition(percent, length);
      return true;
    }
    // "%2$d" gives index 1. Setting usesPositionalArg makes the later steps leave the running
    // argument index alone for this value and demand the "*n$" form for printf amounts.
    spec.argIndex = amount.amount - 1;
    spec.usesPositionalArg = true;
    cursor = p + 1;
  }
  return false;
}

// Returns false, with the cursor and the specification untouched, when the text holds no length
// modifier. The cursor must be before the end on entry, but may be at the end after a successful
// return, so the caller has to check before reading the conversion character.
bool parseLengthModifier(FormatSpecification &spec, const char *&cursor, const char *end,
                         const clang::LangOptions &languageOptions, bool isScanf) {
  const char *p = cursor;
  LM kind;
  switch (*p) {
  case 'h':
    ++p;
    // The longer spelling is tried first, so "hh" is not taken as 'h' followed by a conversion
    // 'h'. The same holds for "ll" below.
    kind = (p != end && *p == 'h') ? (++p, LM::hh) : LM::h;
    break;
  case 'l':
    ++p;
    kind = (p != end && *p == 'l') ? (++p, LM::ll) : LM::l;
    break;
  case 'j': ++p; kind = LM::j; break;
  case 'z': ++p; kind = LM::z; break;
  case 't': ++p; kind = LM::t; break;
  case 'L': ++p; kind = LM::L; break;
  case 'q': ++p; kind = LM::q; break;
  case 'w': ++p; kind = LM::w; break;
  case 'a':
    // The letter 'a' is also a floating-point conversion. It counts as a modifier only for scanf
    // in language modes before C99 and C++11, and only if 's', 'S' or '[' follows: there "%as" has
    // a modifier, while "%af" is the conversion 'a' followed by a literal 'f'.
    if (!isScanf || languageOptions.C99 || languageOptions.CPlusPlus11 || end - p < 2 ||
        (p[1] != 's' && p[1] != 'S' && p[1] != '['))
      return false;
    ++p;
    kind = LM::a;
    break;
  case 'm':
    // In printf 'm' is a conversion of its own, so it is left for printfConversion to recognise.
    if (!isScanf)
      return false;
    ++p;
    kind = LM::m;
    break;
  case 'I':
    if (end - p >= 3) {
      // The three-character forms must be tested before the bare 'I'; otherwise "%I64d" would be
      // read as the modifier 'I' with '6' as its conversion.
      if (p[1] == '6' && p[2] == '4') {
        p += 3;
        kind = LM::I64;
      } else if (isScanf) {
        return false;
      } else if (p[1] == '3' && p[2] == '2') {
        p += 3;
        kind = LM::I32;
      } else {
        ++p;
        kind = LM::I;
      }
    } else {
      ++p;
      kind = LM::I;
    }
    break;
  default:
    return false;
  }
  // The cursor has not moved yet, so the recorded position is the first character of the modifier.
  spec.lengthModifier = {cursor, kind};
  cursor = p;
  return true;
}

CK printfConversion(char c) {
  switch (c) {
  case '%': return CK::Percent;
  case 'm': return CK::m;
  case 'c': return CK::c;
  case 'd': return CK::d;
  case 'D': return CK::D;
  case 'i': return CK::i;
  case 'o': return CK::o;
  case 'O': return CK::O;
  case 'u': return CK::u;
  case 'U': return CK::U;
  case 'x': return CK::x;
  case 'X': return CK::X;
  case 'f': return CK::f;
  case 'F': return CK::F;
  case 'e': return CK::e;
  case 'E': return CK::E;
  case 'g': return CK::g;
  case 'G': return CK::G;
  case 'a': return CK::a;
  case 'A': return CK::A;
  case 's': return CK::s;
  case 'p': return CK::p;
  case 'n': return CK::n;
  case 'C': return CK::C;
  case 'S': return CK::S;
  case 'Z': return CK::Z;
  default: return CK::Invalid;
  }
}

// Shares the printf table apart from the characters that differ. 'm' has to be refused here
// because the shared table accepts it, and '[' has to be added because the table does not know it.
CK scanfConversion(char c) {
  switch (c) {
  case 'm':
  case 'Z':
    return CK::Invalid;
  case '[':
    return CK::ScanList;
  default:
    return printfConversion(c);
  }
}

/// Finds the next '%'. Done at the end of the text; Stop after a NUL byte.
Step findPercent(FormatParseHandler &handler, const char *&cursor, const char *end) {
  // The cursor is the caller's own, so on Continue it rests on the '%' itself. It moves past the
  // specifier only once the step function has read the whole of it.
  for (; cursor != end; ++cursor) {
    if (*cursor == '\0') {
      handler.HandleNullChar(cursor);
      return Step::Stop;
    }
    if (*cursor == '%')
      return Step::Continue;
  }
  return Step::Done;
}

// The reported range runs from the '%' to the end of the text, so it covers everything read so
// far.
Step incomplete(FormatParseHandler &handler, const char *percent, const char *end) {
  handler.HandleIncompleteSpecifier(percent, static_cast<uint32_t>(end - percent));
  return Step::Stop;
}

/// The next '%' and the position after it; Continue leaves `p` after the position.
Step beginSpecifier(FormatParseHandler &handler, FormatSpecification &spec, const char *&cursor,
                    const char *end, const char *&percent, const char *&p) {
  if (Step found = findPercent(handler, cursor, end); found != Step::Continue)
    return found;
  percent = cursor;
  p = percent + 1;
  if (p == end) {
    handler.HandleIncompleteSpecifier(percent, 1);
    return Step::Stop;
  }
  // Continue does not promise that a character is left: for "%1$" the position is read and p is
  // then at the end. Both step functions therefore test for the end again before they read on.
  return parseArgPosition(handler, spec, percent, p, end) ? Step::Stop : Step::Continue;
}

/// The length modifier and the conversion character; `p` ends after the character.
Step parseConversion(FormatParseHandler &handler, FormatSpecification &spec, const char *percent,
                     const char *&p, const char *end, const clang::LangOptions &languageOptions,
                     bool isScanf) {
  // Without a modifier p has not moved, and the callers have already made sure it is before the
  // end. Only a modifier can use up the last character, as in "%l".
  if (parseLengthModifier(spec, p, end, languageOptions, isScanf) && p == end)
    return incomplete(handler, percent, end);
  if (*p == '\0') {
    handler.HandleNullChar(p);
    return Step::Stop;
  }
  // An unknown character still yields a filled-in conversion, of kind Invalid and with its
  // position, so that the step function can finish its bookkeeping before it reports the problem.
  spec.conversion = {!isScanf, p, nullptr, isScanf ? scanfConversion(*p) : printfConversion(*p)};
  ++p;
  return Step::Continue;
}

// Reads one specifier in the fixed order position, flags, width, precision, length modifier,
// conversion. The order matters: a '0' ahead of the width is a flag, so "%010d" has leading zeros
// and a width of 10. Stop means the handler has reported an error or asked to end; Done means no
// '%' was left.
Step parsePrintfSpecifier(FormatParseHandler &handler, const char *&cursor, const char *end,
                          uint32_t &argIndex, const clang::LangOptions &languageOptions) {
  PrintfSpecification spec;
  const char *percent = nullptr, *p = nullptr;
  if (Step begun = beginSpecifier(handler, spec, cursor, end, percent, p); begun != Step::Continue)
    return begun;
  for (bool flags = true; flags && p != end;) {
    switch (*p) {
    case '\'': spec.thousandsGrouping.set(p); break;
    case '-': spec.leftJustified.set(p); break;
    case '+': spec.plusPrefix.set(p); break;
    case ' ': spec.spacePrefix.set(p); break;
    case '#': spec.alternativeForm.set(p); break;
    case '0': spec.leadingZeros.set(p); break;
    // The continue goes to the loop condition and skips the increment below, so the first
    // character that is not a flag stays unread for the width.
    default: flags = false; continue;
    }
    ++p;
  }
  if (p == end)
    return incomplete(handler, percent, end);
  spec.fieldWidth = spec.usesPositionalArg ? parsePositionalAmount(handler, p, end, 0)
                                           : parseNonPositionalAmount(p, end, argIndex);
  if (spec.fieldWidth.how == FormatAmount::Invalid)
    return Step::Stop;
  if (p == end)
    return incomplete(handler, percent, end);
  if (*p == '.') {
    ++p;
    if (p == end)
      return incomplete(handler, percent, end);
    spec.precision = spec.usesPositionalArg ? parsePositionalAmount(handler, p, end, 1)
                                            : parseNonPositionalAmount(p, end, argIndex);
    // Recorded even if no digits follow the dot, so "%.f" can be told from "%f" although both have
    // a NotSpecified amount.
    spec.precision.usesDotPrefix = true;
    if (spec.precision.how == FormatAmount::Invalid)
      return Step::Stop;
    if (p == end)
      return incomplete(handler, percent, end);
  }
  if (Step step = parseConversion(handler, spec, percent, p, end, languageOptions, false);
      step != Step::Continue)
    return step;
  // Moved before the handler is called, so a handler that answers true lets the loop resume after
  // this specifier. Without this step the same '%' would be found again forever.
  cursor = p;
  // The value takes its index only now, after any '*' amounts have taken theirs. An unknown
  // conversion counts as taking an argument, so in "%y %d" the 'd' still gets index 1.
  if (consumesDataArgument(spec) && !spec.usesPositionalArg)
    spec.argIndex = argIndex++;
  uint32_t length = static_cast<uint32_t>(p - percent);
  if (spec.conversion.kind == CK::Invalid)
    return handler.HandleInvalidPrintfConversion(spec, percent, length) ? Step::Continue
                                                                        : Step::Stop;
  return handler.HandlePrintfSpecifier(spec, percent, length) ? Step::Continue : Step::Stop;
}

// Same outline as the printf step, with three differences: a '*' suppresses the assignment instead
// of naming a width argument, the width can only be a literal number, and "%[" needs its list read
// up to the closing bracket.
Step parseScanfSpecifier(FormatParseHandler &handler, const char *&cursor, const char *end,
                         uint32_t &argIndex, const clang::LangOptions &languageOptions,
                         bool boundsChecked) {
  const char *stepStart = cursor;
  ScanfSpecification spec;
  const char *percent = nullptr, *p = nullptr;
  if (Step begun = beginSpecifier(handler, spec, cursor, end, percent, p); begun != Step::Continue)
    return begun;
  if (p == end)
    return incomplete(handler, percent, end);
  if (*p == '*') {
    spec.suppressAssignment.set(p);
    ++p;
    if (p == end)
      return incomplete(handler, percent, end);
  }
  FormatAmount width = parseAmount(p, end);
  if (width.how == FormatAmount::Constant)
    spec.fieldWidth = width;
  if (p == end)
    return incomplete(handler, percent, end);
  if (Step step = parseConversion(handler, spec, percent, p, end, languageOptions, true);
      step != Step::Continue)
    return step;
  if (spec.conversion.kind == CK::ScanList) {
    const char *bracket = spec.conversion.position;
    if (p == end) {
      handler.HandleIncompleteScanList(bracket, end);
      return Step::Stop;
    }
    // A ']' right after the '[' belongs to the list and does not close it, so it is stepped over
    // before the search for the closing bracket: "%[]x]" lists ']' and 'x'. The next test does the
    // same for the negated form "%[^]x]".
    if (*p == ']' && ++p == end) {
      handler.HandleIncompleteScanList(bracket, p - 1);
      return Step::Stop;
    }
    if (end - p >= 2 && p[0] == '^' && p[1] == ']') {
      p += 2;
      if (p == end) {
        handler.HandleIncompleteScanList(bracket, p - 1);
        return Step::Stop;
      }
    }
    while (p != end && *p != ']')
      ++p;
    if (p == end) {
      handler.HandleIncompleteScanList(bracket, end - 1);
      return Step::Stop;
    }
    // Points at the closing ']' itself, not past it.
    spec.conversion.endOfScanList = p;
  }
  cursor = p;
  CK kind = spec.conversion.kind;
  if (kind != CK::Percent) {
    // In bounds-checked mode these conversions are followed by an extra size argument. For "%s%d"
    // the 's' gets index 0, its size takes index 1, and the 'd' gets index 2; without the extra
    // step later specifiers would be matched with the wrong arguments.
    uint32_t extra = boundsChecked && (kind == CK::c || kind == CK::s || kind == CK::ScanList);
    if (spec.usesPositionalArg || spec.suppressAssignment.present) {
      argIndex += extra;
    } else {
      spec.argIndex = argIndex;
      argIndex += 1 + extra;
    }
  }
  if (kind == CK::Invalid)
    return handler.HandleInvalidScanfConversion(spec, stepStart,
                                                static_cast<uint32_t>(p - stepStart))
               ? Step::Continue
               : Step::Stop;
  return handler.HandleScanfSpecifier(spec, percent, static_cast<uint32_t>(p - percent))
             ? Step::Continue
             : Step::Stop;
}

// The conversion groups below back both the validity rules and the argument types. A conversion
// added to one of them changes several predicates as well as printfArgType and scanfArgType.
bool isSignedIntConversion(CK k) { return k == CK::d || k == CK::D || k == CK::i; }
bool isUnsignedIntConversion(CK k) {
  return k == CK::o || k == CK::O || k == CK::u || k == CK::U || k == CK::x || k == CK::X;
}
bool isIntConversion(CK k) { return isSignedIntConversion(k) || isUnsignedIntConversion(k); }
bool isFloatConversion(CK k) {
  switch (k) {
  case CK::f: case CK::F: case CK::e: case CK::E: case CK::g: case CK::G: case CK::a: case CK::A:
    return true;
  default:
    return false;
  }
}
bool isSignedOrFloat(CK k) { return isSignedIntConversion(k) || isFloatConversion(k); }

} // namespace

// Returns true if the parse stopped early, through an error or at the handler's request, and false
// if the whole text was read. An empty range returns false without calling the handler. The index
// starts at 0 for the first data argument and is carried across all specifiers.
bool parsePrintfString(FormatParseHandler &handler, const char *begin, const char *end,
                       const clang::LangOptions &languageOptions) {
  uint32_t argIndex = 0;
  const char *cursor = begin;
  while (cursor != end) {
    Step step = parsePrintfSpecifier(handler, cursor, end, argIndex, languageOptions);
    if (step == Step::Stop)
      return true;
    if (step == Step::Done)
      break;
  }
  return false;
}

// The result means the same as for parsePrintfString. With boundsChecked set, some conversions use
// up two argument indexes instead of one.
bool parseScanfString(FormatParseHandler &handler, const char *begin, const char *end,
                      const clang::LangOptions &languageOptions, bool boundsChecked) {
  uint32_t argIndex = 0;
  const char *cursor = begin;
  while (cursor != end) {
    Step step = parseScanfSpecifier(handler, cursor, end, argIndex, languageOptions, boundsChecked);
    if (step == Step::Stop)
      return true;
    if (step == Step::Done)
      break;
  }
  return false;
}

const char *lengthModifierText(LengthModifierKind kind) {
  // Indexed by the enumerator's value, so the entries must keep the order of LengthModifierKind. A
  // new enumerator needs an entry at the matching place, or the lookup returns the wrong text or
  // reads past the table.
  static const char *const texts[] = {"",    "hh", "h",   "l", "ll", "q", "j", "z",
                                      "t",   "I32", "I",  "I64", "L", "a", "m", "w"};
  return texts[static_cast<unsigned>(kind)];
}

const char *conversionText(ConversionKind kind) {
  // Tied to the order of ConversionKind in the same way. The entry for a scan list is only its
  // opening bracket, not the listed characters.
  static const char *const texts[] = {"",  "c", "d", "D", "i", "o", "O", "u", "U", "x",
                                      "X", "f", "F", "e", "E", "g", "G", "a", "A", "s",
                                      "p", "n", "%", "C", "S", "Z", "m", "["};
  return texts[static_cast<unsigned>(kind)];
}

// "%%" prints a percent sign and "%m" the text for errno, so neither reads an argument. Every
// other kind counts, Invalid included, and the parser relies on that to number the arguments.
bool consumesDataArgument(const PrintfSpecification &spec) {
  return spec.conversion.kind != CK::Percent && spec.conversion.kind != CK::m;
}

// "%*d" reads input but stores nothing, so it has no argument to check.
bool consumesDataArgument(const ScanfSpecification &spec) {
  return spec.conversion.kind != CK::Percent && !spec.suppressAssignment.present;
}

// Tells whether the modifier may go with the conversion, for printf and scanf alike. A missing
// modifier always passes, even with an unknown conversion. "%hhd" passes and "%hhs" does not.
bool hasValidLengthModifier(const FormatSpecification &spec) {
  CK k = spec.conversion.kind;
  bool integerOrN = isIntConversion(k) || k == CK::n;
  switch (spec.lengthModifier.kind) {
  case LM::None:
    return true;
  case LM::hh: case LM::ll: case LM::q: case LM::j: case LM::z: case LM::t:
    return integerOrN;
  case LM::h:
    return integerOrN || k == CK::c || k == CK::s || k == CK::C || k == CK::S || k == CK::Z;
  case LM::l:
    return integerOrN || isFloatConversion(k) || k == CK::c || k == CK::s || k == CK::Z ||
           k == CK::ScanList;
  case LM::I32: case LM::I: case LM::I64:
    return k == CK::d || k == CK::i || k == CK::o || k == CK::u || k == CK::x || k == CK::X;
  case LM::L:
    // "%Ld" is accepted here as a known extension; hasStandardLengthConversionCombination is the
    // one that singles it out.
    return k == CK::d || k == CK::i || k == CK::o || k == CK::u || k == CK::x || k == CK::X ||
           isFloatConversion(k);
  case LM::a:
    return k == CK::s || k == CK::S || k == CK::ScanList;
  case LM::m:
    return k == CK::c || k == CK::s || k == CK::C || k == CK::S || k == CK::ScanList;
  case LM::w:
    return k == CK::c || k == CK::s || k == CK::C || k == CK::S || k == CK::Z;
  }
  return false;
}

// Judges the modifier alone, whatever the conversion. A missing modifier counts as standard.
bool hasStandardLengthModifier(const FormatSpecification &spec) {
  switch (spec.lengthModifier.kind) {
  case LM::q: case LM::I32: case LM::I: case LM::I64: case LM::a: case LM::m: case LM::w:
    return false;
  default:
    return true;
  }
}

bool hasStandardConversionSpecifier(const FormatSpecification &spec) {
  switch (spec.conversion.kind) {
  case CK::Invalid: case CK::D: case CK::O: case CK::U: case CK::C: case CK::S: case CK::Z:
  case CK::m:
    return false;
  default:
    return true;
  }
}

// Needed besides the two checks above because 'L' and 'd' are each standard on their own and only
// the pair is not.
bool hasStandardLengthConversionCombination(const FormatSpecification &spec) {
  CK k = spec.conversion.kind;
  return !(spec.lengthModifier.kind == LM::L &&
           (k == CK::d || k == CK::i || k == CK::o || k == CK::u || k == CK::x || k == CK::X));
}

// Like the flag checks that follow, passes when the flag is absent. A sign prefix only has meaning
// where a sign can be printed, so "%+d" and "%+f" pass and "%+u" fails.
bool hasValidPlusPrefix(const PrintfSpecification &spec) {
  return !spec.plusPrefix.present || isSignedOrFloat(spec.conversion.kind);
}

bool hasValidSpacePrefix(const PrintfSpecification &spec) {
  return !spec.spacePrefix.present || isSignedOrFloat(spec.conversion.kind);
}

// "%#x" and "%#f" pass, "%#d" fails.
bool hasValidAlternativeForm(const PrintfSpecification &spec) {
  CK k = spec.conversion.kind;
  return !spec.alternativeForm.present || k == CK::o || k == CK::O || k == CK::x || k == CK::X ||
         isFloatConversion(k);
}

bool hasValidLeadingZeros(const PrintfSpecification &spec) {
  CK k = spec.conversion.kind;
  return !spec.leadingZeros.present || isIntConversion(k) || isFloatConversion(k);
}

bool hasValidLeftJustified(const PrintfSpecification &spec) {
  return !spec.leftJustified.present || spec.conversion.kind != CK::n;
}

// Grouping applies to decimal output only, so "%'d" passes while "%'x" and "%'e" fail.
bool hasValidThousandsGrouping(const PrintfSpecification &spec) {
  CK k = spec.conversion.kind;
  return !spec.thousandsGrouping.present || k == CK::d || k == CK::D || k == CK::i ||
         k == CK::u || k == CK::U || k == CK::f || k == CK::F || k == CK::g || k == CK::G;
}

// An amount taken from a '*' counts as a precision too, so both "%.3c" and "%.*c" fail.
bool hasValidPrecision(const PrintfSpecification &spec) {
  CK k = spec.conversion.kind;
  return spec.precision.how == FormatAmount::NotSpecified || isIntConversion(k) ||
         isFloatConversion(k) || k == CK::s;
}

bool hasValidFieldWidth(const FormatSpecification &spec) {
  return spec.fieldWidth.how == FormatAmount::NotSpecified || spec.conversion.kind != CK::n;
}

// --- Argument types ------------------------------------------------------------------

namespace {

/// The canonical type with an enumeration replaced by its integer type (an incomplete
/// enumeration, which has none yet, stays itself and so matches nothing).
clang::QualType canonicalIntegerView(clang::QualType type) {
  // Qualifiers are dropped as well, so a const int compares equal to int.
  clang::QualType canonical = type.getCanonicalType().getUnqualifiedType();
  if (const auto *enumType = canonical->getAs<clang::EnumType>()) {
    clang::QualType integer = enumType->getDecl()->getIntegerType();
    if (!integer.isNull())
      return integer.getCanonicalType().getUnqualifiedType();
  }
  return canonical;
}

bool isCharacterType(clang::QualType canonical) {
  if (const auto *builtin = canonical->getAs<clang::BuiltinType>()) {
    switch (builtin->getKind()) {
    case clang::BuiltinType::Char_S:
    case clang::BuiltinType::Char_U:
    case clang::BuiltinType::SChar:
    case clang::BuiltinType::UChar:
      return true;
    default:
      return false;
    }
  }
  return false;
}

/// The type is, through its sugar, the typedef of that name: the headers' own `intmax_t` is
/// what "%jd" asks for, whatever type the target's sizes make of it.
bool namesTypedef(clang::QualType type, llvm::StringRef name) {
  // Peels one typedef per round and compares the name at each level. With "typedef size_t
  // my_size;" a my_size argument is found to be a size_t in the second round.
  while (true) {
    if (const auto *typedefType = type->getAs<clang::TypedefType>()) {
      if (typedefType->getDecl()->getName() == name)
        return true;
      type = typedefType->getDecl()->getUnderlyingType();
      continue;
    }
    return false;
  }
}

} // namespace

// Tests an argument's type against the expectation. The kind must not be Invalid, so callers have
// to sort that case out first; a null argument type matches nothing.
bool ArgType::matchesType(clang::ASTContext &context, clang::QualType argumentType) const {
  TRVX_CHECK(kind != Invalid);
  if (argumentType.isNull())
    return false;
  // The callee writes through such an argument, as for "%n" or scanf, so one pointer level is
  // removed and a const target is refused. The rest of the function then compares the pointed-to
  // type.
  if (pointerTo) {
    const auto *pointer = argumentType->getAs<clang::PointerType>();
    if (!pointer)
      return false;
    clang::QualType pointee = pointer->getPointeeType();
    if (pointee.isConstQualified() || pointee.getCanonicalType().isConstQualified())
      return false;
    argumentType = pointee;
  }
  clang::QualType canonical = argumentType.getCanonicalType();
  switch (kind) {
  case Unknown:
    return true;
  case Specific:
    // There is no leeway for signedness or size: unsigned int does not match int. The typedef name
    // is a second way to match, for when the argument's own typedef resolves to another type than
    // the target's.
    return canonicalIntegerView(argumentType) == type.getCanonicalType().getUnqualifiedType() ||
           (name && namesTypedef(argumentType, name));
  case CPointer:
    return canonical->isAnyPointerType() || canonical->isBlockPointerType() ||
           canonical->isObjCObjectPointerType() || canonical->isNullPtrType();
  case AnyChar:
    return isCharacterType(canonicalIntegerView(argumentType));
  case CString:
  case WideCString: {
    const auto *pointer = canonical->getAs<clang::PointerType>();
    if (!pointer)
      return false;
    // The qualifiers of the pointee are dropped, so const char * is accepted for "%s".
    clang::QualType pointee = pointer->getPointeeType().getCanonicalType().getUnqualifiedType();
    if (kind == WideCString)
      return pointee == context.getWideCharType().getCanonicalType().getUnqualifiedType();
    return pointee->isVoidType() || isCharacterType(pointee);
  }
  case WideInt: {
    // A wide character passed through "..." is promoted first, so the promoted type is what has to
    // agree with wint_t. If wint_t is unsigned int, a wchar_t that promotes to int is still
    // accepted through the signed counterpart below.
    clang::QualType promoted = canonical.getUnqualifiedType();
    if (context.isPromotableIntegerType(promoted))
      promoted = context.getPromotedIntegerType(promoted);
    promoted = promoted.getCanonicalType().getUnqualifiedType();
    clang::QualType wint = context.getWIntType().getCanonicalType().getUnqualifiedType();
    if (promoted == wint)
      return true;
    return promoted->isSignedIntegerType() &&
           context.getCorrespondingUnsignedType(promoted) == wint;
  }
  case Invalid:
    break;
  }
  return false;
}

// Picks one concrete type to stand for the expectation, for instance char * where matchesType also
// takes unsigned char * or void *. Unknown and Invalid have no such type, so they must not be
// passed in.
clang::QualType ArgType::representativeType(clang::ASTContext &context) const {
  TRVX_CHECK(kind != Invalid && kind != Unknown);
  clang::QualType result;
  switch (kind) {
  case Specific: result = type; break;
  case CPointer: result = context.VoidPtrTy; break;
  case AnyChar: result = context.CharTy; break;
  case CString: result = context.getPointerType(context.CharTy); break;
  case WideCString: result = context.getPointerType(context.getWideCharType()); break;
  case WideInt: result = context.getWIntType(); break;
  default: break;
  }
  return pointerTo ? context.getPointerType(result) : result;
}

std::string ArgType::representativeTypeName(clang::ASTContext &context) const {
  std::string printed = representativeType(context).getAsString(context.getPrintingPolicy());
  std::string alias;
  if (name) {
    alias = name;
    if (pointerTo)
      alias += (!alias.empty() && alias.back() == '*') ? "*" : " *";
    if (alias == printed)
      alias.clear();
  }
  if (alias.empty())
    return "'" + printed + "'";
  // Shows both spellings when they differ, such as 'size_t' (aka 'unsigned long'). If they are
  // equal the alias was cleared above, so the name appears once.
  return "'" + alias + "' (aka '" + printed + "')";
}

ArgType amountArgType(clang::ASTContext &context) { return ArgType::specific(context.IntTy); }

namespace {

// Being a Windows target is not enough: environments outside the listed ones, such as Cygwin,
// bring their own C library and get false.
bool isWindowsMicrosoftRuntime(clang::ASTContext &context) {
  const llvm::Triple &triple = context.getTargetInfo().getTriple();
  if (!triple.isOSWindows())
    return false;
  switch (triple.getEnvironment()) {
  case llvm::Triple::MSVC:
  case llvm::Triple::GNU:
  case llvm::Triple::Itanium:
  case llvm::Triple::UnknownEnvironment:
    return true;
  default:
    return false;
  }
}

ArgType integerArgType(LM modifier, bool isSigned, bool forN, clang::ASTContext &c) {
  // The rows of "%d" (signed), "%u" (unsigned) and "%n" (pointer target, signed).
  switch (modifier) {
  case LM::None: return ArgType::specific(isSigned ? c.IntTy : c.UnsignedIntTy);
  case LM::hh:
    // For "%hhn" the target must be exactly signed char, while "%hhd" takes any of the character
    // types.
    if (forN)
      return ArgType::specific(c.SignedCharTy);
    return isSigned ? ArgType::of(ArgType::AnyChar) : ArgType::specific(c.UnsignedCharTy);
  case LM::h: return ArgType::specific(isSigned ? c.ShortTy : c.UnsignedShortTy);
  case LM::l: return ArgType::specific(isSigned ? c.LongTy : c.UnsignedLongTy);
  case LM::ll:
  case LM::q: return ArgType::specific(isSigned ? c.LongLongTy : c.UnsignedLongLongTy);
  case LM::j:
    return isSigned ? ArgType::specific(c.getIntMaxType(), "intmax_t")
                    : ArgType::specific(c.getUIntMaxType(), "uintmax_t");
  case LM::z:
    // The signed partner of size_t has no type to ask for here, so Unknown lets any argument
    // through. The unsigned partner of ptrdiff_t is treated alike below.
    return isSigned ? ArgType::of(ArgType::Unknown) : ArgType::specific(c.getSizeType(), "size_t");
  case LM::t:
    return isSigned ? ArgType::specific(c.getPointerDiffType(), "ptrdiff_t")
                    : ArgType::of(ArgType::Unknown);
  default: return ArgType::of(ArgType::Invalid);
  }
}

} // namespace

// Gives the type a printf argument must have. Unknown means there is nothing to check, and Invalid
// that the combination has no argument type; matchesType may be called for the first but not for
// the second.
ArgType printfArgType(const PrintfSpecification &spec, clang::ASTContext &c) {
  TRVX_CHECK(spec.conversion.isPrintf);
  LM modifier = spec.lengthModifier.kind;
  CK k = spec.conversion.kind;
  bool is64 = c.getTargetInfo().getTriple().isArch64Bit();
  if (isIntConversion(k)) {
    bool isSigned = isSignedIntConversion(k);
    switch (modifier) {
    case LM::L:
      return ArgType::specific(isSigned ? c.LongLongTy : c.UnsignedLongLongTy);
    case LM::I32:
      return isSigned ? ArgType::specific(c.IntTy, "__int32")
                      : ArgType::specific(c.UnsignedIntTy, "unsigned __int32");
    case LM::I64:
      return isSigned ? ArgType::specific(c.LongLongTy, "__int64")
                      : ArgType::specific(c.UnsignedLongLongTy, "unsigned __int64");
    case LM::I:
      // A bare 'I' follows the pointer width: "%Id" wants a 64-bit integer on 64-bit targets and a
      // 32-bit one elsewhere.
      if (is64)
        return isSigned ? ArgType::specific(c.LongLongTy, "__int64")
                        : ArgType::specific(c.UnsignedLongLongTy, "unsigned __int64");
      return isSigned ? ArgType::specific(c.IntTy, "__int32")
                      : ArgType::specific(c.UnsignedIntTy, "unsigned __int32");
    default:
      return integerArgType(modifier, isSigned, false, c);
    }
  }
  if (k == CK::n) {
    switch (modifier) {
    case LM::L: return ArgType::of(ArgType::Unknown);
    case LM::I32: case LM::I: case LM::I64: return ArgType::of(ArgType::Invalid);
    default: break;
    }
    ArgType type = integerArgType(modifier, true, true, c);
    // Unknown must stay bare: with the pointer mark set, matchesType would refuse non-pointers and
    // const targets before it got to accept everything.
    if (type.kind == ArgType::Unknown || type.kind == ArgType::Invalid)
      return type;
    return type.pointer();
  }
  // A float passed through "..." is promoted to double, so only 'L' changes the expected type.
  if (isFloatConversion(k))
    return ArgType::specific(modifier == LM::L ? c.LongDoubleTy : c.DoubleTy);
  switch (k) {
  case CK::c:
    if (modifier == LM::None || modifier == LM::h)
      return ArgType::specific(c.IntTy);
    if (modifier == LM::l || modifier == LM::w)
      return ArgType::of(ArgType::WideInt, "wint_t");
    return ArgType::of(ArgType::Invalid);
  case CK::s:
    if (modifier == LM::l || modifier == LM::w)
      return ArgType::of(ArgType::WideCString, "wchar_t *");
    return ArgType::of(ArgType::CString);
  case CK::S:
    if (modifier == LM::h && isWindowsMicrosoftRuntime(c))
      return ArgType::of(ArgType::CString);
    return ArgType::of(ArgType::WideCString, "wchar_t *");
  case CK::C:
    if (modifier == LM::h && isWindowsMicrosoftRuntime(c))
      return ArgType::specific(c.IntTy);
    return ArgType::specific(c.getWideCharType(), "wchar_t");
  case CK::p:
    return ArgType::of(ArgType::CPointer);
  case CK::Percent:
  case CK::m:
    return ArgType::of(ArgType::Invalid);
  default:
    return ArgType::of(ArgType::Unknown);
  }
}

// Scanf stores through its arguments, so the types here are pointers to what is stored, again
// leaving Unknown and Invalid unwrapped.
ArgType scanfArgType(const ScanfSpecification &spec, clang::ASTContext &c) {
  TRVX_CHECK(!spec.conversion.isPrintf);
  LM modifier = spec.lengthModifier.kind;
  CK k = spec.conversion.kind;
  auto pointerTo = [](ArgType type) {
    return (type.kind == ArgType::Unknown || type.kind == ArgType::Invalid) ? type
                                                                            : type.pointer();
  };
  if (isIntConversion(k) || k == CK::n) {
    // "%n" is in neither integer group; negating the unsigned test makes it count as signed.
    bool isSigned = !isUnsignedIntConversion(k);
    switch (modifier) {
    case LM::L:
      if (k == CK::n)
        return ArgType::of(ArgType::Unknown);
      return pointerTo(ArgType::specific(isSigned ? c.LongLongTy : c.UnsignedLongLongTy));
    case LM::I64:
      return pointerTo(isSigned ? ArgType::specific(c.LongLongTy, "__int64")
                                : ArgType::specific(c.UnsignedLongLongTy, "unsigned __int64"));
    default:
      return pointerTo(integerArgType(modifier, isSigned, k == CK::n, c));
    }
  }
  if (isFloatConversion(k)) {
    switch (modifier) {
    // No promotion happens behind a pointer, so unlike in printf the modifier decides between
    // float and double: "%f" needs float * and "%lf" needs double *.
    case LM::None: return ArgType::specific(c.FloatTy).pointer();
    case LM::l: return ArgType::specific(c.DoubleTy).pointer();
    case LM::L: return ArgType::specific(c.LongDoubleTy).pointer();
    default: return ArgType::of(ArgType::Invalid);
    }
  }
  ArgType wideChar = ArgType::specific(c.getWideCharType(), "wchar_t").pointer();
  switch (k) {
  case CK::c:
  case CK::s:
  case CK::ScanList:
    switch (modifier) {
    case LM::None:
    case LM::h: return ArgType::of(ArgType::AnyChar).pointer();
    case LM::l:
    case LM::w: return wideChar;
    case LM::a:
    // With these modifiers scanf allocates the buffer itself and stores its address, so the
    // argument is a pointer to a string pointer: "%ms" takes a char **.
    case LM::m: return ArgType::of(ArgType::CString).pointer();
    default: return ArgType::of(ArgType::Invalid);
    }
  case CK::C:
  case CK::S:
    switch (modifier) {
    case LM::None:
    case LM::w: return wideChar;
    case LM::h: return ArgType::of(ArgType::AnyChar).pointer();
    case LM::a:
    case LM::m: return ArgType::of(ArgType::WideCString, "wchar_t *").pointer();
    default: return ArgType::of(ArgType::Invalid);
    }
  case CK::p:
    return ArgType::of(ArgType::CPointer).pointer();
  case CK::Percent:
    return ArgType::of(ArgType::Invalid);
  default:
    return ArgType::of(ArgType::Unknown);
  }
}

} // namespace tarvex
