#include "ast/ExternalRegistry.h"

#include "ast/CrossModuleKeys.h"
#include "ast/DeclarationServices.h"
#include "ast/DeclUsageInfo.h"
#include "ast/GlobalData.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/NodeKeyInfo.h"
#include "ast/StatementServices.h"
#include "ast/WalkExtensions.h"
#include "core/FileSpans.h"
#include "core/FileNames.h"
#include "core/InternalError.h"

#include "clang/AST/Attr.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/SourceManager.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "clang/AST/ASTContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvex {

namespace {
thread_local std::map<std::string, const clang::Decl *> keyMap;
/// The key each declaration noted in a C unit was filed under (its text in `keyMap`): C
/// keys come from names alone, so the unit's externals take them from here instead of
/// making them again. C++ keys are mangled again, each mangling reporting what it cannot
/// encode.
thread_local llvm::DenseMap<const clang::Decl *, const std::string *, NodeKeyInfo<clang::Decl>> notedKeys;
thread_local llvm::DenseSet<const clang::Decl *> bodyRedeclarations;
/// Whether a declaration in a body the wrap-up's parse skips has a cross-module key.
thread_local bool keyedBodyDeclaration = false;
thread_local std::vector<std::string> bodiesSkippedAtWrapUp;

std::string registryFileNameOf(const clang::SourceManager &sm, clang::FileID file) {
  // The name as the module's messages print it; the wrap-up's texts apply the file-name
  // flag to it when they name the file.
  clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(file);
  if (!entry || entry->getName().empty())
    return "<unknown>";
  return displayFileName(std::optional<clang::FileEntryRef>(*entry));
}

/// `registryFileName`, each file's name found once: for the records of one unit.
struct RegistryFileNames {
  explicit RegistryFileNames(const clang::SourceManager &sm) : sm(sm) {}
  const clang::SourceManager &sm;
  FileSpans spans; // the files of the unit's last declarations
  llvm::DenseMap<clang::FileID, std::string> byFile;
  /// The name of the file `loc` is spelled in, and the line there (0 for no place): the
  /// spelling is found once for both.
  std::pair<const std::string *, uint32_t> placeOf(clang::SourceLocation loc) {
    static const std::string unknown = "<unknown>";
    if (loc.isInvalid())
      return {&unknown, 0};
    const auto [file, offset] = loc.isFileID() ? spans.decompose(sm, loc) : sm.getDecomposedSpellingLoc(loc);
    auto [it, inserted] = byFile.try_emplace(file);
    if (inserted)
      it->second = registryFileNameOf(sm, file);
    return {&it->second, sm.getLineNumber(file, offset)};
  }
  /// Whether `loc`'s expansion lies in the main file. Outside macros, in a file without
  /// line directives, the file alone decides: each such file is asked once.
  llvm::DenseMap<clang::FileID, bool> mainByFile;
  bool inMainFile(clang::SourceLocation loc) {
    if (loc.isInvalid() || !loc.isFileID())
      return sm.isInMainFile(sm.getExpansionLoc(loc));
    const clang::FileID file = spans.fileOf(sm, loc);
    bool invalid = false;
    const clang::SrcMgr::SLocEntry &entry = sm.getSLocEntry(file, &invalid);
    if (invalid || !entry.isFile() || entry.getFile().hasLineDirectives())
      return sm.isInMainFile(loc);
    auto [it, inserted] = mainByFile.try_emplace(file);
    if (inserted)
      it->second = sm.isInMainFile(loc);
    return it->second;
  }
};

/// The record of one declaration, from its usage record (and, for the alignment, the
/// usage record of its canonical declaration).
ExternalDeclRecord makeRecord(const clang::NamedDecl *d, const DeclUsageInfo &info,
                              const clang::SourceManager &sm, RegistryFileNames &fileNames,
                              TypeSpellings &spellings, unsigned moduleNumber) {
  ExternalDeclRecord r;
  r.moduleNumber = moduleNumber;
  const auto [fileName, line] = fileNames.placeOf(d->getLocation());
  r.fileName = *fileName;
  r.line = line;
  r.name = declarationNameText(d);
  r.accessed = info.accessed;
  r.isDefinition = isDefinitionForRegistry(d);
  r.referenced = info.referenced;
  // A function called only from template instantiations, which the walk does not visit,
  // carries the front end's mark; one the program uses without naming it is referenced too.
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d);
      f && (f->isReferenced() || isUsedWithoutReference(f)))
    r.referenced = true;
  // So does a static data member named only there, through a template parameter
  // (`T::limit`), and a variable template's specialization named only there (`kind_v<E>`
  // as the default argument of a template parameter); what the instantiation does with it
  // is not known, so it counts as read.
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
      v && !info.referenced && isNamedThroughInstantiations(v) && v->isReferenced())
    r.referenced = r.accessed = true;
  r.givenValue = info.givenValue;
  r.inLibrary = isLibraryDecl(d);
  r.outsideLibrary = !r.inLibrary;
  r.isImplicit = d->isImplicit();
  r.declaredInHeader = !fileNames.inMainFile(d->getLocation());
  // Only definitions in a module's own file are compared across modules.
  if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(d); tag && !r.declaredInHeader && tag->isCompleteDefinition())
    if (std::optional<TypeSignatureDigest> digest = typeSignature(tag, &spellings)) {
      r.hasTypeHash = true;
      std::memcpy(r.typeHash, digest->data(), sizeof r.typeHash);
    }
  r.referencedInSeveralFunctions = info.referencedFromSeveralFunctions;
  r.usedAsType = info.usedAsType;
  r.namedByTypedef = info.typedefTagUse;
  r.usedAsBase = info.usedAsBase;
  r.introducesVirtual = info.introducesVirtual;
  r.nonConstantInitializer = info.nonConstantInitializer;
  r.markedUnused = d->hasAttr<clang::UnusedAttr>();
  r.referencedWithoutDefinition =
      info.referenced && (!r.isDefinition || d->getImportedOwningModule() != nullptr);
  r.cExternalLinkage = !d->getASTContext().getLangOpts().CPlusPlus && d->hasExternalFormalLinkage();
  r.externalValueRead = info.externalValueRead;
  r.bodyEndReachable = info.bodyCanComplete;
  r.registeredAsSignalHandler = info.signalHandler;
  r.registeredForExceptionSignal = info.exceptionSignalHandler;
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    if (const LintASTAnalyzer *analyzer = currentAnalyzer())
      r.analysedAsSignalHandler =
          f->hasBody() && analyzer->signalHandlersWithBody.count(f->getCanonicalDecl()) != 0;
  if (info.referencingFunction && !info.referencedFromSeveralFunctions)
    if (const auto *f = llvm::dyn_cast<clang::NamedDecl>(info.referencingFunction))
      r.referencingFunction = f->getQualifiedNameAsString();
  for (const clang::Decl *ref : info.initializerReferences)
    if (hasCrossModuleKey(ref))
      r.initializerReferences.insert(unitKeyOf(ref));
  if (const AlignmentUse *use = info.alignment.get(); use && use->declaration) {
    r.alignmentSpelling = use->spelling;
    r.alignmentValue = uint32_t(use->value);
    r.alignmentBasis = use->isDefinition;
    r.alignmentModule = moduleNumber;
    const auto [alignmentFileName, alignmentLine] = fileNames.placeOf(use->declaration->getLocation());
    r.alignmentFileName = *alignmentFileName;
    r.alignmentLine = alignmentLine;
    r.alignmentConflict = use->spellingsDiffer;
  }
  return r;
}
} // namespace

