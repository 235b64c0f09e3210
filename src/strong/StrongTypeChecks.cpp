// Where values of strong types meet: operands joined by an operator (634, 638, 639, and
// 636 for pointees), a value converted into a variable, parameter or return value (632,
// 633, 636, 892), an array index (637) and the condition of a control statement (640).
// None asks the message gate: each returns at once while nothing is strong, and the
// diagnostic pipeline decides what is shown. Declarations of one entity with different
// strong types (2418, with 891 at the first) are gated.
#include "strong/StrongTypeChecks.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "checks/conversions/ConversionContext.h"
#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/FileNames.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "strong/StrongTypeOf.h"
#include "strong/StrongTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"

namespace tarvex {

namespace {

using namespace StrongFlag;

// Callers pass null for a side that has no strong type, so the registry's lookup has to accept a
// null type.
bool has(const StrongType *type, uint32_t bits) { return strongTypes().has(type, bits); }

/// A call of a function declared in library code.
bool isLibraryCall(const clang::Expr *e) {
  // Parentheses and implicit casts are stripped first, so a converted result still counts as a
  // call. A call through a function pointer has no FunctionDecl as callee and yields false. The
  // canonical declaration decides, so redeclaring a library function elsewhere does not change the
  // answer.
  const auto *call = llvm::dyn_cast<clang::CallExpr>(ignoreParenImpCasts(e));
  if (!call)
    return false;
  const auto *callee = llvm::dyn_cast_or_null<clang::FunctionDecl>(call->getCalleeDecl());
  return callee && isLibraryDecl(callee->getCanonicalDecl());
}

// Groups operators by the exemption flag that can excuse them. Other has no such flag: the bitwise
// operators and `<=>` land there and can be excused only by the constant and zero tests in
// isJoinExempt.
enum class JoinKind { Equality, Relational, Multiplicative, Additive, Other };

JoinKind joinKindOf(clang::BinaryOperatorKind op) {
  switch (op) {
  case clang::BO_EQ: case clang::BO_NE: return JoinKind::Equality;
  case clang::BO_LT: case clang::BO_GT: case clang::BO_LE: case clang::BO_GE:
    return JoinKind::Relational;
  case clang::BO_Mul: case clang::BO_Div: case clang::BO_Rem: return JoinKind::Multiplicative;
  case clang::BO_Add: case clang::BO_Sub: return JoinKind::Additive;
  default: return JoinKind::Other;
  }
}

// Answers for one side only: whether `type` tolerates being joined to the expression `other`. A
// side that is not strong, or does not ask for join checking, tolerates everything.
// checkJoinOperands calls this once for each side, with the operands crossed over.
bool isJoinExempt(const StrongType *type, const clang::Expr *other, JoinKind kind,
                  clang::ASTContext &context) {
  if (!type || !has(type, Join))
    return true;
  switch (kind) {
  case JoinKind::Equality:
    if (has(type, JoinEquality))
      return true;
    break;
  case JoinKind::Relational:
    if (has(type, JoinRelational))
      return true;
    break;
  case JoinKind::Multiplicative:
    // While the jm option is off, the additive exemption also covers `*`, `/` and `%`; with it on,
    // only the multiplicative flag excuses them.
    if (has(type, JoinMultiplicative) ||
        (!currentContext().isOn(Flag::jm) && has(type, JoinAdditive)))
      return true;
    break;
  case JoinKind::Additive:
    if (has(type, JoinAdditive))
      return true;
    break;
  case JoinKind::Other:
    break;
  }
  // These two apply whatever the operator is, and they look at the opposite operand: in `m + 1`,
  // the type of `m` is excused by the constant 1 if it carries JoinConstant. JoinZero passes true
  // to ask the narrower question.
  if (has(type, JoinConstant) && isNonStrongConstant(other, false, context))
    return true;
  return has(type, JoinZero) && isNonStrongConstant(other, true, context);
}

// What stays the same while checkJoin goes through the levels of one join. `message` serves the
// operands' own types only; pointee levels pass a different message to checkJoinOperands.
struct JoinSite {
  const clang::Expr *left, *right;
  clang::SourceLocation where;
  llvm::StringRef spelling;
  JoinKind kind;
  unsigned message;
};

// Runs through the reasons to stay silent and reports if none holds. `left` and `right` may be the
// strong types of pointees, but the constant and library tests still look at the whole operands in
// `join`. Either type may be null, meaning not strong.
void checkJoinOperands(LintASTAnalyzer &analyzer, const JoinSite &join, StrongType *left,
                       StrongType *right, unsigned message) {
  clang::ASTContext &context = *analyzer.astContext;
  // One side asking for join checks is enough to go on, so a plain operand beside a checked strong
  // type is still judged.
  if ((!has(left, StrongFlag::Join) && !has(right, StrongFlag::Join)) || left == right)
    return;
  // A join has no direction, so a parent and child type may meet in either order.
  if (left && right && (isStrongSubtypeOf(left, right) || isStrongSubtypeOf(right, left)))
    return;
  if (join.kind == JoinKind::Multiplicative) {
    // Multiplying or dividing two dimensional types, such as metres by seconds, is accepted
    // although the types differ. If just one of two strong types is dimensional, the pair is
    // accepted when exactly one of them carries Neutral.
    bool leftDimensional = isDimensionalStrongType(left);
    bool rightDimensional = isDimensionalStrongType(right);
    if (left && right &&
        ((leftDimensional && rightDimensional) ||
         (leftDimensional != rightDimensional && has(left, Neutral) != has(right, Neutral))))
      return;
    // `!left != !right` holds when exactly one side is strong. With the nd option on, a
    // dimensional type may then be scaled by a plain value, as in `metres * count`.
    if (currentContext().isOn(Flag::nd) && (!left != !right) &&
        isDimensionalStrongType(left ? left : right))
      return;
  }
  // Both sides have to agree. In `metres + 1`, the plain 1 is exempt because it has no strong
  // type, and metres only if its flags allow the constant. If one of two strong types is exempt
  // and the other is not, the join is still reported.
  if (isJoinExempt(left, join.right, join.kind, context) &&
      isJoinExempt(right, join.left, join.kind, context))
    return;
  // The flag of one side is paired with the expression on the other: a type marked Library may
  // meet the result of a library call.
  if ((has(left, Library) && isLibraryCall(join.right)) ||
      (has(right, Library) && isLibraryCall(join.left)))
    return;
  analyzer.diagAtLocation(join.where, message)
      << strongTypeName(left) << strongTypeName(right) << join.spelling;
}

// One join can give several reports, one for each level. Comparing `Metres **` with `Seconds **`
// judges `Metres *` against `Seconds *`, then Metres against Seconds, and last the two operands
// themselves.
void checkJoin(LintASTAnalyzer &analyzer, const JoinSite &join) {
  clang::QualType leftType = join.left->getType().getNonReferenceType();
  clang::QualType rightType = join.right->getType().getNonReferenceType();
  // Pointees first, one level at a time while both sides are pointers.
  while (!leftType.isNull() && !rightType.isNull() && leftType->isPointerType() &&
         rightType->isPointerType()) {
    leftType = leftType->getPointeeType();
    rightType = rightType->getPointeeType();
    checkJoinOperands(analyzer, join, strongTypeOfType(leftType), strongTypeOfType(rightType),
                      diag::strong_pointer_difference);
  }
  // The top level takes its strong types from the expressions rather than from their clang types,
  // and uses the message chosen for the operator.
  checkJoinOperands(analyzer, join, strongTypeOfExpression(join.left),
                    strongTypeOfExpression(join.right), join.message);
}

// Judges the conversion from the target's side: whether `target` lets in a value of type `source`.
// checkExtraction judges the same pair from the source's side, so one conversion between two
// strong types can be reported by both. A null `source` is a plain value and is still checked.
void checkAssignmentMismatch(LintASTAnalyzer &analyzer, StrongType *source, StrongType *target,
                             const ConversionContext &conversion, bool pointee) {
  if (!target || target == source)
    return;
  // Direction matters here, unlike in a join: a child type converts to its parent silently, while
  // a parent going into a child goes on to the checks below.
  if (source && isStrongSubtypeOf(source, target))
    return;
  // In a compound assignment such as `child += parent`, the parent type is also accepted for the
  // child, unless the fj option is on.
  bool compound = llvm::isa_and_nonnull<clang::CompoundAssignOperator>(conversion.node);
  if (!currentContext().isOn(Flag::fj) && compound && source && isStrongSubtypeOf(target, source))
    return;
  if (!has(target, Assign))
    return;
  // Each flag waives the check for one kind of conversion. The comparison is by exact text, so
  // these strings have to match the names that the builders of ConversionContext use.
  llvm::StringRef context = conversion.contextName;
  if ((has(target, AssignInit) &&
       (context == "initialization" || context == "non-static data member initialization")) ||
      (has(target, AssignCall) && context == "call") ||
      (has(target, AssignAssignment) && context == "assignment") ||
      (has(target, AssignReturn) && context == "return"))
    return;
  clang::ASTContext &ast = *analyzer.astContext;
  if ((has(target, AssignConstant) && isNonStrongConstant(conversion.source, false, ast)) ||
      (has(target, AssignZero) && isNonStrongConstant(conversion.source, true, ast)))
    return;
  // Library works in both directions: a source type so marked may be passed to a library callee,
  // and a target type so marked may receive the result of a library call.
  if (has(source, Library) && conversion.calleeIsLibrary)
    return;
  if (has(target, Library) && isLibraryCall(conversion.source))
    return;
  clang::SourceLocation where = conversion.location().isValid() ? conversion.location()
                                                               : conversion.source->getBeginLoc();
  analyzer.diagAtLocation(where, pointee ? diag::strong_pointer_difference
                                         : diag::strong_assignment_mismatch)
      << strongTypeName(source) << strongTypeName(target)
      << (pointee ? llvm::StringRef() : context) << conversion.source->getSourceRange();
  // A factor is suggested only for a top-level mismatch between two strong types.
  // suggestStrongFactor takes both by reference, so a null source has to leave before the call.
  if (pointee || !source)
    return;
  StrongFactorSuggestion suggestion = suggestStrongFactor(*source, *target);
  if (suggestion.factor)
    analyzer.diagAtLocation(clang::SourceLocation(), diag::strong_did_you_mean)
        << (suggestion.divide ? 1 : 0) << suggestion.factor->name();
}

// The counterpart of checkAssignmentMismatch, asking whether `source` may leave its type. Here
// `target` may be null, which is a strong value going into a plain one. No exemption depends on
// the kind of conversion or on constants.
void checkExtraction(LintASTAnalyzer &analyzer, StrongType *source, StrongType *target,
                     const ConversionContext &conversion, bool pointee) {
  if (!source || source == target)
    return;
  if (target && isStrongSubtypeOf(source, target))
    return;
  bool compound = llvm::isa_and_nonnull<clang::CompoundAssignOperator>(conversion.node);
  if (!currentContext().isOn(Flag::fj) && compound && target && isStrongSubtypeOf(target, source))
    return;
  if (!has(source, Extract))
    return;
  // Only the direction into library code is waived: a strong argument handed to a library function
  // whose parameter is plain.
  if (conversion.calleeIsLibrary && has(source, Library))
    return;
  clang::SourceLocation where = conversion.location().isValid() ? conversion.location()
                                                               : conversion.source->getBeginLoc();
  analyzer.diagAtLocation(where, pointee ? diag::strong_pointer_difference
                                         : diag::strong_extraction_mismatch)
      << strongTypeName(source) << strongTypeName(target)
      << (pointee ? llvm::StringRef() : conversion.contextName)
      << conversion.source->getSourceRange();
}

// Steps down one level through the listed pointer-like kinds and returns a null type when there is
// none, which ends the loop in checkStrongAssignment. Arrays are not among them, so the descent
// stops there. `type` itself must not be null, as it is dereferenced at once.
clang::QualType pointeeOf(clang::QualType type) {
  if (const auto *pointer = type->getAs<clang::PointerType>())
    return pointer->getPointeeType();
  if (const auto *reference = type->getAs<clang::ReferenceType>())
    return reference->getPointeeType();
  if (const auto *member = type->getAs<clang::MemberPointerType>())
    return member->getPointeeType();
  if (const auto *block = type->getAs<clang::BlockPointerType>())
    return block->getPointeeType();
  if (const auto *object = type->getAs<clang::ObjCObjectPointerType>())
    return object->getPointeeType();
  return clang::QualType();
}

} // namespace

void checkStrongBinaryOperator(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (strongTypes().isEmpty() || op->isTypeDependent() || op->isValueDependent())
    return;
  // Plain shifts, logical operators and the comma do not join their operands. Plain assignment is
  // a conversion and belongs to checkStrongAssignment.
  switch (op->getOpcode()) {
  case clang::BO_Shl: case clang::BO_Shr: case clang::BO_LAnd: case clang::BO_LOr:
  case clang::BO_Assign: case clang::BO_Comma:
    return;
  default:
    break;
  }
  // Judges `a += b` by the rules of `a + b`: BO_AddAssign becomes BO_Add and so Additive. The
  // message is still chosen from the original operator, and the reported spelling stays `+=`.
  clang::BinaryOperatorKind kind = op->getOpcode();
  if (op->isCompoundAssignmentOp())
    kind = clang::BinaryOperator::getOpForCompoundAssignment(kind);
  JoinKind join = joinKindOf(kind);
  unsigned message = op->isCompoundAssignmentOp() ? diag::strong_join_mismatch_binary
                     : join == JoinKind::Equality ? diag::strong_join_mismatch_equality_cond
                     : join == JoinKind::Relational ? diag::strong_join_mismatch_relational
                                                    : diag::strong_join_mismatch_binary;
  checkJoin(analyzer, JoinSite{op->getLHS(), op->getRHS(), op->getOperatorLoc(), op->getOpcodeStr(),
                           join, message});
}

void checkStrongConditionalOperator(LintASTAnalyzer &analyzer,
                                    const clang::ConditionalOperator *op) {
  if (strongTypes().isEmpty() || op->isTypeDependent() || op->isValueDependent())
    return;
  // The two results of `?:` are joined as if compared with `==`, so JoinEquality excuses them. The
  // condition takes no part.
  checkJoin(analyzer, JoinSite{op->getTrueExpr(), op->getFalseExpr(), op->getColonLoc(), "?:",
                           JoinKind::Equality, diag::strong_join_mismatch_equality_cond});
}

namespace {

/// One pair of declared types: the strong types of the two differ, at the top or at a
/// pointee level reached while both stay pointers and agree.
void reportStrongDeclarationMismatch(LintASTAnalyzer &analyzer, clang::QualType firstType,
                                     clang::QualType otherType, const clang::NamedDecl *other,
                                     const clang::Decl *first, clang::SourceLocation where) {
  firstType = firstType.getNonReferenceType();
  otherType = otherType.getNonReferenceType();
  while (!firstType.isNull() && !otherType.isNull()) {
    StrongType *strongFirst = strongTypeOfType(firstType);
    StrongType *strongOther = strongTypeOfType(otherType);
    // The first level that differs ends the comparison, so a pair gives at most one report. For
    // `Metres *` and `Seconds *`, the pointers are compared first and, if they agree, the pointees
    // are reported.
    if (strongFirst != strongOther) {
      analyzer.diagAtLocation(where, diag::strong_decl_mismatch)
          << other << strongTypeName(strongOther) << strongTypeName(strongFirst);
      analyzer.diagAtLocation(first->getLocation(), diag::note_previous_declaration);
      return;
    }
    if (!firstType->isPointerType() || !otherType->isPointerType())
      return;
    firstType = firstType->getPointeeType();
    otherType = otherType->getPointeeType();
  }
}

/// Where a declared type is written: the start of its type specifier.
clang::SourceLocation typeSpecifierStart(const clang::DeclaratorDecl *decl) {
  clang::SourceLocation start = decl->getTypeSpecStartLoc();
  return start.isValid() ? start : decl->getLocation();
}

} // namespace

// Compares two variables by their types, or two functions by return type and then parameter by
// parameter, with a separate report for each mismatch. Any other pairing is ignored.
void checkStrongDeclaration(LintASTAnalyzer &analyzer, const clang::ValueDecl *first,
                            const clang::ValueDecl *other) {
  const auto *firstVariable = llvm::dyn_cast<clang::VarDecl>(first);
  const auto *otherVariable = llvm::dyn_cast<clang::VarDecl>(other);
  if (firstVariable && otherVariable) {
    reportStrongDeclarationMismatch(analyzer, firstVariable->getType(), otherVariable->getType(),
                                    otherVariable, firstVariable,
                                    typeSpecifierStart(otherVariable));
    return;
  }
  const auto *firstFunction = llvm::dyn_cast<clang::FunctionDecl>(first);
  const auto *otherFunction = llvm::dyn_cast<clang::FunctionDecl>(other);
  if (!firstFunction || !otherFunction)
    return;
  // The return types as written: merging declarations may give a later one the type of
  // the first.
  reportStrongDeclarationMismatch(analyzer, firstFunction->getDeclaredReturnType(),
                                  otherFunction->getDeclaredReturnType(), otherFunction, firstFunction,
                                  typeSpecifierStart(otherFunction));
  // The counts can differ in C, where `int f();` may be followed by a prototype. Counts of 0 and 1
  // give 0, and no parameter is compared.
  unsigned count = std::min(firstFunction->getNumParams(), otherFunction->getNumParams());
  for (unsigned i = 0; i < count; ++i) {
    const clang::ParmVarDecl *firstParameter = firstFunction->getParamDecl(i);
    const clang::ParmVarDecl *otherParameter = otherFunction->getParamDecl(i);
    // A function declared through a typedef of a function type gets implicit parameters, which
    // have no type written at that declaration.
    if (firstParameter->isImplicit() || otherParameter->isImplicit())
      continue;
    reportStrongDeclarationMismatch(analyzer, firstParameter->getType(),
                                    otherParameter->getType(), otherParameter, firstParameter,
                                    typeSpecifierStart(otherParameter));
  }
}

void checkStrongIndex(LintASTAnalyzer &analyzer, const clang::ArraySubscriptExpr *subscript) {
  if (strongTypes().isEmpty() || subscript->isTypeDependent() || subscript->isValueDependent())
    return;
  // The element type decides whether an index is checked at all; a strongly typed index into
  // elements without an index type passes.
  StrongType *element = strongTypeOfType(subscript->getType());
  if (!element || !element->indexType)
    return;
  StrongType *expected = element->indexType;
  // getIdx and getBase sort out the roles, so `i[a]` is judged like `a[i]`.
  const clang::Expr *index = subscript->getIdx(), *base = subscript->getBase();
  StrongType *actual = strongTypeOfExpression(index);
  // The hx option lets a subtype of the expected index type pass; without it only the very same
  // type does. A plain index gives a null `actual`.
  bool accepted = currentContext().isOn(Flag::hx) ? isStrongSubtypeOf(actual, expected)
                                                  : actual == expected;
  if (accepted)
    return;
  // This bit of the element type's flags lets constants through, so `a[0]` needs no strongly typed
  // index.
  if ((element->indexFlags & 0x01) && isNonStrongConstant(index, false, *analyzer.astContext))
    return;
  analyzer.diagAtLocation(base->getExprLoc(), diag::strong_index_mismatch)
      << strongTypeName(actual) << strongTypeName(expected) << strongTypeName(element);
}

void checkStrongBooleanCondition(LintASTAnalyzer &analyzer, const clang::Stmt *statement) {
  // Needs a designated boolean type that asks for checking; other strong types alone do not switch
  // this check on.
  StrongTypes &registry = strongTypes();
  StrongType *boolean = registry.booleanType;
  if (!boolean || !registry.has(boolean, BooleanChecked))
    return;
  const clang::Expr *condition = nullptr;
  const clang::VarDecl *variable = nullptr;
  // The article and keyword are arguments of the message, giving "an if" but "a while".
  const char *keyword = nullptr, *article = "a";
  if (const auto *s = llvm::dyn_cast<clang::IfStmt>(statement)) {
    keyword = "if";
    article = "an";
    condition = s->getCond();
    variable = s->getConditionVariable();
  } else if (const auto *s = llvm::dyn_cast<clang::WhileStmt>(statement)) {
    keyword = "while";
    condition = s->getCond();
    variable = s->getConditionVariable();
  } else if (const auto *s = llvm::dyn_cast<clang::DoStmt>(statement)) {
    keyword = "do";
    condition = s->getCond();
  } else if (const auto *s = llvm::dyn_cast<clang::ForStmt>(statement)) {
    keyword = "for";
    condition = s->getCond();
    variable = s->getConditionVariable();
  } else {
    // The entry points below pass only these four kinds of statement; one for another kind needs
    // its own branch here.
    TRVX_CHECK(false && "unknown control statement");
    return;
  }
  // A statement without a condition (a consteval `if`, a `for` without one) is not judged.
  if (!condition && !variable)
    return;
  if (condition && (condition->isTypeDependent() || condition->isValueDependent()))
    return;
  // The variable's declared type is used only when there is no condition expression; if both
  // exist, the expression is judged.
  StrongType *actual =
      variable && !condition ? strongTypeOfType(variable->getType()) : strongTypeOfExpression(condition);
  // A plain condition has a null type and fails both tests, so `if (count)` on an ordinary int is
  // reported.
  if (actual == boolean || (actual && isStrongSubtypeOf(actual, boolean)))
    return;
  analyzer.diagAtLocation(statement->getBeginLoc(), diag::strong_boolean_mismatch)
      << strongTypeName(actual) << strongTypeName(boolean) << keyword << article;
}

void checkStrongAssignment(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (strongTypes().isEmpty())
    return;
  StrongType *source = strongTypeOfExpression(conversion.source);
  // The most specific source wins: the expression assigned to, then the declaration being
  // initialized, then the bare type. The order of these overrides matters because each replaces
  // the one before.
  StrongType *target = strongTypeOfType(conversion.targetType);
  if (conversion.targetDecl && llvm::isa<clang::ValueDecl>(conversion.targetDecl))
    target = strongTypeOfDeclaration(conversion.targetDecl);
  if (conversion.targetExpr)
    target = strongTypeOfExpression(conversion.targetExpr);
  checkAssignmentMismatch(analyzer, source, target, conversion, false);
  checkExtraction(analyzer, source, target, conversion, false);
  clang::QualType to = conversion.targetType.getNonReferenceType();
  clang::QualType from = conversion.sourceType.getNonReferenceType();
  // Every pointee level is judged, even after a mismatch above it, until one side has no further
  // level. From `Seconds **` to `Metres **` takes two rounds, and the third finds no pointee and
  // returns.
  for (;;) {
    to = pointeeOf(to);
    from = pointeeOf(from);
    if (to.isNull() || from.isNull())
      return;
    StrongType *s = strongTypeOfType(from), *t = strongTypeOfType(to);
    checkAssignmentMismatch(analyzer, s, t, conversion, true);
    checkExtraction(analyzer, s, t, conversion, true);
  }
}

// --- walk entry points ---------------------------------------------------------------------------

void CheckStrongJoin(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  checkStrongBinaryOperator(analyzer, op);
}
void CheckStrongConditionalJoin(LintASTAnalyzer &analyzer, const clang::ConditionalOperator *op) {
  checkStrongConditionalOperator(analyzer, op);
}
void CheckStrongIndex(LintASTAnalyzer &analyzer, const clang::ArraySubscriptExpr *subscript) {
  checkStrongIndex(analyzer, subscript);
}
void CheckStrongIfCondition(LintASTAnalyzer &analyzer, const clang::IfStmt *statement) {
  checkStrongBooleanCondition(analyzer, statement);
}
void CheckStrongWhileCondition(LintASTAnalyzer &analyzer, const clang::WhileStmt *statement) {
  checkStrongBooleanCondition(analyzer, statement);
}
void CheckStrongDoCondition(LintASTAnalyzer &analyzer, const clang::DoStmt *statement) {
  checkStrongBooleanCondition(analyzer, statement);
}
void CheckStrongForCondition(LintASTAnalyzer &analyzer, const clang::ForStmt *statement) {
  checkStrongBooleanCondition(analyzer, statement);
}
void CheckStrongTypeDeclMismatch(LintASTAnalyzer &analyzer, const clang::ValueDecl *decl) {
  // Starting only from the first declaration handles each entity once, as its redeclarations
  // return here.
  if (decl->getPreviousDecl() || !analyzer.instantiationStack.empty() ||
      decl->getType()->isDependentType() || strongTypes().isEmpty())
    return;
  // The redeclaration chain runs from the first declaration to the latest and back down.
  llvm::SmallVector<const clang::ValueDecl *, 4> others;
  for (const clang::Decl *redeclaration : decl->redecls())
    if (redeclaration != decl)
      if (const auto *value = llvm::dyn_cast<clang::ValueDecl>(redeclaration))
        others.push_back(value);
  // With three declarations the chain gives the first, third and second, so `others` holds the
  // third and second. Reversing it reports them in declaration order.
  for (const clang::ValueDecl *other : llvm::reverse(others))
    checkStrongDeclaration(analyzer, decl, other);
}
/// Whether any type can be strong. The options and lint comments of a module have all
/// been read when its walk starts, and the walk itself makes no type strong while none is.
bool strongTypesDeclared(const LintContext &) { return !strongTypes().isEmpty(); }
void RegisterStrongTypedefName(LintASTAnalyzer &, const clang::TypedefNameDecl *decl) {
  registerStrongTypedef(decl);
}
void PrintStrongTypeHierarchy(LintASTAnalyzer &, const clang::TranslationUnitDecl *) {
  printStrongTypeHierarchy();
}

void printStrongTypeHierarchy() {
  const LintContext &context = currentContext();
  // The hierarchy needs both a known type and the verbosity setting; hierarchyBrief only selects
  // the form of the text.
  if (!strongTypes().hasTypes() || !context.verbosity.hierarchy)
    return;
  reportRunProgress(writeStrongTypeHierarchy(context.verbosity.hierarchyBrief), 0,
                    ProgressKind::StrongTypeHierarchy);
}

} // namespace tarvex
