// Calls of functions with printf-like or scanf-like semantics: the format argument is
// followed to the string literals it can stand for, each literal is parsed, and its
// conversions are checked against the call's data arguments (positions, amounts, flags,
// length modifiers, ISO conformance, the number of arguments and their types).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"
#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/FormatString.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ExprObjC.h"
#include "clang/Basic/Builtins.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Basic/TargetInfo.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Sema/Sema.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallBitVector.h"
#include "llvm/ADT/SmallPtrSet.h"

namespace tarvex {

namespace {

// The values are computed as well as named: CheckFormatString casts `2 * boundsChecked + printf`
// to this type, so a bounds-checked printf call gives 2 * 1 + 1 = 3. Renumbering or reordering the
// enumerators breaks that cast.
enum class FormatStringKind : unsigned { Scanf = 0, Printf = 1, BoundsScanf = 2, BoundsPrintf = 3 };

// Both indices are zero-based positions in the argument list that checkFormatStringCall builds.
// For `fprintf(stream, "%d", x)` the format is at 1 and the data starts at 2. With `vaList` set
// the values sit behind a va_list, so neither their number nor their types can be checked.
struct FormatCallInfo {
  unsigned formatIndex = 0;
  unsigned firstDataArgument = 0;
  bool vaList = false;
};

// The numeric value is streamed into the two vararg diagnostics as a selector, so the order of the
// enumerators is tied to the text of those messages.
enum VariadicCallKind : unsigned { Function, Block, Method, Constructor, NotVariadic };

/// Ordered so that the weaker of two results is the smaller.
enum LiteralCheckResult : unsigned { NotALiteral, UncheckedLiteral, CheckedLiteral };

/// How deep `findFormatLiteral` follows conditional branches and constant initialisers.
constexpr unsigned kMaxLiteralDepth = 64;

/// The handler shared by the printf and the scanf checker: one per literal and call.
class FormatStringChecker : public FormatParseHandler {
public:
  // The data argument count is clamped to 0 when the call has fewer arguments than
  // `firstDataArgument`; a plain unsigned subtraction would wrap to a huge count. `covered_` takes
  // its size from that count, which works because members are initialised in declaration order.
  // The deprecation table is held by reference and has to outlive the checker.
  FormatStringChecker(LintASTAnalyzer &analyzer, const clang::StringLiteral *literal,
                      const clang::Expr *formatExpr, llvm::ArrayRef<const clang::Expr *> args,
                      unsigned firstDataArgument, bool vaList, bool boundsChecked,
                      VariadicCallKind callKind)
      : analyzer_(analyzer), context_(*analyzer.astContext), literal_(literal),
        formatExpr_(formatExpr), args_(args), firstDataArgument_(firstDataArgument),
        numDataArguments_(args.size() > firstDataArgument ? args.size() - firstDataArgument : 0),
        begin_(literal->getBytes().data()), vaList_(vaList), boundsChecked_(boundsChecked),
        callKind_(callKind), covered_(numDataArguments_),
        deprecations_(currentContext().deprecations) {}

  void HandleNullChar(const char *position) override {
    report(position, diag::null_character_in_format_string) << formatExpr_->getSourceRange();
  }
  void HandlePosition(const char *start, uint32_t length) override {
    report(start, diag::positional_format_argument) << specifierRange(start, length);
  }
  void HandleInvalidPosition(const char *start, uint32_t length, unsigned context) override {
    report(start, diag::format_invalid_positional_specifier)
        << context << specifierRange(start, length);
  }
  void HandleZeroPosition(const char *start, uint32_t length) override {
    report(start, diag::zero_position_format_arg) << specifierRange(start, length);
  }
  void HandleIncompleteSpecifier(const char *start, uint32_t length) override {
    report(start, diag::incomplete_format_specifier)
        << llvm::StringRef(start, length) << specifierRange(start, length);
  }

  /// Reports the first data argument that no conversion took (719).
  void checkUnusedDataArguments() {
    if (vaList_)
      return;
    // find_first_unset returns -1 when every bit is set and also when there are no data arguments
    // at all. Later unused arguments stay unmentioned, since one message per literal is enough to
    // show the mismatch.
    int unused = covered_.find_first_unset();
    if (unused < 0)
      return;
    // In `printf("%d", a, b)` only bit 0 is set, so `unused` is 1, the location is that of
    // `args_[1 + 1]`, which is `b`, and the message counts it as data argument 2.
    clang::SourceLocation loc = args_[firstDataArgument_ + unused]->getBeginLoc();
    if (analyzer_.sourceManager->isInSystemMacro(loc))
      return;
    analyzer_.diagAtLocation(loc, diag::printf_data_arg_not_used)
        << unsigned(unused + 1) << formatExpr_->getSourceRange();
  }

protected:
  // The parser hands out pointers into the literal's bytes, and their distance from `begin_` is
  // the byte offset. getLocationOfByte turns this into a source position, accounting for escapes
  // and for literals joined from several tokens. A pointer into any other buffer would give a
  // meaningless offset.
  clang::SourceLocation locationOf(const char *position) const {
    return literal_->getLocationOfByte(static_cast<unsigned>(position - begin_),
                                       *analyzer_.sourceManager, context_.getLangOpts(),
                                       context_.getTargetInfo());
  }
  // The end is found by mapping the last byte and stepping one character on, because a character
  // range excludes its end. Mapping the byte after the specifier instead could land in the next
  // token of a concatenated literal. A zero length yields a range of one character at `start`.
  clang::CharSourceRange specifierRange(const char *start, uint32_t length) const {
    clang::SourceLocation first = locationOf(start);
    clang::SourceLocation last = locationOf(start + (length ? length - 1 : 0));
    return clang::CharSourceRange::getCharRange(first, last.getLocWithOffset(1));
  }
  LintDiagBuilder report(const char *position, unsigned diagID) {
    return analyzer_.diagAtLocation(locationOf(position), diagID);
  }

