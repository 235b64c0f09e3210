#include "exprs/SideEffects.h"

#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"

#include "core/InternalError.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ParentMapContext.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"

namespace tarvex {

SideEffectSet combineSideEffects(SideEffectSet a, SideEffectSet b) {
  TRVX_CHECK(a.has(SideEffect_valid) && b.has(SideEffect_valid));
  return SideEffectSet{uint16_t(a.bits | b.bits)};
}

namespace {

void setFlag(SideEffectSet &set, SideEffectFlag flag, bool on) {
  set.bits = uint16_t(on ? set.bits | flag : set.bits & ~flag) | SideEffect_valid;
}

/// The flags that count as an effect for `hasSideEffect`.
constexpr uint16_t kEffectFlags = SideEffect_globalEffect | SideEffect_volatileAccess |
                                  SideEffect_localModification | SideEffect_memberModification |
                                  SideEffect_objectModification |
                                  SideEffect_mutableMemberModification |
                                  SideEffect_parameterModification | SideEffect_dependentType |
                                  SideEffect_unknownEffect | SideEffect_inlineAssembly;
constexpr uint16_t kVoidFunctionEffectFlags =
    (kEffectFlags & ~SideEffect_localModification) | SideEffect_deepModification;

bool validWith(SideEffectSet set, uint16_t flags) {
  return set.has(SideEffect_valid) && (set.bits & flags) != 0;
}

} // namespace

void setDependentEffect(SideEffectSet &set, bool on) { setFlag(set, SideEffect_dependentType, on); }
void setUnknownEffect(SideEffectSet &set, bool on) { setFlag(set, SideEffect_unknownEffect, on); }
void setObjectModification(SideEffectSet &set, bool on) {
  setFlag(set, SideEffect_objectModification, on);
}
namespace {
/// The flags a function summary drops: what stays inside the function.
constexpr uint16_t kFunctionInternalFlags = SideEffect_localModification |
                                            SideEffect_memberModification |
                                            SideEffect_inlineAssembly | SideEffect_deepModification;
/// The flags a construction drops from its constructor's summary.
constexpr uint16_t kConstructedObjectFlags = SideEffect_objectModification | SideEffect_deepModification;
} // namespace

void clearSideEffectBits(SideEffectSet &set) { set.bits &= uint16_t(~kFunctionInternalFlags); }

bool hasSideEffect(SideEffectSet set) { return validWith(set, kEffectFlags); }
bool hasSideEffectForVoidFunction(SideEffectSet set) {
  return validWith(set, kVoidFunctionEffectFlags);
}
bool hasObjectModification(SideEffectSet set) {
  return validWith(set, SideEffect_objectModification);
}
bool hasDeepModification(SideEffectSet set) { return validWith(set, SideEffect_deepModification); }

namespace {

/// Deeper than this a statement or call chain answers "unknown" instead of recursing on.
constexpr unsigned kMaxDepth = 1000;

/// `valid`, plus `dependentType` and `volatileAccess` as the type is dependent or volatile.
SideEffectSet typeFlags(clang::QualType type) {
  SideEffectSet set = validSideEffects();
  if (type.isNull())
    return set;
  if (type->isDependentType())
    set.add(SideEffect_dependentType);
  if (type.isVolatileQualified() || type.getCanonicalType().isVolatileQualified())
    set.add(SideEffect_volatileAccess);
  return set;
}

bool pointeeIsNonConst(clang::QualType pointee) {
  return !pointee.isConstQualified() && !pointee.getCanonicalType().isConstQualified();
}

/// A pointer to a non-const object, or with `references` also a reference to one.
bool isPointerToNonConst(clang::QualType type, bool references) {
  if (type.isNull())
    return false;
  clang::QualType canonical = type.getCanonicalType();
  if (const auto *pointer = canonical->getAs<clang::PointerType>())
    return pointeeIsNonConst(pointer->getPointeeType());
  if (references)
    if (const auto *reference = canonical->getAs<clang::ReferenceType>())
      return pointeeIsNonConst(reference->getPointeeType());
  return false;
}

bool isReferenceToNonConst(clang::QualType type) {
  if (type.isNull())
    return false;
  const auto *reference = type.getCanonicalType()->getAs<clang::ReferenceType>();
  return reference && pointeeIsNonConst(reference->getPointeeType());
}

bool isThis(const clang::Expr *expr) {
  return llvm::isa<clang::CXXThisExpr>(expr->IgnoreParens());
}

/// Whether a pointer was read out of a parameter passed by value, from one of its members
/// (`self.ptr`, `span.items[0]`), also with an offset added: a struct or union handed over
/// by copy still points into the caller's memory, as a pointer parameter does.
bool isPointerFromParameterCopy(const clang::Expr *pointer) {
  const clang::Expr *e = ignoreParenImpCasts(pointer);
  while (const auto *arithmetic = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    if (!arithmetic->isAdditiveOp() || !e->getType()->isPointerType())
      return false;
    e = ignoreParenImpCasts(arithmetic->getLHS()->getType()->isPointerType() ? arithmetic->getLHS()
                                                                             : arithmetic->getRHS());
  }
  bool read = false;
  for (;;) {
    if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(e); member && !member->isArrow()) {
      e = member->getBase()->IgnoreParens();
    } else if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e);
               subscript && ignoreParenImpCasts(subscript->getBase())->getType()->isArrayType()) {
      e = ignoreParenImpCasts(subscript->getBase());
    } else {
      break;
    }
    read = true;
  }
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e);
  return read && ref && llvm::isa<clang::ParmVarDecl>(ref->getDecl());
}

bool isAsmStatement(const clang::DynTypedNode &node) {
  const auto *stmt = node.get<clang::Stmt>();
  return stmt && llvm::isa<clang::AsmStmt>(stmt);
}

/// The nearest asm statement among the node's ancestors, or null.
LLVM_ATTRIBUTE_NOINLINE const clang::AsmStmt *findEnclosingAsmStmt(const clang::Stmt *node, clang::ASTContext &context) {
  clang::DynTypedNodeList parents = context.getParents(*node);
  llvm::SmallVector<clang::DynTypedNode, 8> pending(parents.begin(), parents.end());
  while (!pending.empty()) {
    clang::DynTypedNode parent = pending.pop_back_val();
    if (isAsmStatement(parent))
      return llvm::cast<clang::AsmStmt>(parent.get<clang::Stmt>());
    if (!parent.get<clang::Stmt>())
      continue; // a declaration ends the search: asm operands are statements all the way up
    clang::DynTypedNodeList above = context.getParents(parent);
    pending.append(above.begin(), above.end());
  }
  return nullptr;
}

