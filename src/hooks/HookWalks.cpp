// The walks of field references: from the node of the innermost frame to a related
// node, by pushing one frame for it.
#include "hooks/HookEvaluation.h"

#include "core/InternalError.h"
#include "diag/MessageParameters.h"
#include "hooks/HookTables.h"
#include "hooks/LintHookManager.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ParentMapContext.h"
#include "clang/AST/StmtCXX.h"

namespace tarvex {

namespace {

using clang::dyn_cast;
using clang::isa;

/// The event under which a reached declaration is read; -1 when none reads it.
int declarationFrameEvent(const clang::Decl *d) {
  // The event chosen here later decides which walks declarationWalk offers from the new frame.
  // Kinds that fall to -1, such as typedefs and labels, cannot be reached through
  // Walker::declaration; walks that lead to them push their frame directly.
  switch (d->getKind()) {
  case clang::Decl::EnumConstant: return he::enum_const_decl;
  case clang::Decl::Enum: return he::enum_decl;
  case clang::Decl::Field: case clang::Decl::ObjCIvar: case clang::Decl::ObjCAtDefsField: return he::field_decl;
  case clang::Decl::Function: case clang::Decl::CXXMethod: case clang::Decl::CXXDestructor:
  case clang::Decl::CXXConversion: case clang::Decl::CXXConstructor: case clang::Decl::CXXDeductionGuide:
    return he::func_decl;
  case clang::Decl::Namespace: return he::namespace_decl;
  case clang::Decl::Record: case clang::Decl::CXXRecord: case clang::Decl::ClassTemplateSpecialization:
  case clang::Decl::ClassTemplatePartialSpecialization:
    return he::record_decl;
  case clang::Decl::Var: case clang::Decl::VarTemplateSpecialization:
  case clang::Decl::VarTemplatePartialSpecialization: case clang::Decl::ParmVar:
  case clang::Decl::OMPCapturedExpr: case clang::Decl::ImplicitParam: case clang::Decl::Decomposition:
    return he::var_decl;
  default: return -1;
  }
}

// Pushes the frame for a reached node and picks the event under which it is read. Its methods
// return the number of frames pushed, 1 or 0, and the walk functions pass that on as their own
// result.
class Walker {
public:
  Walker(LintHookManager &manager, const HookFrame &frame) : manager_(manager), frame_(frame) {}