  // Indices past the end are dropped, as setting a bit outside the vector is not allowed.
  // Reporting the missing argument is left to checkNumArgs.
  void cover(uint32_t index) {
    if (index < numDataArguments_)
      covered_.set(index);
  }

  /// 557 for an invalid conversion; parsing goes on only when it took an existing argument.
  bool handleInvalidConversion(uint32_t argIndex, const char *conversion, const char *specStart,
                               uint32_t specLength, uint32_t conversionLength) {
    // The argument is marked as taken even though the conversion is invalid, so that the same
    // mistake does not also produce an unused-argument message.
    bool exists = argIndex < numDataArguments_;
    cover(argIndex);
    report(conversion, diag::invalid_conversion_specifier)
        << llvm::StringRef(conversion, conversionLength) << specifierRange(specStart, specLength);
    return exists;
  }

  /// Whether the conversion fixed or kept the literal's use of positions (2401 otherwise).
  bool checkPositionalConsistency(const FormatSpecification &spec, const char *start,
                                  uint32_t length) {
    // The first conversion that takes an argument decides the style for the whole literal, and
    // later ones are compared with it. In "%1$d %d" the first sets the positional style, the
    // second differs, and the false result makes the specifier handlers give up. Conversions that
    // take no argument must not be passed in, or they would fix the style wrongly.
    if (atFirstArgument_) {
      atFirstArgument_ = false;
      usesPositionalArguments_ = spec.usesPositionalArg;
      return true;
    }
    if (usesPositionalArguments_ == spec.usesPositionalArg)
      return true;
    report(spec.conversion.position, diag::format_mix_positional_nonpositional_args)
        << specifierRange(start, length);
    return false;
  }

  bool checkNumArgs(const FormatSpecification &spec, const char *start, uint32_t length) {
    // `argIndex` is zero-based, while the messages count from 1. With two data arguments "%3$d"
    // has index 2 and is reported as position 3 of 2. Without positions the message gives the
    // shortfall: "%d %d" with one argument fails at index 1, and 1 - 1 + 1 = 1 more argument is
    // needed.
    if (spec.argIndex < numDataArguments_)
      return true;
    if (spec.usesPositionalArg)
      report(spec.conversion.position, diag::positional_format_arg_out_of_range)
          << static_cast<unsigned long long>(spec.argIndex) + 1 << numDataArguments_
          << specifierRange(start, length);
    else
      report(spec.conversion.position, diag::insufficient_data_args)
          << spec.argIndex - numDataArguments_ + 1 << specifierRange(start, length);
    return false;
  }

  /// The length-modifier checks shared by both kinds (566, 816, 499).
  void checkLengthModifier(const FormatSpecification &spec, const char *start, uint32_t length) {
    const char *at = spec.lengthModifier.position;
    // The three tests form a chain, so a specifier gets at most one message here: a modifier that
    // does not fit the conversion hides the questions about standard conformance. The leading 0
    // selects the length-modifier wording; the flag check in HandlePrintfSpecifier streams 1 into
    // the same diagnostic.
    if (!hasValidLengthModifier(spec))
      report(at, diag::format_inconsistent_or_redundant)
          << 0 << lengthModifierText(spec.lengthModifier.kind)
          << conversionText(spec.conversion.kind) << specifierRange(start, length);
    else if (!hasStandardLengthModifier(spec))
      report(at, diag::non_ansi_format_specification) << llvm::StringRef(start, length);
    else if (!hasStandardLengthConversionCombination(spec))
      report(at, diag::non_standard_length_modifier)
          << lengthModifierText(spec.lengthModifier.kind) << conversionText(spec.conversion.kind)
          << specifierRange(start, length);
  }

  void checkStandardConversion(const FormatSpecification &spec, const char *start,
                               uint32_t length) {
    if (!hasStandardConversionSpecifier(spec))
      report(spec.conversion.position, diag::non_ansi_format_specification)
          << llvm::StringRef(start, length);
  }

  /// 705, 706 or 559 for an argument whose type does not match the conversion.
  void reportMismatch(const ArgType &expected, clang::QualType actual, clang::QualType passed,
                      bool isEnumeration, bool noNominal, const clang::Expr *argument,
                      const char *start, uint32_t length, uint32_t argIndex) {
    // The caller has already found that the types do not match; this only grades the mismatch. It
    // starts from the general message and softens it to a nominal one when the integer sizes
    // agree, first for the argument's own type, then for its promoted type, then for what two
    // pointers point to.
    clang::QualType representative = expected.representativeType(context_);
    // Zero stands for "not an integer of known size", which is why the comparisons below first
    // require a nonzero size. Otherwise two non-integer types would count as equally large.
    // Incomplete and dependent types are excluded because their size cannot be asked for.
    auto integerSize = [&](clang::QualType t) -> uint64_t {
      return t->isIntegerType() && !t->isDependentType() && !t->isIncompleteType()
                 ? context_.getTypeSize(t)
                 : 0;
    };
    uint64_t representativeSize = integerSize(representative);
    unsigned diagID = diag::lint_format_conversion_argument_type_mismatch;
    unsigned select = isEnumeration ? 1 : 0;
    clang::QualType shown = actual;
    // Where `long` and `long long` are both 64 bits wide, passing a `long` for "%lld" ends here as
    // a nominal mismatch. Passing it for "%d" compares 32 with 64 on such a target and keeps the
    // general message.
    if (representativeSize && representativeSize == integerSize(actual)) {
      // The printf side sets `noNominal` for the `j` modifier, so an argument of the same size as
      // the expected type is accepted silently there.
      if (noNominal)
        return;
      diagID = diag::lint_format_conversion_argument_type_mismatch_nominal;
    } else if (representativeSize && !passed.isNull() &&
               integerSize(passed) == representativeSize) {
      // Here only the promoted type has the right size, for example an 8-bit argument widened to a
      // 32-bit `int` where 32 bits are expected. The message then shows the promoted type, and
      // selector 2 takes the place of the enumeration wording. Scanf passes a null type and so
      // never enters this branch.
      diagID = diag::lint_format_conversion_argument_type_mismatch_nominal;
      shown = passed;
      select = 2;
    } else if (const auto *r = representative->getAs<clang::PointerType>()) {
      // This covers conversions that write through a pointer: a `long *` given for "%lld" has a
      // pointee of the same size wherever both types are 64 bits wide. If the argument is no
      // pointer, or the pointees are not integers of equal size, the general message stays.
      const auto *a = actual->getAs<clang::PointerType>();
      uint64_t pointeeSize = integerSize(r->getPointeeType());
      if (a && pointeeSize && pointeeSize == integerSize(a->getPointeeType()))
        diagID = diag::lint_format_conversion_argument_type_mismatch_nominal_indirect;
    }
    // The argument is numbered by its place in the argument list, counted from 1: for the "%s" in
    // `printf("%d %s", a, b)` that is 1 + 1 + 1 = 3. This differs from checkUnusedDataArguments,
    // which counts data arguments only.
    analyzer_.diagAtLocation(argument->getBeginLoc(), diagID)
        << expected.representativeTypeName(context_) << shown << select
        << llvm::StringRef(start, length) << firstDataArgument_ + argIndex + 1
        << argument->getSourceRange() << specifierRange(start, length);
  }

