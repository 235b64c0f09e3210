// Implicit conversions of values to declared types: the entry points that describe each
// conversion, the dispatcher with its own messages (negative constant to unsigned, integer
// narrowing, unsigned to signed of one size, long double to double), and the conversion
// checks it calls; and signed/unsigned operands of relational operators.
#include "checks/conversions/ConversionContext.h"
#include "checks/conversions/ConversionTypePairs.h"

#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/conversions/ValueGuards.h"
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "contexts/QuietUnits.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/BitPrecision.h"
#include "exprs/PrecisionEvaluation.h"
#include "exprs/PrecisionValue.h"
#include "misra/EssentialTypeChecks.h"
#include "misra/MisraC2004Conversions.h"
#include "misra/UnderlyingTypeConversions.h"
#include "options/LintContext.h"
#include "strong/StrongTypeChecks.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"

#include <optional>
#include <string>

namespace tarvex {

namespace {

/// The messages of the conversion checks that ask their gate before they work anything out.
constexpr unsigned kConversionMessages[] = {569, 919, 1547, 734, 736, 732, 466, 915, 1786, 1785,
                                            916, 9128, 907, 908, 570, 712, 713, 735, 605};
constexpr unsigned kConversionMessageCount = sizeof kConversionMessages / sizeof kConversionMessages[0];
static_assert(kConversionMessageCount <= 32);

constexpr unsigned conversionMessageBit(unsigned number) {
  for (unsigned i = 0; i < kConversionMessageCount; ++i)
    if (kConversionMessages[i] == number)
      return i;
  return kConversionMessageCount;
}

/// A bit for each of those messages that can be issued nowhere in the unit being walked:
/// its gate then answers with a bit test.
thread_local constinit uint32_t conversionMessagesSilentInUnit = 0;

/// A bit for each of those messages that may be issued in one option context, asked of
/// its gate at the first conversion judged in that context: every element of a table's
/// initializer asks the same gates. Good while the context is the one in force and nothing
/// the gates read was edited (`decisionStateEdits`).
struct ConversionGates {
  const LintContext *context = nullptr;
  uint64_t edits = ~uint64_t(0);
  uint32_t mayIssue = 0;
};
thread_local constinit ConversionGates conversionGates;

uint32_t conversionGateBits() {
  LintContext &context = currentContext();
  ConversionGates &gates = conversionGates;
  if (&context != gates.context || decisionStateEdits() != gates.edits) {
    uint32_t bits = 0;
    for (unsigned i = 0; i < kConversionMessageCount; ++i)
      if (canIssueAnyMessage(context, &kConversionMessages[i], 1))
        bits |= uint32_t(1) << i;
    gates = {&context, decisionStateEdits(), bits};
  }
  return gates.mayIssue;
}

/// Whether message `Number` may be issued in the option context in force.
template <unsigned Number> bool mayIssue() {
  constexpr unsigned bit = conversionMessageBit(Number);
  static_assert(bit < kConversionMessageCount, "a conversion message without a bit");
  if (conversionMessagesSilentInUnit & (uint32_t(1) << bit))
    return false;
  return (conversionGateBits() >> bit) & 1;
}

/// The messages of the essential-type and MISRA checks that every conversion is handed to.
constexpr unsigned kRuleConversionMessages[] = {9034, 9031, 9225, 9226, 9114, 9116, 9117};
/// Whether none of them can be issued anywhere in the unit being walked: the conversions
/// then skip those checks, each of which would ask its own gate for every conversion.
thread_local constinit bool ruleConversionsSilentInUnit = false;

bool isBitwiseComplement(const clang::Expr *e) {
  const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e);
  return unary && unary->getOpcode() == clang::UO_Not;
}

bool isCompoundAssignment(const clang::Expr *e) {
  return e && llvm::isa<clang::CompoundAssignOperator>(e);
}

thread_local RecentPairs recentPairs;

/// What several checks of one conversion ask of it: the integer constant value of its source,
/// worked out at the first asking, once for the conversion, and the traits of its two types.
class ConversionFacts {
public:
  ConversionFacts(const ConversionContext &conversion, clang::ASTContext &context,
                  const PairTraits &pair)
      : pair(pair), conversion_(conversion), context_(context) {}
  const std::optional<llvm::APSInt> &constant() {
    if (!constantKnown_) {
      constant_ = integerConstant(conversion_.source, context_);
      constantKnown_ = true;
    }
    return constant_;
  }
  /// Sizes of integer types, asked only by the checks their traits let through.
  uint64_t targetSize() const { return pair.targetSize; }
  uint64_t sourceSize() const { return pair.sourceSize; }

