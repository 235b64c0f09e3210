// One implicit conversion of a value to a declared type, as the conversion checks see it.
#pragma once

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "llvm/ADT/StringRef.h"

namespace tarvex {

class LintASTAnalyzer;

struct ConversionContext {
  /// The word messages show as the context: "assignment", "return", "call",
  /// "initialization" or "non-static data member initialization" (a literal).
  llvm::StringRef contextName;
  /// The converted expression without parentheses and implicit casts.
  const clang::Expr *source = nullptr;
  /// The converted expression as it stands in the tree.
  const clang::Expr *sourceAsWritten = nullptr;
  /// The variable or field that receives the value (initializers only).
  const clang::Decl *targetDecl = nullptr;
  /// The left operand of an assignment, stripped like `source` (assignments only).
  const clang::Expr *targetExpr = nullptr;
  clang::QualType sourceType;
  clang::QualType targetType;
  /// The called function or constructor is a library declaration (arguments only).
  bool calleeIsLibrary = false;
  /// Where checks that report at the context report: `at`, or for an argument or a list
  /// element (`atSource`) where the converted expression as written begins, found only
  /// when a check asks.
  clang::SourceLocation location() const { return atSource ? sourceAsWritten->getBeginLoc() : at; }
  clang::SourceLocation at;
  bool atSource = false;
  /// The assignment operator (assignments only).
  const clang::Expr *node = nullptr;
  /// The enclosing initializer list, for an element of a list.
  const clang::InitListExpr *initList = nullptr;
};

/// Runs the conversion's own messages and every conversion check on one conversion; an
/// initializer list is taken element by element.
void CheckImplicitConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion);

} // namespace tarvex
