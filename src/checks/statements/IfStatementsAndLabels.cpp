// The shape of `if` statements and of the labels of a switch: bodies that are not compound
// statements (9012), `if ... else if` chains without a final `else` or with an empty one
// (9013 with its note, 9063), empty `if` statements (548), labels outside the switch's own
// block (9055) and labels inside a loop within the switch (646).
#include "ast/AncestorSearch.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"

namespace tarvex {

namespace {

/// The empty block that an instantiation puts in place of the discarded then-branch of an
/// `if constexpr`.
bool isDiscardedThenPlaceholder(const LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  const auto *then = llvm::dyn_cast_or_null<clang::CompoundStmt>(s->getThen());
  if (!s->isConstexpr() || analyzer.instantiationStack.empty() || !then || !then->body_empty())
    return false;
  std::optional<const clang::Stmt *> kept = s->getNondiscardedCase(*analyzer.astContext);
  return kept && *kept != then;
}

const char *labelWord(const clang::SwitchCase *label) {
  return llvm::isa<clang::CaseStmt>(label) ? "case" : "default";
}

} // namespace

void CheckBodyShouldBeCompound(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  const clang::Stmt *then = s->getThen();
  if (!then)
    return;
  if (llvm::isa<clang::CompoundStmt>(then)) {
    if (isDiscardedThenPlaceholder(analyzer, s))
      return;
  } else {
    analyzer.diag(then->getBeginLoc(), then, diag::body_should_be_compound);
  }
  const clang::Stmt *otherwise = s->getElse();
  if (otherwise && !llvm::isa<clang::IfStmt, clang::CompoundStmt>(otherwise))
    analyzer.diag(otherwise->getBeginLoc(), otherwise, diag::body_should_be_compound);
}

void CheckIfElseChain(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  const clang::FunctionDecl *function = analyzer.currentFunction();
  if (function && function->isTemplateInstantiation())
    return;
  // A link of a chain was judged with the chain's head.
  if (analyzer.elseIfLinks.erase(s))
    return;
  unsigned links = 0;
  const clang::IfStmt *last = s, *beforeLast = nullptr;
  while (const auto *next = llvm::dyn_cast_or_null<clang::IfStmt>(last->getElse())) {
    analyzer.elseIfLinks.insert(next);
    ++links;
    beforeLast = last;
    last = next;
  }
  if (links == 0) {
    if (!s->getElse() && llvm::isa_and_nonnull<clang::NullStmt>(s->getThen()))
      analyzer.diag(s->getThen()->getEndLoc(), s, diag::empty_if_without_else);
    return;
  }
  if (const clang::Stmt *final = last->getElse()) {
    if (isEmptyStatement(final, false) &&
        !hasCommentAt(final->getSourceRange(), *analyzer.compilerInstance))
      analyzer.diag(final->getBeginLoc(), final, diag::no_comment_or_action_in_else);
    return;
  }
  if (llvm::isa_and_nonnull<clang::NullStmt>(last->getThen()))
    analyzer.diag(s->getElse()->getEndLoc(), s, diag::empty_if_without_else);
  analyzer.diag(s->getIfLoc(), s, diag::if_else_if_no_else);
  analyzer.diag(beforeLast->getElseLoc(), beforeLast, diag::note_final_else_if);
}

void CheckEnclosingCompoundNotSwitch(LintASTAnalyzer &analyzer, const clang::SwitchCase *label) {
  if (!isInSwitchBody(analyzer, label))
    analyzer.diag(label->getKeywordLoc(), label, diag::enclosing_compound_not_switch)
        << labelWord(label);
}

void CheckSwitchCaseInLoop(LintASTAnalyzer &analyzer, const clang::SwitchCase *label) {
  if (const char *loop = enclosingLoopKeyword(analyzer, label))
    analyzer.diag(label->getKeywordLoc(), label, diag::switch_case_in_loop)
        << labelWord(label) << loop;
}

} // namespace tarvex
