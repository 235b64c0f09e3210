// Return statements of member functions that expose a data member of their own object: a
// const function returning a pointer member as a pointer to non-const data (1537), and a
// function returning a member of lower access than its own, by address or reference to
// non-const data (1536) or as a pointer value (1535).
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"

#include <utility>

namespace tarvex {

namespace {

/// A return statement with a value in a member function, with the function's return type.
struct MemberReturn {
  const clang::CXXMethodDecl *method = nullptr;
  clang::QualType result;
};

MemberReturn memberReturn(const LintASTAnalyzer &analyzer, const clang::ReturnStmt *ret) {
  // A return inside a lambda leaves the lambda, not the member function around it.
  if (!ret->getRetValue() || analyzer.lambdaDepth > 0)
    return {};
  const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(analyzer.currentFunction());
  if (!method || method->isInvalidDecl() || method->getParent()->isLambda())
    return {};
  const auto *type = method->getType()->getAs<clang::FunctionType>();
  return type ? MemberReturn{method, type->getReturnType()} : MemberReturn{};
}

/// The member that an expression accesses on `this` (written or implicit), or null.
const clang::ValueDecl *memberOfThis(const clang::Expr *e) {
  const auto *member = llvm::dyn_cast_or_null<clang::MemberExpr>(e ? ignoreParenImpCasts(e) : nullptr);
  if (!member || !llvm::isa<clang::CXXThisExpr>(ignoreParenImpCasts(member->getBase())))
    return nullptr;
  return member->getMemberDecl();
}

/// The member's access is lower than the function's.
bool isLowerAccess(clang::AccessSpecifier member, clang::AccessSpecifier function) {
  return (member == clang::AS_protected && function == clang::AS_public) ||
         (member == clang::AS_private &&
          (function == clang::AS_public || function == clang::AS_protected));
}

enum Exposure { None = 0, Object = 1, Address = 2, ArrayObject = 3, Element = 4 };

/// What a returned expression designates, with the innermost lvalue classified.
std::pair<const clang::Expr *, Exposure> classifyMemberExposure(const clang::Expr *e) {
  e = ignoreParenImpCasts(e);
  auto through = [](std::pair<const clang::Expr *, Exposure> inner, Exposure from1, Exposure to1,
                    Exposure from2, Exposure to2) -> std::pair<const clang::Expr *, Exposure> {
    if (inner.second == from1)
      return {inner.first, to1};
    if (inner.second == from2)
      return {inner.first, to2};
    return {nullptr, None};
  };
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    if (unary->getOpcode() == clang::UO_Deref)
      return through(classifyMemberExposure(unary->getSubExpr()), Address, Object, ArrayObject, Element);
    if (unary->getOpcode() == clang::UO_AddrOf)
      return through(classifyMemberExposure(unary->getSubExpr()), Object, Address, Element, ArrayObject);
  }
  if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e))
    return through(classifyMemberExposure(subscript->getBase()), Address, Object, ArrayObject, Element);
  if (e->isGLValue())
    return {e, e->getType().getCanonicalType()->isArrayType() ? ArrayObject : Object};
  return {nullptr, None};
}

} // namespace

void CheckConstMethodReturnsPointerMember(LintASTAnalyzer &analyzer, const clang::ReturnStmt *ret) {
  auto [method, result] = memberReturn(analyzer, ret);
  if (!method || result.isNull())
    return;
  const auto *pointer = llvm::dyn_cast<clang::PointerType>(result.getCanonicalType());
  const clang::Expr *value = ret->getRetValue();
  if (!pointer || pointer->getPointeeType()->isFunctionType() ||
      !value->getType().getCanonicalType()->isPointerType())
    return;
  const clang::ValueDecl *member = memberOfThis(value);
  if (!member || !method->isConst())
    return;
  if (isConstQualifiedType(result->getPointeeType()))
    return;
  analyzer.diag(ret->getReturnLoc(), ret, diag::const_method_returns_ptr_member) << method << member;
}

void CheckMethodReturnsLowerAccessMember(LintASTAnalyzer &analyzer, const clang::ReturnStmt *ret) {
  auto [method, result] = memberReturn(analyzer, ret);
  if (!method || result.isNull())
    return;
  auto [object, kind] = classifyMemberExposure(ret->getRetValue());
  clang::QualType canonical = result.getCanonicalType();
  bool pointer = canonical->isPointerType(), reference = canonical->isReferenceType();
  if (!object || !((pointer && (kind == Address || kind == ArrayObject)) ||
                   (reference && (kind == Object || kind == Element))))
    return;
  const clang::ValueDecl *member = memberOfThis(object);
  if (!member || !isLowerAccess(member->getAccess(), method->getAccess()))
    return;
  clang::QualType target = pointer ? result->getPointeeType() : result.getNonReferenceType();
  if (isConstQualifiedType(target))
    return;
  analyzer.diag(ret->getReturnLoc(), ret, diag::method_returns_non_const_lower_access_member)
      << method << member;
}

void CheckMethodReturnsLowerAccessPointerMember(LintASTAnalyzer &analyzer,
                                                const clang::ReturnStmt *ret) {
  auto [method, result] = memberReturn(analyzer, ret);
  const clang::Expr *value = ret->getRetValue();
  if (!method || result.isNull() || !result.getCanonicalType()->isPointerType() ||
      !value->getType().getCanonicalType()->isPointerType())
    return;
  const clang::ValueDecl *member = memberOfThis(value);
  if (!member || !isLowerAccess(member->getAccess(), method->getAccess()))
    return;
  analyzer.diag(ret->getReturnLoc(), ret, diag::method_returns_lower_access_ptr_member)
      << method << member;
}

} // namespace tarvex
