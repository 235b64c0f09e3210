// Could-be-const analysis: one candidate per variable, which loses "could be const" or
// "could point or refer to const" at the first use that may modify the variable or what
// it designates. Syntactic and module-local: a global another module writes can be named.
#include "ast/DeclUsageInfo.h"
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "contexts/QuietUnits.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/STLExtras.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace tarvex {

namespace {

struct ConstCandidate {
  bool couldBeConst = true;
  bool couldBePointerToConst = true;
  bool voidCastSeen = false;
  bool usedOutsideVoidCast = false;
  bool onlyVoidCastUse = false;
  bool cheapToPassByValue = false; // parameters: small and trivially copyable (-size c)
};

/// The candidates of the unit being walked on this thread, by canonical declaration. A
/// reference to one holds only until the next candidate is added.
thread_local llvm::DenseMap<const clang::VarDecl *, ConstCandidate> candidates;

/// The functions of the C unit being walked that it names other than as the callee of a
/// call: a handler stored or passed becomes a function pointer of the type it is given, so
/// its parameters keep the pointee types that type fixes (as an override keeps its base's).
thread_local llvm::DenseSet<const clang::FunctionDecl *> storedFunctions;

/// Which variables of the unit being walked may have a report the unit can issue somewhere:
/// the others get no candidate, since no report would read it.
struct KeptCandidates {
  /// Local variables of automatic storage (953, 954).
  bool locals = true;
  /// Every parameter (952; in C++ also 1746 and 1764, of class and reference types).
  bool parameters = true;
  /// Parameters of pointer type (818).
  bool pointerParameters = true;
};
thread_local constinit KeptCandidates keptCandidates;

/// The candidate of `v`, or null for a variable none of whose reports the unit can issue.
ConstCandidate *keptCandidateOf(const clang::VarDecl *v) {
  const KeptCandidates &kept = keptCandidates;
  if (llvm::isa<clang::ParmVarDecl>(v)) {
    if (!kept.parameters && !(kept.pointerParameters && v->getType().getCanonicalType()->isPointerType()))
      return nullptr;
  } else if (!kept.locals && v->hasLocalStorage()) {
    return nullptr;
  }
  return &candidates[v->getCanonicalDecl()];
}

/// A variable at level 0 (its object), 1 (its address) or 2 (an object reached through it).
struct TargetVariable {
  const clang::VarDecl *var = nullptr;
  int level = 0;
};

/// What an expression designates: a variable at a level, with alternatives from the other
/// branches of conditionals. Each alternative keeps the level its branch gave it, and a later
/// indirection or address changes every one of them as it changes the first (`*(c ? p : q)`
/// reaches through `q` as through `p`). The alternatives are listed flat, in the order a walk
/// of the branches marks them (a branch's own alternatives before it), so that a target is no
/// tree of vectors: most have none, and dropping one frees nothing.
struct UseTarget {
  const clang::VarDecl *var = nullptr;
  int level = 0;
  std::vector<TargetVariable> alternatives;
};

bool isConst(clang::QualType t) { return t.isConstQualified() || t.getCanonicalType().isConstQualified(); }

bool isPointerToNonConst(clang::QualType t) {
  clang::QualType c = t.getCanonicalType();
  return c->isPointerType() && !isConst(c->getPointeeType());
}

bool isReferenceToNonConst(clang::QualType t) {
  clang::QualType c = t.getCanonicalType();
  return c->isReferenceType() && !isConst(c->getPointeeType());
}

bool isNonConstGlvalue(const clang::Expr *e) { return e->isGLValue() && !isConst(e->getType()); }

UseTarget none() { return UseTarget(); }

/// Level change through an indirection: 1 → 0, 0 → 2, 2 → none (or 2 with `keepTwo`).
/// False for none.
bool indirectLevel(int &level, bool keepTwo) {
  if (level == 1)
    level = 0;
  else if (level == 0)
    level = 2;
  else if (!keepTwo)
    return false;
  return true;
}

/// Level change through taking the address: 0 → 1, 2 → 0, 1 → none. False for none.
bool addressLevel(int &level) {
  if (level == 1)
    return false;
  level = level == 0 ? 1 : 0;
  return true;
}

/// `change` applied to the levels of `t` and of each of its alternatives: an alternative it
/// leaves without a level is dropped, and so is the whole target when the first has none.
template <typename Change> UseTarget changeLevels(UseTarget t, Change change) {
  if (!t.var || !change(t.level))
    return none();
  llvm::erase_if(t.alternatives, [&](TargetVariable &a) { return !change(a.level); });
  return t;
}

UseTarget indirect(UseTarget t, bool keepTwo) {
  return changeLevels(std::move(t), [keepTwo](int &level) { return indirectLevel(level, keepTwo); });
}

UseTarget buildUseTarget(const clang::Expr *e) {
  if (!e)
    return none();
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    UseTarget t;
    t.var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
    return t;
  }
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    if (u->getOpcode() == clang::UO_AddrOf)
      return changeLevels(buildUseTarget(u->getSubExpr()), addressLevel);
    if (u->getOpcode() == clang::UO_Deref)
      return indirect(buildUseTarget(u->getSubExpr()), false);
    if (u->isIncrementDecrementOp() && u->getType()->isPointerType())
      return buildUseTarget(u->getSubExpr());
    return none();
  }
  if (const auto *p = llvm::dyn_cast<clang::ParenExpr>(e))
    return buildUseTarget(p->getSubExpr());
  // A statement expression's value is that of its last statement.
  if (const auto *se = llvm::dyn_cast<clang::StmtExpr>(e)) {
    const auto *last = llvm::dyn_cast_or_null<clang::ValueStmt>(se->getSubStmt()->getStmtExprResult());
    return last ? buildUseTarget(last->getExprStmt()) : none();
  }
  if (const auto *c = llvm::dyn_cast<clang::CastExpr>(e))
    return buildUseTarget(c->getSubExpr());
  if (const auto *m = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(e))
    return buildUseTarget(m->getSubExpr());
  if (const auto *m = llvm::dyn_cast<clang::MemberExpr>(e))
    return m->isArrow() ? indirect(buildUseTarget(m->getBase()), true) : buildUseTarget(m->getBase());
  if (const auto *s = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
    const clang::Expr *base = s->getLHS()->getType()->isIntegerType() ? s->getRHS() : s->getLHS();
    return indirect(buildUseTarget(base), true);
  }
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    if (!b->getType()->isPointerType())
      return none();
    // A comma yields its right operand; pointer arithmetic the pointer, on either side
    // (`i + p`); an assignment the object assigned to, or where that names no variable the
    // value assigned.
    if (b->isCommaOp())
      return buildUseTarget(b->getRHS());
    if (b->isAdditiveOp())
      return buildUseTarget(b->getLHS()->getType()->isPointerType() ? b->getLHS() : b->getRHS());
    UseTarget left = buildUseTarget(b->getLHS());
    return left.var ? left : buildUseTarget(b->getRHS());
  }
  if (const auto *c = llvm::dyn_cast<clang::AbstractConditionalOperator>(e)) {
    // `c ? a : b`, or `a ?: b`, whose first branch is the condition's value.
    const auto *binary = llvm::dyn_cast<clang::BinaryConditionalOperator>(c);
    UseTarget t = buildUseTarget(binary ? binary->getCommon() : c->getTrueExpr()), f = buildUseTarget(c->getFalseExpr());
    if (t.var && f.var) {
      // A chain of conditionals nests in their second branches: its alternatives move up
      // whole, one level at a time, instead of being copied at each.
      if (t.alternatives.empty())
        t.alternatives = std::move(f.alternatives);
      else
        t.alternatives.insert(t.alternatives.end(), f.alternatives.begin(), f.alternatives.end());
      t.alternatives.push_back({f.var, f.level});
      return t;
    }
    return t.var ? t : f;
  }
  return none();
}

