// Exceptions against the handlers around them and the exception specifications of the
// functions they leave: calls and throws whose exceptions a dynamic specification does not
// allow, overriders that allow more than the functions they override, handlers that an
// earlier handler of the same try statement already covers. Literal operators, their
// uses and assignment operators without an lvalue ref-qualifier are reported here too.
// An exception list holds types; a null type stands for an unknown exception ("...").
#include "ast/AncestorSearch.h"
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/statements/ExceptionTypes.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "llvm/ADT/MapVector.h"

#include <optional>
#include <vector>

namespace tarvex {

namespace {

using ExceptionList = std::vector<clang::QualType>;

/// The exceptions that reached a `catch (...)` handler of each try statement of the unit
/// being walked, in the order they were met; emptied when a unit's walk begins.
thread_local llvm::MapVector<const clang::CXXTryStmt *, ExceptionList> catchAllTypes;

void addOnce(ExceptionList &list, clang::QualType t) {
  if (std::find(list.begin(), list.end(), t) == list.end())
    list.push_back(t);
}

bool isDynamicSpecification(clang::ExceptionSpecificationType est) {
  return est == clang::EST_DynamicNone || est == clang::EST_Dynamic || est == clang::EST_MSAny;
}

const clang::FunctionProtoType *prototypeOf(const clang::FunctionDecl *f) {
  if (f->getType()->isDependentType())
    return nullptr;
  return f->getType()->getAs<clang::FunctionProtoType>();
}

/// The types of a dynamic specification, canonical with their qualifiers.
ExceptionList throwList(const clang::FunctionProtoType *proto) {
  ExceptionList list;
  if (proto->getExceptionSpecType() == clang::EST_Dynamic)
    for (clang::QualType t : proto->exceptions())
      list.push_back(t.getCanonicalType());
  return list;
}

bool caughtByAny(const ExceptionList &handlers, clang::QualType exception) {
  for (clang::QualType h : handlers)
    if (catchesExceptionType(h, exception))
      return true;
  return false;
}

/// The exceptions a call may throw; none when the callee or its specification is not
/// known.
std::optional<ExceptionList> calleeExceptions(const clang::CallExpr *call) {
  const clang::FunctionDecl *callee = directCalleeOf(call);
  if (!callee)
    return std::nullopt;
  const clang::FunctionProtoType *proto = prototypeOf(callee);
  if (!proto)
    return std::nullopt;
  clang::ExceptionSpecificationType est = proto->getExceptionSpecType();
  const bool dynamic = isDynamicSpecification(est);
  if (!dynamic) {
    const LintContext &context = currentContext();
    if (context.flag(Flag::et) >= 1)
      return ExceptionList();
    if (callee->isExternC() && context.flag(Flag::xt) < 1)
      return ExceptionList();
    if (callee->hasAttr<clang::NoThrowAttr>())
      return ExceptionList();
  }
  if (est == clang::EST_Unevaluated || est == clang::EST_Uninstantiated)
    return std::nullopt;
  ExceptionList list = throwList(proto);
  if (!dynamic) {
    clang::CanThrowResult can = proto->canThrow();
    if (can == clang::CT_Can || can == clang::CT_Dependent)
      list.push_back(clang::QualType());
  }
  return list;
}

std::string exceptionName(clang::QualType t, const clang::ASTContext &context) {
  return t.isNull() ? std::string("...") : t.getAsString(context.getPrintingPolicy());
}

/// The try statements and handlers around a node of the walk, nearest first, up to the
/// enclosing function or lambda.
struct ExceptionScopes {
  const clang::CXXCatchStmt *nearestHandler = nullptr;
  /// The nearest try statement or handler is a handler.
  bool handlerFirst = false;
  /// The try statements whose try block holds the node, nearest first.
  std::vector<const clang::CXXTryStmt *> tryBlocks;
  /// The nearest try statement of any kind (try block or handler).
  const clang::CXXTryStmt *nearestTry = nullptr;
};

ExceptionScopes exceptionScopesOf(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  ExceptionScopes scopes;
  bool sawTryOrCatch = false;
  visitWalkAncestors(
      analyzer, node,
      [&](const clang::Stmt *parent, const clang::Stmt *child) {
        if (llvm::isa<clang::LambdaExpr>(parent))
          return true;
        if (const auto *handler = llvm::dyn_cast<clang::CXXCatchStmt>(parent)) {
          if (!sawTryOrCatch)
            scopes.handlerFirst = true;
          sawTryOrCatch = true;
          if (!scopes.nearestHandler)
            scopes.nearestHandler = handler;
        } else if (const auto *t = llvm::dyn_cast<clang::CXXTryStmt>(parent)) {
          sawTryOrCatch = true;
          if (!scopes.nearestTry)
            scopes.nearestTry = t;
          if (t->getTryBlock() == child)
            scopes.tryBlocks.push_back(t);
        }
        return false;
      },
      /*throughLocalDeclarations=*/true);
  return scopes;
}

} // namespace

void ForgetCatchAllTypes(LintASTAnalyzer &, const clang::TranslationUnitDecl *) { catchAllTypes.clear(); }

void CheckLiteralOperatorDeclared(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus || !analyzer.instantiationStack.empty() || !f->isFirstDecl() ||
      f->getDeclName().getNameKind() != clang::DeclarationName::CXXLiteralOperatorName)
    return;
  analyzer.diagAtLocation(f->getLocation(), diag::literal_operator_declared) << f;
}

