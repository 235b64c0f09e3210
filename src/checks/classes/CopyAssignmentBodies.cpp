// User-written copy and move assignment operators, judged on the body as written: data
// members the body never assigns (1539, with a note at each member) and a body that does
// not begin with a test for self-assignment (1529).
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "llvm/ADT/MapVector.h"

namespace tarvex {

namespace {

bool isAssignmentOperator(const clang::CXXMethodDecl *m) {
  return m->isCopyAssignmentOperator() || m->isMoveAssignmentOperator();
}

bool isThis(const clang::Expr *e) {
  return e && llvm::isa<clang::CXXThisExpr>(ignoreParenImpCasts(e));
}

/// The object a member call is made on is `this` (written, implicit or as `*this`).
bool isCallOnThis(const clang::Expr *object) {
  if (!object)
    return false;
  object = ignoreParenImpCasts(object);
  if (const auto *deref = llvm::dyn_cast<clang::UnaryOperator>(object))
    if (deref->getOpcode() == clang::UO_Deref)
      object = ignoreParenImpCasts(deref->getSubExpr());
  return llvm::isa<clang::CXXThisExpr>(object);
}

/// Appends what a call may modify to `targets`; false when the call may assign any member
/// (a non-const member function called on this object).
bool collectCallTargets(const clang::CallExpr *call, std::vector<const clang::Expr *> &targets) {
  llvm::ArrayRef<const clang::Expr *> args(call->getArgs(), call->getNumArgs());
  if (const auto *member = llvm::dyn_cast<clang::CXXMemberCallExpr>(call)) {
    if (isCallOnThis(member->getImplicitObjectArgument())) {
      const clang::CXXMethodDecl *m = member->getMethodDecl();
      if (!m || !m->isConst())
        return false;
    }
  } else if (const auto *op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(call)) {
    // The object of a member operator is its first argument: `s = o.s` with a member `s`
    // of class type assigns `s`.
    const auto *m = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(calleeDeclOf(op));
    if (m && !m->isStatic() && !args.empty() && isCallOnThis(args.front()) && !m->isConst())
      return false;
  }
  for (const clang::Expr *a : args) {
    if (!a)
      continue;
    if (a->isGLValue() && !isConstQualifiedType(a->getType()))
      targets.push_back(a);
    clang::QualType canonical = a->getType().getCanonicalType();
    if (const auto *pointer = llvm::dyn_cast<clang::PointerType>(canonical))
      if (!pointer->getPointeeType().isConstQualified()) {
        const auto *m = llvm::dyn_cast<clang::MemberExpr>(ignoreParenImpCasts(a));
        if (m && m->getType()->isArrayType())
          targets.push_back(m);
      }
  }
  return true;
}

/// The field of `this` that a modified expression designates, or null.
const clang::FieldDecl *assignedField(const clang::Expr *target) {
  const clang::Expr *e = ignoreParenImpCasts(target);
  if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e))
    e = ignoreParenImpCasts(subscript->getBase());
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(e);
  if (!member || !isThis(member->getBase()))
    return nullptr;
  return llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
}

/// Whether `e` takes the address of a parameter: `&p`, `std::addressof(p)`, or the
/// dependent `&p` of a template.
bool isAddressOfParameter(const clang::Expr *e) {
  const clang::Expr *operand = nullptr;
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    if (unary->getOpcode() == clang::UO_AddrOf)
      operand = unary->getSubExpr();
  } else if (const auto *op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(e)) {
    if (op->getNumArgs() == 1 && op->getOperator() == clang::OO_Amp &&
        llvm::isa<clang::UnresolvedLookupExpr>(ignoreParenImpCasts(op->getCallee())))
      operand = op->getArg(0);
  } else if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e)) {
    const auto *f = directCalleeOf(call);
    if (call->getNumArgs() == 1 && f && f->getIdentifier() && f->getName() == "addressof" &&
        f->getDeclContext()->getRedeclContext()->isStdNamespace())
      operand = call->getArg(0);
  }
  if (!operand)
    return false;
  const auto *ref =
      llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(ignoreParenImpCasts(operand)));
  return ref && llvm::isa<clang::ParmVarDecl>(ref->getDecl());
}

/// Exactly one side is `this` and exactly one side takes the address of a parameter.
bool isSelfTest(const clang::Expr *a, const clang::Expr *b) {
  a = ignoreParenImpCasts(a);
  b = ignoreParenImpCasts(b);
  return (isThis(a) != isThis(b)) && (isAddressOfParameter(a) != isAddressOfParameter(b));
}

/// Whether the condition tests for self-assignment (its left-most `||` operand).
/// A condition without what leaves its test as it is: parentheses, implicit conversions,
/// logical negation and the branch hint of __builtin_expect (an UNLIKELY or LIKELY macro's
/// `__builtin_expect(!!(this != &rhs), 1)`, rapidjson's GenericValue::operator=).
const clang::Expr *withoutBranchHints(const clang::Expr *c) {
  while (c) {
    c = ignoreParenImpCasts(c);
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(c); u && u->getOpcode() == clang::UO_LNot) {
      c = u->getSubExpr();
      continue;
    }
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(c); call && isBranchHint(call)) {
      c = call->getArg(0);
      continue;
    }
    break;
  }
  return c;
}