/// `mark` for each alternative of `t` and then for `t` itself.
template <typename Mark> void forEachTargetVariable(const UseTarget &t, Mark mark) {
  for (const TargetVariable &alternative : t.alternatives)
    mark(alternative);
  mark(TargetVariable{t.var, t.level});
}

void markTargetModified(const UseTarget &target) {
  forEachTargetVariable(target, [](const TargetVariable &t) {
    ConstCandidate *c = t.var ? keptCandidateOf(t.var) : nullptr;
    if (!c)
      return;
    if (t.level == 0) {
      c->couldBeConst = false;
    } else if (t.level == 2) {
      c->couldBePointerToConst = false;
      if (!t.var->getType().getCanonicalType()->isPointerType())
        c->couldBeConst = false;
    }
  });
}

void markTargetEscaped(const UseTarget &target) {
  forEachTargetVariable(target, [](const TargetVariable &t) {
    ConstCandidate *c = t.var ? keptCandidateOf(t.var) : nullptr;
    if (!c)
      return;
    clang::QualType type = t.var->getType().getNonReferenceType().getCanonicalType();
    if (t.level == 0 && (type->isRecordType() ||
                         (t.var->getType()->isReferenceType() && type->isArrayType())))
      c->couldBeConst = false;
    if (t.level == 0 || t.level == 2)
      c->couldBePointerToConst = false;
    if (t.level == 1)
      c->couldBeConst = c->couldBePointerToConst = false;
  });
}

