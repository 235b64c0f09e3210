// The state that the syntax-tree checks share while one translation unit is walked, and
// the openers through which they report. Checks are plain functions that receive it.
#pragma once
#include "ast/DeclarationServices.h"
#include "ast/NodeKeyInfo.h"
#include "core/FileSpans.h"
#include "diag/InternalCondition.h"
#include "diag/LintDiagBuilder.h"

#include "clang/AST/DeclBase.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/StringMap.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <string>
#include <vector>

namespace clang {
class ASTContext;
class BinaryOperator;
class CallExpr;
class CompilerInstance;
class CXXRecordDecl;
class Decl;
class DecompositionDecl;
class DeclRefExpr;
class Expr;
class ForStmt;
class FunctionDecl;
class IfStmt;
class LabelDecl;
class NamedDecl;
class ParmVarDecl;
class SourceManager;
class Stmt;
class VarDecl;
} // namespace clang

namespace tarvex {

struct CheckSlot;

class FunctionSemantics;
class SideEffectAnalysis;

/// The exits found inside one `while`, `do`, `for` or `switch` statement being traversed.
struct LoopFrame {
  const clang::Stmt *statement = nullptr;
  /// Labels defined inside the statement.
  llvm::SmallPtrSet<const clang::LabelDecl *, 4> labels;
  /// `break` and `goto` statements found inside it.
  std::vector<const clang::Stmt *> exits;
};

/// A label defined in the current declaration.
struct LabelRecord {
  std::string name;
  clang::SourceLocation location;
};

class LintASTAnalyzer {
public:
  LintASTAnalyzer(clang::CompilerInstance &instance);
  ~LintASTAnalyzer();
  LintASTAnalyzer(const LintASTAnalyzer &) = delete;
  LintASTAnalyzer &operator=(const LintASTAnalyzer &) = delete;

  // --- reporting -----------------------------------------------------------------------
  /// Opens a diagnostic at `loc` about `node`; it is emitted when the builder goes away.
  LintDiagBuilder diag(clang::SourceLocation loc, const void *node, unsigned diagID,
                       const clang::NamedDecl *onlySymbol = nullptr);
  /// A diagnostic about a declaration or statement: the message path knows its node.
  template <class Node> LintDiagBuilder diag(clang::SourceLocation loc, const Node *node, unsigned diagID) {
    LintDiagBuilder builder = diag(loc, static_cast<const void *>(node), diagID);
    if constexpr (std::is_base_of_v<clang::Stmt, Node>)
      builder.about({nullptr, node});
    else if constexpr (std::is_base_of_v<clang::Decl, Node>)
      builder.about({node, nullptr});
    return builder;
  }
  /// A diagnostic about a statement whose only parameter is `symbol`: the issue decision
  /// matches the symbol patterns before the message is built.
  LintDiagBuilder diagNaming(clang::SourceLocation loc, const clang::Stmt *node, unsigned diagID,
                             const clang::NamedDecl *symbol) {
    LintDiagBuilder builder = diag(loc, static_cast<const void *>(node), diagID, symbol);
    builder.about({nullptr, node});
    builder << symbol;
    return builder;
  }
  LintDiagBuilder diagAtLocation(clang::SourceLocation loc, unsigned diagID) {
    return diag(loc, nullptr, diagID);
  }
  /// While the walk audits its slots' message lists (`slotMessageAuditOn`), the slot
  /// whose function is running: each message it opens must be in its list.
  const CheckSlot *auditedSlot = nullptr;
  /// Under the debug flag ^u, reports the unexpected internal condition `code` (message 2400,
  /// TRVX_CONDITION_CODE at the caller) at `loc` and answers true; otherwise does nothing
  /// and answers false.
  bool reportInternalCondition(uint32_t code, clang::SourceLocation loc);
  /// The same at a node's start; at ^u 2 or more the node is dumped too (then true).
  bool reportInternalCondition(uint32_t code, const clang::Stmt *s);
  bool reportInternalCondition(uint32_t code, const clang::Decl *d);

  // --- open functions ------------------------------------------------------------------
  void enterFunction(const clang::FunctionDecl *f);
  void leaveFunction();
  /// The innermost function being traversed, or null.
  const clang::FunctionDecl *currentFunction() const {
    return functionStack.empty() ? nullptr : functionStack.back();
  }
  void clearLabelRecords();

  // --- the call being traversed ----------------------------------------------------------
  /// Whether `ref` is the callee of the call whose children are being traversed.
  bool isCurrentCallee(const clang::Expr *ref) const;

  // --- function semantics --------------------------------------------------------------
  /// The semantics that apply to a function (null: none), looked up once per canonical
  /// declaration in the registry in force.
  const FunctionSemantics *semanticsOf(const clang::FunctionDecl *function);
  /// Forgets the semantics found for `function` (any of its declarations): the record that
  /// applies to it has changed, and the next question looks it up again.
  void forgetSemanticsOf(const clang::FunctionDecl *function);

