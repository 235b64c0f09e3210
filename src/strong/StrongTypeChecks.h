// The strong-type checks that other checkers call: the conversion checker for every
// converted value, and the module wrap-up for the hierarchy print.
#pragma once

namespace clang {
class ArraySubscriptExpr;
class BinaryOperator;
class ConditionalOperator;
class Stmt;
class ValueDecl;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;
struct ConversionContext;

/// 634, 638, 639 (636 for pointees): operands of different strong types joined.
void checkStrongBinaryOperator(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op);
void checkStrongConditionalOperator(LintASTAnalyzer &analyzer, const clang::ConditionalOperator *op);
/// 632, 633 (636 for pointees, 892 suggesting a factor): a value converted to a strong type.
void checkStrongAssignment(LintASTAnalyzer &analyzer, const ConversionContext &conversion);
/// 637: an index of the wrong strong type.
void checkStrongIndex(LintASTAnalyzer &analyzer, const clang::ArraySubscriptExpr *subscript);
/// 640: the condition of an if, while, do or for statement is not of the Boolean strong type.
void checkStrongBooleanCondition(LintASTAnalyzer &analyzer, const clang::Stmt *statement);
/// 2418 (891 at `first`): `other` declares the entity `first` declares with another strong
/// type: for variables their types, for functions their return and parameter types.
void checkStrongDeclaration(LintASTAnalyzer &analyzer, const clang::ValueDecl *first,
                            const clang::ValueDecl *other);
/// The strong-type hierarchy as verbosity output (-vh), after each module.
void printStrongTypeHierarchy();

} // namespace tarvex