/// A node without operands whose evaluation only yields a value or jumps: a variable's
/// name, a literal other than a string (whose answer depends on an enclosing asm
/// statement), an empty statement, `break`, `continue` or `goto` to a label.
bool isInertLeaf(const clang::Stmt *node) {
  if (!node)
    return false;
  switch (node->getStmtClass()) {
  case clang::Stmt::DeclRefExprClass:
  case clang::Stmt::IntegerLiteralClass:
  case clang::Stmt::CharacterLiteralClass:
  case clang::Stmt::FloatingLiteralClass:
  case clang::Stmt::CXXBoolLiteralExprClass:
  case clang::Stmt::CXXNullPtrLiteralExprClass:
  case clang::Stmt::ImplicitValueInitExprClass:
  case clang::Stmt::NullStmtClass:
  case clang::Stmt::BreakStmtClass:
  case clang::Stmt::ContinueStmtClass:
  case clang::Stmt::GotoStmtClass:
    return true;
  default:
    return false;
  }
}

} // namespace

/// The variable that a pointer expression refers into.
bool findAssignedVariable(const clang::Expr *expr, const clang::VarDecl *&variable) {
  if (!expr)
    return false;
  const clang::Expr *q = expr->IgnoreParenCasts();
  if (findDesignatedVariable(q, variable) && q->getType().getCanonicalType()->isPointerType())
    return true;
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(q))
    if (const auto *decay = llvm::dyn_cast<clang::ImplicitCastExpr>(binary->getLHS()))
      if (decay->getCastKind() == clang::CK_ArrayToPointerDecay)
        return findDesignatedVariable(decay->getSubExpr()->IgnoreParenCasts(), variable);
  return false;
}

/// The variable without local storage that the expression designates, directly or as the
/// base of member accesses, subscripts, dereferences and pointer-to-member accesses.
bool findDesignatedVariable(const clang::Expr *expr, const clang::VarDecl *&variable) {
  if (!expr)
    return false;
  const clang::Expr *e = expr->IgnoreParenCasts();
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    const auto *var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
    if (!var || var->hasLocalStorage())
      return false;
    variable = var;
    return true;
  }
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(e))
    return findDesignatedVariable(member->getBase(), variable);
  if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e))
    return findDesignatedVariable(subscript->getBase(), variable);
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e))
    return unary->getOpcode() == clang::UO_Deref && findAssignedVariable(unary->getSubExpr(), variable);
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
    return binary->isPtrMemOp() && findDesignatedVariable(binary->getLHS(), variable);
  return false;
}

namespace {

/// Whether `modificationSideEffects` of the lvalue certainly has an effect: it ends at a
/// variable, `this` or a member access, through parentheses, casts, address-of,
/// dereferences and subscripts.
bool modifiesEvidently(const clang::Expr *expr) {
  using namespace clang;
  while (expr) {
    if (const auto *paren = dyn_cast<ParenExpr>(expr)) {
      expr = paren->getSubExpr();
    } else if (const auto *cast = dyn_cast<CastExpr>(expr)) {
      expr = cast->getSubExpr();
    } else if (const auto *unary = dyn_cast<UnaryOperator>(expr)) {
      if (unary->getOpcode() != UO_AddrOf && unary->getOpcode() != UO_Deref)
        return false;
      expr = unary->getSubExpr();
    } else if (const auto *subscript = dyn_cast<ArraySubscriptExpr>(expr)) {
      expr = subscript->getBase();
    } else if (const auto *ref = dyn_cast<DeclRefExpr>(expr)) {
      return isa<VarDecl>(ref->getDecl());
    } else {
      return isa<MemberExpr, CXXThisExpr>(expr);
    }
  }
  return false;
}

} // namespace

namespace {

/// `hasEvidentSideEffect` spending at most `budget` nodes: the test is asked of every
/// operand of a chain of operators, so an unbounded look through the operands would make a
/// chain quadratic; past the budget it says nothing, and the cached analysis decides.
bool evidentWithin(const clang::Expr *expr, unsigned &budget) {
  using namespace clang;
  while (expr) {
    if (budget == 0)
      return false;
    --budget;
    if (isa<ConstantExpr>(expr))
      return false;
    if (const auto *full = dyn_cast<FullExpr>(expr)) {
      expr = full->getSubExpr();
    } else if (const auto *paren = dyn_cast<ParenExpr>(expr)) {
      expr = paren->getSubExpr();
    } else if (const auto *cast = dyn_cast<CastExpr>(expr)) {
      expr = cast->getSubExpr();
    } else if (const auto *binary = dyn_cast<BinaryOperator>(expr)) {
      if (binary->isAssignmentOp() && modifiesEvidently(binary->getLHS()))
        return true;
      if (evidentWithin(binary->getLHS(), budget))
        return true;
      expr = binary->getRHS();
    } else if (const auto *unary = dyn_cast<UnaryOperator>(expr)) {
      if (unary->isIncrementDecrementOp() && modifiesEvidently(unary->getSubExpr()))
        return true;
      expr = unary->getSubExpr();
    } else if (const auto *call = dyn_cast<CallExpr>(expr)) {
      for (const Expr *argument : call->arguments()) {
        const auto *cast = dyn_cast<CastExpr>(argument);
        if (cast && isPointerToNonConst(cast->getType(), false) && modifiesEvidently(cast->getSubExpr()))
          return true;
        if (evidentWithin(argument, budget))
          return true;
      }
      return false;
    } else {
      return false;
    }
  }
  return false;
}

} // namespace

bool hasEvidentSideEffect(const clang::Expr *expr) {
  unsigned budget = kEvidentSideEffectBudget;
  return evidentWithin(expr, budget);
}

SideEffectAnalysis::SideEffectAnalysis(clang::ASTContext &context, const SemanticsRegistry *registry)
    : context_(context), registry_(registry) {}

bool SideEffectAnalysis::isInProgress(const clang::FunctionDecl *function) const {
  return function && inProgress_.count(function->getFirstDecl());
}

void SideEffectAnalysis::dependOn(unsigned index) {
  if (!frames_.empty())
    frames_.back().lowest = std::min(frames_.back().lowest, index);
}

SideEffectSet SideEffectAnalysis::recursionMark(const clang::FunctionDecl *function) {
  if (!function)
    return validSideEffects();
  auto it = inProgress_.find(function->getFirstDecl());
  if (it == inProgress_.end())
    return validSideEffects();
  dependOn(it->second);
  return sideEffects(SideEffect_recursiveDependency);
}

