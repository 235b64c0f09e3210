// The printf and scanf format-string parser and the argument types its conversions take.
//
// The parser reads the raw bytes of a format text (begin and end pointers; the text is not
// NUL-terminated at the end, and a NUL inside it is a finding), splits it into conversion
// specifications and hands each one, and each problem met, to a handler. It does no type
// checking. Besides ISO C it knows positions ("%n$", "*n$"), the flag "'", the length
// modifiers q, I, I32, I64 and w, the printf conversion m, the scanf modifiers a and m and
// the conversions D, O, U, C, S and Z, on every target.
//
// `ArgType` says which type a conversion's data argument must have, whether an actual
// type matches, and how the expected type is named in messages.
#pragma once

#include "clang/AST/Type.h"

#include <cstdint>
#include <string>

namespace clang {
class ASTContext;
class LangOptions;
} // namespace clang

namespace tarvex {

struct FormatAmount {
  enum Kind : uint8_t { NotSpecified, Constant, Arg, Invalid };
  Kind how = NotSpecified;
  /// The value of a Constant; for Arg the 0-based index of the data argument.
  uint32_t amount = 0;
  /// A Constant: its first digit; '*' without position: the character after it; "*n$": '*'.
  const char *start = nullptr;
  /// The number of digits of a Constant, else 0.
  uint32_t length = 0;
  bool usesPositionalArg = false;
  /// Set on every precision that was written (a '.' stands before it).
  bool usesDotPrefix = false;
};

struct FormatFlag {
  char spelling = 0;
  const char *position = nullptr;
  bool present = false;
  void set(const char *at) {
    position = at;
    present = true;
  }
};

enum class LengthModifierKind : uint8_t {
  None, hh, h, l, ll, q, j, z, t, I32, I, I64, L, a, m, w
};

struct LengthModifier {
  const char *position = nullptr;
  LengthModifierKind kind = LengthModifierKind::None;
};

enum class ConversionKind : uint8_t {
  Invalid,
  c,
  d, D, i,
  o, O, u, U, x, X,
  f, F, e, E, g, G, a, A,
  s, p, n, Percent,
  C, S, Z, m,
  ScanList,
};

struct ConversionSpecifier {
  bool isPrintf = true;
  const char *position = nullptr;
  /// The closing ']' of a scan list, else null.
  const char *endOfScanList = nullptr;
  ConversionKind kind = ConversionKind::Invalid;
  /// The length of the conversion's text: through the end of a scan list, else 1.
  uint32_t textLength() const {
    return endOfScanList ? static_cast<uint32_t>(endOfScanList - position) : 1;
  }
};

struct FormatSpecification {
  LengthModifier lengthModifier;
  FormatAmount fieldWidth;
  ConversionSpecifier conversion;
  bool usesPositionalArg = false;
  /// The 0-based index, among the data arguments, of the argument the conversion takes.
  uint32_t argIndex = 0;
};

struct PrintfSpecification : FormatSpecification {
  FormatFlag thousandsGrouping{'\''};
  FormatFlag leftJustified{'-'};
  FormatFlag plusPrefix{'+'};
  FormatFlag spacePrefix{' '};
  FormatFlag alternativeForm{'#'};
  FormatFlag leadingZeros{'0'};
  FormatAmount precision;
};

struct ScanfSpecification : FormatSpecification {
  FormatFlag suppressAssignment{'*'};
};

/// The callbacks of the parser. Void callbacks do nothing by default and the bool ones
/// return true (go on).
class FormatParseHandler {
public:
  virtual ~FormatParseHandler();
  virtual void HandleNullChar(const char *position) {}
  virtual void HandlePosition(const char *start, uint32_t length) {}
  /// A malformed "*n$"; context 0 field width, 1 precision.
  virtual void HandleInvalidPosition(const char *start, uint32_t length, unsigned context) {}
  virtual void HandleZeroPosition(const char *start, uint32_t length) {}
  virtual void HandleIncompleteSpecifier(const char *start, uint32_t length) {}
  virtual bool HandleInvalidPrintfConversion(const PrintfSpecification &spec, const char *start,
                                             uint32_t length) {
    return true;
  }
  virtual bool HandlePrintfSpecifier(const PrintfSpecification &spec, const char *start,
                                     uint32_t length) {
    return true;
  }
  virtual bool HandleInvalidScanfConversion(const ScanfSpecification &spec, const char *start,
                                            uint32_t length) {
    return true;
  }
  virtual bool HandleScanfSpecifier(const ScanfSpecification &spec, const char *start,
                                    uint32_t length) {
    return true;
  }
  virtual void HandleIncompleteScanList(const char *start, const char *end) {}
};

/// Parse a whole printf or scanf text; true when parsing stopped early (a fail-stop
/// finding, or a callback asked to stop). `boundsChecked` (the scanf_s family) changes only
/// the argument counting.
bool parsePrintfString(FormatParseHandler &handler, const char *begin, const char *end,
                       const clang::LangOptions &languageOptions);
bool parseScanfString(FormatParseHandler &handler, const char *begin, const char *end,
                      const clang::LangOptions &languageOptions, bool boundsChecked);

const char *lengthModifierText(LengthModifierKind kind);
/// One character, or "" for the invalid kind.
const char *conversionText(ConversionKind kind);

/// Whether a specification consumes a data argument.
bool consumesDataArgument(const PrintfSpecification &spec);
bool consumesDataArgument(const ScanfSpecification &spec);

bool hasValidLengthModifier(const FormatSpecification &spec);
bool hasStandardLengthModifier(const FormatSpecification &spec);
bool hasStandardConversionSpecifier(const FormatSpecification &spec);
bool hasStandardLengthConversionCombination(const FormatSpecification &spec);
bool hasValidPlusPrefix(const PrintfSpecification &spec);
bool hasValidSpacePrefix(const PrintfSpecification &spec);
bool hasValidAlternativeForm(const PrintfSpecification &spec);
bool hasValidLeadingZeros(const PrintfSpecification &spec);
bool hasValidLeftJustified(const PrintfSpecification &spec);
bool hasValidThousandsGrouping(const PrintfSpecification &spec);
bool hasValidPrecision(const PrintfSpecification &spec);
bool hasValidFieldWidth(const FormatSpecification &spec);

/// The type a conversion's data argument must have.
struct ArgType {
  enum Kind : uint8_t {
    Unknown,     ///< every argument matches
    Invalid,     ///< the conversion takes no argument that can be checked
    Specific,    ///< exactly `type`
    CPointer,    ///< any pointer ("%p")
    AnyChar,     ///< a character type
    CString,     ///< a pointer to characters
    WideCString, ///< a pointer to wide characters
    WideInt,     ///< wint_t
  };
  Kind kind = Unknown;
  clang::QualType type;
  /// The display name ("size_t"), or null.
  const char *name = nullptr;
  /// The argument must point to what the kind describes.
  bool pointerTo = false;

  static ArgType specific(clang::QualType type, const char *name = nullptr) {
    return {Specific, type, name, false};
  }
  static ArgType of(Kind kind, const char *name = nullptr) { return {kind, {}, name, false}; }
  ArgType pointer() const {
    ArgType copy = *this;
    copy.pointerTo = true;
    return copy;
  }

  bool matchesType(clang::ASTContext &context, clang::QualType argumentType) const;
  clang::QualType representativeType(clang::ASTContext &context) const;
  /// "'size_t' (aka 'unsigned long')", or "'int'" when no alias remains.
  std::string representativeTypeName(clang::ASTContext &context) const;
};

ArgType amountArgType(clang::ASTContext &context);
ArgType printfArgType(const PrintfSpecification &spec, clang::ASTContext &context);
ArgType scanfArgType(const ScanfSpecification &spec, clang::ASTContext &context);

} // namespace tarvex