  // A null subject is an ordinary outcome, a walk that leads nowhere, and leaves the stack as it
  // was. Callers can therefore hand over the result of a getter that may return null.
  int push(int event, const void *subject, const UniversalLocation &location) {
    if (!subject)
      return 0;
    manager_.frames.push_back(HookFrame{event, location, subject});
    return 1;
  }
  // The source manager of the current frame's location comes first, then that of the hook AST
  // context. With neither, the location is empty, but the frame is still pushed.
  UniversalLocation at(clang::SourceLocation loc) const {
    if (!frame_.location.isEmpty())
      return UniversalLocation(loc, &frame_.location.sourceManager());
    if (clang::ASTContext *context = hookASTContext())
      return UniversalLocation(loc, &context->getSourceManager());
    return UniversalLocation();
  }
  // The null test has to come before getBeginLoc, which is evaluated before push could reject the
  // subject.
  int expression(const clang::Expr *e) { return e ? push(kWalkedExpressionEvent, e, at(e->getBeginLoc())) : 0; }
  int statement(const clang::Stmt *s) {
    if (!s)
      return 0;
    // In Clang an expression is also a statement, so it has to be sorted out first; otherwise it
    // would get a statement event and offer statement walks only.
    if (const auto *e = dyn_cast<clang::Expr>(s))
      return expression(e);
    // The casts to int give both branches one type, as the two events come from different enums.
    return push(isa<clang::DeclStmt>(s) ? int(he::decl_stmt) : int(kWalkedStatementEvent), s, at(s->getBeginLoc()));
  }
  int declaration(const clang::Decl *d) {
    if (!d)
      return 0;
    int event = declarationFrameEvent(d);
    // A declaration that no event reads ends the walk with 0, just as a null one does.
    return event < 0 ? 0 : push(event, d, UniversalLocation(d));
  }
  // A type has no position in the source, so the new frame keeps the location of the frame it was
  // reached from. typeSubject makes the frame subject that subjectType later turns back into a
  // type.
  int type(clang::QualType t) { return t.isNull() ? 0 : push(kWalkedTypeEvent, typeSubject(t), frame_.location); }

private:
  LintHookManager &manager_;
  // Must not refer to an element of manager_.frames: push appends to that stack and may move its
  // elements. evaluateHookWalk passes a local copy that outlives the walker.
  const HookFrame &frame_;
};

// Tells whether an ancestor is of the class the walk looks for. The cases must match those of
// isAncestorWalk: an id added only there would end in the internal error below.
bool inGroup(const clang::Expr *e, int walk) {
  switch (walk) {
  case hf::walk_parent_expr: return true;
  case hf::walk_binary_pexpr: return isa<clang::BinaryOperator>(e);
  case hf::walk_call_pexpr: return isa<clang::CallExpr>(e);
  case hf::walk_cast_pexpr: return isa<clang::CastExpr>(e);
  case hf::walk_cond_pexpr: return isa<clang::AbstractConditionalOperator>(e);
  case hf::walk_delete_pexpr: return isa<clang::CXXDeleteExpr>(e);
  case hf::walk_new_pexpr: return isa<clang::CXXNewExpr>(e);
  case hf::walk_noexcept_pexpr: return isa<clang::CXXNoexceptExpr>(e);
  case hf::walk_subscript_pexpr: return isa<clang::ArraySubscriptExpr>(e);
  case hf::walk_throw_pexpr: return isa<clang::CXXThrowExpr>(e);
  case hf::walk_unary_pexpr: return isa<clang::UnaryOperator>(e);
  default: reportInternalError(__FILE__, __LINE__); // invalid hook walk expression kind
  }
}

// Separates the walks that climb to an enclosing expression from those that look at the node
// itself. expressionWalk asks this first, so inGroup sees just the ids listed here.
bool isAncestorWalk(int walk) {
  switch (walk) {
  case hf::walk_parent_expr: case hf::walk_binary_pexpr: case hf::walk_call_pexpr: case hf::walk_cast_pexpr:
  case hf::walk_cond_pexpr: case hf::walk_delete_pexpr: case hf::walk_new_pexpr: case hf::walk_noexcept_pexpr:
  case hf::walk_subscript_pexpr: case hf::walk_throw_pexpr: case hf::walk_unary_pexpr:
    return true;
  default:
    return false;
  }
}

// Climbs from the parent of e, so e itself is never the answer. In f(a + b), walk_call_pexpr from
// a passes the addition and returns the call. walk_parent_expr accepts the first parent
// expression, which may be an implicit cast that is not written in the source.
const clang::Expr *findEnclosingExpression(const clang::Expr *e, int walk) {
  clang::ASTContext *context = hookASTContext();
  if (!context)
    return nullptr;
  const clang::Stmt *node = e;
  for (;;) {
    auto parents = context->getParents(*node);
    // Clang may record several parents for one node; the climb follows the first one only.
    if (parents.empty())
      return nullptr;
    const auto *parent = parents[0].get<clang::Expr>();
    // The climb ends at the first parent that is not an expression. In int x = a + 1; the parent
    // of the initializer is the variable, so walk_call_pexpr from a finds nothing.
    if (!parent)
      return nullptr;
    if (inGroup(parent, walk))
      return parent;
    node = parent;
  }
}

// Finds the statement that a break or continue belongs to by climbing through the enclosing
// statements. For a continue in a switch inside a for, includeSwitch is false, so the switch is
// passed and the for returned; a break in the same place gets the switch.
const clang::Stmt *findEnclosingLoop(const clang::Stmt *s, bool includeSwitch) {
  clang::ASTContext *context = hookASTContext();
  if (!context)
    return nullptr;
  for (const clang::Stmt *node = s;;) {
    auto parents = context->getParents(*node);
    if (parents.empty())
      return nullptr;
    const auto *parent = parents[0].get<clang::Stmt>();
    if (!parent)
      return nullptr;
    if (isa<clang::WhileStmt, clang::DoStmt, clang::ForStmt, clang::CXXForRangeStmt>(parent) ||
        (includeSwitch && isa<clang::SwitchStmt>(parent)))
      return parent;
    node = parent;
  }
}

// Handles the walks that start at an expression. Each case tests the node's class and gives 0 when
// the walk does not fit it; k counts from 0 and matters only to walk_arg.
int expressionWalk(Walker &w, const clang::Expr *e, int walk, int64_t k) {
  if (isAncestorWalk(walk))
    return w.expression(findEnclosingExpression(e, walk));
  const auto *call = dyn_cast<clang::CallExpr>(e);
  switch (walk) {
  case hf::walk_arg:
    // Only the upper bound is tested, because evaluateHookWalk has already rejected a negative k.
    // For f(a, b), k = 1 reaches b and k = 2 gives 0. In a call of an overloaded member operator,
    // argument 0 is the object.
    return call && k < int64_t(call->getNumArgs()) ? w.expression(call->getArg(unsigned(k))) : 0;
  case hf::walk_callee_expr: return call ? w.expression(call->getCallee()) : 0;
  case hf::walk_func_decl:
    // A call through a function pointer variable refers to a variable, not a function; the cast
    // then yields null and the walk gives 0.
    if (call)
      return w.declaration(dyn_cast_or_null<clang::FunctionDecl>(call->getCallee()->getReferencedDeclOfCallee()));
    if (const auto *l = dyn_cast<clang::LambdaExpr>(e))
      return w.declaration(l->getCallOperator());
    if (const auto *n = dyn_cast<clang::CXXNewExpr>(e))
      return w.declaration(n->getOperatorNew());
    return 0;
  case hf::walk_return_type: {
    clang::ASTContext *context = hookASTContext();
    // This keeps a reference that the type of the call expression lacks: for int &f(),
    // walk_return_type on f() reaches int & while walk_type reaches int.
    return call && context ? w.type(call->getCallReturnType(*context)) : 0;
  }
  case hf::walk_arg_expr:
    if (const auto *d = dyn_cast<clang::CXXDeleteExpr>(e))
      return w.expression(d->getArgument());
    return 0;
  case hf::walk_base_expr:
    if (const auto *p = dyn_cast<clang::CXXPseudoDestructorExpr>(e))
      return w.expression(p->getBase());
    // The base is the array or pointer operand wherever it is written. For 2[a], walk_base_expr
    // reaches a, while walk_lhs_expr below reaches 2.
    if (const auto *s = dyn_cast<clang::ArraySubscriptExpr>(e))
      return w.expression(s->getBase());
    return 0;
  case hf::walk_lhs_expr: case hf::walk_rhs_expr:
    if (const auto *b = dyn_cast<clang::BinaryOperator>(e))
      return w.expression(walk == hf::walk_lhs_expr ? b->getLHS() : b->getRHS());
    if (const auto *s = dyn_cast<clang::ArraySubscriptExpr>(e))
      return w.expression(walk == hf::walk_lhs_expr ? s->getLHS() : s->getRHS());
    return 0;
  case hf::walk_idx_expr:
    if (const auto *s = dyn_cast<clang::ArraySubscriptExpr>(e))
      return w.expression(s->getIdx());
    return 0;
  case hf::walk_cond_expr: case hf::walk_true_expr: case hf::walk_false_expr:
    // The abstract class covers both a ? b : c and the GNU form a ?: c.
    if (const auto *c = dyn_cast<clang::AbstractConditionalOperator>(e))
      return w.expression(walk == hf::walk_cond_expr ? c->getCond()
                          : walk == hf::walk_true_expr ? c->getTrueExpr() : c->getFalseExpr());
    return 0;
  case hf::walk_sub_expr:
    if (const auto *c = dyn_cast<clang::CastExpr>(e)) return w.expression(c->getSubExpr());
    if (const auto *u = dyn_cast<clang::UnaryOperator>(e)) return w.expression(u->getSubExpr());
    if (const auto *p = dyn_cast<clang::ParenExpr>(e)) return w.expression(p->getSubExpr());
    // A rethrow, throw; without an operand, has a null subexpression and so gives 0.
    if (const auto *t = dyn_cast<clang::CXXThrowExpr>(e)) return w.expression(t->getSubExpr());
    return 0;
  case hf::walk_operand:
    if (const auto *n = dyn_cast<clang::CXXNoexceptExpr>(e))
      return w.expression(n->getOperand());
    return 0;
  case hf::walk_init:
    if (const auto *c = dyn_cast<clang::CompoundLiteralExpr>(e))
      return w.expression(c->getInitializer());
    if (const auto *n = dyn_cast<clang::CXXNewExpr>(e))
      return n->hasInitializer() ? w.expression(n->getInitializer()) : 0;
    return 0;
  case hf::walk_size_expr:
    // The size is optional even for an array form: new int[]{1, 2} has no size expression. The
    // test for a value must precede the dereference, and a null expression inside is caught by
    // expression().
    if (const auto *n = dyn_cast<clang::CXXNewExpr>(e))
      return n->isArray() && n->getArraySize() ? w.expression(*n->getArraySize()) : 0;
    return 0;
  case hf::walk_decl:
    // Parentheses and casts are looked through, so (int)(x) leads to the declaration of x. A
    // member access such as s.m is not a DeclRefExpr and gives 0.
    if (const auto *d = dyn_cast<clang::DeclRefExpr>(e->IgnoreParenCasts()))
      return w.declaration(d->getDecl());
    return 0;
  case hf::walk_record_decl:
    if (const auto *l = dyn_cast<clang::LambdaExpr>(e))
      return w.declaration(l->getLambdaClass());
    return 0;
  case hf::walk_type:
    // These three classes are tested before the general case because their own type says little:
    // new int has type int *, but the walk reaches the allocated int; a delete expression has type
    // void, but the walk reaches the destroyed type.
    if (const auto *p = dyn_cast<clang::CXXPseudoDestructorExpr>(e)) return w.type(p->getDestroyedType());
    if (const auto *d = dyn_cast<clang::CXXDeleteExpr>(e)) return w.type(d->getDestroyedType());
    if (const auto *n = dyn_cast<clang::CXXNewExpr>(e)) return w.type(n->getAllocatedType());
    return w.type(e->getType());
  // These walks succeed even when there is nothing to strip: Clang then returns e itself, and a
  // second frame for the same node is pushed. A result of 1 therefore does not show that a
  // parenthesis or cast was present.
  case hf::walk_past_parens: return w.expression(e->IgnoreParens());
  case hf::walk_past_casts: return w.expression(e->IgnoreCasts());
  case hf::walk_past_implicit: return w.expression(e->IgnoreImplicit());
  case hf::walk_past_imp_conv: return w.expression(e->IgnoreImpCasts());
  case hf::walk_past_paren_cast: return w.expression(e->IgnoreParenCasts());
  case hf::walk_past_paren_imp: return w.expression(e->IgnoreParenImpCasts());
  case hf::walk_past_conv_op: return w.expression(e->IgnoreConversionOperatorSingleStep());
  default: return 0;
  }
}

// Null both for other statement classes and for a statement written without an initializer; the
// callers test for it before asking for its class.
const clang::Stmt *initStatement(const clang::Stmt *s) {
  if (const auto *sw = dyn_cast<clang::SwitchStmt>(s)) return sw->getInit();
  if (const auto *i = dyn_cast<clang::IfStmt>(s)) return i->getInit();
  if (const auto *f = dyn_cast<clang::ForStmt>(s)) return f->getInit();
  return nullptr;
}

// Handles the walks that start at a statement, with 0 for a statement class that lacks the related
// node. Only walk_decl uses k.
int statementWalk(Walker &w, const clang::Stmt *s, int walk, int64_t k) {
  switch (walk) {
  case hf::walk_case_expr:
    // For the GNU range case 1 ... 5 this is the lower bound, 1. A default label is a different
    // class and gives 0.
    if (const auto *c = dyn_cast<clang::CaseStmt>(s)) return w.expression(c->getLHS());
    return 0;
  case hf::walk_cond_expr:
    if (const auto *x = dyn_cast<clang::WhileStmt>(s)) return w.expression(x->getCond());
    if (const auto *x = dyn_cast<clang::SwitchStmt>(s)) return w.expression(x->getCond());
    if (const auto *x = dyn_cast<clang::IfStmt>(s)) return w.expression(x->getCond());
    if (const auto *x = dyn_cast<clang::ForStmt>(s)) return w.expression(x->getCond());
    if (const auto *x = dyn_cast<clang::DoStmt>(s)) return w.expression(x->getCond());
    return 0;
  // For if (int n = f()), this reaches the variable n, walk_cond_decl_stmt the statement declaring
  // it, and walk_cond_expr the tested expression. Without such a variable the getters return null
  // and the walk gives 0. A do statement cannot declare one, so it is not tested.
  case hf::walk_cond_var:
    if (const auto *x = dyn_cast<clang::WhileStmt>(s)) return w.declaration(x->getConditionVariable());
    if (const auto *x = dyn_cast<clang::SwitchStmt>(s)) return w.declaration(x->getConditionVariable());
    if (const auto *x = dyn_cast<clang::IfStmt>(s)) return w.declaration(x->getConditionVariable());
    if (const auto *x = dyn_cast<clang::ForStmt>(s)) return w.declaration(x->getConditionVariable());
    return 0;
  case hf::walk_cond_decl_stmt:
    if (const auto *x = dyn_cast<clang::WhileStmt>(s)) return w.statement(x->getConditionVariableDeclStmt());
    if (const auto *x = dyn_cast<clang::SwitchStmt>(s)) return w.statement(x->getConditionVariableDeclStmt());
    if (const auto *x = dyn_cast<clang::IfStmt>(s)) return w.statement(x->getConditionVariableDeclStmt());
    if (const auto *x = dyn_cast<clang::ForStmt>(s)) return w.statement(x->getConditionVariableDeclStmt());
    return 0;
  // The two init walks split by what is written: for (int i = 0;;) answers here and for (i = 0;;)
  // answers walk_init_expr. At most one of them succeeds for a given statement.
  case hf::walk_init_decl_stmt: {
    const clang::Stmt *init = initStatement(s);
    return init && isa<clang::DeclStmt>(init) ? w.statement(init) : 0;
  }
  case hf::walk_init_expr: {
    const clang::Stmt *init = initStatement(s);
    return init && isa<clang::Expr>(init) ? w.statement(init) : 0;
  }
  case hf::walk_inc_expr:
    if (const auto *f = dyn_cast<clang::ForStmt>(s)) return w.expression(f->getInc());
    return 0;
  case hf::walk_decl:
    if (const auto *d = dyn_cast<clang::DeclStmt>(s)) {
      // getSingleDecl may be called only when there is exactly one declaration, so k must then be
      // 0. Otherwise the loop counts: in int a, b; k = 1 reaches b, and k = 2 runs off the end and
      // gives 0.
      if (d->isSingleDecl())
        return k == 0 ? w.declaration(d->getSingleDecl()) : 0;
      int64_t i = 0;
      for (const clang::Decl *member : d->decls())
        if (i++ == k)
          return w.declaration(member);
    }
    return 0;
  case hf::walk_catch_decl:
    // catch (...) has no exception declaration, and its caught type is null, so this walk and
    // walk_catch_type both give 0 for it.
    if (const auto *c = dyn_cast<clang::CXXCatchStmt>(s)) return w.declaration(c->getExceptionDecl());
    return 0;
  case hf::walk_catch_type:
    if (const auto *c = dyn_cast<clang::CXXCatchStmt>(s)) return w.type(c->getCaughtType());
    return 0;
  case hf::walk_loop_var:
    if (const auto *r = dyn_cast<clang::CXXForRangeStmt>(s)) return w.declaration(r->getLoopVariable());
    return 0;
  case hf::walk_range_init:
    if (const auto *r = dyn_cast<clang::CXXForRangeStmt>(s)) return w.expression(r->getRangeInit());
    return 0;
  case hf::walk_return_expr:
    // A bare return; has no value and gives 0.
    if (const auto *r = dyn_cast<clang::ReturnStmt>(s)) return w.expression(r->getRetValue());
    return 0;
  case hf::walk_nrvo_candidate:
    if (const auto *r = dyn_cast<clang::ReturnStmt>(s)) return w.declaration(r->getNRVOCandidate());
    return 0;
  // The subject of this label_decl frame is the LabelStmt, not the LabelDecl, although the
  // location is that of the declaration. Related-node walks from such a frame are stopped in
  // evaluateHookWalk before the subject is cast by kind.
  case hf::walk_label_stmt:
    if (const auto *l = dyn_cast<clang::LabelStmt>(s))
      return l->getDecl() ? w.push(he::label_decl, l, UniversalLocation(l->getDecl())) : 0;
    return 0;
  case hf::walk_parent:
    if (isa<clang::BreakStmt>(s)) return w.statement(findEnclosingLoop(s, true));
    if (isa<clang::ContinueStmt>(s)) return w.statement(findEnclosingLoop(s, false));
    return 0;
  default: return 0;
  }
}

// Handles the walks that start at a type. The canonical, unqualified and reference walks succeed
// even if they change nothing: walk_reference on int pushes int again.
int typeWalk(Walker &w, clang::QualType t, int walk) {
  switch (walk) {
  case hf::walk_canonical_type:
    return w.type(t.getCanonicalType());
  case hf::walk_unqual_type: return w.type(t.getUnqualifiedType());
  case hf::walk_reference: return w.type(t.getNonReferenceType());
  case hf::walk_pointee:
    // Going through the canonical type sees a pointer behind a typedef, but also loses typedef
    // names in the pointee: with typedef int I; the pointee of I * is reached as int. References
    // and member pointers give 0.
    if (const auto *p = dyn_cast<clang::PointerType>(t.getCanonicalType()))
      return w.type(p->getPointeeType());
    return 0;
  case hf::walk_array_element_type:
    // The element type of an array type (through sugar).
    if (const clang::ArrayType *a = t->getAsArrayTypeUnsafe())
      return w.type(a->getElementType());
    return 0;
  case hf::walk_decl:
    // Only a type that is itself a class, struct, union or enum has a tag. For S * this gives 0;
    // walk_pointee has to come first.
    if (const clang::TagDecl *tag = t->getAsTagDecl())
      return w.declaration(tag);
    return 0;
  default: return 0;
  }
}

// Handles the walks that start at a declaration. The event selects the set of walks, and the cast
// in each case then checks that the declaration is of the matching class, so a mismatch gives 0.
int declarationWalk(Walker &w, int event, const clang::Decl *d, int walk, int64_t k) {
  switch (event) {
  case he::enum_decl: case he::enum_decl_end: {
    const auto *e = dyn_cast<clang::EnumDecl>(d);
    if (!e) return 0;
    if (walk == hf::walk_anon_typename_decl) {
      const clang::TypedefNameDecl *t = e->getTypedefNameForAnonDecl();
      // Pushed directly, since declarationFrameEvent has no event for a typedef. It applies to
      // typedef enum { A } E; where the unnamed enum takes its name from E.
      return t ? w.push(he::typename_decl, t, UniversalLocation(t)) : 0;
    }
    if (walk == hf::walk_integer_type) return w.type(e->getIntegerType());
    if (walk == hf::walk_enumerator) {
      // The enumerators hang on the definition, so a walk from a forward declaration switches to
      // it when there is one. For enum E { A, B }, k = 1 reaches B.
      const clang::EnumDecl *def = e->getDefinition() ? e->getDefinition() : e;
      int64_t i = 0;
      for (const clang::EnumConstantDecl *c : def->enumerators())
        if (i++ == k)
          return w.declaration(c);
    }
    return 0;
  }
  case he::enum_const_decl:
    // An enumerator written without = value has no initializer expression and gives 0, although it
    // has a value.
    if (const auto *c = dyn_cast<clang::EnumConstantDecl>(d); c && walk == hf::walk_init_expr)
      return w.expression(c->getInitExpr());
    return 0;
  case he::field_decl: {
    const auto *f = dyn_cast<clang::FieldDecl>(d);
    if (!f) return 0;
    if (walk == hf::walk_init_expr) return w.expression(f->getInClassInitializer());
    if (walk == hf::walk_type) return w.type(f->getType());
    if (walk == hf::walk_parent_class) return w.declaration(f->getParent());
    return 0;
  }
  case he::func_decl: case he::func_decl_end: {
    const auto *f = dyn_cast<clang::FunctionDecl>(d);
    if (!f) return 0;
    const auto *method = dyn_cast<clang::CXXMethodDecl>(f);
    switch (walk) {
    case hf::walk_definition: {
      // hasBody sets definition to the redeclaration that carries the body, so a walk from a
      // prototype reaches the defining declaration. Without a body the pointer is not used.
      const clang::FunctionDecl *definition = nullptr;
      return f->hasBody(definition) ? w.declaration(definition) : 0;
    }
    // Only named parameter slots count: for void f(int, ...), k = 1 gives 0.
    case hf::walk_param: return k < int64_t(f->getNumParams()) ? w.declaration(f->getParamDecl(unsigned(k))) : 0;
    // For a function both walks reach the return type, not the function type: int f(char) leads to
    // int.
    case hf::walk_type: case hf::walk_return_type: return w.type(f->getReturnType());
    case hf::walk_conversion_type:
      if (const auto *c = dyn_cast<clang::CXXConversionDecl>(f)) return w.type(c->getConversionType());
      return 0;
    // A static member function has no this, and getThisType may be asked only of an instance
    // member.
    case hf::walk_this_type: return method && method->isInstance() ? w.type(method->getThisType()) : 0;
    case hf::walk_parent_class: return method ? w.declaration(method->getParent()) : 0;
    case hf::walk_op_delete:
      // Clang records the operator delete on the first declaration of the destructor, hence the
      // canonical one is asked. It may be null, which gives 0.
      if (const auto *dtor = dyn_cast<clang::CXXDestructorDecl>(f))
        return w.declaration(dtor->getCanonicalDecl()->getOperatorDelete());
      return 0;
    default: return 0;
    }
  }
  case he::record_decl: case he::record_decl_end: {
    const auto *r = dyn_cast<clang::RecordDecl>(d);
    if (!r) return 0;
    const auto *cls = dyn_cast<clang::CXXRecordDecl>(r);
    switch (walk) {
    case hf::walk_anon_typename_decl: {
      const clang::TypedefNameDecl *t = r->getTypedefNameForAnonDecl();
      return t ? w.push(he::typename_decl, t, UniversalLocation(t)) : 0;
    }
    case hf::walk_definition: return w.declaration(r->getDefinition());
    case hf::walk_type: return r->getTypeForDecl() ? w.type(clang::QualType(r->getTypeForDecl(), 0)) : 0;
    // The definition test is required: Clang keeps destructor and base data with the class
    // definition, and asking an incomplete class for them is invalid.
    case hf::walk_dtor: return cls && cls->hasDefinition() ? w.declaration(cls->getDestructor()) : 0;
    case hf::walk_enclosing_func:
      // Despite its name, isLocalClass returns the enclosing function, or null for a class that is
      // not local to one.
      return cls ? w.declaration(cls->isLocalClass()) : 0;
    case hf::walk_base: case hf::walk_virtual_base: {
      if (!cls || !cls->hasDefinition())
        return 0;
      int64_t i = 0;
      // The direct bases include the directly named virtual ones, while the virtual list also has
      // those inherited indirectly. For struct D : B, virtual V, walk_base with k = 1 and
      // walk_virtual_base with k = 0 both reach V. The result is a type frame, so walk_decl is
      // needed to get to the class.
      for (const clang::CXXBaseSpecifier &base : walk == hf::walk_base ? cls->bases() : cls->vbases())
        if (i++ == k)
          return w.type(base.getType());
      return 0;
    }
    default: return 0;
    }
  }
  case he::typename_decl:
    if (const auto *t = dyn_cast<clang::TypedefNameDecl>(d); t && walk == hf::walk_type)
      return w.type(t->getUnderlyingType());
    return 0;
  case he::var_decl: {
    const auto *v = dyn_cast<clang::VarDecl>(d);
    if (!v) return 0;
    const auto *param = dyn_cast<clang::ParmVarDecl>(v);
    switch (walk) {
    case hf::walk_definition: return w.declaration(v->getDefinition());
    case hf::walk_init_expr: return w.expression(v->getInit());
    case hf::walk_def_arg_expr:
      // getDefaultArg is valid only once the argument has been parsed and instantiated, so the
      // three tests must come before it.
      return param && param->hasDefaultArg() && !param->hasUninstantiatedDefaultArg() &&
                     !param->hasUnparsedDefaultArg()
                 ? w.expression(param->getDefaultArg())
                 : 0;
    case hf::walk_enclosing_func:
      // The enclosing context is null at namespace scope and may be something other than a
      // function, such as an Objective-C method; both give 0.
      return w.declaration(dyn_cast_or_null<clang::FunctionDecl>(v->getParentFunctionOrMethod()));
    case hf::walk_type: return w.type(v->getType());
    case hf::walk_orig_type:
      // A parameter's type is adjusted by the language: for int a[3], walk_type reaches int * and
      // this walk reaches int[3]. Other variables answer with the type as written, if the source
      // information for it exists.
      if (param) return w.type(param->getOriginalType());
      return v->getTypeSourceInfo() ? w.type(v->getTypeSourceInfo()->getType()) : 0;
    default: return 0;
    }
  }
  default:
    return 0;
  }
}

int messageWalk(Walker &w, const MessageHookRecord &record, int walk, int64_t k) {
  // Stands in for a record without parameters: both lists are then empty and the bounds tests
  // below reject each index.
  static const MessageParameters kNone;
  const MessageParameters &params = record.parameters ? *record.parameters : kNone;
  switch (walk) {
  case hf::walk_msg_expr: return w.expression(dyn_cast_or_null<clang::Expr>(record.node));
  case hf::walk_msg_stmt:
    // The complement of walk_msg_expr: for one node at most one of the two succeeds. Pushing
    // directly, rather than through statement(), reads a DeclStmt here as a walked statement and
    // not under decl_stmt.
    return record.node && !isa<clang::Expr>(record.node)
               ? w.push(kWalkedStatementEvent, record.node, w.at(record.node->getBeginLoc()))
               : 0;
  case hf::walk_symbol_param:
    // The sign is tested before the conversion to unsigned. With two symbols, k = 1 reaches the
    // second and k = 2 gives 0; a null symbol also gives 0.
    return k >= 0 && uint64_t(k) < params.symbols.size() ? w.declaration(params.symbols[size_t(k)]) : 0;
  case hf::walk_type_param:
    return k >= 0 && uint64_t(k) < params.types.size() ? w.type(params.types[size_t(k)]) : 0;
  default: return 0;
  }
}

} // namespace

namespace {

/// From a step of a value-tracking walk to one of its scopes, and from a scope to one of
/// its variables or cells; the frames keep the location of the step.
int valueTrackingWalk(Walker &w, const HookFrame &frame, int field, int64_t k) {
  const ValueTrackingStepRecord *step = nullptr;
  const ValueTrackingItem *scope = nullptr;
  // The event tells which record the subject points to. The comma keeps both assignments in the
  // one branch: as separate statements without braces, the second would run for a step frame too
  // and read a null scope.
  if (frame.event == he::vt_dbg_break)
    step = static_cast<const ValueTrackingStepRecord *>(frame.subject);
  else if (frame.event == he::vt_dbg_scope)
    scope = static_cast<const ValueTrackingItem *>(frame.subject), step = scope->step;
  // Frames for a variable or a cell get here as well, and no walk leads on from them.
  if (!step)
    return 0;
  const ValueTrackingScopes &walk = *step->walk;
  const uint64_t index = uint64_t(k);
  // Starts with the scope of the current frame. From a step, k = 1 gives an item for scope 1; from
  // that scope, vt_dbg_walk_var with k = 0 gives scope 1, index 0 and its variable. The narrowed
  // index is used only after a branch below has checked the full value.
  ValueTrackingItem item{step, scope ? scope->scope : 0, unsigned(index), nullptr};
  int event = -1;
  if (!scope && field == hf::vt_dbg_walk_scope && index < walk.numScopes()) {
    item.scope = unsigned(index);
    event = he::vt_dbg_scope;
  } else if (scope && field == hf::vt_dbg_walk_var && index < walk.numVariables(scope->scope)) {
    item.variable = walk.variable(scope->scope, unsigned(index));
    event = he::vt_dbg_var;
  } else if (scope && field == hf::vt_dbg_walk_alloc && index < walk.numCells(scope->scope)) {
    event = he::vt_dbg_alloc;
  }
  // Returning here keeps a failed walk from adding an item to the step.
  if (event < 0)
    return 0;
  // The step owns the item and the frame only points to it, so items must keep the addresses of
  // its elements while it grows, and the step must outlive the frame.
  step->items.push_back(item);
  return w.push(event, &step->items.back(), frame.location);
}

} // namespace

// Makes one step of a field path and returns 1 if it pushed a frame, 0 if the walk led nowhere. A
// pushed frame is still on the stack on return, so the caller has to take it off once the path has
// been read.
int evaluateHookWalk(LintHookManager &manager, int field, int64_t k) {
  if (manager.frames.empty())
    return 0;
  // A copy: pushing may move the frames of the stack.
  const HookFrame frame = manager.frames.back();
  // A negative k is refused here for all walks, which is why most of them test the upper bound
  // alone. walk_fail ends here too, as a walk that does not succeed.
  if (field == hf::walk_fail || !frame.subject || k < 0)
    return 0;
  Walker w(manager, frame);
  // Not a move: it notes the location for the hook message and pushes the same subject again, so
  // that the path can go on. After walk_end, the noted location is the end of the node.
  if (field == hf::set_msg_loc) {
    manager.hookMessageLocation = frame.location;
    return w.push(frame.event, frame.subject, frame.location);
  }
  const HookEventKind kind = hookEventKind(frame.event);
  // Also stays on the same node and changes only the location of the frame. Subjects without a
  // handled range, such as a message record, keep the location they had.
  if (field == hf::walk_begin || field == hf::walk_end) {
    bool begin = field == hf::walk_begin;
    UniversalLocation location = frame.location;
    // Tested before the kind, since the subject of a type frame stands for a type and must not be
    // cast to a statement or declaration.
    if (frame.event == kWalkedTypeEvent) {
      // a type has no range of its own
    } else if (kind == HookEventKind::Expression || kind == HookEventKind::Statement) {
      const auto *s = static_cast<const clang::Stmt *>(frame.subject);
      location = w.at(begin ? s->getBeginLoc() : s->getEndLoc());
    } else if (kind == HookEventKind::Declaration) {
      const auto *d = static_cast<const clang::Decl *>(frame.subject);
      clang::SourceRange range = d->getSourceRange();
      // The declaration supplies its own AST context, so this does not depend on the frame having
      // a location, unlike the statement case above.
      location = UniversalLocation(begin ? range.getBegin() : range.getEnd(), d->getASTContext());
    }
    return w.push(frame.event, frame.subject, location);
  }
  // Type and message frames have subjects that are neither statements nor declarations, so both
  // are dealt with before the casts by kind below.
  if (frame.event == kWalkedTypeEvent)
    return typeWalk(w, subjectType(frame.subject), field);
  if (frame.event == he::message)
    return messageWalk(w, *static_cast<const MessageHookRecord *>(frame.subject), field, k);
  // From these events there are no walks to related nodes, whatever their kind; set_msg_loc,
  // walk_begin and walk_end have already been served above.
  switch (frame.event) {
  case he::bool_lit_expr: case he::char_lit_expr: case he::float_lit_expr: case he::integer_lit_expr:
  case he::paren_expr: case he::string_lit_expr: case he::label_decl:
    return 0;
  default:
    break;
  }
  // The subject is an untyped pointer and the kind alone picks the cast. The kind listed for an
  // event must therefore match the class of object its raiser stores in the frame.
  switch (kind) {
  case HookEventKind::ValueTracking:
    return valueTrackingWalk(w, frame, field, k);
  case HookEventKind::Expression:
    return expressionWalk(w, static_cast<const clang::Expr *>(frame.subject), field, k);
  case HookEventKind::Statement:
    return statementWalk(w, static_cast<const clang::Stmt *>(frame.subject), field, k);
  case HookEventKind::Declaration:
    return declarationWalk(w, frame.event, static_cast<const clang::Decl *>(frame.subject), field, k);
  default:
    return 0;
  }
}

} // namespace tarvex
