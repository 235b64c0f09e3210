// Whether functions are pure: they write no variable that lives outside them, touch no
// volatile object, call no impure or unknown function, contain no assembly code and
// allocate or free nothing with new or delete. Reading global data is allowed.
#pragma once

namespace clang {
class FunctionDecl;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// Analyses a function once per declaration (its callees first), keeping the result in
/// the declaration's purity state; reports a pure body not yet marked pure (979) and each
/// impurity of a function designated pure by the `pure` semantic (453).
void CheckFunctionCouldBePure(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function);
/// The same analysis for a function given the `pure` semantic, so that each impurity in it
/// is reported (453); nothing for other functions.
void CheckPureSemanticFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function);
/// No function (a call through a pointer), or one whose purity is known and impure.
bool isKnownImpure(const clang::FunctionDecl *function);
/// A function whose purity is known and pure.
bool isDesignatedPure(const clang::FunctionDecl *function);

} // namespace tarvex