void markTargetDeleted(const UseTarget &target) {
  forEachTargetVariable(target, [](const TargetVariable &t) {
    if (!t.var || (!llvm::isa<clang::ParmVarDecl>(t.var) && !currentContext().isOn(Flag::dx)))
      return;
    if (t.level == 0)
      if (ConstCandidate *c = keptCandidateOf(t.var))
        c->couldBePointerToConst = false;
  });
}

void noteVariableInitializerUses(const clang::VarDecl *v) {
  const clang::Expr *init = v->getInit();
  if (!init)
    return;
  if (isReferenceToNonConst(v->getType()))
    markTargetModified(buildUseTarget(init));
  if (isPointerToNonConst(v->getType()))
    markTargetEscaped(buildUseTarget(init));
}

/// An argument passed where it may be modified: a non-const lvalue, or a pointer (or a
/// pointer to a const pointer) through which its object may be.
void noteArgument(const clang::Expr *arg) {
  if (isNonConstGlvalue(arg))
    markTargetModified(buildUseTarget(arg));
  clang::QualType type = arg->getType().getCanonicalType();
  if (isPointerToNonConst(type) ||
      (type->isPointerType() && isConst(type->getPointeeType()) &&
       isPointerToNonConst(type->getPointeeType().getUnqualifiedType())))
    markTargetEscaped(buildUseTarget(arg));
}

/// The explicit cast around `ref`, through parentheses and implicit casts, from the walk's
/// path of statements being traversed (innermost last; `ref` itself is last).
const clang::ExplicitCastExpr *enclosingExplicitCast(LintASTAnalyzer &analyzer) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  for (size_t i = path.size() - 1; i-- > 0;) {
    const clang::Stmt *s = path[i];
    if (const auto *cast = llvm::dyn_cast_or_null<clang::ExplicitCastExpr>(s))
      return cast;
    if (!llvm::isa_and_nonnull<clang::ImplicitCastExpr, clang::ParenExpr>(s))
      return nullptr;
  }
  return nullptr;
}

/// Whether an expression's uses cannot be told before its template is instantiated.
bool isDependentUse(const clang::Expr *e) { return e->isTypeDependent() || e->isValueDependent(); }

/// A parameter's first use outside a cast to void: it no longer has only such uses.
void noteParameterUse(LintASTAnalyzer &analyzer, const clang::ParmVarDecl *p) {
  ConstCandidate *c = keptCandidateOf(p);
  if (!c || c->usedOutsideVoidCast)
    return;
  const clang::ExplicitCastExpr *cast = enclosingExplicitCast(analyzer);
  if (cast && cast->getTypeAsWritten()->isVoidType())
    return;
  c->usedOutsideVoidCast = true;
  c->onlyVoidCastUse = false;
}

