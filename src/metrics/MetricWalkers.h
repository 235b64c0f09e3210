// The two walks that measure a function definition, and its number of acyclic paths.
#pragma once
#include <cstdint>

namespace clang {
class FunctionDecl;
class Stmt;
} // namespace clang

namespace tarvex {

struct FunctionMetricRecord;

/// Counts the statements, scopes, loops, selections, jumps, locals, globals, data members
/// and calls of `f`'s definition into `record` (the walk counters of the record).
void runFunctionMetricsVisitor(FunctionMetricRecord &record, const clang::FunctionDecl *f);

/// 1 plus the decision points of `f`'s definition; 1 when no redeclaration has a body.
uint32_t computeCyclomaticComplexity(const clang::FunctionDecl *f);

/// The number of acyclic paths through the body of `f`'s definition; 1 without a body.
double computeNumberOfPaths(const clang::FunctionDecl *f);
/// The same rules for one statement (or none).
double statementPaths(const clang::Stmt *s);

} // namespace tarvex
