#include "metrics/MetricData.h"

#include "ast/CrossModuleKeys.h"
#include "ast/GlobalData.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "metrics/MetricBase.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "llvm/Support/raw_ostream.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

FileMetricRecord::FileMetricRecord() : MetricRecord(&metricSubject("file")) {}
TranslationUnitMetricRecord::TranslationUnitMetricRecord() : MetricRecord(&metricSubject("translation_unit")) {}
ProjectMetricRecord::ProjectMetricRecord() : MetricRecord(&metricSubject("project")) {}
FunctionMetricRecord::FunctionMetricRecord() : MetricRecord(&metricSubject("function")) {}
ClassMetricRecord::ClassMetricRecord() : MetricRecord(&metricSubject("class")) {}

int32_t MetricData::fileIndex(const std::string &name) {
  auto [it, inserted] = fileNames.try_emplace(name, int32_t(fileTable.size()));
  if (inserted)
    fileTable.push_back(name);
  return it->second;
}

MetricData &metricData() {
  if (isModuleThread() && passCounter() == 0)
    return threadGlobalData().metrics;
  // A module thread of a later run shares the run's store with the other modules: it
  // reads it under the shared hold, never beside a writer of the run's data.
  TRVX_CHECK(!isModuleThread() || globalDataReaderDepth() > 0);
  return sharedGlobalData().metrics;
}

FileMetricRecord &getFileMetricRecord(MetricData &store, const clang::SourceManager &sm, clang::FileID fid) {
  TRVX_CHECK(passCounter() == 0);
  std::string name = "<unknown>";
  if (clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(fid))
    name = normalizePath(std::string(entry->getName()));
  return store.files[store.fileIndex(name)];
}

FileMetricRecord *findFileMetricRecord(MetricData &store, int32_t index) {
  auto it = store.files.find(index);
  return it == store.files.end() ? nullptr : &it->second;
}

FunctionMetricRecord *findFunctionMetricRecord(MetricData &store, const std::string &key) {
  auto it = store.functions.find(key);
  return it == store.functions.end() ? nullptr : &it->second;
}

ClassMetricRecord *findClassMetricRecord(MetricData &store, const std::string &key) {
  auto it = store.classes.find(key);
  return it == store.classes.end() ? nullptr : &it->second;
}

namespace {
template <class Map, class Keys> std::vector<MetricRecord *> recordsOf(Map &map, const Keys &keys) {
  std::vector<MetricRecord *> out;
  for (const std::string &key : keys) {
    auto it = map.find(key);
    if (it != map.end())
      out.push_back(&it->second);
  }
  return out;
}
} // namespace

std::vector<MetricRecord *> functionRecordsOf(const std::set<std::string> &keys) {
  return recordsOf(metricData().functions, keys);
}
std::vector<MetricRecord *> classRecordsOf(const std::set<std::string> &keys) {
  return recordsOf(metricData().classes, keys);
}
std::vector<MetricRecord *> functionRecordsOf(const std::vector<std::string> &keys) {
  return recordsOf(metricData().functions, keys);
}
std::vector<MetricRecord *> classRecordsOf(const std::vector<std::string> &keys) {
  return recordsOf(metricData().classes, keys);
}

namespace {
/// A function or class that is a template or is written inside one: measured once, as
/// written, though it has no cross-module key (the front end mangles no template).
bool isTemplatedMetricEntity(const clang::Decl *decl) {
  if (decl->isInvalidDecl() || llvm::isa<clang::CXXDeductionGuideDecl>(decl))
    return false;
  if (!decl->isTemplated() && !decl->getDeclContext()->isDependentContext())
    return false;
  return llvm::isa<clang::FunctionDecl, clang::RecordDecl>(decl);
}

/// The key of such an entity: its qualified name as diagnostics print it (a partial
/// specialization with its arguments) and, for a function, its type, so that overloads
/// stay apart and every module that includes the template gives the same key.
std::string templatedMetricKey(const clang::NamedDecl *d) {
  std::string key = "TP@";
  llvm::raw_string_ostream os(key);
  d->getNameForDiagnostic(os, d->getASTContext().getPrintingPolicy(), /*Qualified=*/true);
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    os << "|" << f->getType().getCanonicalType().getAsString();
  os.flush();
  return key;
}
} // namespace

