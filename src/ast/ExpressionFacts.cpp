// Facts about expressions that the checks ask of whole subexpressions, kept per node so
// that the operators of a long chain do not each walk the rest of it again.
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "core/RecentAnswers.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

/// Follows `next` from `s` down a chain to the first node it gives none for, or whose
/// location `known` holds already; that node's location (`leaf`) is kept for every node
/// passed.
template <class Next, class Leaf>
clang::SourceLocation alongChain(llvm::DenseMap<const clang::Stmt *, clang::SourceLocation, NodeKeyInfo<clang::Stmt>> &known,
                                 const clang::Stmt *s, Next next, Leaf leaf) {
  llvm::SmallVector<const clang::Stmt *, 16> chain;
  clang::SourceLocation found;
  for (const clang::Stmt *e = s;;) {
    if (auto it = known.find(e); it != known.end()) {
      found = it->second;
      break;
    }
    const clang::Stmt *link = next(e);
    if (!link) {
      found = leaf(e);
      break;
    }
    chain.push_back(e);
    e = link;
  }
  for (const clang::Stmt *link : chain)
    known[link] = found;
  return found;
}

} // namespace

clang::SourceLocation LintASTAnalyzer::beginOf(const clang::Stmt *s) {
  // An operator starts where its left operand does, and the front end finds that by
  // descending the left operands.
  if (!llvm::isa<clang::BinaryOperator>(s))
    return s->getBeginLoc();
  return alongChain(
      chainBegins_, s,
      [](const clang::Stmt *e) -> const clang::Stmt * {
        if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e))
          return op->getLHS();
        if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
          return cast->getSubExpr();
        return nullptr;
      },
      [](const clang::Stmt *e) { return e->getBeginLoc(); });
}

clang::SourceLocation LintASTAnalyzer::endOf(const clang::Stmt *s) {
  // An operator ends where its last operand does; a conditional where its third.
  if (!llvm::isa<clang::BinaryOperator, clang::ConditionalOperator>(s))
    return s->getEndLoc();
  return alongChain(
      chainEnds_, s,
      [](const clang::Stmt *e) -> const clang::Stmt * {
        if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e))
          return op->getRHS();
        if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(e))
          return conditional->getFalseExpr();
        if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
          return cast->getSubExpr();
        return nullptr;
      },
      [](const clang::Stmt *e) { return e->getEndLoc(); });
}

namespace {

/// Whether reading `var` gives no constant: in C every variable (only enumerators and
/// literals make integer constant expressions); in C++ a variable neither const nor
/// constexpr, nor a reference, which may be bound to a constant.
bool readIsNoConstant(const clang::VarDecl *var, const clang::ASTContext &context) {
  return !context.getLangOpts().CPlusPlus || isChangeableVariable(var);
}

/// The operand evaluated first by `e`, whose failure to be a constant makes `e` none; null
/// where no such operand is known.
const clang::Expr *firstEvaluatedOperand(const clang::Expr *e) {
  if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(e))
    return paren->getSubExpr();
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
    return cast->getSubExpr();
  if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e))
    return op->isMultiplicativeOp() || op->isAdditiveOp() || op->isShiftOp() || op->isComparisonOp() ||
                   op->isBitwiseOp() || op->isLogicalOp()
               ? op->getLHS()
               : nullptr;
  if (const auto *op = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    switch (op->getOpcode()) {
    case clang::UO_Plus: case clang::UO_Minus: case clang::UO_Not: case clang::UO_LNot:
      return op->getSubExpr();
    default:
      return nullptr;
    }
  }
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(e))
    return conditional->getCond();
  return nullptr;
}

/// The pointer through whose value alone `e` is reached: that of `p->m`, and of `p[i]`
/// either way round. `e` is no constant, and folds to nothing, where the pointer's value
/// is none. Null for other expressions.
const clang::Expr *designatingPointer(const clang::Expr *e) {
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(e))
    return member->isArrow() ? member->getBase() : nullptr;
  if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e))
    return subscript->getBase();
  return nullptr;
}

/// The operand whose value is read first by `e`, where that operand's being no constant
/// makes `e` none: the first evaluated operand, or the pointer that `e` is reached
/// through.
const clang::Expr *firstReadOperand(const clang::Expr *e) {
  if (const clang::Expr *pointer = designatingPointer(e))
    return pointer;
  return firstEvaluatedOperand(e);
}

} // namespace

