/*
 * Works out the MISRA essential type of C expressions, which can be narrower than the type C
 * computes in, and gives those types their printed names. essentialType is the entry: it looks in
 * a per-thread cache and otherwise has computeEssentialType choose a rule by the form of the
 * expression, which asks essentialType again for the operands it needs. Where no special rule
 * applies, essentialTypeOfType derives the answer from the C type. Constants get the least type
 * that holds their value. The cache belongs to one AST context at a time and must be dropped
 * before node addresses can be reused.
 */
#include "misra/EssentialTypes.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/NodeKeyInfo.h"
#include "ast/StatementServices.h"
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/MemoizedAnswers.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "strong/StrongTypeOf.h"

#include "clang/AST/Decl.h"
#include "clang/Basic/IdentifierTable.h"
#include "clang/Basic/TargetInfo.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringExtras.h"

namespace tarvex {

namespace {

using Cat = EssentialTypeCategory;

// Interpretation switches of the type model (see +misra_interpret).
constexpr int kOnlyIntDiffers = 0;
constexpr int kSizeofIsUtlr = 1;

// Used for Booleans and characters, which have no width in this model: width is 0 and widthKnown
// false, so code that compares sizes must look at widthKnown or the category first.
EssentialType ofCategory(Cat category) { return EssentialType{category, 0, false, nullptr}; }

EssentialType sized(Cat category, uint64_t width) {
  return EssentialType{category, width, true, nullptr};
}

/// The per-unit cache: answers by node, dropped when the unit's walk ends.
struct EssentialTypeCache {
  const clang::ASTContext *context = nullptr;
  llvm::DenseMap<const clang::Expr *, EssentialType, NodeKeyInfo<clang::Expr>> types;
};
thread_local EssentialTypeCache cache;

// Runs at the end of the unit and also when a query arrives for another context. Clearing first
// leaves no entries, so the shrink that follows can give the table's memory back. With a null
// context the next query binds the cache and registers the release again.
void releaseCache() {
  cache.types.clear();
  cache.types.shrink_and_clear();
  cache.context = nullptr;
}

const clang::Expr *strip(const clang::Expr *e) { return e->IgnoreParenImpCasts(); }

bool isBuiltin(clang::QualType type, clang::BuiltinType::Kind kind) {
  const auto *builtin = llvm::dyn_cast<clang::BuiltinType>(type.getCanonicalType());
  return builtin && builtin->getKind() == kind;
}

/// Signed type of the least rank that holds `value` (its significant bits).
EssentialType stlr(llvm::APSInt value, clang::ASTContext &context, clang::SourceLocation where) {
  // One more bit keeps the top bit of an unsigned value from being read as a sign: an 8-bit 200
  // becomes a 9-bit signed 200, not -56.
  if (value.isUnsigned()) {
    value = value.extend(value.getBitWidth() + 1);
    value.setIsSigned(true);
  }
  // Significant bits include the sign bit. 127 needs 8 and gives signed8, 128 needs 9 and gives
  // signed16, and -128 needs 8 again.
  clang::QualType type = leastIntegerTypeForWidth(value.getSignificantBits(), true, context, where);
  return sized(Cat::Signed, context.getTypeSize(type));
}

/// Unsigned type of the least rank that holds `value` (its active bits).
EssentialType utlr(const llvm::APSInt &value, clang::ASTContext &context,
                   clang::SourceLocation where) {
  // No bit is needed for a sign here: 255 has 8 active bits and gives unsigned8, 256 has 9 and
  // gives unsigned16.
  clang::QualType type = leastIntegerTypeForWidth(value.getActiveBits(), false, context, where);
  return sized(Cat::Unsigned, context.getTypeSize(type));
}

std::optional<llvm::APSInt> constantOf(const clang::Expr *e, clang::ASTContext &context) {
  return integerConstant(e, context);
}

/// An enumeration without tag or typedef name, declared on its own.
bool isAnonymousEnum(const clang::EnumDecl *decl) {
  // `enum { A, B };` qualifies, but an enum that declares a variable in the same declaration does
  // not. Enumerators of such an enum are treated as plain signed constants.
  return decl->getIdentifier() == nullptr && decl->getTypedefNameForAnonDecl() == nullptr &&
         decl->isFreeStanding();
}

/// Two enumerators, each named true/yes/on with a non-zero value or false/no/off with zero.
bool isBooleanLikeEnum(const clang::EnumDecl *decl) {
  unsigned count = 0;
  for (const clang::EnumConstantDecl *constant : decl->enumerators()) {
    if (++count > 2)
      return false;
    std::string name = llvm::StringRef(constant->getName()).lower();
    bool nonZero = constant->getInitVal() != 0;
    bool truth = name == "true" || name == "yes" || name == "on";
    bool falsity = name == "false" || name == "no" || name == "off";
    if (!((truth && nonZero) || (falsity && !nonZero)))
      return false;
  }
  return count == 2;
}

/// Of two essential types of one category, the one of greater width; on equal widths the
/// left one.
EssentialType wider(const EssentialType &left, const EssentialType &right) {
  return right.width > left.width ? right : left;
}

bool isSignedOrUnsigned(const EssentialType &type) {
  return type.is(Cat::Signed) || type.is(Cat::Unsigned);
}

EssentialType computeEssentialType(const clang::Expr *e, clang::ASTContext &context);

EssentialType arithmeticRule(const clang::BinaryOperator *op, const EssentialType &left,
                             const EssentialType &right, clang::ASTContext &context) {
  // Two signed or two unsigned operands keep their essential category. A mixed pair falls back to
  // the C type of the operation: a 16-bit signed plus an 8-bit unsigned operand is computed in int
  // and gives signed32 where int has 32 bits.
  bool bothSigned = left.is(Cat::Signed) && right.is(Cat::Signed);
  bool bothUnsigned = left.is(Cat::Unsigned) && right.is(Cat::Unsigned);
  if (!bothSigned && !bothUnsigned)
    return essentialTypeOfType(op->getType(), context);
  // A constant result is measured by its own value, which may need more or less room than its
  // operands. In `100 + 100` both operands are signed8, but 200 needs 9 bits, so the result is
  // signed16.
  if (std::optional<llvm::APSInt> value = constantOf(op, context))
    return bothSigned ? stlr(*value, context, op->getExprLoc())
                      : utlr(*value, context, op->getExprLoc());
  return wider(left, right);
}

EssentialType binaryEssentialType(const clang::BinaryOperator *op, clang::ASTContext &context) {
  clang::QualType type = op->getType();
  if (llvm::isa<clang::CompoundAssignOperator>(op))
    return essentialTypeOfType(type, context);
  // Evaluated on demand, so that operators with a fixed answer, such as comparisons, do not cause
  // a walk of their operands.
  auto left = [&] { return essentialType(op->getLHS(), context); };
  auto right = [&] { return essentialType(op->getRHS(), context); };
  switch (op->getOpcode()) {
  case clang::BO_Add: {
    EssentialType l = left(), r = right();
    bool lc = l.is(Cat::Character), rc = r.is(Cat::Character);
    // Exactly one character makes the sum a character, as in `'a' + 1`. With two characters the
    // sum has the C type, int.
    if (lc != rc)
      return ofCategory(Cat::Character);
    if (lc)
      return essentialTypeOfType(type, context);
    return arithmeticRule(op, l, r, context);
  }
  case clang::BO_Sub: {
    EssentialType l = left(), r = right();
    // The right operand must be tested first: `'c' - 'a'` is a distance and has the C type int,
    // whereas `'c' - 1` is again a character.
    if (r.is(Cat::Character))
      return essentialTypeOfType(type, context);
    if (l.is(Cat::Character))
      return ofCategory(Cat::Character);
    return arithmeticRule(op, l, r, context);
  }
  case clang::BO_Mul:
  case clang::BO_Div:
  case clang::BO_Rem:
  case clang::BO_And:
  case clang::BO_Xor:
  case clang::BO_Or:
    return arithmeticRule(op, left(), right(), context);
  case clang::BO_Shl:
  case clang::BO_Shr: {
    EssentialType l = left();
    // The shift count plays no part in the type. An unsigned left operand keeps its type unless
    // the result is constant: `1u << 8` is 256 and gives unsigned16, although `1u` alone is
    // unsigned8.
    if (!l.is(Cat::Unsigned))
      return essentialTypeOfType(type, context);
    if (std::optional<llvm::APSInt> value = constantOf(op, context))
      return utlr(*value, context, op->getExprLoc());
    return l;
  }
  case clang::BO_LT:
  case clang::BO_GT:
  case clang::BO_LE:
  case clang::BO_GE:
  case clang::BO_EQ:
  case clang::BO_NE:
  case clang::BO_LAnd:
  case clang::BO_LOr:
    return ofCategory(Cat::Boolean);
  case clang::BO_Comma:
    return right();
  default:
    return essentialTypeOfType(type, context);
  }
}

EssentialType unaryEssentialType(const clang::UnaryOperator *op, clang::ASTContext &context) {
  const clang::Expr *operand = strip(op->getSubExpr());
  auto standard = [&] { return essentialTypeOfType(op->getType(), context); };
  switch (op->getOpcode()) {
  case clang::UO_Plus: {
    EssentialType inner = essentialType(op->getSubExpr(), context);
    return isSignedOrUnsigned(inner) ? inner : standard();
  }
  case clang::UO_Minus: {
    EssentialType inner = essentialType(operand, context);
    if (!inner.is(Cat::Signed))
      return standard();
    // The value is measured after negation: 128 is signed16, but -128 fits in 8 bits, so `-128` is
    // signed8.
    if (std::optional<llvm::APSInt> value = constantOf(op, context))
      return stlr(*value, context, op->getExprLoc());
    return inner;
  }
  case clang::UO_Not: {
    EssentialType inner = essentialType(operand, context);
    if (!inner.is(Cat::Unsigned))
      return standard();
    // The value comes from the operand below its implicit promotion and is complemented here. With
    // a 32-bit unsigned int, `~0u` has 32 active bits and gives unsigned32, although `0u` is
    // unsigned8.
    if (std::optional<llvm::APSInt> value = constantOf(operand, context))
      return utlr(~*value, context, op->getExprLoc());
    return inner;
  }
  case clang::UO_LNot:
    return ofCategory(Cat::Boolean);
  default:
    return standard();
  }
}

/// Whether `name` was ever the name of a macro of the unit: only then can a literal be
/// spelled by it.
bool wasEverMacro(const clang::ASTContext &context, llvm::StringRef name) {
  auto found = context.Idents.find(name);
  return found != context.Idents.end() && found->getValue()->hadMacroDefinition();
}

EssentialType integerLiteralEssentialType(const clang::IntegerLiteral *literal,
                                          clang::ASTContext &context) {
  llvm::APSInt value(literal->getValue(), !literal->getType()->isSignedIntegerType());
  // The lookup of the macro names is a cheap filter, so the spelling of a literal 0 or 1 is traced
  // back through the source only in units where such a macro was defined. A 1 written as `true` is
  // then Boolean and a bare 1 is signed8.
  if ((value == 0 && wasEverMacro(context, "false")) || (value == 1 && wasEverMacro(context, "true"))) {
    llvm::StringRef macro =
        statementMacroName(literal, context.getSourceManager(), context.getLangOpts());
    if ((value == 0 && macro == "false") || (value == 1 && macro == "true"))
      return ofCategory(Cat::Boolean);
  }
  clang::QualType type = literal->getType();
  // Only literals of type int or unsigned int shrink to fit their value. A suffix such as in `5L`
  // selects another type, and that type's full width is kept.
  if (isBuiltin(type, clang::BuiltinType::Int))
    return stlr(value, context, literal->getLocation());
  if (isBuiltin(type, clang::BuiltinType::UInt))
    return utlr(value, context, literal->getLocation());
  return essentialTypeOfType(type, context);
}

EssentialType computeEssentialType(const clang::Expr *e, clang::ASTContext &context) {
  if (e->isTypeDependent() || e->isValueDependent() || e->containsErrors())
    return EssentialType();
  const LintContext &options = currentContext();
  clang::QualType written = e->getType();
  // With this switch on, an expression whose C type is neither int nor unsigned int gets its
  // essential type straight from that C type. The test uses the expression before stripping, so an
  // implicit conversion around it counts.
  if (options.misra.isOn(kOnlyIntDiffers) && !isBuiltin(written, clang::BuiltinType::Int) &&
      !isBuiltin(written, clang::BuiltinType::UInt))
    return essentialTypeOfType(written, context);
  const clang::Expr *s = strip(e);
  clang::QualType type = s->getType();
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s))
    return unaryEssentialType(unary, context);
  if (llvm::isa<clang::UnaryExprOrTypeTraitExpr>(s)) {
    // A constant size is measured by its value: `sizeof(x)` equal to 4 gives unsigned8 and not the
    // width of size_t. The sm flag turns this off, and a size that is not constant keeps its C
    // type.
    if (!options.isOn(Flag::sm) && options.misra.isOn(kSizeofIsUtlr))
      if (std::optional<llvm::APSInt> value = constantOf(s, context))
        return utlr(*value, context, s->getExprLoc());
    return essentialTypeOfType(type, context);
  }
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(s))
    return essentialTypeOfMember(member->getMemberDecl(), context);
  if (const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(s))
    return integerLiteralEssentialType(literal, context);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s)) {
    // In C an enumerator has an integer type, so its own type does not tell which enum it belongs
    // to; the declaration that owns it does. Enumerators of an anonymous enum are typed by their
    // value.
    if (const auto *constant = llvm::dyn_cast<clang::EnumConstantDecl>(ref->getDecl())) {
      const auto *owner = llvm::dyn_cast<clang::EnumDecl>(constant->getDeclContext());
      if (owner && isAnonymousEnum(owner))
        return stlr(constant->getInitVal(), context, ref->getLocation());
      if (owner)
        return essentialTypeOfType(context.getEnumType(owner), context, true);
    }
    return essentialTypeOfType(type, context);
  }
  if (const auto *character = llvm::dyn_cast<clang::CharacterLiteral>(s))
    return character->getKind() == clang::CharacterLiteralKind::Ascii
               ? ofCategory(Cat::Character)
               : essentialTypeOfType(type, context);
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s))
    return binaryEssentialType(binary, context);
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(s)) {
    EssentialType a = essentialType(conditional->getTrueExpr(), context);
    EssentialType b = essentialType(conditional->getFalseExpr(), context);
    // Equal arms give their common type. Two signed or two unsigned arms give the wider one, so 8
    // and 16 bits unsigned make unsigned16; other pairs take the C type of the whole expression.
    if (a == b)
      return a;
    if (a.category == b.category && isSignedOrUnsigned(a))
      return b.width > a.width ? b : a;
    return essentialTypeOfType(type, context);
  }
  return essentialTypeOfType(type, context);
}

