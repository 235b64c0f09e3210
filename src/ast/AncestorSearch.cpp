/*
 * Answers questions about where a syntax-tree node stands: inside a sizeof, typeid, decltype or
 * try, as a case value, as a condition, or as a statement whose value is dropped. The functions
 * taking an ASTContext climb Clang's parent map. Those taking the analyzer read its walkPath,
 * which lists the statements being traversed from the outermost to the innermost, with a null
 * entry where a declaration begins; declarationPath holds the declarations, innermost last. Most
 * of them place the node with locate or climb with climbWalk, and several turn to the parent map
 * when the walk does not hold the node. An answer from the walk depends on the moment of the call,
 * so the analyzer's paths and counters must match the traversal at that point.
 */
#include "ast/AncestorSearch.h"

#include "ast/DeclUsageInfo.h"
#include "ast/LintASTAnalyzer.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ParentMapContext.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"

namespace tarvex {

namespace {

/// Depth first over every parent, in the order of the parent lists: true as soon as
/// `match` holds for an ancestor; false when every path reaches the top.
template <typename Match>
bool anyAncestor(clang::ASTContext &context, const clang::DynTypedNode &node, Match match) {
  // A node can have several parents, so this is a search over a graph and not a single climb. A
  // match that answers true ends the search on all paths at once, which enclosedOnWalk uses to
  // stop at a lambda.
  for (const clang::DynTypedNode &parent : context.getParents(node)) {
    if (match(parent))
      return true;
    if (anyAncestor(context, parent, match))
      return true;
  }
  return false;
}

} // namespace

bool isInsideSizeof(clang::ASTContext &context, const clang::DynTypedNode &node) {
  return anyAncestor(context, node, [](const clang::DynTypedNode &n) {
    const auto *e = n.get<clang::UnaryExprOrTypeTraitExpr>();
    return e && e->getKind() == clang::UETT_SizeOf;
  });
}

bool isInsideTypeid(clang::ASTContext &context, const clang::DynTypedNode &node) {
  return anyAncestor(context, node, [](const clang::DynTypedNode &n) {
    return n.get<clang::CXXTypeidExpr>() != nullptr;
  });
}

bool hasCompoundStatementParent(clang::ASTContext &context, const clang::DynTypedNode &node) {
  for (const clang::DynTypedNode &parent : context.getParents(node))
    if (parent.get<clang::CompoundStmt>())
      return true;
  return false;
}

namespace {

// Accepts null, because countOnPath hands over path entries as they are, declaration boundaries
// included.
bool isSizeof(const clang::Stmt *s) {
  const auto *e = llvm::dyn_cast_or_null<clang::UnaryExprOrTypeTraitExpr>(s);
  return e && e->getKind() == clang::UETT_SizeOf;
}
bool isTypeid(const clang::Stmt *s) { return llvm::isa_and_nonnull<clang::CXXTypeidExpr>(s); }

// Counted in generations: with 4, children down to great-great-grandchildren are compared, so the
// chain between holds at most three statements. Raising it makes each failed search below the
// innermost statement dearer.
constexpr int kChainSearchDepth = 4;

/// Finds `target` below `from` within a few levels; `chain` receives the statements
/// strictly between them, outermost first.
bool findBelow(const clang::Stmt *from, const clang::Stmt *target,
               llvm::SmallVectorImpl<const clang::Stmt *> &chain, int depth) {
  // A statement lists absent parts as null children, for example a for statement without a
  // condition, so they have to be skipped.
  for (const clang::Stmt *child : from->children()) {
    if (!child)
      continue;
    if (child == target)
      return true;
    if (depth > 1) {
      // The child is pushed before the descent and popped when its subtree fails, so on success
      // the chain holds just the way down: for from > A > B > target it is A, B.
      chain.push_back(child);
      if (findBelow(child, target, chain, depth - 1))
        return true;
      chain.pop_back();
    }
  }
  return false;
}

/// Where `node` stands relative to the walk.
struct WalkPosition {
  // The index has a meaning for OnPath alone. The chain belongs to BelowTop, but climbWalk also
  // fills it after an Unknown result when it searches a local declaration itself.
  enum Kind { OnPath, BelowTop, Unknown } kind = Unknown;
  size_t index = 0;                               // OnPath: index in the path
  llvm::SmallVector<const clang::Stmt *, 4> chain; // BelowTop: between the top and the node
};

// Places the node within the innermost declaration and does not look past it. Unknown therefore
// does not mean that the node has no ancestors, merely that the walk cannot name them from here.
WalkPosition locate(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  WalkPosition where;
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  // A braced list's syntactic and semantic forms stand in the same place: the walk holds
  // one of them, and a check may be handed the other.
  const clang::Stmt *twin = nullptr;
  if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(node))
    twin = list->isSemanticForm() ? list->getSyntacticForm() : list->getSemanticForm();
  // The innermost few statements first, then a few levels below the innermost, then the
  // rest of the path up to the innermost declaration: a node below the innermost statement
  // costs no search of a long path.
  bool boundary = false;
  // Looks at the entries from `from` - 1 down to `to`, both included; decrementing inside the test
  // lets the unsigned index reach 0 without wrapping.
  auto scan = [&](size_t from, size_t to) {
    for (size_t i = from; i-- > to;) {
      if (!path[i]) {
        boundary = true; // farther entries are not the node's statement
        return false;
      }
      if (path[i] == node || (twin && path[i] == twin)) {
        where.kind = WalkPosition::OnPath;
        where.index = i;
        return true;
      }
    }
    return false;
  };
  constexpr size_t kNearEntries = 8;
  // With 20 entries the first scan covers 19 down to 12 and the last one 11 down to 0. With eight
  // or fewer, the first scan covers the whole path and the last has nothing left to do.
  const size_t near = path.size() > kNearEntries ? path.size() - kNearEntries : 0;
  if (scan(path.size(), near))
    return where;
  // A null on top means that a declaration has just been opened and there is no statement to
  // search below; dereferencing it here would crash.
  if (!path.empty() && path.back() && findBelow(path.back(), node, where.chain, kChainSearchDepth)) {
    where.kind = WalkPosition::BelowTop;
    return where;
  }
  where.chain.clear();
  // A boundary met among the near entries rules out the farther ones, which lie outside the
  // innermost declaration.
  if (!boundary)
    scan(near, 0);
  return where;
}

// Takes the running total for the path and subtracts the matches from `end` on, which leaves those
// strictly above the node. For the inner of two nested sizeof expressions the total is 2 and the
// node itself is subtracted, giving 1, so it is inside; for a lone sizeof being visited, 1 - 1
// gives 0.
template <typename Test>
int countOnPath(const LintASTAnalyzer &analyzer, size_t end, int total, Test test) {
  // Entries at and after `end` do not count; usually none or the top only.
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  for (size_t i = end; i < path.size(); ++i)
    total -= test(path[i]);
  return total;
}

template <typename Test>
bool insideOnWalk(const LintASTAnalyzer &analyzer, const clang::Stmt *node, int onPath, Test test,
                  bool (*fallback)(clang::ASTContext &, const clang::DynTypedNode &)) {
  WalkPosition where = locate(analyzer, node);
  switch (where.kind) {
  case WalkPosition::OnPath:
    return countOnPath(analyzer, where.index, onPath, test) > 0;
  case WalkPosition::BelowTop:
    // The whole current path stands above a node found below its top, so the total needs no
    // subtraction. The chain then covers the levels the walk has not entered; the node itself is
    // in neither.
    if (onPath > 0)
      return true;
    for (const clang::Stmt *s : where.chain)
      if (test(s))
        return true;
    return false;
  case WalkPosition::Unknown:
    break;
  }
  return fallback(*analyzer.astContext, clang::DynTypedNode::create(*node));
}

// These two give insideOnWalk a fallback with a single signature, as the public names are
// overloaded for a context and for an analyzer.
bool isInsideSizeofByMap(clang::ASTContext &context, const clang::DynTypedNode &node) {
  return isInsideSizeof(context, node);
}
bool isInsideTypeidByMap(clang::ASTContext &context, const clang::DynTypedNode &node) {
  return isInsideTypeid(context, node);
}

bool isCaseLabelWrapper(const clang::Stmt *s) {
  return llvm::isa<clang::ParenExpr, clang::CastExpr, clang::ConstantExpr>(s);
}

// Having a case label as parent is not enough, because the labelled statement is a child of it
// too: in `case 1: f();` both 1 and the call hang below the label, and only 1 is its value. The
// right-hand side is the end of a range such as `case 1 ... 5`.
const clang::CaseStmt *asCaseValueOwner(const clang::Stmt *parent, const clang::Stmt *child) {
  const auto *label = llvm::dyn_cast_or_null<clang::CaseStmt>(parent);
  if (label && child && (label->getLHS() == child || label->getRHS() == child))
    return label;
  return nullptr;
}

// Climbs through wrappers only, so the 3 in `case (3):` reaches its label, while the 3 in `case 3
// + 1:` stops at the addition and gives null. For a node that is not a statement the child is
// null, and no label matches directly.
const clang::CaseStmt *caseLabelByMap(clang::ASTContext &context, const clang::DynTypedNode &node) {
  const clang::Stmt *child = node.get<clang::Stmt>();
  for (const clang::DynTypedNode &parent : context.getParents(node)) {
    const clang::Stmt *s = parent.get<clang::Stmt>();
    if (const clang::CaseStmt *label = asCaseValueOwner(s, child))
      return label;
    if (s && isCaseLabelWrapper(s))
      if (const clang::CaseStmt *label = caseLabelByMap(context, parent))
        return label;
  }
  return nullptr;
}

} // namespace

