#include "checks/program/UsageRecording.h"

#include "ast/AncestorSearch.h"
#include "ast/DeclUsageInfo.h"
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "core/InternalError.h"
#include "contexts/LintContextManager.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"
#include "clang/AST/TypeLoc.h"

namespace tarvex {

namespace {

void setReadAndReferenced(const clang::Decl *d) {
  DeclUsageInfo &info = usageInfo(d);
  info.accessed = 1;
  info.referenced = 1;
}

const clang::Expr *strip(const clang::Expr *e) {
  const clang::Expr *q = ignoreParenImpCasts(e);
  TRVX_CHECK(q);
  return q;
}

/// A conversion that reads its operand's value or discards it: it marks the operand read.
bool readsOperand(const clang::CastExpr *cast) {
  return cast->getCastKind() == clang::CK_LValueToRValue || cast->getCastKind() == clang::CK_ToVoid;
}

bool isFunctionKind(const clang::Decl *d) { return llvm::isa<clang::FunctionDecl>(d); }

/// A conversion that reads the value of the name it applies to, without parentheses or
/// other conversions between: the name's own recorder marks that read (it has the record at
/// hand), the conversion's recorder leaves it.
bool readsName(const clang::CastExpr *cast) {
  return cast->getCastKind() == clang::CK_LValueToRValue && llvm::isa<clang::DeclRefExpr>(cast->getSubExpr());
}

/// A reference that names the function a call calls: the call marks the function, the
/// reference itself is no read. A variable called through (a function pointer) is read.
bool isCalledFunction(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *ref) {
  return isFunctionKind(ref->getDecl()) && analyzer.isCurrentCallee(ref);
}

/// A pointer to a type that is not const (neither locally nor canonically).
bool isPointerToNonConst(clang::QualType type) {
  const auto *pointer = type.getCanonicalType()->getAs<clang::PointerType>();
  return pointer && !pointer->getPointeeType().isConstQualified();
}

/// Whether what `p` points to (an array decay or an address taken, the node being walked)
/// may be written through: the pointer reaches a call, a construction, an initializer
/// list, an assignment or a pointer variable to non-const, through parentheses and through
/// casts and operators that keep it a pointer to non-const. A node off the walk's path
/// counts as written through.
bool mayBeWrittenThrough(const LintASTAnalyzer &analyzer, const clang::Expr *p) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  if (path.empty() || path.back() != p)
    return true;
  size_t declaration = analyzer.declarationPath.size();
  for (size_t i = path.size() - 1; i-- > 0;) {
    const clang::Stmt *parent = path[i];
    if (!parent) {
      // The pointer initializes the declaration that holds it.
      const auto *v = declaration ? llvm::dyn_cast<clang::VarDecl>(analyzer.declarationPath[declaration - 1])
                                  : nullptr;
      return v && isPointerToNonConst(v->getType());
    }
    if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(parent)) {
      if (!isPointerToNonConst(cast->getType()))
        return false;
      continue;
    }
    if (llvm::isa<clang::CallExpr, clang::CXXConstructExpr, clang::InitListExpr>(parent))
      return true;
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(parent)) {
      if (binary->getOpcode() == clang::BO_Assign)
        return true;
      if (!isPointerToNonConst(binary->getType()))
        return false;
      continue;
    }
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(parent)) {
      if (!isPointerToNonConst(unary->getType()))
        return false;
      continue;
    }
    if (llvm::isa<clang::ParenExpr>(parent))
      continue;
    return false;
  }
  return false;
}

/// The plain variables (no storage class or `extern`, no initializer on any declaration)
/// that the children of `init` name, by first declaration.
void collectInitializerReferences(const clang::Stmt *init, std::set<const clang::Decl *> &found) {
  llvm::SmallVector<const clang::Stmt *, 16> pending;
  // One pass over each node's children: the tables of constants that initializers hold are
  // mostly literals, which have none.
  const auto queueChildren = [&pending](const clang::Stmt *s) {
    for (const clang::Stmt *child : s->children())
      if (child)
        pending.push_back(child);
  };
  queueChildren(init);
  while (!pending.empty()) {
    const clang::Stmt *s = pending.pop_back_val();
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s)) {
      const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      if (v && v->getKind() == clang::Decl::Var &&
          (v->getStorageClass() == clang::SC_None || v->getStorageClass() == clang::SC_Extern) &&
          !v->getAnyInitializer())
        found.insert(v->getFirstDecl());
      continue; // a name has no children
    }
    if (llvm::isa<clang::IntegerLiteral, clang::CharacterLiteral, clang::FloatingLiteral, clang::StringLiteral>(s))
      continue;
    queueChildren(s);
  }
}


} // namespace