void trace(const clang::Expr *e, const EssentialType &type, clang::ASTContext &context) {
  if (currentContext().flag(Flag::dbg_i) <= 0)
    return;
  llvm::raw_ostream &out = threadErrs();
  out << "\n";
  e->dump(out, context);
  if (type.isUnknown())
    out << "Unknown\n\n";
  else
    out << "$$ Essential Type: " << essentialTypeName(type) << " bits\n\n";
}

} // namespace

EssentialType essentialType(const clang::Expr *e, clang::ASTContext &context, bool useCache) {
  TRVX_CHECK(e != nullptr);
  if (context.getLangOpts().CPlusPlus)
    return EssentialType();
  // The cache lives while a unit is walked (and is dropped at its end); outside a walk
  // nothing is kept, since a later unit may reuse the addresses of this one's nodes.
  if (!useCache || currentASTContextSlot() != &context) {
    EssentialType computed = computeEssentialType(e, context);
    trace(e, computed, context);
    return computed;
  }
  // The first query for a context empties what an earlier one left behind and registers the
  // release, so entries of two contexts are not mixed.
  if (cache.context != &context) {
    releaseCache();
    cache.context = &context;
    releaseAtUnitEnd(&releaseCache);
  }
  // The computation asks only about operands of `e`.
  EssentialType type = memoizedIn(cache.types, e, [&] { return computeEssentialType(e, context); });
  trace(e, type, context);
  return type;
}

