// Small questions about expressions that several check families and the expression
// analyses ask: the type that carries a value before widening, and whether a value can
// be negative.
#pragma once

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

#include <optional>
#include <string>

namespace clang {
class CXXMemberCallExpr;
}

namespace tarvex {

/// The narrowest type that carries the expression's value before widening conversions:
/// through parentheses the inner expression's; through a cast the narrower of the cast's
/// type and the operand's effective type (of two integer types of equal size the unsigned
/// one); for a bit-field member an integer type of the field's width and the member type's
/// signedness; for an integer arithmetic or bitwise operator the combination of its
/// operands' effective types that holds every result (below), when narrower than the
/// operator's own type; for any other expression its own type. Null for no expression.
///
/// Operators: `&` the narrowest unsigned operand, else the wider operand; `|` and `^` the
/// wider operand when both have one signedness or the signed one is wider; `>>` the left
/// operand; `/` the left operand and `%` the narrower operand when both are unsigned; `*`
/// as `|` when the flag `pm` is on (and `po` off); `+`, `-`, `<<` and the rest their own type.
clang::QualType effectiveExpressionType(const clang::Expr *expr, clang::ASTContext &context);
/// The same with the flags `pm` and `po` given instead of read from the option context.
clang::QualType effectiveExpressionType(const clang::Expr *expr, clang::ASTContext &context,
                                        bool limitToMaximum, bool limitToOperationType);

/// Whether the value of the expression may be negative. False for none, for a dependent
/// expression and for one of an unsigned type, bool or a pointer; a constant by the sign of
/// its value; otherwise by its form: differences of signed values, signed variables,
/// members and call results may be; comparisons, logical operators, right shifts, `&` with
/// an operand that cannot be negative, and casts to unsigned types are not; other operators
/// and the conditional operator by their operands; widening casts by their operand.
bool mayBeNegative(const clang::Expr *expr, clang::ASTContext &context);

/// Whether an implicit conversion of this kind changes an arithmetic value: between
/// integer types, integer and floating types, floating types, or to bool.
bool isArithmeticConversionKind(clang::CastKind kind);

/// The left-most operand of a chain of built-in `||`, parentheses and implicit conversions
/// removed at every level: what a condition tests first.
const clang::Expr *leftmostOfLogicalOr(const clang::Expr *e);

/// Whether the expression's type or value depends on a template parameter.
inline bool isDependent(const clang::Expr *e) { return e->isTypeDependent() || e->isValueDependent(); }

/// What `Expr::IgnoreParenImpCasts` answers: implicit casts and parentheses, the nodes it
/// passes nearly always, are passed in line; an expression that stops there and is none of
/// the rarer nodes it also passes is the answer.
inline const clang::Expr *ignoreParenImpCasts(const clang::Expr *e) {
  for (;;) {
    if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
      e = cast->getSubExpr();
    else if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(e))
      e = paren->getSubExpr();
    else
      break;
  }
  switch (e->getStmtClass()) {
  case clang::Stmt::UnaryOperatorClass:
    return llvm::cast<clang::UnaryOperator>(e)->getOpcode() == clang::UO_Extension ? e->IgnoreParenImpCasts() : e;
  case clang::Stmt::ConstantExprClass:
  case clang::Stmt::ExprWithCleanupsClass:
  case clang::Stmt::MaterializeTemporaryExprClass:
  case clang::Stmt::SubstNonTypeTemplateParmExprClass:
  case clang::Stmt::GenericSelectionExprClass:
  case clang::Stmt::ChooseExprClass:
  case clang::Stmt::PredefinedExprClass:
    return e->IgnoreParenImpCasts();
  default:
    return e;
  }
}
inline clang::Expr *ignoreParenImpCasts(clang::Expr *e) {
  return const_cast<clang::Expr *>(ignoreParenImpCasts(static_cast<const clang::Expr *>(e)));
}

/// What `Expr::IgnoreParenCasts` answers: implicit casts and parentheses are passed in line
/// (`ignoreParenImpCasts`); where that stops at a node no cast, parenthesis or other node it
/// also passes can be (a name, a member, an operator, a literal, a subscript, a call), that
/// is the answer.
inline const clang::Expr *ignoreParenCasts(const clang::Expr *e) {
  e = ignoreParenImpCasts(e);
  if (llvm::isa<clang::DeclRefExpr, clang::MemberExpr, clang::BinaryOperator, clang::IntegerLiteral,
                clang::ArraySubscriptExpr, clang::CallExpr>(e))
    return e;
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && u->getOpcode() != clang::UO_Extension)
    return e;
  return e->IgnoreParenCasts();
}

