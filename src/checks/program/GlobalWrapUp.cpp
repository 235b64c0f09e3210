// The global wrap-up: for each declaration of the unit that other modules may see, the
// run-wide facts of its entity decide whether it is unused, undefined, could be static or
// is aligned differently elsewhere.
#include "ast/CrossModuleKeys.h"
#include "ast/DeclUsageInfo.h"
#include "ast/ExternalRegistry.h"
#include "ast/GlobalData.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "ast/TypeAlignment.h"
#include "ast/WalkExtensions.h"
#include "checks/macros/MacroDefinitions.h"
#include "checks/program/SignalHandlers.h"
#include "core/FileNames.h"
#include "core/OrderedLookup.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "pp/IdentifierClash.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"

#include "llvm/Support/Format.h"

#include <cstring>

namespace tarvex {

namespace {
/// The file of a record's position declaration as the messages name files (flag `fn`).
std::string recordFileName(const ExternalDeclRecord &r) {
  return applyFileNameFlag(r.fileName, currentContext().flag(Flag::fn));
}


/// How one declaration specifies its alignment.
struct AlignmentDescription {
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
    if (attr->isAlignmentDependent())
      continue;
    attribute = true;
    uint64_t here = attr->getAlignment(const_cast<clang::ASTContext &>(context));
    if (here < bits)
      continue;
    bits = here;
    if (!attr->isAlignmentExpr()) {
      a.spelling = typeSpelling(attr->getAlignmentType()->getType(), context);
      continue;
    }
    const clang::Expr *e = attr->getAlignmentExpr();
    const auto *trait = e ? llvm::dyn_cast<clang::UnaryExprOrTypeTraitExpr>(e->IgnoreParens()) : nullptr;
    if (trait && trait->isArgumentType() &&
        (trait->getKind() == clang::UETT_AlignOf || trait->getKind() == clang::UETT_PreferredAlignOf))
      a.spelling = typeSpelling(trait->getArgumentType(), context);
    else
      a.spelling = std::to_string(here / context.getCharWidth());
  }
  clang::QualType type;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl)) {
    a.isDefinition = v->isThisDeclarationADefinition() != clang::VarDecl::DeclarationOnly;
    type = v->getType();
  } else if (const auto *r = llvm::dyn_cast<clang::RecordDecl>(decl)) {
    a.isDefinition = r->isCompleteDefinition();
    type = context.getRecordType(r);
  }
  if (bits == 0) {
    if (!attribute)
      a.spelling = "default";
    if (!type.isNull() && !type->isDependentType() && !type->isIncompleteType())
      bits = typeAlignmentInBits(type, context);
  }
  a.value = int32_t(bits / context.getCharWidth());
  return a;
}

/// Whether `a` is more restrictive than the recorded alignment: a definition first, then
/// the value, then the spelling.
bool isGreater(const AlignmentDescription &a, const AlignmentUse &r) {
  if (a.isDefinition != r.isDefinition)
    return a.isDefinition > r.isDefinition;
  if (a.value != r.value)
    return a.value > r.value;
  return a.spelling > r.spelling;
}

const unsigned kWrapUpMessages[] = {526,  552,  631,  714,  729,  755,  757,  758,  759,  765,  768,  769, 770,
                                    1526, 1527, 1544, 1711, 1714, 1715, 1914, 2502, 9003, 9058, 9503};
/// The messages of a signal handler's examination, which the wrap-up runs only for handlers
/// that a module installed without holding their bodies.
const unsigned kSignalHandlerMessages[] = {2670, 2671, 2761, 2762, 2763, 2764, 2765};

// --- classification of a declaration met at the wrap-up ---------------------------------

bool isMember(const clang::Decl *d) {
  if (llvm::isa<clang::CXXMethodDecl, clang::FieldDecl>(d))
    return true;
  const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
  return v && v->isStaticDataMember();
}

bool isTemplated(const clang::Decl *d) {
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    return f->getDescribedFunctionTemplate() || f->isTemplateInstantiation() ||
           f->getTemplatedKind() != clang::FunctionDecl::TK_NonTemplate ||
           (llvm::isa<clang::CXXMethodDecl>(f) &&
            llvm::isa<clang::ClassTemplateSpecializationDecl>(f->getDeclContext()));
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
    return v->getInstantiatedFromStaticDataMember() != nullptr;
  return llvm::isa<clang::ClassTemplateSpecializationDecl>(d);
}