  const PairTraits &pair;

private:
  const ConversionContext &conversion_;
  clang::ASTContext &context_;
  bool constantKnown_ = false;
  std::optional<llvm::APSInt> constant_;
};

/// A context for the conversion of `written` whose stripped form is the source.
ConversionContext conversionOf(llvm::StringRef contextName, const clang::Expr *written,
                               clang::QualType targetType, clang::SourceLocation location) {
  ConversionContext conversion;
  conversion.contextName = contextName;
  conversion.sourceAsWritten = written;
  conversion.source = ignoreParenImpCasts(written);
  conversion.sourceType = conversion.source->getType();
  conversion.targetType = targetType;
  conversion.at = location;
  return conversion;
}

/// The conversion of an argument or a list element: its messages stand where it begins.
ConversionContext conversionAtSource(llvm::StringRef contextName, const clang::Expr *written,
                                     clang::QualType targetType) {
  ConversionContext conversion = conversionOf(contextName, written, targetType, clang::SourceLocation());
  conversion.atSource = true;
  return conversion;
}

// --- the checks the dispatcher calls -------------------------------------------------------

void CheckLossOfInformation(LintASTAnalyzer &analyzer, const ConversionContext &conversion,
                            ConversionFacts &facts) {
  if (!mayIssue<569>())
    return;
  if (isCompoundAssignment(conversion.node) && conversion.contextName == "assignment")
    return;
  const std::optional<llvm::APSInt> &value = facts.constant();
  if (!value)
    return;
  const unsigned sign = facts.pair.sourceSign, avail = facts.pair.targetValueBits;
  unsigned need = (sign ? value->getSignificantBits() : value->getActiveBits()) - sign;
  if (need <= avail)
    return;
  analyzer.diag(conversion.source->getBeginLoc(), conversion.source, diag::loss_of_information)
      << conversion.contextName << conversion.sourceType << decimalText(*value)
      << need << conversion.targetType << avail;
}

/// A conversion involving a floating type that goes to a type of more bits.
void CheckLowToHighPrecisionConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (!mayIssue<919>())
    return;
  BitPrecision target = typePrecision(conversion.targetType, *analyzer.astContext);
  BitPrecision source = typePrecision(conversion.sourceType, *analyzer.astContext);
  if (!target.isKnown || !source.isKnown || !isWiderPrecision(target, source))
    return;
  analyzer.diagAtLocation(conversion.location(), diag::low_prec_assigned_to_high_prec)
      << conversion.contextName << conversion.sourceType << conversion.targetType;
}

/// An array of a derived class named where a pointer to its base class is wanted.
void CheckArrayDecayToBaseClassPointer(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (!conversion.sourceAsWritten)
    return;
  const auto *toBase =
      llvm::dyn_cast<clang::ImplicitCastExpr>(conversion.sourceAsWritten->IgnoreParens());
  if (!toBase || toBase->getCastKind() != clang::CK_DerivedToBase || !mayIssue<1547>())
    return;
  const auto *decay = llvm::dyn_cast<clang::ImplicitCastExpr>(toBase->getSubExpr()->IgnoreParens());
  if (!decay || decay->getCastKind() != clang::CK_ArrayToPointerDecay ||
      !llvm::isa<clang::DeclRefExpr>(decay->getSubExpr()->IgnoreParens()))
    return;
  analyzer.diagAtLocation(conversion.location(),
                          diag::assigning_array_decay_to_base_class_pointer)
      << conversion.contextName;
}

// The loss checks below are asked only for a conversion between two types that differ
// after qualifiers (see CheckImplicitConversion): none asks that again.

/// Whether the tests around `e` keep its value within the range of `target`: such a
/// value loses nothing.
bool isGuardedWithin(const LintASTAnalyzer &analyzer, const clang::Expr *e, clang::QualType target) {
  std::optional<uint64_t> bound = guardedUpperBound(analyzer, e);
  if (!bound)
    return false;
  uint64_t width = analyzer.astContext->getIntWidth(target) - (target->isSignedIntegerOrEnumerationType() ? 1 : 0);
  return width >= 64 || *bound <= (uint64_t(1) << width) - 1;
}

