// The purity analysis: each function declaration is analysed once, depth first through
// the functions it calls, and the result kept in its purity state. Recursion ends at the
// functions whose analysis is under way (their calls do not count as impure); a call
// chain deeper than a fixed bound counts as impure without being followed further.
#include "checks/program/Purity.h"

#include "ast/CrossModuleKeys.h"
#include "ast/DeclUsageInfo.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "contexts/LintContextManager.h"
#include "contexts/QuietUnits.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/ADT/SmallVector.h"

#include <algorithm>

namespace tarvex {

namespace {

/// How deep the analysis follows calls into callees not yet analysed.
constexpr int kMaxCallDepth = 64;
thread_local constinit int callDepth = 0;  // per module thread: modules walk in parallel
/// Whether no advice to mark a function pure (979) can be issued anywhere in the unit
/// being walked: a walk then has nothing to learn past a function's first impurity.
thread_local constinit bool adviceSilentInUnit = false;

/// The function's purity state. The declarations filed under its cross-module key would
/// share it; none are filed, so only the lookup's trace shows.
PurityState &purity(const clang::FunctionDecl *f) {
  lookupMangledName(f);
  return usageInfo(f).purityState;
}

bool isVolatile(clang::QualType type) {
  return !type.isNull() && (type.isVolatileQualified() || type.getCanonicalType().isVolatileQualified());
}

bool isConstPointee(clang::QualType pointee) {
  return pointee.isConstQualified() || pointee.getCanonicalType().isConstQualified();
}

/// Special members that do nothing (absent, or trivial) are pure: declaring a plain
/// object in a pure function is no impurity.
bool isTrivialSpecialMember(const clang::FunctionDecl *f) {
  if (const auto *ctor = llvm::dyn_cast_or_null<clang::CXXConstructorDecl>(f))
    return ctor->isTrivial();
  if (const auto *dtor = llvm::dyn_cast_or_null<clang::CXXDestructorDecl>(f))
    return dtor->isTrivial();
  return false;
}

/// Whether an lvalue lies in memory the function does not own: it is reached through a
/// pointer that came from a parameter, a call, a global or `this` (outside constructors
/// and destructors). A local pointer's own binding is judged where it gets its value.
bool isPossiblyNonLocalLvalue(const clang::Expr *e, const clang::FunctionDecl *fn) {
  bool throughPointer = false;
  e = e->IgnoreParenCasts();
  while (true) {
    if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(e)) {
      throughPointer |= member->isArrow();
      e = member->getBase()->IgnoreParenCasts();
    } else if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
      const clang::Expr *base = ignoreParenImpCasts(subscript->getBase());
      throughPointer |= !base->getType()->isArrayType();
      e = base->IgnoreParenCasts();
    } else if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e);
               unary && unary->getOpcode() == clang::UO_Deref) {
      throughPointer = true;
      e = unary->getSubExpr()->IgnoreParenCasts();
    } else {
      break;
    }
  }
  if (!throughPointer)
    return false;
  if (llvm::isa<clang::CXXThisExpr>(e))
    return !llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(fn);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e))
    if (const auto *var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl()))
      return llvm::isa<clang::ParmVarDecl>(var) || !var->hasLocalStorage();
  return true;
}