  /// 586 for a conversion the user deprecated (-deprecate(printf_code, ...) or scanf_code);
  /// a scan list is looked up as "[".
  void checkDeprecation(const FormatSpecification &spec, const char *start, uint32_t length) {
    if (deprecations_.empty())
      return;
    bool printf = spec.conversion.isPrintf;
    // The key is the conversion character alone, so "%d" and "%ld" find the same entry and a
    // length modifier plays no part in the lookup.
    std::string code(1, spec.conversion.kind == ConversionKind::ScanList
                            ? '['
                            : *spec.conversion.position);
    const DeprecationEntry *entry =
        deprecations_.find(printf ? DeprecatedPrintfCode : DeprecatedScanfCode, code);
    if (entry)
      report(spec.conversion.position, diag::deprecated_name)
          << (printf ? "printf_code" : "scanf_code") << code << entry->commentary
          << specifierRange(start, length);
  }

  // Returns null for an index past the data arguments, so that callers can test the result instead
  // of repeating the bounds check.
  const clang::Expr *dataArgument(uint32_t argIndex) const {
    return argIndex < numDataArguments_ ? args_[firstDataArgument_ + argIndex] : nullptr;
  }

  LintASTAnalyzer &analyzer_;
  clang::ASTContext &context_;
  const clang::StringLiteral *literal_;
  const clang::Expr *formatExpr_;
  llvm::ArrayRef<const clang::Expr *> args_;
  unsigned firstDataArgument_;
  unsigned numDataArguments_;
  // Start of the literal's bytes and the origin for all location arithmetic. checkLiteral gives
  // the parser a range that begins at this same pointer.
  const char *begin_;
  bool vaList_;
  bool boundsChecked_;
  VariadicCallKind callKind_;
  // Bit i is set once data argument i has been taken by a conversion, by a `*` amount, or as the
  // size that follows a buffer in a bounds-checked scanf call. It must stay declared after
  // `numDataArguments_`, from which it is sized.
  llvm::SmallBitVector covered_;
  // Has a meaning only after `atFirstArgument_` has become false; until then no conversion has
  // chosen a style.
  bool usesPositionalArguments_ = false;
  bool atFirstArgument_ = true;
  const DeprecationTable &deprecations_;
};

enum class VarArgKind { Valid, ValidInCXX11, Undefined, MSVCUndefined, Invalid };

/// The front end's rule for an argument passed through "...".
VarArgKind varArgKind(LintASTAnalyzer &analyzer, clang::QualType type) {
  // The front end's own answer is preferred because it knows the language mode and target rules.
  // The rule further down is used only when there is no compiler instance or its Sema is gone.
  clang::CompilerInstance *instance = analyzer.compilerInstance;
  if (instance && instance->hasSema()) {
    switch (instance->getSema().isValidVarArgType(type)) {
    case clang::Sema::VAK_Valid: return VarArgKind::Valid;
    case clang::Sema::VAK_ValidInCXX11: return VarArgKind::ValidInCXX11;
    case clang::Sema::VAK_Undefined: return VarArgKind::Undefined;
    case clang::Sema::VAK_MSVCUndefined: return VarArgKind::MSVCUndefined;
    case clang::Sema::VAK_Invalid: return VarArgKind::Invalid;
    }
  }
  // Without a live Sema: the same rule for the types C and C++ programs pass.
  if (type->isIncompleteType())
    return type->isVoidType() ? VarArgKind::Invalid : VarArgKind::Valid;
  // This fallback yields only Valid, Undefined or Invalid. That is enough for checkPrintfArgument,
  // which treats ValidInCXX11 like Valid and MSVCUndefined like Undefined.
  if (type.isPODType(*analyzer.astContext))
    return VarArgKind::Valid;
  return VarArgKind::Undefined;
}

class PrintfFormatChecker : public FormatStringChecker {
public:
  using FormatStringChecker::FormatStringChecker;

  bool HandleInvalidPrintfConversion(const PrintfSpecification &spec, const char *start,
                                     uint32_t length) override {
    return handleInvalidConversion(spec.argIndex, spec.conversion.position, start, length, 1);
  }