/// Integer narrowing into a type smaller than int, judged by the bits the value can have.
void CheckLossOfPrecision(LintASTAnalyzer &analyzer, const ConversionContext &conversion,
                          ConversionFacts &facts) {
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType target = conversion.targetType;
  const clang::Expr *e = conversion.source;
  if (!mayIssue<734>() || e->isValueDependent() || facts.constant())
    return;
  if (e->isKnownToHaveBooleanValue(/*Semantic=*/true))
    return;
  PrecisionFlags flags = PrecisionFlags::current();
  std::optional<PrecisionValue> targetBits = typePrecisionValue(target, context, flags);
  if (!targetBits)
    return;
  // What a compound assignment stores is the result of the operation on the left operand.
  const auto *compound = llvm::dyn_cast_or_null<clang::CompoundAssignOperator>(conversion.node);
  std::optional<PrecisionValue> valueBits = evaluatePrecisionValue(compound ? compound->getLHS() : e, context, flags);
  if (compound) {
    clang::BinaryOperator *plain = clang::BinaryOperator::Create(
        context, const_cast<clang::Expr *>(compound->getLHS()),
        const_cast<clang::Expr *>(compound->getRHS()),
        clang::BinaryOperator::getOpForCompoundAssignment(compound->getOpcode()),
        compound->getType(), compound->getValueKind(), compound->getObjectKind(),
        compound->getOperatorLoc(), compound->getFPFeatures());
    if (std::optional<PrecisionValue> result = evaluatePrecisionValue(plain, context, flags))
      valueBits = result;
  }
  if (!valueBits)
    return;
  uint32_t from = precisionBits(*valueBits, true, 0), to = precisionBits(*targetBits, true, 0);
  // A value has no more bits than the type that holds it: what a shift pushes out of
  // the operation's type is not among them.
  clang::QualType computed = compound ? compound->getComputationResultType() : e->getType();
  if (!computed.isNull() && computed->isIntegerType())
    from = std::min<uint32_t>(from, uint32_t(context.getIntWidth(computed)));
  if (to >= from || canRepresentPrecisionValue(*targetBits, *valueBits))
    return;
  if (!compound && isGuardedWithin(analyzer, e, target))
    return;
  analyzer.diagAtLocation(conversion.location(), diag::implicit_loss_of_precision)
      << conversion.contextName << from << to;
  if (shouldShowBitPatterns(*valueBits, currentContext().flag(Flag::dbg_p) != 0))
    analyzer.diagAtLocation(conversion.location(), diag::note_precision_bit_patterns)
        << precisionValueToString(*targetBits) << precisionValueToString(*valueBits);
}

/// A value of more bits than a float holds, converted to float.
void CheckLossOfFloatingPrecision(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType target = conversion.targetType, source = conversion.sourceType;
  // Only a float is judged: the value's bits are found for it alone.
  if (!mayIssue<736>() || !isBuiltinKind(target, clang::BuiltinType::Float))
    return;
  BitPrecision precision = expressionPrecision(conversion.source, context, true);
  if (!precision.isKnown)
    return;
  uint64_t bits = precision.bitCount;
  if (source->isSignedIntegerOrEnumerationType() && bits > 0)
    --bits;
  uint64_t width = context.getTypeSize(target);
  if (width >= bits)
    return;
  const SizeOptions &sizes = currentContext().sizes;
  if (int64_t(sizes.sb) * sizes.sc * sizes.sf >= int64_t(bits))
    return;
  analyzer.diagAtLocation(conversion.location(), diag::implicit_loss_of_floating_precision)
      << conversion.contextName << unsigned(bits) << unsigned(width);
}

/// A signed value that may be negative, converted to an unsigned type.
void CheckLossOfSign(LintASTAnalyzer &analyzer, const ConversionContext &conversion,
                     ConversionFacts &facts) {
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType target = conversion.targetType;
  if (!mayIssue<732>())
    return;
  const clang::Expr *e = conversion.source;
  // A constant keeps its sign in the message for a negative constant (570): settled first,
  // as it is the cheapest of the tests (every element of a table of literals meets it).
  if (facts.constant())
    return;
  // The tests of the types come first, then whether the value may be negative at all: the
  // bits of either side are found only where they can still decide.
  clang::QualType receiving = conversion.targetExpr ? conversion.targetExpr->getType() : target;
  if (receiving.isNull() || !receiving->isUnsignedIntegerType() || !e->getType()->isSignedIntegerType())
    return;
  const clang::Expr *judged = e;
  if (const auto *compound = llvm::dyn_cast_or_null<clang::CompoundAssignOperator>(conversion.node))
    judged = compound;
  if (!mayBeNegative(judged, context))
    return;
  BitPrecision targetPrecision = conversion.targetExpr
                                     ? expressionPrecision(conversion.targetExpr, context, true)
                                     : typePrecision(target, context);
  if (!targetPrecision.isKnown)
    return;
  BitPrecision sourcePrecision = expressionPrecision(e, context, true);
  if (!sourcePrecision.isKnown || sourcePrecision.bitCount < 2 || isGuardedNonNegative(analyzer, e) ||
      e->isNullPointerConstant(context, clang::Expr::NPC_ValueDependentIsNull))
    return;
  analyzer.diagAtLocation(conversion.location(), diag::loss_of_sign)
      << conversion.contextName << conversion.sourceType << conversion.targetType;
}

