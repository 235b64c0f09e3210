// Checks on essential types: operands of operators (9027, 9028, 9029), conversions of
// values (9034, 9031), casts (9030, 9033), composite operands (9032) and the expansion
// of a full expression's essential types (9903). All of them are silent in C++ units.
#include "misra/OperandRanges.h"
#include "misra/EssentialTypeChecks.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/conversions/ConversionContext.h"
#include "contexts/LintContextManager.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/EssentialTypes.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Stmt.h"
#include "clang/Lex/Lexer.h"
#include "llvm/ADT/SmallVector.h"

#include <string>
#include <vector>

namespace tarvex {

namespace {

using Cat = EssentialTypeCategory;

// Operands are judged below the conversions that the front end inserts. For an `unsigned char` c
// in `c + 1` the tree holds a promotion of c to int; without stripping it the checks would see a
// signed 32-bit operand and not an unsigned 8-bit one.
const clang::Expr *strip(const clang::Expr *e) { return e->IgnoreParenImpCasts(); }

bool isCpp(LintASTAnalyzer &analyzer) { return analyzer.astContext->getLangOpts().CPlusPlus; }

EssentialType essentialOf(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  return essentialType(strip(e), *analyzer.astContext);
}

/// A set of categories, one bit per category number 0..6.
using CategorySet = unsigned;
constexpr CategorySet bit(Cat c) { return 1u << static_cast<unsigned>(c); }
constexpr CategorySet kAllKnown = 0x7f;
constexpr CategorySet kAnyButUnsigned = kAllKnown & ~bit(Cat::Unsigned);
constexpr CategorySet kAnyButBoolean = kAllKnown & ~bit(Cat::Boolean);

// An unknown type belongs to no set, so a check built on this test stays silent for an operand
// without an essential type, such as a pointer.
bool inSet(CategorySet set, const EssentialType &type) {
  return !type.isUnknown() && (set & bit(type.category));
}

/// The same category and, for two enums of known identity, the same enumeration.
bool sameCategory(const EssentialType &a, const EssentialType &b) {
  // The width of an enum type holds the identity of its declaration, not a size, so equal widths
  // mean one enumeration. If either width is unknown, the categories alone decide.
  if ((a.is(Cat::Enum) || b.is(Cat::Enum)) && a.widthKnown && b.widthKnown)
    return a.category == b.category && a.width == b.width;
  return a.category == b.category;
}

bool isSignedOrUnsigned(const EssentialType &t) {
  return t.is(Cat::Signed) || t.is(Cat::Unsigned);
}

/// An integer constant expression whose value has the sign bit clear.
std::optional<llvm::APSInt> nonNegativeConstant(const clang::Expr *e, clang::ASTContext &context) {
  // The result is empty both for a non-constant and for a negative constant, so callers can use it
  // as a single test for an exemption. An unsigned constant passes whatever its top bit is.
  std::optional<llvm::APSInt> value = integerConstant(e, context);
  if (value && value->isSigned() && value->isNegative())
    return std::nullopt;
  return value;
}

// Lets the checks treat `a += b` like `a + b`. Other opcodes, plain `=` included, come back
// unchanged.
clang::BinaryOperatorKind baseOperator(const clang::BinaryOperator *op) {
  if (const auto *compound = llvm::dyn_cast<clang::CompoundAssignOperator>(op))
    return clang::BinaryOperator::getOpForCompoundAssignment(compound->getOpcode());
  return op->getOpcode();
}

// --- 9027: operands of binary operators -------------------------------------------------------

/// An operand of `==` or `!=` that is a floating zero or the infinity of INFINITY.
bool isExemptEqualityOperand(const clang::Expr *e, clang::ASTContext &context) {
  const clang::Expr *s = strip(e);
  if (s->isValueDependent())
    return false;
  if (const auto *literal = llvm::dyn_cast<clang::FloatingLiteral>(s))
    return literal->getValue().isZero();
  if (!s->getType()->isRealFloatingType())
    return false;
  clang::Expr::EvalResult result;
  if (!s->EvaluateAsRValue(result, context) || !result.Val.isFloat() ||
      !result.Val.getFloat().isInfinity())
    return false;
  // In `-INFINITY` the minus sign stands before the macro, so the whole expression begins outside
  // the expansion. Stepping to the operand asks about the place that the macro produced.
  const clang::Expr *start = s;
  if (const auto *minus = llvm::dyn_cast<clang::UnaryOperator>(start))
    if (minus->getOpcode() == clang::UO_Minus)
      start = minus->getSubExpr();
  return isInExpansionOfMacro(start->getBeginLoc(), "INFINITY", context);
}

// Categories to be reported on each side of an operator, not those allowed. Two empty sets mark an
// operator that 9027 does not judge.
struct OperandRule {
  CategorySet left, right;
};

OperandRule inappropriateCategories(clang::BinaryOperatorKind op) {
  constexpr CategorySet floating = bit(Cat::Floating) | bit(Cat::ComplexFloating);
  switch (op) {
  case clang::BO_Rem:
  case clang::BO_RemAssign: {
    CategorySet s = floating | bit(Cat::Character) | bit(Cat::Boolean) | bit(Cat::Enum);
    return {s, s};
  }
  case clang::BO_Mul: case clang::BO_Div: case clang::BO_MulAssign: case clang::BO_DivAssign: {
    CategorySet s = bit(Cat::Character) | bit(Cat::Boolean) | bit(Cat::Enum);
    return {s, s};
  }
  // Characters are left out of these sets because whether `'a' + 1` is acceptable depends on both
  // operands together; CheckCharacterOperandEssentialTypes judges such pairs.
  case clang::BO_Add: case clang::BO_Sub: case clang::BO_AddAssign: case clang::BO_SubAssign:
    return {bit(Cat::Boolean) | bit(Cat::Enum), bit(Cat::Boolean) | bit(Cat::Enum)};
  // Shifts accept unsigned operands alone; CheckBinaryOperandEssentialTypes then lets a
  // non-negative signed constant pass as the shift count.
  case clang::BO_Shl: case clang::BO_Shr: case clang::BO_ShlAssign: case clang::BO_ShrAssign:
    return {kAnyButUnsigned, kAnyButUnsigned};
  case clang::BO_LT: case clang::BO_GT: case clang::BO_LE: case clang::BO_GE:
    return {bit(Cat::Boolean), bit(Cat::Boolean)};
  case clang::BO_EQ: case clang::BO_NE:
    return {floating, floating};
  case clang::BO_And: case clang::BO_Xor: case clang::BO_Or: case clang::BO_AndAssign:
  case clang::BO_XorAssign: case clang::BO_OrAssign:
    return {kAnyButUnsigned, kAnyButUnsigned};
  case clang::BO_LAnd: case clang::BO_LOr:
    return {kAnyButBoolean, kAnyButBoolean};
  default:
    return {0, 0};
  }
}

// --- 9903: the expansion of a full expression ---------------------------------------------------

class ExpansionPrinter {
public:
  // `limit` bounds how deep operators are opened, and `depth` in print counts the operators around
  // the current expression. An operator deeper than the limit is replaced by its type name. For
  // 32-bit int variables, `a + b * c` gives `signed32 + signed32` at limit 0 and `signed32 +
  // signed32 * signed32` at limit 1.
  ExpansionPrinter(clang::ASTContext &context, unsigned limit) : context_(context), limit_(limit) {}