  // --- facts about expressions, found once per node ---------------------------------------
  // A chain of n operators (`x + 1 + 1 ...`, `a && a && ...`) nests its left operands n deep;
  // what is asked at each operator about its whole left operand is kept for the operators
  // below it, so that the chain costs n and not n squared.
  /// The start of `s`.
  clang::SourceLocation beginOf(const clang::Stmt *s);
  /// The end of `s`: a chain nested through its last operands (`a ? b : c ? d : ...`,
  /// `a = b = ...`) ends as deep as it is long.
  clang::SourceLocation endOf(const clang::Stmt *s);
  /// The range of `s`, from beginOf to endOf.
  clang::SourceRange rangeOf(const clang::Stmt *s) { return {beginOf(s), endOf(s)}; }
  /// Whether evaluating `e` reads, before anything else, a variable whose value is no
  /// constant (a member or element reached through a pointer reads the pointer first):
  /// then `e` is no constant expression, and nothing more need be asked.
  bool readsVariableFirst(const clang::Expr *e);
  /// Whether evaluating `e` reads, before anything else, a variable the constant evaluator
  /// cannot read (neither const nor constexpr, nor a reference; a member or element
  /// reached through a pointer reads the pointer first): then the evaluator folds `e` to no
  /// value, and need not be asked.
  bool foldsToNoValue(const clang::Expr *e);
  /// The first assignment `s` holds (itself included), its children searched last to first.
  const clang::BinaryOperator *firstAssignmentIn(const clang::Stmt *s);

  // --- side effects ------------------------------------------------------------------------
  /// The unit's side-effect analysis (its caches and the functions in progress), created on
  /// first use over the semantics registry in force.
  SideEffectAnalysis &sideEffects();
  /// Frees the facts kept about the unit's expressions (where an operator chain begins
  /// and ends, which operand reads a variable first): the walk of the unit is done, and a
  /// later question finds them again.
  void releaseExpressionFacts();
  /// Empties those facts at the end of a function body's walk and value tracking, keeping
  /// the tables' room for the next function: what a later node asks is found again.
  void forgetFunctionExpressionFacts();
  /// Computes and caches the summary of a function being defined; nothing without a body.
  void computeFunctionSideEffects(const clang::FunctionDecl *function);

  clang::CompilerInstance *compilerInstance;
  clang::ASTContext *astContext;
  clang::SourceManager *sourceManager;