  // The order follows the way arguments are consumed: the `*` width, the `*` precision, then the
  // value itself. Checks that need only the text of the literal come next, and the checks of
  // number and type come last, since a va_list call has to stop before them. Returning false
  // abandons the rest of the literal.
  bool HandlePrintfSpecifier(const PrintfSpecification &spec, const char *start,
                             uint32_t length) override {
    using CK = ConversionKind;
    CK kind = spec.conversion.kind;
    // "%%" and "%m" take no data argument, so they may stand beside positional and non-positional
    // conversions alike without fixing the style.
    if (kind != CK::Percent && kind != CK::m && !checkPositionalConsistency(spec, start, length))
      return false;
    if (!handleAmount(spec.fieldWidth, 0, start, length) ||
        !handleAmount(spec.precision, 1, start, length))
      return false;
    checkStandardConversion(spec, start, length);
    if (boundsChecked_ && kind == CK::n)
      report(spec.conversion.position, diag::bad_bounds_checked_specifier)
          << "%n" << specifierRange(start, length);
    // Nothing is left to check for conversions without a data argument. Going on would mark as
    // used an argument that they do not take.
    if (kind == CK::Percent || kind == CK::m)
      return true;
    // Marked before the later checks so that an argument with a faulty width, flag or type still
    // counts as used.
    cover(spec.argIndex);
    if (!hasValidFieldWidth(spec))
      handleInvalidAmount(spec, spec.fieldWidth, 0, start, length);
    if (!hasValidPrecision(spec))
      handleInvalidAmount(spec, spec.precision, 1, start, length);
    // A null entry means the flag is acceptable for this conversion; any other entry points at the
    // offending flag, whose position and spelling the loop reports. Several flags can be reported
    // for one specifier.
    const FormatFlag *invalidFlags[] = {
        hasValidThousandsGrouping(spec) ? nullptr : &spec.thousandsGrouping,
        hasValidLeadingZeros(spec) ? nullptr : &spec.leadingZeros,
        hasValidPlusPrefix(spec) ? nullptr : &spec.plusPrefix,
        hasValidSpacePrefix(spec) ? nullptr : &spec.spacePrefix,
        hasValidAlternativeForm(spec) ? nullptr : &spec.alternativeForm,
        hasValidLeftJustified(spec) ? nullptr : &spec.leftJustified};
    for (const FormatFlag *flag : invalidFlags)
      if (flag)
        report(flag->position, diag::format_inconsistent_or_redundant)
            << 1 << llvm::StringRef(&flag->spelling, 1) << conversionText(kind)
            << specifierRange(start, length);
    // A plus flag overrides a space flag, and a minus flag overrides a zero flag. These two tests
    // are separate from the table above because each flag may be valid for the conversion by
    // itself and is ignored only in the combination.
    if (spec.spacePrefix.present && spec.plusPrefix.present)
      report(spec.spacePrefix.position, diag::printf_ignored_flag)
          << " " << "+" << specifierRange(start, length);
    if (spec.leadingZeros.present && spec.leftJustified.present)
      report(spec.leadingZeros.position, diag::printf_ignored_flag)
          << "0" << "-" << specifierRange(start, length);
    // Zero padding and left justification have no effect without a field width, as in "%-d". When
    // both flags are present the message goes to the dash, because that is the one in force. A
    // width given as `*` counts as specified.
    if ((spec.leadingZeros.present || spec.leftJustified.present) &&
        spec.fieldWidth.how == FormatAmount::NotSpecified) {
      bool dash = spec.leftJustified.present;
      report(dash ? spec.leftJustified.position : spec.leadingZeros.position,
             diag::printf_expected_digits_for_flag)
          << unsigned(dash) << specifierRange(start, length);
    }
    checkLengthModifier(spec, start, length);
    checkDeprecation(spec, start, length);
    // The text of the literal has been checked in full by now. What follows needs the actual
    // arguments, which a va_list call does not show.
    if (vaList_)
      return true;
    if (!checkNumArgs(spec, start, length))
      return false;
    if (const clang::Expr *argument = dataArgument(spec.argIndex))
      checkPrintfArgument(spec, start, length, argument);
    return true;
  }

private:
  // For an amount with a dot prefix the location moves one byte back, so that a message about the
  // `*` in "%.*d" points at the dot.
  clang::SourceLocation amountLocation(const FormatAmount &amount) const {
    return locationOf(amount.start - (amount.usesDotPrefix ? 1 : 0));
  }

  // Handles only amounts taken from an argument, and `amount.amount` is then the index of that
  // data argument. In `printf("%*d", w, v)` the width takes index 0 and the value index 1.
  // `context` is 0 for a width and 1 for a precision. A missing or wrongly typed argument returns
  // false, which ends the checks of this literal.
  bool handleAmount(const FormatAmount &amount, unsigned context, const char *start,
                    uint32_t length) {
    if (amount.how != FormatAmount::Arg || vaList_)
      return true;
    if (amount.amount >= numDataArguments_) {
      analyzer_.diagAtLocation(amountLocation(amount), diag::printf_asterisk_missing_arg)
          << context << specifierRange(start, length);
      return false;
    }
    covered_.set(amount.amount);
    const clang::Expr *argument = dataArgument(amount.amount);
    ArgType expected = amountArgType(context_);
    if (argument->isTypeDependent() || expected.matchesType(context_, argument->getType()))
      return true;
    analyzer_.diagAtLocation(amountLocation(amount), diag::printf_asterisk_wrong_type)
        << context << expected.representativeTypeName(context_) << argument->getType()
        << argument->getSourceRange() << specifierRange(start, length);
    return false;
  }

  void handleInvalidAmount(const PrintfSpecification &spec, const FormatAmount &amount,
                           unsigned context, const char *start, uint32_t length) {
    analyzer_.diagAtLocation(amountLocation(amount), diag::printf_nonsensical_optional_amount)
        << context << conversionText(spec.conversion.kind) << specifierRange(start, length);
  }