const clang::CaseStmt *isCaseLabelExpression(clang::ASTContext &context, const clang::DynTypedNode &node) {
  return caseLabelByMap(context, node);
}

const clang::Stmt *firstParentStatement(clang::ASTContext &context, const clang::DynTypedNode &node) {
  for (const clang::DynTypedNode &parent : context.getParents(node))
    if (const clang::Stmt *s = parent.get<clang::Stmt>())
      return s;
  return nullptr;
}

namespace {

/// Runs of operands this long are climbed through their recorded ends.
constexpr size_t kShortGuardRun = 16;

/// The place of the entry above the run of entries of `walkPath` that a guard search passes
/// straight through and that holds the entry at `i`: the nearest one above `i` it does
/// not pass (a statement, a `?:`, `&&` or `||`, a declaration's boundary).
size_t guardRunEnd(const LintASTAnalyzer &analyzer, size_t i) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  // Climbing from entry 40 to a run's end at 10 takes 30 steps and records entries 27 to 40, each
  // with its distance to 10; the 16 nearest the end are cheap to climb and stay unrecorded. A
  // later search from 60 climbs to 41 or a recorded entry near it and jumps from there.
  size_t j = i, climbed = 0; // the entries above `i` climbed one by one
  for (; j > 0 && passesGuardSearch(path[j]); --j, ++climbed) {
    if (climbed < kShortGuardRun)
      continue;
    // A long run: its end, recorded for an entry on the way, where the same entry stands
    // there (the entries a tree holds between them are the same).
    auto known = analyzer.guardRunEnds.find(path[j]);
    if (known != analyzer.guardRunEnds.end() && known->second.first <= j &&
        path[j - known->second.first] == known->second.second) {
      // The jump leaves `climbed` as it was, so the loop below adds records just for the entries
      // passed one by one.
      j -= known->second.first;
      break;
    }
  }
  // Record the end for the entries of a long run climbed one by one.
  for (size_t k = std::max(i - climbed, j + kShortGuardRun) + 1; k <= i; ++k)
    analyzer.guardRunEnds.try_emplace(path[k], uint32_t(k - j), path[j]);
  return j;
}

