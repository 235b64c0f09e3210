/*
 * Answers which strong type a type, a declaration or an expression carries, with null standing for
 * none. Expression queries enter through strongTypeOfExpression, which strips wrappers, keeps the
 * answers for binary and conditional operators in a memo of the thread, and descends through
 * operands to declarations and written types, where the typedef name decides. The answers depend
 * on the registry behind strongTypes(), so code that changes it must call noteStrongTypesChanged
 * or the memo serves old results. registerStrongTypedef feeds that registry and has to see a
 * typedef before expressions relying on it are queried.
 */
#include "strong/StrongTypeOf.h"

#include "ast/ExpressionServices.h"
#include "ast/NodeKeyInfo.h"
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/UniversalLocation.h"
#include "options/LintContext.h"
#include "strong/StrongTypeRevision.h"
#include "strong/StrongTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclObjC.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "llvm/ADT/DenseMap.h"

namespace tarvex {

namespace {

/// Parentheses and implicit conversions, with the wrappers the front end adds around values.
const clang::Expr *strip(const clang::Expr *e) {
  // The kinds of wrapper can nest in each other, so one pass is not enough; the loop ends when a
  // round leaves the node unchanged.
  for (;;) {
    const clang::Expr *next = ignoreParenImpCasts(e);
    if (const auto *parm = llvm::dyn_cast<clang::SubstNonTypeTemplateParmExpr>(next))
      next = parm->getReplacement();
    if (next == e)
      return e;
    e = next;
  }
}

// Under the flag hd a supertype of the Boolean strong type passes too, if no strict link lies
// between them, because isStrongSubtypeOf then also looks upwards.
bool isBooleanStrong(const StrongType *type) {
  return type && strongTypes().booleanType &&
         isStrongSubtypeOf(type, strongTypes().booleanType);
}

StrongType *booleanType() { return strongTypes().booleanType; }

bool isNeutral(const StrongType *type) { return strongTypes().has(type, StrongFlag::Neutral); }

// The order of the cases matters: remainder under mn, dimensional arithmetic, compound assignment,
// then the plain operators. With Meter and Sec dimensional, Meter / Sec yields Meter/Sec, Meter *
// 3 stays Meter and 1 / Sec becomes 1/Sec. When neither side is dimensional, a product falls
// through to the join at the end.
StrongType *binaryStrongType(const clang::BinaryOperator *op) {
  StrongType *left = strongTypeOfExpression(op->getLHS());
  StrongType *right = strongTypeOfExpression(op->getRHS());
  clang::BinaryOperatorKind kind = op->getOpcode();
  bool compound = llvm::isa<clang::CompoundAssignOperator>(op);
  bool multiplicative = kind == clang::BO_Mul || kind == clang::BO_Div || kind == clang::BO_Rem;
  if (kind == clang::BO_Rem && currentContext().isOn(Flag::mn))
    return left;
  if (!compound && multiplicative) {
    bool leftDimensional = isDimensionalStrongType(left);
    bool rightDimensional = isDimensionalStrongType(right);
    if (left && right && leftDimensional && rightDimensional)
      return kind == clang::BO_Mul ? multiplyStrongTypes(*left, *right)
                                   : divideStrongTypes(*left, *right);
    if (leftDimensional && (!right || isNeutral(right)))
      return left;
    if (rightDimensional && (!left || isNeutral(left)))
      return kind == clang::BO_Mul ? right : invertStrongType(*right);
  }
  // This has to precede the switch, whose cases name only plain operators: += would otherwise
  // reach the join.
  if (compound)
    return left;
  switch (kind) {
  case clang::BO_Shl:
  case clang::BO_Shr:
  case clang::BO_Assign:
    return left;
  case clang::BO_Comma:
    return right;
  case clang::BO_Cmp: case clang::BO_LT: case clang::BO_GT: case clang::BO_LE:
  case clang::BO_GE: case clang::BO_EQ: case clang::BO_NE: case clang::BO_LAnd:
  case clang::BO_LOr:
    return booleanType();
  case clang::BO_Sub:
    // Null means that the operands are not both pointers or that no index type is known; they are
    // then joined like other values.
    if (StrongType *difference = strongTypeOfPointerDifference(op->getLHS(), op->getRHS()))
      return difference;
    return joinStrongTypes(left, right);
  case clang::BO_PtrMemD:
  case clang::BO_PtrMemI:
    return nullptr;
  default:
    return joinStrongTypes(left, right);
  }
}

} // namespace

const char *strongTypeName(const StrongType *type) {
  return type ? type->name().c_str() : "<non-strong>";
}

bool isEffectivelyBooleanType(clang::QualType type) {
  if (type.isNull())
    return false;
  if (const auto *reference = type->getAs<clang::ReferenceType>())
    type = reference->getPointeeType();
  if (type->isBooleanType())
    return true;
  return !strongTypes().isEmpty() && isBooleanStrong(strongTypeOfType(type));
}

StrongType *strongTypeOfType(clang::QualType type) {
  if (type.isNull())
    return nullptr;
  StrongTypes &registry = strongTypes();
  if (registry.isEmpty())
    return nullptr;
  // The referenced type as written keeps its typedef name.
  if (const auto *reference = type->getAs<clang::ReferenceType>())
    type = reference->getPointeeType();
  // Peels one layer of sugar at a time and stops at the first typedef, even if that name is not
  // strong: with only Meter registered, a typedef Length of Meter gives null.
  for (const clang::Type *t = type.getTypePtr();;) {
    if (const auto *typedefType = llvm::dyn_cast<clang::TypedefType>(t)) {
      llvm::StringRef name = typedefType->getDecl()->getName();
      // With default flags in force a typedef name is strong without any option naming it, so its
      // type may be created right here.
      return registry.isStrongTypeName(name) ? &registry.getOrCreate(name) : nullptr;
    }
    const clang::Type *next = t->getLocallyUnqualifiedSingleStepDesugaredType().getTypePtr();
    if (next == t)
      return nullptr;
    t = next;
  }
}

bool isOneBitBitField(const clang::FieldDecl *field) {
  if (!field->isBitField())
    return false;
  const clang::Expr *width = field->getBitWidth();
  if (!width || width->isTypeDependent() || width->isValueDependent())
    return false;
  if (field->getBitWidthValue(field->getASTContext()) != 1)
    return false;
  // The flag f on the Boolean type withdraws the rule for one-bit fields.
  return !strongTypes().has(booleanType(), StrongFlag::OneBitNotBoolean);
}

StrongType *strongTypeOfDeclaration(const clang::Decl *decl) {
  StrongTypes &registry = strongTypes();
  // Tested before the declared type, so a one-bit field written with another strong typedef still
  // counts as Boolean.
  if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(decl))
    if (registry.booleanType && isOneBitBitField(field))
      return registry.booleanType;
  if (const auto *constant = llvm::dyn_cast<clang::EnumConstantDecl>(decl))
    if (const auto *owner = llvm::dyn_cast<clang::EnumDecl>(constant->getDeclContext())) {
      // An enumerator's own type does not name the typedef, so the link goes through the
      // enumeration's canonical declaration, the key registerStrongTypedef uses. Without an entry
      // the constant's type decides.
      auto it = registry.enumerations.find(owner->getCanonicalDecl());
      if (it != registry.enumerations.end())
        return it->second;
    }
  if (const auto *value = llvm::dyn_cast<clang::ValueDecl>(decl))
    return strongTypeOfType(value->getType());
  return nullptr;
}