/// Whether a pointer value may point into memory the function does not own.
bool pointsToPossiblyNonLocal(const clang::Expr *v, const clang::FunctionDecl *fn, clang::ASTContext &context) {
  for (int rounds = 0; v && rounds < 32; ++rounds) {
    if (v->isNullPointerConstant(context, clang::Expr::NPC_ValueDependentIsNotNull))
      return false;
    const clang::Expr *e = v->IgnoreParenCasts();
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
      if (unary->getOpcode() == clang::UO_AddrOf) {
        const clang::Expr *operand = unary->getSubExpr()->IgnoreParenCasts();
        if (isPossiblyNonLocalLvalue(operand, fn))
          return true;
        while (true) { // the object whose address is taken
          if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(operand))
            operand = member->getBase()->IgnoreParenCasts();
          else if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(operand))
            operand = subscript->getBase()->IgnoreParenCasts();
          else
            break;
        }
        // Locals and parameters (copies) are the function's own.
        const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(operand);
        const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
        return !(var && var->hasLocalStorage());
      }
      if (unary->isIncrementDecrementOp()) {
        v = unary->getSubExpr();
        continue;
      }
      return true;
    }
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
      if (binary->isAdditiveOp()) {
        v = binary->getLHS()->getType()->isPointerType() ? binary->getLHS() : binary->getRHS();
        continue;
      }
      if (binary->isCommaOp() || binary->isAssignmentOp()) {
        v = binary->getRHS();
        continue;
      }
      return true;
    }
    if (const auto *cond = llvm::dyn_cast<clang::ConditionalOperator>(e))
      return pointsToPossiblyNonLocal(cond->getTrueExpr(), fn, context) ||
             pointsToPossiblyNonLocal(cond->getFalseExpr(), fn, context);
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
      const auto *var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      if (!var)
        return !llvm::isa<clang::FunctionDecl, clang::EnumConstantDecl>(ref->getDecl());
      // A parameter points into the caller's memory; a local pointer was judged where it
      // got its value, and a local array is the function's own.
      return llvm::isa<clang::ParmVarDecl>(var) || !var->hasLocalStorage();
    }
    if (llvm::isa<clang::CXXThisExpr>(e))
      return !llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(fn);
    return true;
  }
  return true;
}

/// The analyses under way, innermost last: which in-progress function each one's result
/// relied on, and the pure results waiting for that function's verdict.
struct PurityFrame {
  const clang::FunctionDecl *function;
  size_t lowest;
  /// Functions found pure on the assumption that a function under way is pure, with
  /// whether each is to be advised to be marked pure.
  std::vector<std::pair<const clang::FunctionDecl *, bool>> provisional;
};
thread_local std::vector<PurityFrame> purityFrames;

/// Notes that the analysis being made relies on `callee`, whose analysis is under way.
void dependOnInProgress(const clang::FunctionDecl *callee) {
  for (size_t i = purityFrames.size(); i-- > 0;)
    if (purityFrames[i].function == callee) {
      purityFrames.back().lowest = std::min(purityFrames.back().lowest, i);
      return;
    }
}

class PurityWalk {
public:
  /// A function designated pure is walked whole, so that each impurity in it is reported;
  /// another stops at its first impurity unless advice found on the way may be issued.
  /// The functions it calls after that point are analysed when they are next met, with
  /// the same results: every analysis under way then depends on this impure one.
  PurityWalk(LintASTAnalyzer &analyzer, const clang::FunctionDecl *fn)
      : analyzer_(analyzer), fn_(fn), stopAtImpurity_(adviceSilentInUnit && !isDesignatedPure(fn)) {}

  /// The body, and for a constructor its base and member initializers first. Each
  /// initializer is walked whole (to its first impurity when stopping there); the body is
  /// not walked after an impure initializer when stopping at the first impurity.
  bool definition(const clang::FunctionDecl *definition) {
    bool impure = false;
    if (const auto *ctor = llvm::dyn_cast<clang::CXXConstructorDecl>(definition))
      for (const clang::CXXCtorInitializer *init : ctor->inits())
        if (init->getInit())
          impure |= walk(init->getInit());
    if (impure && stopAtImpurity_)
      return true;
    return walk(definition->getBody()) || impure;
  }

private:
  /// Walks `root` and its subtree in source order, each node before its children, with the
  /// pending nodes on an explicit stack: expression chains tens of thousands deep take no
  /// call frame per level. True when some node is impure; when stopping at the first
  /// impurity nothing after it is visited.
  bool walk(const clang::Stmt *root) {
    llvm::SmallVector<const clang::Stmt *, 32> pending;
    if (root)
      pending.push_back(root);
    bool impure = false;
    while (!pending.empty()) {
      const clang::Stmt *node = pending.pop_back_val();
      bool descend = true;
      if (visit(node, descend)) {
        impure = true;
        if (stopAtImpurity_)
          return true;
      }
      if (!descend)
        continue;
      size_t first = pending.size();
      for (const clang::Stmt *c : node->children())
        if (c)
          pending.push_back(c);
      std::reverse(pending.begin() + first, pending.end());
    }
    return impure;
  }