// Shared climb behind visitWalkAncestors and visitGuardAncestors. The result tells whether the
// node was located, not whether `visit` stopped the climb, so callers carry their answer out
// through captured variables.
bool climbWalk(const LintASTAnalyzer &analyzer, const clang::Stmt *node,
               llvm::function_ref<bool(const clang::Stmt *, const clang::Stmt *)> visit, bool throughLocalDeclarations,
               bool passGuardNeutral) {
  WalkPosition where = locate(analyzer, node);
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  size_t top = 0;
  const clang::Stmt *child = node;
  size_t found = path.size(); // the statement on the path that the node was found below
  switch (where.kind) {
  case WalkPosition::OnPath:
    top = where.index;
    break;
  case WalkPosition::BelowTop:
    found = path.size() - 1;
    break;
  case WalkPosition::Unknown:
    // A local variable being visited stands on the walk as its declaration statement and
    // the boundary opened for the variable: its initializer lies below that statement.
    if (!throughLocalDeclarations || path.size() < 2 || path.back() ||
        !llvm::isa_and_nonnull<clang::DeclStmt>(path[path.size() - 2]) ||
        !findBelow(path[path.size() - 2], node, where.chain, kChainSearchDepth))
      return false;
    // The top entry is the variable's null boundary, so the declaration statement is the one
    // before it.
    found = path.size() - 2;
    break;
  }
  if (found < path.size()) {
    // The chain runs from the outermost inwards and is read backwards to visit the nearest
    // ancestor first. Its statements are visited one by one even in a guard search; skipping
    // applies to the path entries above.
    for (size_t i = where.chain.size(); i-- > 0;) {
      if (visit(where.chain[i], child))
        return true;
      child = where.chain[i];
    }
    // The statement the node was found below is an ancestor too, so it is visited after the chain,
    // and the loop below goes on with the entry above it.
    top = found;
    if (visit(path[top], child))
      return true;
    child = path[top];
  }
  for (size_t i = top; i-- > 0;) {
    // Jumps to the end of the run and takes the entry just below it as the child. In `if (a + b *
    // c)`, seen from c, the if statement is visited next, with the whole sum as child, so the
    // visitor can still compare it with the condition.
    if (passGuardNeutral && passesGuardSearch(path[i])) {
      i = guardRunEnd(analyzer, i);
      child = path[i + 1];
    }
    if (!path[i]) {
      // The child is kept across the boundary, so the declaration statement is visited with the
      // initializer's outermost expression as its child.
      if (throughLocalDeclarations && i > 0 && llvm::isa_and_nonnull<clang::DeclStmt>(path[i - 1]))
        continue;
      break;
    }
    if (visit(path[i], child))
      return true;
    child = path[i];
  }
  // Running out of ancestors still counts as located: the caller has its answer and need not ask
  // the parent map.
  return true;
}

} // namespace