  std::string print(const clang::Expr *e, unsigned depth) {
    if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(e))
      return "(" + print(paren->getSubExpr(), depth) + ")";
    if (const auto *implicit = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
      return print(implicit->getSubExpr(), depth);
    bool expandable = llvm::isa<clang::BinaryOperator, clang::ConditionalOperator,
                                clang::UnaryOperator, clang::ExplicitCastExpr>(e);
    if (!expandable)
      return essentialTypeName(essentialType(e, context_));
    // Leaves have returned above without touching `cut`, so the flag means that an operator was
    // left closed and that a greater limit would show more.
    if (depth > limit_) {
      cut = true;
      return essentialTypeName(essentialType(e, context_));
    }
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
      return print(binary->getLHS(), depth + 1) + " " + binary->getOpcodeStr().str() + " " +
             print(binary->getRHS(), depth + 1);
    if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(e))
      return print(conditional->getCond(), depth + 1) + " ? " +
             print(conditional->getTrueExpr(), depth + 1) + " : " +
             print(conditional->getFalseExpr(), depth + 1);
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
      std::string spelling = clang::UnaryOperator::getOpcodeStr(unary->getOpcode()).str();
      std::string operand = print(unary->getSubExpr(), depth + 1);
      return unary->isPostfix() ? operand + spelling : spelling + operand;
    }
    const auto *cast = llvm::cast<clang::ExplicitCastExpr>(e);
    return "(" + essentialTypeName(essentialTypeOfType(cast->getType(), context_)) + ")" +
           print(cast->getSubExprAsWritten(), depth + 1);
  }