SideEffectSet SideEffectAnalysis::computeSideEffects(const clang::Stmt *node) {
  if (!node)
    return validSideEffects();
  if (depth_ == 0)
    return query(node, -1);
  if (depth_ >= kMaxDepth)
    return cutShort();
  ++depth_;
  SideEffectSet result = compute(node);
  --depth_;
  return result;
}

SideEffectSet SideEffectAnalysis::cutShort() {
  ++cuts_;
  return sideEffects(SideEffect_unknownEffect);
}

void SideEffectAnalysis::computeLeftChain(const clang::BinaryOperator *top) {
  // Chains shorter than this stay far from the depth bound.
  constexpr size_t kShortChain = 64;
  llvm::SmallVector<const clang::Expr *, kShortChain> chain;
  const clang::Expr *e = top->getLHS();
  while (!cache_.nodeEffects.count(e)) {
    chain.push_back(e);
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
      e = binary->getLHS();
    else if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(e))
      e = paren->getSubExpr();
    else if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
      e = cast->getSubExpr();
    else
      break;
  }
  if (chain.size() < kShortChain)
    return;
  for (auto it = chain.rbegin(); it != chain.rend() && !stopped_; ++it)
    computeSideEffects(*it);
}

SideEffectSet SideEffectAnalysis::computeSideEffects(const clang::Stmt *node, bool inAsm) {
  return node && depth_ == 0 ? query(node, inAsm ? 1 : 0) : computeSideEffects(node);
}

bool SideEffectAnalysis::hasAnySideEffect(const clang::Stmt *node, bool inAsm) {
  // Most expressions asked about show an effect in their syntax; only the rest need the
  // summaries of the functions they call.
  if (const auto *e = llvm::dyn_cast_or_null<clang::Expr>(node); e && hasEvidentSideEffect(e))
    return true;
  if (!node || depth_ != 0)
    return hasSideEffect(computeSideEffects(node, inAsm));
  stopMask_ = kEffectFlags;
  SideEffectSet result = query(node, inAsm ? 1 : 0);
  bool found = stopped_ || hasSideEffect(result);
  TRVX_CHECK(frames_.empty() && inProgress_.empty() && provisional_.empty());
  stopMask_ = 0;
  stopped_ = false;
  return found;
}

SideEffectSet SideEffectAnalysis::query(const clang::Stmt *node, int8_t inAsm) {
  // A return statement the query reaches belongs to no body being walked; whether the
  // node stands in an asm statement, when the caller does not know, is asked when a
  // string literal needs it.
  const clang::FunctionDecl *owner = bodyOwner_;
  const clang::Stmt *root = queryRoot_;
  int8_t rootInAsm = rootInAsm_;
  bodyOwner_ = nullptr;
  queryRoot_ = node;
  rootInAsm_ = inAsm;
  ++depth_;
  SideEffectSet result = compute(node);
  --depth_;
  bodyOwner_ = owner;
  queryRoot_ = root;
  rootInAsm_ = rootInAsm;
  return result;
}

SideEffectSet SideEffectAnalysis::compute(const clang::Stmt *node) {
  if (stopped_)
    return validSideEffects();
  // Most nodes of a walk are operands without operands of their own, or such operands
  // converted: their answers depend on nothing around them and cost less than a cache
  // lookup, so the cache holds none of them. Below the depth bound only, where the
  // converted operand would itself be computed.
  if (isInertLeaf(node))
    return validSideEffects();
  if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(node);
      cast && depth_ < kMaxDepth && isInertLeaf(cast->getSubExpr())) {
    SideEffectSet result = cast->getCastKind() == clang::CK_LValueToRValue
                               ? typeFlags(cast->getSubExpr()->getType())
                               : validSideEffects();
    stopped_ = (result.bits & stopMask_) != 0;
    return result;
  }
  auto cached = cache_.nodeEffects.find(node);
  if (cached != cache_.nodeEffects.end()) {
    stopped_ = (cached->second.bits & stopMask_) != 0;
    return cached->second;
  }
  // Wrappers answer for their inner expression, which alone is cached.
  if (const auto *temporary = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(node))
    return computeSideEffects(temporary->getSubExpr());
  if (const auto *rewritten = llvm::dyn_cast<clang::CXXRewrittenBinaryOperator>(node))
    return computeSideEffects(rewritten->getSemanticForm());
  if (const auto *bind = llvm::dyn_cast<clang::CXXBindTemporaryExpr>(node)) {
    // The temporary's destructor runs at the end of the full expression.
    const clang::CXXDestructorDecl *destructor = bind->getTemporary()->getDestructor();
    SideEffectSet r = computeSideEffects(bind->getSubExpr());
    return destructor ? combineSideEffects(r, ownObjectSideEffects(destructor)) : r;
  }

  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(node))
    computeLeftChain(binary);
  const unsigned cutsBefore = cuts_;
  SideEffectSet result;
  if (const auto *expr = llvm::dyn_cast<clang::Expr>(node)) {
    result = expressionEffects(expr);
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(expr))
      result = combineSideEffects(result, recursionMark(directCalleeOf(call)));
    else if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(expr))
      result = combineSideEffects(result, recursionMark(construct->getConstructor()));
  } else {
    result = statementEffects(node);
  }
  // A walk stopped below, or cut short by the depth bound, leaves this result incomplete.
  if (stopped_ || cuts_ != cutsBefore)
    return result;
  // Leaves are answered at once; caching them would only cost memory.
  if (!result.has(SideEffect_recursiveDependency) && !node->children().empty())
    cache_.nodeEffects.try_emplace(node, result);
  stopped_ = (result.bits & stopMask_) != 0;
  return result;
}

