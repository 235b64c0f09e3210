// Member function definitions that leave their object alone and could be declared const
// (1762). After a gate on the declaration, six walkers look through the body for a way
// the object could be changed or handed out for change: a non-const method called on
// `this`, a member bound to a reference to non-const, `this` or a pointer member passed on
// as a pointer to non-const, a member's address taken as a pointer to non-const, a member
// modified, or an object modified through `*this` or a pointer member. The side-effect
// summary of the body decides the rest.
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/Diagnostic.h"
#include "clang/Frontend/CompilerInstance.h"

namespace tarvex {

namespace {

/// Parentheses, every cast, full-expression wrappers, materialized temporaries and
/// substituted template arguments removed from the top.
const clang::Expr *stripped(const clang::Expr *e) { return e ? e->IgnoreParenCasts() : nullptr; }

bool isAssignmentLikeOperator(clang::OverloadedOperatorKind kind) {
  switch (kind) {
  case clang::OO_Equal:
  case clang::OO_PlusEqual:
  case clang::OO_MinusEqual:
  case clang::OO_StarEqual:
  case clang::OO_SlashEqual:
  case clang::OO_PercentEqual:
  case clang::OO_CaretEqual:
  case clang::OO_AmpEqual:
  case clang::OO_PipeEqual:
  case clang::OO_LessLessEqual:
  case clang::OO_GreaterGreaterEqual:
  case clang::OO_PlusPlus:
  case clang::OO_MinusMinus:
  case clang::OO_ArrowStar:
  case clang::OO_Arrow:
  case clang::OO_Call:
  case clang::OO_Subscript:
    return true;
  default:
    return false;
  }
}

bool isThisExpression(const clang::Expr *base) { return llvm::isa_and_nonnull<clang::CXXThisExpr>(base); }

bool designatesMemberOfThis(const clang::Expr *e) {
  while ((e = stripped(e))) {
    if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(e)) {
      if (isThisExpression(member->getBase())) {
        const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
        return field && !field->isMutable();
      }
      e = member->getBase();
      continue;
    }
    if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(e)) {
      for (const clang::Expr *init : list->inits())
        if (designatesMemberOfThis(init))
          return true;
      return false;
    }
    if (const auto *op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(e)) {
      clang::OverloadedOperatorKind kind = op->getOperator();
      if (isAssignmentLikeOperator(kind) && op->getNumArgs() >= 1) {
        e = op->getArg(0);
        continue;
      }
      if (kind == clang::OO_Star && op->getNumArgs() == 1) {
        e = op->getArg(0);
        continue;
      }
      return false;
    }
    if (const auto *list = llvm::dyn_cast<clang::CXXStdInitializerListExpr>(e)) {
      e = list->getSubExpr();
      continue;
    }
    if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
      e = subscript->getBase();
      continue;
    }
    return false;
  }
  return false;
}

bool isThisOrPointerMember(const clang::Expr *e) {
  e = stripped(e);
  if (llvm::isa_and_nonnull<clang::CXXThisExpr>(e))
    return true;
  const auto *member = llvm::dyn_cast_or_null<clang::MemberExpr>(e);
  if (!member || !isThisExpression(member->getBase()))
    return false;
  const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
  return field && field->getType().getCanonicalType()->isPointerType();
}

/// A reference (or, with `pointer`, a pointer) whose referenced type is not const,
/// neither as written nor canonically.
bool isToNonConst(clang::QualType t, bool pointer) {
  if (t.isNull())
    return false;
  clang::QualType canonical = t.getCanonicalType();
  clang::QualType pointee;
  if (pointer) {
    const auto *p = canonical->getAs<clang::PointerType>();
    if (!p)
      return false;
    pointee = p->getPointeeType();
    if (const auto *written = t->getAs<clang::PointerType>())
      if (written->getPointeeType().isConstQualified())
        return false;
  } else {
    const auto *r = canonical->getAs<clang::ReferenceType>();
    if (!r)
      return false;
    pointee = r->getPointeeType();
    if (const auto *written = t->getAs<clang::ReferenceType>())
      if (written->getPointeeType().isConstQualified())
        return false;
  }
  return !pointee.isConstQualified();
}

