// Loops: a body that is not a compound statement (9012), a body of a loop or an if
// statement that is an unparenthesized comma expression (687), and a loop left by more
// than one exit (9011, with a note at the previous exit). A break leaves its innermost
// loop or switch; a goto leaves every loop that does not hold its label.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"

namespace tarvex {

namespace {

void reportBodyNotCompound(LintASTAnalyzer &analyzer, const clang::Stmt *body) {
  if (body && !llvm::isa<clang::CompoundStmt>(body))
    analyzer.diag(body->getBeginLoc(), body, diag::body_should_be_compound);
}

/// The comma operator of a body written as `a, b;`, or null.
const clang::BinaryOperator *commaBody(const clang::Stmt *body) {
  const auto *op = llvm::dyn_cast_or_null<clang::BinaryOperator>(body);
  return op && op->getOpcode() == clang::BO_Comma ? op : nullptr;
}

void reportCommaBody(LintASTAnalyzer &analyzer, const clang::Stmt *body, const char *keyword) {
  if (const clang::BinaryOperator *comma = commaBody(body))
    analyzer.diag(comma->getOperatorLoc(), comma, diag::comma_after_control) << keyword;
}

} // namespace

void CheckLoopBodyCompound(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  reportBodyNotCompound(analyzer, s->getBody());
}

void CheckLoopBodyCompound(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  reportBodyNotCompound(analyzer, s->getBody());
}

void CheckLoopBodyCompound(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  reportBodyNotCompound(analyzer, s->getBody());
}

void CheckLoopBodyCompound(LintASTAnalyzer &analyzer, const clang::CXXForRangeStmt *s) {
  reportBodyNotCompound(analyzer, s->getBody());
}

void CheckWhileCommaAfterControl(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  reportCommaBody(analyzer, s->getBody(), "while");
}

void CheckDoCommaAfterControl(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  reportCommaBody(analyzer, s->getBody(), "do");
}

void CheckForCommaAfterControl(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  reportCommaBody(analyzer, s->getBody(), "for");
}

void CheckIfCommaAfterControl(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  reportCommaBody(analyzer, commaBody(s->getThen()) ? s->getThen() : s->getElse(), "if");
}

void CheckMultipleLoopExits(LintASTAnalyzer &analyzer, const clang::Stmt *loop) {
  if (analyzer.loopFrames.empty() || analyzer.loopFrames.back().empty())
    return;
  const LoopFrame &frame = analyzer.loopFrames.back().back();
  if (frame.statement != loop)
    return;
  const clang::Stmt *first = nullptr;
  for (const clang::Stmt *exit : frame.exits) {
    if (const auto *jump = llvm::dyn_cast<clang::GotoStmt>(exit))
      if (frame.labels.contains(jump->getLabel()))
        continue;
    if (!first) {
      first = exit;
      continue;
    }
    analyzer.diag(exit->getBeginLoc(), exit, diag::multiple_loop_exits);
    analyzer.diag(first->getBeginLoc(), first, diag::note_previous_exit);
    return;
  }
}

} // namespace tarvex
