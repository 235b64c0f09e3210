// The subjects "function" and "class": collection of a definition into its record, and
// the completion after all modules (incoming calls, cohesion, response for class).
#pragma once
#include "metrics/FileMetrics.h"

#include <string>

namespace clang {
class CXXRecordDecl;
class Decl;
class FunctionDecl;
class NamedDecl;
class RecordDecl;
} // namespace clang

namespace tarvex {

struct ClassMetricRecord;
struct FunctionMetricRecord;
struct MetricData;

/// The source text of a declaration, from the start of its range to the end of its last
/// token; empty when the two ends lie in different files.
std::string declSourceText(const clang::Decl *decl);

/// The name as the front end prints it in diagnostics, qualified, with template arguments.
std::string qualifiedDiagnosticName(const clang::NamedDecl *d);

/// The four line counts of a function or class from its text; an empty text leaves them.
template <class Record> void setTextLineCounts(Record &r, const std::string &text) {
  if (text.empty())
    return;
  LineCounts lines = countTextLines(text.data(), text.size());
  r.num_lines = lines.total;
  r.num_comment_lines = lines.comment;
  r.num_code_lines = lines.code;
  r.num_empty_lines = lines.blank;
}

void collectFunctionMetrics(FunctionMetricRecord &record, const clang::FunctionDecl *f);
void collectClassMetrics(ClassMetricRecord &record, const clang::RecordDecl *d);

/// Called by the walk for every declaration of the first pass of a module (measures the
/// function and class definitions when metrics are collected) and, where the module's
/// limits are checked by it, enters the definitions into `metricEntityDecls`.
void noteMetricEntity(const clang::Decl *d, bool firstPass, bool enterDeclaration);
/// Whether the walk has metric entities to note at all.
bool metricEntitiesWanted(bool firstPass);

/// The number of calls of the record's callees into their records.
void propagateIncomingCalls(MetricData &store, FunctionMetricRecord &record);
/// Partition, lack of cohesion and response set of a class record.
void computeDerivedClassMetrics(MetricData &store, ClassMetricRecord &record);

} // namespace tarvex