bool isDefinitionForRegistry(const clang::Decl *decl) {
  TRVX_CHECK(decl);
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl))
    return v->isThisDeclarationADefinition() != clang::VarDecl::DeclarationOnly;
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(decl))
    return f->isDefined();
  if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(decl))
    return tag->getDefinition() != nullptr;
  return true;
}


std::string registryFileName(const clang::SourceManager &sm, clang::SourceLocation loc) {
  if (loc.isInvalid())
    return "<unknown>";
  return registryFileNameOf(sm, sm.getFileID(sm.getSpellingLoc(loc)));
}


void fileUnitExternals(const clang::SourceManager &sm, unsigned moduleNumber) {
  LintGlobalData &data = threadGlobalData();
  if (const UnitUsage *unit = currentUnitUsage()) {
    // Source order (declaration serials), so that ties between declarations of one module
    // are decided the same way in every run.
    // Each serial is taken once, not per comparison.
    struct Entry {
      int64_t serial;
      const clang::NamedDecl *decl;
      const DeclUsageInfo *info;
    };
    std::vector<Entry> entries;
    DeclSerials serials;
    unit->forEachRecord([&](const clang::Decl *decl, const DeclUsageInfo &info) {
      const auto *named = llvm::dyn_cast_or_null<clang::NamedDecl>(decl);
      if (named && hasCrossModuleKey(named))
        entries.push_back({serials.of(named), named, &info});
    });
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.serial < b.serial; });
    RegistryFileNames fileNames(sm);
    TypeSpellings spellings;
    for (const auto &[serial, decl, info] : entries) {
      if (info->signalHandler && decl->getIdentifier())
        data.signalHandlerNames.insert(decl->getName().str());
      fileExternalDeclRecord(data.externalDeclarations, unitKeyOf(decl),
                             makeRecord(decl, *info, sm, fileNames, spellings, moduleNumber));
    }
  }
  mergeGlobalData(data);
}