EssentialType essentialTypeOfType(clang::QualType type, clang::ASTContext &context,
                                  bool forceEnum) {
  TRVX_CHECK(!type.isNull());
  if (type->isDependentType())
    return EssentialType();
  if (isEffectivelyBooleanType(type))
    return ofCategory(Cat::Boolean);
  clang::QualType canonical = type.getCanonicalType();
  const auto *enumType = llvm::dyn_cast<clang::EnumType>(canonical);
  if (!forceEnum && !enumType && canonical->isArithmeticType()) {
    if (canonical->isBooleanType())
      return ofCategory(Cat::Boolean);
    if (canonical->isIntegerType()) {
      // Plain char is the character category, whichever signedness the target gives it. `signed
      // char` and `unsigned char` are not matched here and become signed8 and unsigned8.
      if (isBuiltin(canonical, clang::BuiltinType::Char_S) ||
          isBuiltin(canonical, clang::BuiltinType::Char_U))
        return ofCategory(Cat::Character);
      return sized(canonical->isSignedIntegerType() ? Cat::Signed : Cat::Unsigned,
                   context.getTypeSize(canonical));
    }
    if (canonical->isRealFloatingType())
      return sized(Cat::Floating, context.getTypeSize(canonical));
    // The width is that of one part, half the size of the whole, which makes it comparable with a
    // floating type. `float _Complex` of 64 bits gets width 32 and prints as `complex float32x2`.
    if (const auto *complex = llvm::dyn_cast<clang::ComplexType>(canonical))
      if (complex->getElementType()->isRealFloatingType())
        return sized(Cat::ComplexFloating, context.getTypeSize(canonical) / 2);
    return EssentialType();
  }
  if (!enumType)
    return EssentialType();
  const clang::EnumDecl *decl = enumType->getDecl();
  if (const clang::EnumDecl *definition = decl->getDefinition())
    decl = definition;
  if (isAnonymousEnum(decl))
    return sized(Cat::Signed, context.getTypeSize(canonical));
  if (isBooleanLikeEnum(decl))
    return ofCategory(Cat::Boolean);
  // The width field holds the address of the canonical declaration, which redeclarations share.
  // Equal widths thus mean the same enum, and code that compares widths as sizes must keep enums
  // out.
  return EssentialType{Cat::Enum,
                       static_cast<uint64_t>(reinterpret_cast<uintptr_t>(decl->getCanonicalDecl())),
                       true, decl};
}

