// The global wrap-up: for each declaration of the unit that other modules may see, the
// run-wide facts of its entity decide whether it is unused, undefined, could be static or
// is aligned differently elsewhere.
#include "ast/CrossModuleKeys.h"
#include "ast/DeclUsageInfo.h"
#include "ast/ExternalRegistry.h"
#include "ast/GlobalData.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

/// How one declaration specifies its alignment.
struct AlignmentDescription {
  // Compared as text across declarations: "default" without a usable attribute, a type name for
  // `alignas(double)` or `alignas(alignof(double))`, otherwise the number of chars.
  std::string spelling;
  int32_t value = 0; // in units of char; 0 when unknown
  uint8_t isDefinition = 0;
};

std::string typeSpelling(clang::QualType type, const clang::ASTContext &context) {
  return type.getAsString(context.getPrintingPolicy());
}

AlignmentDescription computeAlignmentDescription(const clang::Decl *decl) {
  const clang::ASTContext &context = decl->getASTContext();
  AlignmentDescription a;
  bool attribute = false;
  uint64_t bits = 0;
  for (const clang::AlignedAttr *attr : decl->specific_attrs<clang::AlignedAttr>()) {
    // A dependent alignment has no value yet. It also leaves `attribute` false, so a declaration
    // with nothing else is described as "default".
    if (attr->isAlignmentDependent())
      continue;
    attribute = true;
    uint64_t here = attr->getAlignment(const_cast<clang::ASTContext &>(context));
    // Keeps the strictest attribute. For `alignas(16) alignas(8)` the second gives 64 bits, below
    // 128, and is passed over, leaving "16". Between equal values the later one supplies the
    // spelling.
    if (here < bits)
      continue;
    bits = here;
    if (!attr->isAlignmentExpr()) {
      a.spelling = typeSpelling(attr->getAlignmentType()->getType(), context);
      continue;
    }
    const clang::Expr *e = attr->getAlignmentExpr();
    // Looks through parentheses for an alignof applied to a type, so that it gets the same
    // spelling as naming the type directly. An attribute without an argument has no expression and
    // ends up with the number.
    const auto *trait = e ? llvm::dyn_cast<clang::UnaryExprOrTypeTraitExpr>(e->IgnoreParens()) : nullptr;
    if (trait && trait->isArgumentType() &&
        (trait->getKind() == clang::UETT_AlignOf || trait->getKind() == clang::UETT_PreferredAlignOf))
      a.spelling = typeSpelling(trait->getArgumentType(), context);
    else
      a.spelling = std::to_string(here / context.getCharWidth());
  }
  clang::QualType type;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl)) {
    // A tentative definition in C, such as `int x;` at file scope, counts as a definition here,
    // because only DeclarationOnly is excluded.
    a.isDefinition = v->isThisDeclarationADefinition() != clang::VarDecl::DeclarationOnly;
    type = v->getType();
  } else if (const auto *r = llvm::dyn_cast<clang::RecordDecl>(decl)) {
    a.isDefinition = r->isCompleteDefinition();
    type = context.getRecordType(r);
  }
  // Reached without a usable attribute or when the attributes evaluate to 0; in the second case
  // the written spelling is kept. The value then comes from the type's own alignment, and stays 0
  // for a dependent or incomplete type, whose alignment cannot be asked for.
  if (bits == 0) {
    if (!attribute)
      a.spelling = "default";
    if (!type.isNull() && !type->isDependentType() && !type->isIncompleteType())
      bits = context.getTypeAlign(type);
  }
  a.value = int32_t(bits / context.getCharWidth());
  return a;
}

/// Whether `a` is more restrictive than the recorded alignment: a definition first, then
/// the value, then the spelling.
bool isGreater(const AlignmentDescription &a, const DeclUsageInfo &r) {
  // A definition with alignment 4 outranks a mere declaration with alignment 16. Comparing the
  // spelling last gives a fixed winner between equal values, whatever order the declarations
  // arrive in.
  if (a.isDefinition != r.alignmentIsDefinition)
    return a.isDefinition > r.alignmentIsDefinition;
  if (a.value != r.alignmentValue)
    return a.value > r.alignmentValue;
  return a.spelling > r.alignmentSpelling;
}

// globalWrapUpChecksEnabled answers from this list alone, so a message newly issued by the checks
// below must be added here to count in that answer.
const unsigned kWrapUpMessages[] = {526, 552, 714, 757, 759, 765, 769, 2502, 9003, 9503};

// --- classification of a declaration met at the wrap-up ---------------------------------

bool isMember(const clang::Decl *d) {
  if (llvm::isa<clang::CXXMethodDecl, clang::FieldDecl>(d))
    return true;
  const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
  return v && v->isStaticDataMember();
}