bool visitWalkAncestors(const LintASTAnalyzer &analyzer, const clang::Stmt *node,
                        llvm::function_ref<bool(const clang::Stmt *, const clang::Stmt *)> visit,
                        bool throughLocalDeclarations) {
  return climbWalk(analyzer, node, visit, throughLocalDeclarations, false);
}

// Null gives false, so a run of operands ends at a declaration boundary. Comma, assignment and
// arithmetic operators are passed; `x ?: y` is a separate class in Clang and is passed as well.
bool passesGuardSearch(const clang::Stmt *s) {
  const auto *e = llvm::dyn_cast_or_null<clang::Expr>(s);
  if (!e || llvm::isa<clang::ConditionalOperator>(e))
    return false;
  const auto *logical = llvm::dyn_cast<clang::BinaryOperator>(e);
  return !logical || !logical->isLogicalOp();
}

bool visitGuardAncestors(const LintASTAnalyzer &analyzer, const clang::Stmt *node,
                         llvm::function_ref<bool(const clang::Stmt *, const clang::Stmt *)> visit) {
  return climbWalk(analyzer, node, visit, true, true);
}

const clang::CaseStmt *isCaseLabelExpression(const LintASTAnalyzer &analyzer, const clang::Expr *node) {
  const clang::CaseStmt *found = nullptr;
  bool located = visitWalkAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *child) {
    found = asCaseValueOwner(parent, child);
    // Stops at the label or at the first parent that is no wrapper; in the second case `found` is
    // null, which is then the final answer.
    return found || !isCaseLabelWrapper(parent);
  });
  if (located)
    return found;
  return isCaseLabelExpression(*analyzer.astContext, clang::DynTypedNode::create(*node));
}