SideEffectSet SideEffectAnalysis::expressionEffects(const clang::Expr *expr) {
  using namespace clang;
  auto eff = [&](const Stmt *s) { return computeSideEffects(s); };
  auto all = [&](auto &&range) {
    SideEffectSet r = validSideEffects();
    for (const Stmt *each : range)
      r = combineSideEffects(r, eff(each));
    return r;
  };

  if (const auto *binary = dyn_cast<BinaryOperator>(expr)) {
    SideEffectSet r = combineSideEffects(eff(binary->getLHS()), eff(binary->getRHS()));
    if (!binary->isAssignmentOp())
      return r;
    r = combineSideEffects(r, modificationSideEffects(binary->getLHS(), false));
    // Assigning a non-const pointer, like initializing one, may modify what it points to.
    if (binary->getOpcode() == BO_Assign && isPointerToNonConst(binary->getLHS()->getType(), true))
      r = combineSideEffects(r, modificationSideEffects(binary->getRHS(), false));
    return r;
  }
  if (const auto *unary = dyn_cast<UnaryOperator>(expr)) {
    SideEffectSet r = eff(unary->getSubExpr());
    return unary->isIncrementDecrementOp()
               ? combineSideEffects(r, modificationSideEffects(unary->getSubExpr(), false))
               : r;
  }
  if (const auto *member = dyn_cast<MemberExpr>(expr))
    return combineSideEffects(typeFlags(member->getBase()->getType()), eff(member->getBase()));
  if (const auto *typeId = dyn_cast<CXXTypeidExpr>(expr))
    return !typeId->isTypeOperand() && typeId->isPotentiallyEvaluated()
               ? eff(typeId->getExprOperand())
               : validSideEffects();
  if (const auto *subscript = dyn_cast<ArraySubscriptExpr>(expr))
    return combineSideEffects(eff(subscript->getLHS()), eff(subscript->getRHS()));
  if (const auto *cast = dyn_cast<CastExpr>(expr)) {
    SideEffectSet r = eff(cast->getSubExpr());
    return cast->getCastKind() == CK_LValueToRValue
               ? combineSideEffects(r, typeFlags(cast->getSubExpr()->getType()))
               : r;
  }
  if (const auto *newExpr = dyn_cast<CXXNewExpr>(expr)) {
    SideEffectSet r = sideEffects(SideEffect_globalEffect);
    r = combineSideEffects(r, all(newExpr->placement_arguments()));
    if (const FunctionDecl *allocator = newExpr->getOperatorNew())
      r = combineSideEffects(r, isInProgress(allocator) ? recursionMark(allocator) : summaryOf(allocator));
    return r;
  }
  if (const auto *deleteExpr = dyn_cast<CXXDeleteExpr>(expr)) {
    SideEffectSet r = combineSideEffects(sideEffects(SideEffect_globalEffect), eff(deleteExpr->getArgument()));
    if (const FunctionDecl *deallocator = deleteExpr->getOperatorDelete())
      r = combineSideEffects(r, isInProgress(deallocator) ? recursionMark(deallocator)
                                                          : summaryOf(deallocator));
    return r;
  }
  if (const auto *call = dyn_cast<CallExpr>(expr))
    return callSideEffects(call);
  if (const auto *construct = dyn_cast<CXXConstructExpr>(expr))
    return constructSideEffects(construct);
  if (const auto *conditional = dyn_cast<AbstractConditionalOperator>(expr))
    return combineSideEffects(eff(conditional->getCond()),
                              combineSideEffects(eff(conditional->getTrueExpr()),
                                                 eff(conditional->getFalseExpr())));
  if (const auto *choose = dyn_cast<ChooseExpr>(expr))
    return combineSideEffects(eff(choose->getCond()),
                              combineSideEffects(eff(choose->getLHS()), eff(choose->getRHS())));
  if (const auto *generic = dyn_cast<GenericSelectionExpr>(expr)) {
    SideEffectSet r = validSideEffects();
    for (const Expr *association : generic->getAssocExprs())
      r = combineSideEffects(r, eff(association));
    return r;
  }
  if (const auto *pseudo = dyn_cast<PseudoObjectExpr>(expr))
    return all(pseudo->semantics());
  if (const auto *list = dyn_cast<InitListExpr>(expr))
    return all(list->inits());
  if (const auto *parenList = dyn_cast<CXXParenListInitExpr>(expr))
    return all(parenList->getInitExprs());
  if (const auto *throwExpr = dyn_cast<CXXThrowExpr>(expr))
    return combineSideEffects(sideEffects(SideEffect_globalEffect), eff(throwExpr->getSubExpr()));
  if (const auto *atomic = dyn_cast<AtomicExpr>(expr))
    return atomicEffects(atomic);
  // va_arg moves the argument list on: it modifies the list it reads, as a write through
  // it would.
  if (const auto *vaArg = dyn_cast<VAArgExpr>(expr))
    return combineSideEffects(eff(vaArg->getSubExpr()), modificationSideEffects(vaArg->getSubExpr(), true));
  if (isa<StringLiteral>(expr)) {
    // The walk never enters an asm statement, so a literal reached from the query's root
    // stands in one exactly when the root does.
    if (rootInAsm_ < 0)
      rootInAsm_ = findEnclosingAsmStmt(queryRoot_, context_) ? 1 : 0;
    return rootInAsm_ ? sideEffects(SideEffect_inlineAssembly) : validSideEffects();
  }
  if (const auto *paren = dyn_cast<ParenExpr>(expr))
    return eff(paren->getSubExpr());
  if (isa<ConstantExpr>(expr))
    return validSideEffects();
  if (const auto *full = dyn_cast<FullExpr>(expr))
    return eff(full->getSubExpr());
  if (const auto *initializerList = dyn_cast<CXXStdInitializerListExpr>(expr))
    return eff(initializerList->getSubExpr());
  if (const auto *defaultArg = dyn_cast<CXXDefaultArgExpr>(expr))
    return eff(defaultArg->getExpr());
  if (const auto *defaultInit = dyn_cast<CXXDefaultInitExpr>(expr))
    return eff(defaultInit->getExpr());
  if (const auto *statementExpr = dyn_cast<StmtExpr>(expr))
    return eff(statementExpr->getSubStmt());
  if (const auto *opaque = dyn_cast<OpaqueValueExpr>(expr))
    return eff(opaque->getSourceExpr());
  return validSideEffects();
}

// Kept out of line: the walk recurses through `expressionEffects`, whose frame stays small.
LLVM_ATTRIBUTE_NOINLINE SideEffectSet SideEffectAnalysis::atomicEffects(const clang::AtomicExpr *atomic) {
  using namespace clang;
  if (atomic->getOp() == AtomicExpr::AO__c11_atomic_load || atomic->getOp() == AtomicExpr::AO__atomic_load_n) {
    SideEffectSet r = validSideEffects();
    if (const auto *pointer = atomic->getPtr()->getType()->getAs<PointerType>();
        pointer && pointer->getPointeeType().isVolatileQualified())
      r.add(SideEffect_volatileAccess);
    return r;
  }
  llvm::SmallVector<const Expr *, 2> written = atomicWrittenPointers(atomic);
  if (written.empty())
    return validSideEffects();
  SideEffectSet r = atomicPointerEffects(written[0]);
  for (size_t i = 1; i < written.size(); ++i)
    r = combineSideEffects(r, atomicPointerEffects(written[i]));
  return r;
}