// Marks `d`, whose record is `info`, read and referenced, and the pattern it was
// instantiated from.
static void markAccessed(const LintASTAnalyzer &analyzer, const clang::Decl *d, DeclUsageInfo &info) {
  info.accessed = 1;
  info.referenced = 1;
  // (Asked for nearly every name read: a C unit, which has no templates, does not call.)
  if (!analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  if (const clang::Decl *pattern = instantiatedFrom(*analyzer.astContext, d))
    setReadAndReferenced(pattern);
}

void markDeclarationAccessed(const LintASTAnalyzer &analyzer, const clang::Decl *d) {
  markAccessed(analyzer, d, usageInfo(d));
}

// The read of what the name `ref` refers to (not of a function a call calls through it):
// an enumerator's or enumeration variable's type is used as well. `info` is the record of
// the declaration when the caller has it.
static void markNameRead(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *ref, bool called,
                         DeclUsageInfo *info) {
  if (!called)
    markAccessed(analyzer, ref->getDecl(), info ? *info : usageInfo(ref->getDecl()));
  if (ref->getType().getCanonicalType()->isEnumeralType())
    if (const clang::TagDecl *tag = getUnderlyingRecordDecl(ref->getType()))
      setReadAndReferenced(tag);
}

const clang::TagDecl *getUnderlyingRecordDecl(clang::QualType type) {
  if (type.isNull())
    return nullptr;
  for (;;) {
    if (const clang::ArrayType *array = type->getAsArrayTypeUnsafe())
      type = array->getElementType();
    else if (type->isPointerType() || type->isReferenceType())
      type = type->getPointeeType();
    else
      break;
  }
  if (type->getAs<clang::TypedefType>())
    return nullptr;
  const clang::TagDecl *tag = type->getAsTagDecl();
  if (!tag)
    return nullptr;
  if (const clang::TagDecl *definition = tag->getDefinition())
    return definition;
  return tag;
}

void markRecordTypeUsed(const clang::TagDecl *d) {
  if (!d || d->getName().empty())
    return;
  DeclUsageInfo &info = usageInfo(d->getCanonicalDecl());
  info.usedAsType = 1;
  info.referenced = 1;
}

void markExpressionAccessed(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  while (e) {
    const clang::Expr *q = strip(e);
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(q)) {
      if (u->isIncrementDecrementOp()) {
        markExpressionAccessed(analyzer, u->getSubExpr());
        return;
      }
      if (u->getOpcode() == clang::UO_Deref) {
        e = u->getSubExpr();
        continue;
      }
      return;
    }
    if (const auto *m = llvm::dyn_cast<clang::MemberExpr>(q)) {
      markExpressionAccessed(analyzer, m->getBase());
      setReadAndReferenced(m->getMemberDecl());
      return;
    }
    if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(q)) {
      if (list->isSemanticForm()) {
        list = list->getSyntacticForm();
        if (!list)
          return;
      }
      // A designated element is the value after its designators: a structure copied into
      // a member (`.id = id`) has no conversion of its own in the list as written.
      for (const clang::Expr *init : list->inits()) {
        if (const auto *designated = llvm::dyn_cast<clang::DesignatedInitExpr>(init))
          init = designated->getInit();
        markExpressionAccessed(analyzer, init);
      }
      return;
    }
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(q)) {
      markNameRead(analyzer, ref, isCalledFunction(analyzer, ref), nullptr);
      return;
    }
    if (const auto *rewritten = llvm::dyn_cast<clang::CXXRewrittenBinaryOperator>(q)) {
      clang::CXXRewrittenBinaryOperator::DecomposedForm form = rewritten->getDecomposedForm();
      markExpressionAccessed(analyzer, form.LHS);
      markExpressionAccessed(analyzer, form.RHS);
      return;
    }
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(q)) {
      if (b->getOpcode() == clang::BO_Assign)
        return;
      if (b->isCompoundAssignmentOp()) {
        e = b->getLHS();
        continue;
      }
      markExpressionAccessed(analyzer, b->getLHS());
      e = b->getRHS();
      continue;
    }
    if (const auto *c = llvm::dyn_cast<clang::AbstractConditionalOperator>(q)) {
      if (const clang::Expr *t = c->getTrueExpr())
        markExpressionAccessed(analyzer, t);
      e = c->getFalseExpr();
      continue;
    }
    return;
  }
}