  bool cut = false;

private:
  clang::ASTContext &context_;
  unsigned limit_;
};

// Lets a check leave before its costly work when its message cannot be issued. A positive dbg_g
// flag keeps the check running anyway.
bool mayIssue(unsigned number) {
  LintContext &context = currentContext();
  return context.flag(Flag::dbg_g) > 0 || canIssueAnyMessage(context, &number, 1);
}

} // namespace

// --- checks called by the walk -----------------------------------------------------------------

void CheckBinaryOperandEssentialTypes(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (isCpp(analyzer))
    return;
  clang::BinaryOperatorKind kind = op->getOpcode();
  OperandRule rule = inappropriateCategories(kind);
  if (!rule.left && !rule.right)
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // One exempt operand silences the comparison for both sides: in `x == 0.0` neither the literal
  // nor x is reported.
  if ((kind == clang::BO_EQ || kind == clang::BO_NE) &&
      (isExemptEqualityOperand(op->getLHS(), context) ||
       isExemptEqualityOperand(op->getRHS(), context)))
    return;
  EssentialType left = essentialOf(analyzer, op->getLHS());
  EssentialType right = essentialOf(analyzer, op->getRHS());
  bool shift = baseOperator(op) == clang::BO_Shl || baseOperator(op) == clang::BO_Shr;
  // The 3 in `u << 3` is essentially signed, which the set for shifts would reject. A signed count
  // passes when it is a non-negative constant; `u << n` with a signed n and `u << -1` are still
  // reported.
  bool rightExempt = shift && right.is(Cat::Signed) && nonNegativeConstant(op->getRHS(), context);
  // The two sides are judged separately, so one operator can give two messages. The number after
  // the category tells the message which operand is meant: 0 left, 1 right, and in the checks
  // below 2 for a unary operand and 3 for the condition of `?:`.
  if (inSet(rule.left, left))
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_operator_essential_type)
        << left.selector() << 0 << op->getOpcodeStr() << operandRange(analyzer, op->getLHS());
  if (inSet(rule.right, right) && !rightExempt)
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_operator_essential_type)
        << right.selector() << 1 << op->getOpcodeStr() << operandRange(analyzer, op->getRHS());
}

