// Calls expanded from a type-generic math macro (the macros of <tgmath.h>). The macro is
// found by name among the macros whose expansion holds the call; a call written directly
// is never examined.
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/EssentialTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Basic/SourceManager.h"

#include <array>

namespace tarvex {

namespace {

// Reports math calls whose arguments differ in type or have a type the macro does not take.
// NoteTypeGenericMacros must run for a unit before the two checks see its calls, since it sets the
// per-thread flag without which typeGenericMacroOf finds nothing. Each check then gets the macro
// behind the call from its own name table and walks the arguments that isExaminedArgument lets
// through. CheckTgmathArgumentTypes compares them with the first argument, while
// CheckTgmathUnsupportedType judges each one alone, by its C type and by its essential type.
constexpr std::array<llvm::StringLiteral, 17> kMultiArgumentMacros = {
    "atan2", "copysign", "fdim", "fma", "fmax", "fmin", "fmod", "frexp", "hypot",
    "ldexp", "nextafter", "nexttoward", "pow", "remainder", "remquo", "scalbln", "scalbn"};

constexpr std::array<llvm::StringLiteral, 60> kTypeGenericMacros = {
    "acos",   "acosh",  "asin",      "asinh",     "atan",   "atan2",     "atanh",      "carg",
    "cbrt",   "ceil",   "cimag",     "conj",      "copysign", "cos",     "cosh",       "cproj",
    "creal",  "erf",    "erfc",      "exp",       "exp2",   "expm1",     "fabs",       "fdim",
    "floor",  "fma",    "fmax",      "fmin",      "fmod",   "frexp",     "hypot",      "ilogb",
    "ldexp",  "lgamma", "llrint",    "llround",   "log",    "log10",     "log1p",      "log2",
    "logb",   "lrint",  "lround",    "nearbyint", "nextafter", "nexttoward", "pow",    "remainder",
    "remquo", "rint",   "round",     "scalbln",   "scalbn", "sin",       "sinh",       "sqrt",
    "tan",    "tanh",   "tgamma",    "trunc"};

// Consulted only for a macro already found in kTypeGenericMacros, so a name listed here must stand
// there too. A macro left out of this table, such as `sqrt` or `pow`, also accepts complex
// floating arguments.
constexpr std::array<llvm::StringLiteral, 38> kRealOnlyMacros = {
    "atan2", "cbrt",  "ceil",      "copysign",  "erf",        "erfc",      "exp2",   "expm1",
    "fdim",  "floor", "fma",       "fmax",      "fmin",       "fmod",      "frexp",  "hypot",
    "ilogb", "ldexp", "lgamma",    "llrint",    "llround",    "log10",     "log1p",  "log2",
    "logb",  "lrint", "lround",    "nearbyint", "nextafter",  "nexttoward", "remainder", "remquo",
    "rint",  "round", "scalbln",   "scalbn",    "tgamma",     "trunc"};

/// Whether one of the type-generic macros' names was defined as a macro in the unit being
/// walked (at any point of it): else no call of the unit is expanded from one.
thread_local constinit bool typeGenericMacroDefinedInUnit = false;

/// The first macro of `names` whose expansion holds the call; empty for none, for a call
/// written directly and for a call in an unevaluated operand.
template <size_t N>
llvm::StringRef typeGenericMacroOf(LintASTAnalyzer &analyzer, const clang::CallExpr *call,
                                   const std::array<llvm::StringLiteral, N> &names) {
  if (!typeGenericMacroDefinedInUnit)
    return {};
  clang::SourceLocation loc = call->getExprLoc();
  if (!loc.isMacroID())
    return {};
  // The names of the macros the call was expanded from, gathered in one walk up the
  // expansions; the table's order then decides which of them counts.
  const clang::SourceManager &sm = analyzer.astContext->getSourceManager();
  llvm::SmallVector<llvm::StringRef, 8> expandedFrom;
  // The listed macro may be several levels out, because its body can go through helper macros:
  // each step moves to the caller of the current expansion until a location in a file ends the
  // walk.
  for (clang::SourceLocation l = loc; l.isMacroID(); l = sm.getImmediateMacroCallerLoc(l))
    expandedFrom.push_back(clang::Lexer::getImmediateMacroName(l, sm, analyzer.astContext->getLangOpts()));
  llvm::StringRef macro;
  // The table's order wins over nesting: a call expanded from both `pow` and `fmax` counts as
  // `fmax`, which stands earlier, whichever is the inner one. The name returned is the table's own
  // literal, so it outlives the gathered list.
  for (llvm::StringRef name : names)
    if (llvm::is_contained(expandedFrom, name)) {
      macro = name;
      break;
    }
  // The searches for an enclosing operand run only once a name has matched.
  if (macro.empty() || isInsideSizeof(analyzer, call) || isInsideDecltype(analyzer, call) ||
      isInsideTypeid(analyzer, call))
    return {};
  return macro;
}

/// Whether argument `i` of the macro's call is examined (never the pointer that frexp and
/// remquo take last).
bool isExaminedArgument(llvm::StringRef macro, unsigned i, unsigned count) {
  // With two arguments `frexp` has only argument 0 examined, so the comparison of types finds
  // nothing to compare; `remquo` with three still has arguments 0 and 1 compared.
  return !((macro == "frexp" || macro == "remquo") && i + 1 == count);
}

// The type as written, before the implicit conversion to the callee's parameter type, which would
// hide a difference. Integer promotion is then applied, so a `short` beside an `int` counts as
// `int`, but `float` and `double` stay different.
clang::QualType argumentType(const clang::Expr *arg, clang::ASTContext &context) {
  clang::QualType t = ignoreParenImpCasts(arg)->getType();
  if (context.isPromotableIntegerType(t))
    t = context.getPromotedIntegerType(t);
  return t;
}

bool isRealType(clang::QualType t) {
  clang::QualType c = t.getCanonicalType();
  if (const auto *e = c->getAs<clang::EnumType>())
    return e->getDecl()->isComplete() && !e->getDecl()->isScoped();
  return c->isIntegerType() || c->isRealFloatingType();
}

} // namespace

void NoteTypeGenericMacros(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  const clang::IdentifierTable &identifiers = analyzer.compilerInstance->getPreprocessor().getIdentifierTable();
  auto defined = [&](llvm::StringRef name) {
    // Looked up with find, which adds no entry for a name the unit never mentions.
    auto entry = identifiers.find(name);
    return entry != identifiers.end() && entry->getValue()->hadMacroDefinition();
  };
  // Assigned for each unit, true or false, so the answer for an earlier unit on this thread does
  // not linger.
  typeGenericMacroDefinedInUnit =
      llvm::any_of(kTypeGenericMacros, defined) || llvm::any_of(kMultiArgumentMacros, defined);
}

void CheckTgmathArgumentTypes(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  unsigned count = call->getNumArgs();
  if (count < 2)
    return;
  llvm::StringRef macro = typeGenericMacroOf(analyzer, call, kMultiArgumentMacros);
  if (macro.empty())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType first = argumentType(call->getArg(0), context);
  const clang::FunctionDecl *callee = directCalleeOf(call);
  for (unsigned i = 1; i < count; ++i) {
    if (!isExaminedArgument(macro, i, count))
      continue;
    clang::QualType other = argumentType(call->getArg(i), context);
    if (other == first)
      continue;
    clang::SourceRange r0 = call->getArg(0)->getSourceRange(), ri = call->getArg(i)->getSourceRange();
    if (callee)
      analyzer.diag(call->getExprLoc(), call, diag::tgmath_multi_arg_macro_different_types)
          << macro << callee << first << other << r0 << ri;
    else
      analyzer.diag(call->getExprLoc(), call, diag::tgmath_multi_arg_macro_different_types_unknown_callee)
          << macro << first << other << r0 << ri;
    // One message for each call, for the first argument that differs: `fma` given double, float,
    // float reports only argument 1.
    return;
  }
}

void CheckTgmathUnsupportedType(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  llvm::StringRef macro = typeGenericMacroOf(analyzer, call, kTypeGenericMacros);
  if (macro.empty())
    return;
  const bool realOnly = llvm::is_contained(kRealOnlyMacros, macro);
  clang::ASTContext &context = *analyzer.astContext;
  const clang::FunctionDecl *callee = directCalleeOf(call);
  const char *kind = realOnly ? "real arithmetic" : "real or complex arithmetic";
  const char *essentialKind = realOnly
                                  ? "essentially signed, essentially unsigned, or essentially real floating"
                                  : "essentially signed, essentially unsigned, or essentially (real or complex) floating";
  unsigned count = call->getNumArgs();
  for (unsigned i = 0; i < count; ++i) {
    if (!isExaminedArgument(macro, i, count))
      continue;
    const clang::Expr *arg = call->getArg(i);
    clang::QualType t = ignoreParenImpCasts(arg)->getType();
    // A floating complex type passes here only when the macro is not real-only; a pointer or a
    // structure fails for both kinds.
    if (!isRealType(t) && (realOnly || !t.getCanonicalType()->isComplexType())) {
      if (callee)
        analyzer.diag(arg->getBeginLoc(), arg, diag::tgmath_unsupported_type) << t << macro << callee << kind;
      else
        analyzer.diag(arg->getBeginLoc(), arg, diag::tgmath_unsupported_type_unknown_callee) << t << macro << kind;
    }
    // Made whether or not the C type was reported, so one argument can give both messages.
    // Implicit casts are dropped so that an argument converted to a floating parameter is judged
    // by its own essential type.
    EssentialType et = essentialType(arg->IgnoreImpCasts(), context);
    using C = EssentialTypeCategory;
    if (et.is(C::Signed) || et.is(C::Unsigned) || et.is(C::Floating) || (!realOnly && et.is(C::ComplexFloating)))
      continue;
    if (callee)
      analyzer.diag(arg->getBeginLoc(), arg, diag::tgmath_unsupported_essential_type)
          << essentialTypeName(et) << macro << callee << essentialKind;
    else
      analyzer.diag(arg->getBeginLoc(), arg, diag::tgmath_unsupported_essential_type_unknown_callee)
          << essentialTypeName(et) << macro << essentialKind;
  }
}

} // namespace tarvex