bool isNonConstReferenceToMember(clang::QualType t, const clang::Expr *e) {
  return isToNonConst(t, false) && designatesMemberOfThis(e);
}
bool isNonConstPointerFromThis(clang::QualType t, const clang::Expr *e) {
  return isToNonConst(t, true) && isThisOrPointerMember(e);
}
bool isMemberAddress(const clang::Expr *e) {
  const auto *unary = llvm::dyn_cast_or_null<clang::UnaryOperator>(stripped(e));
  return unary && designatesMemberOfThis(unary->getSubExpr());
}
bool isNonConstPointerFromMemberAddress(clang::QualType t, const clang::Expr *e) {
  return isToNonConst(t, true) && e && isMemberAddress(e);
}

const clang::Expr *withDefault(const clang::Expr *argument) {
  if (const auto *placeholder = llvm::dyn_cast_or_null<clang::CXXDefaultArgExpr>(argument))
    return placeholder->getExpr();
  return argument;
}

using ParameterTest = bool (*)(clang::QualType, const clang::Expr *);

/// Pairs the parameters of `function` with the arguments, from `firstArgument` on.
bool anyParameterArgument(const clang::FunctionDecl *function, llvm::ArrayRef<const clang::Expr *> arguments,
                          unsigned firstArgument, ParameterTest test) {
  if (!function)
    return false;
  for (unsigned i = 0; i < function->getNumParams() && i + firstArgument < arguments.size(); ++i)
    if (test(function->getParamDecl(i)->getType(), withDefault(arguments[i + firstArgument])))
      return true;
  return false;
}

llvm::ArrayRef<const clang::Expr *> callArguments(const clang::CallExpr *call) {
  return llvm::ArrayRef<const clang::Expr *>(call->getArgs(), call->getNumArgs());
}
llvm::ArrayRef<const clang::Expr *> constructArguments(const clang::CXXConstructExpr *construct) {
  return llvm::ArrayRef<const clang::Expr *>(construct->getArgs(), construct->getNumArgs());
}

/// The arguments of an overloaded operator implemented by an instance member start after
/// the object.
unsigned firstParameterArgument(const clang::CallExpr *call) {
  if (llvm::isa<clang::CXXOperatorCallExpr>(call))
    if (const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(directCalleeOf(call)))
      if (method->isInstance())
        return 1;
  return 0;
}

/// The prototype of what a call or construction calls.
const clang::FunctionProtoType *calleeFunctionProtoType(const clang::Expr *e) {
  clang::QualType type;
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e)) {
    if (const auto *value = llvm::dyn_cast_or_null<clang::ValueDecl>(calleeDeclOf(call)))
      type = value->getType();
    else if (call->getCallee())
      type = call->getCallee()->getType();
  } else if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(e)) {
    type = construct->getConstructor()->getType();
  } else {
    type = e->getType();
  }
  if (type.isNull())
    return nullptr;
  if (const auto *pointer = type->getAs<clang::PointerType>())
    type = pointer->getPointeeType();
  else if (const auto *reference = type->getAs<clang::ReferenceType>())
    type = reference->getPointeeType();
  return type->getAs<clang::FunctionProtoType>();
}

/// A call through a pointer to a function (a data member, a parameter) names no function:
/// its parameters are those of the pointer's prototype.
bool callTest(const clang::CallExpr *call, ParameterTest test) {
  llvm::ArrayRef<const clang::Expr *> arguments = callArguments(call);
  if (const auto *function = directCalleeOf(call))
    return anyParameterArgument(function, arguments, firstParameterArgument(call), test);
  const clang::FunctionProtoType *proto = calleeFunctionProtoType(call);
  if (!proto)
    return false;
  for (unsigned i = 0; i < proto->getNumParams() && i < arguments.size(); ++i)
    if (test(proto->getParamType(i), withDefault(arguments[i])))
      return true;
  return false;
}

bool passesMemberAddress(const clang::Expr *e, llvm::ArrayRef<const clang::Expr *> arguments) {
  const clang::FunctionProtoType *proto = calleeFunctionProtoType(e);
  if (!proto)
    return false;
  for (unsigned i = 0; i < proto->getNumParams() && i < arguments.size(); ++i)
    if (isToNonConst(proto->getParamType(i), true) && isMemberAddress(withDefault(arguments[i])))
      return true;
  return false;
}