bool isImplicitInstantiation(const clang::Decl *d) {
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    return f->getTemplateSpecializationKind() == clang::TSK_ImplicitInstantiation;
  if (const auto *c = llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(d))
    return c->getSpecializationKind() == clang::TSK_ImplicitInstantiation;
  return false;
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
    if (a.spelling == e.alignmentSpelling)
      continue;
    if (uint32_t(a.value) == e.alignmentValue) {
      analyzer.diagAtLocation(q->getLocation(), diag::alignment_specification_mismatch)
          << named << unsigned(a.value) << a.spelling << e.alignmentSpelling;
      reportGlobal(diag::alignment_specification_mismatch_details)
          << e.alignmentLine << applyFileNameFlag(e.alignmentFileName, currentContext().flag(Flag::fn));
    } else {
      analyzer.diagAtLocation(q->getLocation(), diag::alignment_mismatch)
          << named << a.spelling << e.alignmentSpelling;
      reportGlobal(diag::alignment_mismatch_details)
          << (e.alignmentBasis && !a.isDefinition ? "definition" : "most restrictive declaration")
          << e.alignmentLine << applyFileNameFlag(e.alignmentFileName, currentContext().flag(Flag::fn));
    }
  }
}

/// A tag defined in the module's own file and also in another module's: the same
/// definition (770) or a different one (631).
void checkTagDefinitions(LintASTAnalyzer &analyzer, const clang::Decl *d, const ExternalDeclRecord &e,
                         unsigned module) {
  const auto *tag = llvm::dyn_cast<clang::TagDecl>(d);
  if (!tag || !e.isDefinition || e.declaredInHeader || !tag->isCompleteDefinition() || tag->isImplicit() ||
      tag->getParentFunctionOrMethod() || llvm::isa<clang::ClassTemplateSpecializationDecl>(tag) ||
      e.moduleNumber == module)
    return;
  // Classes of an unnamed namespace are the module's own, whatever their name elsewhere.
  if (tag->getASTContext().getLangOpts().CPlusPlus && !tag->isExternallyVisible())
    return;
  std::optional<TypeSignatureDigest> digest = typeSignature(tag);
  bool identical = true;
  if (digest) {
    uint64_t words[2];
    std::memcpy(words, digest->data(), sizeof words);
    if (currentContext().isOn(Flag::dbg_b)) {
      llvm::raw_ostream &os = threadOuts();
      os << "Comparing hash for " << tag->getQualifiedNameAsString() << " '" << e.typeHash[0] << ":"
         << e.typeHash[1] << "' with '";
      for (uint8_t byte : *digest)
        os << llvm::format_hex_no_prefix(byte, 2);
      os << "'\n";
    }
    identical = e.hasTypeHash && words[0] == e.typeHash[0] && words[1] == e.typeHash[1];
  }
  std::string where = "line " + std::to_string(e.line) + ", file " + recordFileName(e);
  analyzer.diagAtLocation(tag->getLocation(),
                          identical ? diag::tag_defined_identically : diag::tag_defined_differently)
      << llvm::cast<clang::NamedDecl>(tag) << where;
}

/// The external identifiers of C modules linted before this one, by their significant
/// part (-idlen): the first record of each key in key order. Empty when the length for
/// external identifiers is 0.
using ClashMap = std::map<std::string, const ExternalDeclRecord *>;

ClashMap externalClashMap(const std::map<std::string, ExternalDeclRecord> &registry, unsigned module) {
  ClashMap clashes;
  const IdentifierClashSettings &settings = currentLint().globalContext().identifierClash;
  if (settings.externalLength == 0)
    return clashes;
  for (const auto &[key, record] : registry)
    if (record.cExternalLinkage && record.moduleNumber < module && !record.name.empty())
      clashes.emplace(clashKey(record.name, settings.externalLength, settings.externalCaseSensitive), &record);
  return clashes;
}

