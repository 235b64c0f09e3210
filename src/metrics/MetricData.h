// The store of measured entities: one record per file, translation unit, function and
// class, and the project record. Each module fills the store of its own global data; the
// module-end merge folds it into the run's shared store.
#pragma once
#include "metrics/HalsteadScanner.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace clang {
class FileID;
class SourceManager;
} // namespace clang

namespace tarvex {

struct MetricSubject;

/// The header every entity record begins with.
struct MetricRecord {
  std::string name;     // file name, or qualified name of a function or class
  std::string key;      // cross-module key of a function or class
  std::string location; // "file:line:column" of a function
  MetricSubject *subject = nullptr;
  bool isLibrary = false;
  bool collected = false; // false for a record made only as a reference

  explicit MetricRecord(MetricSubject *subject) : subject(subject) {}
};

struct FileMetricRecord : MetricRecord {
  FileMetricRecord();
  uint32_t numLines = 0;
  uint32_t numCommentLines = 0;
  uint32_t numCodeLines = 0;
  uint32_t numEmptyLines = 0;
  uint32_t numIncludeDirectives = 0;
  HalsteadCounts halstead;
  std::set<std::string> definedFunctions; // keys of functions defined in the file
  std::set<std::string> definedClasses;   // keys of classes defined in the file
};

struct TranslationUnitMetricRecord : MetricRecord {
  TranslationUnitMetricRecord();
  uint32_t physicalLines = 0;
  uint32_t physicalCommentLines = 0;
  uint32_t physicalCodeLines = 0;
  uint32_t distinctFiles = 0;
  uint32_t maxIncludeDepth = 0;
  int32_t mainFileIndex = -1;
};

struct ProjectMetricRecord : MetricRecord {
  ProjectMetricRecord();
  uint32_t translationUnits = 0;
  uint32_t distinctFiles = 0;
  uint32_t physicalLines = 0;
  uint32_t physicalCommentLines = 0;
  uint32_t physicalCodeLines = 0;
  uint32_t messages = 0;
  uint32_t supplementalMessages = 0;
  uint32_t errorMessages = 0;
  uint32_t warningMessages = 0;
  uint32_t infoMessages = 0;
  uint32_t electiveMessages = 0;
  uint32_t recursiveCycles = 0;
  std::set<std::string> functionKeys;
  std::set<std::string> classKeys;
};

/// The record of a function definition; the function metrics add their fields here.
struct FunctionMetricRecord : MetricRecord {
  FunctionMetricRecord();
};

/// The record of a class definition; the class metrics add their fields here.
struct ClassMetricRecord : MetricRecord {
  ClassMetricRecord();
};

struct MetricData {
  ProjectMetricRecord project;
  std::map<int32_t, FileMetricRecord> files; // by file index
  std::map<std::string, int32_t> fileNames;  // normalised name -> file index
  std::vector<std::string> fileTable;        // file index -> normalised name
  std::map<uint32_t, TranslationUnitMetricRecord> translationUnits; // by module number
  std::map<std::string, FunctionMetricRecord> functions;            // by cross-module key
  std::map<std::string, ClassMetricRecord> classes;                 // by cross-module key

  /// The index of a normalised file name, numbering it on first use.
  int32_t fileIndex(const std::string &name);
};

/// The store in effect: the module's own during its first-pass walk, else the run's.
MetricData &metricData();

/// The record of the file `fid` of `sm`, made on first use (first pass only).
FileMetricRecord &getFileMetricRecord(MetricData &store, const clang::SourceManager &sm, clang::FileID fid);
FileMetricRecord *findFileMetricRecord(MetricData &store, int32_t index);
FunctionMetricRecord *findFunctionMetricRecord(MetricData &store, const std::string &key);
ClassMetricRecord *findClassMetricRecord(MetricData &store, const std::string &key);
/// The function (class) records of `keys` in the store in effect, in key order; a key
/// without a record is left out.
std::vector<MetricRecord *> functionRecordsOf(const std::set<std::string> &keys);
std::vector<MetricRecord *> classRecordsOf(const std::set<std::string> &keys);

/// Folds a module's store into the shared one (the module's records are moved); the
/// caller holds the global-data writer lock. Nothing happens in the wrap-up run.
void mergeMetricData(MetricData &shared, MetricData &module);

} // namespace tarvex
