// The fields of expression, statement and walked-type frames.
#include "hooks/HookEvaluation.h"

#include "ast/StatementServices.h"
#include "diag/IssueDecision.h"
#include "hooks/HookTables.h"
#include "hooks/LintHookManager.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ParentMapContext.h"
#include "clang/AST/StmtCXX.h"
#include "llvm/ADT/StringExtras.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Sema/Sema.h"

namespace tarvex {

namespace {

using clang::dyn_cast;
using clang::isa;

// Compound assignments count too, because Clang derives their node class from BinaryOperator, so
// both `a + b` and `a += b` answer true.
bool isBinary(const clang::Expr *e) { return isa<clang::BinaryOperator>(e); }
// Member calls and overloaded operator calls are subclasses of CallExpr and match, while a
// constructor call is a different node kind and doesn't.
bool isCall(const clang::Expr *e) { return isa<clang::CallExpr>(e); }

/// The value of a binary operator's opcode test, "false" for other subjects.
std::string binaryTest(const clang::Expr *e, bool (*test)(clang::BinaryOperatorKind)) {
  // A use of an overloaded operator is a call node, not a BinaryOperator, so the opcode tests
  // answer "false" for it even when the source reads `a + b`.
  const auto *b = dyn_cast<clang::BinaryOperator>(e);
  return hookBool(b && test(b->getOpcode()));
}
// Unary counterpart of binaryTest: the opcode is read only after the cast succeeds, and other
// subjects give "false".
std::string unaryTest(const clang::Expr *e, bool (*test)(clang::UnaryOperatorKind)) {
  const auto *u = dyn_cast<clang::UnaryOperator>(e);
  return hookBool(u && test(u->getOpcode()));
}

// Looks at the first recorded parent only and returns null when there is none or when it is a
// statement or declaration instead of an expression. parentOperandIndex relies on that null to end
// its climb.
const clang::Expr *firstExpressionParent(clang::ASTContext &context, const clang::Stmt *s) {
  auto parents = context.getParents(*s);
  if (parents.empty())
    return nullptr;
  return parents[0].get<clang::Expr>();
}

// Gives the 1-based operand position of the expression in the nearest enclosing operator,
// conditional, subscript or call, or 0 if the climb finds none. In `f(a, (b))`, the parent of `b`
// is the parenthesis node, which fits no branch, so the climb moves up to it; it is then argument
// 1 of the call, and the result is 2.
int parentOperandIndex(clang::ASTContext &context, const clang::Expr *e) {
  // The climb ends at the first parent that is no expression; bounded against cycles.
  for (int steps = 0; e && steps < 100000; ++steps) {
    const clang::Expr *parent = firstExpressionParent(context, e);
    if (!parent)
      return 0;
    // A parent that fits a branch without holding `e` in a tested slot doesn't stop the climb. In
    // `g(1, f(a))`, `f` is the callee of the inner call and not an argument, so the search goes on
    // to the outer call and returns 2.
    if (const auto *b = dyn_cast<clang::BinaryOperator>(parent)) {
      if (b->getLHS() == e) return 1;
      if (b->getRHS() == e) return 2;
    } else if (const auto *bc = dyn_cast<clang::BinaryConditionalOperator>(parent)) {
      if (bc->getCond() == e) return 1;
      if (bc->getFalseExpr() == e) return 3;
    } else if (const auto *c = dyn_cast<clang::ConditionalOperator>(parent)) {
      if (c->getCond() == e) return 1;
      if (c->getTrueExpr() == e) return 2;
      if (c->getFalseExpr() == e) return 3;
    } else if (const auto *s = dyn_cast<clang::ArraySubscriptExpr>(parent)) {
      // LHS and RHS follow the written order, so in `2[a]` the literal is operand 1 although it is
      // the index.
      if (s->getLHS() == e) return 1;
      if (s->getRHS() == e) return 2;
    } else if (const auto *call = dyn_cast<clang::CallExpr>(parent)) {
      for (unsigned i = 0; i < call->getNumArgs(); ++i)
        if (call->getArg(i) == e)
          return int(i) + 1;
    }
    // Parentheses, casts, unary operators and member accesses are stepped over here; the next
    // round compares the parent's operands with this outer node, since the inner one is not a
    // direct operand there.
    e = parent;
  }
  return 0;
}

// An APSInt carries its own signedness, so negative constants keep their minus sign.
std::string integerText(const llvm::APSInt &value) { return llvm::toString(value, 10); }

// Only the literal node itself is read. Parentheses, casts and a leading minus are not looked
// through, so `(1)` and `-1` both give empty text.
std::string expressionValue(const clang::Expr *e) {
  // The literal's value has no sign of its own, since the minus in `-1` is a separate unary
  // operator. Signed printing would turn a 32-bit `0xFFFFFFFFu` into -1 instead of 4294967295.
  if (const auto *i = dyn_cast<clang::IntegerLiteral>(e))
    return llvm::toString(i->getValue(), 10, /*Signed=*/false);
  if (const auto *f = dyn_cast<clang::FloatingLiteral>(e)) {
    llvm::SmallString<32> text;
    f->getValue().toString(text);
    return text.str().str();
  }
  // The result is the numeric character code, so 'A' gives "65".
  if (const auto *c = dyn_cast<clang::CharacterLiteral>(e))
    return std::to_string(c->getValue());
  if (const auto *b = dyn_cast<clang::CXXBoolLiteralExpr>(e))
    return hookBool(b->getValue());
  // getString() may only be called on literals with one-byte characters. Wider ones such as L"ab"
  // give empty text, the same result as for an empty literal.
  if (const auto *s = dyn_cast<clang::StringLiteral>(e))
    return s->getCharByteWidth() == 1 ? s->getString().str() : std::string();
  return std::string();
}

} // namespace

// Answers one field for an expression as text. A yes/no field whose node kind doesn't match mostly
// gives "false", while text fields, and a few yes/no ones such as has_qualifier and
// is_always_null, give an empty string. Callers can therefore tell "no" from "not applicable" only
// for some fields.
std::string evaluateExpressionField(const clang::Expr *e, int field, const HookFrame &frame) {
  if (!e)
    return std::string();
  // The context can be null, so each case that needs it tests it first and falls back to an empty
  // string, "0" or "false", depending on the field.
  clang::ASTContext *context = hookASTContext();
  switch (field) {
  case hf::expr_id: return hookIdentity(e);
  case hf::is_binary_expr: return hookBool(isBinary(e));
  case hf::is_bin_cond_expr: return hookBool(isa<clang::BinaryConditionalOperator>(e));
  case hf::is_bool_lit_expr: return hookBool(isa<clang::CXXBoolLiteralExpr>(e));
  case hf::is_call_expr: return hookBool(isCall(e));
  // CastExpr is also the base of the implicit casts Clang inserts, so this holds for conversions
  // that nobody wrote in the source.
  case hf::is_cast_expr: return hookBool(isa<clang::CastExpr>(e));
  case hf::is_named_cast: return hookBool(isa<clang::CXXNamedCastExpr>(e));
  case hf::is_static_cast: return hookBool(isa<clang::CXXStaticCastExpr>(e));
  case hf::is_reinterpret_cast: return hookBool(isa<clang::CXXReinterpretCastExpr>(e));
  case hf::is_dynamic_cast: return hookBool(isa<clang::CXXDynamicCastExpr>(e));
  case hf::is_const_cast: return hookBool(isa<clang::CXXConstCastExpr>(e));
  case hf::is_functional_cast: return hookBool(isa<clang::CXXFunctionalCastExpr>(e));
  case hf::is_cstyle_cast: return hookBool(isa<clang::CStyleCastExpr>(e));
  case hf::is_char_lit_expr: return hookBool(isa<clang::CharacterLiteral>(e));
  case hf::is_comp_lit_expr: return hookBool(isa<clang::CompoundLiteralExpr>(e));
  case hf::is_delete_expr: return hookBool(isa<clang::CXXDeleteExpr>(e));
  case hf::is_float_lit_expr: return hookBool(isa<clang::FloatingLiteral>(e));
  case hf::is_integer_lit_expr: return hookBool(isa<clang::IntegerLiteral>(e));
  case hf::is_lambda_expr: return hookBool(isa<clang::LambdaExpr>(e));
  case hf::is_new_expr: return hookBool(isa<clang::CXXNewExpr>(e));
  case hf::is_noexcept_expr: return hookBool(isa<clang::CXXNoexceptExpr>(e));
  case hf::is_paren_expr: return hookBool(isa<clang::ParenExpr>(e));
  case hf::is_pseudo_dtor_expr: return hookBool(isa<clang::CXXPseudoDestructorExpr>(e));
  case hf::is_string_lit_expr: return hookBool(isa<clang::StringLiteral>(e));
  case hf::is_subscript_expr: return hookBool(isa<clang::ArraySubscriptExpr>(e));
  case hf::is_throw_expr: return hookBool(isa<clang::CXXThrowExpr>(e));
  case hf::is_unary_expr: return hookBool(isa<clang::UnaryOperator>(e));
  // The abstract base covers both `a ? b : c` and the GNU form `a ?: b`, so an expression that
  // satisfies is_bin_cond_expr satisfies this too.
  case hf::is_cond_expr: return hookBool(isa<clang::AbstractConditionalOperator>(e));
  // Unlike the kind tests around it, this one looks through parentheses and casts. For `(ns::x)`
  // it answers "true", yet has_qualifier gives empty text because that case inspects only the
  // outer node.
  case hf::is_decl_ref_expr: return hookBool(isa<clang::DeclRefExpr>(e->IgnoreParenCasts()));
  // Compound forms have opcodes of their own, so `a += b` is not an additive operator here.
  case hf::is_add_op: return binaryTest(e, [](clang::BinaryOperatorKind k) { return k == clang::BO_Add || k == clang::BO_Sub; });
  case hf::is_mult_op: return binaryTest(e, clang::BinaryOperator::isMultiplicativeOp);
  case hf::is_shift_op: return binaryTest(e, clang::BinaryOperator::isShiftOp);
  case hf::is_relational_op: return binaryTest(e, clang::BinaryOperator::isRelationalOp);
  case hf::is_equality_op: return binaryTest(e, clang::BinaryOperator::isEqualityOp);
  // The three-way `<=>` counts as a comparison although it is neither relational nor an equality
  // operator.
  case hf::is_comparison_op: return binaryTest(e, [](clang::BinaryOperatorKind k) { return k == clang::BO_Cmp || clang::BinaryOperator::isComparisonOp(k); });
  case hf::is_logical_op: return binaryTest(e, clang::BinaryOperator::isLogicalOp);
  // The assignment tests nest: `x <<= 1` satisfies this one, is_comp_asgn_op and is_shift_asgn_op
  // but not is_shift_op, while plain `x = 1` satisfies only this one.
  case hf::is_assignment_op: return binaryTest(e, clang::BinaryOperator::isAssignmentOp);
  case hf::is_comp_asgn_op: return binaryTest(e, clang::BinaryOperator::isCompoundAssignmentOp);
  case hf::is_shift_asgn_op: return binaryTest(e, clang::BinaryOperator::isShiftAssignOp);
  // For expressions this concerns unary `+`, `-`, `~` and `!` only, so `a + b` gives "false".
  // evaluateTypeField answers the same field id with a test on arithmetic types.
  case hf::is_arithmetic: return unaryTest(e, clang::UnaryOperator::isArithmeticOp);
  case hf::is_increment: return unaryTest(e, clang::UnaryOperator::isIncrementOp);
  case hf::is_decrement: return unaryTest(e, clang::UnaryOperator::isDecrementOp);
  case hf::is_prefix: return unaryTest(e, clang::UnaryOperator::isPrefix);
  case hf::is_postfix: return unaryTest(e, clang::UnaryOperator::isPostfix);
  case hf::cast_kind:
    if (const auto *c = dyn_cast<clang::CastExpr>(e))
      return c->getCastKindName();
    return std::string();
  case hf::contains_upp: return hookBool(e->containsUnexpandedParameterPack());
  case hf::def_capture_kind:
    // A lambda without a capture default, such as `[x]`, gives "None", whereas an expression that
    // is no lambda gives empty text.
    if (const auto *l = dyn_cast<clang::LambdaExpr>(e)) {
      switch (l->getCaptureDefault()) {
      case clang::LCD_None: return "None";
      case clang::LCD_ByCopy: return "ByCopy";
      case clang::LCD_ByRef: return "ByRef";
      }
      return "Unknown";
    }
    return std::string();
  // The argument asks for expressions that are boolean in meaning, not merely limited to 0 and 1,
  // so reading a one-bit unsigned bit-field doesn't qualify.
  case hf::has_bool_value: return hookBool(e->isKnownToHaveBooleanValue(true));
  // The braces limit the local to this case; without them, jumping to a later label would bypass
  // its initialization, which C++ rejects.
  case hf::has_expl_params: {
    const auto *l = dyn_cast<clang::LambdaExpr>(e);
    return hookBool(l && l->hasExplicitParameters());
  }
  case hf::has_expl_return: {
    const auto *l = dyn_cast<clang::LambdaExpr>(e);
    return hookBool(l && l->hasExplicitResultType());
  }
  case hf::has_init: {
    const auto *n = dyn_cast<clang::CXXNewExpr>(e);
    return hookBool(n && n->hasInitializer());
  }
  case hf::has_qualifier:
    if (const auto *d = dyn_cast<clang::DeclRefExpr>(e))
      return hookBool(d->hasQualifier());
    if (const auto *p = dyn_cast<clang::CXXPseudoDestructorExpr>(e))
      return hookBool(p->getQualifier() != nullptr);
    return std::string();
  // Passing true counts possible effects as well, so a call whose behaviour is unknown is reported
  // as having side effects.
  case hf::has_side_effects: return context ? hookBool(e->HasSideEffects(*context, true)) : std::string();
  // "0" stands both for a real zero and for an expression with no integer constant value; is_ice
  // tells the two apart. A value-dependent expression has no value until its template is
  // instantiated, so it is turned away before evaluation.
  case hf::ice_value: {
    if (!context || e->isValueDependent())
      return "0";
    if (std::optional<llvm::APSInt> v = e->getIntegerConstantExpr(*context))
      return integerText(*v);
    return "0";
  }
  case hf::is_always_null:
    if (const auto *d = dyn_cast<clang::CXXDynamicCastExpr>(e))
      return hookBool(d->isAlwaysNull());
    return std::string();
  case hf::is_array: { const auto *n = dyn_cast<clang::CXXNewExpr>(e); return hookBool(n && n->isArray()); }
  case hf::is_global_new: { const auto *n = dyn_cast<clang::CXXNewExpr>(e); return hookBool(n && n->isGlobalNew()); }
  case hf::is_array_form: { const auto *d = dyn_cast<clang::CXXDeleteExpr>(e); return hookBool(d && d->isArrayForm()); }
  case hf::is_global_delete: { const auto *d = dyn_cast<clang::CXXDeleteExpr>(e); return hookBool(d && d->isGlobalDelete()); }
  case hf::is_arrow: { const auto *p = dyn_cast<clang::CXXPseudoDestructorExpr>(e); return hookBool(p && p->isArrow()); }
  case hf::is_bound_mem_func: return context ? hookBool(e->isBoundMemberFunction(*context)) : std::string();
  // Wider than is_ice: `1.5 * 2.0` can be evaluated but is no integer constant expression. Clang's
  // evaluator must not be given value-dependent expressions, hence the guard.
  case hf::is_constant_expr:
    return context && !e->isValueDependent() ? hookBool(e->isEvaluatable(*context)) : hookBool(false);
  case hf::is_default_arg: return hookBool(e->isDefaultArgument());
  case hf::is_exact: { const auto *f = dyn_cast<clang::FloatingLiteral>(e); return hookBool(f && f->isExact()); }
  case hf::is_file_scope: { const auto *c = dyn_cast<clang::CompoundLiteralExpr>(e); return hookBool(c && c->isFileScope()); }
  case hf::is_full_expr: {
    if (!context)
      return std::string();
    // All recorded parents are checked, not just the first, and a single expression parent is
    // enough for "false". In the statement `x = 1;` the assignment gives "true" and the literal
    // `1` gives "false".
    for (const clang::DynTypedNode &parent : context->getParents(*e))
      if (parent.get<clang::Expr>())
        return hookBool(false);
    return hookBool(true);
  }
  case hf::is_generic_lambda: { const auto *l = dyn_cast<clang::LambdaExpr>(e); return hookBool(l && l->isGenericLambda()); }
  case hf::is_mutable: { const auto *l = dyn_cast<clang::LambdaExpr>(e); return hookBool(l && l->isMutable()); }
  // Exactly one of is_lvalue, is_xvalue and is_rvalue holds for an expression, and is_glvalue
  // covers the first two. is_rvalue means prvalue here, so `std::move(x)` is an xvalue and a
  // glvalue but gives "false" for is_rvalue.
  case hf::is_glvalue: return hookBool(e->isGLValue());
  case hf::is_lvalue: return hookBool(e->isLValue());
  case hf::is_xvalue: return hookBool(e->isXValue());
  case hf::is_rvalue: return hookBool(e->isPRValue());
  case hf::is_ice:
    return context && !e->isValueDependent() ? hookBool(e->isIntegerConstantExpr(*context)) : hookBool(false);
  case hf::is_instant_dependent: return hookBool(e->isInstantiationDependent());
  case hf::is_type_dependent: return hookBool(e->isTypeDependent());
  case hf::is_value_dependent: return hookBool(e->isValueDependent());
  // Any status other than MLV_Valid gives "false", which covers prvalues as well as lvalues that
  // can't be assigned, such as const objects and arrays.
  case hf::is_mod_lvalue:
    return context ? hookBool(e->isModifiableLvalue(*context) == clang::Expr::MLV_Valid) : std::string();
  case hf::is_nullptr_const:
    return context ? hookBool(e->isNullPointerConstant(*context, clang::Expr::NPC_NeverValueDependent) !=
                              clang::Expr::NPCK_NotNull)
                   : std::string();
  case hf::is_reversed: {
    const auto *s = dyn_cast<clang::ArraySubscriptExpr>(e);
    // The base is the pointer operand wherever it is written, while LHS is the one written first.
    // They differ for `2[a]`, which gives "true", and agree for `a[2]`.
    return hookBool(s && s->getBase() != s->getLHS());
  }
  case hf::num_args:
    // Default arguments that the call fills in are counted, so `f(1)` on `f(int, int = 0)` gives
    // "2".
    if (const auto *c = dyn_cast<clang::CallExpr>(e))
      return std::to_string(c->getNumArgs());
    return std::string();
  case hf::num_bytes: case hf::num_chars: case hf::num_concats: {
    const auto *s = dyn_cast<clang::StringLiteral>(e);
    if (!s)
      return "0";
    // The terminating null is in neither length. With a four-byte wchar_t, L"ab" has 8 bytes and 2
    // characters; `"a" "b"` is one literal made of 2 concatenated pieces.
    return std::to_string(field == hf::num_bytes ? s->getByteLength()
                          : field == hf::num_chars ? s->getLength() : s->getNumConcatenated());
  }
  case hf::opcode:
    if (const auto *b = dyn_cast<clang::BinaryOperator>(e))
      return b->getOpcodeStr().str();
    // Prefix and postfix forms share a spelling, so `++x` and `x++` both give "++"; is_prefix and
    // is_postfix separate them.
    if (const auto *u = dyn_cast<clang::UnaryOperator>(e))
      return clang::UnaryOperator::getOpcodeStr(u->getOpcode()).str();
    return std::string();
  case hf::parent_operand_idx: return context ? std::to_string(parentOperandIndex(*context, e)) : std::string();
  case hf::text:
    // Each of these literal kinds is a single token, so its first token is the whole literal.
    // String literals are left out, as adjacent pieces can make one literal out of several tokens.
    if (context && isa<clang::IntegerLiteral, clang::FloatingLiteral, clang::CharacterLiteral, clang::CXXBoolLiteralExpr>(e))
      return firstTokenSpelling(e, *context);
    return std::string();
  case hf::value: return expressionValue(e);
  default: return std::string();
  }
}

// Answers one field for a statement as text, without needing the AST context. Yes/no fields give
// "false" when the statement is of another kind, while counts give an empty string there, so "0"
// is a genuine count.
std::string evaluateStatementField(const clang::Stmt *s, int field) {
  if (!s)
    return std::string();
  // A statement has one kind, so at most one of these four pointers is non-null. The combined
  // conditions below depend on that to read from whichever statement is present.
  const auto *sw = dyn_cast<clang::SwitchStmt>(s);
  const auto *ifs = dyn_cast<clang::IfStmt>(s);
  const auto *fors = dyn_cast<clang::ForStmt>(s);
  const auto *whiles = dyn_cast<clang::WhileStmt>(s);
  switch (field) {
  case hf::stmt_id: return hookIdentity(s);
  case hf::covers_all_enum_cases: return hookBool(sw && sw->isAllEnumCasesCovered());
  // Both fields come from one walk over the switch's label list. The default label is part of that
  // list, so `case 1: case 2: default:` gives 3 cases, and a GNU range such as `case 1 ... 5`
  // counts once.
  case hf::has_default: case hf::num_cases: {
    if (!sw)
      return field == hf::has_default ? hookBool(false) : std::string();
    unsigned cases = 0;
    bool hasDefault = false;
    for (const clang::SwitchCase *c = sw->getSwitchCaseList(); c; c = c->getNextSwitchCase()) {
      ++cases;
      hasDefault |= isa<clang::DefaultStmt>(c);
    }
    return field == hf::has_default ? hookBool(hasDefault) : std::to_string(cases);
  }
  case hf::has_cond_decl_stmt:
    return hookBool((whiles && whiles->getConditionVariableDeclStmt()) || (sw && sw->getConditionVariableDeclStmt()) ||
                    (ifs && ifs->getConditionVariableDeclStmt()) || (fors && fors->getConditionVariableDeclStmt()));
  case hf::has_cond_var:
    return hookBool((whiles && whiles->getConditionVariable()) || (sw && sw->getConditionVariable()) ||
                    (ifs && ifs->getConditionVariable()) || (fors && fors->getConditionVariable()));
  // The three clause fields concern `for` statements only, and `for (;;)` gives "false" for each
  // of them.
  case hf::has_cond_clause: return hookBool(fors && fors->getCond());
  case hf::has_inc_clause: return hookBool(fors && fors->getInc());
  case hf::has_init_clause: return hookBool(fors && fors->getInit());
  case hf::has_init_decl_stmt: {
    // Also covers the initializers of `if` and `switch`, which has_init_clause ignores: `if (int n
    // = f(); n > 0)` gives "true" here and "false" there. For `for (i = 0; ...)` it is the
    // reverse, as that initializer is an expression and declares nothing.
    const clang::Stmt *init = sw ? sw->getInit() : ifs ? ifs->getInit() : fors ? fors->getInit() : nullptr;
    return hookBool(init && isa<clang::DeclStmt>(init));
  }
  case hf::has_else: return hookBool(ifs && ifs->getElse());
  case hf::has_catch_decl: {
    const auto *c = dyn_cast<clang::CXXCatchStmt>(s);
    // `catch (...)` declares no exception object, so it gives "false".
    return hookBool(c && c->getExceptionDecl());
  }
  case hf::has_nrvo_candidate: {
    const auto *r = dyn_cast<clang::ReturnStmt>(s);
    return hookBool(r && r->getNRVOCandidate());
  }
  case hf::is_from_empty_macro: {
    const auto *n = dyn_cast<clang::NullStmt>(s);
    return hookBool(n && n->hasLeadingEmptyMacro());
  }
  case hf::is_empty: return hookBool(isa<clang::DefaultStmt>(s));
  case hf::is_monocarpic: return hookBool(false);
  case hf::num_decls:
    // Counts declarations, not statements: `int a, b;` gives "2".
    if (const auto *d = dyn_cast<clang::DeclStmt>(s))
      return std::to_string(std::distance(d->decl_begin(), d->decl_end()));
    return std::string();
  case hf::num_handlers:
    if (const auto *t = dyn_cast<clang::CXXTryStmt>(s))
      return std::to_string(t->getNumHandlers());
    return std::string();
  case hf::num_stmts:
    // Only direct children count, so a nested block adds one however much it contains.
    if (const auto *c = dyn_cast<clang::CompoundStmt>(s))
      return std::to_string(c->size());
    return std::string();
  default: return std::string();
  }
}

// Answers one field for a type as text, using two views of it: the type as written, with typedefs
// kept, and its canonical form with them resolved. Which view a case uses decides whether a
// typedef affects the answer.
std::string evaluateTypeField(clang::QualType t, int field, const HookFrame &frame) {
  // A null QualType has no type pointer to read, so this test must come before getTypePtr() and
  // getCanonicalType().
  if (t.isNull())
    return std::string();
  clang::ASTContext *context = hookASTContext();
  const clang::Type *type = t.getTypePtr();
  // isa<> inspects only the outermost node, and a typedef of `int *` is a typedef node rather than
  // a pointer. The kind tests below therefore run on the canonical type.
  clang::QualType canonical = t.getCanonicalType();
  const clang::Type *c = canonical.getTypePtr();
  switch (field) {
  case hf::as_string: return t.getAsString();
  case hf::size: case hf::alignment:
    // Incomplete and dependent types have no layout to ask for, so they give "0".
    if (!context || type->isIncompleteType() || type->isDependentType())
      return "0";
    // The units differ: size is in bits and alignment in characters. A 32-bit int aligned to four
    // bytes gives "32" and "4".
    return field == hf::size ? std::to_string(int64_t(context->getTypeSize(t)))
                             : std::to_string(int64_t(context->getTypeAlignInChars(t).getQuantity()));
  case hf::has_local_qualifiers: return hookBool(t.hasLocalQualifiers());
  // With `typedef const int CI;`, a plain use of `CI` has no local qualifiers, but its canonical
  // type does, so this gives "true" where has_local_qualifiers gives "false".
  case hf::has_qualifiers: return hookBool(t.hasLocalQualifiers() || canonical.hasLocalQualifiers());
  case hf::is_const: return hookBool(t.isConstQualified());
  case hf::is_volatile: return hookBool(t.isVolatileQualified());
  case hf::is_restrict: return hookBool(t.isRestrictQualified());
  // The local variants see only qualifiers applied at this level, whereas is_const, is_volatile
  // and is_restrict also find those hidden behind a typedef.
  case hf::is_const_local: return hookBool(t.isLocalConstQualified());
  case hf::is_volatile_local: return hookBool(t.isLocalVolatileQualified());
  case hf::is_restrict_local: return hookBool(t.isLocalRestrictQualified());
  case hf::is_aggregate: return hookBool(type->isAggregateType());
  case hf::is_any_char: return hookBool(type->isAnyCharacterType());
  case hf::is_arithmetic: return hookBool(type->isArithmeticType());
  case hf::is_char: return hookBool(type->isCharType());
  case hf::is_char16: return hookBool(type->isChar16Type());
  case hf::is_char32: return hookBool(type->isChar32Type());
  case hf::is_wide_char: return hookBool(type->isWideCharType());
  // Tells the declaring keyword apart: a type declared with `struct` gives "false" here and "true"
  // for is_structure. is_record accepts class, struct and union alike.
  case hf::is_class: return hookBool(type->isClassType());
  case hf::is_structure: return hookBool(type->isStructureType());
  case hf::is_union: return hookBool(type->isUnionType());
  case hf::is_complex: return hookBool(type->isComplexType());
  case hf::is_float: return hookBool(type->isFloatingType());
  case hf::is_real: return hookBool(type->isRealType());
  case hf::is_real_float: return hookBool(type->isRealFloatingType());
  case hf::is_integer: return hookBool(type->isIntegerType());
  case hf::is_scalar: return hookBool(type->isScalarType());
  case hf::is_signed_integer: return hookBool(type->isSignedIntegerType());
  case hf::is_unsigned_integer: return hookBool(type->isUnsignedIntegerType());
  // These two also accept complete scoped enumerations, judged by their underlying type, which
  // is_signed_integer and is_unsigned_integer reject.
  case hf::is_signed_int_enum: return hookBool(type->isSignedIntegerOrEnumerationType());
  case hf::is_unsigned_int_enum: return hookBool(type->isUnsignedIntegerOrEnumerationType());
  case hf::is_incomplete: return hookBool(type->isIncompleteType());
  case hf::is_elab_type_spec: return hookBool(type->isElaboratedTypeSpecifier());
  case hf::is_func_pointer: return hookBool(type->isFunctionPointerType());
  case hf::is_void_pointer: return hookBool(type->isVoidPointerType());
  case hf::is_std_layout: return hookBool(context && !type->isDependentType() && !type->isIncompleteType() && type->isStandardLayoutType());
  case hf::is_array: return hookBool(isa<clang::ArrayType>(c));
  case hf::is_atomic: return hookBool(isa<clang::AtomicType>(c));
  case hf::is_builtin: return hookBool(isa<clang::BuiltinType>(c));
  case hf::is_constant_array: return hookBool(isa<clang::ConstantArrayType>(c));
  case hf::is_dep_size_array: return hookBool(isa<clang::DependentSizedArrayType>(c));
  case hf::is_incomplete_array: return hookBool(isa<clang::IncompleteArrayType>(c));
  case hf::is_variable_array: return hookBool(isa<clang::VariableArrayType>(c));
  case hf::is_enumeral: return hookBool(isa<clang::EnumType>(c));
  case hf::is_record: return hookBool(isa<clang::RecordType>(c));
  case hf::is_function: return hookBool(isa<clang::FunctionType>(c));
  case hf::is_pointer: return hookBool(isa<clang::PointerType>(c));
  case hf::is_lvalue_ref: return hookBool(isa<clang::LValueReferenceType>(c));
  case hf::is_rvalue_ref: return hookBool(isa<clang::RValueReferenceType>(c));
  case hf::is_reference: return hookBool(isa<clang::ReferenceType>(c));
  case hf::is_member_pointer: return hookBool(isa<clang::MemberPointerType>(c));
  case hf::is_boolean: return hookBool(c->isSpecificBuiltinType(clang::BuiltinType::Bool));
  case hf::is_void: return hookBool(c->isVoidType());
  case hf::is_null_ptr: return hookBool(c->isNullPtrType());
  // Unscoped enumerations pass Clang's arithmetic test but are not fundamental types in C++, so
  // they are excluded explicitly.
  case hf::is_fundamental: return hookBool(c->isVoidType() || c->isNullPtrType() || (c->isArithmeticType() && !c->isEnumeralType()));
  case hf::is_compound: return hookBool(type->isCompoundType());
  // Defined by exclusion, so an incomplete class is still an object type.
  case hf::is_object: return hookBool(!c->isReferenceType() && !c->isFunctionType() && !c->isVoidType());
  // Operators can be overloaded only for class and enumeration types; a dependent type counts
  // because it may turn out to be one.
  case hf::is_overloadable: return hookBool(type->isDependentType() || c->isEnumeralType() || c->isRecordType());
  case hf::is_mem_data_pointer: return hookBool(type->isMemberDataPointerType());
  case hf::is_mem_func_pointer: return hookBool(type->isMemberFunctionPointerType());
  case hf::is_dependent: return hookBool(type->isDependentType());
  case hf::is_promotable_integer: return context ? hookBool(context->isPromotableIntegerType(t)) : hookBool(false);
  case hf::is_typedef: {
    // getAs looks through outer layers of sugar and ignores qualifiers, so a const use of a
    // typedef still counts.
    if (type->getAs<clang::TypedefType>())
      return hookBool(true);
    // A specialization of an alias template, such as `Ptr<int>` from `template <class T> using Ptr
    // = T *;`, is not a TypedefType node and needs its own test.
    const auto *s = type->getAs<clang::TemplateSpecializationType>();
    return hookBool(s && s->isTypeAlias());
  }
  case hf::is_std_init_list: {
    // The front end's semantic analysis knows which template is std::initializer_list.
    clang::Sema *sema = currentSema();
    // The lookup below may be made only when compiling C++, and it needs a live Sema. A frame
    // without a valid location gives "false" before Sema is asked.
    if (!sema || !context || !context->getLangOpts().CPlusPlus || frame.location.isEmpty() ||
        !frame.location.isValid())
      return hookBool(false);
    // The null second argument means the element type is not wanted, only the yes or no.
    return hookBool(sema->isStdInitializerList(t, nullptr));
  }
  default: return std::string();
  }
}

} // namespace tarvex
