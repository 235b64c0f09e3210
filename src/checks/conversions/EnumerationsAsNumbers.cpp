// A reference to an enumerator or to a variable of enumeration type whose value is used
// as a plain number (641 to an integral type, 2641 to a floating type). Uses where the
// value stays an enumeration are left alone: comparisons within one enumeration, case
// labels, switch conditions, array bounds and subscripts, designators, values of the
// enumeration's own enumerators, conditional operators whose arms agree and pointer
// arithmetic. Parents are read from the walk's path: the statements being traversed and,
// at the innermost declaration, that declaration.
#include "ast/AncestorSearch.h"
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"

namespace tarvex {

namespace {

/// The parent of a node on the walk: a statement, or the declaration at the boundary.
struct WalkParent {
  const clang::Stmt *stmt = nullptr;
  const clang::Decl *decl = nullptr;
  size_t index = 0; // the statement's index in the walk path
};

/// Parent questions about the statements of the walk's innermost declaration.
class EnumUseWalk {
public:
  explicit EnumUseWalk(const LintASTAnalyzer &analyzer) : analyzer_(analyzer), path_(analyzer.walkPath) {}

  WalkParent parentOf(size_t i) const {
    if (i == 0)
      return {};
    if (path_[i - 1])
      return {path_[i - 1], nullptr, i - 1};
    // The nearest boundary above the innermost statements is the innermost declaration.
    return {nullptr, analyzer_.declarationPath.empty() ? nullptr : analyzer_.declarationPath.back(), 0};
  }

  /// Whether the enumerator's value at path index `i` is used as a number.
  bool enumeratorUseConverts(size_t i) const {
    WalkParent p = parentOf(i);
    const clang::Stmt *child = path_[i];
    // At the declaration: an array bound stays a size (of a variable, a field or a type
    // name alike); an initializer or any other use converts.
    if (p.decl)
      return !analyzer_.insideArrayBound;
    if (!p.stmt)
      return false;
    const clang::Stmt *s = p.stmt;
    if (const auto *sw = llvm::dyn_cast<clang::SwitchStmt>(s))
      return sw->getCond() != child;
    if (isControllingExpression(s, child))
      return false;
    if (llvm::isa<clang::AddrLabelExpr, clang::ArraySubscriptExpr, clang::ImplicitCastExpr,
                  clang::CStyleCastExpr>(s))
      return false;
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s)) {
      switch (binary->getOpcode()) {
      case clang::BO_LAnd:
      case clang::BO_LOr:
        return false;
      case clang::BO_Add:
      case clang::BO_Sub:
      case clang::BO_AddAssign:
      case clang::BO_SubAssign:
        return !isPointerOrArray(binary->getLHS()) && !isPointerOrArray(binary->getRHS());
      default:
        return true;
      }
    }
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s))
      return unary->getOpcode() != clang::UO_AddrOf && unary->getOpcode() != clang::UO_Deref;
    if (llvm::isa<clang::ParenExpr, clang::ConstantExpr>(s))
      return enumeratorUseConverts(p.index);
    return true;
  }

  /// The parent (constant-expression wrappers looked through) is `T`.
  template <typename T> const T *parentThroughConstant(size_t i) const {
    for (WalkParent p = parentOf(i); p.stmt; p = parentOf(p.index)) {
      if (const auto *t = llvm::dyn_cast<T>(p.stmt))
        return t;
      if (!llvm::isa<clang::ConstantExpr>(p.stmt))
        return nullptr;
    }
    return nullptr;
  }

  /// The declaration at the boundary, reached from `i` through constant-expression wrappers.
  const clang::Decl *declarationThroughConstant(size_t i) const {
    WalkParent p = parentOf(i);
    while (p.stmt && llvm::isa<clang::ConstantExpr>(p.stmt))
      p = parentOf(p.index);
    return p.stmt ? nullptr : p.decl;
  }

  bool isDesignatorIndex(size_t i) const {
    // The designated initializer's value is not a designator.
    const clang::Stmt *node = path_[i];
    WalkParent p = parentOf(i);
    while (p.stmt && llvm::isa<clang::ConstantExpr>(p.stmt)) {
      node = p.stmt;
      p = parentOf(p.index);
    }
    const auto *designated = llvm::dyn_cast_or_null<clang::DesignatedInitExpr>(p.stmt);
    return designated && designated->getInit() != node;
  }

  /// The enumerator's value is the value of an enumerator of the same enumeration.
  bool isInSameEnumInitializer(const clang::EnumDecl *ed, size_t i) const {
    const auto *enumerator = llvm::dyn_cast_or_null<clang::EnumConstantDecl>(declarationThroughConstant(i));
    return enumerator && ed && enumerator->getDeclContext() == ed;
  }

  /// Compared, through parentheses and implicit casts, with a value of the same enumeration.
  bool isComparedWithSameEnum(size_t i) const {
    for (WalkParent p = parentOf(i); p.stmt; p = parentOf(p.index)) {
      if (llvm::isa<clang::ImplicitCastExpr, clang::ParenExpr>(p.stmt))
        continue;
      const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(p.stmt);
      if (!binary || !(binary->isComparisonOp()))
        return false;
      return sameTag(binary->getLHS(), binary->getRHS());
    }
    return false;
  }

  /// For a variable reference: the operator its value feeds (through its lvalue-to-rvalue
  /// conversion only for a unary operator).
  const clang::Expr *findEnumOperandOperator(size_t i) const {
    WalkParent p = parentOf(i);
    if (!p.stmt)
      return nullptr;
    if (llvm::isa<clang::UnaryOperator, clang::BinaryOperator>(p.stmt))
      return llvm::cast<clang::Expr>(p.stmt);
    const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(p.stmt);
    if (!cast || cast->getCastKind() != clang::CK_LValueToRValue)
      return nullptr;
    const clang::Expr *g = findEnumOperandOperator(p.index);
    return llvm::isa_and_nonnull<clang::UnaryOperator>(g) ? g : nullptr;
  }

  static bool isPointerOrArray(const clang::Expr *e) {
    clang::QualType t = e->getType().getCanonicalType();
    return t->isPointerType() || t->isArrayType();
  }

  static bool sameTag(const clang::Expr *a, const clang::Expr *b) {
    const clang::TagDecl *ta = getTagDeclOfExpression(ignoreParenImpCasts(a));
    const clang::TagDecl *tb = getTagDeclOfExpression(ignoreParenImpCasts(b));
    return ta && tb && ta->getCanonicalDecl() == tb->getCanonicalDecl();
  }

