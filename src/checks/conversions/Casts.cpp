// Cast expressions, explicit and implicit: qualifiers cast away (9005), integer division
// converted to floating point (653), integer constants made bool (1564), C-style and
// functional casts in C++ (1924, 1954, 1946), base-to-derived casts (1939), function
// pointers cast to other types (611, 9074, 9237), sign extension by a cast (571), void
// cast to void (792), and the classification of explicit casts by their types and kinds
// (507, 511, 519, 549, 920 to 930).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/conversions/ValueGuards.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ExprObjC.h"

#include <optional>
#include <string>

namespace tarvex {

namespace {

bool isCastDependent(const clang::CastExpr *cast) {
  return cast->isTypeDependent() || cast->isValueDependent();
}

/// A cast the programmer wrote: a named cast other than `dynamic_cast`, `const_cast` and
/// address-space casts, a functional cast or a C-style cast.
bool isWrittenConversionCast(const clang::CastExpr *cast) {
  return llvm::isa<clang::CXXStaticCastExpr, clang::CXXReinterpretCastExpr,
                   clang::CXXFunctionalCastExpr, clang::CStyleCastExpr>(cast);
}

/// The type a pointer or reference type designates; null for any other type.
clang::QualType designatedType(clang::QualType type) {
  if (const auto *pointer = type->getAs<clang::PointerType>())
    return pointer->getPointeeType();
  if (const auto *reference = type->getAs<clang::ReferenceType>())
    return reference->getPointeeType();
  return {};
}

bool pointsToCharacter(clang::QualType pointer) {
  return pointer->getPointeeType()->isCharType();
}

} // namespace

// --- qualifiers dropped by an explicit cast -----------------------------------------------

void CheckCastCvLoss(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  clang::QualType target = cast->getTypeAsWritten();
  const clang::Expr *operand = ignoreParenImpCasts(cast->getSubExprAsWritten());
  if (target.isNull() || operand->getType().isNull() || isCastDependent(cast))
    return;
  clang::QualType source = operand->getType();
  if (!target->isPointerType() || !source->isPointerType())
    return;
  clang::QualType t = target->getPointeeType(), s = source->getPointeeType();
  bool dropsConst = s.isConstQualified() && !t.isConstQualified();
  bool dropsVolatile = s.isVolatileQualified() && !t.isVolatileQualified();
  if (!dropsConst && !dropsVolatile)
    return;
  int which = (dropsConst ? 1 : 0) | (dropsVolatile ? 2 : 0);
  clang::SourceRange highlight = cast->getSourceRange();
  if (const auto *cStyle = llvm::dyn_cast<clang::CStyleCastExpr>(cast))
    highlight = clang::SourceRange(cStyle->getLParenLoc(), cStyle->getRParenLoc());
  analyzer.diag(cast->getBeginLoc(), cast, diag::cast_cv_loss)
      << which << (which == 3 ? 0 : 1) << highlight;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(operand);
  const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!var || var->getKind() != clang::Decl::Var)
    return;
  clang::SourceRange declared(var->getOuterLocStart(), var->getOuterLocStart());
  if (const clang::TypeSourceInfo *info = var->getTypeSourceInfo())
    declared.setEnd(info->getTypeLoc().getEndLoc());
  analyzer.diag(var->getLocation(), var, diag::note_declared_at) << declared;
}

// --- integer division converted to floating point -----------------------------------------

