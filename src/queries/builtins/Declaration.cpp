// Declaration builtins: what any declaration answers (dump, access, locations, canonical
// and first declaration, contexts, kind name, alignment, enclosing function, template
// depth and a set of yes-or-no properties).
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclBase.h"
#include "clang/Basic/TargetInfo.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/Specifiers.h"
#include "llvm/Support/raw_ostream.h"

namespace tarvex {

namespace {

/// "public", "protected", "private", or "none" outside a class.
std::string accessText(clang::AccessSpecifier access) {
  // Clang's spelling is empty for AS_none, and that is what becomes "none" below.
  llvm::StringRef spelling = clang::getAccessSpelling(access);
  return spelling.empty() ? "none" : spelling.str();
}

// DeclContext is a separate base class, not a Decl, so castFromDeclContext must adjust the pointer
// by the context's kind. The translation unit has no parent context and gives Empty.
QueryValue contextResult(const clang::DeclContext *context) {
  return context ? declResult(clang::Decl::castFromDeclContext(context)) : emptyResult();
}

QueryValue parentFunctionOf(const clang::Decl &decl) {
  const clang::DeclContext *context = decl.getParentFunctionOrMethod();
  if (!context)
    return emptyResult();
  // The nearest function-like context may also be a block or an Objective-C method. The cast then
  // gives null, and the search does not go on to a function further out.
  return declResult(llvm::dyn_cast<clang::FunctionDecl>(context));
}

/// The largest alignment in bits among the declaration's aligned attributes that the
/// front end can evaluate (as Decl::getMaxAlignment, which evaluates an alignment
/// expression without asking whether it is constant and crashes where it is not).
unsigned maxAlignmentOf(const clang::Decl &decl) {
  // Stays 0 when there is no aligned attribute or none can be evaluated.
  unsigned maximum = 0;
  const clang::ASTContext &context = decl.getASTContext();
  for (const clang::AlignedAttr *attribute : decl.specific_attrs<clang::AlignedAttr>()) {
    // A skipped attribute does not spoil the result: the remaining ones still count towards the
    // maximum.
    if (attribute->isAlignmentDependent())
      continue;
    unsigned bits = 0;
    if (attribute->isAlignmentExpr()) {
      const clang::Expr *expression = attribute->getAlignmentExpr();
      if (!expression) {
        // The attribute was written without a value. The target's default is already in bits, so
        // it is not multiplied by the character width.
        bits = context.getTargetInfo().getDefaultAlignForAttributeAligned();
      } else {
        // Dependent or erroneous expressions must be dropped before the evaluator is asked for a
        // constant.
        if (expression->containsErrors() || expression->isValueDependent() || expression->isTypeDependent())
          continue;
        std::optional<llvm::APSInt> value = expression->getIntegerConstantExpr(context);
        // A value needing more than 32 bits would lose its upper part in the cast below.
        // 4294967296 needs 33 bits and is skipped.
        if (!value || value->getActiveBits() > 32)
          continue;
        // The expression counts in bytes: alignas(16) gives 16 * 8 = 128 with 8-bit characters.
        bits = unsigned(value->getZExtValue()) * context.getCharWidth();
      }
    } else {
      const clang::TypeSourceInfo *type = attribute->getAlignmentType();
      // Dependent and incomplete types have no layout, so no alignment can be asked for.
      if (!type || type->getType()->isDependentType() || type->getType()->isIncompleteType())
        continue;
      bits = unsigned(context.getTypeAlignInChars(type->getType()).getQuantity()) * context.getCharWidth();
    }
    // With alignas(8) and alignas(16) on one declaration the maximum goes from 0 to 64 to 128,
    // whatever their order.
    maximum = std::max(maximum, bits);
  }
  return maximum;
}

std::string dumpText(const clang::Decl &decl) {
  std::string text;
  llvm::raw_string_ostream os(text);
  // With Deserialize off, the dump does not load further declarations from a precompiled header or
  // module.
  decl.dump(os, /*Deserialize=*/false);
  return text;
}

} // namespace

QueryValue evaluateDeclarationBuiltin(BuiltinId id, QueryEvalContext &, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  // The first argument must hold a declaration node, as it is dereferenced before the id is looked
  // at.
  const clang::Decl &d = *nodeArgument<clang::Decl>(arguments);
  auto yes = [](bool b) { return QueryValue::ofBoolean(b); };
  switch (id) {
  case B::Decl_dump: return QueryValue::ofString(dumpText(d));
  case B::Decl_getAccess: return QueryValue::ofString(accessText(d.getAccess()));
  case B::Decl_getBeginLoc: return QueryValue::ofLocation(d.getBeginLoc());
  case B::Decl_getCanonicalDecl: return declResult(d.getCanonicalDecl());
  // The semantic context. For a member function defined outside its class this is the class, while
  // the lexical context further down is the namespace where the definition is written.
  case B::Decl_getDeclContext: return contextResult(d.getDeclContext());
  case B::Decl_getDeclKindName: return QueryValue::ofString(d.getDeclKindName());
  case B::Decl_getEndLoc: return QueryValue::ofLocation(d.getEndLoc());
  case B::Decl_getLexicalDeclContext: return contextResult(d.getLexicalDeclContext());
  case B::Decl_getMaxAlignment: return countResult(maxAlignmentOf(d));
  case B::Decl_getParentFunctionOrMethod: return parentFunctionOf(d);
  case B::Decl_getTemplateDepth: return countResult(d.getTemplateDepth());
  case B::Decl_hasBody: return yes(d.hasBody());
  // Redeclarations share one canonical node, so comparing addresses is enough.
  case B::Decl_isCanonicalDecl: return yes(d.getCanonicalDecl() == &d);
  case B::Decl_isFirstDecl: return yes(d.isFirstDecl());
  case B::Decl_isFunctionOrFunctionTemplate: return yes(d.isFunctionOrFunctionTemplate());
  case B::Decl_isImplicit: return yes(d.isImplicit());
  case B::Decl_isInAnonymousNamespace: return yes(d.isInAnonymousNamespace());
  case B::Decl_isInStdNmespace: return yes(d.isInStdNamespace());
  case B::Decl_isInvalidDecl: return yes(d.isInvalidDecl());
  case B::Decl_isLocalExternDecl: return yes(d.isLocalExternDecl());
  case B::Decl_isOutOfLine: return yes(d.isOutOfLine());
  case B::Decl_isParameterPack: return yes(d.isParameterPack());
  // Weaker than isUsed: a variable named only inside sizeof is referenced but not used.
  case B::Decl_isReferenced: return yes(d.isReferenced());
  case B::Decl_isTemplateDecl: return yes(d.isTemplateDecl());
  case B::Decl_isTemplateParameter: return yes(d.isTemplateParameter());
  case B::Decl_isTemplateParameterPack: return yes(d.isTemplateParameterPack());
  case B::Decl_isTemplated: return yes(d.isTemplated());
  // With CheckUsedAttr set, a declaration carrying the used attribute counts as used even if
  // nothing refers to it.
  case B::Decl_isUsed: return yes(d.isUsed(/*CheckUsedAttr=*/true));
  default: return emptyResult();
  }
}

} // namespace tarvex