  void checkPrintfArgument(const PrintfSpecification &spec, const char *start, uint32_t length,
                           const clang::Expr *argument) {
    if (argument->isTypeDependent())
      return;
    // An invalid expected type means that there is nothing to compare the argument with, so it is
    // accepted without a message.
    ArgType expected = printfArgType(spec, context_);
    if (expected.kind == ArgType::Invalid)
      return;
    clang::QualType type = argument->getType();
    while (const auto *typeOf = type->getAs<clang::TypeOfExprType>())
      type = typeOf->getUnderlyingExpr()->getType();
    // The type after promotion is tried first, since that is what the function receives.
    // Everything after this return looks for reasons to accept the argument anyway or to describe
    // it better.
    if (expected.matchesType(context_, type))
      return;
    clang::QualType passed = type;
    const clang::Expr *e = argument;
    // In C a character constant has type `int`, so 'a' would fail a conversion that wants a
    // character. It is accepted if its value fits: 97 is below 1 << 8 = 256. A multi-character
    // constant such as 'ab' usually has a larger value and goes on to the report. The width test
    // comes first because shifting a 64-bit value by 64 or more is undefined.
    if (const auto *character = llvm::dyn_cast<clang::CharacterLiteral>(e->IgnoreParens())) {
      uint64_t charWidth = context_.getCharWidth();
      if (context_.hasSameType(type, context_.IntTy) &&
          (charWidth >= 64 || character->getValue() < (uint64_t(1) << charWidth)) &&
          expected.matchesType(context_, context_.CharTy))
        return;
    }
    // One implicit promotion is peeled off to get back to the type that was written. A `short`
    // given for "%hd" arrives as `int`, but its source type matches and is accepted. For a `float`
    // promoted to `double` the acceptance does not apply; peeling only makes the message name
    // `float`. `passed` keeps the promoted type for reportMismatch.
    if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
        cast && (cast->getCastKind() == clang::CK_IntegralCast ||
                 cast->getCastKind() == clang::CK_FloatingCast)) {
      clang::QualType castType = cast->getType().getCanonicalType().getUnqualifiedType();
      e = cast->getSubExpr();
      type = e->getType();
      if ((castType == context_.IntTy || castType == context_.UnsignedIntTy) &&
          expected.matchesType(context_, type))
        return;
    }
    bool isEnumeration = false;
    if (const auto *enumType = type->getAs<clang::EnumType>()) {
      // An enumeration is graded and shown as its integer type, with a flag that selects the
      // enumeration wording. The integer type is null while the enumeration has no known
      // underlying type, and then the enumeration type itself is kept.
      clang::QualType integer = enumType->getDecl()->getIntegerType();
      if (!integer.isNull()) {
        type = integer;
        isEnumeration = true;
      }
    }
    // A value that may go through "..." has merely the wrong type for this conversion. One that
    // may not is reported for the passing itself, and no type comparison is made.
    switch (varArgKind(analyzer_, type)) {
    case VarArgKind::Valid:
    case VarArgKind::ValidInCXX11:
      reportMismatch(expected, type, passed, isEnumeration,
                     spec.lengthModifier.kind == LengthModifierKind::j, argument, start, length,
                     spec.argIndex);
      return;
    case VarArgKind::Undefined:
    case VarArgKind::MSVCUndefined:
      analyzer_.diagAtLocation(argument->getBeginLoc(), diag::non_pod_vararg_with_format_string)
          << unsigned(context_.getLangOpts().CPlusPlus11) << type << unsigned(callKind_)
          << expected.representativeTypeName(context_) << specifierRange(start, length)
          << argument->getSourceRange();
      return;
    case VarArgKind::Invalid:
      analyzer_.diagAtLocation(argument->getBeginLoc(), diag::cannot_pass_to_vararg_format)
          << unsigned(llvm::isa<clang::InitListExpr>(argument)) << type << unsigned(callKind_)
          << expected.representativeTypeName(context_) << argument->getSourceRange();
      return;
    }
  }
};

class ScanfFormatChecker : public FormatStringChecker {
public:
  using FormatStringChecker::FormatStringChecker;

  bool HandleInvalidScanfConversion(const ScanfSpecification &spec, const char *start,
                                    uint32_t length) override {
    // The conversion text can be longer than one character in a scanf format, so its length comes
    // from the specifier; the printf counterpart passes a fixed 1.
    return handleInvalidConversion(spec.argIndex, spec.conversion.position, start, length,
                                   spec.conversion.textLength());
  }

  void HandleIncompleteScanList(const char *start, const char *end) override {
    report(end, diag::scanf_scanlist_incomplete)
        << specifierRange(start, static_cast<uint32_t>(end - start));
  }