void CheckIntegerDivToFloat(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (isCastDependent(cast) || !cast->getType()->isFloatingType() ||
      !cast->getSubExpr()->getType()->isIntegerType())
    return;
  const auto *division = llvm::dyn_cast<clang::BinaryOperator>(cast->getSubExprAsWritten());
  if (!division || division->getOpcode() != clang::BO_Div)
    return;
  const clang::Expr *left = division->getLHS(), *right = division->getRHS();
  if (!ignoreParenImpCasts(left)->getType()->isIntegerType() ||
      !ignoreParenImpCasts(right)->getType()->isIntegerType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  std::optional<llvm::APSInt> l = integerConstant(left, context);
  std::optional<llvm::APSInt> r = integerConstant(right, context);
  // An exact division of two constants converts without loss.
  if (l && r && !r->isZero() && l->getBitWidth() == r->getBitWidth() &&
      l->isUnsigned() == r->isUnsigned() && (*l % *r).isZero())
    return;
  analyzer.diag(division->getOperatorLoc(), division, diag::integerdivtofloat)
      << cast->getType().getAsString(context.getPrintingPolicy()) << left->getSourceRange()
      << right->getSourceRange();
}

// --- integer constants converted to bool --------------------------------------------------

void CheckNonBitToBool(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  const clang::Expr *operand = cast->getSubExpr();
  if (cast->getCastKind() != clang::CK_IntegralToBoolean || operand->isTypeDependent() ||
      operand->isValueDependent())
    return;
  // A negation, comparison or logical operator already yields 0 or 1 (a static assertion's
  // condition in C is such an int).
  const auto *negation = llvm::dyn_cast<clang::UnaryOperator>(operand->IgnoreParenCasts());
  if ((negation && negation->getOpcode() == clang::UO_LNot) ||
      operand->isKnownToHaveBooleanValue(/*Semantic=*/false))
    return;
  std::optional<llvm::APSInt> value = integerConstant(operand, *analyzer.astContext);
  if (!value)
    return;
  if (const auto *literal =
          llvm::dyn_cast<clang::IntegerLiteral>(ignoreParenImpCasts(operand)))
    if (literal->getValue().ule(1))
      return;
  analyzer.diag(operand->getBeginLoc(), cast, diag::non_bit_to_bool) << decimalText(*value);
}

// --- C-style and functional casts in C++ --------------------------------------------------

/// The type of the value a cast converts: its operand as written, a function or an array
/// decayed to the pointer that is converted.
static clang::QualType castOperandType(clang::ASTContext &context, const clang::CastExpr *cast) {
  clang::QualType type = cast->getSubExprAsWritten()->getType();
  if (!type.isNull() && (type->isFunctionType() || type->isArrayType()))
    type = context.getDecayedType(type);
  return type;
}

void CheckCStyleCast(LintASTAnalyzer &analyzer, const clang::CStyleCastExpr *cast) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  clang::QualType type = cast->getType();
  bool toVoid = !type.isNull() && type->isVoidType();
  analyzer.diag(cast->getLParenLoc(), cast,
                toVoid ? diag::cstyle_cast_to_void : diag::cstyle_cast_existence)
      << castOperandType(*analyzer.astContext, cast) << type;
}

void CheckFunctionalCast(LintASTAnalyzer &analyzer, const clang::CXXFunctionalCastExpr *cast) {
  const clang::FunctionDecl *function = analyzer.currentFunction();
  if ((function && function->isTemplateInstantiation()) ||
      cast->getCastKind() == clang::CK_Dependent)
    return;
  const clang::NamedDecl *conversion = cast->getConversionFunction();
  if (const auto *constructor = llvm::dyn_cast_or_null<clang::CXXConstructorDecl>(conversion))
    if (constructor->getCanonicalDecl()->isExplicit())
      return;
  if (const auto *converter = llvm::dyn_cast_or_null<clang::CXXConversionDecl>(conversion))
    if (converter->getCanonicalDecl()->isExplicit())
      return;
  clang::SourceLocation at = cast->getBeginLoc();
  if (const clang::TypeSourceInfo *written = cast->getTypeInfoAsWritten())
    at = written->getTypeLoc().getBeginLoc();
  analyzer.diag(at, cast, diag::functional_cast)
      << cast->getSubExprAsWritten()->getType() << cast->getType();
}

// --- casts from a base class to a derived class -------------------------------------------