void CheckUnaryOperandEssentialType(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (isCpp(analyzer))
    return;
  CategorySet inappropriate = 0;
  switch (op->getOpcode()) {
  case clang::UO_PreInc: case clang::UO_PreDec: case clang::UO_PostInc: case clang::UO_PostDec:
    inappropriate = bit(Cat::Boolean) | bit(Cat::Enum);
    break;
  case clang::UO_Plus:
    inappropriate = bit(Cat::Boolean) | bit(Cat::Character) | bit(Cat::Enum);
    break;
  case clang::UO_Minus:
    inappropriate = bit(Cat::Unsigned) | bit(Cat::Boolean) | bit(Cat::Character) | bit(Cat::Enum);
    break;
  case clang::UO_Not:
    inappropriate = kAnyButUnsigned;
    break;
  case clang::UO_LNot:
    inappropriate = kAnyButBoolean;
    break;
  default:
    return;
  }
  EssentialType operand = essentialOf(analyzer, op->getSubExpr());
  if (inSet(inappropriate, operand))
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_operator_essential_type)
        << operand.selector() << 2 << clang::UnaryOperator::getOpcodeStr(op->getOpcode())
        << op->getSubExpr()->getSourceRange();
}

void CheckConditionalOperandEssentialType(LintASTAnalyzer &analyzer,
                                          const clang::ConditionalOperator *op) {
  if (isCpp(analyzer))
    return;
  EssentialType condition = essentialOf(analyzer, op->getCond());
  if (!condition.isUnknown() && !condition.is(Cat::Boolean))
    analyzer.diag(op->getQuestionLoc(), op, diag::misra_operator_essential_type)
        << condition.selector() << 3 << "?:" << op->getCond()->getSourceRange();
}

void CheckSubscriptEssentialType(LintASTAnalyzer &analyzer, const clang::ArraySubscriptExpr *op) {
  if (isCpp(analyzer))
    return;
  // C lets the index stand on either side, as in `2[a]`. The operand of integer type is taken as
  // the index and `position` records its side; when neither operand qualifies there is nothing to
  // judge.
  const clang::Expr *index = op->getLHS(), *base = op->getRHS();
  int position = 0;
  if (!index->getType()->isIntegerType()) {
    std::swap(index, base);
    position = 1;
    if (!index->getType()->isIntegerType())
      return;
  }
  EssentialType type = essentialOf(analyzer, index);
  constexpr CategorySet inappropriate = bit(Cat::Boolean) | bit(Cat::Character) |
                                        bit(Cat::Floating) | bit(Cat::ComplexFloating);
  if (inSet(inappropriate, type))
    analyzer.diag(base->getExprLoc(), op, diag::misra_operator_essential_type)
        << type.selector() << position << "[]" << strip(index)->getSourceRange();
}

void CheckCharacterOperandEssentialTypes(LintASTAnalyzer &analyzer,
                                         const clang::BinaryOperator *op) {
  clang::BinaryOperatorKind kind = baseOperator(op);
  if (isCpp(analyzer) || (kind != clang::BO_Add && kind != clang::BO_Sub))
    return;
  EssentialType left = essentialOf(analyzer, op->getLHS());
  EssentialType right = essentialOf(analyzer, op->getRHS());
  if (left.isUnknown() || right.isUnknown())
    return;
  auto report = [&] {
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_operator_essential_type_char)
        << static_cast<int>(Cat::Character) << 2 << op->getOpcodeStr()
        << operandRange(analyzer, op->getLHS()) << operandRange(analyzer, op->getRHS());
  };
  // A sum may have one character operand if the other is signed or unsigned: `'0' + 3` passes,
  // `'a' + 'b'` and `'a' + 1.0` are reported. The character may stand on either side, hence two
  // tests.
  if (kind == clang::BO_Add) {
    if (left.is(Cat::Character) && !isSignedOrUnsigned(right))
      report();
    if (right.is(Cat::Character) && !isSignedOrUnsigned(left))
      report();
    return;
  }
  // A difference is not symmetric. A character minus a character or an integer passes, and a
  // character minus a floating value is reported here. With the character on the right, `5 - 'a'`
  // fails the last test below, while `'b' - 'a'` has equal categories and passes it.
  if (left.is(Cat::Character) && !right.is(Cat::Character) && !isSignedOrUnsigned(right)) {
    report();
    return;
  }
  if (!sameCategory(left, right) && right.is(Cat::Character))
    report();
}