  bool HandleScanfSpecifier(const ScanfSpecification &spec, const char *start,
                            uint32_t length) override {
    using CK = ConversionKind;
    CK kind = spec.conversion.kind;
    bool suppressed = spec.suppressAssignment.present;
    // A suppressed conversion such as "%*d" reads input but stores nothing. It takes no argument
    // and so has no say in the positional style.
    if (kind != CK::Percent && !suppressed && !checkPositionalConsistency(spec, start, length))
      return false;
    // Tested before the early return below, so a zero width is also reported for a suppressed
    // conversion.
    if (spec.fieldWidth.how == FormatAmount::Constant && spec.fieldWidth.amount == 0)
      report(spec.fieldWidth.start, diag::scanf_nonzero_width)
          << specifierRange(spec.fieldWidth.start, spec.fieldWidth.length);
    if (kind == CK::Percent || suppressed)
      return true;
    cover(spec.argIndex);
    checkLengthModifier(spec, start, length);
    checkStandardConversion(spec, start, length);
    // Without a width, "%s" and "%[" write as much as the input supplies, while "%9s" stores at
    // most nine characters and a terminator. The bounds-checked functions are exempt because they
    // take the buffer size as an argument, and the `m` modifier because the buffer is then
    // allocated by the function.
    if (spec.fieldWidth.how == FormatAmount::NotSpecified && !boundsChecked_ &&
        spec.lengthModifier.kind != LengthModifierKind::m &&
        (kind == CK::s || kind == CK::ScanList))
      report(spec.conversion.position, diag::scanf_unbounded_conversion)
          << conversionText(kind) << specifierRange(start, length);
    if (kind == CK::ScanList)
      checkDashInScanList(spec, start, length);
    checkDeprecation(spec, start, length);
    if (vaList_)
      return true;
    if (!checkNumArgs(spec, start, length))
      return false;
    if (const clang::Expr *argument = dataArgument(spec.argIndex)) {
      // The argument is a pointer and undergoes no promotion, so its type is compared directly.
      // The null type and the two false values switch off the promotion, enumeration and `j`
      // handling in reportMismatch.
      ArgType expected = scanfArgType(spec, context_);
      if (expected.kind != ArgType::Invalid && !argument->isTypeDependent() &&
          !expected.matchesType(context_, argument->getType()))
        reportMismatch(expected, argument->getType(), {}, false, false, argument, start, length,
                       spec.argIndex);
    }
    // In a bounds-checked call each such buffer is followed by its size. For `scanf_s("%s", buf,
    // size)` the conversion has index 0, so index 1 is marked as well; otherwise `size` would be
    // reported as unused.
    if (boundsChecked_ && (kind == CK::c || kind == CK::s || kind == CK::ScanList))
      cover(spec.argIndex + 1);
    return true;
  }

private:
  void checkDashInScanList(const ScanfSpecification &spec, const char *start, uint32_t length) {
    const char *bracket = spec.conversion.position;
    const char *close = spec.conversion.endOfScanList;
    // Up to this distance at most two characters stand between the brackets, too few for a dash
    // with a character on either side.
    if (close - bracket <= 3)
      return;
    // Starts behind the first list member, and behind a leading '^' as well, because a dash in
    // first place stands for itself. In "[a-z]" the scan starts at the dash, offset 2, and reports
    // it; in "[^a-z]" it starts at offset 3.
    const char *p = bracket + (bracket[1] == '^' ? 3 : 2);
    for (; p < close; ++p)
      if (*p == '-') {
        // A dash directly before the closing bracket is an ordinary character, as in "[ab-]", and
        // draws no message. The search ends at the first dash either way.
        if (p + 1 != close)
          report(p, diag::scanf_dash_in_scanlist) << specifierRange(start, length);
        return;
      }
  }
};

// Follows one format argument to its literals, checking each on the way, and returns how well the
// argument was resolved. `find` guards the depth and `findAt` does the step, so recursive calls
// must go through `find`. `info` is a reference, so it has to live as long as the search.
struct LiteralSearch {
  LintASTAnalyzer &analyzer;
  llvm::ArrayRef<const clang::Expr *> args;
  const FormatCallInfo &info;
  FormatStringKind kind;
  VariadicCallKind callKind;
  /// The variables whose initialisers are being followed: a cycle of constant pointers
  /// that name each other is no literal.
  llvm::SmallPtrSet<const clang::VarDecl *, 4> visiting;
  unsigned depth = 0;

  LiteralCheckResult find(const clang::Expr *e) {
    // Giving up counts as not a literal, so an overly deep expression gets the non-literal message
    // instead of exhausting the stack.
    if (depth >= kMaxLiteralDepth)
      return NotALiteral;
    ++depth;
    LiteralCheckResult result = findAt(e);
    --depth;
    return result;
  }

  LiteralCheckResult findAt(const clang::Expr *e) {
    clang::ASTContext &context = *analyzer.astContext;
    if (e->isTypeDependent() || e->isValueDependent())
      return NotALiteral;
    e = e->IgnoreParenCasts();
    // A null format is no literal to parse, but it should not draw the non-literal message either;
    // UncheckedLiteral achieves both.
    if (e->isNullPointerConstant(context, clang::Expr::NPC_ValueDependentIsNotNull))
      return UncheckedLiteral;
    switch (e->getStmtClass()) {
    case clang::Stmt::StringLiteralClass:
      checkLiteral(llvm::cast<clang::StringLiteral>(e), e);
      return CheckedLiteral;
    case clang::Stmt::ObjCStringLiteralClass: {
      const auto *objc = llvm::cast<clang::ObjCStringLiteral>(e);
      checkLiteral(objc->getString(), objc);
      return CheckedLiteral;
    }
    case clang::Stmt::PredefinedExprClass:
      return UncheckedLiteral;
    case clang::Stmt::OpaqueValueExprClass: {
      // In `a ?: b` the true branch is an opaque value that stands for `a`, so the search goes on
      // in its source expression.
      const clang::Expr *source = llvm::cast<clang::OpaqueValueExpr>(e)->getSourceExpr();
      return source ? find(source) : NotALiteral;
    }
    case clang::Stmt::ImplicitCastExprClass:
      return find(llvm::cast<clang::ImplicitCastExpr>(e)->getSubExpr());
    case clang::Stmt::ConditionalOperatorClass:
    case clang::Stmt::BinaryConditionalOperatorClass: {
      const auto *conditional = llvm::cast<clang::AbstractConditionalOperator>(e);
      // The weaker branch decides, since the call may use either. `c ? "%d" : 0` parses the
      // literal and gives the smaller of CheckedLiteral and UncheckedLiteral, so no non-literal
      // message follows. A first branch that is no literal settles the result, and the second is
      // not visited.
      LiteralCheckResult left = find(conditional->getTrueExpr());
      if (left == NotALiteral)
        return NotALiteral;
      return std::min(left, find(conditional->getFalseExpr()));
    }
    case clang::Stmt::DeclRefExprClass:
      return findInVariable(llvm::cast<clang::DeclRefExpr>(e)->getDecl());
    case clang::Stmt::CallExprClass:
    case clang::Stmt::CXXMemberCallExprClass:
      return findInCall(llvm::cast<clang::CallExpr>(e));
    default:
      return NotALiteral;
    }
  }

  // A function that takes a va_list is typically called from a wrapper that forwards its own
  // format parameter. For such calls a variable without a usable initialiser is tolerated; for
  // others it counts as non-literal.
  LiteralCheckResult notConstant() const { return info.vaList ? UncheckedLiteral : NotALiteral; }

