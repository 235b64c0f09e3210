// Calls of library functions that matter beyond the call: rand and random without a
// seed anywhere in the program (2461, at the end of the run), srand seeded with the time
// (2760), and the functions installed as signal handlers.
#include "checks/program/LibraryCalls.h"

#include "ast/DeclUsageInfo.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "contexts/LintContextManager.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"

#include "llvm/ADT/StringRef.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/AST/ASTContext.h"

#include <atomic>

namespace tarvex {

namespace {

enum RandomNumberCall : uint8_t { RandCalled = 1, SrandCalled = 2, RandomCalled = 4, SrandomCalled = 8 };

/// The calls seen in the first run over the modules, by every module thread.
std::atomic<uint8_t> randomNumberCalls{0};

/// Whether the call's callee is the global (or std) function of that name, not a member.
bool isCallToFunctionNamed(const clang::CallExpr *call, llvm::StringRef name) {
  const auto *f = directCalleeOf(call);
  if (!f || llvm::isa<clang::CXXMethodDecl>(f) || !f->getDeclName().isIdentifier() || f->getName() != name)
    return false;
  if (f->isGlobal() && f->getDeclContext()->getRedeclContext()->isTranslationUnit())
    return true;
  return f->isInStdNamespace();
}

bool isExceptionSignal(llvm::StringRef name) {
  return name == "SIGSEGV" || name == "SIGBUS" || name == "SIGFPE" || name == "SIGILL";
}

} // namespace

void RecordRandomNumberCall(LintASTAnalyzer &, const clang::CallExpr *call) {
  if (currentContext().isLibraryRegion())
    return;
  static constexpr std::pair<llvm::StringLiteral, RandomNumberCall> names[] = {
      {"rand", RandCalled}, {"srand", SrandCalled}, {"random", RandomCalled}, {"srandom", SrandomCalled}};
  // The callee's name is read once; the four names differ, so at most one matches.
  const auto *f = directCalleeOf(call);
  if (!f || !f->getDeclName().isIdentifier())
    return;
  const llvm::StringRef called = f->getName();
  for (const auto &[name, bit] : names)
    if (called == name) {
      if (isCallToFunctionNamed(call, name))
        randomNumberCalls.fetch_or(bit);
      return;
    }
}

void CheckSrandOfTime(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const char *name = isCallToFunctionNamed(call, "srand")     ? "srand"
                     : isCallToFunctionNamed(call, "srandom") ? "srandom"
                                                              : nullptr;
  if (!name || call->getNumArgs() != 1)
    return;
  const auto *inner = llvm::dyn_cast<clang::CallExpr>(ignoreParenImpCasts(call->getArg(0)));
  if (!inner || !isCallToFunctionNamed(inner, "time"))
    return;
  analyzer.diag(inner->getExprLoc(), inner, diag::srand_of_time) << name << call->getSourceRange();
}

void RecordSignalHandler(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *callee = directCalleeOf(call);
  const FunctionSemantics *semantics = callee ? analyzer.semanticsOf(callee) : nullptr;
  if (!semantics || semantics->signalRegisterArgument <= 0)
    return;
  unsigned n = unsigned(semantics->signalRegisterArgument);
  if (call->getNumArgs() < n)
    return;
  const clang::Expr *handler = call->getArg(n - 1);
  if (handler->getType().isNull() || !handler->getType()->isFunctionPointerType())
    return;
  handler = handler->IgnoreParenCasts();
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(handler); unary && unary->getOpcode() == clang::UO_AddrOf)
    handler = unary->getSubExpr()->IgnoreParenCasts();
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(handler);
  const auto *function = ref ? llvm::dyn_cast<clang::FunctionDecl>(ref->getDecl()) : nullptr;
  if (function)
    registerSignalHandler(analyzer, call, n, function);
}

void registerSignalHandler(LintASTAnalyzer &analyzer, const clang::CallExpr *call, unsigned n,
                           const clang::FunctionDecl *function) {
  bool exception = false;
  if (n > 1) {
    const clang::Expr *signal = call->getArg(n - 2);
    if (!signal->getType().isNull() && signal->getType()->isIntegerType())
      exception = isExceptionSignal(
          statementMacroName(signal, *analyzer.sourceManager, analyzer.astContext->getLangOpts()));
  }
  const clang::FunctionDecl *canonical = function->getCanonicalDecl();
  if (function->getBody()) {
    analyzer.signalHandlersWithBody[canonical] |= exception;
  } else {
    DeclUsageInfo &info = usageInfo(canonical);
    info.signalHandler = 1;
    info.exceptionSignalHandler |= exception;
  }
}

void RecordDesignatedSignalHandler(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  // A function the user's semantics name a handler is one, registered or not; the
  // analysis at the module's end needs its body, which another module may hold.
  const FunctionSemantics *semantics = analyzer.semanticsOf(f);
  if (!semantics || !semantics->signal_handler)
    return;
  analyzer.signalHandlersWithBody[f->getCanonicalDecl()] |= semantics->exception_signal_handler;
}

void reportRandomNumberUse() {
  uint8_t calls = randomNumberCalls.load();
  if ((calls & RandCalled) && !(calls & SrandCalled))
    reportGlobal(diag::call_to_rand_without_srand) << "rand" << "srand";
  if ((calls & RandomCalled) && !(calls & SrandomCalled))
    reportGlobal(diag::call_to_rand_without_srand) << "random" << "srandom";
}

} // namespace tarvex