namespace {

// Shared by binary operators and the arms of `?:`. `kind` decides the character exemptions and
// `spelling` is the text for the message, so a caller can pass `+` as the kind and still show
// `+=`.
void checkCombination(LintASTAnalyzer &analyzer, const void *node, clang::SourceLocation where,
                      clang::BinaryOperatorKind kind, llvm::StringRef spelling,
                      const clang::Expr *leftOperand, const clang::Expr *rightOperand) {
  EssentialType left = essentialOf(analyzer, leftOperand);
  EssentialType right = essentialOf(analyzer, rightOperand);
  // An integer added to a character, in either order, moves to another character and is no mix of
  // types. For subtraction the character must come first.
  if (kind == clang::BO_Add && ((right.is(Cat::Character) && isSignedOrUnsigned(left)) ||
                                (left.is(Cat::Character) && isSignedOrUnsigned(right))))
    return;
  if (kind == clang::BO_Sub && left.is(Cat::Character) && isSignedOrUnsigned(right))
    return;
  if (sameCategory(left, right))
    return;
  if ((left.is(Cat::Floating) && right.is(Cat::ComplexFloating)) ||
      (left.is(Cat::ComplexFloating) && right.is(Cat::Floating)))
    return;
  if (left.isUnknown() || right.isUnknown())
    return;
  // Two enums get here only when their identities differ, since sameCategory has let the rest
  // return. The selector UnrelatedEnum keeps the message from naming the same category on both
  // sides.
  int second = left.is(Cat::Enum) && right.is(Cat::Enum) ? static_cast<int>(Cat::UnrelatedEnum)
                                                          : right.selector();
  analyzer.diag(where, node, diag::misra_operator_essential_type_combo)
      << left.selector() << second << spelling << operandRange(analyzer, leftOperand)
      << operandRange(analyzer, rightOperand);
}

} // namespace

void CheckEssentialTypeCombination(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (isCpp(analyzer))
    return;
  // These operators do not bring both operands to a common type: shifts promote each side on its
  // own, `&&` and `||` test each side against zero, and assignment converts just the right side.
  switch (op->getOpcode()) {
  case clang::BO_Shl: case clang::BO_Shr: case clang::BO_ShlAssign: case clang::BO_ShrAssign:
  case clang::BO_LAnd: case clang::BO_LOr: case clang::BO_Assign: case clang::BO_Comma:
  case clang::BO_PtrMemD: case clang::BO_PtrMemI:
    return;
  default:
    break;
  }
  checkCombination(analyzer, op, op->getOperatorLoc(), baseOperator(op), op->getOpcodeStr(),
                   op->getLHS(), op->getRHS());
}

void CheckConditionalArmsEssentialTypes(LintASTAnalyzer &analyzer,
                                        const clang::ConditionalOperator *op) {
  if (isCpp(analyzer))
    return;
  // The comma opcode matches neither character exemption, so `f ? 'a' : 1` is reported as a mix
  // although `'a' + 1` is not.
  checkCombination(analyzer, op, op->getColonLoc(), clang::BO_Comma, "?:", op->getTrueExpr(),
                   op->getFalseExpr());
}