void markExpressionUsed(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  while (e) {
    if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(e)) {
      if (llvm::isa<clang::ExplicitCastExpr>(cast))
        markExpressionAccessed(analyzer, cast->getSubExpr());
      if (readsOperand(cast)) {
        markExpressionAccessed(analyzer, cast->getSubExpr());
        return;
      }
    }
    const clang::Expr *q = strip(e);
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(q)) {
      if (u->getOpcode() == clang::UO_AddrOf) {
        markExpressionAccessed(analyzer, u->getSubExpr());
      } else if (u->isIncrementDecrementOp()) {
        if (hasCompoundStatementParent(analyzer, q) || isInsideSizeof(analyzer, q) ||
            isInsideDecltype(analyzer, q) || isInsideTypeid(analyzer, q))
          return;
        markExpressionAccessed(analyzer, u->getSubExpr());
      }
      return;
    }
    if (const auto *opaque = llvm::dyn_cast<clang::OpaqueValueExpr>(q)) {
      e = opaque->getSourceExpr();
      continue;
    }
    if (llvm::isa<clang::MemberExpr, clang::InitListExpr, clang::DeclRefExpr,
                  clang::CXXRewrittenBinaryOperator>(q)) {
      markExpressionAccessed(analyzer, q);
      return;
    }
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(q)) {
      recordCallUsage(analyzer, call);
      return;
    }
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(q)) {
      clang::BinaryOperatorKind op = b->getOpcode();
      if (op == clang::BO_PtrMemD || op == clang::BO_PtrMemI) {
        markExpressionAccessed(analyzer, b->getLHS());
      } else if (op > clang::BO_LOr) {
        markExpressionAccessed(analyzer, b->getRHS());
        // The value of a compound assignment is its target's, computed from the old one:
        // used, like an increment's, it reads the target (`return i += 5;`).
        if (b->isCompoundAssignmentOp() && !hasCompoundStatementParent(analyzer, q) && !isInsideSizeof(analyzer, q) &&
            !isInsideDecltype(analyzer, q) && !isInsideTypeid(analyzer, q))
          markExpressionAccessed(analyzer, b->getLHS());
      }
      return;
    }
    if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(q)) {
      markExpressionAccessed(analyzer, subscript->getLHS());
      markExpressionAccessed(analyzer, subscript->getRHS());
      return;
    }
    if (const auto *loop = llvm::dyn_cast<clang::ArrayInitLoopExpr>(q)) {
      e = loop->getCommonExpr();
      continue;
    }
    if (const auto *c = llvm::dyn_cast<clang::ConditionalOperator>(q)) {
      if (const clang::Expr *t = c->getTrueExpr())
        markExpressionAccessed(analyzer, t);
      if (const clang::Expr *f = c->getFalseExpr())
        markExpressionAccessed(analyzer, f);
      return;
    }
    return;
  }
}

void markAssigned(const clang::Expr *e) {
  while (e) {
    const clang::Expr *q = strip(e);
    if (const auto *m = llvm::dyn_cast<clang::MemberExpr>(q)) {
      e = m->getBase();
    } else if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(q)) {
      e = subscript->getLHS();
    } else {
      if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(q))
        usageInfo(ref->getDecl()).givenValue = 1;
      return;
    }
  }
}

void recordCallUsage(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  // The declaration the callee expression names (the call expression itself names none).
  if (const clang::Decl *callee = calleeDeclOf(call))
    if (isFunctionKind(callee))
      usageInfo(callee).referenced = 1;
  if (const auto *member = llvm::dyn_cast<clang::CXXMemberCallExpr>(call))
    markExpressionUsed(analyzer, member->getImplicitObjectArgument());
  unsigned first = 0;
  if (const auto *op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(call))
    if (op->getOperator() == clang::OO_Equal && call->getNumArgs() > 0) {
      markAssigned(call->getArg(0));
      first = 1;
    }
  for (unsigned i = first; i < call->getNumArgs(); ++i)
    markExpressionUsed(analyzer, call->getArg(i));
}

// Remembers the function the walk is in as one that refers to the declaration; a second
// function, or a reference outside every function, makes it "several".
static void noteReferencingFunction(LintASTAnalyzer &analyzer, DeclUsageInfo &info) {
  if (const clang::FunctionDecl *f = analyzer.currentFunction()) {
    const clang::Decl *canonical = f->getCanonicalDecl();
    if (!info.referencingFunction)
      info.referencingFunction = canonical;
    else if (info.referencingFunction != canonical)
      info.referencedFromSeveralFunctions = 1;
  } else {
    info.referencedFromSeveralFunctions = 1;
  }
}

// Whether `d`, whose record is `info`, is visible outside the unit: the front end settles
// the answer once the unit is parsed, so each declaration asks it once.
static bool isExternallyVisible(DeclUsageInfo &info, const clang::ValueDecl *d) {
  if (!info.externalVisibility)
    info.externalVisibility = d->isExternallyVisible() ? 1 : 2;
  return info.externalVisibility == 1;
}

// --- recorders of the walk -------------------------------------------------------------

namespace {
// A template's expression that depends on its parameters converts none of its operands
// (`t * limit`, `return {limit, t}`): the conversion that reads a variable named there is
// made in each instantiation, which the walk does not visit. The name counts as read
// unless it is assigned or its address taken.
bool readInDependentExpression(const clang::Stmt *parent, const clang::DeclRefExpr *ref) {
  const auto *e = llvm::dyn_cast_or_null<clang::Expr>(parent);
  if (!e || !(e->isTypeDependent() || e->isValueDependent()) || !llvm::isa<clang::VarDecl>(ref->getDecl()))
    return false;
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
    return !(binary->getOpcode() == clang::BO_Assign && binary->getLHS() == ref);
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e))
    return unary->getOpcode() != clang::UO_AddrOf;
  return true;
}

