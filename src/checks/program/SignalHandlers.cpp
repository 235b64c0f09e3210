// Signal handlers: the library-call recorder notes each function a registration call
// (signal, sigaction) names; at the module's end the body of each handler the module defines
// is examined, in source order. Calls are judged by the callee's semantics alone.
#include "checks/program/SignalHandlers.h"

#include "ast/DeclUsageInfo.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/SmallVector.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tarvex {

namespace {

/// The function that registration argument `n` (1-based) of `call` names, or null.
const clang::FunctionDecl *registeredFunction(LintASTAnalyzer &analyzer, const clang::CallExpr *call,
                                              int32_t *argumentNumber) {
  const auto *callee = directCalleeOf(call);
  if (!callee)
    return nullptr;
  const FunctionSemantics *semantics = analyzer.semanticsOf(callee);
  int32_t n = semantics ? semantics->signalRegisterArgument : 0;
  if (argumentNumber)
    *argumentNumber = n;
  if (n <= 0 || call->getNumArgs() < unsigned(n))
    return nullptr;
  const clang::Expr *arg = call->getArg(unsigned(n - 1));
  if (!arg->getType()->isFunctionPointerType())
    return nullptr;
  const clang::Expr *e = arg->IgnoreParenCasts();
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && u->getOpcode() == clang::UO_AddrOf)
    e = u->getSubExpr()->IgnoreParenCasts();
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e);
  return ref ? llvm::dyn_cast<clang::FunctionDecl>(ref->getDecl()) : nullptr;
}

/// Whether the first typedef name the type is written through is sig_atomic_t: another
/// name for it does not say that the variable is meant for a handler.
bool isSigAtomic(clang::QualType type) {
  const auto *t = type->getAs<clang::TypedefType>();
  return t && t->getDecl()->getName() == "sig_atomic_t";
}

/// std::atomic, any specialization, also through a typedef.
bool isStdAtomic(clang::QualType type) {
  const clang::CXXRecordDecl *record = type->getAsCXXRecordDecl();
  return record && record->getIdentifier() && record->getName() == "atomic" && record->isInStdNamespace();
}

/// One handler's body, walked in source order.
class HandlerWalk {
public:
  HandlerWalk(LintASTAnalyzer &analyzer, const clang::FunctionDecl *handler, bool exceptionSignal)
      : analyzer_(analyzer), handler_(handler),
        category_(exceptionSignal ? "exception signal handler" : "signal handler"),
        exceptionSignal_(exceptionSignal) {}

  /// The handler's definition: an exception signal handler whose body can run to its end
  /// returns without ending the program (2764); then its body, in source order.
  /// `bodyCanComplete`: whether control can reach the end of the body, when the caller
  /// knows it (the whole program's answer at the wrap-up); else the unit's usage record.
  void walkDefinition(std::optional<bool> bodyCanComplete) {
    if (exceptionSignal_ && bodyCanComplete.value_or(recordedBodyCanComplete()))
      analyzer_.diagAtLocation(handler_->getLocation(), diag::implicit_return_from_exception_signal_handler)
          << handler_;
    walk(handler_->getBody());
  }

  bool recordedBodyCanComplete() const {
    const UnitUsage *unit = currentUnitUsage();
    const DeclUsageInfo *info = unit ? unit->find(handler_->getCanonicalDecl()) : nullptr;
    return info && info->bodyCanComplete;
  }

  /// A sizeof or alignof whose operand is not evaluated: the names in it are not accessed
  /// (a variable length array's size is).
  static bool isUnevaluatedOperator(const clang::Stmt *s) {
    const auto *trait = llvm::dyn_cast<clang::UnaryExprOrTypeTraitExpr>(s);
    return trait && !trait->getTypeOfArgument()->isVariablyModifiedType();
  }

