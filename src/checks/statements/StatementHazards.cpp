// Statement hazards: a goto that jumps into a block which does not enclose it (9041), a
// pointer to FILE that is dereferenced (9047), a loop whose control uses floating-point
// values (9009), and a do statement that is not the `do ... while (0)` of a
// statement-like macro written entirely inside one macro expansion (9456).
//
// Blocks are numbered as they are met in a depth-first walk of the function body: every
// compound statement is a block, numbered among its siblings from 1, and so is the clause
// of a case or default label that is not itself braced (the statements following the
// label up to the next label of the same switch). A goto is fine when the block path of
// its label is a prefix of its own. The blocks of a function are numbered once, when its
// first goto is met, and the paths of all its gotos and labels kept until it ends.
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

#include "llvm/ADT/DenseMap.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {

namespace {

struct BlockNode {
  unsigned number = 1;
  unsigned nextChild = 1;
  BlockNode *parent = nullptr;
  bool caseBlock = false;
};

/// The blocks of one function and the block of each goto and label statement in it.
struct FunctionBlocks {
  std::deque<BlockNode> nodes;
  llvm::DenseMap<const clang::Stmt *, const BlockNode *> blockOf;

  BlockNode *child(BlockNode *parent, bool caseBlock) {
    BlockNode &node = nodes.emplace_back();
    node.number = parent->nextChild++;
    node.parent = parent;
    node.caseBlock = caseBlock;
    return &node;
  }

  /// The block that the statements of a case or default label's clause belong to: a case
  /// block opened beside the current one, unless the clause is braced. A chain of labels
  /// opens one clause. Sets `sub` to the first statement below the chain.
  BlockNode *clauseBlock(const clang::SwitchCase *label, BlockNode *current, const clang::Stmt *&sub) {
    if (current->caseBlock)
      current = current->parent;
    sub = label->getSubStmt();
    while (const auto *next = llvm::dyn_cast_or_null<clang::SwitchCase>(sub))
      sub = next->getSubStmt();
    bool braced = !sub || llvm::isa<clang::CompoundStmt>(sub);
    return braced ? current : child(current, true);
  }

  /// Numbers the blocks of a function body in depth-first order (iteratively: expressions
  /// nest deeply), noting the block of each goto and label statement.
  void number(const clang::Stmt *body, BlockNode *root) {
    struct Work {
      const clang::Stmt *s;
      BlockNode *current;
      unsigned next; ///< for a compound statement being read: its next statement
      bool reading;
    };
    std::vector<Work> stack{{body, root, 0, false}};
    while (!stack.empty()) {
      Work work = stack.back();
      stack.pop_back();
      if (work.reading) {
        const auto *block = llvm::cast<clang::CompoundStmt>(work.s);
        if (work.next >= block->size())
          continue;
        const clang::Stmt *c = block->body_begin()[work.next];
        stack.push_back({work.s, work.current, work.next + 1, true});
        if (const auto *label = llvm::dyn_cast_or_null<clang::SwitchCase>(c)) {
          // The statements after the label in this block belong to its clause (or, after
          // a braced clause, to the block itself).
          const clang::Stmt *sub = nullptr;
          BlockNode *clause = clauseBlock(label, work.current, sub);
          stack.back().current = clause;
          stack.push_back({sub, clause, 0, false});
          continue;
        }
        stack.push_back({c, work.current, 0, false});
        continue;
      }
      const clang::Stmt *s = work.s;
      if (!s)
        continue;
      if (llvm::isa<clang::GotoStmt, clang::LabelStmt>(s))
        blockOf[s] = work.current;
      if (llvm::isa<clang::CompoundStmt>(s)) {
        stack.push_back({s, child(work.current, false), 0, true});
        continue;
      }
      if (const auto *label = llvm::dyn_cast<clang::SwitchCase>(s)) {
        const clang::Stmt *sub = nullptr;
        BlockNode *clause = clauseBlock(label, work.current, sub);
        stack.push_back({sub, clause, 0, false});
        continue;
      }
      size_t first = stack.size();
      for (const clang::Stmt *c : s->children())
        if (c)
          stack.push_back({c, work.current, 0, false});
      std::reverse(stack.begin() + first, stack.end());
    }
  }
};

struct GotoBlockState {
  llvm::DenseMap<const clang::FunctionDecl *, std::unique_ptr<FunctionBlocks>> functions;
};

thread_local GotoBlockState gotoBlocks;

const FunctionBlocks *blocksOf(const clang::FunctionDecl *function) {
  std::unique_ptr<FunctionBlocks> &slot = gotoBlocks.functions[function];
  if (!slot) {
    slot = std::make_unique<FunctionBlocks>();
    BlockNode *root = &slot->nodes.emplace_back();
    slot->number(function->getBody(), root);
  }
  return slot.get();
}

/// The numbers from the function body's block down to `node`, the root left out.
std::vector<unsigned> blockPath(const BlockNode *node) {
  std::vector<unsigned> path;
  for (; node && node->parent; node = node->parent)
    path.push_back(node->number);
  return std::vector<unsigned>(path.rbegin(), path.rend());
}

std::string formatBlockPath(const std::vector<unsigned> &path) {
  std::string text;
  for (unsigned n : path) {
    if (!text.empty())
      text += '.';
    text += std::to_string(n);
  }
  return text;
}

} // namespace

void ResetGotoBlockPaths(LintASTAnalyzer &, const clang::TranslationUnitDecl *) {
  gotoBlocks.functions.clear();
}

void ReleaseGotoBlockPaths(LintASTAnalyzer &, const clang::FunctionDecl *function) {
  gotoBlocks.functions.erase(function);
}