void CheckCompositeOperandShorter(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (isCpp(analyzer))
    return;
  switch (baseOperator(op)) {
  case clang::BO_Mul: case clang::BO_Div: case clang::BO_Rem: case clang::BO_Add:
  case clang::BO_Sub: case clang::BO_LT: case clang::BO_GT: case clang::BO_LE: case clang::BO_GE:
  case clang::BO_EQ: case clang::BO_NE: case clang::BO_And: case clang::BO_Xor: case clang::BO_Or:
    break;
  default:
    return;
  }
  clang::ASTContext &context = *analyzer.astContext;
  EssentialType left = essentialOf(analyzer, op->getLHS());
  EssentialType right = essentialOf(analyzer, op->getRHS());
  // Booleans and characters carry width 0 in the type model, so a comparison by width would make
  // them look shorter than an integer.
  constexpr CategorySet skipped = bit(Cat::Boolean) | bit(Cat::Character) | bit(Cat::Enum);
  // An enum's width is its identity, not a size: such pairs are not compared.
  if (left.isUnknown() || right.isUnknown() || inSet(skipped, left) || inSet(skipped, right))
    return;
  // Looks for an operation done in the narrow type and widened afterwards. With unsigned a and b
  // of 16 bits and c of 32, `c + (a + b)` sets unsigned16 against unsigned32 and is reported,
  // while `c + a` is not, as a is no composite. The widths come first because the composite test
  // may evaluate the whole operand.
  if (left.width < right.width && isCompositeExpression(op->getLHS(), context))
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_composite_operand_shorter)
        << 0 << op->getOpcodeStr() << essentialTypeName(left) << 1 << essentialTypeName(right)
        << operandRange(analyzer, op->getLHS());
  else if (right.width < left.width && isCompositeExpression(op->getRHS(), context))
    analyzer.diag(op->getOperatorLoc(), op, diag::misra_composite_operand_shorter)
        << 1 << op->getOpcodeStr() << essentialTypeName(right) << 0 << essentialTypeName(left)
        << operandRange(analyzer, op->getRHS());
}

namespace {

/// Pairs of (cast-to, cast-from) categories that are not appropriate.
bool isInappropriateCast(const EssentialType &to, const EssentialType &from) {
  constexpr CategorySet floating = bit(Cat::Floating) | bit(Cat::ComplexFloating);
  switch (to.category) {
  case Cat::Boolean:
    return inSet(kAnyButBoolean, from);
  case Cat::Character:
    return inSet(bit(Cat::Boolean) | floating, from);
  case Cat::Enum:
    // Two enums clash only when both identities are known and differ. From a source of another
    // known category the cast is inappropriate whatever its value, so `(enum E)1` is reported.
    if (from.is(Cat::Enum))
      return from.widthKnown && to.widthKnown && from.width != to.width;
    return inSet(kAllKnown, from);
  case Cat::Signed:
  case Cat::Unsigned:
    return from.is(Cat::Boolean);
  case Cat::Floating:
  case Cat::ComplexFloating:
    return inSet(bit(Cat::Boolean) | bit(Cat::Character), from);
  default:
    return false;
  }
}

/// The same kind for the width comparisons: one enumeration, else one category; floating
/// also goes to complex floating.
bool sameKind(const EssentialType &source, const EssentialType &target) {
  // Holds in this direction only: complex floating to floating counts as another kind. The widths
  // stay comparable because a complex type carries the width of one of its two parts.
  if (source.is(Cat::Floating) && target.is(Cat::ComplexFloating))
    return true;
  return sameCategory(source, target);
}

/// The written form of an initializer list is `{ 0 }`.
bool isZeroInitializerList(const clang::InitListExpr *list) {
  // The semantic form has the omitted elements filled in, while the syntactic form is what the
  // source says. In the written form `{ 0 }` passes and `{ 0, 0 }` fails at its second element.
  if (const clang::InitListExpr *syntactic = list->getSyntacticForm())
    list = syntactic;
  if (list->getNumInits() == 0)
    return false;
  for (unsigned i = 1; i < list->getNumInits(); ++i)
    if (!llvm::isa<clang::ImplicitValueInitExpr>(list->getInit(i)))
      return false;
  const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(strip(list->getInit(0)));
  return literal && literal->getValue() == 0;
}

} // namespace