namespace {

/// The strong types of the unit's operators found so far, for the registry, its revision
/// and the flags in force: each operator's depends on its operands', so that without them
/// a chain of n operators costs the square of n at each of its n operators.
struct OperatorTypeMemo {
  unsigned generation = ~0u;
  uint64_t revision = ~uint64_t(0);
  // Null never equals the address of a registry, so the first query resets the memo.
  const StrongTypes *registry = nullptr;
  llvm::DenseMap<std::pair<const clang::Expr *, unsigned>, StrongType *,
                 NodeNumberKeyInfo<clang::Expr>>
      types;
};
thread_local OperatorTypeMemo operatorTypes;

StrongType *computeStrongTypeOfExpression(const clang::Expr *e);

} // namespace

StrongType *strongTypeOfExpression(const clang::Expr *e) {
  if (!e || strongTypes().isEmpty())
    return nullptr;
  e = strip(e);
  if (!llvm::isa<clang::BinaryOperator, clang::ConditionalOperator>(e))
    return computeStrongTypeOfExpression(e);
  OperatorTypeMemo &m = operatorTypes;
  const StrongTypes *registry = &strongTypes();
  const clang::ASTContext *tree = currentASTContextSlot();
  const unsigned generation = tree ? unitGeneration(*tree) : unitGeneration();
  // Nodes belong to one unit and the stored pointers to one registry, so a change of either, or of
  // the registry's content, makes the entries meaningless.
  if (m.generation != generation || m.revision != strongTypesRevision() || m.registry != registry) {
    m.types.clear();
    m.generation = generation;
    m.revision = strongTypesRevision();
    m.registry = registry;
  }
  const LintContext &context = currentContext();
  // mn alters remainders and fj alters joins, so answers are kept apart for each setting: 0 for
  // neither, 1 for mn, 2 for fj, 3 for both.
  const unsigned key = unsigned(context.isOn(Flag::mn)) | unsigned(context.isOn(Flag::fj)) << 1;
  if (auto it = m.types.find({e, key}); it != m.types.end())
    return it->second;
  // The recursion can insert into the same map and invalidate its iterators, so the result is
  // stored through a fresh lookup, and only while the memo matches the current revision and
  // registry.
  StrongType *type = computeStrongTypeOfExpression(e);
  if (m.revision == strongTypesRevision() && m.registry == registry)
    m.types[{e, key}] = type;
  return type;
}