llvm::SmallVector<const clang::Expr *, 2> atomicWrittenPointers(const clang::AtomicExpr *atomic) {
  using namespace clang;
  switch (atomic->getOp()) {
  case AtomicExpr::AO__c11_atomic_init:
  case AtomicExpr::AO__c11_atomic_store:
  case AtomicExpr::AO__c11_atomic_exchange:
  case AtomicExpr::AO__c11_atomic_fetch_add:
  case AtomicExpr::AO__c11_atomic_fetch_sub:
  case AtomicExpr::AO__c11_atomic_fetch_and:
  case AtomicExpr::AO__c11_atomic_fetch_or:
  case AtomicExpr::AO__c11_atomic_fetch_xor:
  case AtomicExpr::AO__atomic_store:
  case AtomicExpr::AO__atomic_store_n:
  case AtomicExpr::AO__atomic_exchange_n:
  case AtomicExpr::AO__atomic_fetch_add:
  case AtomicExpr::AO__atomic_fetch_sub:
  case AtomicExpr::AO__atomic_fetch_and:
  case AtomicExpr::AO__atomic_fetch_or:
  case AtomicExpr::AO__atomic_fetch_xor:
  case AtomicExpr::AO__atomic_fetch_nand:
  case AtomicExpr::AO__atomic_add_fetch:
  case AtomicExpr::AO__atomic_sub_fetch:
  case AtomicExpr::AO__atomic_and_fetch:
  case AtomicExpr::AO__atomic_or_fetch:
  case AtomicExpr::AO__atomic_xor_fetch:
  case AtomicExpr::AO__atomic_nand_fetch:
    return {atomic->getPtr()};
  case AtomicExpr::AO__atomic_load:
    return {atomic->getVal1()};
  case AtomicExpr::AO__c11_atomic_compare_exchange_strong:
  case AtomicExpr::AO__c11_atomic_compare_exchange_weak:
  case AtomicExpr::AO__atomic_compare_exchange:
  case AtomicExpr::AO__atomic_compare_exchange_n:
    return {atomic->getPtr(), atomic->getVal1()};
  case AtomicExpr::AO__atomic_exchange:
    return {atomic->getPtr(), atomic->getVal2()};
  default:
    return {};
  }
}

SideEffectSet SideEffectAnalysis::atomicPointerEffects(const clang::Expr *pointer) {
  if (!pointer)
    return sideEffects(SideEffect_unknownEffect);
  SideEffectSet r = sideEffects(SideEffect_unknownEffect);
  if (const auto *address = llvm::dyn_cast<clang::UnaryOperator>(pointer->IgnoreParens());
      address && address->getOpcode() == clang::UO_AddrOf)
    r = modificationSideEffects(address->getSubExpr(), false);
  if (const auto *type = pointer->getType()->getAs<clang::PointerType>();
      type && type->getPointeeType().isVolatileQualified())
    r.add(SideEffect_volatileAccess);
  return r;
}

SideEffectSet SideEffectAnalysis::statementEffects(const clang::Stmt *stmt) {
  using namespace clang;
  auto eff = [&](const Stmt *s) { return computeSideEffects(s); };
  auto effs = [&](std::initializer_list<const Stmt *> parts) {
    SideEffectSet r = validSideEffects();
    for (const Stmt *part : parts)
      r = combineSideEffects(r, eff(part));
    return r;
  };
  if (const auto *compound = dyn_cast<CompoundStmt>(stmt)) {
    SideEffectSet r = validSideEffects();
    for (const Stmt *each : compound->body())
      r = combineSideEffects(r, eff(each));
    return r;
  }
  // Init statements and condition variables run like the condition: `if (int r = g(); r)`.
  if (const auto *ifStmt = dyn_cast<IfStmt>(stmt))
    return effs({ifStmt->getInit(), ifStmt->getConditionVariableDeclStmt(), ifStmt->getCond(),
                 ifStmt->getThen(), ifStmt->getElse()});
  if (const auto *whileStmt = dyn_cast<WhileStmt>(stmt))
    return effs({whileStmt->getConditionVariableDeclStmt(), whileStmt->getCond(), whileStmt->getBody()});
  if (const auto *switchStmt = dyn_cast<SwitchStmt>(stmt))
    return effs({switchStmt->getInit(), switchStmt->getConditionVariableDeclStmt(),
                 switchStmt->getCond(), switchStmt->getBody()});
  if (const auto *doStmt = dyn_cast<DoStmt>(stmt))
    return effs({doStmt->getCond(), doStmt->getBody()});
  if (const auto *forStmt = dyn_cast<ForStmt>(stmt))
    return effs({forStmt->getInit(), forStmt->getConditionVariableDeclStmt(), forStmt->getCond(),
                 forStmt->getInc(), forStmt->getBody()});
  if (const auto *range = dyn_cast<CXXForRangeStmt>(stmt))
    return effs({range->getInit(), range->getRangeInit(), range->getBeginStmt(), range->getEndStmt(),
                 range->getCond(), range->getBody()});
  if (isa<DeclStmt>(stmt))
    return declarationEffects(stmt);
  if (const auto *returnStmt = dyn_cast<ReturnStmt>(stmt)) {
    const Expr *value = returnStmt->getRetValue();
    SideEffectSet r = eff(value);
    if (value)
      if (const FunctionDecl *function = enclosingFunction(stmt);
          function && isPointerToNonConst(function->getReturnType(), true))
        r = combineSideEffects(r, modificationSideEffects(value, false));
    return r;
  }
  if (const auto *label = dyn_cast<LabelStmt>(stmt))
    return eff(label->getSubStmt());
  if (const auto *switchCase = dyn_cast<SwitchCase>(stmt))
    return eff(switchCase->getSubStmt());
  // An attribute (`[[likely]] x++;`) does not take the effect of its statement away, nor
  // does a coroutine's frame that of its body.
  if (const auto *attributed = dyn_cast<AttributedStmt>(stmt))
    return eff(attributed->getSubStmt());
  if (const auto *coroutine = dyn_cast<CoroutineBodyStmt>(stmt))
    return eff(coroutine->getBody());
  if (const auto *tryStmt = dyn_cast<CXXTryStmt>(stmt)) {
    SideEffectSet r = eff(tryStmt->getTryBlock());
    for (unsigned i = 0; i < tryStmt->getNumHandlers(); ++i)
      r = combineSideEffects(r, eff(tryStmt->getHandler(i)->getHandlerBlock()));
    return r;
  }
  if (const auto *assembly = dyn_cast<AsmStmt>(stmt)) {
    // The compiler keeps a volatile asm, and one without outputs (implicitly volatile), whether
    // or not anything reads what it does: it acts beyond the function that holds it. Only an
    // asm that gives outputs and nothing else stays inside it.
    if (assembly->isVolatile() || assembly->getNumOutputs() == 0)
      return sideEffects(SideEffect_inlineAssembly | SideEffect_globalEffect);
    return sideEffects(SideEffect_inlineAssembly);
  }
  return validSideEffects();
}