/// A function of a C unit named by `ref` (the last statement of the walk's path): stored
/// unless it is the callee of the call around it or its name or address is cast to void
/// (`(void)&f;`, which keeps a compiler from calling it unused). C++ is left out: a function
/// handed to a template takes the type it has.
void noteFunctionNamed(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *ref, const clang::FunctionDecl *f) {
  if (!keptCandidates.pointerParameters || analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  for (size_t i = path.size() - 1; i-- > 0;) {
    const clang::Stmt *s = path[i];
    const auto *unary = llvm::dyn_cast_or_null<clang::UnaryOperator>(s);
    if (llvm::isa_and_nonnull<clang::ImplicitCastExpr, clang::ParenExpr>(s) ||
        (unary && unary->getOpcode() == clang::UO_AddrOf))
      continue;
    const auto *call = llvm::dyn_cast_or_null<clang::CallExpr>(s);
    if (call && call->getCallee() && call->getCallee()->IgnoreParenImpCasts() == ref)
      return;
    const auto *cast = llvm::dyn_cast_or_null<clang::ExplicitCastExpr>(s);
    if (cast && cast->getTypeAsWritten()->isVoidType())
      return;
    break;
  }
  storedFunctions.insert(f->getCanonicalDecl());
}

/// A parameter cast to void: unless it is used otherwise, the cast is all its use.
void noteVoidCastOfParameter(const clang::ParmVarDecl *p) {
  ConstCandidate *c = keptCandidateOf(p);
  if (!c || c->voidCastSeen)
    return;
  c->voidCastSeen = true;
  const LintContext &context = currentContext();
  if (!c->usedOutsideVoidCast && !context.isOn(Flag::sm) && context.isOn(Flag::cv))
    c->onlyVoidCastUse = true;
}

/// The initializers of the variables a declaration statement declares.
void noteDeclarationUses(const clang::DeclStmt *declarations) {
  for (const clang::Decl *d : declarations->decls())
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d); v && !v->getType()->isDependentType())
      noteVariableInitializerUses(v);
}

// --- the report ----------------------------------------------------------------------

bool isVirtualMethod(const clang::FunctionDecl *f) {
  const auto *m = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(f);
  return m && (m->isVirtual() || m->isPureVirtual() || m->size_overridden_methods() > 0);
}

/// Whether a typedef in the sugar of `type` was declared inside a macro expansion.
bool hasMacroMadeTypedef(clang::QualType type) {
  while (!type.isNull()) {
    const auto *typedefType = type->getAs<clang::TypedefType>();
    if (!typedefType)
      return false;
    const clang::TypedefNameDecl *d = typedefType->getDecl();
    if (d->getBeginLoc().isMacroID())
      return true;
    type = d->getUnderlyingType();
  }
  return false;
}

bool isReferencedAnywhere(const clang::VarDecl *v) {
  const UnitUsage *unit = currentUnitUsage();
  if (!unit)
    return false;
  for (const clang::VarDecl *r : v->redecls())
    if (const DeclUsageInfo *info = unit->find(r); info && info->referenced)
      return true;
  return false;
}

struct ConstReport {
  int64_t serial;
  unsigned kind;
  const clang::VarDecl *var;
  const clang::FunctionDecl *function;
  unsigned diagID;
};

/// Whether the unit can issue a report's message anywhere, asked once per message of the
/// unit as its first report comes up.
class ShownMessages {
public:
  explicit ShownMessages(const clang::SourceManager &sm) : sm_(sm) {}
  bool mayShow(unsigned diagID) {
    auto known = llvm::find_if(silent_, [&](const auto &entry) { return entry.first == diagID; });
    if (known == silent_.end())
      known = silent_.insert(silent_.end(),
                             {diagID, messagesShowNothingInUnit(sm_, {messageNumberOf(diagID)})});
    return !known->second;
  }

private:
  const clang::SourceManager &sm_;
  llvm::SmallVector<std::pair<unsigned, bool>, 8> silent_;
};

