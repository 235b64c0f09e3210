// The written shape of single expressions: members reached through an implicit this
// (3901), sizeof without parentheses (9097), sizeof of a parameter written as an array,
// which yields the size of a pointer (682, 882), operands that rely on operator
// precedence (9050), and a member's value subtracted from this where this->member was
// probably meant (3450).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "core/InternalError.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"

#include <optional>

namespace tarvex {

namespace {

/// How tightly an expression binds, from 0 (comma) to 16 (primary expressions); none
/// for the forms that take no part in the precedence check.
std::optional<int> operatorPrecedenceCode(const clang::Expr *e) {
  // Implicit conversions are stripped first so that a plain variable read, which clang wraps in an
  // lvalue-to-rvalue cast, is graded as the name beneath it. Parentheses stay in place, so a
  // parenthesised operand gets 16 whatever it contains.
  e = e->IgnoreImpCasts();
  switch (e->getStmtClass()) {
  case clang::Stmt::ParenExprClass:
  case clang::Stmt::StringLiteralClass:
  case clang::Stmt::IntegerLiteralClass:
  case clang::Stmt::FloatingLiteralClass:
  case clang::Stmt::DeclRefExprClass:
    return 16;
  case clang::Stmt::MemberExprClass:
  case clang::Stmt::CompoundLiteralExprClass:
  case clang::Stmt::ArraySubscriptExprClass:
    return 15;
  case clang::Stmt::ConditionalOperatorClass:
    return 2;
  default:
    break;
  }
  // A call to an overloaded operator is a CallExpr too, so `a + b` on class types gets 15 here,
  // not the 11 of the built-in operator.
  if (llvm::isa<clang::CallExpr>(e))
    return 15;
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e))
    return unary->isPostfix() ? 15 : 14;
  if (llvm::isa<clang::ExplicitCastExpr>(e))
    return 13;
  // Compound assignments derive from BinaryOperator, so `+=` and its kin also arrive here and get
  // 1 through the default label.
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    switch (binary->getOpcode()) {
    case clang::BO_Mul: case clang::BO_Div: case clang::BO_Rem: return 12;
    case clang::BO_Add: case clang::BO_Sub: return 11;
    case clang::BO_Shl: case clang::BO_Shr: return 10;
    case clang::BO_LT: case clang::BO_GT: case clang::BO_LE: case clang::BO_GE: return 9;
    case clang::BO_EQ: case clang::BO_NE: return 8;
    case clang::BO_And: return 7;
    case clang::BO_Xor: return 6;
    case clang::BO_Or: return 5;
    case clang::BO_LAnd: return 4;
    case clang::BO_LOr: return 3;
    case clang::BO_Comma: return 0;
    default:
      if (binary->isAssignmentOp())
        return 1;
      return std::nullopt; // .*, ->*, <=>
    }
  }
  return std::nullopt;
}

/// The spelling of an expression's operator.
std::string operatorSpelling(const clang::Expr *e) {
  // Strips the same layer as operatorPrecedenceCode, so the operator named in a message is the one
  // that was graded.
  e = e->IgnoreImpCasts();
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e))
    return clang::UnaryOperator::getOpcodeStr(unary->getOpcode()).str();
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
    return binary->getOpcodeStr().str();
  if (llvm::isa<clang::ConditionalOperator>(e))
    return "?:";
  if (llvm::isa<clang::ArraySubscriptExpr>(e))
    return "[]";
  if (const auto *trait = llvm::dyn_cast<clang::UnaryExprOrTypeTraitExpr>(e);
      trait && trait->getKind() == clang::UETT_SizeOf)
    return "sizeof";
  return "<unknown>";
}

// Reports an operand that is itself an operator and binds tighter than its parent, so that
// precedence alone groups it. In `a + b * c` the parent has 11 and the right operand 12, which is
// reported; in `a - b + c` both have 11, which is not. The parent code must come from
// operatorPrecedenceCode for the same parent.
void testPrecedencePair(LintASTAnalyzer &analyzer, const clang::Expr *parent, int parentCode,
                        const clang::Expr *operand) {
  std::optional<int> operandCode = operatorPrecedenceCode(operand);
  // Codes above 12 belong to casts, unary and postfix forms, names, literals and parentheses,
  // which are accepted under any parent.
  if (!operandCode || *operandCode > 12 || parentCode >= *operandCode)
    return;
  // The caller passes a parent code of at least 2, so an operand that gets this far has at least 3
  // and is a binary operator. Its getExprLoc is the operator token, which the one-point range then
  // marks.
  clang::SourceLocation at = operand->IgnoreImpCasts()->getExprLoc();
  analyzer.diag(parent->getExprLoc(), parent, diag::dependence_placed_on_operator_precedence)
      << operatorSpelling(parent) << operatorSpelling(operand) << clang::SourceRange(at, at);
}

} // namespace

