// Implicit conversions of values to declared types: the entry points that describe each
// conversion, the dispatcher with its own messages (negative constant to unsigned, integer
// narrowing, unsigned to signed of one size, long double to double), and the conversion
// checks it calls; and signed/unsigned operands of relational operators.
#include "checks/ConversionContext.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/BitPrecision.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"

#include "llvm/ADT/SmallString.h"

#include <optional>
#include <string>

namespace tarvex {

namespace {

/// Whether message `number` may be issued in the option context in force.
bool mayIssue(unsigned number) { return canIssueAnyMessage(currentContext(), &number, 1); }

/// The value in decimal, with a minus sign when it is signed and negative.
std::string decimal(const llvm::APSInt &value) {
  llvm::SmallString<24> text;
  value.toString(text, 10);
  return std::string(text);
}

bool isBitwiseComplement(const clang::Expr *e) {
  const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e);
  return unary && unary->getOpcode() == clang::UO_Not;
}

bool isCompoundAssignment(const clang::Expr *e) {
  return e && llvm::isa<clang::CompoundAssignOperator>(e);
}

/// A context for the conversion of `written` whose stripped form is the source.
ConversionContext conversionOf(llvm::StringRef contextName, const clang::Expr *written,
                               clang::QualType targetType, clang::SourceLocation location) {
  ConversionContext conversion;
  conversion.contextName = contextName;
  conversion.sourceAsWritten = written;
  // sourceType is taken after the casts are gone, so it is the type the value had before the
  // conversion. For `short s = 70000;` the written expression is a cast to short, while the source
  // is the literal of type int.
  conversion.source = written->IgnoreParenImpCasts();
  conversion.sourceType = conversion.source->getType();
  conversion.targetType = targetType;
  conversion.location = location;
  return conversion;
}

// --- the checks the dispatcher calls -------------------------------------------------------

void CheckLossOfInformation(LintASTAnalyzer &analyzer, ConversionContext conversion) {
  if (!mayIssue(569))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  if (!conversion.targetType->isIntegerType() || !conversion.sourceType->isIntegerType())
    return;
  // In `c += 300` the constant is an operand of the addition and not the value stored, so its size
  // says nothing about the loss on assignment.
  if (isCompoundAssignment(conversion.node) && conversion.contextName == "assignment")
    return;
  const clang::Expr *e = conversion.source->IgnoreParenImpCasts();
  std::optional<llvm::APSInt> value = integerConstant(e, context);
  if (!value)
    return;
  // Both counts below leave out the sign bit, so signed and unsigned sides are compared by
  // magnitude bits alone.
  unsigned sign = e->getType()->isSignedIntegerOrEnumerationType() ? 1 : 0;
  // Assigning 300 to a signed char: 300 needs 10 significant bits as a signed value, less the sign
  // gives 9, and the target offers 8 - 1 = 7, so it is reported. For -1 the need is 1 - 1 = 0,
  // which fits any target.
  unsigned need = (sign ? value->getSignificantBits() : value->getActiveBits()) - sign;
  unsigned avail = static_cast<unsigned>(context.getTypeSize(conversion.targetType)) -
                   (conversion.targetType->isSignedIntegerOrEnumerationType() ? 1 : 0);
  if (need <= avail)
    return;
  analyzer.diag(conversion.source->getBeginLoc(), conversion.source, diag::loss_of_information)
      << conversion.contextName << conversion.sourceType << decimal(*value)
      << need << conversion.targetType << avail;
}

/// A conversion involving a floating type that goes to a type of more bits.
void CheckLowToHighPrecisionConversion(LintASTAnalyzer &analyzer, ConversionContext conversion) {
  // One floating side is enough, so int to double is examined here as well as float to double.
  // Purely integer conversions leave.
  if (!mayIssue(919) ||
      !(conversion.targetType->isFloatingType() || conversion.sourceType->isFloatingType()))
    return;
  BitPrecision target = typePrecision(conversion.targetType, *analyzer.astContext);
  BitPrecision source = typePrecision(conversion.sourceType, *analyzer.astContext);
  // If either precision is unknown, no order between the types can be claimed and nothing is
  // reported.
  if (!target.isKnown || !source.isKnown || !isWiderPrecision(target, source))
    return;
  analyzer.diagAtLocation(conversion.location, diag::low_prec_assigned_to_high_prec)
      << conversion.contextName << conversion.sourceType << conversion.targetType;
}

// --- the dispatcher's own messages ---------------------------------------------------------

void checkNegativeConstantToUnsigned(LintASTAnalyzer &analyzer,
                                     const ConversionContext &conversion, bool complement) {
  // A Boolean target keeps no sign to lose: any non-zero value becomes true.
  if (complement || !mayIssue(570) || !conversion.sourceType->isSignedIntegerType() ||
      !conversion.targetType->isUnsignedIntegerType() || conversion.targetType->isBooleanType())
    return;
  // Requires a constant the evaluator can fold. `unsigned u = -1;` gives a signed, negative value
  // and is reported; for `~0` the caller passes complement as true, because such a mask is
  // normally meant as a bit pattern.
  std::optional<llvm::APSInt> value = integerConstant(conversion.source, *analyzer.astContext);
  if (!value || !value->isSigned() || !value->isNegative())
    return;
  analyzer.diag(conversion.source->getExprLoc(), conversion.source,
                diag::negative_int_constant_implicit_to_unsigned)
      << conversion.sourceType << decimal(*value) << conversion.contextName
      << conversion.targetType;
}

/// Integer narrowing into a type of at least the size of int (712), and unsigned to signed
/// of the same size (713).
void checkIntegerConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *source = conversion.source;
  // The constant test below evaluates the expression, which must not happen while its value
  // depends on a template parameter.
  if (source->isValueDependent() || !conversion.targetType->isIntegerType() ||
      !conversion.sourceType->isIntegerType())
    return;
  uint64_t targetSize = context.getTypeSize(conversion.targetType);
  uint64_t sourceSize = context.getTypeSize(conversion.sourceType);
  // Targets smaller than int do not enter this branch. Constants and expressions known to be
  // Boolean are also excluded, since their actual value and not their type decides whether they
  // fit.
  if (targetSize < sourceSize && targetSize >= context.getTypeSize(context.IntTy) &&
      mayIssue(712) && !source->containsErrors() &&
      !source->isKnownToHaveBooleanValue(/*Semantic=*/true) &&
      !source->isIntegerConstantExpr(context)) {
    // The source is measured as an expression and the target as a type, so an expression known to
    // need fewer bits than its type can pass.
    BitPrecision sourcePrecision = expressionPrecision(source, context, true);
    BitPrecision targetPrecision = typePrecision(conversion.targetType, context);
    if (sourcePrecision.isKnown && targetPrecision.isKnown) {
      uint32_t target = targetPrecision.bitCount, from = sourcePrecision.bitCount;
      // The sign bit is dropped on each signed side. An unsigned 64-bit expression of 32 known
      // bits going to a 32-bit int compares 31 with 32 and is reported; going to a 32-bit unsigned
      // int it compares 32 with 32 and is not.
      if (conversion.targetType->isSignedIntegerType() && target > 0)
        --target;
      if (source->getType()->isSignedIntegerType() && from > 0)
        --from;
      if (target < from)
        analyzer.diag(source->getBeginLoc(), source, diag::implicit_integer_shrink)
            << conversion.contextName << conversion.sourceType << conversion.targetType;
    }
  }
  // Sizes must be equal, so this and the narrowing branch above cannot both report one conversion.
  // Constants are not exempt here: `int i = 1u;` is reported.
  if (targetSize == sourceSize && conversion.sourceType->isUnsignedIntegerType() &&
      conversion.targetType->isSignedIntegerType() && mayIssue(713))
    analyzer.diag(source->getBeginLoc(), source, diag::implicit_integer_unsigned_to_signed)
        << conversion.contextName << conversion.sourceType << conversion.targetType;
}