void CheckCastEssentialType(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (isCpp(analyzer) || cast->isTypeDependent() || cast->isValueDependent())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *operand = cast->getSubExprAsWritten();
  EssentialType target = essentialTypeOfType(cast->getTypeAsWritten(), context);
  EssentialType source = essentialType(operand, context);
  if (source.isUnknown() || target.isUnknown())
    return;
  // The constants 0 and 1 have an exact Boolean meaning, so `(_Bool)1` passes; `(_Bool)2` goes on
  // and is reported.
  if (isSignedOrUnsigned(source) && target.is(Cat::Boolean))
    if (std::optional<llvm::APSInt> value = nonNegativeConstant(operand, context))
      if (*value == 0 || *value == 1)
        return;
  if (!isInappropriateCast(target, source))
    return;
  int to = source.is(Cat::Enum) && target.is(Cat::Enum) ? static_cast<int>(Cat::UnrelatedEnum)
                                                         : target.selector();
  analyzer.diag(cast->getBeginLoc(), cast, diag::misra_essential_type_cast)
      << source.selector() << to;
}

void CheckCompositeCast(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  if (isCpp(analyzer) || cast->isTypeDependent() || cast->isValueDependent())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *operand = cast->getSubExprAsWritten();
  if (!isCompositeExpression(operand, context))
    return;
  EssentialType target = essentialTypeOfType(cast->getTypeAsWritten(), context);
  EssentialType source = essentialType(operand, context);
  if (source.isUnknown() || target.isUnknown())
    return;
  // Widening within one kind is reported, and so is a change of kind. For unsigned 16-bit a and b,
  // `(uint32_t)(a + b)` widens 16 to 32 and `(int16_t)(a + b)` changes the category, but
  // `(uint8_t)(a + b)` passes.
  bool same = sameKind(source, target);
  if (same && !(source.width < target.width))
    return;
  analyzer.diag(cast->getBeginLoc(), cast, diag::misra_cast_composite)
      << essentialTypeName(source) << (same ? 0 : 1) << essentialTypeName(target);
}

void CheckAssignmentEssentialType(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (isCpp(analyzer) || !mayIssue(9034))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *source = strip(conversion.source);
  EssentialType target = essentialTypeOfType(conversion.targetType, context);
  EssentialType value = essentialType(source, context);
  if (value.isUnknown() || target.isUnknown())
    return;
  // A compound assignment is judged by the operation it performs, constant or not.
  const clang::Expr *judged = source;
  if (const auto *compound = llvm::dyn_cast_or_null<clang::CompoundAssignOperator>(conversion.node)) {
    // What `x += y` stores is the value of `x + y`, which has no node of its own, so one is built
    // with the type the operation is computed in. For unsigned x of 8 bits and y of 16, the sum is
    // unsigned16 and storing it in unsigned8 narrows it.
    auto *rebuilt = clang::BinaryOperator::Create(
        context, compound->getLHS(), compound->getRHS(),
        clang::BinaryOperator::getOpForCompoundAssignment(compound->getOpcode()),
        compound->getComputationResultType(), compound->getValueKind(),
        compound->getObjectKind(), compound->getOperatorLoc(),
        compound->getStoredFPFeaturesOrDefault());
    // The node is new on each call, so a cached answer for it could not be used again.
    value = essentialType(rebuilt, context, /*useCache=*/false);
    if (value.isUnknown())
      return;
    judged = rebuilt;
  }
  // The literal 200 needs 9 bits as a signed value and is signed16, but it has 8 active bits and
  // may go to an unsigned8 object. 256 has 9 active bits and is reported.
  if (value.is(Cat::Signed) && target.is(Cat::Unsigned))
    if (std::optional<llvm::APSInt> constant = nonNegativeConstant(judged, context))
      if (constant->getActiveBits() <= target.width)
        return;
  if (conversion.initList && isZeroInitializerList(conversion.initList))
    return;
  // One kind is accepted unless the target is narrower. Two uses of one enum have equal widths,
  // and Booleans and characters have width 0 on both sides, so neither counts as narrowing.
  bool same = sameKind(value, target);
  if (same && !(target.width < value.width))
    return;
  analyzer.diag(source->getBeginLoc(), source, diag::misra_narrower_different_essential_type)
      << essentialTypeName(value) << (same ? 0 : 1) << essentialTypeName(target)
      << source->getSourceRange();
}