  /// Every statement below `s`, in source order, but for unevaluated operands. A return
  /// inside a lambda returns from the lambda, not from the handler.
  void walk(const clang::Stmt *s) {
    llvm::SmallVector<std::pair<const clang::Stmt *, bool>, 32> work{{s, false}};
    while (!work.empty()) {
      auto [current, inLambda] = work.pop_back_val();
      if (!current)
        continue;
      visit(current, inLambda);
      if (isUnevaluatedOperator(current))
        continue;
      const bool below = inLambda || llvm::isa<clang::LambdaExpr>(current);
      size_t mark = work.size();
      for (const clang::Stmt *child : current->children())
        work.push_back({child, below});
      std::reverse(work.begin() + mark, work.end());
    }
  }

private:
  void visit(const clang::Stmt *s, bool inLambda) {
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s))
      reference(ref);
    else if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s))
      callOf(call);
    else if (const auto *r = llvm::dyn_cast<clang::ReturnStmt>(s); r && exceptionSignal_ && !inLambda)
      analyzer_.diag(r->getReturnLoc(), r, diag::return_from_exception_signal_handler) << handler_;
  }

  void reference(const clang::DeclRefExpr *ref) {
    const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
    if (!v || llvm::isa<clang::ParmVarDecl>(v) || v->isLocalVarDecl())
      return;
    clang::QualType type = v->getType();
    if (type.getCanonicalType()->isAtomicType() || (type.isVolatileQualified() && isSigAtomic(type)) ||
        isStdAtomic(type))
      return;
    analyzer_.diag(ref->getExprLoc(), ref, diag::reference_to_non_atomic_in_signal_handler)
        << v << category_ << handler_;
  }

  void callOf(const clang::CallExpr *call) {
    const auto *callee = directCalleeOf(call);
    if (!callee)
      return;
    int32_t registration = 0;
    registeredFunction(analyzer_, call, &registration);
    const FunctionSemantics *semantics = analyzer_.semanticsOf(callee);
    if (registration > 0) {
      // Registering itself means naming itself: `&h` or a cast registers another function
      // value as far as this message is concerned.
      const clang::Expr *argument =
          unsigned(registration) <= call->getNumArgs() ? call->getArg(unsigned(registration) - 1) : nullptr;
      const auto *ref = argument ? llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(argument)) : nullptr;
      bool self = ref && ref->getDecl()->getCanonicalDecl() == handler_->getCanonicalDecl();
      analyzer_.diag(call->getExprLoc(), call,
                     self ? diag::call_to_signal_within_signal_handler_register_self
                          : diag::call_to_signal_within_signal_handler)
          << callee << category_ << handler_;
      if (semantics && semantics->async_signal_unsafe)
        analyzer_.diag(call->getExprLoc(), call, diag::call_async_signal_unsafe_in_signal_handler)
            << callee << category_ << handler_;
      return;
    }
    if (semantics && semantics->async_signal_safe)
      return;
    analyzer_.diag(call->getExprLoc(), call,
                   semantics && semantics->async_signal_unsafe
                       ? diag::call_async_signal_unsafe_in_signal_handler
                       : diag::call_not_async_signal_safe_in_signal_handler)
        << callee << category_ << handler_;
  }

  LintASTAnalyzer &analyzer_;
  const clang::FunctionDecl *handler_;
  const char *category_;
  bool exceptionSignal_;
};

} // namespace

void analyzeSignalHandler(LintASTAnalyzer &analyzer, const clang::FunctionDecl *handler, bool exceptionSignal,
                          std::optional<bool> bodyCanComplete) {
  const clang::FunctionDecl *definition = nullptr;
  if (handler->hasBody(definition) && definition && definition->getBody())
    HandlerWalk(analyzer, definition, exceptionSignal).walkDefinition(bodyCanComplete);
}

void CheckSignalHandlers(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  struct Handler {
    const clang::FunctionDecl *definition;
    bool exceptionSignal;
  };
  std::vector<Handler> handlers;
  for (const auto &[function, exception] : analyzer.signalHandlersWithBody) {
    const clang::FunctionDecl *definition = nullptr;
    if (function->hasBody(definition) && definition && definition->getBody())
      handlers.push_back({definition, exception});
  }
  // Source order, so that the messages come in the same order in every run.
  const clang::SourceManager &sm = *analyzer.sourceManager;
  std::sort(handlers.begin(), handlers.end(), [&](const Handler &a, const Handler &b) {
    return sm.isBeforeInTranslationUnit(a.definition->getLocation(), b.definition->getLocation());
  });
  for (const Handler &h : handlers)
    HandlerWalk(analyzer, h.definition, h.exceptionSignal).walkDefinition(std::nullopt);
}

} // namespace tarvex
