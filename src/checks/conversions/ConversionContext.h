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
  /// Where checks that report at the context report.
  clang::SourceLocation location;
  /// The assignment operator (assignments only).
  const clang::Expr *node = nullptr;
  /// The enclosing initializer list, for an element of a list.
  const clang::InitListExpr *initList = nullptr;
};

/// Runs the conversion's own messages and every conversion check on one conversion; an
/// initializer list is taken element by element.
void CheckImplicitConversion(LintASTAnalyzer &analyzer, const ConversionContext &conversion);

} // namespace tarvex