const clang::Stmt *firstParentStatement(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  const clang::Stmt *found = nullptr;
  // The first visit ends the climb. If the node lies directly under a declaration there is no
  // visit, and null is returned without consulting the parent map.
  bool located = visitWalkAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *) {
    found = parent;
    return true;
  });
  if (located)
    return found;
  return firstParentStatement(*analyzer.astContext, clang::DynTypedNode::create(*node));
}

bool isInsideSizeof(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  return insideOnWalk(analyzer, node, analyzer.sizeofOnPath, isSizeof, isInsideSizeofByMap);
}

bool isInsideTypeid(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  return insideOnWalk(analyzer, node, analyzer.typeidOnPath, isTypeid, isInsideTypeidByMap);
}

bool hasCompoundStatementParent(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  WalkPosition where = locate(analyzer, node);
  switch (where.kind) {
  case WalkPosition::OnPath:
    // Index 0 has no entry above it, and a null entry there is a declaration; neither is a block.
    return where.index > 0 && llvm::isa_and_nonnull<clang::CompoundStmt>(analyzer.walkPath[where.index - 1]);
  case WalkPosition::BelowTop: {
    // An empty chain means that the node is a direct child of the path's top, which locate has
    // found to be non-null.
    const clang::Stmt *parent = where.chain.empty() ? analyzer.walkPath.back() : where.chain.back();
    return llvm::isa<clang::CompoundStmt>(parent);
  }
  case WalkPosition::Unknown:
    break;
  }
  return hasCompoundStatementParent(*analyzer.astContext, clang::DynTypedNode::create(*node));
}

// Compares pointers without stripping anything, so `e` must be the outermost expression of the
// condition. If the condition is wrapped in an implicit cast, the variable below that cast does
// not match.
bool isControllingExpression(const clang::Stmt *parent, const clang::Stmt *e) {
  if (!parent || !e)
    return false;
  if (const auto *s = llvm::dyn_cast<clang::IfStmt>(parent))
    return s->getCond() == e;
  if (const auto *s = llvm::dyn_cast<clang::WhileStmt>(parent))
    return s->getCond() == e;
  if (const auto *s = llvm::dyn_cast<clang::DoStmt>(parent))
    return s->getCond() == e;
  if (const auto *s = llvm::dyn_cast<clang::SwitchStmt>(parent))
    return s->getCond() == e;
  if (const auto *s = llvm::dyn_cast<clang::ForStmt>(parent))
    return s->getCond() == e;
  if (const auto *s = llvm::dyn_cast<clang::ConditionalOperator>(parent))
    return s->getCond() == e;
  return false;
}

// Names the parents that use a child's value and treats what remains as statement places:
// branches, loop bodies, and the statements after default and goto labels. In `for (i = 0; i < n;
// i++) j++;` only `j++` gives true. A new kind of parent that consumes a value has to be excluded
// before the final return.
bool takesAsStatement(const clang::Stmt *parent, const clang::Stmt *s) {
  // An operand, the most frequent case, is answered first.
  if (!parent || llvm::isa<clang::Expr>(parent)) // no parent: s initializes or sizes a declaration
    return false;
  if (llvm::isa<clang::CompoundStmt>(parent))
    return true;
  if (isControllingExpression(parent, s))
    return false;
  if (const auto *loop = llvm::dyn_cast<clang::ForStmt>(parent))
    return loop->getInit() != s && loop->getInc() != s;
  if (llvm::isa<clang::ReturnStmt, clang::AsmStmt, clang::SEHExceptStmt, clang::SEHFinallyStmt,
                clang::SEHTryStmt, clang::SEHLeaveStmt, clang::IndirectGotoStmt, clang::CoreturnStmt>(parent))
    return false;
  if (const auto *label = llvm::dyn_cast<clang::CaseStmt>(parent))
    return label->getSubStmt() == s;
  // Besides the body, a range-based for has children for the range and for its hidden iterator
  // variables, and these are not in a statement's place.
  if (const auto *range = llvm::dyn_cast<clang::CXXForRangeStmt>(parent))
    return range->getBody() == s;
  return true;
}