SideEffectSet SideEffectAnalysis::declarationEffects(const clang::Stmt *stmt) {
  SideEffectSet r = validSideEffects();
  for (const clang::Decl *decl : llvm::cast<clang::DeclStmt>(stmt)->decls()) {
    const auto *var = llvm::dyn_cast<clang::VarDecl>(decl);
    if (!var || !var->getInit())
      continue;
    const clang::Expr *init = var->getInit();
    r = combineSideEffects(r, computeSideEffects(init));
    // Binding a non-const pointer or reference to an object counts as modifying it.
    bool paired = forEachParenInitializerPair(init, [&](clang::QualType type, const clang::Expr *each) {
      if (isPointerToNonConst(type, true))
        r = combineSideEffects(r, modificationSideEffects(each, false));
      return false;
    });
    if (!paired && !llvm::isa<clang::CXXParenListInitExpr>(init) &&
        isPointerToNonConst(var->getType(), true))
      r = combineSideEffects(r, modificationSideEffects(init, false));
  }
  return r;
}

const clang::FunctionDecl *SideEffectAnalysis::enclosingFunction(const clang::Stmt *stmt) {
  if (bodyOwner_)
    return bodyOwner_;
  llvm::SmallVector<clang::DynTypedNode, 8> pending;
  for (const clang::DynTypedNode &parent : context_.getParents(*stmt))
    pending.push_back(parent);
  while (!pending.empty()) {
    clang::DynTypedNode node = pending.pop_back_val();
    if (const auto *function = node.get<clang::FunctionDecl>())
      return function;
    for (const clang::DynTypedNode &parent : context_.getParents(node))
      pending.push_back(parent);
  }
  return nullptr;
}

SideEffectSet SideEffectAnalysis::modificationSideEffects(const clang::Expr *expr, bool deep) {
  using namespace clang;
  TRVX_CHECK(expr);
  if (const auto *paren = dyn_cast<ParenExpr>(expr))
    return modificationSideEffects(paren->getSubExpr(), deep);
  const VarDecl *designated = nullptr;
  if (findDesignatedVariable(expr, designated))
    return sideEffects(SideEffect_globalEffect);
  if (depth_ >= kMaxDepth)
    return cutShort();
  ++depth_;
  auto mod = [&](const Expr *e, bool d) { return modificationSideEffects(e, d); };
  SideEffectSet r = validSideEffects();
  if (const auto *ref = dyn_cast<DeclRefExpr>(expr)) {
    // A lambda's variable captured by reference belongs to the function around it.
    r = ref->refersToEnclosingVariableOrCapture() ? sideEffects(SideEffect_globalEffect)
                                                  : variableModificationEffects(ref->getDecl());
  } else if (isa<CXXThisExpr>(expr)) {
    r.add(SideEffect_objectModification);
  } else if (const auto *member = dyn_cast<MemberExpr>(expr)) {
    r.add(SideEffect_memberModification);
    const auto *field = dyn_cast<FieldDecl>(member->getMemberDecl());
    if (field && field->isMutable()) {
      const Expr *base = ignoreParenImpCasts(member->getBase());
      if (isa<CXXThisExpr>(base) || isa<CXXDependentScopeMemberExpr>(base))
        r.add(SideEffect_mutableMemberModification);
    } else {
      r = combineSideEffects(r, mod(member->getBase(), false));
    }
    if (deep && isThis(member->getBase()))
      r.add(SideEffect_deepModification);
    if (member->isArrow() && isPointerFromParameterCopy(member->getBase()))
      r.add(SideEffect_parameterModification);
  } else if (const auto *unary = dyn_cast<UnaryOperator>(expr)) {
    if (unary->getOpcode() == UO_AddrOf) {
      r = mod(unary->getSubExpr(), false);
    } else if (unary->getOpcode() == UO_Deref) {
      const Expr *operand = unary->getSubExpr();
      const auto *address = dyn_cast<UnaryOperator>(operand->IgnoreParenCasts());
      if (address && address->getOpcode() == UO_AddrOf)
        operand = address->getSubExpr();
      r = combineSideEffects(mod(operand, true), typeFlags(operand->getType()));
      if (isPointerFromParameterCopy(operand))
        r.add(SideEffect_parameterModification);
    }
  } else if (const auto *cast = dyn_cast<CastExpr>(expr)) {
    r = mod(cast->getSubExpr(), deep);
  } else if (const auto *subscript = dyn_cast<ArraySubscriptExpr>(expr)) {
    // An element of an array is part of the array's object: subscripting an array (a
    // member array among them) reaches nothing through indirection, a pointer does.
    const Expr *base = subscript->getBase();
    const Expr *array = ignoreParenImpCasts(base);
    const bool throughPointer = !array->getType()->isArrayType();
    r = mod(throughPointer ? base : array, throughPointer || deep);
    if (deep && isThis(base))
      r.add(SideEffect_deepModification);
    if (throughPointer && isPointerFromParameterCopy(base))
      r.add(SideEffect_parameterModification);
  } else if (const auto *arithmetic = dyn_cast<BinaryOperator>(expr);
             deep && arithmetic && arithmetic->isAdditiveOp() && expr->getType()->isPointerType()) {
    // `*(p + i)` designates an element of what `p` points into, as `p[i]` does.
    const Expr *pointer = arithmetic->getLHS()->getType()->isPointerType() ? arithmetic->getLHS()
                                                                           : arithmetic->getRHS();
    r = mod(pointer, deep);
  } else if (const auto *op = dyn_cast<CXXOperatorCallExpr>(expr)) {
    if (op->getOperator() == OO_Subscript && op->getNumArgs() >= 1)
      r = mod(op->getArg(0), false);
    else
      r.add(SideEffect_unknownEffect);
  } else if (isa<CXXDependentScopeMemberExpr>(expr)) {
    r.add(SideEffect_objectModification);
  } else if (isa<IntegerLiteral, FloatingLiteral, ImaginaryLiteral, CharacterLiteral, StringLiteral>(expr)) {
    // nothing to modify
  } else if (const auto *list = dyn_cast<InitListExpr>(expr)) {
    for (const Expr *each : list->inits())
      r = combineSideEffects(r, mod(each, false));
  } else if (const auto *parenList = dyn_cast<ParenListExpr>(expr)) {
    for (unsigned i = 0; i < parenList->getNumExprs(); ++i)
      r = combineSideEffects(r, mod(parenList->getExpr(i), false));
  } else if (const auto *conditional = dyn_cast<ConditionalOperator>(expr)) {
    r = combineSideEffects(mod(conditional->getCond(), deep),
                           combineSideEffects(mod(conditional->getTrueExpr(), deep),
                                              mod(conditional->getFalseExpr(), deep)));
  } else {
    r.add(SideEffect_unknownEffect);
  }
  --depth_;
  return combineSideEffects(r, typeFlags(expr->getType()));
}