// A template argument written as an expression reads the names in it (`f<kStep>(x)`,
// `obj.g<kStep>()`): the specialization keeps only its value.
void markTemplateArgumentsAccessed(LintASTAnalyzer &analyzer,
                                   llvm::ArrayRef<clang::TemplateArgumentLoc> arguments) {
  for (const clang::TemplateArgumentLoc &arg : arguments)
    if (arg.getArgument().getKind() == clang::TemplateArgument::Expression)
      markExpressionAccessed(analyzer, arg.getArgument().getAsExpr());
}
} // namespace

void RecordDeclRefUsage(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *ref) {
  const clang::ValueDecl *d = ref->getDecl();
  // A static data member or a variable template's specialization named inside an
  // instantiation (the arguments an instantiated variable template was named with,
  // `is_same_v<bool, decltype(Range<E>::flags)>` in a class template's base): the
  // instantiated bodies that read it are not walked, so the front end's mark stands for
  // every use of it there (the module's record counts it read).
  if (!analyzer.instantiationStack.empty())
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d); v && isNamedThroughInstantiations(v))
      return;
  DeclUsageInfo &info = usageInfo(d);
  const bool called = isCalledFunction(analyzer, ref);
  if (!called)
    info.referenced = 1;
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  if (path.size() >= 2 && path.back() == ref) {
    const clang::Stmt *parent = path[path.size() - 2];
    const auto *cast = llvm::dyn_cast_or_null<clang::CastExpr>(parent);
    if ((cast && readsName(cast)) || readInDependentExpression(parent, ref))
      markNameRead(analyzer, ref, called, &info);
  }
  // A name of a structured binding refers to, and reads, the object it decomposes.
  if (const auto *binding = llvm::dyn_cast<clang::BindingDecl>(d))
    if (const clang::ValueDecl *whole = binding->getDecomposedDecl()) {
      DeclUsageInfo &wholeInfo = usageInfo(whole);
      wholeInfo.referenced = 1;
      wholeInfo.accessed = 1;
      noteReferencingFunction(analyzer, wholeInfo);
    }
  markTemplateArgumentsAccessed(analyzer, ref->template_arguments());
  bool variable = llvm::isa<clang::VarDecl>(d);
  if (variable)
    info.referencedByName = 1;
  noteReferencingFunction(analyzer, info);
  if (!variable || info.externalValueRead || !isExternallyVisible(info, d))
    return;
  clang::QualType type = d->getType();
  if (const clang::ArrayType *array = analyzer.astContext->getAsArrayType(type))
    type = array->getElementType();
  if (const clang::CXXRecordDecl *record = type->getAsCXXRecordDecl())
    if (!record->isCLike())
      return;
  if (isInsideSizeof(analyzer, ref) || isInsideDecltype(analyzer, ref) ||
      isInsideTypeid(analyzer, ref))
    return;
  info.externalValueRead = 1;
}

void RecordMemberTemplateArgumentUsage(LintASTAnalyzer &analyzer, const clang::MemberExpr *m) {
  markTemplateArgumentsAccessed(analyzer, m->template_arguments());
}

void RecordBinaryOperatorUsage(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  markExpressionUsed(analyzer, op);
}

void RecordAssignmentUsage(LintASTAnalyzer &, const clang::BinaryOperator *op) {
  if (op->getOpcode() == clang::BO_Assign)
    markAssigned(op->getLHS());
}

void RecordReturnValueUsage(LintASTAnalyzer &analyzer, const clang::ReturnStmt *ret) {
  markExpressionUsed(analyzer, ret->getRetValue());
}

void RecordUnaryOperatorUsage(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  markExpressionUsed(analyzer, op);
}

void RecordSubscriptUsage(LintASTAnalyzer &analyzer, const clang::ArraySubscriptExpr *e) {
  markExpressionUsed(analyzer, e);
}

namespace {

/// Whether the marks of the implicit conversion `outer` are the marks its operand, a cast
/// the walk visits next, makes anyway. `outer` marks what remains under its implicit casts
/// and parentheses: below an explicit cast that is the cast, which marks nothing; below
/// another implicit conversion that neither reads nor discards its operand it is what that
/// conversion marks; below a read of a name or a member it is the same read.
bool marksAsOperandCast(const clang::ImplicitCastExpr *outer) {
  const auto *inner = llvm::dyn_cast<clang::CastExpr>(outer->getSubExpr());
  if (!inner || readsOperand(outer))
    return false;
  if (!llvm::isa<clang::ImplicitCastExpr>(inner) || !readsOperand(inner))
    return true;
  return llvm::isa<clang::DeclRefExpr, clang::MemberExpr>(inner->getSubExpr());
}

} // namespace