void CheckUserDefinedLiteralUsed(LintASTAnalyzer &analyzer, const clang::UserDefinedLiteral *e) {
  if (!analyzer.instantiationStack.empty() || !e->getUDSuffix())
    return;
  analyzer.diag(e->getUDSuffixLoc(), e, diag::user_defined_literal_used) << e->getUDSuffix()->getName();
}

void CheckCalledFunctionThrows(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const clang::FunctionDecl *enclosing = analyzer.currentFunction();
  if (!enclosing)
    return;
  // The enclosing function's specification first: most allow what their calls throw, and
  // the callee's exceptions are a list to build.
  const clang::FunctionProtoType *proto = prototypeOf(enclosing);
  if (!proto)
    return;
  clang::ExceptionSpecificationType est = proto->getExceptionSpecType();
  // throw(...) allows every exception.
  if (est == clang::EST_MSAny)
    return;
  if (!isDynamicSpecification(est) && currentContext().flag(Flag::et) < 1)
    return;
  std::optional<ExceptionList> thrown = calleeExceptions(call);
  if (!thrown || thrown->empty())
    return;
  // Calls inside a try statement are judged against its handlers (CheckUncaughtExceptions).
  if (exceptionScopesOf(analyzer, call).nearestTry)
    return;
  const ExceptionList allowed = throwList(proto);
  const clang::FunctionDecl *callee = directCalleeOf(call);
  const clang::ASTContext &context = *analyzer.astContext;
  if (thrown->back().isNull()) {
    analyzer.diag(call->getExprLoc(), call, diag::called_function_throws) << "..." << callee << enclosing;
    return;
  }
  for (clang::QualType t : *thrown)
    if (!caughtByAny(allowed, t))
      analyzer.diag(call->getExprLoc(), call, diag::called_function_throws)
          << exceptionName(t, context) << callee << enclosing;
}

namespace {

void checkUncaught(LintASTAnalyzer &analyzer, const clang::Expr *node, ExceptionList exceptions,
                   const ExceptionScopes &scopes) {
  // An exception thrown in a handler leaves the handler's own try statement.
  for (const clang::CXXTryStmt *t : scopes.tryBlocks) {
    ExceptionList uncaught;
    for (clang::QualType exception : exceptions) {
      bool caught = false;
      for (unsigned i = 0; i < t->getNumHandlers() && !caught; ++i) {
        clang::QualType handler = t->getHandler(i)->getCaughtType();
        if (handler.isNull()) {
          addOnce(catchAllTypes[t], exception);
          caught = true;
        } else {
          caught = catchesExceptionType(handler.getCanonicalType(), exception);
        }
      }
      if (!caught)
        uncaught.push_back(exception);
    }
    exceptions = std::move(uncaught);
  }
  const clang::FunctionDecl *enclosing = analyzer.currentFunction();
  if (exceptions.empty() || !enclosing)
    return;
  const clang::FunctionProtoType *proto = prototypeOf(enclosing);
  if (!proto)
    return;
  const bool destructor = llvm::isa<clang::CXXDestructorDecl>(enclosing);
  if (!destructor) {
    clang::ExceptionSpecificationType est = proto->getExceptionSpecType();
    if (est == clang::EST_MSAny)
      return;
    if (!isDynamicSpecification(est) && currentContext().flag(Flag::et) < 1)
      return;
    const ExceptionList allowed = throwList(proto);
    llvm::erase_if(exceptions, [&](clang::QualType t) { return caughtByAny(allowed, t); });
  }
  const clang::ASTContext &context = *analyzer.astContext;
  for (clang::QualType t : exceptions)
    analyzer.diag(node->getBeginLoc(), node, destructor ? diag::uncaught_exception_in_dtor : diag::uncaught_exception)
        << exceptionName(t, context) << enclosing;
}

} // namespace