SideEffectSet SideEffectAnalysis::variableModificationEffects(const clang::Decl *decl) {
  if (const auto *param = llvm::dyn_cast<clang::ParmVarDecl>(decl)) {
    clang::QualType type = param->getType().getCanonicalType();
    return sideEffects(type->isPointerType() || type->isReferenceType()
                           ? SideEffect_parameterModification
                           : SideEffect_localModification);
  }
  if (const auto *var = llvm::dyn_cast<clang::VarDecl>(decl))
    return sideEffects(var->hasLocalStorage() ? SideEffect_localModification
                                              : SideEffect_globalEffect);
  if (const auto *binding = llvm::dyn_cast<clang::BindingDecl>(decl)) {
    const auto *decomposition = llvm::dyn_cast_or_null<clang::VarDecl>(binding->getDecomposedDecl());
    return decomposition ? variableModificationEffects(decomposition) : validSideEffects();
  }
  return validSideEffects();
}

SideEffectSet SideEffectAnalysis::argumentEffects(const clang::Expr *argument, bool nonConstReference) {
  using namespace clang;
  SideEffectSet r = computeSideEffects(argument);
  // An array or pointer passed on as a pointer to non-const, and pointer arithmetic on it,
  // also when converted (`memset(arr + i, ...)` passes `void *`).
  const Expr *passed = argument;
  if (const auto *cast = dyn_cast<CastExpr>(argument); cast && isPointerToNonConst(cast->getType(), false)) {
    passed = cast->getSubExpr()->IgnoreParens();
    if (!isa<BinaryOperator>(passed) || !isPointerToNonConst(passed->getType(), false))
      r = combineSideEffects(r, modificationSideEffects(cast->getSubExpr(), false));
  }
  if (const auto *binary = dyn_cast<BinaryOperator>(passed);
      binary && isPointerToNonConst(binary->getType(), false))
    r = combineSideEffects(r, combineSideEffects(modificationSideEffects(binary->getLHS(), false),
                                                 modificationSideEffects(binary->getRHS(), false)));
  if (nonConstReference)
    r = combineSideEffects(r, modificationSideEffects(argument, false));
  return r;
}

SideEffectSet SideEffectAnalysis::callSideEffects(const clang::CallExpr *call) {
  using namespace clang;
  const Expr *callee = call->getCallee();
  if (!callee)
    return sideEffects(SideEffect_unknownEffect);
  const Expr *bareCallee = ignoreParenImpCasts(callee);
  const Decl *calleeDecl = calleeDeclOf(call);
  SideEffectSet r = validSideEffects();
  if (const auto *function = dyn_cast_or_null<FunctionDecl>(calleeDecl)) {
    const auto *member = dyn_cast<MemberExpr>(bareCallee);
    bool virtualCall = false;
    if (const auto *method = dyn_cast<CXXMethodDecl>(function); method && member) {
      r = computeSideEffects(member->getBase());
      if (isa<CXXDestructorDecl>(method))
        r.add(SideEffect_unknownEffect);
      virtualCall = method->isVirtual() && !member->hasQualifier();
      if (virtualCall)
        r.add(SideEffect_globalEffect | SideEffect_objectModification | SideEffect_unknownEffect);
    } else {
      // What computes the callee runs too: `table[i++](x)`, `obj.staticMember()`.
      r = computeSideEffects(callee);
    }
    if (!virtualCall && !isInProgress(function) && !isDeclaredPure(function))
      r = combineSideEffects(r, summaryOf(function));
    if (const auto *op = dyn_cast<CXXOperatorCallExpr>(call); op && op->getOperator() == OO_Equal) {
      if (call->getNumArgs() == 2)
        r = combineSideEffects(r, modificationSideEffects(call->getArg(0), false));
      else
        r.add(SideEffect_unknownEffect);
    }
  } else if (isa<UnresolvedMemberExpr>(bareCallee)) {
    r.add(SideEffect_objectModification | SideEffect_unknownEffect);
  } else if (const auto *dependent = dyn_cast<CXXDependentScopeMemberExpr>(bareCallee)) {
    r.add(SideEffect_objectModification | SideEffect_unknownEffect);
    if (!dependent->isImplicitAccess())
      r = combineSideEffects(r, combineSideEffects(computeSideEffects(dependent->getBase()),
                                                   modificationSideEffects(dependent->getBase(), false)));
  } else {
    r = combineSideEffects(computeSideEffects(callee), sideEffects(SideEffect_unknownEffect));
  }

  if (isa<UnresolvedLookupExpr>(bareCallee)) {
    // A dependent call: any argument may be bound to a non-const reference.
    for (const Expr *argument : call->arguments())
      r = combineSideEffects(r, combineSideEffects(computeSideEffects(argument),
                                                   modificationSideEffects(argument, false)));
    return r;
  }
  // The parameter types from the callee's prototype, when it names one (a function, or a
  // variable or field of pointer-to-function type).
  const FunctionProtoType *prototype = nullptr;
  if (const auto *valueDecl = dyn_cast_or_null<ValueDecl>(calleeDecl)) {
    QualType type = valueDecl->getType();
    if (const auto *pointer = type->getAs<PointerType>())
      type = pointer->getPointeeType();
    prototype = type->getAs<FunctionProtoType>();
  }
  bool overloadedOperator = isa<CXXOperatorCallExpr>(call);
  // Arguments past the declared parameters, and those of a call without prototype, are
  // analysed as well: `dbg("x", (*p)++)` has an effect.
  for (unsigned i = 0; i < call->getNumArgs(); ++i) {
    bool nonConstReference = !overloadedOperator && prototype && i < prototype->getNumParams() &&
                             isReferenceToNonConst(prototype->getParamType(i));
    r = combineSideEffects(r, argumentEffects(call->getArg(i), nonConstReference));
  }
  return r;
}