namespace {
// Expects a stripped node. Operands go back through strongTypeOfExpression, so that they are
// stripped and remembered too. Kinds not handled here, such as literals, carry no strong type.
StrongType *computeStrongTypeOfExpression(const clang::Expr *e) {
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e))
    return strongTypeOfDeclaration(ref->getDecl());
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    switch (unary->getOpcode()) {
    case clang::UO_PreInc: case clang::UO_PreDec: case clang::UO_PostInc:
    case clang::UO_PostDec: case clang::UO_Plus: case clang::UO_Minus: case clang::UO_Not:
      return strongTypeOfExpression(unary->getSubExpr());
    case clang::UO_Deref:
      // The pointer's own strong type is not passed on; the typedef name of the pointee decides.
      return strongTypeOfType(unary->getType());
    case clang::UO_LNot:
      return booleanType();
    default:
      return nullptr;
    }
  }
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
    return binaryStrongType(binary);
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(e))
    return joinStrongTypes(strongTypeOfExpression(conditional->getTrueExpr()),
                           strongTypeOfExpression(conditional->getFalseExpr()));
  if (llvm::isa<clang::CallExpr>(e))
    return strongTypeOfType(e->getType());
  if (const auto *cast = llvm::dyn_cast<clang::ExplicitCastExpr>(e))
    return strongTypeOfType(cast->getTypeAsWritten());
  if (llvm::isa<clang::ArraySubscriptExpr>(e))
    return strongTypeOfType(e->getType());
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(e)) {
    const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
    if (field && booleanType() && isOneBitBitField(field))
      return booleanType();
    return strongTypeOfType(e->getType());
  }
  return nullptr;
}
} // namespace

// Without fj the more derived type wins: with Meter a child of Length the join is Meter, under fj
// it is Length. A missing side yields the other one. Unrelated types give null, which looks the
// same as two operands without strong types.
StrongType *joinStrongTypes(StrongType *a, StrongType *b) {
  if (a && b && currentContext().isOn(Flag::fj)) {
    // Within a one-way relation the join is the base: plain ancestry decides (downcasts
    // allowed by the flag hd would make every relation two-way).
    bool aUnderB = isStrongAncestor(b, a), bUnderA = isStrongAncestor(a, b);
    if (aUnderB && !bUnderA)
      return b;
    if (bUnderA && !aUnderB)
      return a;
  }
  if (!a || !b)
    return a ? a : b;
  if (a == b)
    return a;
  if (isStrongAncestor(b, a))
    return a;
  if (isStrongAncestor(a, b))
    return b;
  return nullptr;
}