namespace {

/// Whether the constant evaluator can read `var` at all: not when it is neither const nor
/// constexpr, nor a reference (which may be bound to a constant), in C as in C++.
bool evaluatorCannotRead(const clang::VarDecl *var, const clang::ASTContext &context) {
  clang::QualType type = var->getType();
  return !var->isConstexpr() && !type->isReferenceType() && !type.isConstant(context) &&
         !type->isDependentType();
}

/// The operand whose failure to fold makes `e` fail to fold too, even where the evaluator
/// folds what it can (`x && 0` folds, as does a discarded value): null where none is known.
const clang::Expr *firstFoldedOperand(const clang::Expr *e) {
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e); cast && cast->getCastKind() == clang::CK_ToVoid)
    return nullptr;
  if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e); op && op->isLogicalOp())
    return nullptr;
  if (const clang::Expr *pointer = designatingPointer(e))
    return pointer;
  return firstEvaluatedOperand(e);
}

/// Where the search of `readsFirst` stands at `x`: it goes on to the node returned, or
/// ends with `answer` (null returned).
template <bool throughOtherReads, class Next, class Unreadable>
const clang::Expr *readStep(const clang::Expr *x, Next next, Unreadable unreadable, bool &answer) {
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(x);
      cast && cast->getCastKind() == clang::CK_LValueToRValue) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(cast->getSubExpr()->IgnoreParens());
    if (!ref && throughOtherReads)
      return next(x);
    if (ref)
      if (const auto *var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl()))
        answer = unreadable(var);
    return nullptr;
  }
  return next(x);
}

/// The nodes a search follows without keeping its answer: most end within a few (the read
/// right below a comparison, a conversion or a member access).
constexpr unsigned kShortSearch = 8;

/// Follows `next` from `e` to the read of a variable that is evaluated first and answers
/// `unreadable` of it (false where no read is reached). A read of something other than a
/// variable ends the search, or, with `throughOtherReads`, is followed to what `next` says
/// it is reached through. The answer of a search longer than a few nodes is kept in `known`
/// for every node passed: each operator of a long chain asks in turn.
template <bool throughOtherReads = false, class Next, class Unreadable>
bool readsFirst(llvm::DenseMap<const clang::Expr *, bool, NodeKeyInfo<clang::Expr>> &known, const clang::Expr *e, Next next,
                Unreadable unreadable) {
  bool answer = false;
  const clang::Expr *x = e;
  for (unsigned steps = 0; x && steps < kShortSearch; ++steps)
    x = readStep<throughOtherReads>(x, next, unreadable, answer);
  if (!x)
    return answer;
  llvm::SmallVector<const clang::Expr *, 16> chain;
  answer = false;
  for (x = e; x;) {
    if (auto it = known.find(x); it != known.end()) {
      answer = it->second;
      break;
    }
    chain.push_back(x);
    x = readStep<throughOtherReads>(x, next, unreadable, answer);
  }
  for (const clang::Expr *link : chain)
    known[link] = answer;
  return answer;
}

} // namespace

bool LintASTAnalyzer::readsVariableFirst(const clang::Expr *e) {
  return readsFirst<true>(readsVariableFirst_, e, firstReadOperand,
                    [&](const clang::VarDecl *var) { return readIsNoConstant(var, *astContext); });
}

namespace {

/// The latest answers of foldsToNoValue: the range checks of a comparison ask about its
/// operands one after the other.
thread_local RecentAnswers<bool> recentFoldAnswers;

} // namespace

bool LintASTAnalyzer::foldsToNoValue(const clang::Expr *e) {
  const unsigned generation = unitGeneration(*astContext);
  if (const bool *known = recentFoldAnswers.find(e, generation))
    return *known;
  const bool answer = readsFirst<true>(foldsToNoValue_, e, firstFoldedOperand,
                    [&](const clang::VarDecl *var) { return evaluatorCannotRead(var, *astContext); });
  recentFoldAnswers.keep(e, generation, answer);
  return answer;
}

const clang::BinaryOperator *LintASTAnalyzer::firstAssignmentIn(const clang::Stmt *s) {
  // Children are answered before their parent, on an explicit stack: a chain may be nested
  // deeper than the machine stack allows.
  struct Frame {
    const clang::Stmt *node;
    bool expanded;
  };
  llvm::SmallVector<Frame, 32> stack{{s, false}};
  while (!stack.empty()) {
    const clang::Stmt *node = stack.back().node;
    if (firstAssignments_.count(node)) {
      stack.pop_back();
      continue;
    }
    if (!stack.back().expanded) {
      stack.back().expanded = true;
      for (const clang::Stmt *child : node->children())
        if (child && !firstAssignments_.count(child))
          stack.push_back({child, false});
      continue;
    }
    stack.pop_back();
    const clang::BinaryOperator *found = nullptr;
    if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(node); op && op->getOpcode() == clang::BO_Assign) {
      found = op;
    } else {
      llvm::SmallVector<const clang::Stmt *, 4> children;
      for (const clang::Stmt *child : node->children())
        if (child)
          children.push_back(child);
      for (const clang::Stmt *child : llvm::reverse(children))
        if ((found = firstAssignments_.lookup(child)))
          break;
    }
    firstAssignments_[node] = found;
  }
  return firstAssignments_.lookup(s);
}

} // namespace tarvex