/// 621 when an external identifier of a C unit equals, in its significant part, the
/// identifier of another entity of an earlier module.
void checkIdentifierClash(LintASTAnalyzer &analyzer, const clang::Decl *d, const ClashMap &clashes) {
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(d);
  if (clashes.empty() || !named || !named->getIdentifier() || analyzer.astContext->getLangOpts().CPlusPlus ||
      !named->hasExternalFormalLinkage())
    return;
  const IdentifierClashSettings &settings = currentLint().globalContext().identifierClash;
  std::string name = named->getName().str();
  auto it = clashes.find(clashKey(name, settings.externalLength, settings.externalCaseSensitive));
  if (it == clashes.end() || it->second->name == name)
    return;
  const ExternalDeclRecord &r = *it->second;
  analyzer.diagAtLocation(named->getLocation(), diag::name_clash_wrapup)
      << "external vs external" << "external identifier" << name << "external identifier" << r.name
      << ("line " + std::to_string(r.line) + ", file " + recordFileName(r));
}

/// A variable initialised at run time from variables that are themselves initialised at
/// run time in another module: the order of the two initialisations is not known.
void checkIndeterminateValue(LintASTAnalyzer &analyzer, const clang::Decl *d, const ExternalDeclRecord &e,
                             const std::map<std::string, ExternalDeclRecord> &registry) {
  if (!e.nonConstantInitializer || e.initializerReferences.empty())
    return;
  const std::map<std::string, const clang::Decl *> &unitKeys = unitKeyMap();
  for (const std::string &key : e.initializerReferences) {
    auto referenced = registry.find(key);
    if (referenced == registry.end() || !referenced->second.nonConstantInitializer)
      continue;
    auto here = unitKeys.find(key);
    if (here == unitKeys.end())
      continue;
    LintDiagBuilder builder = analyzer.diagAtLocation(d->getLocation(), diag::indetermine_value);
    builder << llvm::cast<clang::NamedDecl>(d);
    if (const auto *named = llvm::dyn_cast_or_null<clang::NamedDecl>(here->second))
      builder << named;
    else
      builder << "(unknown)";
  }
}

/// A handler that modules without its body registered is examined in the module that
/// defines it, with what the whole program knows of it; one its own module registered was
/// examined at that module's end.
void handOverSignalHandler(LintASTAnalyzer &analyzer, const clang::NamedDecl *d, const ExternalDeclRecord &e) {
  const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d);
  if (!f || !e.registeredAsSignalHandler || e.analysedAsSignalHandler ||
      analyzer.signalHandlersWithBody.count(f->getCanonicalDecl()))
    return;
  analyzeSignalHandler(analyzer, f, e.registeredForExceptionSignal, e.bodyEndReachable);
}

/// A class, structure, union or enumeration: unused in the program, named only through
/// typedefs, or introducing virtual functions that no class overrides.
void checkTag(LintASTAnalyzer &analyzer, const clang::TagDecl *d, const ExternalDeclRecord &e, bool nonLibrary) {
  if (!d->getIdentifier())
    return; // an unnamed tag is used through the names of its typedefs or variables
  clang::SourceLocation loc = d->getLocation();
  if (!e.referenced && !e.markedUnused && nonLibrary && e.declaredInHeader &&
      !(isTemplated(d) && isImplicitInstantiation(d)))
    analyzer.diagAtLocation(loc, diag::global_tag_not_referenced)
        << d << clang::TypeWithKeyword::getTagTypeKindName(d->getTagKind());
  if (!e.usedAsType && e.namedByTypedef)
    analyzer.diagAtLocation(loc, diag::tag_unused_outside_typedefs) << d;
  if (e.introducesVirtual && nonLibrary && !e.usedAsBase)
    if (const auto *c = llvm::dyn_cast<clang::CXXRecordDecl>(d))
      if (const clang::CXXRecordDecl *definition = c->getDefinition(); definition && !definition->isAbstract())
        analyzer.diagAtLocation(definition->getLocation(), diag::class_with_virtual_functions_not_inherited)
            << definition;
}

