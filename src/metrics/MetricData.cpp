#include "metrics/MetricData.h"

#include "ast/GlobalData.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "metrics/MetricBase.h"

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
template <class Map> std::vector<MetricRecord *> recordsOf(Map &map, const std::set<std::string> &keys) {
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

namespace {

/// Moves the module's record into the shared map; a record already there passes on only
/// its library flag, combined by the flag lo.
template <class Map, class Key>
void moveRecord(Map &shared, const Key &key, typename Map::mapped_type &record, bool libraryOverrides) {
  auto it = shared.find(key);
  if (it != shared.end())
    record.isLibrary = libraryOverrides ? (record.isLibrary || it->second.isLibrary)
                                        : (record.isLibrary && it->second.isLibrary);
  shared.insert_or_assign(key, std::move(record));
}

} // namespace

void mergeMetricData(MetricData &shared, MetricData &module) {
  TRVX_CHECK(&shared != &module);
  if (currentLint().wrapUpRun)
    return;
  const bool lo = currentContext().isOn(Flag::lo);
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
  for (auto &[key, record] : module.classes)
    moveRecord(shared.classes, key, record, lo);
  module.translationUnits.clear();
  module.files.clear();
  module.fileNames.clear();
  module.fileTable.clear();
  module.functions.clear();
  module.classes.clear();
}

} // namespace tarvex