void CheckDowncast(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (llvm::isa<clang::CXXDynamicCastExpr>(cast) || isCastDependent(cast))
    return;
  // A cast to a reference has a class lvalue as its operand: the operand's own type is
  // the class cast from.
  clang::QualType targetType = cast->getType();
  if (const auto *written = llvm::dyn_cast<clang::ExplicitCastExpr>(cast))
    targetType = written->getTypeAsWritten();
  if (targetType.isNull())
    return;
  clang::QualType target = designatedType(targetType);
  clang::QualType operandType = cast->getSubExpr()->getType();
  clang::QualType source = targetType->isReferenceType() ? operandType
                                                           : designatedType(operandType);
  if (target.isNull() || source.isNull())
    return;
  const clang::CXXRecordDecl *derived = target->getAsCXXRecordDecl();
  const clang::CXXRecordDecl *base = source->getAsCXXRecordDecl();
  if (!derived || !base)
    return;
  bool report = cast->getCastKind() == clang::CK_BaseToDerived;
  if (cast->getCastKind() == clang::CK_BitCast && derived->hasDefinition() &&
      base->hasDefinition())
    report = derived->isDerivedFrom(base);
  if (report)
    analyzer.diag(cast->getBeginLoc(), cast, diag::downcast)
        << static_cast<const clang::NamedDecl *>(base)
        << static_cast<const clang::NamedDecl *>(derived);
}

// --- function pointers converted to other types ---------------------------------------------

void CheckFptrObjectCast(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (isCastDependent(cast))
    return;
  switch (cast->getCastKind()) {
  case clang::CK_LValueToRValue:
  case clang::CK_NoOp:
  case clang::CK_FunctionToPointerDecay:
  case clang::CK_BuiltinFnToFnPtr:
    return;
  default:
    break;
  }
  const clang::Expr *operand = cast->getSubExpr();
  clang::QualType to = cast->getType(), from = operand->getType();
  if (to.isNull() || from.isNull())
    return;
  bool toFunction = to->isFunctionPointerType(), fromFunction = from->isFunctionPointerType();
  // Every message here has a pointer to function on one side; that test is cheaper than
  // the null pointer constant's.
  if (!toFunction && !fromFunction)
    return;
  if (operand->isValueDependent() ||
      operand->isNullPointerConstant(*analyzer.astContext, clang::Expr::NPC_ValueDependentIsNotNull) !=
          clang::Expr::NPCK_NotNull)
    return;
  clang::QualType function = toFunction ? to : from, other = toFunction ? from : to;
  bool written = llvm::isa<clang::ExplicitCastExpr>(cast) && !llvm::isa<clang::ObjCBridgedCastExpr>(cast);
  if (written && to->isPointerType() && from->isPointerType() && toFunction != fromFunction)
    analyzer.diag(cast->getBeginLoc(), cast, diag::fptr_object_cast) << function << other;
  bool toBool = llvm::isa<clang::ImplicitCastExpr>(cast) && to->isBooleanType();
  if (!toBool && !to->isVoidType())
    analyzer.diag(cast->getBeginLoc(), cast, diag::fptr_object_cast_elective) << function << other;
  if (!to->isIntegralOrEnumerationType() && !from->isIntegralOrEnumerationType())
    analyzer.diag(cast->getBeginLoc(), cast, diag::fptr_non_integral_cast) << function << other;
}

// --- sign extension and void casts ---------------------------------------------------------

void CheckCastCausesSignExtension(LintASTAnalyzer &analyzer,
                                  const clang::ExplicitCastExpr *cast) {
  clang::QualType target = cast->getType();
  if (isCastDependent(cast) || target.isNull() || !target->isUnsignedIntegerType() ||
      target->isEnumeralType() || target->isBooleanType() || target->isCharType())
    return;
  const clang::Expr *operand = ignoreParenImpCasts(cast->getSubExpr());
  clang::QualType source = operand->getType();
  clang::ASTContext &context = *analyzer.astContext;
  if (source.isNull() || !source->isSignedIntegerType() || source->isEnumeralType() ||
      !mayBeNegative(operand, context) || integerConstant(operand, context) ||
      isGuardedNonNegative(analyzer, operand))
    return;
  if (context.getTypeSize(source) < context.getTypeSize(target))
    analyzer.diag(cast->getBeginLoc(), cast, diag::cast_causes_sign_extension)
        << source << target;
}

void CheckCastVoidToVoid(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (cast->getCastKind() == clang::CK_ToVoid &&
      cast->getSubExpr()->getType().getCanonicalType()->isVoidType())
    analyzer.diag(cast->getBeginLoc(), cast, diag::cast_void_to_void);
}

// --- every cast: the classification of explicit casts ---------------------------------------