  void report(const clang::Stmt *at, const char *reason, const clang::NamedDecl *culprit) {
    if (!isDesignatedPure(fn_))
      return;
    if (culprit)
      analyzer_.diag(at->getBeginLoc(), at, diag::impurity_in_pure_function) << fn_ << reason << culprit;
    else
      analyzer_.diag(at->getBeginLoc(), at, diag::impurity_in_pure_function_unknown_name) << fn_ << reason;
  }

  /// Analyses a callee; true when the call chain is too deep to follow it.
  bool analyzeCallee(const clang::FunctionDecl *callee) {
    if (callee && isPurityInProgress(purity(callee)))
      dependOnInProgress(callee);
    if (!callee || isPurityVisited(purity(callee)))
      return false;
    if (callDepth >= kMaxCallDepth)
      return true;
    ++callDepth;
    CheckFunctionCouldBePure(analyzer_, callee);
    --callDepth;
    return false;
  }

  bool pointsToStaticData(const clang::Expr *e, const clang::VarDecl *&found) {
    while (e) {
      if (e->getType().isNull() || !e->getType().getCanonicalType()->isPointerType())
        return false;
      const clang::Expr *s = e->IgnoreParenCasts();
      if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s); unary && unary->getOpcode() == clang::UO_AddrOf)
        if (findDesignatedVariable(unary->getSubExpr(), found))
          return true;
      if (findDesignatedVariable(e, found))
        return true;
      if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s); unary && unary->isIncrementDecrementOp()) {
        e = unary->getSubExpr();
        continue;
      }
      if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s);
          binary && (binary->getOpcode() == clang::BO_Add || binary->getOpcode() == clang::BO_Sub)) {
        auto isInteger = [](const clang::Expr *x) {
          return x->getType()->isIntegerType() || x->getType()->isUnscopedEnumerationType();
        };
        if (binary->getLHS()->getType()->isPointerType() && isInteger(binary->getRHS())) {
          e = binary->getLHS();
          continue;
        }
        if (binary->getOpcode() == clang::BO_Add && binary->getRHS()->getType()->isPointerType() &&
            isInteger(binary->getLHS())) {
          e = binary->getRHS();
          continue;
        }
      }
      return false;
    }
    return false;
  }

  /// The binding of a value to a pointer or reference that lets static data be changed.
  bool checkBindings(clang::QualType target, const clang::Expr *value) {
    if (!value || target.isNull())
      return false;
    clang::QualType canonical = target.getCanonicalType();
    const clang::VarDecl *found = nullptr;
    if (const auto *pointer = canonical->getAs<clang::PointerType>()) {
      if (isConstPointee(pointer->getPointeeType()))
        return false;
      if (pointsToStaticData(value, found)) {
        report(value, "assigns to pointer-to-non-const the address of static variable", found);
        return true;
      }
      if (pointsToPossiblyNonLocal(value, fn_, *analyzer_.astContext)) {
        report(value, "assigns to pointer-to-non-const the address of possibly non-local memory", nullptr);
        return true;
      }
      return false;
    }
    if (const auto *reference = canonical->getAs<clang::ReferenceType>()) {
      if (!isConstPointee(reference->getPointeeType()) && findDesignatedVariable(value, found)) {
        report(value, "binds to reference-to-non-const of static variable", found);
        return true;
      }
    }
    return false;
  }

  bool checkArgumentBindings(const clang::CallExpr *call, const clang::FunctionDecl *callee) {
    if (!callee || call->isTypeDependent())
      return false;
    const auto *prototype = callee->getType()->getAs<clang::FunctionProtoType>();
    if (!prototype)
      return false;
    unsigned count = std::min(call->getNumArgs(), callee->getNumParams());
    bool impure = false;
    for (unsigned i = 0; i < count; ++i) {
      const clang::Expr *arg = call->getArg(i);
      if (const auto *defaulted = llvm::dyn_cast<clang::CXXDefaultArgExpr>(arg))
        arg = defaulted->getExpr();
      impure |= checkBindings(callee->getParamDecl(i)->getType(), arg);
    }
    return impure;
  }

  bool call(const clang::CallExpr *c) {
    const auto *callee = directCalleeOf(c);
    bool impure = analyzeCallee(callee);
    if (isKnownImpure(callee)) {
      impure = true;
      if (callee)
        report(c, "calls impure function", callee);
      else
        report(c, "calls a function through a function pointer", nullptr);
    }
    impure |= checkArgumentBindings(c, callee);
    return impure;
  }

  bool constructorCall(const clang::Stmt *c, const clang::CXXConstructorDecl *ctor) {
    if (!ctor || isTrivialSpecialMember(ctor))
      return false;
    bool impure = analyzeCallee(ctor);
    if (isKnownImpure(ctor)) {
      impure = true;
      report(c, "calls impure constructor for type", ctor);
    }
    return impure;
  }

  bool construct(const clang::CXXConstructExpr *c) {
    const clang::CXXConstructorDecl *ctor = c->getConstructor();
    const clang::CXXDestructorDecl *dtor = ctor ? ctor->getParent()->getDestructor() : nullptr;
    bool impure = constructorCall(c, ctor);
    if (dtor && !isTrivialSpecialMember(dtor) && isKnownImpure(dtor)) {
      impure = true;
      report(c, "will require call to impure destructor", dtor);
    }
    return impure;
  }

  bool memberCall(const clang::CXXMemberCallExpr *c) {
    const clang::CXXMethodDecl *m = c->getMethodDecl();
    bool impure = false;
    const clang::CXXMethodDecl *canonical = m->getCanonicalDecl();
    const clang::VarDecl *found = nullptr;
    const auto *prototype = m->getType()->getAs<clang::FunctionProtoType>();
    if (canonical->isVirtual() || canonical->isPureVirtual() || m->size_overridden_methods() > 0) {
      impure = true;
      report(c, "calls virtual function", m);
    } else if (isDesignatedPure(m)) {
      impure |= checkArgumentBindings(c, m);
    } else if (c->getImplicitObjectArgument() &&
               findDesignatedVariable(c->getImplicitObjectArgument()->IgnoreParenCasts(), found) &&
               !(prototype && prototype->getMethodQuals().hasConst())) {
      impure = true;
      report(c, "calls non-const member function of static data", m);
    } else {
      impure |= analyzeCallee(m);
      if (isKnownImpure(m)) {
        impure = true;
        report(c, "calls impure member function", m);
      }
    }
    return impure;
  }

  bool assignment(const clang::BinaryOperator *op) {
    if (!op->isAssignmentOp())
      return false;
    bool impure = false;
    const clang::Expr *lhs = op->getLHS()->IgnoreParenCasts();
    const clang::VarDecl *found = nullptr;
    if (findDesignatedVariable(lhs, found)) {
      impure = true;
      report(op, "assigns to static variable", found);
    }
    if (isVolatile(lhs->getType())) {
      impure = true;
      const clang::NamedDecl *culprit = found;
      if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(lhs))
        culprit = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      report(op, "modifies volatile data", culprit);
    }
    impure |= checkBindings(lhs->getType(), op->getRHS());
    // Writing the caller's objects through a pointer is no less an effect.
    impure |= isPossiblyNonLocalLvalue(lhs, fn_);
    return impure;
  }

  bool incDec(const clang::UnaryOperator *op) {
    bool impure = false;
    const clang::VarDecl *found = nullptr;
    if (op->isIncrementDecrementOp() && findDesignatedVariable(op->getSubExpr()->IgnoreParenCasts(), found)) {
      impure = true;
      report(op, "modifies static data", found);
    }
    if (op->isIncrementDecrementOp())
      impure |= isPossiblyNonLocalLvalue(op->getSubExpr(), fn_);
    return impure;
  }

  /// An atomic store, exchange or read-modify-write writes what its pointer designates, as
  /// an assignment through that pointer would.
  bool atomicWrite(const clang::AtomicExpr *e) {
    bool impure = false;
    for (const clang::Expr *written : atomicWrittenPointers(e)) {
      const clang::VarDecl *found = nullptr;
      if (pointsToStaticData(written, found)) {
        impure = true;
        report(e, "modifies static data", found);
      } else {
        impure |= pointsToPossiblyNonLocal(written, fn_, *analyzer_.astContext);
      }
    }
    return impure;
  }

  bool declaration(const clang::DeclStmt *s) {
    bool impure = false;
    for (const clang::Decl *d : s->decls()) {
      const auto *var = llvm::dyn_cast<clang::VarDecl>(d);
      if (!var)
        continue;
      const clang::CXXRecordDecl *closure = var->getType()->getAsCXXRecordDecl();
      if (closure && closure->isLambda()) {
        for (const clang::CXXMethodDecl *method : closure->methods())
          CheckFunctionCouldBePure(analyzer_, method);
      } else if (llvm::isa_and_nonnull<clang::CXXParenListInitExpr>(var->getInit())) {
        impure |= forEachParenInitializerPair(var->getInit(), [&](clang::QualType type, const clang::Expr *each) {
          return checkBindings(type, each);
        });
      } else {
        impure |= checkBindings(var->getType(), var->getInit());
      }
    }
    return impure;
  }

  /// Whether an exception thrown in the function may leave it: a throw is then impure.
  bool exceptionsMayLeave() const {
    clang::QualType type = fn_->getTypeSourceInfo() ? fn_->getTypeSourceInfo()->getType() : fn_->getType();
    if (const auto *prototype = type->getAs<clang::FunctionProtoType>()) {
      switch (prototype->getExceptionSpecType()) {
      case clang::EST_NoThrow:
      case clang::EST_BasicNoexcept:
      case clang::EST_NoexceptTrue:
      case clang::EST_Unevaluated:
      case clang::EST_Uninstantiated:
      case clang::EST_Unparsed:
        return false;
      default:
        break;
      }
    }
    return true;
  }

  /// A node's own verdict, reporting its impurities; `descend` is cleared where its
  /// children are not to be walked (an operation impure whatever its operands).
  bool visit(const clang::Stmt *c, bool &descend) {
    bool impure = false;
    if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(c);
        cast && cast->getCastKind() == clang::CK_LValueToRValue && isVolatile(cast->getSubExpr()->getType())) {
      impure = true;
      if (!llvm::isa<clang::DeclRefExpr>(ignoreParenImpCasts(cast->getSubExpr())))
        report(c, "accesses volatile data", nullptr);
    }
    switch (c->getStmtClass()) {
    case clang::Stmt::GCCAsmStmtClass:
    case clang::Stmt::MSAsmStmtClass:
      report(c, "contains assembly code", nullptr);
      descend = false;
      return true;
    case clang::Stmt::CXXMemberCallExprClass: {
      const auto *member = llvm::cast<clang::CXXMemberCallExpr>(c);
      if (!member->getMethodDecl()) { // a call through a pointer to member: nothing known
        descend = false;
        return false;
      }
      return memberCall(member);
    }
    case clang::Stmt::UnaryOperatorClass:
      return incDec(llvm::cast<clang::UnaryOperator>(c));
    case clang::Stmt::DeclStmtClass:
      return declaration(llvm::cast<clang::DeclStmt>(c));
    case clang::Stmt::AtomicExprClass:
      return atomicWrite(llvm::cast<clang::AtomicExpr>(c));
    case clang::Stmt::BinaryOperatorClass:
    case clang::Stmt::CompoundAssignOperatorClass:
      return assignment(llvm::cast<clang::BinaryOperator>(c));
    case clang::Stmt::DeclRefExprClass: {
      const auto *ref = llvm::cast<clang::DeclRefExpr>(c);
      if (isVolatile(ref->getType())) {
        impure = true;
        report(c, "references volatile data", ref->getDecl());
      }
      return impure;
    }
    case clang::Stmt::CallExprClass:
    case clang::Stmt::UserDefinedLiteralClass:
    case clang::Stmt::CXXOperatorCallExprClass:
    case clang::Stmt::CUDAKernelCallExprClass:
      return call(llvm::cast<clang::CallExpr>(c));
    case clang::Stmt::CXXConstructExprClass:
    case clang::Stmt::CXXTemporaryObjectExprClass:
      return construct(llvm::cast<clang::CXXConstructExpr>(c));
    case clang::Stmt::CXXInheritedCtorInitExprClass:
      // An inheriting constructor's body calls the base class constructor it inherits.
      return constructorCall(c, llvm::cast<clang::CXXInheritedCtorInitExpr>(c)->getConstructor());
    case clang::Stmt::CXXDeleteExprClass:
      report(c, "calls operator delete", nullptr);
      descend = false;
      return true;
    case clang::Stmt::CXXNewExprClass:
      report(c, "calls operator new", nullptr);
      descend = false;
      return true;
    case clang::Stmt::CXXThrowExprClass:
      if (currentContext().isOn(Flag::it) && exceptionsMayLeave()) {
        descend = false;
        return true;
      }
      break;
    default:
      break;
    }
    return impure;
  }

  LintASTAnalyzer &analyzer_;
  const clang::FunctionDecl *fn_;
  const bool stopAtImpurity_;
};

} // namespace