/// The declared variables of a declaration statement with their initializers, tested
/// pair by pair (a parenthesized aggregate initialization pairs each initializer with the
/// type it initializes).
bool declarationTest(const clang::DeclStmt *declaration, ParameterTest test) {
  for (const clang::Decl *d : declaration->decls()) {
    const auto *variable = llvm::dyn_cast<clang::VarDecl>(d);
    if (!variable || !variable->getInit())
      continue;
    const clang::Expr *init = variable->getInit();
    bool paired = false;
    bool hit = forEachParenInitializerPair(init, [&](clang::QualType type, const clang::Expr *value) {
      paired = true;
      return test(type, value);
    });
    if (hit)
      return true;
    if (!paired && !llvm::isa<clang::CXXParenListInitExpr>(init->IgnoreImplicit()) &&
        test(variable->getType(), init))
      return true;
  }
  return false;
}

bool isCall(const clang::Stmt *s) { return llvm::isa<clang::CallExpr>(s); }

bool isSimpleAssignmentToNonConstPointer(const clang::Stmt *s, const clang::Expr *&right) {
  const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s);
  if (!binary || binary->getOpcode() != clang::BO_Assign || !isToNonConst(binary->getLHS()->getType(), true))
    return false;
  right = binary->getRHS();
  return true;
}

// --- the walkers ----------------------------------------------------------------------

/// A part the front end could not understand: nothing can be said of the body.
bool containsErrors(const clang::Stmt *s) {
  const auto *e = llvm::dyn_cast<clang::Expr>(s);
  return e && e->containsErrors();
}

bool callsNonConstMethodOnThis(const clang::Stmt *s) {
  if (const auto *call = llvm::dyn_cast<clang::CXXMemberCallExpr>(s)) {
    // A call through a pointer to member names no method, but calls one that is not static,
    // of the type the pointer gives.
    const clang::CXXMethodDecl *method = call->getMethodDecl();
    const clang::FunctionProtoType *proto = calledMethodPrototype(call);
    bool isConst = proto && proto->getMethodQuals().hasConst();
    const clang::Expr *object = call->getImplicitObjectArgument();
    if ((method ? !method->isStatic() : proto != nullptr) && !isConst && object &&
        llvm::isa<clang::CXXThisExpr>(ignoreParenImpCasts(object)))
      return true;
  }
  return false;
}

bool bindsMemberToNonConstReference(const clang::Stmt *s) {
  if (const auto *declaration = llvm::dyn_cast<clang::DeclStmt>(s))
    return declarationTest(declaration, isNonConstReferenceToMember);
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(s))
    return anyParameterArgument(construct->getConstructor(), constructArguments(construct), 0,
                                isNonConstReferenceToMember);
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s))
    return callTest(call, isNonConstReferenceToMember);
  return false;
}

bool exposesThisAsNonConstPointer(const clang::Stmt *s) {
  if (const auto *declaration = llvm::dyn_cast<clang::DeclStmt>(s))
    return declarationTest(declaration, isNonConstPointerFromThis);
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s))
    return callTest(call, isNonConstPointerFromThis);
  const clang::Expr *right = nullptr;
  if (isSimpleAssignmentToNonConstPointer(s, right))
    return isThisOrPointerMember(right);
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(s))
    return anyParameterArgument(construct->getConstructor(), constructArguments(construct), 0,
                                isNonConstPointerFromThis);
  return false;
}

bool takesMemberAddressAsNonConstPointer(const clang::Stmt *s) {
  if (const auto *declaration = llvm::dyn_cast<clang::DeclStmt>(s))
    return declarationTest(declaration, isNonConstPointerFromMemberAddress);
  if (isCall(s))
    return passesMemberAddress(llvm::cast<clang::Expr>(s), callArguments(llvm::cast<clang::CallExpr>(s)));
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(s))
    return passesMemberAddress(construct, constructArguments(construct));
  if (const auto *ret = llvm::dyn_cast<clang::ReturnStmt>(s)) {
    const clang::Expr *value = ret->getRetValue();
    return value && isMemberAddress(value) && isToNonConst(value->getType(), true);
  }
  const clang::Expr *right = nullptr;
  if (isSimpleAssignmentToNonConstPointer(s, right))
    return isMemberAddress(right);
  return false;
}