namespace {

/// The statement directly above `node` on the walk (null: a declaration); false when the
/// walk does not know the node.
bool walkParent(const LintASTAnalyzer &analyzer, const clang::Stmt *node, const clang::Stmt *&parent) {
  // Cleared first, so that a located node without a visited ancestor reports null, which the
  // callers read as a declaration.
  parent = nullptr;
  return visitWalkAncestors(analyzer, node, [&](const clang::Stmt *p, const clang::Stmt *) {
    parent = p;
    return true;
  });
}

} // namespace

bool isUsedAsStatement(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  const clang::Stmt *parent = nullptr;
  if (walkParent(analyzer, node, parent))
    return takesAsStatement(parent, node);
  clang::DynTypedNodeList parents = analyzer.astContext->getParents(clang::DynTypedNode::create(*node));
  if (parents.empty())
    return false;
  // A parent that is a declaration yields a null statement and so makes the answer false. Here all
  // parents must agree, whereas isControllingExpressionOfParent is content with one.
  for (const clang::DynTypedNode &p : parents)
    if (!takesAsStatement(p.get<clang::Stmt>(), node))
      return false;
  return true;
}

bool isControllingExpressionOfParent(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  const clang::Stmt *parent = nullptr;
  if (walkParent(analyzer, node, parent))
    return isControllingExpression(parent, node);
  for (const clang::DynTypedNode &p : analyzer.astContext->getParents(clang::DynTypedNode::create(*node)))
    if (isControllingExpression(p.get<clang::Stmt>(), node))
      return true;
  return false;
}

bool isFullExpressionOfParent(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  // The node being visited, the commonest case, has its parent next to it on the path.
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  if (!path.empty() && path.back() == node) {
    // A path of one entry and a boundary next to the node both give a null parent, for which the
    // two tests answer false.
    const clang::Stmt *parent = path.size() >= 2 ? path[path.size() - 2] : nullptr;
    return takesAsStatement(parent, node) || isControllingExpression(parent, node);
  }
  return isUsedAsStatement(analyzer, node) || isControllingExpressionOfParent(analyzer, node);
}

bool isInSwitchBody(const LintASTAnalyzer &analyzer, const clang::Stmt *label) {
  bool inBody = false;
  const clang::Stmt *block = nullptr;
  visitWalkAncestors(analyzer, label, [&](const clang::Stmt *parent, const clang::Stmt *) {
    // Works in two steps: the first block met is remembered, and the very next ancestor decides. A
    // label in `switch (x) { case 1: ... }` gives true, one in a further block nested in that body
    // gives false. Stacked labels such as `case 1: case 2:` are climbed through before the block
    // is found.
    if (block) {
      inBody = llvm::isa<clang::SwitchStmt>(parent);
      return true;
    }
    if (llvm::isa<clang::CompoundStmt>(parent))
      block = parent;
    return false;
  });
  return inBody;
}

const char *enclosingLoopKeyword(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  const char *keyword = nullptr;
  // The keyword is set anew for each ancestor and the climb ends as soon as it is non-null, so it
  // is still null when a switch stops the search.
  visitWalkAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *) {
    if (llvm::isa<clang::SwitchStmt>(parent))
      return true;
    keyword = llvm::isa<clang::DoStmt>(parent)      ? "do"
              : llvm::isa<clang::ForStmt>(parent)   ? "for"
              : llvm::isa<clang::WhileStmt>(parent) ? "while"
                                                     : nullptr;
    return keyword != nullptr;
  });
  return keyword;
}

namespace {
bool isRecordedDecltypeOperand(const LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  for (const clang::Expr *operand : analyzer.decltypeOperands)
    if (operand == s)
      return true;
  return false;
}
} // namespace