/// A member function that no module defines, or that nothing calls; a static data member
/// that no module defines or references.
void checkMember(LintASTAnalyzer &analyzer, const clang::NamedDecl *d, const ExternalDeclRecord &e) {
  clang::SourceLocation loc = d->getLocation();
  const bool templated = isTemplated(d);
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(d);
  if (method && !templated && !e.isDefinition && !llvm::isa<clang::CXXDestructorDecl>(method) &&
      !method->isPureVirtual() && (method->getAccess() != clang::AS_private || e.referenced))
    analyzer.diagAtLocation(loc, diag::undefined_member_function) << d;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d); v && v->isStaticDataMember() && !templated) {
    if (!e.isDefinition && !v->getType().isConstQualified())
      analyzer.diagAtLocation(loc, diag::undefined_data_member) << d;
    if (!e.referenced && !e.markedUnused)
      analyzer.diagAtLocation(loc, diag::static_member_variable_not_referenced) << d;
  }
  if (!method || e.referenced || templated || e.markedUnused || llvm::isa<clang::CXXDestructorDecl>(method))
    return;
  const auto *canonical = llvm::cast<clang::CXXMethodDecl>(method->getCanonicalDecl());
  if (canonical->isDeleted() || canonical->isVirtualAsWritten() || canonical->isPureVirtual() ||
      canonical->size_overridden_methods() != 0)
    return;
  if (const auto *ctor = llvm::dyn_cast<clang::CXXConstructorDecl>(method)) {
    if (ctor->isDefaultConstructor()) {
      const clang::FunctionDecl *pattern = ctor->getTemplateInstantiationPattern();
      const clang::FunctionDecl *own = pattern ? pattern : ctor;
      if (!own->isDeleted() && !own->isDefaulted() && !canonical->isDeleted() && !canonical->isDefaulted())
        analyzer.diagAtLocation(loc, diag::default_constructor_not_referenced) << d;
      return;
    }
    if (ctor->isCopyOrMoveConstructor())
      return;
  }
  if (method->getAccess() == clang::AS_private && !e.isDefinition)
    return;
  analyzer.diagAtLocation(loc, diag::member_function_not_referenced) << d;
}

/// The checks of an entity in the unit of the module its record names.
void checkExternalEntity(LintASTAnalyzer &analyzer, const clang::NamedDecl *d,
                         const ExternalDeclRecord &e) {
  const bool nonLibrary =
      !(e.inLibrary && (!e.outsideLibrary || currentContext().flag(Flag::lo) > 0));
  // The entity's messages pass the library tests while it is checked, however its checks end.
  struct NonLibraryScope {
    explicit NonLibraryScope(bool on) { runConfig().wrapUpNonLibrary = on; }
    ~NonLibraryScope() { runConfig().wrapUpNonLibrary = false; }
  } scope(nonLibrary);
  handOverSignalHandler(analyzer, d, e);
  if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(d))
    return checkTag(analyzer, tag, e, nonLibrary);
  if (llvm::isa<clang::FieldDecl>(d)) {
    if (!e.referenced && nonLibrary && !e.markedUnused && e.declaredInHeader)
      analyzer.diagAtLocation(d->getLocation(), diag::global_field_not_referenced) << d;
    return;
  }
  const bool function = llvm::isa<clang::FunctionDecl>(d);
  const bool enumerator = llvm::isa<clang::EnumConstantDecl>(d);
  const bool member = isMember(d), templated = isTemplated(d), localStatic = isLocalStatic(d);
  const bool inlined = isInline(d);
  // A weak definition, there for another module to replace, cannot have internal linkage:
  // it cannot be made static, at file scope or in a function.
  const bool weak = d->getMostRecentDecl()->hasAttr<clang::WeakAttr>();
  clang::SourceLocation loc = d->getLocation();
  bool suppress526 = false;
  if (e.referenced) {
    if (!e.isDefinition) {
      suppress526 = templated;
    } else {
      if (llvm::isa<clang::VarDecl>(d) && !e.referencedInSeveralModules && !localStatic && !weak &&
          !templated && !e.referencedInSeveralFunctions && !member && !e.referencingFunction.empty())
        analyzer.diagAtLocation(loc, diag::could_define_variable_at_block_scope)
            << d << e.referencingFunction;
      suppress526 = true;
    }
  }
  if (e.referenced && !member && nonLibrary && !suppress526 && !inlined)
    analyzer.diagAtLocation(loc, diag::undefined_symbol) << d;
  if (!function && !enumerator && e.isDefinition && e.referenced && !e.accessed && !localStatic &&
      nonLibrary && !templated)
    analyzer.diagAtLocation(loc, diag::external_not_accessed) << d;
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
  if (!function && !enumerator && e.isDefinition && nonLibrary && !e.givenValue && !localStatic &&
      !templated && e.externalValueRead)
    analyzer.diagAtLocation(loc, diag::external_not_expl_init) << d;
  if (nonLibrary && member)
    checkMember(analyzer, d, e);
  if (!member && !inlined && !templated && !enumerator && nonLibrary &&
      !e.referencedWithoutDefinition && !e.referencedInSeveralModules && !localStatic &&
      e.isDefinition && d->getDeclContext()->getRedeclContext()->isTranslationUnit()) {
    if (e.declaredInHeader) {
      const clang::Decl *first = firstDeclarationOutsideBodies(d);
      analyzer.diagAtLocation(first->getLocation(), diag::movable_declaration)
          << llvm::cast<clang::NamedDecl>(first);
    }
    bool localFunction = function && d->getLexicalDeclContext()->isFunctionOrMethod();
    if (!isNamedMain(d) && !localFunction && !weak)
      analyzer.diagAtLocation(loc, diag::external_could_be_static) << d;
  }
}

} // namespace