void RecordCastUsage(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (readsName(cast))
    return;
  if (const auto *implicit = llvm::dyn_cast<clang::ImplicitCastExpr>(cast))
    if (marksAsOperandCast(implicit))
      return;
  markExpressionUsed(analyzer, cast);
}

void RecordCastTypeUsage(LintASTAnalyzer &, const clang::ExplicitCastExpr *cast) {
  markRecordTypeUsed(getUnderlyingRecordDecl(cast->getType()));
}

void RecordCallUsage(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  recordCallUsage(analyzer, call);
}

void RecordConstructionUsage(LintASTAnalyzer &analyzer, const clang::CXXConstructExpr *e) {
  if (const clang::CXXConstructorDecl *ctor = e->getConstructor()) {
    usageInfo(ctor).referenced = 1;
    usageInfo(ctor->getParent()).referenced = 1;
  }
  for (const clang::Expr *arg : e->arguments())
    if (arg->isLValue())
      markExpressionAccessed(analyzer, arg);
}

void RecordLambdaCaptureUsage(LintASTAnalyzer &analyzer, const clang::LambdaExpr *lambda) {
  for (const clang::LambdaCapture &capture : lambda->captures()) {
    if (capture.getCaptureKind() != clang::LCK_ByRef || !capture.capturesVariable())
      continue;
    if (const auto *d = llvm::dyn_cast<clang::ValueDecl>(capture.getCapturedVar()))
      markDeclarationAccessed(analyzer, d);
  }
}

void RecordMemberInitializerUsage(LintASTAnalyzer &analyzer,
                                  const clang::CXXConstructorDecl *ctor) {
  for (const clang::CXXCtorInitializer *init : ctor->inits())
    if (const clang::Expr *e = init->getInit())
      markExpressionAccessed(analyzer, e);
}

void RecordStdExceptionClass(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (analyzer.stdExceptionClass || !c->getIdentifier() || c->getName() != "exception")
    return;
  if (c->getDeclContext()->isStdNamespace())
    analyzer.stdExceptionClass = c;
}

void RecordClassBaseUsage(LintASTAnalyzer &, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition())
    return;
  for (const clang::CXXBaseSpecifier &base : c->bases())
    if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl())
      usageInfo(b).usedAsBase = 1;
  for (const clang::Decl *member : c->decls()) {
    const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(member);
    if (!method || method->isImplicit())
      continue;
    if (method->getCanonicalDecl()->isVirtual() && method->size_overridden_methods() == 0) {
      usageInfo(c).introducesVirtual = 1;
      return;
    }
  }
}

void RecordVariableInitialized(LintASTAnalyzer &, const clang::VarDecl *v) {
  const clang::VarDecl *withInit = nullptr;
  const clang::Expr *init = v->getAnyInitializer(withInit);
  uint8_t given = 0;
  if (init) {
    given = 1;
    const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(init);
    if (construct && !llvm::isa<clang::CXXTemporaryObjectExpr>(construct) &&
        !construct->isListInitialization()) {
      const clang::CXXConstructorDecl *ctor = construct->getConstructor();
      bool defaultConstruction =
          ctor && ctor->getMinRequiredArguments() == 0 &&
          (construct->getNumArgs() == 0 || llvm::isa<clang::CXXDefaultArgExpr>(construct->getArg(0)));
      if (defaultConstruction)
        given = currentContext().flag(Flag::de) >= 1 &&
                !ctor->isImplicit();
    }
  }
  usageInfo(v).givenValue = given;
}

void RecordArrayDecayUsage(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (cast->getCastKind() != clang::CK_ArrayToPointerDecay)
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(cast->getSubExpr()->IgnoreParens());
  if (ref && mayBeWrittenThrough(analyzer, cast))
    usageInfo(ref->getDecl()).givenValue = 1;
}

void RecordAddressTakenUsage(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (op->getOpcode() != clang::UO_AddrOf)
    return;
  const clang::Expr *x = ignoreParenImpCasts(op->getSubExpr());
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(x))
    x = member->getBase();
  else if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(x))
    x = subscript->getBase();
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(x));
  if (ref && mayBeWrittenThrough(analyzer, op))
    usageInfo(ref->getDecl()).givenValue = 1;
}

// The two initializer recorders keep facts that only the records of entities seen from
// other modules carry on, so locals are left out.
void RecordNonConstantInitializer(LintASTAnalyzer &, const clang::VarDecl *v) {
  if (!v->isFileVarDecl() || v->getType()->isDependentType())
    return;
  if (v->getStorageClass() != clang::SC_None && v->getStorageClass() != clang::SC_Extern)
    return;
  const clang::Expr *init = v->getInit();
  if (!init || init->isTypeDependent() || init->isValueDependent())
    return;
  if (init->isConstantInitializer(v->getASTContext(), v->getType()->isReferenceType()))
    return;
  usageInfo(v->getCanonicalDecl()).nonConstantInitializer = 1;
}