bool isKnownImpure(const clang::FunctionDecl *function) {
  if (!function)
    return true;
  const PurityState &state = purity(function);
  return isPurityKnown(state) && !isPure(state);
}

bool isDesignatedPure(const clang::FunctionDecl *function) {
  if (!function)
    return false;
  const PurityState &state = purity(function);
  return isPurityKnown(state) && isPure(state);
}

namespace {

void adviseMarkingPure(LintASTAnalyzer &analyzer, const clang::FunctionDecl *fn) {
  analyzer.diag(fn->getLocation(), fn, diag::function_could_be_pure) << fn;
}

} // namespace

void CheckFunctionCouldBePure(LintASTAnalyzer &analyzer, const clang::FunctionDecl *fn) {
  if (!fn)
    return;
  PurityState &state = purity(fn);
  if (isPurityInProgress(state) || isKnownImpure(fn) || isPurityVisited(state))
    return;
  markPurityInProgress(state);
  const FunctionSemantics *semantics = analyzer.semanticsOf(fn);
  bool pureSemantic = semantics && semantics->pure;
  if (pureSemantic)
    setPure(state, true);
  const clang::FunctionDecl *definition = nullptr;
  if (isTrivialSpecialMember(fn)) {
    if (!isDesignatedPure(fn))
      setPure(state, true);
  } else if (!fn->hasBody(definition) || !definition || !definition->getBody() ||
             definition->isWeak()) {
    // A weak definition is the default a strong one elsewhere replaces at link time (a
    // hook's empty body): what a call runs is not known, as for a function with no body.
    if (!isDesignatedPure(fn))
      setPure(state, false);
  } else {
    size_t index = purityFrames.size();
    purityFrames.push_back(PurityFrame{fn, index, {}});
    bool impure = PurityWalk(analyzer, fn).definition(definition);
    PurityFrame frame = std::move(purityFrames.back());
    purityFrames.pop_back();
    // Code the front end rejected gets no advice to mark it pure.
    bool rejected = analyzer.compilerInstance->getDiagnostics().hasUncompilableErrorOccurred();
    bool advise = !impure && !pureSemantic && !fn->isImplicit() && !fn->isMain() && !rejected;
    if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(fn); method && method->getParent()->isLambda())
      advise = false;
    if (!isDesignatedPure(fn))
      setPure(state, !impure);
    if (!impure && frame.lowest < index) {
      // Pure only if the function under way that it relied on is: decided with that one.
      PurityFrame &outer = purityFrames[index - 1];
      outer.lowest = std::min(outer.lowest, frame.lowest);
      outer.provisional.push_back({fn, advise});
      outer.provisional.insert(outer.provisional.end(), frame.provisional.begin(), frame.provisional.end());
    } else {
      if (advise)
        adviseMarkingPure(analyzer, fn);
      for (const auto &[waiting, waitingAdvice] : frame.provisional) {
        if (impure) {
          // Found pure on an assumption that failed (a pure semantic stays decisive).
          const FunctionSemantics *waitingSemantics = analyzer.semanticsOf(waiting);
          if (!(waitingSemantics && waitingSemantics->pure))
            setPure(purity(waiting), false);
        } else if (waitingAdvice) {
          adviseMarkingPure(analyzer, waiting);
        }
      }
    }
  }
  clearPurityInProgress(state);
}

void NotePurityAdviceSilence(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  adviceSilentInUnit = messagesShowNothingInUnit(*analyzer.sourceManager, {979});
}

void CheckPureSemanticFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *fn) {
  const FunctionSemantics *semantics = fn ? analyzer.semanticsOf(fn) : nullptr;
  if (semantics && semantics->pure)
    CheckFunctionCouldBePure(analyzer, fn);
}

} // namespace tarvex