void CheckCompositeAssignment(LintASTAnalyzer &analyzer, const ConversionContext &conversion) {
  if (isCpp(analyzer) || !mayIssue(9031))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *source = strip(conversion.source);
  EssentialType target = essentialTypeOfType(conversion.targetType, context);
  EssentialType value = essentialType(source, context);
  if (value.isUnknown() || target.isUnknown() || !value.widthKnown || !target.widthKnown)
    return;
  // An enum's width is its identity, not a size: such pairs are not compared.
  if (value.is(Cat::Enum) || target.is(Cat::Enum))
    return;
  // Only widths count here; a change of category is a matter for CheckAssignmentEssentialType. For
  // unsigned 16-bit a and b, storing `a + b` in a uint32_t is reported, since 16 < 32 and the
  // source is composite.
  if (!(value.width < target.width) || !isCompositeExpression(conversion.source, context))
    return;
  analyzer.diag(source->getBeginLoc(), source, diag::misra_composite_assignment)
      << essentialTypeName(value) << essentialTypeName(target) << source->getSourceRange();
}

void CheckSwitchCaseEssentialType(LintASTAnalyzer &analyzer, const clang::SwitchStmt *statement) {
  const clang::Expr *condition = statement->getCond();
  if (isCpp(analyzer) || !condition || condition->isTypeDependent())
    return;
  // C promotes the condition of a switch. With the type taken below that promotion, the labels of
  // a `switch` on a uint8_t are judged against unsigned8: `case 300` needs 9 bits and is reported,
  // `case 5` passes.
  clang::QualType target = strip(condition)->getType();
  // The front end keeps the labels last first.
  llvm::SmallVector<const clang::CaseStmt *, 16> labels;
  for (const clang::SwitchCase *label = statement->getSwitchCaseList(); label;
       label = label->getNextSwitchCase())
    if (const auto *caseLabel = llvm::dyn_cast<clang::CaseStmt>(label))
      if (!caseLabel->caseStmtIsGNURange() && caseLabel->getLHS())
        labels.push_back(caseLabel);
  // Going backwards through the collected labels gives the messages in source order.
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
    // Each label is presented as a value assigned to an object of the condition's type, so the
    // rules and exemptions of 9034 apply to it.
    ConversionContext conversion;
    conversion.sourceAsWritten = (*it)->getLHS();
    conversion.source = strip((*it)->getLHS());
    conversion.sourceType = conversion.source->getType();
    conversion.targetType = target;
    CheckAssignmentEssentialType(analyzer, conversion);
  }
}

void ReportEssentialTypeExpansion(LintASTAnalyzer &analyzer, const clang::Stmt *statement) {
  if (currentContext().flag(Flag::f12) <= 0 || isCpp(analyzer))
    return;
  const auto *e = llvm::dyn_cast<clang::Expr>(statement);
  if (!e)
    return;
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  // An expression whose parent on the walk path is also an expression is part of a larger one and
  // gets no report of its own.
  if (path.size() >= 2 && path.back() == statement && path[path.size() - 2] &&
      llvm::isa<clang::Expr>(path[path.size() - 2]))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  std::vector<std::string> lines{essentialTypeName(essentialType(e, context))};
  // The limit rises until nothing is cut, which must happen because nesting is finite. A line
  // equal to the one before is dropped: for a plain variable the printer returns just the type
  // name that the list starts with.
  for (unsigned limit = 0;; ++limit) {
    ExpansionPrinter printer(context, limit);
    std::string line = printer.print(e, 0);
    if (line != lines.back())
      lines.push_back(line);
    if (!printer.cut)
      break;
  }
  // The deepest expansion comes first and the type of the whole expression last: for 32-bit ints,
  // `a + b` gives `signed32 + signed32` and then `signed32`.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    analyzer.diag(e->getBeginLoc(), e, diag::misrac2012_esstype_expansion) << *it;
}

} // namespace tarvex