void RecordExternalDeclType(LintASTAnalyzer &, const clang::Decl *decl) {
  const auto *named = llvm::cast<clang::NamedDecl>(decl);
  if (!named->isExternallyVisible() || decl->isTemplated())
    return;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl); v && v->isLocalVarDecl() &&
                                                             !v->hasExternalStorage())
    return;
  AlignmentDescription a = computeAlignmentDescription(decl);
  std::unique_ptr<AlignmentUse> &use = usageInfo(decl->getCanonicalDecl()).alignment;
  if (!use) {
    use = std::make_unique<AlignmentUse>();
  } else {
    if (a.spelling != use->spelling)
      use->spellingsDiffer = 1;
    if (!isGreater(a, *use))
      return;
  }
  use->spelling = a.spelling;
  use->value = a.value;
  use->isDefinition = a.isDefinition;
  use->declaration = decl;
}
void RecordExternalDeclType(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // A variable of local storage has no linkage, so is never externally visible: its
  // linkage is not computed.
  if (!v->hasLocalStorage())
    RecordExternalDeclType(analyzer, static_cast<const clang::Decl *>(v));
}
void RecordExternalDeclType(LintASTAnalyzer &analyzer, const clang::FieldDecl *f) {
  RecordExternalDeclType(analyzer, static_cast<const clang::Decl *>(f));
}
void RecordExternalDeclType(LintASTAnalyzer &analyzer, const clang::RecordDecl *r) {
  RecordExternalDeclType(analyzer, static_cast<const clang::Decl *>(r));
}

bool globalWrapUpChecksEnabled(LintContext &context) {
  if (canIssueAnyMessage(context, kWrapUpMessages, std::size(kWrapUpMessages)))
    return true;
  // Clashes of external identifiers are looked for only where -idlen counts them.
  const unsigned clash[] = {621};
  if (currentLint().globalContext().identifierClash.externalLength != 0 &&
      canIssueAnyMessage(context, clash, std::size(clash)))
    return true;
  if (!canIssueAnyMessage(context, kSignalHandlerMessages, std::size(kSignalHandlerMessages)))
    return false;
  GlobalDataReader hold;
  return !sharedGlobalData().signalHandlerNames.empty();
}

void checkGlobalWrapUp(LintASTAnalyzer &analyzer) {
  const unsigned module = currentLint().moduleNumber;
  GlobalDataReader hold;
  checkGlobalMacros(analyzer);
  const std::map<std::string, ExternalDeclRecord> &registry = sharedGlobalData().externalDeclarations;
  const ClashMap clashes = externalClashMap(registry, module);
  // The unit's keys come in the registry's order, and in a run of one module or a few they
  // are most of its entries: each is looked for from where the one before was found.
  auto from = registry.begin();
  for (const auto &[key, decl] : unitKeyMap()) {
    auto it = findFrom(registry, from, key);
    if (it == registry.end())
      continue;
    from = std::next(it);
    const ExternalDeclRecord &e = it->second;
    checkIdentifierClash(analyzer, decl, clashes);
    checkTagDefinitions(analyzer, decl, e, module);
    checkIndeterminateValue(analyzer, decl, e, registry);
    checkAlignment(analyzer, decl, e);
    if (e.moduleNumber == module)
      checkExternalEntity(analyzer, llvm::cast<clang::NamedDecl>(decl), e);
  }
}

} // namespace tarvex