/// A conversion between pointers to functions of which exactly one has a prototype.
void CheckFunctionWithoutPrototypeConversion(LintASTAnalyzer &analyzer,
                                             const ConversionContext &conversion) {
  clang::QualType target = conversion.targetType, source = conversion.sourceType;
  if (!mayIssue<466>())
    return;
  clang::QualType targetFunction =
      target->isFunctionPointerType() ? target->getPointeeType() : target;
  clang::QualType sourceFunction =
      source->isFunctionPointerType() ? source->getPointeeType() : source;
  if (!targetFunction->isFunctionType() || !sourceFunction->isFunctionType())
    return;
  bool sourceProto = sourceFunction->getAs<clang::FunctionProtoType>() != nullptr;
  bool targetProto = targetFunction->getAs<clang::FunctionProtoType>() != nullptr;
  if (sourceProto == targetProto)
    return;
  analyzer.diagAtLocation(conversion.location(), diag::assignment_function_no_prototype)
      << (sourceProto ? "to" : "from") << conversion.contextName;
}

/// Implicit arithmetic conversions outside calls.
void CheckArithmeticConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (conversion.contextName == "call")
    return;
  const auto *cast = llvm::dyn_cast_or_null<clang::ImplicitCastExpr>(conversion.sourceAsWritten);
  if (!cast || !isArithmeticConversionKind(cast->getCastKind()) || !mayIssue<915>())
    return;
  const clang::TagDecl *tag = getTagDeclOfExpression(ignoreParenImpCasts(conversion.source));
  if (tag && tag == conversion.targetType->getAsTagDecl())
    return;
  analyzer.diag(conversion.source->getBeginLoc(), conversion.source, diag::arithmetic_conversion)
      << conversion.contextName << conversion.sourceType << conversion.targetType;
}

/// Conversions to and from bool in C++.
void CheckBooleanConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  clang::QualType target = conversion.targetType.getNonReferenceType();
  clang::QualType source = conversion.sourceType.getNonReferenceType();
  if (target->isDependentType() || source->isDependentType())
    return;
  if (target->isBooleanType() && !source->isBooleanType() && mayIssue<1786>())
    analyzer.diag(conversion.source->getBeginLoc(), conversion.source,
                  diag::implicit_conversion_to_boolean)
        << conversion.contextName << conversion.sourceType << conversion.targetType;
  if (source->isBooleanType() && !target->isBooleanType() && mayIssue<1785>())
    analyzer.diag(conversion.source->getBeginLoc(), conversion.source,
                  diag::implicit_conversion_from_boolean)
        << conversion.contextName << conversion.sourceType << conversion.targetType;
}

/// Pointer conversions that change what is pointed to, qualifiers aside.
void CheckImplicitPointerConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  clang::QualType target = conversion.targetType.getNonReferenceType().getUnqualifiedType();
  clang::QualType source = conversion.sourceType.getNonReferenceType().getUnqualifiedType();
  if (!mayIssue<916>())
    return;
  while (target->isPointerType() && source->isPointerType()) {
    target = target->getPointeeType().getUnqualifiedType();
    source = source->getPointeeType().getUnqualifiedType();
  }
  if (target->getUnqualifiedDesugaredType() == source->getUnqualifiedDesugaredType())
    return;
  analyzer.diag(conversion.source->getBeginLoc(), conversion.source,
                diag::implicit_pointer_conversion)
      << conversion.contextName << conversion.sourceType << conversion.targetType;
}