/// The reports of candidate `v` of a C++ unit (`cxx`) or a C unit, which has no dependent
/// contexts.
void collectReports(const clang::VarDecl *v, const ConstCandidate &c, bool cxx, DeclSerials &serials,
                    ShownMessages &shown, std::vector<ConstReport> &out) {
  if (llvm::isa<clang::FieldDecl>(v) || (cxx && v->getDeclContext()->isDependentContext()) ||
      v != v->getFirstDecl() || !isReferencedAnywhere(v))
    return;
  clang::QualType type = v->getType();
  clang::QualType canonical = type.getCanonicalType();
  const bool typeConst = isConst(type);
  const bool pointer = canonical->isPointerType();
  const bool lvalueReference = canonical->isLValueReferenceType();
  const bool reference = canonical->isReferenceType();
  const bool array = canonical->isArrayType();
  const bool pointeeConst = (pointer || reference) && isConst(canonical->getPointeeType());
  const bool pointeeFunction = (pointer || reference) && canonical->getPointeeType()->isFunctionType();
  const bool macroTypedef = pointer && hasMacroMadeTypedef(type);
  const bool local = v->hasLocalStorage();
  const bool staticLocal = v->isStaticLocal();
  // Only what is neither a parameter nor a local (those have local storage) asks whether it
  // is a definition.
  const bool definition = !local && v->isThisDeclarationADefinition() != clang::VarDecl::DeclarationOnly;
  const auto *parameter = llvm::dyn_cast<clang::ParmVarDecl>(v);
  const clang::FunctionDecl *function =
      parameter ? llvm::dyn_cast<clang::FunctionDecl>(v->getDeclContext()) : nullptr;
  // The parameter types of a virtual method are those of the methods it overrides or that
  // override it; those of an explicit specialization are its template's
  // (`template <> bool parse<int>(const char *, Parser &, int *)`): no other type fits.
  const bool virtualMethod =
      isVirtualMethod(function) ||
      (function && function->getTemplateSpecializationKind() == clang::TSK_ExplicitSpecialization);
  const bool pointerCandidate =
      pointer && c.couldBePointerToConst && !pointeeFunction && !pointeeConst && !macroTypedef;
  // A report whose message the unit can issue nowhere is not made: at the default level
  // those of local variables and parameters that could be const are most of them.
  auto add = [&](unsigned kind, unsigned diagID) {
    if (shown.mayShow(diagID))
      out.push_back({serials.of(v), kind, v, function, diagID});
  };
  if (parameter && pointerCandidate && !c.onlyVoidCastUse && function && !virtualMethod &&
      !storedFunctions.contains(function->getCanonicalDecl()))
    add(1, diag::parameter_could_be_pointer_to_const);
  if (!parameter && definition && !local && !reference && c.couldBeConst && !typeConst && !array)
    add(2, diag::static_variable_could_be_const);
  if (!parameter && definition && !local && pointerCandidate)
    add(3, diag::static_variable_could_be_pointer_to_const);
  if (parameter && !c.onlyVoidCastUse && function && !reference && c.couldBeConst && !typeConst)
    add(4, diag::parameter_could_be_const);
  if (!parameter && (local || staticLocal) && !reference && !array && !typeConst && c.couldBeConst)
    add(5, diag::local_variable_could_be_const);
  if (!parameter && (local || staticLocal) && pointerCandidate)
    add(6, diag::local_variable_could_be_pointer_to_const);
  if (parameter && cxx && c.couldBeConst && !reference && !c.cheapToPassByValue && !typeConst &&
      canonical->isStructureOrClassType() && function && !virtualMethod && !c.onlyVoidCastUse &&
      !function->isExternC())
    add(7, diag::parameter_could_be_const_reference);
  if (parameter && c.couldBeConst && lvalueReference && !pointeeFunction && !pointeeConst &&
      !c.onlyVoidCastUse && function && !virtualMethod)
    add(8, diag::parameter_could_be_reference_to_const);
}

/// The MISRA interpretation "permit unmodified non-const incomplete array parameters".
constexpr int kIncompleteArrayParameters = 3;

} // namespace

void NoteKeptConstCandidates(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  const clang::SourceManager &sm = *analyzer.sourceManager;
  const auto mayShow = [&](std::initializer_list<unsigned> numbers) { return !messagesShowNothingInUnit(sm, numbers); };
  keptCandidates = {mayShow({953, 954}),
                    mayShow({952}) || (analyzer.astContext->getLangOpts().CPlusPlus && mayShow({1746, 1764})),
                    mayShow({818})};
}

