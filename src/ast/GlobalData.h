// What the analysis of one module leaves for the rest of the run: the declarations seen
// from other modules (the external-declaration registry) and the stack usage of each
// function. A module thread fills its own instance and merges it into the run's shared
// instance under one lock; the whole-program checks of the wrap-up read the shared one.
#pragma once
#include "metrics/MetricData.h"
#include "vt/ValueSummary.h"

#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace clang {
class EnumConstantDecl;
class FieldDecl;
class TypedefDecl;
} // namespace clang

namespace tarvex {

/// One entity seen from several modules, combined over every declaration of it.
struct ExternalDeclRecord {
  uint32_t moduleNumber = 0;
  std::string fileName; // the file of the position declaration
  uint32_t line = 0;
  bool accessed = false;
  bool isDefinition = false;
  bool referenced = false;
  bool givenValue = false;
  bool inLibrary = false;
  bool outsideLibrary = false;
  bool isImplicit = false;
  bool referencedInSeveralModules = false;
  bool declaredInHeader = false;
  bool referencedInSeveralFunctions = false;
  bool usedAsType = false;
  bool namedByTypedef = false;
  bool usedAsBase = false;
  bool introducesVirtual = false;
  bool nonConstantInitializer = false;
  bool markedUnused = false;
  bool referencedWithoutDefinition = false;
  bool cExternalLinkage = false;
  bool externalValueRead = false;
  bool bodyEndReachable = false;
  bool registeredAsSignalHandler = false;
  bool registeredForExceptionSignal = false;
  /// The module holding the body registered the function as a handler itself and
  /// examined it at its end.
  bool analysedAsSignalHandler = false;
  bool alignmentConflict = false;
  std::string referencingFunction;
  std::string name;
  /// The digest of a tag's definition written in a module's own file, as two words (the
  /// position record's); `hasTypeHash` false when there is none.
  bool hasTypeHash = false;
  uint64_t typeHash[2] = {0, 0};
  std::set<std::string> initializerReferences;
  std::string alignmentSpelling;
  uint32_t alignmentValue = 0;
  uint8_t alignmentBasis = 0; // 1 when the alignment declaration is a definition
  uint32_t alignmentModule = 0;
  std::string alignmentFileName;
  uint32_t alignmentLine = 0; // 0: no alignment declaration
};

/// Combines the record of this module (`first`) with the one already filed (`second`).
ExternalDeclRecord combineExternalDeclRecords(const ExternalDeclRecord &first,
                                              const ExternalDeclRecord &second);
/// `filed = combineExternalDeclRecords(record, filed)`, in place: what the combination keeps
/// of `record` is moved out of it.
void combineIntoFiledRecord(ExternalDeclRecord &filed, ExternalDeclRecord &&record);

/// Files `record` under `key` in `registry`, combining it with a record already there.
void fileExternalDeclRecord(std::map<std::string, ExternalDeclRecord> &registry,
                            const std::string &key, ExternalDeclRecord record);

/// The stack usage of one function: its own automatic storage and what it calls.
struct StackUsageRecord {
  std::string name;
  std::string key;
  uint8_t kind = 5;   // 0 recursive loop .. 5 finite, 6 explicit, 7 external, 8 invalid
  bool isLibrary = false;
  uint32_t autoUsage = 0;
  uint32_t total = 0; // own usage plus the worst chain of callees, saturated
  /// Callees by name, each with its key; name order.
  std::map<std::string, std::string> callees;
  // Bookkeeping of the report.
  uint32_t index = 0;
  uint32_t lowLink = 0;
  bool onStack = false;
  bool done = false;
  std::string worstCalleeName;
  std::string worstCalleeKey;
  uint32_t worstCalleeUsage = 0;
};

/// A macro defined outside a module's main file, for the whole-program check of macros
/// never used anywhere.
struct HeaderMacroRecord {
  /// The lowest number of a module that defines it.
  uint32_t moduleNumber = 0;
  /// Used, or serving as an include guard, in some module.
  bool used = false;
  /// Defined in library code in some module: its message follows the library warning level.
  bool library = false;
};

struct LintGlobalData {
  /// Cross-module key to the combined record, in key order.
  std::map<std::string, ExternalDeclRecord> externalDeclarations;
  /// Names of the functions registered as signal handlers by a module without their body:
  /// the wrap-up run parses their bodies.
  std::set<std::string> signalHandlerNames;
  /// Function key to its stack usage; the first merged record of a key is kept.
  std::unordered_map<std::string, StackUsageRecord> stackUsageRecords;
  /// The measured files, units, functions and classes.
  MetricData metrics;
  /// In the run's data: the first run's module stores not merged yet.
  HeldMetrics heldMetrics;
  /// Macros defined outside the main file of a module, by name (looked up by name only,
  /// never listed in order).
  llvm::StringMap<HeaderMacroRecord> headerMacros;
  /// Typedefs, fields and enumerators declared outside the main file and outside library
  /// code, by qualified name: the first declaration registered under a name. They name
  /// nodes of the unit being walked: emptied when the next unit's walk begins, never
  /// merged.
  std::map<std::string, const clang::TypedefDecl *> typedefNames;
  std::map<std::string, const clang::FieldDecl *> fieldNames;
  std::map<std::string, const clang::EnumConstantDecl *> enumeratorNames;
  /// Calls of external functions whose bodies value tracking walks again in later passes
  /// with the recorded arguments. In the run's data, taken out under
  /// `recordedCallsMutex` by the pass that replays them.
  RecordedCallTable recordedCalls;
  /// In the run's data: the calls the replays of the wrap-up or of a later pass recorded,
  /// replayed in the pass after it (so that no replay depends on the order in which the
  /// modules of one pass end).
  RecordedCallTable nextPassCalls;
};

/// Guards the run's tables of recorded calls while a replay takes a callee's calls out.
std::mutex &recordedCallsMutex();

/// At the end of a module in the wrap-up or in a later pass: the calls its replays
/// recorded wait in the run's data for the next pass.
void passRecordedCallsOn(LintGlobalData &module);
/// At the start of a later pass: the calls the run before it recorded are replayed in it.
void beginPassOfRecordedCalls();

/// Enters a macro defined outside the main file of module `moduleNumber`: the lowest
/// module number is kept, the used and library states are ORed.
void recordModuleMacro(LintGlobalData &data, llvm::StringRef name, bool used, uint32_t moduleNumber,
                       bool library = false);

/// The calling thread's instance: what its module records until the merge.
LintGlobalData &threadGlobalData();

/// The run's shared instance. Read it under a `GlobalDataReader`, change it under a
/// `GlobalDataWriter`.
LintGlobalData &sharedGlobalData();

/// Shared hold of the run's data. A thread that already reads takes no second hold: a
/// nested shared lock would wait behind a writer queued after the first one.
class GlobalDataReader {
public:
  GlobalDataReader();
  ~GlobalDataReader();
  GlobalDataReader(const GlobalDataReader &) = delete;
  GlobalDataReader &operator=(const GlobalDataReader &) = delete;
};

/// Exclusive hold of the run's data; never taken while the thread reads.
class GlobalDataWriter {
public:
  GlobalDataWriter();
  ~GlobalDataWriter();
  GlobalDataWriter(const GlobalDataWriter &) = delete;
  GlobalDataWriter &operator=(const GlobalDataWriter &) = delete;
};

/// How many shared holds the calling thread has open.
int globalDataReaderDepth();

/// Merges a module's data into the run's: registry records are combined, the first stack
/// record of a key is kept; a first-run module's metric records are held for
/// `mergeHeldMetrics`. Takes the writer hold.
void mergeGlobalData(LintGlobalData &module);

/// Once the first run's modules have ended: their metric records join the run's, in the
/// order of the modules. Takes the writer hold.
void mergeHeldMetrics();

} // namespace tarvex