void CheckGotoBlockNesting(LintASTAnalyzer &analyzer, const clang::GotoStmt *g) {
  const clang::LabelDecl *label = g->getLabel();
  if (!label || !label->getStmt())
    return;
  const auto *function = llvm::dyn_cast<clang::FunctionDecl>(label->getDeclContext());
  if (!function || !llvm::isa_and_nonnull<clang::CompoundStmt>(function->getBody()))
    return;
  const FunctionBlocks *blocks = blocksOf(function);
  auto gotoBlock = blocks->blockOf.find(g), labelBlock = blocks->blockOf.find(label->getStmt());
  if (gotoBlock == blocks->blockOf.end() || labelBlock == blocks->blockOf.end())
    return;
  std::vector<unsigned> gotoPath = blockPath(gotoBlock->second);
  std::vector<unsigned> labelPath = blockPath(labelBlock->second);
  if (gotoPath.empty() || labelPath.empty())
    return;
  bool nested = labelPath.size() <= gotoPath.size() &&
                std::equal(labelPath.begin(), labelPath.end(), gotoPath.begin());
  if (nested)
    return;
  analyzer.diag(g->getGotoLoc(), g, diag::goto_block_not_inside)
      << static_cast<const clang::NamedDecl *>(label) << formatBlockPath(gotoPath) << formatBlockPath(labelPath);
}

namespace {

/// A pointer whose pointee is named FILE: by its outermost typedef, else by its structure.
bool isFilePointer(const clang::Expr *e) {
  const auto *pointer = e->getType()->getAs<clang::PointerType>();
  if (!pointer || !e->getType().getCanonicalType()->isPointerType())
    return false;
  clang::QualType pointee = pointer->getPointeeType();
  if (const auto *typedefType = pointee->getAs<clang::TypedefType>()) {
    const clang::IdentifierInfo *id = typedefType->getDecl()->getIdentifier();
    return id && id->getName() == "FILE";
  }
  if (const clang::RecordType *record = pointee->getAsStructureType()) {
    const clang::IdentifierInfo *id = record->getDecl()->getIdentifier();
    return id && id->getName() == "FILE";
  }
  return false;
}

/// A floating value, or a comparison of two floating operands.
bool isFloatingComparison(const clang::Expr *e) {
  if (!e)
    return false;
  if (e->getType()->isFloatingType())
    return true;
  const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(e));
  if (!binary || !(binary->isComparisonOp()))
    return false;
  return ignoreParenImpCasts(binary->getLHS())->getType()->isFloatingType() &&
         ignoreParenImpCasts(binary->getRHS())->getType()->isFloatingType();
}

/// A condition variable's contribution: its floating type, else its initializer's.
bool floatingConditionVariable(const clang::VarDecl *var) {
  if (var->getType()->isFloatingType())
    return true;
  return isFloatingComparison(var->getInit());
}

void reportFloatLoopCounter(LintASTAnalyzer &analyzer, const clang::Stmt *loop) {
  analyzer.diag(loop->getBeginLoc(), loop, diag::float_loop_counter);
}

} // namespace

void CheckFilePointerDereference(LintASTAnalyzer &analyzer, const clang::UnaryOperator *u) {
  if (u->getOpcode() == clang::UO_Deref && isFilePointer(u->getSubExpr()))
    analyzer.diag(u->getOperatorLoc(), u, diag::file_pointer_dereferenced);
}

void CheckFilePointerMemberAccess(LintASTAnalyzer &analyzer, const clang::MemberExpr *m) {
  if (m->isArrow() && isFilePointer(m->getBase()))
    analyzer.diag(m->getMemberLoc(), m, diag::file_pointer_dereferenced);
}

void CheckForFloatLoopCounter(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  bool floating = false;
  if (const clang::Stmt *init = s->getInit()) {
    if (const auto *e = llvm::dyn_cast<clang::Expr>(init)) {
      floating = e->getType()->isFloatingType();
    } else if (const auto *declarations = llvm::dyn_cast<clang::DeclStmt>(init)) {
      for (const clang::Decl *d : declarations->decls())
        if (const auto *var = llvm::dyn_cast<clang::VarDecl>(d); var && var->getType()->isFloatingType())
          floating = true;
    }
  }
  if (s->getCond())
    floating |= isFloatingComparison(s->getCond());
  else if (const clang::VarDecl *var = s->getConditionVariable())
    floating |= floatingConditionVariable(var);
  if (s->getInc() && s->getInc()->getType()->isFloatingType())
    floating = true;
  if (floating)
    reportFloatLoopCounter(analyzer, s);
}

void CheckWhileFloatLoopCounter(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  bool floating = false;
  if (const clang::VarDecl *var = s->getConditionVariable())
    floating = floatingConditionVariable(var);
  else
    floating = isFloatingComparison(s->getCond());
  if (floating)
    reportFloatLoopCounter(analyzer, s);
}

void CheckDoFloatLoopCounter(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  if (isFloatingComparison(s->getCond()))
    reportFloatLoopCounter(analyzer, s);
}

void CheckDoStmtMonocarpicExpansion(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  clang::SourceLocation doLoc = s->getDoLoc();
  const clang::Expr *cond = s->getCond();
  const clang::SourceManager &sm = *analyzer.sourceManager;
  if (cond && isLiteralBoolValue(cond, false)) {
    clang::SourceLocation condLoc = cond->getExprLoc();
    if (doLoc.isMacroID() && condLoc.isMacroID() && sm.isMacroBodyExpansion(doLoc) &&
        sm.isMacroBodyExpansion(condLoc) && sm.getExpansionLoc(doLoc) == sm.getExpansionLoc(condLoc))
      return;
  }
  analyzer.diag(doLoc, s, diag::do_stmt_not_monocarpic_expansion);
}

} // namespace tarvex