bool testsSelfAssignment(const clang::Expr *condition) {
  const clang::Expr *c = withoutBranchHints(leftmostOfLogicalOr(withoutBranchHints(condition)));
  if (const auto *binary = llvm::dyn_cast_or_null<clang::BinaryOperator>(c))
    return binary->isEqualityOp() && isSelfTest(binary->getLHS(), binary->getRHS());
  if (const auto *op = llvm::dyn_cast_or_null<clang::CXXOperatorCallExpr>(c))
    return op->getNumArgs() == 2 &&
           (op->getOperator() == clang::OO_EqualEqual ||
            op->getOperator() == clang::OO_ExclaimEqual) &&
           llvm::isa<clang::UnresolvedLookupExpr>(ignoreParenImpCasts(op->getCallee())) &&
           isSelfTest(op->getArg(0), op->getArg(1));
  return false;
}

} // namespace

void CheckMembersAssignedByAssignmentOperator(LintASTAnalyzer &analyzer,
                                              const clang::CXXMethodDecl *method) {
  if (method->isInvalidDecl() || !isAssignmentOperator(method) || method->isDefaulted() ||
      !method->isFirstDecl() || method->getDeclContext()->isDependentContext())
    return;
  // An operator declared in the class may be defaulted at its definition outside it; the
  // body is then the compiler's, which assigns every member.
  const clang::FunctionDecl *definition = nullptr;
  const clang::Stmt *body = method->getBody(definition);
  if (!body || definition->isDefaulted())
    return;
  const clang::CXXRecordDecl *owner = method->getParent();
  if (owner->isInvalidDecl())
    return;
  llvm::MapVector<const clang::FieldDecl *, bool> members;
  for (const clang::FieldDecl *field : owner->fields()) {
    clang::QualType type = field->getType();
    if (field->isInvalidDecl() || isConstQualifiedType(type) ||
        type.getCanonicalType()->isReferenceType())
      continue;
    members.insert({field->getCanonicalDecl(), false});
  }

  SimpleStatementMode mode;
  mode.labels = SimpleStatementMode::SkipLabels;
  mode.intoLoopBodies = true;
  mode.intoSwitchBodies = true;
  std::vector<const clang::Stmt *> work = collectSimpleStatements(body, mode);
  std::vector<const clang::Expr *> targets;
  for (size_t i = 0; i < work.size(); ++i) {
    const clang::Stmt *s = work[i];
    if (!s)
      continue;
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s)) {
      if (binary->isAssignmentOp())
        targets.push_back(binary->getLHS());
    } else if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s)) {
      if (unary->isIncrementDecrementOp() || unary->getOpcode() == clang::UO_AddrOf)
        targets.push_back(unary->getSubExpr());
    } else if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s)) {
      if (!collectCallTargets(call, targets))
        return;
    }
    for (const clang::Stmt *child : s->children())
      work.push_back(child);
  }
  for (const clang::Expr *target : targets)
    if (const clang::FieldDecl *field = assignedField(target)) {
      auto found = members.find(field->getCanonicalDecl());
      if (found != members.end())
        found->second = true;
    }

  for (const auto &[field, assigned] : members) {
    if (assigned)
      continue;
    analyzer.diagAtLocation(method->getLocation(), diag::member_not_assigned_by_assignment_operator)
        << field << method;
    analyzer.diagAtLocation(field->getLocation(), diag::note_declared_at);
  }
}

void CheckAssignmentOperatorSelfAssignment(LintASTAnalyzer &analyzer,
                                           const clang::CXXMethodDecl *method) {
  if (method->isInvalidDecl() || !method->doesThisDeclarationHaveABody() ||
      !isAssignmentOperator(method) || method->isImplicit())
    return;
  const clang::FunctionDecl *pattern = method->getTemplateInstantiationPattern();
  const clang::FunctionDecl *written = pattern ? pattern : method;
  const clang::FunctionDecl *canonical = written->getCanonicalDecl();
  if (canonical->isDeleted() || canonical->isDefaulted() || written->isDefaulted())
    return;
  const clang::Stmt *body = method->getBody();
  if (const auto *tryBlock = llvm::dyn_cast_or_null<clang::CXXTryStmt>(body))
    body = tryBlock->getTryBlock();
  const auto *compound = llvm::dyn_cast_or_null<clang::CompoundStmt>(body);
  if (!compound || compound->body_empty())
    return;
  if (const auto *first = llvm::dyn_cast<clang::IfStmt>(compound->body_front())) {
    const clang::Expr *condition = first->getCond();
    if (!condition || testsSelfAssignment(condition))
      return;
  }
  analyzer.diagAtLocation(method->getLocation(),
                          diag::assignment_operator_should_check_for_self_assignment)
      << method;
}

} // namespace tarvex