void RecordConstCandidate(LintASTAnalyzer &, const clang::VarDecl *v) {
  const auto *p = llvm::dyn_cast<clang::ParmVarDecl>(v);
  if (!p) {
    keptCandidateOf(v);
    noteVariableInitializerUses(v);
    return;
  }
  ConstCandidate *kept = keptCandidateOf(p);
  if (!kept)
    return;
  ConstCandidate &c = *kept;
  const auto *f = llvm::dyn_cast<clang::FunctionDecl>(p->getDeclContext());
  if (f && f->getIdentifier() && f->getName() == "main")
    c.couldBeConst = c.couldBePointerToConst = false;
  // An unmodified `T p[]` may stay non-const where the MISRA C++ interpretation permits
  // it; the pointer to const it could be is still worth saying.
  const LintContext &context = currentContext();
  if (p->getType()->isPointerType() && p->getOriginalType()->isIncompleteArrayType() &&
      !context.isOn(Flag::sm) && context.misra.isOn(kIncompleteArrayParameters))
    c.couldBeConst = false;
  // A type smaller than the parameter-size threshold (bits) is as cheap passed by value.
  clang::QualType type = p->getType();
  const int32_t threshold = context.sizeThresholds.other;
  if (threshold != 0 && !type->isDependentType() && !type->isIncompleteType() &&
      p->getASTContext().getTypeSize(type) < uint64_t(threshold) && type.isTriviallyCopyableType(p->getASTContext()))
    c.cheapToPassByValue = true;
}

// The uses that may modify a variable or what it designates, each from the node class
// that makes it: the other nodes, most of them, reach none of these recorders.

void NoteConstUses(LintASTAnalyzer &, const clang::UnaryOperator *u) {
  if (!isDependentUse(u) && u->isIncrementDecrementOp())
    markTargetModified(buildUseTarget(u->getSubExpr()));
}

void NoteConstUses(LintASTAnalyzer &, const clang::BinaryOperator *b) {
  if (isDependentUse(b) || !b->isAssignmentOp())
    return;
  markTargetModified(buildUseTarget(b->getLHS()));
  if (isPointerToNonConst(b->getLHS()->getType()) && b->getRHS()->getType().getCanonicalType()->isPointerType())
    markTargetEscaped(buildUseTarget(b->getRHS()));
}

void NoteConstUses(LintASTAnalyzer &, const clang::CallExpr *call) {
  if (isDependentUse(call))
    return;
  for (const clang::Expr *arg : call->arguments())
    noteArgument(arg);
  if (const auto *member = llvm::dyn_cast<clang::CXXMemberCallExpr>(call)) {
    // Through a pointer to member, the type the pointer gives says whether it is const.
    const clang::FunctionProtoType *proto = calledMethodPrototype(member);
    if (proto && !proto->isConst()) {
      const clang::Expr *object = member->getImplicitObjectArgument();
      UseTarget t = buildUseTarget(object);
      if (object && object->getType()->isPointerType() && t.var && t.level == 0)
        t.level = 2;
      markTargetModified(t);
    }
  }
}

void NoteConstUses(LintASTAnalyzer &, const clang::CXXConstructExpr *construct) {
  if (isDependentUse(construct))
    return;
  for (const clang::Expr *arg : construct->arguments())
    noteArgument(arg);
}

void NoteConstUses(LintASTAnalyzer &, const clang::InitListExpr *list) {
  if (isDependentUse(list))
    return;
  for (const clang::Expr *init : list->inits())
    if (init)
      noteArgument(init);
}

void NoteConstUses(LintASTAnalyzer &, const clang::CXXNewExpr *n) {
  if (isDependentUse(n))
    return;
  for (const clang::Expr *arg : n->placement_arguments())
    if (isPointerToNonConst(arg->getType()))
      markTargetEscaped(buildUseTarget(arg));
}

void NoteConstUses(LintASTAnalyzer &, const clang::CXXDeleteExpr *d) {
  if (!isDependentUse(d) && isPointerToNonConst(d->getArgument()->getType()))
    markTargetDeleted(buildUseTarget(d->getArgument()));
}

void NoteConstUses(LintASTAnalyzer &, const clang::AtomicExpr *atomic) {
  if (isDependentUse(atomic))
    return;
  for (const clang::Stmt *child : atomic->children()) {
    const auto *sub = llvm::dyn_cast_or_null<clang::Expr>(child);
    if (!sub || !isPointerToNonConst(sub->getType()))
      continue;
    UseTarget t = buildUseTarget(sub);
    if (t.var && t.level == 1) {
      t.level = 0;
      markTargetModified(t);
    } else {
      markTargetEscaped(t);
    }
  }
}