bool isTemplated(const clang::Decl *d) {
  // Covers the pattern of a template, its instantiations and specializations, and methods whose
  // class is itself a template specialization, even if the method is an ordinary one there.
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    return f->getDescribedFunctionTemplate() || f->isTemplateInstantiation() ||
           f->getTemplatedKind() != clang::FunctionDecl::TK_NonTemplate ||
           (llvm::isa<clang::CXXMethodDecl>(f) &&
            llvm::isa<clang::ClassTemplateSpecializationDecl>(f->getDeclContext()));
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
    return v->getInstantiatedFromStaticDataMember() != nullptr;
  return llvm::isa<clang::ClassTemplateSpecializationDecl>(d);
}

bool isLocalStatic(const clang::Decl *d) {
  const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
  return v && v->isStaticLocal();
}

bool isInline(const clang::Decl *d) {
  const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d);
  return f && f->isInlined();
}

bool isNamedMain(const clang::Decl *d) {
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(d);
  return named && named->getIdentifier() && named->getName() == "main";
}

/// The alignment of each declaration of the entity in this unit against the most
/// restrictive one of the run.
void checkAlignment(LintASTAnalyzer &analyzer, const clang::Decl *d, const ExternalDeclRecord &e) {
  if (!e.alignmentConflict)
    return;
  for (const clang::Decl *q : d->redecls()) {
    const auto *named = llvm::dyn_cast<clang::NamedDecl>(q);
    if (!named || isBodyRedeclaration(q))
      continue;
    AlignmentDescription a = computeAlignmentDescription(q);
    // Equal spelling ends the comparison, even if the values differ.
    if (a.spelling == e.alignmentSpelling)
      continue;
    // With "double" recorded at value 8, a declaration spelled "8" has the same value and gets the
    // specification message, while one spelled "4" gets the mismatch message. The details line is
    // issued right after the message it belongs to.
    if (uint32_t(a.value) == e.alignmentValue) {
      analyzer.diagAtLocation(q->getLocation(), diag::alignment_specification_mismatch)
          << named << unsigned(a.value) << a.spelling << e.alignmentSpelling;
      reportGlobal(diag::alignment_specification_mismatch_details)
          << e.alignmentLine << e.alignmentFileName;
    } else {
      analyzer.diagAtLocation(q->getLocation(), diag::alignment_mismatch)
          << named << a.spelling << e.alignmentSpelling;
      reportGlobal(diag::alignment_mismatch_details)
          << (e.alignmentBasis && !a.isDefinition ? "definition" : "most restrictive declaration")
          << e.alignmentLine << e.alignmentFileName;
    }
  }
}

/// The checks of an entity in the unit of the module its record names.
void checkExternalEntity(LintASTAnalyzer &analyzer, const clang::NamedDecl *d,
                         const ExternalDeclRecord &e) {
  if (llvm::isa<clang::TagDecl, clang::FieldDecl>(d))
    return;
  // True for an entity not recorded in a library, and for one recorded both inside and outside a
  // library as long as flag lo is not positive. An entity recorded in libraries alone gives false.
  const bool nonLibrary =
      !(e.inLibrary && (!e.outsideLibrary || currentContext().flag(Flag::lo) > 0));
  const bool function = llvm::isa<clang::FunctionDecl>(d);
  const bool enumerator = llvm::isa<clang::EnumConstantDecl>(d);
  const bool member = isMember(d), templated = isTemplated(d), localStatic = isLocalStatic(d);
  const bool inlined = isInline(d);
  clang::SourceLocation loc = d->getLocation();
  bool suppress526 = false;
  // Settles whether "undefined" may be reported: a referenced entity with a definition is never
  // undefined, and one without a definition is excused if it is templated.
  if (e.referenced) {
    if (!e.isDefinition) {
      suppress526 = templated;
    } else {
      // Needs exactly one known referencing function in one module; otherwise moving the variable
      // into a function would cut off another user.
      if (llvm::isa<clang::VarDecl>(d) && !e.referencedInSeveralModules && !localStatic &&
          !templated && !e.referencedInSeveralFunctions && !member && !e.referencingFunction.empty())
        analyzer.diagAtLocation(loc, diag::could_define_variable_at_block_scope)
            << d << e.referencingFunction;
      suppress526 = true;
    }
  }
  if (e.referenced && !member && nonLibrary && !suppress526 && !inlined)
    analyzer.diagAtLocation(loc, diag::undefined_symbol) << d;
  // Referenced but not accessed means the value is not recorded as read through any use. Functions
  // and enumerators are excluded, having no stored value to read.
  if (!function && !enumerator && e.isDefinition && e.referenced && !e.accessed && !localStatic &&
      nonLibrary && !templated)
    analyzer.diagAtLocation(loc, diag::external_not_accessed) << d;
  // An unreferenced definition and an unreferenced declaration get different messages, and the
  // declaration is mentioned only when it comes from a header.
  if (nonLibrary && !templated && !inlined && !e.referenced && !e.markedUnused &&
      !isNamedMain(d) && !member) {
    if (e.isDefinition) {
      if (enumerator) {
        if (e.declaredInHeader)
          analyzer.diagAtLocation(loc, diag::global_enum_constant_not_referenced) << d;
      } else if (!localStatic) {
        analyzer.diagAtLocation(loc, diag::external_symbol_not_referenced) << d;
      }
    } else if (e.declaredInHeader) {
      analyzer.diagAtLocation(loc, diag::global_declarator_not_referenced) << d;
    }
  }
  // getRedeclContext() looks through linkage specifications, so `extern "C"` at file level still
  // counts as global, while members of a named namespace do not.
  if (!member && !inlined && !templated && !enumerator && nonLibrary &&
      !e.referencedWithoutDefinition && !e.referencedInSeveralModules && !localStatic &&
      e.isDefinition && d->getDeclContext()->getRedeclContext()->isTranslationUnit()) {
    if (e.declaredInHeader) {
      const clang::Decl *first = firstDeclarationOutsideBodies(d);
      analyzer.diagAtLocation(first->getLocation(), diag::movable_declaration)
          << llvm::cast<clang::NamedDecl>(first);
    }
    // A function declared inside another function's body cannot be given `static` there, so it is
    // left out, as is main.
    bool localFunction = function && d->getLexicalDeclContext()->isFunctionOrMethod();
    if (!isNamedMain(d) && !localFunction)
      analyzer.diagAtLocation(loc, diag::external_could_be_static) << d;
  }
}

} // namespace

