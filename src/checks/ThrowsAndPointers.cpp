// What a throw expression throws and where: a throw outside a try block in a destructor
// (1546), a rethrow outside every handler (9156), a thrown NULL macro (1419), a type the
// innermost function does not declare (1549) and a thrown object not derived from
// std::exception (3902). Conversions between pointers and integers (9091, 9078, 9010),
// from void pointers to other pointers (9079), null pointer constants (910, 9080) and
// pointer arithmetic (9016, 9017).
#include "checks/ExceptionTypes.h"

#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/InitializerLists.h"
#include "diag/catalogue/Catalogue.h"
#include "contexts/LintContextManager.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/CXXInheritance.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Lex/Lexer.h"

namespace tarvex {

namespace {

/// The canonical type without its top-level qualifiers.
clang::QualType stripped(clang::QualType t) { return t.getUnqualifiedType().getCanonicalType().getUnqualifiedType(); }

// A null type answers false here, and references, arrays and pointers to members do not count as
// pointers.
bool isPointer(clang::QualType t) { return !t.isNull() && t.getCanonicalType()->isPointerType(); }

/// Whether `derived` has `base` as an unambiguous base reached by a public path.
bool isPublicUnambiguousBase(clang::QualType derivedType, clang::QualType baseType) {
  const clang::CXXRecordDecl *derived = derivedType->getAsCXXRecordDecl();
  const clang::CXXRecordDecl *base = baseType->getAsCXXRecordDecl();
  // Scalars and pointers have no class declaration and end here with false. Both classes must be
  // defined, since the bases of an incomplete class cannot be walked.
  if (!derived || !base || !derived->hasDefinition() || !base->hasDefinition())
    return false;
  // Both the ambiguity search and the recorded paths are needed below, the first for isAmbiguous
  // and the second for the access of the path.
  clang::CXXBasePaths paths(/*FindAmbiguities=*/true, /*RecordPaths=*/true, /*DetectVirtual=*/false);
  if (!derived->isDerivedFrom(base, paths))
    return false;
  // With L and R each deriving from B and D deriving from both, a thrown D holds two B subobjects,
  // so a handler for B does not match. The lookup takes the canonical unqualified type, so a const
  // on the handler's class must be dropped first.
  if (paths.isAmbiguous(base->getASTContext().getCanonicalType(baseType.getUnqualifiedType())))
    return false;
  // The recorded access is that of the whole path, so one private or protected step on it makes
  // the answer false.
  return paths.front().Access == clang::AS_public;
}

} // namespace

// Matches a thrown type to a handler type as C++ does, without integer or floating conversions: a
// thrown int does not match long. CheckDirectThrowOfTypeNotDeclared applies it to the types of an
// exception specification.
bool catchesExceptionType(clang::QualType handler, clang::QualType thrown) {
  // A null handler type matches everything, even a null thrown type, so this test has to precede
  // the next one.
  if (handler.isNull())
    return true;
  if (thrown.isNull())
    return false;
  // The type of nullptr is not itself a pointer type, so the pointer branch below would miss it.
  // It matches any pointer or member pointer handler whatever the pointee.
  if (thrown->isSpecificBuiltinType(clang::BuiltinType::NullPtr)) {
    clang::QualType h = handler.getCanonicalType();
    if (h->isPointerType() || h->isMemberPointerType())
      return true;
  }
  // Qualifiers go first, then the reference, then the qualifiers of the referred type: const E &
  // becomes E, and an E handler and a const E & handler compare alike.
  clang::QualType h = stripped(handler), t = stripped(thrown);
  if (h->isReferenceType())
    h = stripped(h->getPointeeType());
  if (t->isReferenceType())
    t = stripped(t->getPointeeType());
  if (h == t)
    return true;
  if (h->isPointerType() && t->isPointerType()) {
    // The thrown pointee keeps its qualifiers while the handler's loses them, so a thrown int *
    // matches const int *, but a thrown const int * does not match int *.
    clang::QualType thrownPointee = t->getPointeeType().getCanonicalType();
    if (thrownPointee == stripped(h->getPointeeType()))
      return true;
    clang::QualType handlerPointee = h->getPointeeType().getCanonicalType();
    // A void * handler takes any object pointer that loses no qualifier. A function pointer is not
    // one, as its pointee is not an object type.
    if (h->isVoidPointerType() && thrownPointee->isObjectType() &&
        handlerPointee.isAtLeastAsQualifiedAs(thrownPointee))
      return true;
    if (!handlerPointee.isAtLeastAsQualifiedAs(thrownPointee))
      return false;
    // From here the pointees stand in for the pointers, so that a thrown Derived * reaches a Base
    // * handler through the same base test as class objects.
    h = handlerPointee;
    t = thrownPointee;
  }
  return isPublicUnambiguousBase(t, h);
}

void CheckDirectThrowInDestructor(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  const clang::CXXDestructorDecl *destructor = enclosingDestructorOutsideTry(analyzer, e);
  if (!destructor)
    return;
  analyzer.diag(e->getThrowLoc(), e, diag::direct_throw_in_destructor);
  // The note follows the warning it belongs to and points at the destructor.
  analyzer.diag(destructor->getOuterLocStart(), destructor, diag::note_declared_at);
}

void CheckThrowWithoutArgumentOutsideCatch(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  // A throw with an operand is not a rethrow, and a rethrow inside a handler has an exception to
  // pass on.
  if (e->getSubExpr() || isInsideCatchBlock(analyzer, e))
    return;
  analyzer.diag(e->getThrowLoc(), e, diag::throw_without_argument_outside_catch);
}

void CheckThrowNullMacro(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  if (!e->getSubExpr())
    return;
  const clang::Expr *operand = e->getSubExpr()->IgnoreParens();
  clang::SourceLocation begin = operand->getBeginLoc(), end = operand->getEndLoc();
  // Both ends of the operand must come from the macro: in throw NULL + 1 the end is plain text, so
  // the expression is not taken for a thrown NULL.
  if (!begin.isMacroID() || !end.isMacroID())
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  const clang::LangOptions &lang = analyzer.astContext->getLangOpts();
  if (clang::Lexer::getImmediateMacroName(begin, sm, lang) != "NULL" ||
      clang::Lexer::getImmediateMacroName(end, sm, lang) != "NULL")
    return;
  analyzer.diag(begin, e, diag::throw_null_macro);
}

void CheckDirectThrowOfTypeNotDeclared(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  const clang::Expr *operand = e->getSubExpr();
  // Any enclosing try block ends the check, whether or not one of its handlers fits the thrown
  // type.
  if (!operand || isDependent(operand) || isInsideTryBlock(analyzer, e))
    return;
  const clang::FunctionDecl *function = analyzer.currentFunction();
  if (!function)
    return;
  // A function type without a prototype carries no exception specification to compare with.
  const auto *proto = function->getType()->getAs<clang::FunctionProtoType>();
  if (!proto)
    return;
  // Without a dynamic specification the check runs only when the et flag is on. The list of types
  // is then empty, so the loop below finds no match and the throw is reported.
  if (!clang::isDynamicExceptionSpec(proto->getExceptionSpecType()) &&
      !currentContext().isOn(Flag::et))
    return;
  if (function->getType()->isDependentType())
    return;
  clang::QualType thrown = operand->getType().getCanonicalType();
  // One matching entry is enough: with throw(Base) declared, throwing a publicly derived class is
  // accepted. An empty list, as in throw(), accepts nothing.
  for (clang::QualType listed : proto->exceptions())
    if (catchesExceptionType(stripped(listed), thrown))
      return;
  analyzer.diag(e->getThrowLoc(), e, diag::direct_throw_of_type_not_declared)
      << operand->getType() << static_cast<const clang::NamedDecl *>(function);
}

void CheckThrownObjectNotDerivedFromStdException(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  const clang::Expr *operand = e->getSubExpr();
  if (!operand || isDependent(operand))
    return;
  const clang::CXXRecordDecl *thrownClass = operand->getType()->getAsCXXRecordDecl();
  const clang::CXXRecordDecl *exception = analyzer.stdExceptionClass;
  // A thrown int or pointer has no class and so is reported, even a pointer to a class derived
  // from std::exception.
  if (thrownClass && exception && thrownClass->hasDefinition() && exception->hasDefinition() &&
      thrownClass->isDerivedFrom(exception->getDefinition()))
    return;
  analyzer.diag(e->getExprLoc(), e, diag::thrown_object_not_derived_from_std_exception)
      << operand->getType();
}

void CheckCastFromPointerToInteger(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (cast->isTypeDependent())
    return;
  const auto *explicitCast = llvm::dyn_cast<clang::ExplicitCastExpr>(cast);
  clang::CastKind kind = cast->getCastKind();
  clang::QualType operandType = cast->getSubExprAsWritten()->getType();
  // This message is for explicit casts and also covers void pointers, so it comes before the void
  // pointer exit below. Casting an int * to long gives both messages, casting a void * to long
  // only this one.
  if (explicitCast && kind == clang::CK_PointerToIntegral)
    analyzer.diag(cast->getBeginLoc(), cast, diag::cast_from_pointer_to_integer)
        << operandType << explicitCast->getTypeAsWritten();
  // The cast may run either way; the pair is ordered so that the message names the pointer first.
  // For casts without a pointer the pair means nothing, and the test of the cast kind drops them.
  bool toPointer = isPointer(cast->getType());
  clang::QualType pointer = toPointer ? cast->getType() : operandType;
  clang::QualType other = toPointer ? operandType : cast->getType();
  if (pointer->isVoidPointerType())
    return;
  // A conversion to bool counts only when written as a cast, so if (p) stays silent.
  if (kind == clang::CK_IntegralToPointer || kind == clang::CK_PointerToIntegral ||
      (explicitCast && kind == clang::CK_PointerToBoolean))
    analyzer.diag(cast->getBeginLoc(), cast, diag::cast_between_pointer_and_integer) << pointer << other;
}

void CheckCastBetweenVoidPointerAndOtherPointer(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (isDependent(cast) || cast->getCastKind() == clang::CK_LValueToRValue ||
      cast->getCastKind() == clang::CK_NoOp)
    return;
  clang::QualType operandType = cast->getSubExprAsWritten()->getType();
  // Only the direction from void * to another pointer type is reported; a cast to void * leaves
  // here.
  if (operandType.isNull() || !operandType->isVoidPointerType() || cast->getType()->isVoidPointerType() ||
      !isPointer(cast->getType()))
    return;
  // A null pointer constant such as (void *)0 in C points to no object, so converting it is not
  // reported.
  if (cast->getSubExpr()->isNullPointerConstant(*analyzer.astContext,
                                                clang::Expr::NPC_ValueDependentIsNotNull) !=
      clang::Expr::NPCK_NotNull)
    return;
  analyzer.diag(cast->getBeginLoc(), cast, diag::cast_between_pvoid_and_pother) << cast->getType();
}

void CheckConversionFromIntegerToPointer(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (cast->isTypeDependent())
    return;
  clang::QualType operandType = cast->getSubExpr()->getType();
  if (!operandType->isIntegerType() || !isPointer(cast->getType()) || cast->getType()->isVoidPointerType())
    return;
  // A constant zero turned into a pointer has its own cast kind, so char *p = 0 is left to the
  // null pointer checks below.
  if (cast->getCastKind() == clang::CK_NullToPointer || cast->getCastKind() == clang::CK_NullToMemberPointer)
    return;
  analyzer.diag(cast->getExprLoc(), cast, diag::conversion_from_integer_to_pointer)
      << operandType << cast->getType();
}

void CheckImplicitZeroToPointer(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  // The operand must be the literal itself: a parenthesised (0) or a constant expression such as 1
  // - 1 does not qualify.
  if (cast->getCastKind() != clang::CK_NullToPointer || !llvm::isa<clang::IntegerLiteral>(cast->getSubExpr()))
    return;
  const clang::Stmt *parent = firstParentStatement(analyzer, cast);
  // An implicit step directly under an explicit cast belongs to a conversion that was written out,
  // as in static_cast<int *>(0).
  if (llvm::isa_and_nonnull<clang::ExplicitCastExpr>(parent))
    return;
  analyzer.diag(cast->getSubExpr()->getBeginLoc(), cast, diag::implicit_zero_to_pointer);
}

void CheckNullPointerConstantNotNULL(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (isDependent(cast) || cast->getCastKind() != clang::CK_NullToPointer)
    return;
  const clang::Expr *operand = cast->getSubExpr();
  // nullptr has a type of its own that is not integral, so it leaves here.
  if (!operand->getType()->isIntegralOrUnscopedEnumerationType())
    return;
  clang::SourceLocation begin = operand->IgnoreParens()->getBeginLoc();
  if (begin.isMacroID() && isInExpansionOfMacro(begin, "NULL", *analyzer.astContext))
    return;
  const clang::InitListExpr *list = nullptr;
  // Each step overwrites list, so it stays null unless the last ancestor seen is an initializer
  // list.
  visitWalkAncestors(analyzer, cast, [&](const clang::Stmt *parent, const clang::Stmt *) {
    list = llvm::dyn_cast<clang::InitListExpr>(parent);
    return list != nullptr;
  });
  // Only arrays get this exemption, for the int *a[3] = {0} idiom; a 0 in the initializer list of
  // a structure is still reported.
  if (list && list->getType()->isArrayType() && isZeroInitializer(list))
    return;
  analyzer.diag(operand->getBeginLoc(), cast, diag::null_pointer_constant_not_NULL);
}

void CheckPointerAddition(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  // The difference of two pointers is an integer, so p - q already leaves here.
  if (op->isTypeDependent() || !isPointer(op->getType()))
    return;
  clang::BinaryOperatorKind code = op->getOpcode();
  if (code != clang::BO_Add && code != clang::BO_Sub && code != clang::BO_AddAssign && code != clang::BO_SubAssign)
    return;
  if (isPointer(op->getLHS()->getType()) && isPointer(op->getRHS()->getType()))
    return;
  // The argument selects the wording: 0 for addition, 1 for subtraction.
  analyzer.diag(op->getOperatorLoc(), op, diag::pointer_addition)
      << int(code == clang::BO_Sub || code == clang::BO_SubAssign);
}

void CheckIncDecPointer(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (!op->isIncrementDecrementOp() || op->isTypeDependent() || !isPointer(op->getType()))
    return;
  // A range-based for over an array increments a hidden pointer that the front end declares as
  // implicit; nobody wrote that ++, so it is not reported.
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(op->getSubExpr()->IgnoreParenImpCasts()))
    if (ref->getDecl()->isImplicit())
      return;
  analyzer.diag(op->getBeginLoc(), op, diag::inc_dec_pointer) << int(op->isDecrementOp());
}

} // namespace tarvex