// An `asm` statement writes each of its outputs ("=r"(x), "+r"(x), "=m"(*p)) as an
// assignment to it would.
void NoteConstUses(LintASTAnalyzer &, const clang::GCCAsmStmt *s) {
  for (unsigned i = 0; i < s->getNumOutputs(); ++i)
    if (const clang::Expr *output = s->getOutputExpr(i); !isDependentUse(output))
      markTargetModified(buildUseTarget(output));
}

// `va_arg(ap, T)` advances the argument list it is given, as a call that takes it by
// address (a `va_list` of array type) or by reference.
void NoteConstUses(LintASTAnalyzer &, const clang::VAArgExpr *e) {
  if (!isDependentUse(e))
    noteArgument(e->getSubExpr());
}

void NoteConstUses(LintASTAnalyzer &, const clang::ExplicitCastExpr *cast) {
  if (isDependentUse(cast) || !cast->getTypeAsWritten()->isVoidType())
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(cast->getSubExpr()));
  if (const auto *p = ref ? llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()) : nullptr)
    noteVoidCastOfParameter(p);
}

void NoteConstUses(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *ref) {
  if (isDependentUse(ref))
    return;
  if (const auto *p = llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()))
    noteParameterUse(analyzer, p);
  else if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(ref->getDecl()))
    noteFunctionNamed(analyzer, ref, f);
}

void NoteConstUses(LintASTAnalyzer &, const clang::ReturnStmt *r) {
  const clang::Expr *value = r->getRetValue();
  if (!value)
    return;
  if (isNonConstGlvalue(value))
    markTargetModified(buildUseTarget(value));
  if (isPointerToNonConst(value->getType()))
    markTargetEscaped(buildUseTarget(value));
}

void NoteConstUses(LintASTAnalyzer &, const clang::DeclStmt *declarations) {
  noteDeclarationUses(declarations);
}

void NoteConstUses(LintASTAnalyzer &, const clang::CXXForRangeStmt *range) {
  if (const clang::DeclStmt *declarations = range->getLoopVarStmt())
    noteDeclarationUses(declarations);
  // A loop variable that is a reference to non-const refers to the range's elements, which
  // the loop may then modify (`for (int &x : *v) x = 0;`); by value or by reference to const
  // it only reads them.
  const clang::VarDecl *element = range->getLoopVariable();
  const clang::Expr *elements = range->getRangeInit();
  if (element && elements && !isDependentUse(elements) && isReferenceToNonConst(element->getType()))
    markTargetModified(buildUseTarget(elements));
}

void NoteConstructorInitializerUses(LintASTAnalyzer &, const clang::CXXConstructorDecl *ctor) {
  for (const clang::CXXCtorInitializer *init : ctor->inits()) {
    const clang::FieldDecl *field = init->getMember();
    if (!field || !init->getInit())
      continue;
    if (isReferenceToNonConst(field->getType()))
      markTargetModified(buildUseTarget(init->getInit()));
    if (isPointerToNonConst(field->getType()))
      markTargetEscaped(buildUseTarget(init->getInit()));
  }
}

void reportConstCandidates(LintASTAnalyzer &analyzer) {
  std::vector<ConstReport> reports;
  ShownMessages shown(*analyzer.sourceManager);
  const bool cxx = analyzer.astContext->getLangOpts().CPlusPlus;
  for (const auto &[v, c] : candidates)
    collectReports(v, c, cxx, analyzer.declSerials, shown, reports);
  candidates.clear();
  storedFunctions.clear();
  std::sort(reports.begin(), reports.end(), [](const ConstReport &a, const ConstReport &b) {
    return a.serial != b.serial ? a.serial < b.serial : a.kind < b.kind;
  });
  for (const ConstReport &r : reports) {
    LintDiagBuilder builder = analyzer.diagAtLocation(r.var->getLocation(), r.diagID);
    builder << static_cast<const clang::NamedDecl *>(r.var);
    if (r.function)
      builder << static_cast<const clang::NamedDecl *>(r.function);
  }
}

} // namespace tarvex