private:
  const LintASTAnalyzer &analyzer_;
  const std::vector<const clang::Stmt *> &path_;
};

const clang::EnumDecl *enumOfType(clang::QualType t) {
  const auto *type = t->getAs<clang::EnumType>();
  return type ? type->getDecl() : nullptr;
}

void reportEnumConversion(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *e,
                          const clang::EnumDecl *ed, clang::QualType target) {
  if (!ed || target.isNull())
    return;
  const clang::NamedDecl *name = ed->getTypedefNameForAnonDecl();
  if (!name)
    name = ed->getDeclName() ? ed : nullptr;
  if (!name)
    return;
  if (target->isIntegerType())
    analyzer.diag(e->getBeginLoc(), e, diag::implicit_conversion_of_enum) << name << target;
  else if (target->isFloatingType())
    analyzer.diag(e->getBeginLoc(), e, diag::implicit_conversion_of_enum_to_floating) << name << target;
}

} // namespace

void CheckImplicitEnumConversion(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *e) {
  // Only an enumerator and a variable of enumeration type other than a parameter are
  // looked at: asked first, since nearly every name is neither.
  const auto *enumerator = llvm::dyn_cast<clang::EnumConstantDecl>(e->getDecl());
  if (!enumerator) {
    const auto *variable = llvm::dyn_cast<clang::VarDecl>(e->getDecl());
    if (!variable || llvm::isa<clang::ParmVarDecl>(variable) || !e->getType().getCanonicalType()->isEnumeralType())
      return;
  }
  if (currentContext().flag(Flag::ie) >= 1)
    return;
  clang::QualType type = e->getType();
  if (type.isNull() || e->isTypeDependent() || e->isValueDependent() ||
      !type->isIntegralOrEnumerationType())
    return;
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  if (path.empty() || path.back() != e)
    return;
  size_t here = path.size() - 1;
  EnumUseWalk walk(analyzer);

  if (enumerator) {
    if (isCaseLabelExpression(analyzer, e))
      return;
    if (walk.isDesignatorIndex(here) || analyzer.insideTypedef)
      return;
    if (type.getCanonicalType()->isEnumeralType() || !walk.enumeratorUseConverts(here))
      return;
    const auto *ed = llvm::dyn_cast<clang::EnumDecl>(enumerator->getDeclContext());
    WalkParent parent = walk.parentOf(here);
    if (const auto *conditional = llvm::dyn_cast_or_null<clang::ConditionalOperator>(parent.stmt))
      if (conditional->getTrueExpr() == e || conditional->getFalseExpr() == e)
        if (EnumUseWalk::sameTag(conditional->getTrueExpr(), conditional->getFalseExpr()))
          return;
    if (walk.isInSameEnumInitializer(ed, here) || walk.isComparedWithSameEnum(here))
      return;
    reportEnumConversion(analyzer, e, ed, type);
    return;
  }

  const clang::Expr *g = walk.findEnumOperandOperator(here);
  if (const auto *unary = llvm::dyn_cast_or_null<clang::UnaryOperator>(g)) {
    if (unary->getOpcode() == clang::UO_AddrOf || unary->getOpcode() == clang::UO_Deref)
      return;
    const clang::EnumDecl *ed = enumOfType(type);
    if (const clang::EnumDecl *own = enumOfType(unary->getType())) {
      if (unary->isIncrementDecrementOp())
        reportEnumConversion(analyzer, e, ed, own->getIntegerType());
      return;
    }
    reportEnumConversion(analyzer, e, ed, unary->getType());
  } else if (const auto *binary = llvm::dyn_cast_or_null<clang::BinaryOperator>(g)) {
    // The operands as written: an assigned value converted to the enumeration counts as
    // the number it was.
    const clang::Expr *l = binary->getLHS()->IgnoreImpCasts(), *r = binary->getRHS()->IgnoreImpCasts();
    if (EnumUseWalk::isPointerOrArray(l) || EnumUseWalk::isPointerOrArray(r))
      return;
    // Both operands stand for the enumeration (in C an enumerator has type int): the value
    // stays within it.
    if ((l->getType()->isEnumeralType() && r->getType()->isEnumeralType()) ||
        EnumUseWalk::sameTag(l, r))
      return;
    if (!l->getType()->isArithmeticType() || !r->getType()->isArithmeticType() ||
        binary->isLogicalOp())
      return;
    const clang::EnumDecl *ed = enumOfType(binary->getType());
    if (ed)
      reportEnumConversion(analyzer, e, ed, ed->getIntegerType());
  }
}

} // namespace tarvex
