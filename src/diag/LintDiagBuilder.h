// Builder of one diagnostic. Several may be open at once; each is emitted when it is
// destroyed (an inner builder completes before the one that encloses it).
#pragma once
#include "clang/AST/Type.h"
#include "clang/Basic/Diagnostic.h"
#include "llvm/ADT/SmallVector.h"

#include <string>

namespace clang {
class Decl;
class NamedDecl;
class Stmt;
} // namespace clang

namespace tarvex {

/// The declaration or statement a diagnostic is about, where its issuer knows which.
struct DiagnosticSubject {
  const clang::Decl *decl = nullptr;
  const clang::Stmt *stmt = nullptr;
};

class LintDiagBuilder {
public:
  static constexpr unsigned kMaxArguments = 10;

  LintDiagBuilder(clang::DiagnosticsEngine &diags, clang::SourceLocation loc, const void *anchor,
                  unsigned diagID);
  /// A builder for `diagID` at `loc`, or, when the issue decision would drop that message
  /// before building it (`dropsMessageUnbuilt`) and nothing is being held, a builder that
  /// takes its arguments and emits nothing. `onlySymbol`: the message's only parameter, when
  /// it has just that one (the decision then knows the symbol before the message is built).
  static LintDiagBuilder openUnlessDropped(clang::DiagnosticsEngine &diags, clang::SourceLocation loc,
                                           const void *anchor, unsigned diagID,
                                           const clang::NamedDecl *onlySymbol = nullptr);
  LintDiagBuilder(LintDiagBuilder &&other) noexcept;
  LintDiagBuilder(const LintDiagBuilder &) = delete;
  LintDiagBuilder &operator=(const LintDiagBuilder &) = delete;
  ~LintDiagBuilder();

  LintDiagBuilder &operator<<(llvm::StringRef s);
  LintDiagBuilder &operator<<(const char *s) { return *this << llvm::StringRef(s); }
  LintDiagBuilder &operator<<(const std::string &s) { return *this << llvm::StringRef(s); }
  LintDiagBuilder &operator<<(int v);
  LintDiagBuilder &operator<<(unsigned v);
  LintDiagBuilder &operator<<(long long v);
  LintDiagBuilder &operator<<(unsigned long long v);
  LintDiagBuilder &operator<<(long v) { return *this << static_cast<long long>(v); }
  LintDiagBuilder &operator<<(unsigned long v) { return *this << static_cast<unsigned long long>(v); }
  LintDiagBuilder &operator<<(clang::QualType t);
  LintDiagBuilder &operator<<(const clang::NamedDecl *d);
  LintDiagBuilder &operator<<(clang::SourceRange r);
  LintDiagBuilder &operator<<(clang::CharSourceRange r);

  /// Names the node the diagnostic is about (its anchor, typed).
  LintDiagBuilder &about(DiagnosticSubject subject) {
    subject_ = subject;
    return *this;
  }

  unsigned diagID() const { return diagID_; }
  /// Emits now instead of at destruction.
  void emit();

private:
  struct Arg {
    clang::DiagnosticsEngine::ArgumentKind kind;
    uint64_t value;
    std::string text;
  };
  void addTagged(clang::DiagnosticsEngine::ArgumentKind kind, uint64_t value);

  clang::DiagnosticsEngine *diags_;
  clang::SourceLocation loc_;
  const void *anchor_;
  DiagnosticSubject subject_;
  unsigned diagID_;
  bool active_ = true;
  /// Opened for a message that was dropped before it was built.
  bool dropped_ = false;
  llvm::SmallVector<Arg, 4> args_;
  llvm::SmallVector<clang::CharSourceRange, 1> ranges_;
};

/// The node a diagnostic was opened at, while it is being emitted (null when none).
const void *currentDiagnosticAnchor();
/// The typed node of the diagnostic being emitted (both null when none was named).
DiagnosticSubject currentDiagnosticSubject();

} // namespace tarvex

namespace tarvex {
/// Opens a diagnostic without a source location on the thread's global diagnostics engine
/// (the option-file compiler instance): messages about options, the wrap-up and reports.
LintDiagBuilder reportGlobal(unsigned diagID);
} // namespace tarvex