StrongType *strongTypeOfPointerDifference(const clang::Expr *left, const clang::Expr *right) {
  const auto *l = left->getType().getCanonicalType()->getAs<clang::PointerType>();
  const auto *r = right->getType().getCanonicalType()->getAs<clang::PointerType>();
  if (!l || !r)
    return nullptr;
  // The test above uses canonical types, but the pointee is read from the type as written so that
  // its typedef name survives. Stripping also removes array decay, so an array operand gives a
  // null type and only the other side's index type counts.
  auto pointee = [](const clang::Expr *e) {
    clang::QualType type = strip(e)->getType();
    if (const auto *pointer = type->getAs<clang::PointerType>())
      return pointer->getPointeeType();
    return clang::QualType();
  };
  StrongType *p = strongTypeOfType(pointee(left)), *q = strongTypeOfType(pointee(right));
  return joinStrongTypes(p ? p->indexType : nullptr, q ? q->indexType : nullptr);
}

bool isNonStrongConstant(const clang::Expr *e, bool zeroOnly, clang::ASTContext &context) {
  if (e->isTypeDependent() || e->isValueDependent())
    return false;
  e = strip(e);
  // Casts to types that are not strong are peeled, so (void *)0 is judged as 0. A cast to a strong
  // type settles the matter, as the constant then carries that type.
  while (const auto *cast = llvm::dyn_cast<clang::ExplicitCastExpr>(e)) {
    if (strongTypeOfType(cast->getTypeAsWritten()))
      return false;
    e = strip(cast->getSubExpr());
  }
  if (strongTypeOfExpression(e))
    return false;
  if (!zeroOnly) {
    // These do not evaluate to a number, so they are accepted before evaluation; with zeroOnly
    // they go on and fail the integer test.
    if (llvm::isa<clang::StringLiteral>(e))
      return true;
    if (const auto *address = llvm::dyn_cast<clang::UnaryOperator>(e))
      if (address->getOpcode() == clang::UO_AddrOf &&
          llvm::isa<clang::DeclRefExpr>(strip(address->getSubExpr())))
        return true;
  }
  if (e->containsErrors())
    return false;
  clang::Expr::EvalResult result;
  if (!e->EvaluateAsRValue(result, context))
    return false;
  // Only an integer result counts, so 0.0 is not a zero here.
  if (zeroOnly)
    return result.Val.isInt() && result.Val.getInt() == 0;
  return result.Val.isInt() || result.Val.isFloat();
}

void registerStrongTypedef(const clang::TypedefNameDecl *decl) {
  StrongTypes &registry = strongTypes();
  if (registry.isEmpty())
    return;
  clang::QualType underlying = decl->getUnderlyingType();
  clang::QualType canonical = underlying.getCanonicalType();
  if (const auto *enumType = canonical->getAs<clang::EnumType>()) {
    clang::QualType named = decl->getASTContext().getTypedefType(decl);
    if (StrongType *type = strongTypeOfType(named)) {
      // A later typedef of the same enumeration replaces the entry. The map is written directly,
      // so the change must be noted here, whereas linkStrongTypeParent below notes its own.
      registry.enumerations[enumType->getDecl()->getCanonicalDecl()] = type;
      noteStrongTypesChanged();
    }
    return;
  }
  if (canonical->isVoidType() || !currentContext().isOn(Flag::hs))
    return;
  StrongType *base = strongTypeOfType(underlying);
  if (!base)
    return;
  StrongType &alias = registry.getOrCreate(decl->getName());
  // A typedef that repeats the name of its base, as an inner scope may do, would otherwise be
  // reported as a loop.
  if (&alias == base)
    return;
  linkStrongTypeParent(alias, *base, false, UniversalLocation(decl));
}

} // namespace tarvex
