// The source range of an operand for a message's highlight. The start and end of a chain
// of operators lie as deep as the chain is long; the analyzer keeps them per node, so
// that the messages of a chain cost its length.
#pragma once
#include "ast/LintASTAnalyzer.h"

#include "clang/AST/Expr.h"

namespace tarvex {

inline clang::SourceRange operandRange(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  return analyzer.rangeOf(e);
}

} // namespace tarvex