bool isBuiltinKind(clang::QualType type, clang::BuiltinType::Kind kind) {
  // Uses the canonical type, so a typedef of long double or double is recognised too.
  const auto *builtin = llvm::dyn_cast<clang::BuiltinType>(type.getCanonicalType());
  return builtin && builtin->getKind() == kind;
}

void checkLongDoubleToDouble(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (isBuiltinKind(conversion.sourceType, clang::BuiltinType::LongDouble) &&
      isBuiltinKind(conversion.targetType, clang::BuiltinType::Double) && mayIssue(735))
    analyzer.diag(conversion.source->getBeginLoc(), conversion.source, diag::implicit_ldbl_dbl)
        << conversion.contextName << conversion.sourceType << conversion.targetType;
}

// --- the innermost function a return statement leaves ---------------------------------------

/// The declared result type of what a return statement being visited returns from: the
/// innermost lambda on the walk path inside the current declaration, else the innermost
/// open function. Null inside a block, whose result type the walk does not follow.
clang::QualType returnTargetType(LintASTAnalyzer &analyzer) {
  if (analyzer.lambdaDepth > 0 || !analyzer.walkPath.empty()) {
    // Searches from the innermost node outwards and stops at a null entry, so that a lambda beyond
    // that entry is not taken for the one being returned from.
    for (auto it = analyzer.walkPath.rbegin(); it != analyzer.walkPath.rend() && *it; ++it) {
      if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(*it))
        return lambda->getCallOperator()->getReturnType();
      // The null type makes CheckReturnConversion leave without a check. Going on outwards would
      // compare the value with the result type of the wrong function.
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
  // Guards the unsigned subtraction: with argCount 0 and skip 1 it would otherwise wrap to a huge
  // count.
  unsigned available = argCount > skip ? argCount - skip : 0;
  bool library = isLibraryDecl(callee->getFirstDecl());
  // Stops at the shorter of the two lists, so the extra arguments of a variadic call, which have
  // no parameter type to convert to, are not examined.
  for (unsigned i = 0; i < params && i < available; ++i) {
    const clang::Expr *arg = args[skip + i];
    if (!arg)
      continue;
    // A default argument is one expression shared by the calls that omit it. The set remembers its
    // parameter, and insert() returns false in `second` from the next such call on, so the same
    // conversion is not reported at every call.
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
    ConversionContext conversion = conversionOf("call", arg, param->getType(), arg->getBeginLoc());
    conversion.calleeIsLibrary = library;
    CheckImplicitConversion(analyzer, conversion);
  }
}

} // namespace

void CheckImplicitConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (conversion.sourceType.isNull() || conversion.targetType.isNull() || !conversion.source)
    return;
  // A list has no single value to convert, so its elements are dispatched one by one, nested lists
  // through the same recursion, and the list itself gets none of the checks below.
  if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(conversion.source)) {
    for (const clang::Expr *element : list->inits()) {
      if (!element)
        continue;
      // The element still carries its implicit cast, so its type is the one converted to, and
      // conversionOf strips the cast to find the source. In C, for `unsigned a[2] = {1, -1};` the
      // second element has type unsigned int and the source type int, which brings it to the
      // negative constant check.
      ConversionContext item = conversionOf(conversion.contextName, element, element->getType(),
                                            element->getBeginLoc());
      item.calleeIsLibrary = conversion.calleeIsLibrary;
      item.initList = list;
      CheckImplicitConversion(analyzer, item);
    }
    return;
  }
  // Dependent types have no size or signedness yet, and the checks below ask for both.
  if (conversion.sourceType->isDependentType() || conversion.targetType->isDependentType() ||
      conversion.source->containsErrors())
    return;
  bool complement = isBitwiseComplement(conversion.source);
  // This test guards the constant evaluation in the callee, which has no such test of its own.
  if (!conversion.source->isValueDependent())
    checkNegativeConstantToUnsigned(analyzer, conversion, complement);
  checkIntegerConversion(analyzer, conversion);
  checkLongDoubleToDouble(analyzer, conversion);
  CheckLossOfInformation(analyzer, conversion);
  CheckLowToHighPrecisionConversion(analyzer, conversion);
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
  // targetExpr and node are set after conversionOf, which fills neither. CheckLossOfInformation
  // relies on `node` to recognise a compound assignment.
  conversion.targetExpr = lhs->IgnoreParenImpCasts();
  conversion.node = op;
  if (!op->isCompoundAssignmentOp()) {
    CheckImplicitConversion(analyzer, conversion);
    return;
  }
  // A compound assignment limits the precision of its operation to the larger operand.
  LintContext &context = currentContext();
  // The flag belongs to the context in force and outlives this call, so the old value is kept and
  // put back. An early return added between the two setFlag calls would leave it at 1 for later
  // checks.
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
  // With a deduced `auto` result that is not settled yet, there is no declared type to compare the
  // value with.
  if (target.isNull() || target->isUndeducedType())
    return;
  CheckImplicitConversion(analyzer, conversionOf("return", value, target, ret->getReturnLoc()));
}