SideEffectSet SideEffectAnalysis::ownObjectSideEffects(const clang::FunctionDecl *member) {
  // What a constructor or destructor does to the object it makes or ends is no effect of
  // the expression.
  if (isInProgress(member))
    return validSideEffects();
  uint16_t stopMask = stopMask_;
  stopMask_ &= uint16_t(~kConstructedObjectFlags);
  SideEffectSet r = summaryOf(member);
  stopMask_ = stopMask;
  r.bits &= uint16_t(~kConstructedObjectFlags);
  r.add(0);
  return r;
}

SideEffectSet SideEffectAnalysis::constructSideEffects(const clang::CXXConstructExpr *construct) {
  using namespace clang;
  const CXXConstructorDecl *constructor = construct->getConstructor();
  SideEffectSet r = constructor ? ownObjectSideEffects(constructor) : sideEffects(SideEffect_unknownEffect);
  if (construct->isStdInitListInitialization() && construct->getNumArgs() == 1)
    if (const auto *std = dyn_cast<CXXStdInitializerListExpr>(construct->getArg(0)->IgnoreParenCasts()))
      if (const auto *list = dyn_cast<InitListExpr>(ignoreParenImpCasts(std->getSubExpr())))
        for (const Expr *element : list->inits()) {
          r = combineSideEffects(r, computeSideEffects(element));
          if (isPointerToNonConst(element->getType(), false))
            r = combineSideEffects(r, modificationSideEffects(element, false));
        }
  for (unsigned i = 0; i < construct->getNumArgs(); ++i) {
    const Expr *argument = construct->getArg(i);
    r = combineSideEffects(r, computeSideEffects(argument));
    if (const auto *decay = dyn_cast<ImplicitCastExpr>(argument);
        decay && decay->getCastKind() == CK_ArrayToPointerDecay && isPointerToNonConst(decay->getType(), false))
      r = combineSideEffects(r, modificationSideEffects(decay->getSubExpr(), false));
    if (constructor && i < constructor->getNumParams() &&
        isReferenceToNonConst(constructor->getParamDecl(i)->getType()))
      r = combineSideEffects(r, modificationSideEffects(argument, false));
  }
  return r;
}

bool SideEffectAnalysis::isDeclaredPure(const clang::FunctionDecl *function) {
  auto [it, inserted] = pure_.try_emplace(function->getFirstDecl(), false);
  if (!inserted)
    return it->second;
  // A builtin the front end knows to be const or pure and that gives a value
  // (`__builtin_inff()` behind INFINITY, `__builtin_nanf("")` behind NAN, `__builtin_expect`)
  // has no effect of its own: the front end folds such calls in constant initializers. A
  // void one (`__builtin_prefetch`) is a hint, called for what it does to the machine.
  if (unsigned id = function->getBuiltinID(); id && !function->getReturnType()->isVoidType()) {
    const clang::Builtin::Context &builtins = function->getASTContext().BuiltinInfo;
    if (builtins.isConst(id) || builtins.isPure(id))
      return it->second = true;
  }
  if (registry_)
    if (const FunctionSemantics *semantics = registry_->lookupSemantics(*function))
      it->second = semantics->pure;
  return it->second;
}

SideEffectSet SideEffectAnalysis::summaryOf(const clang::FunctionDecl *function) {
  return lookupCachedSideEffects(function);
}

SideEffectSet SideEffectAnalysis::lookupCachedSideEffects(const clang::FunctionDecl *function) {
  if (stopped_)
    return validSideEffects();
  const clang::FunctionDecl *key = function->getFirstDecl();
  auto cached = cache_.functionEffects.find(key);
  if (cached != cache_.functionEffects.end())
    return cached->second;
  if (auto waiting = provisional_.find(key); waiting != provisional_.end()) {
    dependOn(waiting->second.lowest);
    return waiting->second.set;
  }
  const clang::FunctionDecl *definition = nullptr;
  const clang::Stmt *body = function->getBody(definition);
  // A weak definition is a default that a strong one elsewhere may replace at link time: its
  // body does not say what a call runs.
  if (!body || definition->isWeak()) {
    const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(function);
    if (method && !method->isStatic() && !method->isConst())
      return sideEffects(SideEffect_objectModification);
    return sideEffects(SideEffect_unknownEffect);
  }
  if (depth_ >= kMaxDepth)
    return cutShort();

  unsigned index = unsigned(frames_.size());
  frames_.push_back(Frame{key, index, {}});
  inProgress_[key] = index;
  const clang::FunctionDecl *owner = bodyOwner_;
  int8_t rootInAsm = rootInAsm_;
  bodyOwner_ = definition;
  rootInAsm_ = 0; // a function body stands in no asm statement
  uint16_t stopMask = stopMask_;
  stopMask_ &= uint16_t(~kFunctionInternalFlags);
  SideEffectSet summary = computeSideEffects(body);
  stopMask_ = stopMask;
  bodyOwner_ = owner;
  rootInAsm_ = rootInAsm;
  clearSideEffectBits(summary);
  inProgress_.erase(key);
  Frame frame = std::move(frames_.back());
  frames_.pop_back();

  if (stopped_) {
    // The walk stopped inside: this summary is incomplete, and so are those waiting on it.
    for (const clang::FunctionDecl *member : frame.waiting)
      provisional_.erase(member);
    return summary;
  }

  if (frame.lowest < index) {
    // Part of a recursion whose outermost function is still being walked: provisional.
    provisional_[key] = Provisional{summary, frame.lowest};
    // Those waiting here depended on frames from this one up, which are gone now; they
    // depend on what this one depends on.
    for (const clang::FunctionDecl *member : frame.waiting)
      provisional_[member].lowest = std::min(provisional_[member].lowest, frame.lowest);
    Frame &caller = frames_.back();
    caller.lowest = std::min(caller.lowest, frame.lowest);
    caller.waiting.push_back(key);
    caller.waiting.insert(caller.waiting.end(), frame.waiting.begin(), frame.waiting.end());
    return summary;
  }
  // Everything this function reaches has been walked: the summary is final, and every
  // function of its recursion, each reaching it and reached from it, shares it.
  summary.bits &= uint16_t(~SideEffect_recursiveDependency);
  storeFunctionSideEffects(key, summary);
  for (const clang::FunctionDecl *member : frame.waiting) {
    provisional_.erase(member);
    storeFunctionSideEffects(member, summary);
  }
  return summary;
}

void SideEffectAnalysis::storeFunctionSideEffects(const clang::FunctionDecl *function, SideEffectSet set) {
  cache_.functionEffects[function->getFirstDecl()] = set;
}

void SideEffectAnalysis::computeFunctionSideEffects(const clang::FunctionDecl *function) {
  if (function && function->hasBody())
    (void)lookupCachedSideEffects(function);
}

} // namespace tarvex