void RecordInitializerReferences(LintASTAnalyzer &, const clang::VarDecl *v) {
  const clang::Expr *init = v->getInit();
  if (!init || !v->isFileVarDecl())
    return;
  std::set<const clang::Decl *> found;
  collectInitializerReferences(init, found);
  const UnitUsage *unit = currentUnitUsage();
  if (found.empty() && (!unit || !unit->find(v->getCanonicalDecl())))
    return; // nothing to replace
  usageInfo(v->getCanonicalDecl()).initializerReferences.assign(found.begin(), found.end());
}

// A structured binding declaration skips the variable hook; whether its initializer runs at
// run time and what it refers to are recorded from the decomposition's own hook.
void RecordNonConstantInitializer(LintASTAnalyzer &analyzer, const clang::DecompositionDecl *d) {
  RecordNonConstantInitializer(analyzer, static_cast<const clang::VarDecl *>(d));
}
void RecordInitializerReferences(LintASTAnalyzer &analyzer, const clang::DecompositionDecl *d) {
  RecordInitializerReferences(analyzer, static_cast<const clang::VarDecl *>(d));
}

void RecordTypedefTagUsage(LintASTAnalyzer &, const clang::TypedefNameDecl *t) {
  const clang::TagDecl *tag = t->getUnderlyingType()->getAsTagDecl();
  if (!tag)
    return;
  DeclUsageInfo &info = usageInfo(tag->getCanonicalDecl());
  info.typedefTagUse = 1;
  // `typedef struct S T;` names a tag that is not defined by the typedef itself: the tag
  // is used as a type there.
  const auto *elaborated = llvm::dyn_cast<clang::ElaboratedType>(t->getUnderlyingType().getTypePtr());
  if (elaborated && !elaborated->getOwnedTagDecl() && !tag->getName().empty())
    info.usedAsType = 1;
}

namespace {
// A class template's field that a template names through its parameters (`c->size` with
// `c` of type `chunk<T> *`) is marked only in the instantiations, which the walk does not
// visit: the field of the same name and position in a class instantiated from this pattern,
// or in the class nested alike in one (`typename box<T>::entry`). So is a member typedef,
// wherever it is named (`tag<int>::type`, `typename tag<C>::type`): the typedef of the same
// name in such a class.
bool referencedInInstantiation(const clang::NamedDecl *member) {
  const auto *pattern = llvm::dyn_cast<clang::CXXRecordDecl>(member->getDeclContext());
  if (!pattern || !member->getDeclName() || !pattern->isDependentContext())
    return false;
  // The class template the field's class is, or is nested in, and the names of the classes
  // from it down to the field's.
  llvm::SmallVector<clang::DeclarationName, 4> path;
  const clang::CXXRecordDecl *outer = pattern;
  const clang::ClassTemplateDecl *t = nullptr;
  for (;;) {
    t = outer->getDescribedClassTemplate();
    if (const auto *partial = llvm::dyn_cast<clang::ClassTemplatePartialSpecializationDecl>(outer))
      t = partial->getSpecializedTemplate();
    if (t)
      break;
    const auto *parent = llvm::dyn_cast<clang::CXXRecordDecl>(outer->getDeclContext());
    if (!parent || !outer->getDeclName())
      return false;
    path.push_back(outer->getDeclName());
    outer = parent;
  }
  for (const clang::ClassTemplateSpecializationDecl *s : t->specializations()) {
    if (!clang::isTemplateInstantiation(s->getSpecializationKind()) ||
        s->getTemplateInstantiationPattern() != outer)
      continue;
    const clang::CXXRecordDecl *inner = s;
    for (auto name = path.rbegin(); inner && name != path.rend(); ++name) {
      const clang::CXXRecordDecl *next = nullptr;
      for (const clang::NamedDecl *candidate : inner->lookup(*name))
        if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(candidate);
            record && record->isThisDeclarationADefinition())
          next = record;
      inner = next;
    }
    if (!inner)
      continue;
    const auto *f = llvm::dyn_cast<clang::FieldDecl>(member);
    for (const clang::NamedDecl *candidate : inner->lookup(member->getDeclName())) {
      if (!candidate->isReferenced())
        continue;
      if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(candidate)) {
        if (f && field->getFieldIndex() == f->getFieldIndex())
          return true;
      } else if (!f && llvm::isa<clang::TypedefNameDecl>(candidate)) {
        return true;
      }
    }
  }
  return false;
}
} // namespace