  LiteralCheckResult findInVariable(const clang::Decl *decl) {
    const auto *variable = llvm::dyn_cast<clang::VarDecl>(decl);
    if (!variable)
      return NotALiteral;
    clang::ASTContext &context = *analyzer.astContext;
    clang::QualType type = variable->getType();
    // An initialiser says something about the format only if the variable cannot change
    // afterwards. An array needs constant elements; a pointer must be constant itself and point to
    // constant characters. So `const char *const f = "%d"` is followed, while `const char *f =
    // "%d"` is not, as `f` may be reassigned.
    bool constant = false;
    if (const clang::ArrayType *array = context.getAsArrayType(type))
      constant = array->getElementType().isConstant(context);
    else if (const auto *pointer = type->getAs<clang::PointerType>())
      constant = type.isConstant(context) && pointer->getPointeeType().isConstant(context);
    else if (type->isObjCObjectPointerType())
      constant = type.isConstant(context);
    const clang::Expr *init = constant ? variable->getAnyInitializer() : nullptr;
    if (!init)
      return notConstant();
    // Unwraps a literal written in braces, as in `const char f[] = {"%d"}`, because `findAt` has
    // no case for initialiser lists.
    if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(init);
        list && list->isStringLiteralInit())
      init = ignoreParenImpCasts(list->getInit(0));
    // The canonical declaration is the key, so that all redeclarations of a variable count as one
    // when a cycle is detected.
    const clang::VarDecl *key = variable->getCanonicalDecl();
    if (!visiting.insert(key).second)
      return NotALiteral;
    LiteralCheckResult result = find(init);
    // Removed again after the visit, so the set holds only the variables on the current path.
    // Otherwise `c ? f : f` would take the second use of `f` for a cycle.
    visiting.erase(key);
    return result;
  }

  LiteralCheckResult findInCall(const clang::CallExpr *call) {
    if (const auto *callee = directCalleeOf(call)) {
      // A function with the format_arg attribute returns a string derived from one of its
      // arguments, as translation functions do, so the search continues in that argument. The call
      // may have too few arguments, hence the bounds test.
      if (const auto *formatArg = callee->getAttr<clang::FormatArgAttr>()) {
        unsigned index = formatArg->getFormatIdx().getASTIndex();
        return index < call->getNumArgs() ? find(call->getArg(index)) : NotALiteral;
      }
      unsigned builtin = callee->getBuiltinID();
      if ((builtin == clang::Builtin::BI__builtin___CFStringMakeConstantString ||
           builtin == clang::Builtin::BI__builtin___NSStringMakeConstantString) &&
          call->getNumArgs() > 0)
        return find(call->getArg(0));
    }
    return NotALiteral;
  }

  void checkLiteral(const clang::StringLiteral *literal, const clang::Expr *formatExpr) {
    // Wide, UTF-16 and UTF-32 literals are not parsed, as the parser works on single bytes. The
    // callers still return CheckedLiteral, so such a literal draws no non-literal message.
    if (!literal->isOrdinary() && !literal->isUTF8())
      return;
    clang::ASTContext &context = *analyzer.astContext;
    const clang::ConstantArrayType *array = context.getAsConstantArrayType(literal->getType());
    if (!array)
      return;
    uint64_t size = array->getSize().getZExtValue();
    llvm::StringRef bytes = literal->getBytes();
    uint64_t length = bytes.size();
    // The array size counts the terminator and the byte length does not: "%d" has size 3 and
    // length 2, giving min(3 - 1, 2) = 2. A larger array, `char f[10] = "%d"`, gives min(9, 2) =
    // 2. Raising the size to at least 1 keeps the subtraction from wrapping for an array of size
    // zero.
    uint64_t textLength = std::min<uint64_t>(std::max<uint64_t>(size, 1) - 1, length);
    clang::SourceLocation literalStart = literal->getBeginLoc();
    // The array may be too short for the terminator: `const char f[2] = "%d"` in C has size 2 and
    // length 2. Unless a null character stands among the bytes that fit, the text has no end and
    // is not parsed.
    if (size <= length && bytes.take_front(size).find('\0') == llvm::StringRef::npos) {
      analyzer.diagAtLocation(literalStart, diag::format_string_not_null_terminated)
          << formatExpr->getSourceRange();
      return;
    }
    // There is no return here: the checker still runs on the empty text.
    if (textLength == 0)
      analyzer.diagAtLocation(literalStart, diag::empty_format_string)
          << formatExpr->getSourceRange();
    const char *begin = bytes.data();
    const char *end = begin + textLength;
    bool boundsChecked = kind == FormatStringKind::BoundsPrintf ||
                         kind == FormatStringKind::BoundsScanf;
    const clang::LangOptions &languageOptions = context.getLangOpts();
    if (kind == FormatStringKind::Printf || kind == FormatStringKind::BoundsPrintf) {
      PrintfFormatChecker checker(analyzer, literal, formatExpr, args, info.firstDataArgument,
                                  info.vaList, boundsChecked, callKind);
      // A true result from the parser skips the search for unused arguments; after an incomplete
      // walk the coverage bits would say nothing reliable. The scanf branch follows the same rule.
      if (!parsePrintfString(checker, begin, end, languageOptions))
        checker.checkUnusedDataArguments();
    } else {
      ScanfFormatChecker checker(analyzer, literal, formatExpr, args, info.firstDataArgument,
                                 info.vaList, boundsChecked, callKind);
      if (!parseScanfString(checker, begin, end, languageOptions, boundsChecked))
        checker.checkUnusedDataArguments();
    }
  }
};

