// Questions about statements and expressions that many check families ask in the same
// way: Boolean literals and Boolean-valued expressions, the labels of a switch in source
// order, the simple statements of a statement tree, the macro and the first token of a
// statement, the pairing of a parenthesized aggregate initialization with its fields,
// and the structural signature of a struct, union, class or enum.
#pragma once

#include "strong/StrongTypeOf.h"

#include "clang/AST/Type.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/MapVector.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace clang {
class ASTContext;
class Expr;
class LangOptions;
class SourceManager;
class Stmt;
class CompilerInstance;
class SourceRange;
class SwitchCase;
class SwitchStmt;
class TagDecl;
class VarDecl;
} // namespace clang

namespace tarvex {

/// Calls `visit` for `root` and every statement and expression below it that the children
/// of statements reach (the initializers of declared variables and the bodies of lambdas
/// included), each before what lies below it, in source order. Its own stack: deeply
/// nested code costs no call stack.
void forEachStatementBelow(const clang::Stmt *root, llvm::function_ref<void(const clang::Stmt *)> visit);

/// Whether the expression, parentheses and casts looked through, is the Boolean literal
/// `value` or an integer literal equal to it (0 or 1). Never for a dependent expression.
bool isLiteralBoolValue(const clang::Expr *e, bool value);

/// Whether the expression, parentheses ignored, has a Boolean type, or is a comparison
/// (relational, equality, three-way), a logical `&&` or `||`, or a logical `!`.
bool isEffectivelyBooleanExpr(const clang::Expr *e);

/// Appends the case and default labels of the switch that have a valid keyword location
/// to `out`, then sorts the whole list by position in the translation unit.
void sortedSwitchCases(const clang::SwitchStmt *s, const clang::SourceManager &sm,
                       llvm::SmallVectorImpl<const clang::SwitchCase *> &out);

/// How `collectSimpleStatements` descends.
struct SimpleStatementMode {
  enum LabelMode : uint8_t {
    /// A label statement is taken as it stands.
    LabelAsStatement = 0,
    /// Nested labels are skipped; the first statement that is not a label is taken.
    SkipLabels = 1,
    /// The label is taken and its sub-statement collected as well.
    LabelAndSubStatement = 2,
  };
  LabelMode labels = LabelAsStatement;
  /// Loops contribute the simple statements of their bodies instead of themselves.
  bool intoLoopBodies = false;
  /// Switches contribute their body, then the sub-statement of each label in the order
  /// of the switch's label list, instead of themselves.
  bool intoSwitchBodies = false;
};

/// The simple statements of a statement tree: compound statements contribute their
/// children, `if` statements both branches, loops and switches as `mode` says; every
/// other statement is simple.
std::vector<const clang::Stmt *> collectSimpleStatements(const clang::Stmt *s,
                                                         SimpleStatementMode mode = {});

/// The name of the macro whose expansion begins at the statement (the name as spelled
/// where the macro was invoked); empty when the statement is written directly.
llvm::StringRef statementMacroName(const clang::Stmt *s, const clang::SourceManager &sm,
                                   const clang::LangOptions &lang);

/// The spelling of the token at the statement's begin location (its spelling location
/// when it lies in a macro expansion); empty when it cannot be read.
std::string firstTokenSpelling(const clang::Stmt *s, const clang::ASTContext &context);

/// Calls `callback` with the type of the field or element and its initializer for each
/// initializer of a parenthesized aggregate initialization until the callback answers
/// true, which is then the answer; false for any other expression. A union whose
/// initialization names the field initialized pairs that field with the first
/// initializer; fields are taken in declaration order without unnamed bit-fields; every
/// initializer of an array goes with the element type. `unexpected` (when given) hears of
/// shapes the pairing survives: an initialization without type or initializers, a class
/// that is not an aggregate, initializers used up before the fields.
bool forEachParenInitializerPair(const clang::Expr *init,
                                 llvm::function_ref<bool(clang::QualType, const clang::Expr *)> callback,
                                 llvm::function_ref<void(llvm::StringRef)> unexpected = nullptr);

/// The 16-byte MD5 digest of a struct, union, class or enum definition.
using TypeSignatureDigest = std::array<uint8_t, 16>;

/// The spellings of the canonical types of members that `typeSignature` writes, each
/// printed once for the signatures of the tags of one syntax tree (the types are the
/// tree's): the definitions of a unit share few types among many members.
class TypeSpellings {
public:
  /// How `typeSignature` spells the canonical type `canonical`.
  const std::string &of(clang::QualType canonical);

private:
  llvm::DenseMap<void *, std::string> byType_;
};

/// The text that `typeSignature` hashes (see there); none for a declaration without
/// definition and for an `__interface`. Types are spelt through `spellings` when given.
std::optional<std::string> typeSignatureText(const clang::TagDecl *tag, TypeSpellings *spellings = nullptr);

/// The digest of the definition's member list: its tag letter, then each member in order
/// with its name and canonical type (enumerators with their values; for C++ classes
/// access specifiers and the digests of nested tag definitions too). Equal digests mean
/// the definitions are taken as the same. Under the debug flag ^b the digest and its text
/// are written to the error stream.
std::optional<TypeSignatureDigest> typeSignature(const clang::TagDecl *tag, TypeSpellings *spellings = nullptr);

/// Whether a switch clause ends with an unconditional break: `end` (the last statement of
/// the clause, or the label itself when none follows it, when its first statement below
/// the chain of labels is judged), with `ExprWithCleanups` unwrapped, is a `break`, a
/// `throw`, a `return` or a `goto` while the MISRA interpretation in force lets it replace
/// a break, or a block whose last statement (labels in front of it skipped) is one.
bool isTerminatingStatement(const clang::Stmt *end, const clang::SwitchCase *label);

/// A null statement (or, with `allowBreak`, a `break`), or a block that holds nothing else;
/// nested blocks are not looked into.
bool isEmptyStatement(const clang::Stmt *s, bool allowBreak);

/// Whether the source text of the token range holds a comment ("//", or both "/*" and
/// "*/"); also when the text cannot be read.
bool hasCommentAt(clang::SourceRange range, const clang::CompilerInstance &instance);

/// The variables (canonical declarations, in order of appearance) that the init statement
/// of a `for` statement declares or assigns: declarations, built-in assignments (chained
/// ones give each target) and comma lists of them. Empty for none.
llvm::SmallVector<const clang::VarDecl *, 4> collectForInitVariables(const clang::Stmt *init);

/// How a loop condition bounds one of its variables.
enum class LoopBound : uint8_t {
  None,
  /// Left operand of `<` or `<=`, right operand of `>`, `>=` or `<=>`.
  Above,
  /// The opposite positions.
  Below,
};

/// What a loop condition says about one variable: its bound (none when its references
/// disagree) and whether it tests the variable, a pointer, for null.
struct LoopConditionMark {
  LoopBound bound = LoopBound::None;
  bool nullTested = false;
};

/// The variables (canonical declarations, in order of first reference) that a condition
/// references, each with its mark. A unary minus swaps the bounds of its operand; equality
/// comparisons, arithmetic and call arguments give none. A pointer is null-tested when it
/// is used as a truth value (also under `!`, `&&` and `||`) or compared by `==` or `!=`
/// with a null pointer constant.
llvm::MapVector<const clang::VarDecl *, LoopConditionMark>
collectLoopConditionVariables(const clang::Expr *condition, clang::ASTContext &context);

} // namespace tarvex