  const clang::CXXRecordDecl *stdExceptionClass = nullptr;
  int externalIdentifierCount = 0;
  bool externalIdentifierLimitReported = false;
  std::map<const clang::Decl *, const clang::ForStmt *> activeLoopVariables;
  std::map<const clang::ForStmt *, std::vector<const clang::Decl *>> loopVariablesByFor;
  /// Declarations instantiated from a template being traversed, innermost last.
  std::vector<const clang::Decl *> instantiationStack;
  /// Structured-binding declarations being traversed, innermost last.
  std::vector<const clang::DecompositionDecl *> decompositionStack;
  int lambdaDepth = 0;
  /// One list of loop frames per open function, innermost last.
  std::deque<std::vector<LoopFrame>> loopFrames;
  std::vector<std::string> referencedLabels;
  std::vector<LabelRecord> definedLabels;
  llvm::DenseMap<const clang::Decl *, bool> structCandidates;
  std::deque<const clang::FunctionDecl *> functionStack;
  /// The local variables (parameters included) of each open function, parallel to
  /// `functionStack`.
  std::deque<std::vector<const clang::VarDecl *>> functionLocals;
  std::vector<const clang::VarDecl *> staticVariables;
  std::vector<const clang::Expr *> decltypeOperands;
  std::set<const clang::Decl *> forIndexCandidates;
  bool declarationBeforeIncludePending = true;
  /// While a typedef or type-alias declaration is traversed.
  bool insideTypedef = false;
  /// While the size expression of a constant-size array type is traversed.
  bool insideArrayBound = false;
  /// Calls whose children are being traversed, innermost last.
  std::vector<const clang::CallExpr *> calleeStack;
  /// The statements being traversed, innermost last; a null entry stands for a
  /// declaration between two statements (a local declaration, a lambda's class).
  std::vector<const clang::Stmt *> walkPath;
  /// For an operand deep in a long run of operands on `walkPath` that a guard search passes
  /// straight through (`passesGuardSearch`), how many entries above it the run ends, and the
  /// entry there: found on the first climb through the run, kept until the function's walk
  /// ends, so that each climb through the run costs one step.
  mutable llvm::DenseMap<const clang::Stmt *, std::pair<uint32_t, const clang::Stmt *>> guardRunEnds;
  /// The declarations being traversed, innermost last: one for each null entry of
  /// `walkPath`, in the same order.
  std::vector<const clang::Decl *> declarationPath;
  /// The function semantics that apply to each callee met so far (null: none), by
  /// canonical declaration; the registry does not change while a unit is walked.
  llvm::DenseMap<const clang::FunctionDecl *, const FunctionSemantics *> semanticsOfCallee;
  /// The last answer of `semanticsOf`, for the declaration as it was asked about: the
  /// checks of one call ask for its callee in turn.
  const clang::FunctionDecl *lastSemanticsQuery = nullptr;
  const FunctionSemantics *lastSemanticsAnswer = nullptr;
  /// The last answer of the discarded-result checks to whether a node on the walk stands
  /// as a statement, for the node under the parent and grandparent it had: the statement
  /// checks of one node ask in turn.
  struct DiscardedStatementAnswer {
    const clang::Stmt *node = nullptr;
    const clang::Stmt *parent = nullptr;
    const clang::Stmt *grandparent = nullptr;
    bool discarded = false;
  } lastDiscardedStatement;
  /// How many `sizeof` and `typeid` expressions stand on `walkPath`.
  int sizeofOnPath = 0;
  /// How many asm statements stand on `walkPath` above its innermost null entry.
  int asmOnPath = 0;
  /// The first location of the declaration group whose specifiers were read last, and the
  /// text of the file they were read from.
  clang::SourceLocation lastSpecifierScan;
  clang::FileID specifierScanFile;
  /// The files of the unit met last by checks that ask for a location's file and offset.
  FileSpans fileSpans;
  /// The serials of the unit's declarations, for the checks and records that order or key
  /// declarations by them.
  DeclSerials declSerials;
  llvm::StringRef specifierScanText;
  /// The start of the last declaration group whose first comma was reported.
  clang::SourceLocation lastDeclaratorGroup;
  /// Messages issued once per location (a template's code is met again in its
  /// instantiations), by message number and location.
  llvm::DenseSet<std::pair<unsigned, unsigned>> judgedOncePerLocation;
  int typeidOnPath = 0;
  /// The `else if` links of the chains judged at their heads; a link leaves the set when
  /// the walk reaches it.
  llvm::DenseSet<const clang::IfStmt *> elseIfLinks;
  /// The signal handlers installed in the unit whose bodies it holds (canonical
  /// declarations), each with whether it was installed for an exception signal.
  std::map<const clang::FunctionDecl *, bool> signalHandlersWithBody;
  /// Parameters whose default argument was already checked as a call argument.
  llvm::DenseSet<const clang::ParmVarDecl *> checkedDefaultArguments;
  /// Value-tracking messages issued in template instantiations, by message number and
  /// location: another instantiation of the same code does not repeat them.
  llvm::DenseSet<std::pair<unsigned, unsigned>> instantiationMessages;
  /// Variables (canonical declarations) whose redeclarations were compared already.
  llvm::DenseSet<const clang::Decl *> examinedVariables;
  /// Whether a class (its definition) is an interface, by class and by whether static
  /// const data members are allowed in one; filled as classes are asked about.
  llvm::DenseMap<std::pair<const clang::CXXRecordDecl *, unsigned>, bool> interfaceClasses;
  /// The first member function template named like an emplace member of each class asked
  /// about (null: none).
  llvm::DenseMap<const clang::CXXRecordDecl *, const clang::Decl *> emplaceMembers;
  /// The member functions and then the data members of a class by name, each list in
  /// declaration order; built for a base class when a derived class is first judged.
  llvm::DenseMap<const clang::CXXRecordDecl *, std::unique_ptr<llvm::StringMap<std::vector<const clang::Decl *>>>>
      memberNameIndexes;

private:
  std::unique_ptr<SideEffectAnalysis> sideEffects_;
  llvm::DenseMap<const clang::Stmt *, clang::SourceLocation, NodeKeyInfo<clang::Stmt>> chainBegins_, chainEnds_;
  llvm::DenseMap<const clang::Expr *, bool, NodeKeyInfo<clang::Expr>> readsVariableFirst_, foldsToNoValue_;
  llvm::DenseMap<const clang::Stmt *, const clang::BinaryOperator *, NodeKeyInfo<clang::Stmt>> firstAssignments_;
};

/// The analyzer of the unit being walked on the calling thread, or null between walks.
LintASTAnalyzer *currentAnalyzer();

class LintContext;

/// Whether the unit walked on the calling thread is C++ (true between walks): the `wanted`
/// test of the rows whose checks look only at forms of C++'s own (members of classes,
/// references, qualified names, overloaded operators, templates, exception specifications,
/// C++'s readings of casts and initializers), which a C unit never holds. The language of a
/// unit is fixed before its walk, and each walk starts with a fresh mask.
bool cplusplusUnit(const LintContext &context);

} // namespace tarvex