/// Plain characters initialized or passed from values of another type.
void CheckPlainCharConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (conversion.contextName == "assignment" || !mayIssue<9128>())
    return;
  const clang::Expr *source = conversion.source;
  if (llvm::isa<clang::BinaryOperator>(source) &&
      isPlainCharExpression(source, *analyzer.astContext))
    return;
  if (!isPlainCharType(conversion.targetType) || isPlainCharType(source->getType()))
    return;
  const auto *character = llvm::dyn_cast<clang::CharacterLiteral>(source);
  if (character && character->getKind() == clang::CharacterLiteralKind::Ascii)
    return;
  analyzer.diagAtLocation(conversion.location(), diag::plain_char_mixed_with_other);
}

/// Implicit conversions to and from pointers to void.
void CheckVoidPointerConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  bool toVoid = conversion.targetType->isVoidPointerType();
  bool fromVoid = conversion.sourceType->isVoidPointerType();
  if (!mayIssue<907>() && !mayIssue<908>())
    return;
  if (toVoid && !fromVoid)
    analyzer.diag(conversion.source->getExprLoc(), conversion.source,
                  diag::implicit_conversion_to_void_ptr)
        << conversion.contextName << conversion.sourceType << conversion.targetType;
  if (fromVoid && !toVoid)
    analyzer.diag(conversion.source->getExprLoc(), conversion.source,
                  diag::implicit_conversion_from_void_ptr)
        << conversion.contextName << conversion.sourceType << conversion.targetType;
}

// --- the dispatcher's own messages ---------------------------------------------------------

void checkNegativeConstantToUnsigned(LintASTAnalyzer &analyzer, const ConversionContext &conversion,
                                     bool complement, ConversionFacts &facts) {
  if (complement || !mayIssue<570>())
    return;
  const std::optional<llvm::APSInt> &value = facts.constant();
  if (!value || !value->isSigned() || !value->isNegative())
    return;
  analyzer.diag(conversion.source->getExprLoc(), conversion.source,
                diag::negative_int_constant_implicit_to_unsigned)
      << conversion.sourceType << decimalText(*value) << conversion.contextName
      << conversion.targetType;
}

/// Integer narrowing into a type of at least the size of int (712), and unsigned to signed
/// of the same size (713).
void checkIntegerConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion,
                            ConversionFacts &facts) {
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *source = conversion.source;
  if (source->isValueDependent())
    return;
  uint64_t targetSize = facts.targetSize(), sourceSize = facts.sourceSize();
  if (targetSize < sourceSize && targetSize >= context.getTypeSize(context.IntTy) &&
      mayIssue<712>() && !source->containsErrors() &&
      !source->isKnownToHaveBooleanValue(/*Semantic=*/true) &&
      !source->isIntegerConstantExpr(context)) {
    BitPrecision sourcePrecision = expressionPrecision(source, context, true);
    BitPrecision targetPrecision = typePrecision(conversion.targetType, context);
    if (sourcePrecision.isKnown && targetPrecision.isKnown) {
      uint32_t target = targetPrecision.bitCount, from = sourcePrecision.bitCount;
      if (conversion.targetType->isSignedIntegerType() && target > 0)
        --target;
      if (source->getType()->isSignedIntegerType() && from > 0)
        --from;
      if (target < from && !isGuardedWithin(analyzer, source, conversion.targetType))
        analyzer.diag(source->getBeginLoc(), source, diag::implicit_integer_shrink)
            << conversion.contextName << conversion.sourceType << conversion.targetType;
    }
  }
  // An enumeration's signedness is the implementation's choice, not the writer's.
  if (targetSize == sourceSize && conversion.sourceType->isUnsignedIntegerType() &&
      !conversion.sourceType->isEnumeralType() &&
      conversion.targetType->isSignedIntegerType() && mayIssue<713>())
    analyzer.diag(source->getBeginLoc(), source, diag::implicit_integer_unsigned_to_signed)
        << conversion.contextName << conversion.sourceType << conversion.targetType;
}