bool isInsideDecltype(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  if (analyzer.decltypeOperands.empty())
    return false;
  bool found = false;
  bool located = visitWalkAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *) {
    // An operand is an expression, so once the climb leaves expressions no recorded operand can be
    // reached by the permitted way, and `found` stays false.
    if (!llvm::isa<clang::Expr>(parent))
      return true;
    found = isRecordedDecltypeOperand(analyzer, parent);
    return found;
  });
  if (located)
    return found;
  // Off the walk's path: every path of expression parents in the parent map.
  clang::ASTContext &context = *analyzer.astContext;
  // A worklist in place of recursion. Parents that are not expressions are dropped, which keeps
  // each path within one full expression.
  llvm::SmallVector<clang::DynTypedNode, 4> pending(1, clang::DynTypedNode::create(*node));
  while (!pending.empty()) {
    clang::DynTypedNode current = pending.pop_back_val();
    for (const clang::DynTypedNode &parent : context.getParents(current)) {
      const auto *e = parent.get<clang::Expr>();
      if (!e)
        continue;
      if (isRecordedDecltypeOperand(analyzer, e))
        return true;
      pending.push_back(parent);
    }
  }
  return false;
}

const clang::FunctionDecl *findEnclosingFunction(const LintASTAnalyzer &analyzer) {
  // The walk's path holds the statements and declarations around the node being walked;
  // a lambda's body is a statement of the path, its call operator no declaration of it.
  size_t declaration = analyzer.declarationPath.size();
  for (size_t i = analyzer.walkPath.size(); i-- > 0;) {
    const clang::Stmt *s = analyzer.walkPath[i];
    if (s) {
      if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(s))
        return lambda->getCallOperator();
      if (llvm::isa<clang::BlockExpr>(s))
        return nullptr;
      continue;
    }
    // Each null on the walk stands for one declaration, taken from the back of declarationPath.
    // Inside the initializer of a local x in f, the first null yields x, which is no function, and
    // the next one yields f. The two paths must be kept in step, or a null would be matched with
    // the wrong declaration.
    if (declaration == 0)
      return nullptr;
    const clang::Decl *d = analyzer.declarationPath[--declaration];
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
      return f;
  }
  return nullptr;
}

const clang::CXXConstructorDecl *findEnclosingConstructor(const LintASTAnalyzer &analyzer,
                                                          const clang::Stmt *) {
  return llvm::dyn_cast_or_null<clang::CXXConstructorDecl>(findEnclosingFunction(analyzer));
}

const clang::CXXDestructorDecl *enclosingDestructorOutsideTry(const LintASTAnalyzer &analyzer,
                                                              const clang::Stmt *node) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  if (path.empty() || path.back() != node)
    return nullptr;
  size_t declarations = analyzer.declarationPath.size();
  const clang::Stmt *child = node;
  // Starts at the entry above the node, since the check before it has made sure that the node is
  // the top one.
  for (size_t i = path.size() - 1; i-- > 0;) {
    const clang::Stmt *parent = path[i];
    if (!parent) {
      if (declarations == 0)
        return nullptr;
      const clang::Decl *decl = analyzer.declarationPath[--declarations];
      if (llvm::isa<clang::VarDecl>(decl) && i > 0 && llvm::isa_and_nonnull<clang::DeclStmt>(path[i - 1])) {
        child = nullptr;
        continue;
      }
      return llvm::dyn_cast<clang::CXXDestructorDecl>(decl);
    }
    // Comparing the child tells the guarded block from the handlers: both hang below the try
    // statement, but a node in a handler arrives through another child and the climb goes on.
    if (const auto *tryStmt = llvm::dyn_cast<clang::CXXTryStmt>(parent); tryStmt && tryStmt->getTryBlock() == child)
      return nullptr;
    // A lambda's body is walked without its class and call operator.
    if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(parent); lambda && lambda->getBody() == child)
      return nullptr;
    child = parent;
  }
  return nullptr;
}