void CheckArgumentConversions(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  if (isDependent(call))
    return;
  const auto *callee = llvm::dyn_cast_or_null<clang::FunctionDecl>(call->getCalleeDecl());
  if (!callee || callee->getNumParams() == 0)
    return;
  // For a member operator the object is the first argument of the call but has no parameter. In `a
  // + b` with a member operator+, skip is 1, so args[1], that is b, pairs with parameter 0.
  unsigned skip = llvm::isa<clang::CXXOperatorCallExpr>(call) && callee->isCXXInstanceMember();
  checkArgumentPairs(analyzer, callee, call->getArgs(), call->getNumArgs(), skip, true);
}

void CheckConstructArgumentConversions(LintASTAnalyzer &analyzer,
                                       const clang::CXXConstructExpr *construct) {
  const clang::CXXConstructorDecl *constructor = construct->getConstructor();
  if (!constructor)
    return;
  // Constructor arguments hold no object, so skip is 0. Default arguments are not tracked here, so
  // they are looked at on each construction that uses them.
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
    // Set inside the lambda so that the finished context can be passed directly as a const
    // reference.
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
    // Base and delegating initializers name no member and are passed over. A CXXDefaultInitExpr
    // stands for the initializer written in the class, which CheckFieldInitializerConversion
    // examines at the field itself; checking it here would repeat it for each constructor.
    if (!member || !init->isAnyMemberInitializer() || llvm::isa<clang::CXXDefaultInitExpr>(value))
      continue;
    ConversionContext conversion = conversionOf("non-static data member initialization", value,
                                                member->getType(), value->getBeginLoc());
    conversion.targetDecl = member;
    CheckImplicitConversion(analyzer, conversion);
  }
}

void CheckFieldInitializerConversion(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  // Only the form `int x = value;` is examined; `int x{value};` has the list style and leaves
  // here.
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
  // Two views of each operand are kept: `operands` shows the type after the usual arithmetic
  // conversions, `stripped` the type before them.
  const clang::Expr *stripped[2] = {operands[0]->IgnoreParenImpCasts(),
                                    operands[1]->IgnoreParenImpCasts()};
  for (const clang::Expr *e : stripped)
    if (e->getType().isNull() || !e->getType()->isIntegralOrEnumerationType())
      return;
  // Mixing requires the original types to differ in signedness. Two signed operands or two
  // unsigned ones leave here.
  if (stripped[0]->getType()->isUnsignedIntegerOrEnumerationType() ==
      stripped[1]->getType()->isUnsignedIntegerOrEnumerationType())
    return;
  // Reports the operand that was signed and became unsigned. For `i < u` with int and unsigned
  // int, i is converted to unsigned and reported if it may be negative. For an unsigned char
  // compared with an int, the char is promoted to int, neither operand ends up unsigned, and
  // nothing is said.
  for (int i = 0; i < 2; ++i)
    if (operands[i]->getType()->isUnsignedIntegerOrEnumerationType() &&
        stripped[i]->getType()->isSignedIntegerOrEnumerationType() &&
        mayBeNegative(stripped[i], *analyzer.astContext))
      analyzer.diag(operands[i]->getBeginLoc(), operands[i],
                    diag::signed_unsigned_relational_mixing);
}

} // namespace tarvex
