// Function declaration builtins: body and definition, parameters by position, return
// types, storage class, inline/constexpr/deleted/defaulted state, template relations and
// linkage of a function declaration of any kind.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclTemplate.h"

namespace tarvex {

namespace {

// Answers builtins about a function declaration by taking the node out of the arguments, switching
// on the builtin id and wrapping what clang reports in a QueryValue through the shared result
// helpers. The helpers in the anonymous namespace work out the answers that need more than one
// clang call: the storage class as text, the redeclaration that carries a body, whether a function
// is user-provided and whether it is an instantiation. An id without a case ends in an empty
// result.
const char *storageClassText(clang::StorageClass storage) {
  switch (storage) {
  case clang::SC_None: return "None";
  case clang::SC_Extern: return "Extern";
  case clang::SC_Static: return "Static";
  case clang::SC_PrivateExtern: return "PrivateExtern";
  case clang::SC_Auto: return "Auto";
  case clang::SC_Register: return "Register";
  }
  // Reached for a value outside the enumerators above. The switch has no default, so a compiler
  // can warn when clang adds an enumerator; the caller turns the null into an empty result.
  return nullptr;
}

/// The first declaration in the chain from `f` that has a body of its own.
const clang::FunctionDecl *declarationWithBody(const clang::FunctionDecl &f) {
  // The walk starts at `f` itself, so its own body wins; from a prototype it goes on to the
  // declaration that holds the body. A function declared `= delete` has no body and yields null.
  for (const clang::FunctionDecl *d : f.redecls())
    if (d->doesThisDeclarationHaveABody())
      return d;
  return nullptr;
}

// What counts is the first declaration. `S() = default;` inside the class gives false, while
// `S();` in the class with `S::S() = default;` outside gives true, because the canonical
// declaration is then neither defaulted nor deleted.
bool isUserProvidedFunction(const clang::FunctionDecl &f) {
  // For an instantiation, `= default` or `= delete` was written in the template, so the pattern is
  // asked. Other functions have no pattern and stand for themselves.
  const clang::FunctionDecl *pattern = f.getTemplateInstantiationPattern();
  const clang::FunctionDecl *canonical = (pattern ? pattern : &f)->getCanonicalDecl();
  return !(canonical->isDeleted() || canonical->isDefaulted());
}

// An explicit specialization is left out because its code is written by hand: `template<> void
// g<int>() {}` gives false, an implicitly instantiated `g<long>` gives true. Members of class
// template instantiations carry such a kind as well.
bool isTemplateInstantiationKind(clang::TemplateSpecializationKind kind) {
  return kind == clang::TSK_ImplicitInstantiation || kind == clang::TSK_ExplicitInstantiationDeclaration ||
         kind == clang::TSK_ExplicitInstantiationDefinition;
}

} // namespace

QueryValue evaluateFunctionBuiltin(BuiltinId id, QueryEvalContext &, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  // Dereferenced before the switch, so a function node must be present whatever the id.
  const clang::FunctionDecl &f = *nodeArgument<clang::FunctionDecl>(arguments);
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::FunctionDecl_getBody: return stmtResult(f.getBody());
  // The type of a call expression, with references removed: for `int &f()` this is `int`, whereas
  // getReturnType gives `int &`.
  case B::FunctionDecl_getCallResultType: return typeResult(f.getCallResultType());
  // Differs from getReturnType for deduced types: `auto f() { return 1; }` is declared `auto` but
  // returns `int`.
  case B::FunctionDecl_getDeclaredReturnType: return typeResult(f.getDeclaredReturnType());
  // Needs a real body, so `void f() = delete;` has no definition here although isDefined is true
  // for it.
  case B::FunctionDecl_getDefinition: return declResult(declarationWithBody(f));
  case B::FunctionDecl_getDescribedFunctionTemplate: return declResult(f.getDescribedFunctionTemplate());
  case B::FunctionDecl_getInstantiatedFromMemberFunction: return declResult(f.getInstantiatedFromMemberFunction());
  case B::FunctionDecl_getMinRequiredArguments: return countResult(f.getMinRequiredArguments());
  case B::FunctionDecl_getNumParams: return countResult(f.getNumParams());
  case B::FunctionDecl_getParamDecl:
    // Argument 0 is the function, so the position is argument 1. What indexArgument yields is used
    // as a zero-based offset, with the parameter count as its bound.
    if (auto n = indexArgument(arguments, 1, f.getNumParams()))
      return declResult(f.getParamDecl(unsigned(*n)));
    return emptyResult();
  case B::FunctionDecl_getPointOfInstantiation: return QueryValue::ofLocation(f.getPointOfInstantiation());
  case B::FunctionDecl_getPrimaryTemplate: return declResult(f.getPrimaryTemplate());
  case B::FunctionDecl_getReturnType: return typeResult(f.getReturnType());
  case B::FunctionDecl_getStorageClass: {
    const char *text = storageClassText(f.getStorageClass());
    // SC_None has a text too, so a function without a storage class gives "None" and not an empty
    // result.
    return text ? QueryValue::ofString(text) : emptyResult();
  }
  case B::FunctionDecl_getTemplateInstantiationPattern: return declResult(f.getTemplateInstantiationPattern());
  // A `consteval` function is true for isConsteval and isConstexpr but false for
  // isConstexprSpecified, which accepts the Constexpr kind alone.
  case B::FunctionDecl_isConsteval: return yes(f.getConstexprKind() == clang::ConstexprSpecKind::Consteval);
  case B::FunctionDecl_isConstexpr: return yes(f.getConstexprKind() != clang::ConstexprSpecKind::Unspecified);
  case B::FunctionDecl_isConstexprSpecified: return yes(f.getConstexprKind() == clang::ConstexprSpecKind::Constexpr);
  case B::FunctionDecl_isDefined: return yes(f.isDefined());
  case B::FunctionDecl_isPure: return yes(f.isPureVirtual());
  case B::FunctionDecl_isReplaceableGlobalAllocationFunction: return yes(f.isReplaceableGlobalAllocationFunction());
  case B::FunctionDecl_isStatic: return yes(f.getStorageClass() == clang::SC_Static);
  case B::FunctionDecl_isTemplateInstantiation: return yes(isTemplateInstantiationKind(f.getTemplateSpecializationKind()));
  case B::FunctionDecl_isUserProvided: return yes(isUserProvidedFunction(f));
  case B::FunctionDecl_hasImplicitReturnZero: return yes(f.hasImplicitReturnZero());
  case B::FunctionDecl_hasInheritedPrototype: return yes(f.hasInheritedPrototype());
  case B::FunctionDecl_hasOneParamOrDefaultArgs: return yes(f.hasOneParamOrDefaultArgs());
  case B::FunctionDecl_hasPrototype: return yes(f.hasPrototype());
  case B::FunctionDecl_hasSkippedBody: return yes(f.hasSkippedBody());
  case B::FunctionDecl_hasTrivialBody: return yes(f.hasTrivialBody());
  case B::FunctionDecl_hasWrittenPrototype: return yes(f.hasWrittenPrototype());
  case B::FunctionDecl_isDefaulted: return yes(f.isDefaulted());
  // Also true for a defaulted function that the language deletes implicitly; isDeletedAsWritten
  // needs a written `= delete`.
  case B::FunctionDecl_isDeleted: return yes(f.isDeleted());
  case B::FunctionDecl_isDeletedAsWritten: return yes(f.isDeletedAsWritten());
  case B::FunctionDecl_isDestroyingOperatorDelete: return yes(f.isDestroyingOperatorDelete());
  case B::FunctionDecl_isExplicitlyDefaulted: return yes(f.isExplicitlyDefaulted());
  case B::FunctionDecl_isExternC: return yes(f.isExternC());
  case B::FunctionDecl_isFunctionTemplateSpecialization: return yes(f.isFunctionTemplateSpecialization());
  case B::FunctionDecl_isGlobal: return yes(f.isGlobal());
  case B::FunctionDecl_isImplicitlyInstantiable: return yes(f.isImplicitlyInstantiable());
  case B::FunctionDecl_isInExternCContext: return yes(f.isInExternCContext());
  case B::FunctionDecl_isInExternCXXContext: return yes(f.isInExternCXXContext());
  case B::FunctionDecl_isInlineSpecified: return yes(f.isInlineSpecified());
  // Wider than isInlineSpecified: a member function defined in its class body is inlined without
  // the keyword.
  case B::FunctionDecl_isInlined: return yes(f.isInlined());
  case B::FunctionDecl_isLateTemplateParsed: return yes(f.isLateTemplateParsed());
  case B::FunctionDecl_isMain: return yes(f.isMain());
  case B::FunctionDecl_isNoReturn: return yes(f.isNoReturn());
  case B::FunctionDecl_isOverloadedOperator: return yes(f.isOverloadedOperator());
  case B::FunctionDecl_isReservedGlobalPlacementOperator: return yes(f.isReservedGlobalPlacementOperator());
  case B::FunctionDecl_isThisDeclarationADefinition: return yes(f.isThisDeclarationADefinition());
  case B::FunctionDecl_isThisDeclarationInstantiatedFromAFriendDefinition: return yes(f.isThisDeclarationInstantiatedFromAFriendDefinition());
  case B::FunctionDecl_isTrivial: return yes(f.isTrivial());
  case B::FunctionDecl_isVariadic: return yes(f.isVariadic());
  case B::FunctionDecl_isVirtualAsWritten: return yes(f.isVirtualAsWritten());
  case B::FunctionDecl_doesThisDeclarationHaveABody: return yes(f.doesThisDeclarationHaveABody());
  default: return emptyResult();
  }
}

} // namespace tarvex