VariadicCallKind variadicCallKind(const clang::FunctionDecl *callee,
                                  const clang::FunctionProtoType *prototype,
                                  const clang::Expr *calleeExpr) {
  if (!prototype || !prototype->isVariadic())
    return NotVariadic;
  // The order of the tests matters: a constructor is also a CXXMethodDecl, so it must be
  // recognised before the method test. A static member function has no object and falls through to
  // Function.
  if (llvm::isa_and_nonnull<clang::CXXConstructorDecl>(callee))
    return Constructor;
  if (calleeExpr && calleeExpr->getType()->isBlockPointerType())
    return Block;
  if (const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee);
      method && !method->isStatic())
    return Method;
  if (!callee && calleeExpr &&
      calleeExpr->getType()->isSpecificPlaceholderType(clang::BuiltinType::BoundMember))
    return Method;
  return Function;
}

void checkFormatStringCall(LintASTAnalyzer &analyzer, const clang::FunctionDecl *callee,
                           const clang::CallExpr *call, const clang::FunctionProtoType *prototype,
                           const FormatCallInfo &info, FormatStringKind kind) {
  llvm::ArrayRef<const clang::Expr *> args(call->getArgs(), call->getNumArgs());
  // For a call through a member `operator()` the first argument is the object itself. Dropping it
  // lines the arguments up with the parameters: `log("%d", x)` has the arguments `log`, "%d" and
  // `x`, and the format then sits at index 0.
  if (const auto *operatorCall = llvm::dyn_cast<clang::CXXOperatorCallExpr>(call);
      operatorCall && llvm::isa<clang::CXXMethodDecl>(callee) && !args.empty())
    args = args.drop_front();
  VariadicCallKind callKind = variadicCallKind(callee, prototype, call->getCallee());
  // Calls to members of a class template are left for the instantiation.
  // CheckFormatStringsOfInstantiation tests the same condition when it collects deferred calls, so
  // the two must be changed together.
  if (callee->getDeclContext()->isDependentContext())
    return;
  if (info.formatIndex >= args.size())
    return;
  const clang::Expr *format = args[info.formatIndex];
  LiteralSearch search{analyzer, args, info, kind, callKind, {}, 0};
  // Only NotALiteral leads to the message below. Literals have already been checked during the
  // search, and an unchecked result is accepted silently.
  if (search.find(format->IgnoreParenCasts()) != NotALiteral)
    return;
  // When the format is the last argument, as in `printf(s)`, there are no data arguments and the
  // message differs from the one for `printf(s, x)`.
  analyzer.diagAtLocation(format->getBeginLoc(), args.size() == info.firstDataArgument
                                                     ? diag::non_literal_fmt_without_args
                                                     : diag::non_literal_fmt_with_args)
      << format->IgnoreParenCasts()->getSourceRange();
}

} // namespace

void CheckFormatString(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  // A call that depends on template parameters is checked in each instantiation.
  if (call->isInstantiationDependent())
    return;
  const clang::FunctionDecl *callee = directCalleeOf(call);
  if (!callee)
    return;
  const FunctionSemantics *semantics = analyzer.semanticsOf(callee);
  if (!semantics || (semantics->printfFormatArgument <= 0 && semantics->scanfFormatArgument <= 0))
    return;
  const auto *prototype = callee->getType()->getAs<clang::FunctionProtoType>();
  // In a variadic function the data starts after the last named parameter, which need not be the
  // format. For `f(const char *fmt, int level, ...)` the format position is 1 and `declared` is 2,
  // so the data starts at index 2 and `level` is not taken for data. Without "..." the 0 makes it
  // start right after the format.
  unsigned declared = prototype && prototype->isVariadic() ? prototype->getNumParams() : 0;
  unsigned boundsChecked = semantics->formatBoundsChecked ? 1 : 0;
  // Positions count from 1, and zero or less means that the function has no format of that kind.
  // Both kinds are tried, so a function registered for both is checked twice, once under each set
  // of rules.
  auto check = [&](int32_t position, unsigned printf) {
    if (position <= 0)
      return;
    FormatCallInfo info{unsigned(position - 1), std::max(unsigned(position), declared),
                        semantics->formatVaList};
    checkFormatStringCall(analyzer, callee, call, prototype, info,
                          static_cast<FormatStringKind>(2 * boundsChecked + printf));
  };
  check(semantics->printfFormatArgument, 1);
  check(semantics->scanfFormatArgument, 0);
}

void CheckFormatStringsOfInstantiation(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  // The calls that the template left to its instantiations (those that depend on its
  // parameters, and calls of its own class template's members) are checked here, with the
  // types of this instantiation; the instantiation's copy of a call is found by where the
  // call is written. The other calls were checked in the template.
  const clang::FunctionDecl *pattern = f->getTemplateInstantiationPattern();
  if (!pattern || !pattern->getBody() || !f->getBody())
    return;
  // The key holds the begin location in the upper 32 bits and the end location in the lower 32.
  // Both are needed because nested or chained calls can begin at the same place, as in `a(x)(y)`.
  // An instantiated call keeps the locations of the template text, so the keys of the two trees
  // agree.
  auto where = [](const clang::CallExpr *call) {
    return uint64_t(call->getBeginLoc().getRawEncoding()) << 32 | call->getEndLoc().getRawEncoding();
  };
  llvm::DenseSet<uint64_t> deferred;
  forEachStatementBelow(pattern->getBody(), [&](const clang::Stmt *s) {
    const auto *call = llvm::dyn_cast<clang::CallExpr>(s);
    if (!call)
      return;
    const clang::FunctionDecl *callee = directCalleeOf(call);
    if (call->isInstantiationDependent() || (callee && callee->getDeclContext()->isDependentContext()))
      deferred.insert(where(call));
  });
  if (deferred.empty())
    return;
  forEachStatementBelow(f->getBody(), [&](const clang::Stmt *s) {
    // Calls that are not in the set were checked in the template, and checking them again would
    // repeat their messages for each instantiation.
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s); call && deferred.contains(where(call)))
      CheckFormatString(analyzer, call);
  });
}

} // namespace tarvex