void RecordExternalDeclType(LintASTAnalyzer &, const clang::Decl *decl) {
  const auto *named = llvm::cast<clang::NamedDecl>(decl);
  if (!named->isExternallyVisible() || decl->isTemplated())
    return;
  // Local variables, static ones included, are not shared by name across declarations. A
  // block-scope `extern int x;` has external storage and goes on.
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl); v && v->isLocalVarDecl() &&
                                                             !v->hasExternalStorage())
    return;
  AlignmentDescription a = computeAlignmentDescription(decl);
  // Redeclarations share the record of their canonical declaration, which is how their alignments
  // meet.
  DeclUsageInfo &r = usageInfo(decl->getCanonicalDecl());
  if (r.alignmentDeclaration) {
    // The difference must be noted before the ranking test, since a declaration that loses the
    // ranking leaves just below. After `extern alignas(8) int x;`, the definition `alignas(8) int
    // x = 0;` differs in nothing but being a definition, so it replaces the record without setting
    // the flag.
    if (a.spelling != r.alignmentSpelling)
      r.alignmentSpellingsDiffer = 1;
    if (!isGreater(a, r))
      return;
  }
  r.alignmentSpelling = a.spelling;
  r.alignmentValue = a.value;
  r.alignmentIsDefinition = a.isDefinition;
  r.alignmentDeclaration = decl;
}
// The cast selects the overload for Decl. Without it, overload resolution would choose this
// function again and recurse without end; the same goes for the two overloads below.
void RecordExternalDeclType(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  RecordExternalDeclType(analyzer, static_cast<const clang::Decl *>(v));
}
void RecordExternalDeclType(LintASTAnalyzer &analyzer, const clang::FieldDecl *f) {
  RecordExternalDeclType(analyzer, static_cast<const clang::Decl *>(f));
}
void RecordExternalDeclType(LintASTAnalyzer &analyzer, const clang::RecordDecl *r) {
  RecordExternalDeclType(analyzer, static_cast<const clang::Decl *>(r));
}

bool globalWrapUpChecksEnabled(LintContext &context) {
  return canIssueAnyMessage(context, kWrapUpMessages, std::size(kWrapUpMessages));
}

void checkGlobalWrapUp(LintASTAnalyzer &analyzer) {
  const unsigned module = currentLint().moduleNumber;
  // Must outlive the loop, because `registry`, `it` and `e` all refer into the shared global data.
  GlobalDataReader hold;
  const std::map<std::string, ExternalDeclRecord> &registry = sharedGlobalData().externalDeclarations;
  for (const auto &[key, decl] : unitKeyMap()) {
    auto it = registry.find(key);
    if (it == registry.end())
      continue;
    const ExternalDeclRecord &e = it->second;
    // Alignment is compared in each unit that declares the entity, since every unit may have its
    // own deviating declaration. The remaining checks run just in the module the record names, so
    // that modules sharing an entity do not repeat them.
    checkAlignment(analyzer, decl, e);
    if (e.moduleNumber == module)
      checkExternalEntity(analyzer, llvm::cast<clang::NamedDecl>(decl), e);
  }
}

} // namespace tarvex