// The front end marks a field or a class referenced wherever the source names it (member
// accesses that write, designators, offsetof included); the walk sees the whole unit parsed,
// so the mark is complete when the declaration is met.
// A structure whose member is named is used too, also when it is only the type of the
// declarator that its definition introduces (`struct key { int k; } u;`).
void RecordFrontEndReference(LintASTAnalyzer &, const clang::FieldDecl *f) {
  if (!f->isReferenced() && !referencedInInstantiation(f))
    return;
  usageInfo(f).referenced = 1;
  usageInfo(f->getParent()).referenced = 1;
}
void RecordFrontEndReference(LintASTAnalyzer &, const clang::TypedefNameDecl *t) {
  if (!t->isReferenced() && referencedInInstantiation(t))
    usageInfo(t).referenced = 1;
}
void RecordFrontEndReference(LintASTAnalyzer &, const clang::RecordDecl *r) {
  if (r->isCompleteDefinition() && r->isReferenced())
    usageInfo(r).referenced = 1;
}
// So is the class of a static data member that the source names, also where a template
// names it through its parameters (`Info<N>::low` names the specialization Info<1> that an
// instantiation picks, which the walk does not visit).
void RecordFrontEndReference(LintASTAnalyzer &, const clang::VarDecl *v) {
  if (v->isStaticDataMember() && v->isReferenced())
    usageInfo(llvm::cast<clang::RecordDecl>(v->getDeclContext())).referenced = 1;
}

// A class named as an argument of a class template's instantiation is used, also where
// the argument is a default the source never spells: `std::unordered_map<Key, int>` uses
// the program's specialization std::hash<Key>, whose only mention is the instantiation's.
void RecordTemplateArgumentUsage(LintASTAnalyzer &, const clang::ClassTemplateDecl *t) {
  if (t != t->getCanonicalDecl())
    return; // the specializations are the template's, whichever declaration asks
  for (const clang::ClassTemplateSpecializationDecl *s : t->specializations()) {
    if (!clang::isTemplateInstantiation(s->getSpecializationKind()))
      continue;
    for (const clang::TemplateArgument &argument : s->getTemplateArgs().asArray()) {
      llvm::ArrayRef<clang::TemplateArgument> elements =
          argument.getKind() == clang::TemplateArgument::Pack ? argument.pack_elements()
                                                              : llvm::ArrayRef<clang::TemplateArgument>(argument);
      for (const clang::TemplateArgument &element : elements)
        if (element.getKind() == clang::TemplateArgument::Type)
          markRecordTypeUsed(getUnderlyingRecordDecl(element.getAsType()));
    }
  }
}

void RecordOffsetOfUsage(LintASTAnalyzer &, const clang::OffsetOfExpr *e) {
  markRecordTypeUsed(getUnderlyingRecordDecl(e->getTypeSourceInfo()->getType()));
  for (unsigned i = 0; i < e->getNumComponents(); ++i) {
    const clang::OffsetOfNode &node = e->getComponent(i);
    if (node.getKind() != clang::OffsetOfNode::Field)
      continue;
    usageInfo(node.getField()).referenced = 1;
    usageInfo(node.getField()->getParent()).referenced = 1;
  }
}

// An operand of an `asm` statement that the assembly reads as an object (a memory input
// such as "m"(v), or an output that is also an input, "+r"(x)) is read; an input that is
// converted to a value is marked by its conversion.
void RecordAsmOperandUsage(LintASTAnalyzer &analyzer, const clang::GCCAsmStmt *s) {
  for (unsigned i = 0; i < s->getNumOutputs(); ++i)
    if (s->isOutputPlusConstraint(i))
      markExpressionAccessed(analyzer, s->getOutputExpr(i));
  for (unsigned i = 0; i < s->getNumInputs(); ++i)
    if (const clang::Expr *input = s->getInputExpr(i); input->isGLValue())
      markExpressionAccessed(analyzer, input);
}

// A tag named as the type operand of `sizeof` or `alignof`, of a compound literal or of
// a `_Generic` association, or in a function's result type, is used as a type.
void RecordTypeTraitOperandUsage(LintASTAnalyzer &, const clang::UnaryExprOrTypeTraitExpr *e) {
  if (e->isArgumentType())
    markRecordTypeUsed(getUnderlyingRecordDecl(e->getArgumentType()));
}

// So is one named as an operand of a type trait (`__builtin_types_compatible_p(struct S, T)`).
void RecordTypeTraitArgumentUsage(LintASTAnalyzer &, const clang::TypeTraitExpr *e) {
  for (const clang::TypeSourceInfo *argument : e->getArgs())
    markRecordTypeUsed(getUnderlyingRecordDecl(argument->getType()));
}

// And one named as the type that `va_arg` takes from the argument list.
void RecordVaArgTypeUsage(LintASTAnalyzer &, const clang::VAArgExpr *e) {
  if (const clang::TypeSourceInfo *written = e->getWrittenTypeInfo())
    markRecordTypeUsed(getUnderlyingRecordDecl(written->getType()));
}

void RecordCompoundLiteralTypeUsage(LintASTAnalyzer &, const clang::CompoundLiteralExpr *e) {
  if (const clang::TypeSourceInfo *written = e->getTypeSourceInfo())
    markRecordTypeUsed(getUnderlyingRecordDecl(written->getType()));
}

