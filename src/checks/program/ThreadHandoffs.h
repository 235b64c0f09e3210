// What the syntax-tree walk hands to the thread analysis: mutex variables and mutex
// members of shared variables, functions whose address a shared variable's initializer
// takes, enumerators and the values of the recursive mutex type, and (in the wrap-up)
// function definitions. The thread analysis installs its per-unit model and its run-wide
// part here; while it does not, the walk hands over nothing.
#pragma once
#include "clang/AST/Type.h"
#include "clang/Basic/SourceLocation.h"

#include <cstdint>
#include <string>

namespace clang {
class CXXRecordDecl;
class Decl;
class EnumConstantDecl;
class FieldDecl;
class FunctionDecl;
class VarDecl;
} // namespace clang

namespace tarvex {

class FunctionSemantics;
class LintASTAnalyzer;

/// The per-unit model of the thread analysis, as the walk feeds it.
class TaUnit {
public:
  virtual ~TaUnit() = default;
  /// The analysis is on, no wrap-up pass runs and no function walk is in progress.
  virtual bool isActiveOutsideFunction() const = 0;
  /// Whether the canonical declaration takes part in cross-module matching.
  virtual bool isTrackedDecl(const clang::Decl *decl) const = 0;
  /// Whether the type can hold data shared between threads.
  virtual bool isTrackableType(clang::QualType type) const = 0;
  /// The checked semantics of a function, or null.
  virtual const FunctionSemantics *getCallSemantics(const clang::FunctionDecl *function, clang::SourceLocation loc) = 0;
  virtual unsigned mutexIndexOf(const clang::Decl *decl) = 0;
  virtual unsigned getMutexIndex(const std::string &key, const std::string &name) = 0;
  /// The key of a variable or member entity (prefix "#e").
  virtual std::string entityKey(const std::string &path, const clang::Decl *decl, bool linkage) = 0;
  /// States: 0 no, 1 yes, 2 unknown.
  virtual void noteMutexUse(unsigned index, int recursive, int shared, clang::SourceLocation loc) = 0;
  virtual void noteFunctionAddressTaken(const clang::FunctionDecl *function, clang::SourceLocation loc) = 0;
  virtual void noteRecursiveMutexEnumerator(const clang::EnumConstantDecl *enumerator) = 0;
  /// A value to which the recursive mutex type expands: mutex attributes set to it count
  /// as recursive.
  virtual void addRecursiveMutexTypeValue(int64_t value) = 0;
};

/// The run-wide thread analysis.
class TaGlobal {
public:
  virtual ~TaGlobal() = default;
  /// The whole-program thread checks of one function definition of the wrap-up unit.
  virtual void checkFunctionDefinition(const clang::FunctionDecl *function) = 0;
};

/// The model of the unit walked on the calling thread; null while no thread analysis runs.
TaUnit *&threadAnalysisUnit();
/// The run-wide thread analysis; null while there is none.
TaGlobal *&globalThreadAnalysis();

/// Hands a function declaration of the wrap-up unit to the run-wide thread analysis (the
/// analysis adds the walk slot that calls it).
void RecordThreadAnalysisFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function);

} // namespace tarvex
