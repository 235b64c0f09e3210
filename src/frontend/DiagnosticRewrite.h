// One stock diagnostic on its way through the completer of its row of
// DiagnosticRewrites.def, and the completers that live outside DiagnosticRewriter.cpp.
#pragma once
#include "clang/Basic/Diagnostic.h"
#include "clang/AST/Type.h"
#include "clang/Basic/PartialDiagnostic.h"

#include <optional>
#include <string>

namespace clang {
class NamedDecl;
class Sema;
} // namespace clang

namespace tarvex::rewriting {

class Rewriter;

/// One stock diagnostic on its way through a row's completer.
struct Rewrite {
  Rewriter &self;
  clang::DiagnosticsEngine::Level level;
  const clang::Diagnostic &info;
  /// The row's record.
  unsigned as;
  bool kept = false;
  bool held = false;

  /// The stock diagnostic goes on now, as it is.
  void keep();
  /// The stock diagnostic waits for a decision of the preprocessor hooks.
  void hold();
  /// Opens one of the diagnostics that stand in its place or follow it; it is issued
  /// through the pipeline when the builder goes.
  clang::DiagnosticBuilder report(unsigned id, clang::SourceLocation loc);
  clang::DiagnosticBuilder report(unsigned id) { return report(id, info.getLocation()); }
  /// Issues the stock arguments, ranges and fix-its under `id`.
  void reissue(unsigned id);
  /// Issues the stock arguments and then `extra` (the arguments our text adds after
  /// them), with the stock ranges and fix-its, under `id`.
  template <class... Extra> void reissueWith(unsigned id, const Extra &...extra) {
    clang::PartialDiagnostic pd = partial();
    (pd << ... << extra);
    clang::DiagnosticBuilder builder = report(id);
    pd.Emit(builder);
  }
  /// The stock diagnostic as a partial diagnostic that more arguments can follow.
  clang::PartialDiagnostic partial() const;
  /// Opens `id` with the arguments the caller streams, followed by the stock ranges and
  /// fix-its when the builder goes.
  clang::DiagnosticBuilder rebuild(unsigned id);
  /// The semantic analysis of the instance, once it exists.
  clang::Sema *sema() const;
  /// The operator token at the diagnostic's location, as written.
  llvm::StringRef tokenText() const;
  clang::QualType typeArgument(unsigned i) const {
    if (i >= info.getNumArgs() || info.getArgKind(i) != clang::DiagnosticsEngine::ak_qualtype)
      return {};
    return clang::QualType::getFromOpaquePtr(reinterpret_cast<void *>(info.getRawArg(i)));
  }
  const clang::NamedDecl *declArgument(unsigned i) const {
    if (i >= info.getNumArgs() || info.getArgKind(i) != clang::DiagnosticsEngine::ak_nameddecl)
      return nullptr;
    return reinterpret_cast<const clang::NamedDecl *>(info.getRawArg(i));
  }
  /// A string argument of either kind.
  std::optional<std::string> stringArgument(unsigned i) const {
    if (i >= info.getNumArgs())
      return std::nullopt;
    if (info.getArgKind(i) == clang::DiagnosticsEngine::ak_std_string)
      return info.getArgStdStr(i);
    if (info.getArgKind(i) == clang::DiagnosticsEngine::ak_c_string)
      return std::string(info.getArgCStr(i));
    return std::nullopt;
  }
};

// Completers that add the arguments our texts name to stock diagnostics that lack them
// (RewordedArguments.cpp).
void mixedEnumComparison(Rewrite &r);
void negativeArraySize(Rewrite &r);
void memberCallWithoutObject(Rewrite &r);
void defaultArgumentMissing(Rewrite &r);
void defaultArgumentRepeated(Rewrite &r);
void atomicMemberAccess(Rewrite &r);
void globalObjectNote(Rewrite &r);
void delegatingCycle(Rewrite &r);
void delegatedConstructor(Rewrite &r);
void floatInClassInitializer(Rewrite &r);
void deprecatedUse(Rewrite &r);
void userDiagnosticDirective(Rewrite &r);

} // namespace tarvex::rewriting
