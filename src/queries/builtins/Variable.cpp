// Variable builtins: initializers, storage and scope, template relations, linkage and
// use in constant expressions of a variable declaration of any kind.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

/// Flags the front end keeps only for variables that are not parameters: false for one.
QueryValue nonParameterFlag(const clang::VarDecl &v, bool (clang::VarDecl::*flag)() const) {
  // The parameter test must come first: clang keeps flags such as the constexpr one in storage
  // that a parameter uses for its own bits. For a parameter the member function is not called at
  // all.
  return QueryValue::ofBoolean(!llvm::isa<clang::ParmVarDecl>(v) && (v.*flag)());
}

bool hasIntegerConstantInitializer(const clang::VarDecl &v, const clang::ASTContext &context) {
  // The front end answers only for an initializer that is there and not value-dependent.
  const clang::Expr *init = v.getInit();
  // `const int n = 3;` passes all three tests. `int x;` stops at the first, and `const int n = N;`
  // inside a template with parameter `N` stops at the second.
  return init && !init->isValueDependent() && v.hasICEInitializer(context);
}

} // namespace

// Evaluates one variable builtin on the declaration in the arguments. Unlike evaluateTypeBuiltin,
// an id without a case gives an empty result.
QueryValue evaluateVariableBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  using V = clang::VarDecl;
  // The node is dereferenced without a test, so the caller must pass a variable declaration.
  const V &v = *nodeArgument<V>(arguments);
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  // This searches all redeclarations, whereas getInit looks at this one only. After `extern const
  // int n = 3;`, a second `extern const int n;` has no getInit but still finds the 3 here.
  case B::VarDecl_getAnyInitializer: return stmtResult(v.getAnyInitializer());
  case B::VarDecl_getDescribedVarTemplate: return declResult(v.getDescribedVarTemplate());
  case B::VarDecl_getInit: return stmtResult(v.getInit());
  // For `S<int>::n` this is the static member `n` of the template `S` it was instantiated from;
  // getTemplateInstantiationPattern also covers variable template specialisations.
  case B::VarDecl_getInstantiatedFromStaticDataMember: return declResult(v.getInstantiatedFromStaticDataMember());
  case B::VarDecl_getTemplateInstantiationPattern: return declResult(v.getTemplateInstantiationPattern());
  case B::VarDecl_hasConstantInitialization: return yes(v.hasConstantInitialization());
  case B::VarDecl_hasExternalStorage: return yes(v.hasExternalStorage());
  // Global storage means lifetime, not scope: a `static` variable in a function has global storage
  // and is also a local variable declaration.
  case B::VarDecl_hasGlobalStorage: return yes(v.hasGlobalStorage());
  // The context is tested before it is dereferenced; without one the answer is false.
  case B::VarDecl_hasICEInitializer: return yes(context.astContext && hasIntegerConstantInitializer(v, *context.astContext));
  case B::VarDecl_hasInit: return yes(v.hasInit());
  case B::VarDecl_hasLocalStorage: return yes(v.hasLocalStorage());
  case B::VarDecl_isCXXForRangeDecl: return nonParameterFlag(v, &V::isCXXForRangeDecl);
  case B::VarDecl_isConstexpr: return nonParameterFlag(v, &V::isConstexpr);
  case B::VarDecl_isDirectInit: return yes(v.isDirectInit());
  case B::VarDecl_isExceptionVariable: return nonParameterFlag(v, &V::isExceptionVariable);
  case B::VarDecl_isExternC: return yes(v.isExternC());
  case B::VarDecl_isFileVarDecl: return yes(v.isFileVarDecl());
  case B::VarDecl_isFunctionOrMethodVarDecl: return yes(v.isFunctionOrMethodVarDecl());
  case B::VarDecl_isInExternCContext: return yes(v.isInExternCContext());
  case B::VarDecl_isInExternCXXContext: return yes(v.isInExternCXXContext());
  case B::VarDecl_isInitCapture: return nonParameterFlag(v, &V::isInitCapture);
  case B::VarDecl_isInline: return nonParameterFlag(v, &V::isInline);
  case B::VarDecl_isInlineSpecified: return nonParameterFlag(v, &V::isInlineSpecified);
  case B::VarDecl_isLocalVarDecl: return yes(v.isLocalVarDecl());
  case B::VarDecl_isLocalVarDeclOrParm: return yes(v.isLocalVarDeclOrParm());
  case B::VarDecl_isNRVOVariable: return nonParameterFlag(v, &V::isNRVOVariable);
  case B::VarDecl_isParameterPack: return yes(v.isParameterPack());
  case B::VarDecl_isPreviousDeclInSameBlockScope: return nonParameterFlag(v, &V::isPreviousDeclInSameBlockScope);
  case B::VarDecl_isStaticDataMember: return nonParameterFlag(v, &V::isStaticDataMember);
  case B::VarDecl_isStaticLocal: return yes(v.isStaticLocal());
  case B::VarDecl_isThisDeclarationADemotedDefinition: return nonParameterFlag(v, &V::isThisDeclarationADemotedDefinition);
  case B::VarDecl_isUsableInConstantExpressions:
    return yes(context.astContext && v.isUsableInConstantExpressions(*context.astContext));
  case B::VarDecl_mightBeUsableInConstantExpressions:
    // This weaker question does not require a constant initializer. In C++, `const int n = f();`
    // with a non-constexpr `f` passes here but not in isUsableInConstantExpressions.
    return yes(context.astContext && v.mightBeUsableInConstantExpressions(*context.astContext));
  default: return emptyResult();
  }
}

} // namespace tarvex