std::string metricEntityKey(const clang::Decl *decl) {
  if (!decl)
    return {};
  std::string key;
  if (isTemplatedMetricEntity(decl))
    key = templatedMetricKey(llvm::cast<clang::NamedDecl>(decl));
  else if (isIntermoduleEntity(decl))
    key = intermoduleKey(decl);
  else
    return {};
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl);
  const bool cxxTag = llvm::isa<clang::TagDecl>(decl) && decl->getASTContext().getLangOpts().CPlusPlus;
  bool local = named && !named->isExternallyVisible();
  if (llvm::isa<clang::TagDecl>(decl) && !cxxTag)
    local = true;
  if (!local)
    return key;
  // The file of the definition when there is one, so that a declaration and the definition
  // it leads to agree.
  const clang::Decl *where = decl;
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(decl); f && f->getDefinition())
    where = f->getDefinition();
  else if (const auto *t = llvm::dyn_cast<clang::TagDecl>(decl); t && t->getDefinition())
    where = t->getDefinition();
  const clang::SourceManager &sm = decl->getASTContext().getSourceManager();
  clang::SourceLocation loc = sm.getExpansionLoc(where->getLocation());
  std::string file;
  if (loc.isValid())
    if (clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(sm.getFileID(loc)))
      file = normalizePath(std::string(entry->getName()));
  return key + "@" + file;
}

std::string metricFieldKey(const clang::FieldDecl *field) {
  return metricEntityKey(field->getParent()) + "::" + fieldPositionKey(field) + field->getName().str();
}

namespace {
template <class Record, class Map>
Record *getEntityRecord(Map &map, const clang::Decl *decl) {
  std::string key = metricEntityKey(decl);
  if (key.empty())
    return nullptr;
  // Worker threads of the wrap-up run share the store: they only look records up.
  if (passCounter() != 0 || currentLint().wrapUpRun) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  }
  auto [it, inserted] = map.try_emplace(key);
  if (inserted)
    it->second.key = key;
  return &it->second;
}
} // namespace

FunctionMetricRecord *getFunctionMetricRecord(MetricData &store, const clang::Decl *decl) {
  return getEntityRecord<FunctionMetricRecord>(store.functions, decl);
}

ClassMetricRecord *getClassMetricRecord(MetricData &store, const clang::Decl *decl) {
  return getEntityRecord<ClassMetricRecord>(store.classes, decl);
}

std::map<std::string, const clang::Decl *> &metricEntityDecls() {
  static thread_local std::map<std::string, const clang::Decl *> decls;
  return decls;
}

namespace {

/// Moves the module's record into the shared map; a record already there passes on only
/// its library flag, combined by the flag lo. A collected record is never replaced by one
/// made only as a reference (the base of a class some other module measured).
template <class Map, class Key>
void moveRecord(Map &shared, const Key &key, typename Map::mapped_type &record, bool libraryOverrides) {
  auto it = shared.find(key);
  if (it != shared.end()) {
    if (it->second.collected && !record.collected)
      return;
    record.isLibrary = libraryOverrides ? (record.isLibrary || it->second.isLibrary)
                                        : (record.isLibrary && it->second.isLibrary);
    record.firstModule = std::min(record.firstModule, it->second.firstModule);
  }
  shared.insert_or_assign(key, std::move(record));
}

/// The keys of `earlier` that `later` lacks, appended in their order.
void appendMissing(std::vector<std::string> &later, const std::vector<std::string> &earlier) {
  std::set<std::string> present(later.begin(), later.end());
  for (const std::string &key : earlier)
    if (present.insert(key).second)
      later.push_back(key);
}

} // namespace

void mergeMetricData(MetricData &shared, MetricData &module, bool libraryOverrides) {
  TRVX_CHECK(&shared != &module);
  const bool lo = libraryOverrides;
  // The module numbers its files on its own; the shared store by name.
  std::vector<int32_t> sharedIndex(module.fileTable.size());
  for (size_t i = 0; i < module.fileTable.size(); ++i)
    sharedIndex[i] = shared.fileIndex(module.fileTable[i]);
  for (auto &[number, record] : module.translationUnits) {
    if (record.mainFileIndex >= 0 && size_t(record.mainFileIndex) < sharedIndex.size())
      record.mainFileIndex = sharedIndex[size_t(record.mainFileIndex)];
    moveRecord(shared.translationUnits, number, record, lo);
  }
  for (auto &[index, record] : module.files) {
    TRVX_CHECK(index >= 0 && size_t(index) < sharedIndex.size());
    moveRecord(shared.files, sharedIndex[size_t(index)], record, lo);
  }
  for (auto &[key, record] : module.functions)
    moveRecord(shared.functions, key, record, lo);
  for (auto &[key, record] : module.classes) {
    // The classes deriving from a class are spread over the modules: keep them all.
    if (ClassMetricRecord *earlier = findClassMetricRecord(shared, key)) {
      record.responseSet.insert(earlier->responseSet.begin(), earlier->responseSet.end());
      std::vector<std::string> children = earlier->childKeys;
      appendMissing(children, record.childKeys);
      record.childKeys = children;
      earlier->childKeys = std::move(children);
    }
    moveRecord(shared.classes, key, record, lo);
  }
  module.translationUnits.clear();
  module.files.clear();
  module.fileNames.clear();
  module.fileTable.clear();
  module.functions.clear();
  module.classes.clear();
}

} // namespace tarvex