/// Whether a pointer conversion loses a qualifier of what is pointed to, at any level,
/// and, for function pointers, of the parameters of the function pointed to (compared in
/// the opposite direction, as a call through the converted pointer passes them).
void CheckPointeeConstChange(LintASTAnalyzer &analyzer, clang::QualType target,
                             clang::QualType source, clang::SourceLocation location,
                             llvm::StringRef contextName,
                             const clang::FunctionProtoType *targetFunction = nullptr,
                             const clang::FunctionProtoType *sourceFunction = nullptr) {
  while (target->isPointerType() && source->isPointerType()) {
    clang::QualType t = target->getPointeeType(), s = source->getPointeeType();
    if (s.isConstQualified() && !t.isConstQualified()) {
      if (targetFunction && sourceFunction)
        analyzer.diagAtLocation(location, diag::pointee_gain_lose_const_fp_param)
            << 1 << contextName << "const" << source << target
            << clang::QualType(targetFunction, 0) << clang::QualType(sourceFunction, 0);
      else
        analyzer.diagAtLocation(location, diag::pointee_gain_lose_const)
            << 1 << contextName << "const" << source << target;
    }
    if (s.isVolatileQualified() && !t.isVolatileQualified())
      analyzer.diagAtLocation(location, diag::pointee_gain_lose_const)
          << 1 << contextName << "volatile" << source << target;
    target = t;
    source = s;
  }
  while (target->isPointerType())
    target = target->getPointeeType();
  while (source->isPointerType())
    source = source->getPointeeType();
  const auto *targetProto = target->getAs<clang::FunctionProtoType>();
  const auto *sourceProto = source->getAs<clang::FunctionProtoType>();
  if (!targetProto || !sourceProto || targetProto->getNumParams() == 0 ||
      targetProto->getNumParams() != sourceProto->getNumParams())
    return;
  for (unsigned i = 0; i < targetProto->getNumParams(); ++i)
    CheckPointeeConstChange(analyzer, sourceProto->getParamType(i),
                            targetProto->getParamType(i), location, contextName, targetProto,
                            sourceProto);
}

// --- the innermost function a return statement leaves ---------------------------------------

/// The declared result type of what a return statement being visited returns from: the
/// innermost lambda on the walk path inside the current declaration, else the innermost
/// open function. Null inside a block, whose result type the walk does not follow.
clang::QualType returnTargetType(LintASTAnalyzer &analyzer) {
  if (analyzer.lambdaDepth > 0 || !analyzer.walkPath.empty()) {
    for (auto it = analyzer.walkPath.rbegin(); it != analyzer.walkPath.rend() && *it; ++it) {
      if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(*it))
        return lambda->getCallOperator()->getReturnType();
      if (llvm::isa<clang::BlockExpr>(*it))
        return {};
    }
  }
  const clang::FunctionDecl *function = analyzer.currentFunction();
  if (!function)
    return {};
  const auto *type = function->getType()->getAs<clang::FunctionType>();
  return type ? type->getReturnType() : clang::QualType();
}

void checkArgumentPairs(LintASTAnalyzer &analyzer, const clang::FunctionDecl *callee,
                        const clang::Expr *const *args, unsigned argCount, unsigned skip,
                        bool trackDefaults) {
  unsigned params = callee->getNumParams();
  unsigned available = argCount > skip ? argCount - skip : 0;
  bool library = isLibraryDecl(callee->getFirstDecl());
  for (unsigned i = 0; i < params && i < available; ++i) {
    const clang::Expr *arg = args[skip + i];
    if (!arg)
      continue;
    if (trackDefaults) {
      const clang::Expr *inner = arg;
      if (const auto *temporary = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(inner))
        inner = temporary->getSubExpr();
      inner = inner->IgnoreImpCasts();
      if (const auto *defaulted = llvm::dyn_cast<clang::CXXDefaultArgExpr>(inner))
        if (!analyzer.checkedDefaultArguments.insert(defaulted->getParam()).second)
          continue;
    }
    const clang::ParmVarDecl *param = callee->getParamDecl(i);
    if (!param || param->isInvalidDecl())
      continue;
    ConversionContext conversion = conversionAtSource("call", arg, param->getType());
    conversion.calleeIsLibrary = library;
    CheckImplicitConversion(analyzer, conversion);
  }
}

} // namespace

void CheckImplicitConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (conversion.sourceType.isNull() || conversion.targetType.isNull() || !conversion.source)
    return;
  if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(conversion.source)) {
    for (const clang::Expr *element : list->inits()) {
      if (!element)
        continue;
      ConversionContext item = conversionAtSource(conversion.contextName, element, element->getType());
      item.calleeIsLibrary = conversion.calleeIsLibrary;
      item.initList = list;
      CheckImplicitConversion(analyzer, item);
    }
    return;
  }
  if (conversion.sourceType->isDependentType() || conversion.targetType->isDependentType() ||
      conversion.source->containsErrors())
    return;
  // A value converted to its own type, qualifiers aside, keeps its size, sign, precision
  // and pointees: of the checks that compare the two types none has anything to say. The
  // arithmetic conversion reads the cast as written, and the pointer conversion, the rule
  // and the strong-type checks the types as named: they are asked in every case.
  // Each check below that the traits of the two types name is called only where they let
  // it through: its tests of the types alone are asked once for the pair.
  const PairTraits pair = recentPairs.of(conversion.targetType, conversion.sourceType, *analyzer.astContext);
  const bool sameType = pair.has(PairTraits::SameType);
  if (!sameType) {
    ConversionFacts facts(conversion, *analyzer.astContext, pair);
    if (pair.has(PairTraits::NegativeToUnsigned) && !conversion.source->isValueDependent())
      checkNegativeConstantToUnsigned(analyzer, conversion, isBitwiseComplement(conversion.source), facts);
    if (pair.has(PairTraits::PointeeChange) && mayIssue<605>())
      CheckPointeeConstChange(analyzer, conversion.targetType, conversion.sourceType,
                              conversion.source->getBeginLoc(), conversion.contextName);
    if (pair.has(PairTraits::IntegerShrink))
      checkIntegerConversion(analyzer, conversion, facts);
    if (pair.has(PairTraits::LongDoubleToDouble) && mayIssue<735>())
      analyzer.diag(conversion.source->getBeginLoc(), conversion.source, diag::implicit_ldbl_dbl)
          << conversion.contextName << conversion.sourceType << conversion.targetType;
    if (pair.has(PairTraits::LossOfInformation))
      CheckLossOfInformation(analyzer, conversion, facts);
    CheckArrayDecayToBaseClassPointer(analyzer, conversion);
    if (pair.has(PairTraits::LossOfPrecision))
      CheckLossOfPrecision(analyzer, conversion, facts);
    if (pair.has(PairTraits::FloatingLoss))
      CheckLossOfFloatingPrecision(analyzer, conversion);
    if (pair.has(PairTraits::LossOfSign))
      CheckLossOfSign(analyzer, conversion, facts);
    if (pair.has(PairTraits::LowToHigh))
      CheckLowToHighPrecisionConversion(analyzer, conversion);
    if (pair.has(PairTraits::NoPrototype))
      CheckFunctionWithoutPrototypeConversion(analyzer, conversion);
  }
  CheckArithmeticConversion(analyzer, conversion);
  if (!sameType)
    CheckBooleanConversion(analyzer, conversion);
  if (pair.has(PairTraits::PointerChange))
    CheckImplicitPointerConversion(analyzer, conversion);
  if (!sameType) {
    if (pair.has(PairTraits::PlainChar))
      CheckPlainCharConversion(analyzer, conversion);
    if (pair.has(PairTraits::VoidPointer))
      CheckVoidPointerConversion(analyzer, conversion);
  }
  if (!ruleConversionsSilentInUnit) {
    CheckAssignmentEssentialType(analyzer, conversion);
    CheckCompositeAssignment(analyzer, conversion);
    CheckMisraC2Rule10_1(analyzer, conversion);
    CheckMisraCppRule5_0_3(analyzer, conversion);
    CheckImplicitSignChange(analyzer, conversion);
  }
  checkStrongAssignment(analyzer, conversion);
}

void NoteRuleConversionSilence(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  ruleConversionsSilentInUnit = messagesShowNothingInUnit(*analyzer.sourceManager, kRuleConversionMessages);
  uint32_t silent = 0;
  for (unsigned i = 0; i < kConversionMessageCount; ++i)
    if (messagesShowNothingInUnit(*analyzer.sourceManager, {kConversionMessages[i]}))
      silent |= uint32_t(1) << i;
  conversionMessagesSilentInUnit = silent;
}

// --- entry points ----------------------------------------------------------------------------

void CheckAssignmentConversion(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!op->isAssignmentOp() || isDependent(op))
    return;
  const clang::Expr *lhs = op->getLHS(), *rhs = op->getRHS();
  if (!lhs || !rhs || lhs->getType().isNull())
    return;
  ConversionContext conversion = conversionOf("assignment", rhs, lhs->getType(),
                                              op->getOperatorLoc());
  conversion.targetExpr = ignoreParenImpCasts(lhs);
  conversion.node = op;
  if (!op->isCompoundAssignmentOp()) {
    CheckImplicitConversion(analyzer, conversion);
    return;
  }
  // A compound assignment limits the precision of its operation to the larger operand.
  LintContext &context = currentContext();
  int32_t saved = context.flag(Flag::pm);
  context.setFlag(Flag::pm, 1);
  CheckImplicitConversion(analyzer, conversion);
  context.setFlag(Flag::pm, saved);
}