EssentialType essentialTypeOfMember(const clang::ValueDecl *member, clang::ASTContext &context) {
  const auto *field = llvm::dyn_cast<clang::FieldDecl>(member);
  if (field && field->isBitField() && !field->getBitWidth()->isValueDependent()) {
    EssentialType own = essentialTypeOfType(field->getType(), context);
    if (own.is(Cat::Boolean))
      return own;
    if (!field->getType()->isIntegralOrEnumerationType())
      return own;
    // A bit-field is typed by its declared bits: `unsigned x : 5` gives unsigned8 and `unsigned x
    // : 9` gives unsigned16, whatever the width of the declared type.
    clang::QualType least =
        leastIntegerTypeForWidth(field->getBitWidthValue(context),
                                 field->getType()->isSignedIntegerType(), context,
                                 field->getLocation());
    return essentialTypeOfType(least, context);
  }
  return essentialTypeOfType(member->getType(), context);
}

std::string essentialTypeName(const EssentialType &type) {
  static const char *const kNames[] = {"boolean", "character", "signed",       "unsigned",
                                       "enum",    "float",     "complex float"};
  if (type.isUnknown())
    return "unknown";
  int index = type.selector();
  TRVX_CHECK(index >= 0 && index <= 6);
  // An enum is named by its tag, else by its typedef. Its width is left out of the text because it
  // is an address.
  if (type.is(Cat::Enum)) {
    const clang::EnumDecl *decl = type.enumDecl;
    std::string name;
    if (decl && decl->getIdentifier())
      name = decl->getName().str();
    else if (decl && decl->getTypedefNameForAnonDecl())
      name = decl->getTypedefNameForAnonDecl()->getName().str();
    return name.empty() ? "enum" : "enum (" + name + ")";
  }
  std::string name = kNames[index];
  if (type.widthKnown) {
    name += llvm::utostr(type.width);
    if (type.is(Cat::ComplexFloating))
      name += "x2";
  }
  return name;
}