// Compares only the direct operands of the given expression. The operands of a nested operator are
// compared when that operator is itself passed in.
void CheckOperatorPrecedenceDependence(LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  const auto *e = llvm::dyn_cast<clang::Expr>(s);
  if (!e || !llvm::isa<clang::BinaryOperator, clang::ConditionalOperator>(e))
    return;
  std::optional<int> code = operatorPrecedenceCode(e);
  // Assignment (1) and comma (0) are dropped as parents, so `x = a + b` gives no report although
  // 11 is above 1. Operators without a code leave here too.
  if (!code || *code < 2 || *code > 12)
    return;
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    testPrecedencePair(analyzer, e, *code, binary->getLHS());
    testPrecedencePair(analyzer, e, *code, binary->getRHS());
    return;
  }
  // The cast cannot fail: the type test at the top admits two classes, and the binary one has
  // already returned.
  const auto *cond = llvm::cast<clang::ConditionalOperator>(e);
  // For `a == b ? c : d` the condition has 8 against the parent's 2 and is reported, while the
  // plain names c and d have 16 and are not.
  testPrecedencePair(analyzer, e, *code, cond->getCond());
  testPrecedencePair(analyzer, e, *code, cond->getTrueExpr());
  testPrecedencePair(analyzer, e, *code, cond->getFalseExpr());
}

void CheckSizeofParenthesized(LintASTAnalyzer &analyzer, const clang::UnaryExprOrTypeTraitExpr *s) {
  // `sizeof(int)` holds a type and no expression, so this test must come before getArgumentExpr.
  if (s->getKind() != clang::UETT_SizeOf || s->isArgumentType())
    return;
  const clang::Expr *operand = s->getArgumentExpr();
  // Clang keeps written parentheses as a ParenExpr, so `sizeof(x)` stops here. In `sizeof (a).b`
  // the operand is the member access, not the parentheses, and it is reported.
  if (llvm::isa<clang::ParenExpr>(operand->IgnoreImplicit()))
    return;
  analyzer.diag(operand->getExprLoc(), operand, diag::sizeof_unparenthesized);
}

void CheckSizeofArrayParameter(LintASTAnalyzer &analyzer, const clang::UnaryExprOrTypeTraitExpr *s) {
  if (s->getKind() != clang::UETT_SizeOf || s->isArgumentType())
    return;
  // Parentheses are dropped so that `sizeof(a)` and `sizeof a` are treated alike.
  const clang::Expr *operand = s->getArgumentExpr()->IgnoreParens();
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(operand);
  const auto *parameter = ref ? llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()) : nullptr;
  if (!parameter)
    return;
  const auto *function = llvm::dyn_cast_or_null<clang::FunctionDecl>(
      clang::Decl::castFromDeclContext(parameter->getParentFunctionOrMethod()));
  // A parameter of a block or an Objective-C method has a parent that is no FunctionDecl, and is
  // passed over.
  if (!function)
    return;
  // For `int a[10]` the parameter's own type has been adjusted to `int *`, while the original type
  // is still `int[10]`. Both halves of the next test are needed: a reference to an array, `int
  // (&a)[10]`, keeps its size and fails them.
  clang::QualType written = parameter->getOriginalType();
  if (!parameter->getType().getCanonicalType()->isPointerType() || !written->isArrayType())
    return;
  // `int a[]` has no bound to show, so its message carries only the written type; the other one
  // also carries the adjusted pointer type.
  if (written->isIncompleteArrayType())
    analyzer.diag(operand->getExprLoc(), operand, diag::sizeof_applied_to_unsized_array_param)
        << static_cast<const clang::NamedDecl *>(parameter) << static_cast<const clang::NamedDecl *>(function)
        << written;
  else
    analyzer.diag(operand->getExprLoc(), operand, diag::sizeof_applied_to_sized_array_param)
        << static_cast<const clang::NamedDecl *>(parameter) << static_cast<const clang::NamedDecl *>(function)
        << parameter->getType() << written;
  analyzer.diagAtLocation(parameter->getLocation(), diag::note_declared_at);
}

void CheckSubtractingMemberFromThis(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  // The left side may be parenthesised, as in `(this) - x`, because both parentheses and implicit
  // casts are looked through.
  if (op->getOpcode() != clang::BO_Sub || !llvm::isa<clang::CXXThisExpr>(ignoreParenImpCasts(op->getLHS())))
    return;
  // Only implicit casts are removed on the right, so a parenthesised member, `this - (x)`, does
  // not match.
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(op->getRHS()->IgnoreImpCasts());
  // An explicit `this - this->x` stops here, since its base was written out.
  if (!member || !member->getBase() || !member->getBase()->isImplicitCXXThis())
    return;
  analyzer.diag(op->getOperatorLoc(), op, diag::subtracting_member_from_this)
      << static_cast<const clang::NamedDecl *>(member->getMemberDecl());
}

void CheckMemberAccessedUsingThis(LintASTAnalyzer &analyzer, const clang::MemberExpr *m) {
  if (!m->getBase() || !m->getBase()->isImplicitCXXThis())
    return;
  const clang::NamedDecl *named = m->getMemberDecl();
  // The kind and owner are taken from the declaration behind any using declaration, while the
  // message names the member as it was found.
  const clang::NamedDecl *d = named->getUnderlyingDecl();
  const char *kind = nullptr;
  const clang::NamedDecl *owner = nullptr;
  if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(d)) {
    kind = "data member";
    owner = llvm::dyn_cast<clang::RecordDecl>(field->getDeclContext());
  } else if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(d)) {
    kind = "member function";
    owner = method->getParent();
  }
  // A member that is neither a field nor a method, such as a static data member, which is a
  // VarDecl, leaves kind null and is not reported.
  if (!kind || !owner)
    return;
  analyzer.diag(m->getMemberLoc(), m, diag::member_not_accessed_using_this) << kind << named << owner;
}

} // namespace tarvex
