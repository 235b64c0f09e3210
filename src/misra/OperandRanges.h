// The source range of an operand for a message's highlight. The start of a chain of
// operators lies as deep as the chain is long; the analyzer keeps it per node, so that
// the messages of a chain cost its length.
#pragma once
#include "ast/LintASTAnalyzer.h"

#include "clang/AST/Expr.h"

namespace tarvex {

inline clang::SourceRange operandRange(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  return clang::SourceRange(analyzer.beginOf(e), e->getEndLoc());
}

} // namespace tarvex