const clang::VarDecl *isUnevaluatedReference(const LintASTAnalyzer &analyzer,
                                             const clang::DeclRefExpr *ref) {
  const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
  if (!v)
    return nullptr;
  // A variable without a usage record, or a call with no current unit, passes this test and counts
  // as not yet given a value.
  if (const UnitUsage *unit = currentUnitUsage())
    if (const DeclUsageInfo *info = unit->find(v); info && (info->givenValue || info->uninitializedUseReported))
      return nullptr;
  if (v->getType()->isDependentType())
    return nullptr;
  // These checks may climb the tree or consult the parent map, so they come after the cheap ones.
  if (isInsideSizeof(analyzer, ref) || isInsideDecltype(analyzer, ref) || isInsideTypeid(analyzer, ref))
    return nullptr;
  return v;
}

bool walkInsideAsm(const LintASTAnalyzer &analyzer) { return analyzer.asmOnPath > 0; }

namespace {

/// Whether a statement of class T stands above `node` on the walk's path before any
/// lambda expression; the parent map answers for a node the walk does not hold.
template <typename T> bool enclosedOnWalk(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  size_t i = path.size();
  // Unlike locate, this looks through the whole path and does not stop at declaration boundaries.
  // Afterwards `i` is one past the node, or 0 when the walk does not hold it.
  while (i > 0 && path[i - 1] != node)
    --i;
  if (i == 0) {
    bool found = false;
    // The returned value is of no use here, since the match also answers true for a lambda in
    // order to stop; `found` tells the two cases apart.
    anyAncestor(*analyzer.astContext, clang::DynTypedNode::create(*node),
                [&](const clang::DynTypedNode &n) {
                  if (n.get<clang::LambdaExpr>())
                    return true;
                  found = n.get<T>() != nullptr;
                  return found;
                });
    return found;
  }
  // For a node at index 5, `i` is 6 at this point; the first decrement gives 5 and the loop's own
  // gives 4, so the node itself is not tested.
  for (--i; i-- > 0;) {
    if (llvm::isa_and_nonnull<clang::LambdaExpr>(path[i]))
      return false;
    if (llvm::isa_and_nonnull<T>(path[i]))
      return true;
  }
  return false;
}

} // namespace

// Handlers belong to the try statement in the tree, so a node inside a catch block gives true here
// as well.
bool isInsideTryBlock(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  return enclosedOnWalk<clang::CXXTryStmt>(analyzer, node);
}

bool isInsideCatchBlock(const LintASTAnalyzer &analyzer, const clang::Stmt *node) {
  return enclosedOnWalk<clang::CXXCatchStmt>(analyzer, node);
}

clang::SourceLocation enclosingBodyEndLocation(const LintASTAnalyzer &analyzer) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  // Begins with the top entry, so a block or loop that is itself being visited gives its own end.
  // Declaration boundaries are skipped, and the search goes on outwards.
  for (size_t i = path.size(); i-- > 0;) {
    const clang::Stmt *s = path[i];
    if (!s)
      continue;
    // A braced body is met here before its loop or switch. The cases below thus serve bodies
    // without braces and nodes in the construct's header: for the condition of `while (a) { b; }`
    // the end comes from the loop's body.
    if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(s))
      return block->getRBracLoc();
    if (const auto *branch = llvm::dyn_cast<clang::IfStmt>(s))
      return branch->getElse() ? branch->getElse()->getEndLoc() : branch->getThen()->getEndLoc();
    const clang::Stmt *body = nullptr;
    if (const auto *loop = llvm::dyn_cast<clang::ForStmt>(s))
      body = loop->getBody();
    else if (const auto *loop = llvm::dyn_cast<clang::WhileStmt>(s))
      body = loop->getBody();
    else if (const auto *loop = llvm::dyn_cast<clang::DoStmt>(s))
      body = loop->getBody();
    else if (const auto *loop = llvm::dyn_cast<clang::CXXForRangeStmt>(s))
      body = loop->getBody();
    else if (const auto *sw = llvm::dyn_cast<clang::SwitchStmt>(s))
      body = sw->getBody();
    else if (const auto *tryStmt = llvm::dyn_cast<clang::CXXTryStmt>(s))
      body = tryStmt->getTryBlock();
    else if (const auto *handler = llvm::dyn_cast<clang::CXXCatchStmt>(s))
      body = handler->getHandlerBlock();
    if (body)
      return body->getEndLoc();
  }
  return {};
}

} // namespace tarvex
