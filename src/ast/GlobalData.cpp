#include "ast/GlobalData.h"

#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/OrderedLookup.h"
#include "core/ThreadState.h"

#include <algorithm>
#include <shared_mutex>

namespace tarvex {

namespace {
std::shared_mutex globalDataMutex;
thread_local int readerDepth = 0;

/// Whether the combination keeps the position (module, file, line, name) of `first`: a
/// definition before a declaration, then the lower module number, the filed one on a tie.
bool firstHoldsPosition(const ExternalDeclRecord &first, const ExternalDeclRecord &second) {
  if (first.isDefinition != second.isDefinition)
    return first.isDefinition;
  return first.moduleNumber < second.moduleNumber;
}

/// Whether the combination keeps the alignment of `first`: the one with an alignment
/// declaration, else the greater basis, value and spelling, else the position record's.
bool firstHoldsAlignment(const ExternalDeclRecord &first, const ExternalDeclRecord &second, bool firstPosition) {
  if (first.alignmentLine == 0 || second.alignmentLine == 0)
    return first.alignmentLine != 0;
  if (first.alignmentBasis != second.alignmentBasis)
    return first.alignmentBasis > second.alignmentBasis;
  if (first.alignmentValue != second.alignmentValue)
    return first.alignmentValue > second.alignmentValue;
  if (first.alignmentSpelling != second.alignmentSpelling)
    return first.alignmentSpelling > second.alignmentSpelling;
  return firstPosition;
}
} // namespace

void combineIntoFiledRecord(ExternalDeclRecord &filed, ExternalDeclRecord &&record) {
  const ExternalDeclRecord &first = record;
  ExternalDeclRecord &r = filed;
  // What depends on the filed record as it was, before it changes.
  const bool firstPosition = firstHoldsPosition(first, r);
  const bool firstAlignment = firstHoldsAlignment(first, r, firstPosition);
  const bool alignmentConflict = first.alignmentConflict || r.alignmentConflict ||
                                 (first.alignmentLine != 0 && r.alignmentLine != 0 &&
                                  first.alignmentSpelling != r.alignmentSpelling);
  const bool severalModules = first.referenced && r.referenced && first.moduleNumber != r.moduleNumber;
  // An implicit declaration does not decide the library state when an explicit one exists.
  const bool firstCounts = !first.isImplicit || r.isImplicit;
  const bool secondCounts = !r.isImplicit || first.isImplicit;
  const bool inLibrary = (firstCounts && first.inLibrary) || (secondCounts && r.inLibrary);
  const bool outsideLibrary = (firstCounts && first.outsideLibrary) || (secondCounts && r.outsideLibrary);
  if (firstPosition) {
    r.moduleNumber = first.moduleNumber;
    r.fileName = std::move(record.fileName);
    r.line = first.line;
    r.name = std::move(record.name);
    r.hasTypeHash = first.hasTypeHash;
    r.typeHash[0] = first.typeHash[0];
    r.typeHash[1] = first.typeHash[1];
  }
#define TRVX_OR(field) r.field = first.field || r.field;
  TRVX_OR(accessed)
  TRVX_OR(isDefinition)
  TRVX_OR(referenced)
  TRVX_OR(givenValue)
  TRVX_OR(referencedInSeveralModules)
  TRVX_OR(declaredInHeader)
  TRVX_OR(referencedInSeveralFunctions)
  TRVX_OR(usedAsType)
  TRVX_OR(namedByTypedef)
  TRVX_OR(usedAsBase)
  TRVX_OR(introducesVirtual)
  TRVX_OR(nonConstantInitializer)
  TRVX_OR(markedUnused)
  TRVX_OR(referencedWithoutDefinition)
  TRVX_OR(cExternalLinkage)
  TRVX_OR(externalValueRead)
  TRVX_OR(bodyEndReachable)
  TRVX_OR(registeredAsSignalHandler)
  TRVX_OR(registeredForExceptionSignal)
  TRVX_OR(analysedAsSignalHandler)
#undef TRVX_OR
  r.initializerReferences.merge(record.initializerReferences);
  r.isImplicit = first.isImplicit && r.isImplicit;
  r.inLibrary = inLibrary;
  r.outsideLibrary = outsideLibrary;
  if (r.referencedInSeveralModules || r.referencedInSeveralFunctions)
    r.referencingFunction.clear();
  else if (!first.referencingFunction.empty())
    r.referencingFunction = std::move(record.referencingFunction);
  if (severalModules)
    r.referencedInSeveralModules = true;
  if (firstAlignment) {
    r.alignmentSpelling = std::move(record.alignmentSpelling);
    r.alignmentBasis = first.alignmentBasis;
    r.alignmentValue = first.alignmentValue;
    r.alignmentModule = first.alignmentModule;
    r.alignmentFileName = std::move(record.alignmentFileName);
    r.alignmentLine = first.alignmentLine;
  }
  r.alignmentConflict = alignmentConflict;
}

ExternalDeclRecord combineExternalDeclRecords(const ExternalDeclRecord &first,
                                              const ExternalDeclRecord &second) {
  ExternalDeclRecord r = second;
  combineIntoFiledRecord(r, ExternalDeclRecord(first));
  return r;
}

void fileExternalDeclRecord(std::map<std::string, ExternalDeclRecord> &registry,
                            const std::string &key, ExternalDeclRecord record) {
  // A new key takes the record in place; the record is left as it is where the key is
  // held already.
  auto [it, inserted] = registry.try_emplace(key, std::move(record));
  if (!inserted)
    combineIntoFiledRecord(it->second, std::move(record));
}

LintGlobalData &threadGlobalData() {
  static thread_local LintGlobalData data;
  return data;
}

LintGlobalData &sharedGlobalData() {
  static LintGlobalData data;
  return data;
}

GlobalDataReader::GlobalDataReader() {
  if (readerDepth++ == 0)
    globalDataMutex.lock_shared();
}

GlobalDataReader::~GlobalDataReader() {
  TRVX_CHECK(readerDepth > 0);
  if (--readerDepth == 0)
    globalDataMutex.unlock_shared();
}

GlobalDataWriter::GlobalDataWriter() {
  TRVX_CHECK(readerDepth == 0);
  globalDataMutex.lock();
}

GlobalDataWriter::~GlobalDataWriter() { globalDataMutex.unlock(); }

int globalDataReaderDepth() { return readerDepth; }

void recordModuleMacro(LintGlobalData &data, llvm::StringRef name, bool used, uint32_t moduleNumber,
                       bool library) {
  auto [it, inserted] = data.headerMacros.try_emplace(name, HeaderMacroRecord{moduleNumber, used, library});
  if (inserted)
    return;
  it->second.moduleNumber = std::min(it->second.moduleNumber, moduleNumber);
  it->second.used = it->second.used || used;
  it->second.library = it->second.library || library;
}

void mergeGlobalData(LintGlobalData &module) {
  GlobalDataWriter hold;
  LintGlobalData &shared = sharedGlobalData();
  // The first module's records are taken whole: filed one by one into empty maps, each
  // key would be new and keep its record as it is.
  if (shared.externalDeclarations.empty())
    shared.externalDeclarations.swap(module.externalDeclarations);
  // The module's keys come in their order: each is placed from where the one before it
  // was, and a new one moves its entry over, key and record, as they stand.
  std::map<std::string, ExternalDeclRecord> &registry = shared.externalDeclarations;
  auto at = registry.begin();
  while (!module.externalDeclarations.empty()) {
    auto entry = module.externalDeclarations.extract(module.externalDeclarations.begin());
    at = lowerBoundFrom(registry, at, entry.key());
    if (at != registry.end() && !registry.key_comp()(entry.key(), at->first))
      combineIntoFiledRecord(at->second, std::move(entry.mapped()));
    else
      at = registry.insert(at, std::move(entry));
  }
  if (shared.stackUsageRecords.empty())
    shared.stackUsageRecords.swap(module.stackUsageRecords);
  for (auto &[key, record] : module.stackUsageRecords)
    shared.stackUsageRecords.try_emplace(key, std::move(record));
  module.stackUsageRecords.clear();
  if (!currentLint().wrapUpRun) {
    HeldModuleMetrics &held = shared.heldMetrics.emplace(currentLint().moduleNumber, HeldModuleMetrics())->second;
    held.data = std::move(module.metrics);
    held.libraryOverrides = currentContext().isOn(Flag::lo);
    module.metrics = MetricData();
  }
  shared.signalHandlerNames.insert(module.signalHandlerNames.begin(), module.signalHandlerNames.end());
  module.signalHandlerNames.clear();
  // The first module's header macros are taken whole as well.
  if (shared.headerMacros.empty())
    shared.headerMacros.swap(module.headerMacros);
  for (const auto &entry : module.headerMacros)
    recordModuleMacro(shared, entry.getKey(), entry.second.used, entry.second.moduleNumber, entry.second.library);
  module.headerMacros.clear();
  if (!module.recordedCalls.empty()) {
    std::lock_guard<std::mutex> calls(recordedCallsMutex());
    mergeRecordedCalls(shared.recordedCalls, module.recordedCalls);
  }
}

void mergeHeldMetrics() {
  GlobalDataWriter hold;
  LintGlobalData &shared = sharedGlobalData();
  for (auto &[number, held] : shared.heldMetrics)
    mergeMetricData(shared.metrics, held.data, held.libraryOverrides);
  shared.heldMetrics.clear();
}

std::mutex &recordedCallsMutex() {
  static std::mutex mutex;
  return mutex;
}

void passRecordedCallsOn(LintGlobalData &module) {
  if (module.recordedCalls.empty())
    return;
  std::lock_guard<std::mutex> calls(recordedCallsMutex());
  mergeRecordedCalls(sharedGlobalData().nextPassCalls, module.recordedCalls);
}

void beginPassOfRecordedCalls() {
  std::lock_guard<std::mutex> calls(recordedCallsMutex());
  LintGlobalData &shared = sharedGlobalData();
  mergeRecordedCalls(shared.recordedCalls, shared.nextPassCalls);
}

} // namespace tarvex
