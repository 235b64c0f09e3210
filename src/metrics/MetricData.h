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
class Decl;
class FieldDecl;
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
  /// The lowest module number whose first pass measured the entity (a function or class
  /// of a shared header is measured by every unit that includes it).
  uint32_t firstModule = UINT32_MAX;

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

/// The record of a function definition. The counters are named like their metrics.
struct FunctionMetricRecord : MetricRecord {
  FunctionMetricRecord();
  HalsteadCounts halsteadCounts;
  uint32_t num_lines = 0, num_comment_lines = 0, num_code_lines = 0, num_empty_lines = 0;
  uint32_t num_return_stmts = 0, cyclomatic_complexity = 0, num_loops = 0, num_forward_goto_stmts = 0,
           num_backward_goto_stmts = 0, num_monocarpic_do_stmts = 0, num_non_term_cond_loops = 0,
           num_parameters = 0, num_parameters_with_default_args = 0, num_non_static_local_vars = 0,
           num_static_local_vars = 0, max_if_else_chain_paths = 0, num_global_vars_referenced = 0,
           num_control_stmts = 0, num_selection_stmts = 0, num_jump_stmts = 0, num_if_stmts = 0,
           num_for_stmts = 0, num_while_stmts = 0, num_do_stmts = 0, num_try_stmts = 0,
           num_switch_stmts = 0, num_switch_cases = 0, num_throw_exprs = 0, num_else = 0, num_stmts = 0,
           num_expr_stmts = 0, max_scope_nesting_depth = 0;
  double avg_scope_nesting_depth = 0;
  uint32_t max_loop_nesting_depth = 0;
  double npath = 0;
  uint32_t max_cases_in_switch = 0, num_catch_handlers = 0, max_catch_handlers_in_try = 0,
           num_switch_stmts_without_default = 0, num_calls = 0, num_labels = 0, num_incoming_calls = 0,
           num_calling_functions = 0, num_called_functions = 0;
  std::string parentClassKey; // the class of a member function
  uint32_t num_instance_data_members_read = 0, num_instance_data_members_written = 0,
           num_mutable_instance_data_members_read = 0, num_mutable_instance_data_members_written = 0,
           num_instance_data_members_referenced = 0, num_non_static_calls_non_this = 0;
  std::set<std::string> methodCallees;          // keys of the functions a member function calls
  std::set<std::string> referencedDataMembers;  // keys of the data members read or written
  std::map<std::string, uint32_t> calleeCallCounts; // callee key -> number of calls
  bool isSpecialMember = false;
};

/// The record of a class, struct or union definition.
struct ClassMetricRecord : MetricRecord {
  ClassMetricRecord();
  uint32_t num_lines = 0, num_comment_lines = 0, num_code_lines = 0, num_empty_lines = 0;
  uint32_t num_non_static_data_members = 0, num_non_static_member_functions = 0;
  uint32_t num_public_data_members = 0, num_protected_data_members = 0, num_private_data_members = 0;
  uint32_t num_reference_data_members = 0, num_pointer_data_members = 0, num_mutable_data_members = 0;
  double instance_data_implementation_partition = 0;
  uint32_t num_public_member_functions = 0, num_protected_member_functions = 0,
           num_private_member_functions = 0, num_inline_def_member_functions = 0,
           num_virtual_member_functions = 0, num_public_virtual_member_functions = 0,
           num_pure_virtual_member_functions = 0, num_const_member_functions = 0;
  uint32_t lack_of_cohesion_in_methods = 0;
  std::vector<std::string> baseKeys;           // immediate bases, in base-list order
  std::vector<std::string> childKeys;          // classes naming this one as immediate base
  std::vector<std::string> memberFunctionKeys; // in declaration order
  std::set<std::string> responseSet;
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
/// The same for a sequence of keys, in its order; a key given twice gives its record twice.
std::vector<MetricRecord *> functionRecordsOf(const std::vector<std::string> &keys);
std::vector<MetricRecord *> classRecordsOf(const std::vector<std::string> &keys);

/// The key of a function or class record: the cross-module key, followed for an entity
/// that other modules cannot see (internal linkage, a C tag) by "@" and its defining
/// file, so that two modules' `static` functions of one name keep apart. Empty when the
/// declaration takes no part in cross-module matching.
std::string metricEntityKey(const clang::Decl *decl);
/// The key of a data member in `referencedDataMembers`: its class's key and its position.
std::string metricFieldKey(const clang::FieldDecl *field);
/// The record under the declaration's key, made on first use in the first pass; in later
/// runs only looked up. Null without a key.
FunctionMetricRecord *getFunctionMetricRecord(MetricData &store, const clang::Decl *decl);
ClassMetricRecord *getClassMetricRecord(MetricData &store, const clang::Decl *decl);
/// The calling thread's map from record key to the declaration of the unit being linted,
/// filled in the wrap-up run and under -unit_check.
std::map<std::string, const clang::Decl *> &metricEntityDecls();

/// Folds a module's store into the shared one (the module's records are moved), with the
/// flag lo as it was where the module ended (`libraryOverrides`).
void mergeMetricData(MetricData &shared, MetricData &module, bool libraryOverrides);

/// A first-run module's store, kept until the modules before it have joined theirs: which
/// record of an entity the run keeps, and the numbers of its files, follow the order of
/// the modules, not the order in which they end.
struct HeldModuleMetrics {
  MetricData data;
  bool libraryOverrides = false;
};
using HeldMetrics = std::multimap<uint32_t, HeldModuleMetrics>; // by module number

} // namespace tarvex