void CheckReturnConversion(LintASTAnalyzer &analyzer, const clang::ReturnStmt *ret) {
  const clang::Expr *value = ret->getRetValue();
  if (!value || analyzer.functionStack.empty() || isDependent(value))
    return;
  clang::QualType target = returnTargetType(analyzer);
  if (target.isNull() || target->isUndeducedType())
    return;
  CheckImplicitConversion(analyzer, conversionOf("return", value, target, ret->getReturnLoc()));
}

void CheckArgumentConversions(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  if (isDependent(call))
    return;
  const auto *callee = directCalleeOf(call);
  if (!callee || callee->getNumParams() == 0)
    return;
  unsigned skip = llvm::isa<clang::CXXOperatorCallExpr>(call) && callee->isCXXInstanceMember();
  checkArgumentPairs(analyzer, callee, call->getArgs(), call->getNumArgs(), skip, true);
}

void CheckConstructArgumentConversions(LintASTAnalyzer &analyzer,
                                       const clang::CXXConstructExpr *construct) {
  const clang::CXXConstructorDecl *constructor = construct->getConstructor();
  if (!constructor)
    return;
  checkArgumentPairs(analyzer, constructor, construct->getArgs(), construct->getNumArgs(), 0,
                     false);
}

void CheckInitializerConversion(LintASTAnalyzer &analyzer, const clang::VarDecl *var) {
  if (var->isInvalidDecl() || !var->hasInit())
    return;
  const clang::Expr *init = var->getInit();
  if (!init || isDependent(init) || var->getType().isNull())
    return;
  CheckImplicitConversion(analyzer, [&] {
    ConversionContext conversion =
        conversionOf("initialization", init, var->getType(), var->getLocation());
    conversion.targetDecl = var;
    return conversion;
  }());
}

void CheckMemberInitializerConversions(LintASTAnalyzer &analyzer,
                                       const clang::CXXConstructorDecl *constructor) {
  if (constructor->isDependentContext() || constructor->isInvalidDecl())
    return;
  for (const clang::CXXCtorInitializer *init : constructor->inits()) {
    const clang::Expr *value = init->getInit();
    if (!value || isDependent(value))
      break;
    const clang::FieldDecl *member = init->getAnyMember();
    if (!member || !init->isAnyMemberInitializer() || llvm::isa<clang::CXXDefaultInitExpr>(value))
      continue;
    ConversionContext conversion = conversionOf("non-static data member initialization", value,
                                                member->getType(), value->getBeginLoc());
    conversion.targetDecl = member;
    CheckImplicitConversion(analyzer, conversion);
  }
}

void CheckFieldInitializerConversion(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (field->isInvalidDecl() || !field->hasInClassInitializer() ||
      field->getInClassInitStyle() != clang::ICIS_CopyInit)
    return;
  const clang::Expr *init = field->getInClassInitializer();
  if (!init || isDependent(init))
    return;
  ConversionContext conversion = conversionOf("non-static data member initialization", init,
                                              init->getType(), field->getLocation());
  conversion.targetDecl = field;
  CheckImplicitConversion(analyzer, conversion);
}

// --- signed and unsigned operands of a relational operator ----------------------------------

void CheckSignedUnsignedRelationalMixing(LintASTAnalyzer &analyzer,
                                         const clang::BinaryOperator *op) {
  if (!op->isRelationalOp() || isDependent(op))
    return;
  const clang::Expr *operands[2] = {op->getLHS(), op->getRHS()};
  const clang::Expr *stripped[2] = {ignoreParenImpCasts(operands[0]),
                                    ignoreParenImpCasts(operands[1])};
  for (const clang::Expr *e : stripped)
    if (e->getType().isNull() || !e->getType()->isIntegralOrEnumerationType())
      return;
  if (stripped[0]->getType()->isUnsignedIntegerOrEnumerationType() ==
      stripped[1]->getType()->isUnsignedIntegerOrEnumerationType())
    return;
  // An operand the tests around it show not negative compares as it is: `i >= 0 && i < n`.
  for (int i = 0; i < 2; ++i)
    if (operands[i]->getType()->isUnsignedIntegerOrEnumerationType() &&
        stripped[i]->getType()->isSignedIntegerOrEnumerationType() &&
        mayBeNegative(stripped[i], *analyzer.astContext) && !isGuardedNonNegative(analyzer, stripped[i]))
      analyzer.diag(operands[i]->getBeginLoc(), operands[i],
                    diag::signed_unsigned_relational_mixing);
}

} // namespace tarvex