clang::QualType leastIntegerTypeForWidth(unsigned bits, bool isSigned, clang::ASTContext &context,
                                         clang::SourceLocation where) {
  const clang::TargetInfo &target = context.getTargetInfo();
  clang::TargetInfo::IntType least = target.getLeastIntTypeByWidth(bits, isSigned);
  if (least != clang::TargetInfo::NoInt)
    return context.getIntTypeForBitwidth(target.getTypeWidth(least), isSigned);
  // The target's query for a least type gives NoInt for widths beyond its ordinary integers, so
  // the 128-bit type is tried separately.
  if (bits <= 128 && target.hasInt128Type())
    return isSigned ? context.Int128Ty : context.UnsignedInt128Ty;
  if (LintASTAnalyzer *analyzer = currentAnalyzer())
    analyzer->diagAtLocation(where, diag::could_not_process_extended_integer_type)
        << (isSigned ? 0 : 1) << llvm::utostr(bits);
  // After the message the smallest type stands in, so that callers can go on with a valid type.
  // Outside an analysis no message is issued, but the result is the same.
  clang::TargetInfo::IntType smallest = target.getLeastIntTypeByWidth(7, isSigned);
  return context.getIntTypeForBitwidth(target.getTypeWidth(smallest), isSigned);
}

bool isCompositeExpression(const clang::Expr *e, clang::ASTContext &context) {
  // Only parentheses come off `e`, since its constancy is asked with the implicit conversions in
  // place. The form is read from `s`, which has those conversions stripped too.
  e = e->IgnoreParens();
  if (e->isTypeDependent() || e->isValueDependent() || e->containsErrors())
    return false;
  // The form is read first: asking whether an expression is constant walks all of it, and
  // most operands are no operator at all.
  const clang::Expr *s = strip(e);
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s)) {
    if (llvm::isa<clang::CompoundAssignOperator>(binary))
      return false;
    switch (binary->getOpcode()) {
    case clang::BO_Mul: case clang::BO_Div: case clang::BO_Rem: case clang::BO_Add:
    case clang::BO_Sub: case clang::BO_Shl: case clang::BO_Shr: case clang::BO_And:
    case clang::BO_Xor: case clang::BO_Or:
      // An operation on constants, such as `1 + 2`, is not composite. Comparisons, logical
      // operators, comma and assignments are not composite either.
      return !e->isIntegerConstantExpr(context);
    default:
      return false;
    }
  }
  // One composite arm is enough, so `f ? a + b : c` counts. The condition does not matter unless
  // it helps make the whole expression constant.
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(s))
    return !e->isIntegerConstantExpr(context) &&
           (isCompositeExpression(conditional->getTrueExpr(), context) ||
            isCompositeExpression(conditional->getFalseExpr(), context));
  // An explicit cast ends up here, so `(uint32_t)(a + b)` is not composite even though its operand
  // is. The same holds for unary operators, calls and plain variables.
  return false;
}

} // namespace tarvex