void clearUnitKeyMap() {
  keyMap.clear();
  notedKeys.clear();
  bodyRedeclarations.clear();
  keyedBodyDeclaration = false;
  bodiesSkippedAtWrapUp.clear();
}

bool isPendingSignalHandler(const clang::Decl *decl) {
  const auto *f = llvm::dyn_cast_or_null<clang::FunctionDecl>(decl);
  if (!f || !f->getIdentifier())
    return false;
  GlobalDataReader hold;
  const std::set<std::string> &names = sharedGlobalData().signalHandlerNames;
  return !names.empty() && names.count(f->getName().str()) != 0;
}

void noteBodySkippedAtWrapUp(const clang::FunctionDecl *function) {
  if (function->getIdentifier())
    bodiesSkippedAtWrapUp.push_back(function->getName().str());
}

std::vector<std::string> takeBodiesSkippedAtWrapUp() { return std::move(bodiesSkippedAtWrapUp); }

bool namesPendingSignalHandler(const std::vector<std::string> &names) {
  GlobalDataReader hold;
  const std::set<std::string> &handlers = sharedGlobalData().signalHandlerNames;
  if (!handlers.empty())
    for (const std::string &name : names)
      if (handlers.count(name) != 0)
        return true;
  return false;
}

namespace {
bool isThisDeclarationADefinition(const clang::Decl *decl) {
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl))
    return v->isThisDeclarationADefinition() != clang::VarDecl::DeclarationOnly;
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(decl))
    return f->isThisDeclarationADefinition(); // a skipped body counts
  if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(decl))
    return tag->isThisDeclarationADefinition();
  return false;
}
} // namespace

void noteUnitKeyDeclaration(const clang::Decl *decl) {
  if (!hasCrossModuleKey(decl))
    return;
  auto [it, inserted] = keyMap.try_emplace(intermoduleKey(decl), decl);
  if (!decl->getASTContext().getLangOpts().CPlusPlus)
    notedKeys.try_emplace(decl, &it->first);
  if (!inserted && isThisDeclarationADefinition(decl) && !isThisDeclarationADefinition(it->second))
    it->second = decl;
}

std::string unitKeyOf(const clang::Decl *decl) {
  auto noted = notedKeys.find(decl);
  return noted != notedKeys.end() ? *noted->second : intermoduleKey(decl);
}

const std::map<std::string, const clang::Decl *> &unitKeyMap() { return keyMap; }

void noteBodyDeclaration(const clang::Decl *decl) {
  if (decl->isLocalExternDecl())
    bodyRedeclarations.insert(decl);
  if (!keyedBodyDeclaration && hasCrossModuleKey(decl))
    keyedBodyDeclaration = true;
}

bool unitKeysHoldEveryBody() { return !keyedBodyDeclaration && bodyRedeclarations.empty(); }

bool isBodyRedeclaration(const clang::Decl *decl) { return bodyRedeclarations.contains(decl); }

const clang::Decl *firstDeclarationOutsideBodies(const clang::Decl *decl) {
  const clang::Decl *first = decl->getCanonicalDecl();
  if (bodyRedeclarations.empty() || !bodyRedeclarations.contains(first))
    return first;
  // Serials grow in the order the declarations were made.
  const clang::Decl *best = nullptr;
  for (const clang::Decl *q : decl->redecls())
    if (!bodyRedeclarations.contains(q) && (!best || q->getID() < best->getID()))
      best = q;
  return best ? best : first;
}

} // namespace tarvex