bool modifiesMember(const clang::Stmt *s) {
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s))
    return unary->isIncrementDecrementOp() && designatesMemberOfThis(unary->getSubExpr());
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s))
    return binary->isAssignmentOp() && designatesMemberOfThis(binary->getLHS());
  if (const auto *op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(s)) {
    const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(directCalleeOf(op));
    if (!method || op->getNumArgs() < 1)
      return false;
    const auto *proto = method->getType()->getAs<clang::FunctionProtoType>();
    return !(proto && proto->getMethodQuals().hasConst()) && designatesMemberOfThis(op->getArg(0));
  }
  if (const auto *call = llvm::dyn_cast<clang::CXXMemberCallExpr>(s)) {
    const clang::CXXMethodDecl *method = call->getMethodDecl();
    const auto *proto = method ? method->getType()->getAs<clang::FunctionProtoType>() : nullptr;
    return !(proto && proto->getMethodQuals().hasConst()) &&
           designatesMemberOfThis(call->getImplicitObjectArgument());
  }
  return false;
}

bool isDereferenceOfThisOrPointerMember(const clang::Expr *e) {
  const auto *unary = llvm::dyn_cast_or_null<clang::UnaryOperator>(stripped(e));
  return unary && unary->getOpcode() == clang::UO_Deref && isThisOrPointerMember(unary->getSubExpr());
}

bool modifiesThroughThisPointer(const clang::Stmt *s) {
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s))
    return unary->isIncrementDecrementOp() && isDereferenceOfThisOrPointerMember(unary->getSubExpr());
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s))
    return binary->isAssignmentOp() && isDereferenceOfThisOrPointerMember(binary->getLHS());
  return false;
}

/// Tests the statement, then each child in order, depth first, up to the first hit.
bool walkFinds(const clang::Stmt *s, bool (*test)(const clang::Stmt *)) {
  if (!s)
    return false;
  // An explicit stack: deep expression chains must not exhaust the thread's stack.
  llvm::SmallVector<const clang::Stmt *, 32> pending{s};
  while (!pending.empty()) {
    const clang::Stmt *node = pending.pop_back_val();
    if (test(node))
      return true;
    llvm::SmallVector<const clang::Stmt *, 8> children;
    for (const clang::Stmt *child : node->children())
      if (child)
        children.push_back(child);
    pending.append(children.rbegin(), children.rend());
  }
  return false;
}

} // namespace

void CheckFunctionCouldBeConst(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // The front end drops statements it cannot understand: after an error a body may look
  // harmless only because its parts are missing.
  if (m->isInvalidDecl() || analyzer.compilerInstance->getDiagnostics().hasUncompilableErrorOccurred())
    return;
  const auto *proto = m->getType()->getAs<clang::FunctionProtoType>();
  if (proto && proto->getMethodQuals().hasConst())
    return;
  if (m->isStatic())
    return;
  const clang::CXXMethodDecl *canonical = m->getCanonicalDecl();
  if (canonical->isVirtualAsWritten() || canonical->isPureVirtual() || m->size_overridden_methods() > 0)
    return;
  if (llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(m) || !m->isThisDeclarationADefinition())
    return;
  if (m->getParent()->isLambda() || m->getInstantiatedFromMemberFunction() || m->isTemplateInstantiation())
    return;
  if (m->isDependentContext() || !m->hasBody())
    return;
  const clang::Stmt *body = m->getBody();
  if (!body || findConstOverload(m))
    return;
  for (auto walker : {containsErrors, callsNonConstMethodOnThis, bindsMemberToNonConstReference, exposesThisAsNonConstPointer,
                      takesMemberAddressAsNonConstPointer, modifiesMember, modifiesThroughThisPointer})
    if (walkFinds(body, walker))
      return;
  if (hasObjectModification(analyzer.sideEffects().computeSideEffects(body, /*inAsm=*/false)))
    return;
  analyzer.diag(m->getLocation(), m, diag::function_could_be_const) << m;
}

} // namespace tarvex