/// The declaration a call names, as `CallExpr::getCalleeDecl` finds it; the common callee,
/// a name (decayed to a pointer or not), is read at once without its general search.
inline const clang::Decl *calleeDeclOf(const clang::CallExpr *call) {
  const clang::Expr *callee = call->getCallee();
  if (const auto *cast = llvm::dyn_cast_or_null<clang::ImplicitCastExpr>(callee))
    callee = cast->getSubExpr();
  if (const auto *ref = llvm::dyn_cast_or_null<clang::DeclRefExpr>(callee))
    return ref->getDecl();
  return call->getCalleeDecl();
}
/// The function a call names directly, as `CallExpr::getDirectCallee` finds it.
inline const clang::FunctionDecl *directCalleeOf(const clang::CallExpr *call) {
  return llvm::dyn_cast_or_null<clang::FunctionDecl>(calleeDeclOf(call));
}

/// The prototype of the member function a member call calls: the method's type, or for a
/// call through a pointer to member (`(o.*pm)()`, `(p->*pm)()`), which names no method,
/// the function type the pointer points to. Null when there is none.
const clang::FunctionProtoType *calledMethodPrototype(const clang::CXXMemberCallExpr *call);

/// Whether `loc` lies in an expansion of the macro `name`, at any level of nesting.
bool isInExpansionOfMacro(clang::SourceLocation loc, llvm::StringRef name,
                          const clang::ASTContext &context);

/// The value the evaluator folds an integer literal to (its value, signed as its type),
/// read without asking the evaluator; none for any other expression (parentheses are not
/// looked through).
inline std::optional<llvm::APSInt> integerLiteralValue(const clang::Expr *e) {
  if (const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(e))
    return llvm::APSInt(literal->getValue(), literal->getType()->isUnsignedIntegerOrEnumerationType());
  return std::nullopt;
}

/// Whether the value of `var` may change, so that a read of it is no constant to the
/// evaluator: neither constexpr nor const, nor a reference (which may be bound to a
/// constant), nor of a dependent type.
inline bool isChangeableVariable(const clang::VarDecl *var) {
  const clang::QualType type = var->getType();
  return !var->isConstexpr() && !type->isReferenceType() && !type.isConstQualified() && !type->isDependentType();
}

/// Whether the evaluator can never fold `call`: where no function is constexpr (C, and C++
/// before 2011), a call of any function but a builtin.
inline bool isUnfoldableCall(const clang::CallExpr *call, const clang::ASTContext &context) {
  return !context.getLangOpts().CPlusPlus11 && call->getBuiltinCallee() == 0;
}

/// Whether `e` is, below its parentheses, casts and signs (+, -, ~, !), such a call: one of
/// the commonest operands the evaluator would be asked about for nothing.
bool isUnfoldableCallOperand(const clang::Expr *e, const clang::ASTContext &context);

/// The conversion `e` is, below its parentheses, when it is an implicit conversion of an
/// integer literal to another builtin integer type than bool (an operand brought to the
/// other's type): the evaluator gives it the literal's value converted to that type.
const clang::ImplicitCastExpr *convertedIntegerLiteral(const clang::Expr *e);

/// The value of an integer constant expression; none for a dependent or erroneous
/// expression (clang's evaluator must not see those) and for one that is not constant.
std::optional<llvm::APSInt> integerConstant(const clang::Expr *e, clang::ASTContext &context);

/// Per-unit caches of expression facts (a unit's nodes are never freed while it is
/// analysed): a new unit begins a new generation, and the caches of an older one are
/// dropped at their next use. The generation of a syntax tree also ends when the tree is
/// destroyed, so that a later tree's nodes at the same addresses are not taken for its own.
void beginUnitExpressionCaches();
unsigned unitGeneration();
unsigned unitGeneration(const clang::ASTContext &context);

/// The value in decimal, with a minus sign when it is signed and negative.
std::string decimalText(const llvm::APSInt &value);

/// Whether the expression has plain-char character: of plain `char` type itself (implicit
/// casts looked through), or an arithmetic or bitwise operator, conditional operator or
/// assignment whose operands (the arms, the left operand) all have it.
bool isPlainCharExpression(const clang::Expr *expr, clang::ASTContext &context);

/// Whether `call` is a branch hint, `__builtin_expect(c, v)` or its form with a
/// probability, whose value is its first argument's (what LIKELY and UNLIKELY macros write).
bool isBranchHint(const clang::CallExpr *call);

} // namespace tarvex