void CheckCastConversions(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  // Every message here judges a cast the programmer wrote: the node's kind alone leaves
  // the implicit casts, most of all, at once.
  if (!isWrittenConversionCast(cast) || isCastDependent(cast))
    return;
  clang::QualType source = cast->getSubExprAsWritten()->getType();
  const clang::CastExpr *effective = cast;
  // An explicit cast that changes nothing over an implicit conversion is judged by that
  // conversion. Reading the operand's value converts nothing: the cast itself is judged.
  if (cast->getCastKind() == clang::CK_NoOp)
    if (const auto *inner = llvm::dyn_cast<clang::ImplicitCastExpr>(cast->getSubExpr()))
      if (inner->getCastKind() != clang::CK_LValueToRValue &&
          inner->getCastKind() != clang::CK_NoOp)
        effective = inner;
  clang::QualType target = effective->getType();
  if (source.isNull() || target.isNull() || source->isDependentType() ||
      target->isDependentType() || source->isSpecificBuiltinType(clang::BuiltinType::Overload))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::SourceLocation at = effective->getBeginLoc();
  bool sourcePointer = source->isPointerType(), targetPointer = target->isPointerType();
  // A pointer made Boolean is compared with null, not cut to fewer bits: `(bool)p`, and
  // the `static_cast<bool>(p)` of C++'s assert(p).
  bool sized = (sourcePointer && target->isIntegerType() && !target->isBooleanType()) ||
               (source->isIntegerType() && targetPointer) || (sourcePointer && targetPointer);
  if (sized && !source->isIncompleteType() && !target->isIncompleteType()) {
    uint64_t from = context.getTypeSize(source), to = context.getTypeSize(target);
    if (from > to) {
      unsigned id = sourcePointer && targetPointer ? diag::pointer_cast_to_smaller_pointer
                    : sourcePointer                ? diag::pointer_cast_to_smaller_int
                                                   : diag::int_cast_to_smaller_pointer;
      analyzer.diag(at, effective, id) << source << target << from << to;
    }
  }
  bool sourceEnum = source->isEnumeralType(), targetEnum = target->isEnumeralType();
  if ((sourcePointer && targetEnum) || (sourceEnum && targetPointer))
    analyzer.diag(at, effective, diag::cast_pointer_enum) << source << target;
  if (sourceEnum != targetEnum) {
    analyzer.diag(at, effective, diag::cast_enum_other) << source << target;
  } else if (!sourceEnum) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(cast->getSubExprAsWritten());
    const auto *enumerator =
        ref ? llvm::dyn_cast<clang::EnumConstantDecl>(ref->getDecl()) : nullptr;
    const auto *enumeration =
        enumerator ? llvm::dyn_cast<clang::EnumDecl>(enumerator->getDeclContext()) : nullptr;
    if (enumeration)
      analyzer.diag(at, effective, diag::cast_enum_other)
          << context.getTypeDeclType(enumeration) << target;
  }
  unsigned id = 0;
  switch (effective->getCastKind()) {
  case clang::CK_IntegralToPointer:
  case clang::CK_PointerToIntegral:
    id = diag::type_to_type_ptr_nonptr;
    break;
  case clang::CK_ToVoid:
    id = diag::type_to_type_void;
    break;
  case clang::CK_IntegralCast:
  case clang::CK_IntegralToBoolean:
    id = diag::type_to_type_integral;
    break;
  case clang::CK_IntegralToFloating:
  case clang::CK_FloatingToIntegral:
  case clang::CK_FloatingToBoolean:
  case clang::CK_FloatingCast:
    id = diag::type_to_type_floating;
    break;
  default:
    if (!sourcePointer || !targetPointer)
      return;
    if (target->isVoidPointerType() || source->isVoidPointerType())
      id = diag::type_to_type_void_ptr;
    else if (pointsToCharacter(source) != pointsToCharacter(target))
      id = pointsToCharacter(source) ? diag::type_to_type_char_to_nonchar
                                     : diag::type_to_type_nonchar_to_char;
    else if (pointsToCharacter(source))
      id = diag::type_to_type_interchar;
    else if (effective->getCastKind() != clang::CK_NoOp)
      id = diag::type_to_type_other;
    else
      return;
  }
  analyzer.diag(at, effective, id) << source << target;
}

} // namespace tarvex