void CheckUncaughtExceptions(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  // Only C++ has try statements: a C call needs no climb to look for one.
  if (!analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  ExceptionScopes scopes = exceptionScopesOf(analyzer, call);
  if (!scopes.nearestTry)
    return;
  std::optional<ExceptionList> thrown = calleeExceptions(call);
  if (thrown && !thrown->empty())
    checkUncaught(analyzer, call, std::move(*thrown), scopes);
}

void CheckUncaughtExceptions(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  ExceptionScopes scopes = exceptionScopesOf(analyzer, e);
  if (!scopes.nearestTry)
    return;
  ExceptionList thrown;
  if (const clang::Expr *operand = e->getSubExpr()) {
    if (operand->isTypeDependent() || operand->isValueDependent())
      return;
    thrown.push_back(operand->getType());
  } else {
    if (!scopes.nearestHandler)
      return;
    clang::QualType caught = scopes.nearestHandler->getCaughtType();
    if (!caught.isNull()) {
      thrown.push_back(caught);
    } else {
      auto recorded = catchAllTypes.find(scopes.nearestTry);
      if (recorded == catchAllTypes.end()) {
        analyzer.reportInternalCondition(TRVX_CONDITION_CODE, e); // a rethrow nothing reached
        return;
      }
      thrown = recorded->second;
    }
  }
  checkUncaught(analyzer, e, std::move(thrown), scopes);
}

void CheckOverriddenExceptionSpecNotSubset(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!m->isVirtual() || m->getParent()->hasAnyDependentBases() || m->isDependentContext())
    return;
  const clang::FunctionProtoType *proto = prototypeOf(m);
  if (!proto || m->size_overridden_methods() == 0 || proto->canThrow() == clang::CT_Cannot)
    return;
  clang::ExceptionSpecificationType est = proto->getExceptionSpecType();
  const bool dynamic = isDynamicSpecification(est);
  if (dynamic && (est != clang::EST_Dynamic || proto->getNumExceptions() == 0))
    return;
  const ExceptionList own = throwList(proto);
  for (const clang::CXXMethodDecl *o : m->overridden_methods()) {
    const clang::FunctionProtoType *overridden = prototypeOf(o);
    if (!overridden)
      continue;
    clang::ExceptionSpecificationType oest = overridden->getExceptionSpecType();
    bool report = overridden->canThrow() == clang::CT_Cannot || oest == clang::EST_MSAny ||
                  (isDynamicSpecification(oest) && !dynamic);
    if (!report && isDynamicSpecification(oest)) {
      const ExceptionList allowed = throwList(overridden);
      for (clang::QualType t : own)
        if (!caughtByAny(allowed, t))
          report = true;
    }
    if (!report)
      continue;
    analyzer.diagAtLocation(m->getOuterLocStart(), diag::overridden_exception_spec_not_subset) << m << o;
    analyzer.diagAtLocation(o->getOuterLocStart(), diag::note_overridden_function);
    return;
  }
}

void CheckAssignmentOpNotRefQualified(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!m->isFirstDecl() || m->isImplicit() || m->isDeleted())
    return;
  if (!isAssignmentOperatorKind(m->getOverloadedOperator()))
    return;
  if (!analyzer.instantiationStack.empty()) {
    const auto *spec = llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(m->getParent());
    if (!spec || spec->getSpecializationKind() != clang::TSK_ExplicitSpecialization)
      return;
  }
  const auto *proto = m->getType()->getAs<clang::FunctionProtoType>();
  if (!proto || proto->getRefQualifier() == clang::RQ_LValue)
    return;
  analyzer.diagAtLocation(m->getLocation(), diag::assignment_op_not_ref_qualified) << m;
}

void CheckCatchBlockDoesNotCatchAnything(LintASTAnalyzer &analyzer, const clang::CXXTryStmt *t) {
  struct Seen {
    clang::QualType type;
    clang::SourceLocation location;
  };
  std::vector<Seen> seen;
  for (unsigned i = 0; i < t->getNumHandlers(); ++i) {
    const clang::CXXCatchStmt *h = t->getHandler(i);
    clang::QualType type = h->getCaughtType();
    if (type.isNull())
      return;
    for (const Seen &earlier : seen) {
      if (!catchesExceptionType(earlier.type, type))
        continue;
      analyzer.diag(h->getCatchLoc(), h, diag::catch_block_does_not_catch_anything);
      if (earlier.location.isValid())
        analyzer.diagAtLocation(earlier.location, diag::note_exception_caught_here) << type;
      break;
    }
    seen.push_back({type, h->getCatchLoc()});
  }
}

} // namespace tarvex