void RecordAssociationTypeUsage(LintASTAnalyzer &, const clang::GenericSelectionExpr *e) {
  for (clang::GenericSelectionExpr::ConstAssociation association : e->associations())
    if (const clang::TypeSourceInfo *written = association.getTypeSourceInfo())
      markRecordTypeUsed(getUnderlyingRecordDecl(written->getType()));
}

void RecordResultTypeUsage(LintASTAnalyzer &, const clang::FunctionDecl *f) {
  markRecordTypeUsed(getUnderlyingRecordDecl(f->getReturnType()));
}

// `__attribute__((alias("name")))` makes the declaration another name of the definition
// `name` in the unit: that definition is referenced and read through it. In C the name is
// the one the source declares; in C++ it is a mangled name, looked up only for extern "C".
static void markAliasTargetAccessed(const LintASTAnalyzer &analyzer, const clang::ValueDecl *d) {
  const auto *alias = d->getAttr<clang::AliasAttr>();
  if (!alias)
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const bool cplusplus = context.getLangOpts().CPlusPlus;
  clang::IdentifierInfo &name = context.Idents.get(alias->getAliasee());
  for (const clang::NamedDecl *target : context.getTranslationUnitDecl()->lookup(&name)) {
    const auto *f = llvm::dyn_cast<clang::FunctionDecl>(target);
    const auto *v = llvm::dyn_cast<clang::VarDecl>(target);
    if ((f || v) && target != d && (!cplusplus || (f ? f->isExternC() : v->isExternC())))
      markDeclarationAccessed(analyzer, target);
  }
}
void RecordAliasTargetUsage(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  markAliasTargetAccessed(analyzer, f);
}
void RecordAliasTargetUsage(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  markAliasTargetAccessed(analyzer, v);
}

void RecordDecltypeExpression(LintASTAnalyzer &analyzer, const clang::TypeLoc *tl) {
  if (auto decltypeLoc = tl->getAs<clang::DecltypeTypeLoc>())
    if (const clang::Expr *e = decltypeLoc.getTypePtr()->getUnderlyingExpr())
      analyzer.decltypeOperands.push_back(e);
}

void RecordArraySizeUsage(LintASTAnalyzer &analyzer, const clang::TypeLoc *tl) {
  // A bound written in an array type reads the value of what it names.
  auto array = tl->getAs<clang::ArrayTypeLoc>();
  if (!array || tl->getType().hasLocalQualifiers())
    return;
  if (const clang::Expr *size = array.getSizeExpr())
    markExpressionAccessed(analyzer, size);
}

// The default argument of a template's value parameter is the value of every use that
// leaves the argument out: it reads what it names (`template <int N = Limits::size>`).
void RecordDefaultTemplateArgumentUsage(LintASTAnalyzer &analyzer, const clang::NonTypeTemplateParmDecl *p) {
  if (!p->hasDefaultArgument() || p->defaultArgumentWasInherited())
    return;
  const clang::TemplateArgument &argument = p->getDefaultArgument().getArgument();
  if (argument.getKind() == clang::TemplateArgument::Expression)
    markExpressionAccessed(analyzer, argument.getAsExpr());
}

namespace {
const clang::Expr *conditionOf(const clang::Stmt *s) {
  if (const auto *i = llvm::dyn_cast<clang::IfStmt>(s))
    return i->getCond();
  if (const auto *f = llvm::dyn_cast<clang::ForStmt>(s))
    return f->getCond();
  if (const auto *w = llvm::dyn_cast<clang::WhileStmt>(s))
    return w->getCond();
  if (const auto *d = llvm::dyn_cast<clang::DoStmt>(s))
    return d->getCond();
  if (const auto *sw = llvm::dyn_cast<clang::SwitchStmt>(s))
    return sw->getCond();
  return nullptr;
}
} // namespace

// The condition of a selection or iteration statement is read.
void markConditionAccessed(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  markExpressionAccessed(analyzer, conditionOf(s));
}
void markConditionAccessed(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  markExpressionAccessed(analyzer, conditionOf(s));
}
void markConditionAccessed(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  markExpressionAccessed(analyzer, conditionOf(s));
}
void markConditionAccessed(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  markExpressionAccessed(analyzer, conditionOf(s));
}
void markConditionAccessed(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  markExpressionAccessed(analyzer, conditionOf(s));
}

void RecordRangeForUsage(LintASTAnalyzer &analyzer, const clang::CXXForRangeStmt *s) {
  markExpressionAccessed(analyzer, s->getRangeInit());
}

void RecordInitListUsage(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  if (list->isSemanticForm() && list->getSyntacticForm())
    return;
  markExpressionAccessed(analyzer, list);
}

void RecordReferenceInitializerUsage(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (v->getType()->isReferenceType() && !llvm::isa<clang::ParmVarDecl>(v))
    markExpressionUsed(analyzer, v->getInit());
}

void RecordVariableTypeUsage(LintASTAnalyzer &, const clang::VarDecl *v) {
  markRecordTypeUsed(getUnderlyingRecordDecl(v->getType()));
}

} // namespace tarvex
