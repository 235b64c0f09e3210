// A source location that stays meaningful across compiler instances.
#pragma once
#include "clang/Basic/SourceLocation.h"

namespace clang {
class ASTContext;
class Decl;
class SourceManager;
} // namespace clang

namespace tarvex {

class LintDiagBuilder;

/// A raw location together with the source manager it belongs to, and the syntax-tree
/// node (or other front-end object) it was taken from. Empty when the source manager is null.
class UniversalLocation {
public:
  UniversalLocation() = default;
  explicit UniversalLocation(const clang::SourceManager *sm) : sourceManager_(sm) {}
  UniversalLocation(clang::SourceLocation loc, const clang::SourceManager *sm)
      : raw_(loc.getRawEncoding()), sourceManager_(sm) {}
  UniversalLocation(clang::SourceLocation loc, const void *aux, const clang::SourceManager *sm)
      : raw_(loc.getRawEncoding()), auxiliary_(aux), sourceManager_(sm) {}
  UniversalLocation(clang::SourceLocation loc, const clang::ASTContext &ctx);
  UniversalLocation(clang::SourceLocation loc, const void *aux, const clang::ASTContext &ctx);
  explicit UniversalLocation(const clang::Decl *decl);

  bool isEmpty() const { return sourceManager_ == nullptr; }
  bool isValid() const;
  clang::SourceLocation location() const;
  const void *auxiliary() const { return auxiliary_; }
  const clang::SourceManager &sourceManager() const;
  bool isBefore(const UniversalLocation &other) const;
  bool isAtOrBefore(const UniversalLocation &other) const { return !other.isBefore(*this); }
  /// Opens a diagnostic at this location; it is emitted when the builder is destroyed.
  LintDiagBuilder report(unsigned diagID) const;
  void dump() const;

private:
  unsigned raw_ = 0;
  const void *auxiliary_ = nullptr;
  const clang::SourceManager *sourceManager_ = nullptr;
};

} // namespace tarvex
