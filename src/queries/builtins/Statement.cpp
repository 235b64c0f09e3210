// Builtin query functions on statements: any statement, blocks, the coroutine statements,
// catch and try, the loops, goto, if, null, return, switch with its case labels, value,
// attributed and label statements. Each reads one accessor of the front-end node.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"
#include "llvm/Support/raw_ostream.h"

namespace tarvex {

namespace {

using B = BuiltinId;

QueryValue boolean(bool b) { return QueryValue::ofBoolean(b); }

/// The statements a coroutine body keeps, in the order its children list them: body,
/// promise declaration, initial and final suspend, exception and fall-through handlers,
/// allocation, deallocation, result declaration, return value, return statement and the
/// return on allocation failure. Read from the children so that an absent one is null
/// rather than a failed cast.
const clang::Stmt *coroutineChild(const clang::CoroutineBodyStmt &body, size_t index) {
  // The counter moves on for null children as well, so a missing part keeps its place and the
  // positions after it do not shift.
  size_t i = 0;
  // The cast only gives access to the mutable child range; nothing is changed through it.
  for (const clang::Stmt *child : const_cast<clang::CoroutineBodyStmt &>(body).children())
    if (i++ == index)
      return child;
  // Also the answer for an index past the last child, so callers treat it just like an absent
  // part.
  return nullptr;
}
// Positions in the order listed above, counted from 0: body 0, promise 1, initial suspend 2, final
// suspend 3, the two handlers 4 and 5, allocation 6, deallocation 7, result declaration 8, return
// value 9. They must follow clang's own order of the children.
enum CoroutinePart : size_t { kPromise = 1, kReturnValue = 9 };

// Most parts come from clang's accessors; the body, the promise and the return value go through
// coroutineChild, where an absent part shows up as null.
QueryValue evaluateCoroutine(BuiltinId id, const clang::CoroutineBodyStmt &body) {
  switch (id) {
  case B::CoroutineBodyStmt_getAllocate:
    return stmtResult(body.getAllocate());
  case B::CoroutineBodyStmt_getBody:
    return stmtResult(coroutineChild(body, 0));
  case B::CoroutineBodyStmt_getDeallocate:
    return stmtResult(body.getDeallocate());
  case B::CoroutineBodyStmt_getExceptionHandler:
    return stmtResult(body.getExceptionHandler());
  case B::CoroutineBodyStmt_getFallthroughHandler:
    return stmtResult(body.getFallthroughHandler());
  case B::CoroutineBodyStmt_getFinalSuspendStmt:
    return stmtResult(body.getFinalSuspendStmt());
  case B::CoroutineBodyStmt_getInitSuspendStmt:
    return stmtResult(body.getInitSuspendStmt());
  case B::CoroutineBodyStmt_getPromiseDecl: {
    // The cast accepts null, and isSingleDecl is asked before getSingleDecl, which is valid only
    // for a statement with exactly one declaration.
    const auto *declStmt = llvm::dyn_cast_or_null<clang::DeclStmt>(coroutineChild(body, kPromise));
    if (!declStmt || !declStmt->isSingleDecl())
      return emptyResult();
    return declResult(llvm::dyn_cast_or_null<clang::VarDecl>(declStmt->getSingleDecl()));
  }
  // Gives the whole declaration statement, where getPromiseDecl gives the variable inside it.
  case B::CoroutineBodyStmt_getPromiseDeclStmt:
    return stmtResult(coroutineChild(body, kPromise));
  case B::CoroutineBodyStmt_getResultDecl:
    return stmtResult(body.getResultDecl());
  case B::CoroutineBodyStmt_getReturnStmt:
    return stmtResult(body.getReturnStmt());
  case B::CoroutineBodyStmt_getReturnStmtOnAllocFailure:
    return stmtResult(body.getReturnStmtOnAllocFailure());
  case B::CoroutineBodyStmt_getReturnValueInit:
    return stmtResult(llvm::dyn_cast_or_null<clang::Expr>(coroutineChild(body, kReturnValue)));
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

// The begin, end, condition and increment parts are made by clang when it expands the loop. In a
// template whose range is still dependent they do not exist yet, and the accessors return null.
QueryValue evaluateForRange(BuiltinId id, const clang::CXXForRangeStmt &loop) {
  switch (id) {
  case B::CXXForRangeStmt_getBeginStmt:
    return stmtResult(loop.getBeginStmt());
  case B::CXXForRangeStmt_getBody:
    return stmtResult(loop.getBody());
  case B::CXXForRangeStmt_getCond:
    return stmtResult(loop.getCond());
  case B::CXXForRangeStmt_getEndStmt:
    return stmtResult(loop.getEndStmt());
  case B::CXXForRangeStmt_getInc:
    return stmtResult(loop.getInc());
  case B::CXXForRangeStmt_getInit:
    return stmtResult(loop.getInit());
  case B::CXXForRangeStmt_getLoopVarStmt:
    return stmtResult(loop.getLoopVarStmt());
  // Goes through the declaration statement, so a loop without one, or with more than one
  // declaration, gives the empty result. A structured binding `auto [a, b]` still passes, as clang
  // models it as one variable.
  case B::CXXForRangeStmt_getLoopVariable: {
    const clang::DeclStmt *declStmt = loop.getLoopVarStmt();
    if (!declStmt || !declStmt->isSingleDecl())
      return emptyResult();
    return declResult(llvm::dyn_cast_or_null<clang::VarDecl>(declStmt->getSingleDecl()));
  }
  // For `for (auto x : v)` this is the expression `v`; getRangeStmt is the hidden declaration that
  // binds a reference to it.
  case B::CXXForRangeStmt_getRangeInit:
    return stmtResult(loop.getRangeInit());
  case B::CXXForRangeStmt_getRangeStmt:
    return stmtResult(loop.getRangeStmt());
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

/// The branch an `if constexpr` keeps; asked of clang only when its condition is known to
/// evaluate (clang takes that for granted).
QueryValue nondiscardedCase(const clang::IfStmt &statement, clang::ASTContext *ast) {
  const clang::Expr *condition = statement.getCond();
  // The order matters: the condition is tested for null before it is used, and a value-dependent
  // one must be turned away before evaluation, which clang does not allow on it. A condition
  // containing errors has no dependable value either.
  if (!ast || !statement.isConstexpr() || !condition || condition->isValueDependent() ||
      condition->containsErrors())
    return emptyResult();
  clang::Expr::EvalResult value;
  // A trial run: getNondiscardedCase evaluates the condition again and expects success, so a
  // failure has to be caught here.
  if (!condition->EvaluateAsInt(value, *ast) || value.HasSideEffects)
    return emptyResult();
  // Two levels of absence meet here. No optional means that clang cannot decide; an optional
  // holding null means that the kept branch does not exist, as in `if constexpr (false) f();`
  // without an else.
  std::optional<const clang::Stmt *> kept = statement.getNondiscardedCase(*ast);
  return kept ? stmtResult(*kept) : emptyResult();
}

// Only the nondiscarded case needs the AST context, and nondiscardedCase deals with its absence.
QueryValue evaluateIf(BuiltinId id, const clang::IfStmt &statement, clang::ASTContext *ast) {
  switch (id) {
  case B::IfStmt_getCond:
    return stmtResult(statement.getCond());
  case B::IfStmt_getConditionVariableDeclStmt:
    return stmtResult(statement.getConditionVariableDeclStmt());
  // Present for `if (int n = f())`, where it is `n`; getCond then gives the expression that tests
  // `n`, not the declaration.
  case B::IfStmt_getConditionVariable:
    return declResult(statement.getConditionVariable());
  case B::IfStmt_getElse:
    return stmtResult(statement.getElse());
  case B::IfStmt_getInit:
    return stmtResult(statement.getInit());
  case B::IfStmt_getNondiscardedCase:
    return nondiscardedCase(statement, ast);
  case B::IfStmt_getThen:
    return stmtResult(statement.getThen());
  case B::IfStmt_isConstexpr:
    return boolean(statement.isConstexpr());
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

QueryValue evaluateSwitch(BuiltinId id, const clang::SwitchStmt &statement) {
  switch (id) {
  case B::SwitchStmt_getBody:
    return stmtResult(statement.getBody());
  case B::SwitchStmt_getCond:
    return stmtResult(statement.getCond());
  case B::SwitchStmt_getConditionVariableDeclStmt:
    return stmtResult(statement.getConditionVariableDeclStmt());
  case B::SwitchStmt_getConditionVariable:
    return declResult(statement.getConditionVariable());
  // clang puts each new label at the head of its list, so the first entry is the last label in the
  // source. For `case 1: a(); case 2: b();` it is `case 2`, and SwitchCase_getNextSwitchCase leads
  // from there to `case 1`.
  case B::SwitchStmt_getFirstSwitchCase:
    return stmtResult(statement.getSwitchCaseList());
  case B::SwitchStmt_getInit:
    return stmtResult(statement.getInit());
  // A flag that clang sets during semantic analysis of a switch over an enumeration; nothing is
  // counted here.
  case B::SwitchStmt_isAllEnumCasesCovered:
    return boolean(statement.isAllEnumCasesCovered());
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

QueryValue evaluateAnyStatement(BuiltinId id, const clang::Stmt &statement, clang::ASTContext *ast) {
  switch (id) {
  case B::Stmt_dump: {
    // The dump is written with the context at hand, so without one there is no text to give.
    if (!ast)
      return emptyResult();
    std::string text;
    llvm::raw_string_ostream out(text);
    statement.dump(out, *ast);
    // The stream writes into `text`, so it is flushed before the string is moved away; otherwise
    // buffered output could be missing from the result.
    out.flush();
    return QueryValue::ofString(std::move(text));
  }
  case B::Stmt_getBeginLoc:
    return QueryValue::ofLocation(statement.getBeginLoc());
  case B::Stmt_getEndLoc:
    // By clang's convention this is where the last token begins, not the position after it. For a
    // statement ending in `foo` it points at the `f`.
    return QueryValue::ofLocation(statement.getEndLoc());
  case B::Stmt_getStmtClassName:
    return QueryValue::ofString(statement.getStmtClassName());
  // Peels off case, default, label and attribute layers until something else appears: `case 1:
  // again: f();` gives the call `f()`.
  case B::Stmt_stripLabelLikeStatements:
    return stmtResult(statement.stripLabelLikeStatements());
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

} // namespace

QueryValue evaluateStatementBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  // Every id handled here belongs to a statement, so the node can be taken as a Stmt before the id
  // is known. The last line uses this pointer for queries that apply to any statement.
  const clang::Stmt *node = nodeArgument<clang::Stmt>(arguments);
  switch (id) {
  case B::CompoundStmt_getNumStmts:
    return countResult(nodeArgument<clang::CompoundStmt>(arguments)->size());
  case B::CompoundStmt_getStmtExprResult: {
    const auto *block = nodeArgument<clang::CompoundStmt>(arguments);
    // This is the statement that would give a GNU statement expression its value. Trailing empty
    // statements are skipped, so `{ 5;; }` gives 5. An empty block has no such statement and is
    // sorted out first.
    return block->body_empty() ? emptyResult() : stmtResult(block->getStmtExprResult());
  }
  case B::CompoundStmt_getStmt: {
    const auto *block = nodeArgument<clang::CompoundStmt>(arguments);
    std::optional<size_t> position = indexArgument(arguments, 1, block->size());
    // The position counts from 0 as body_begin does: in a block of three statements, position 2 is
    // the last.
    return position ? stmtResult(block->body_begin()[*position]) : emptyResult();
  }
  case B::CoreturnStmt_getOperand:
    return stmtResult(nodeArgument<clang::CoreturnStmt>(arguments)->getOperand());
  // The call on the promise that `co_return` stands for: return_value with the operand, or
  // return_void without a value.
  case B::CoreturnStmt_getPromiseCall:
    return stmtResult(nodeArgument<clang::CoreturnStmt>(arguments)->getPromiseCall());
  case B::CoreturnStmt_isImplicit:
    return boolean(nodeArgument<clang::CoreturnStmt>(arguments)->isImplicit());
  // `catch (...)` declares nothing, so clang has a null type here and a null declaration for
  // getExceptionDecl.
  case B::CXXCatchStmt_getCaughtType:
    return typeResult(nodeArgument<clang::CXXCatchStmt>(arguments)->getCaughtType());
  case B::CXXCatchStmt_getExceptionDecl:
    return declResult(nodeArgument<clang::CXXCatchStmt>(arguments)->getExceptionDecl());
  case B::CXXCatchStmt_getHandlerBlock:
    return stmtResult(nodeArgument<clang::CXXCatchStmt>(arguments)->getHandlerBlock());
  case B::CXXTryStmt_getHandler: {
    const auto *tryStatement = nodeArgument<clang::CXXTryStmt>(arguments);
    std::optional<size_t> position = indexArgument(arguments, 1, tryStatement->getNumHandlers());
    // getHandler takes an unsigned index. The narrowing loses nothing, since the position was
    // limited by getNumHandlers, itself an unsigned.
    return position ? stmtResult(tryStatement->getHandler(unsigned(*position))) : emptyResult();
  }
  case B::CXXTryStmt_getNumHandlers:
    return countResult(nodeArgument<clang::CXXTryStmt>(arguments)->getNumHandlers());
  case B::CXXTryStmt_getTryBlock:
    return stmtResult(nodeArgument<clang::CXXTryStmt>(arguments)->getTryBlock());
  case B::DoStmt_getBody:
    return stmtResult(nodeArgument<clang::DoStmt>(arguments)->getBody());
  case B::DoStmt_getCond:
    return stmtResult(nodeArgument<clang::DoStmt>(arguments)->getCond());
  case B::ForStmt_getBody:
    return stmtResult(nodeArgument<clang::ForStmt>(arguments)->getBody());
  // Any part of the header may be missing: for `for (;;)` clang returns null for the initialiser,
  // the condition and the increment.
  case B::ForStmt_getCond:
    return stmtResult(nodeArgument<clang::ForStmt>(arguments)->getCond());
  case B::ForStmt_getConditionVariableDeclStmt:
    return stmtResult(nodeArgument<clang::ForStmt>(arguments)->getConditionVariableDeclStmt());
  case B::ForStmt_getConditionVariable:
    return declResult(nodeArgument<clang::ForStmt>(arguments)->getConditionVariable());
  case B::ForStmt_getInc:
    return stmtResult(nodeArgument<clang::ForStmt>(arguments)->getInc());
  case B::ForStmt_getInit:
    return stmtResult(nodeArgument<clang::ForStmt>(arguments)->getInit());
  case B::GotoStmt_getLabel:
    return declResult(nodeArgument<clang::GotoStmt>(arguments)->getLabel());
  // Tells a bare `;` from one that follows a macro expanding to nothing, as in `LOG(x);` with LOG
  // compiled out.
  case B::NullStmt_hasLeadingEmptyMacro:
    return boolean(nodeArgument<clang::NullStmt>(arguments)->hasLeadingEmptyMacro());
  // The local variable that may be built directly in the caller's return slot; null when the
  // statement has no such candidate.
  case B::ReturnStmt_getNRVOCandidate:
    return declResult(nodeArgument<clang::ReturnStmt>(arguments)->getNRVOCandidate());
  // Null for a plain `return;`.
  case B::ReturnStmt_getRetValue:
    return stmtResult(nodeArgument<clang::ReturnStmt>(arguments)->getRetValue());
  // Follows the list that SwitchStmt_getFirstSwitchCase starts, thus from later labels to earlier
  // ones, and ends with null at the first label in the source.
  case B::SwitchCase_getNextSwitchCase:
    return stmtResult(nodeArgument<clang::SwitchCase>(arguments)->getNextSwitchCase());
  case B::SwitchCase_getSubStmt:
    return stmtResult(nodeArgument<clang::SwitchCase>(arguments)->getSubStmt());
  // Looks through labels and attributes to the expression beneath them; null if what lies there is
  // not an expression.
  case B::ValueStmt_getExprStmt:
    return stmtResult(nodeArgument<clang::ValueStmt>(arguments)->getExprStmt());
  // Removes only the attribute layer and leaves any label below it, unlike
  // Stmt_stripLabelLikeStatements.
  case B::AttributedStmt_getSubStmt:
    return stmtResult(nodeArgument<clang::AttributedStmt>(arguments)->getSubStmt());
  case B::LabelStmt_getDecl:
    return declResult(nodeArgument<clang::LabelStmt>(arguments)->getDecl());
  case B::LabelStmt_getName:
    return QueryValue::ofString(nodeArgument<clang::LabelStmt>(arguments)->getName());
  case B::LabelStmt_getSubStmt:
    return stmtResult(nodeArgument<clang::LabelStmt>(arguments)->getSubStmt());
  case B::WhileStmt_getBody:
    return stmtResult(nodeArgument<clang::WhileStmt>(arguments)->getBody());
  case B::WhileStmt_getCond:
    return stmtResult(nodeArgument<clang::WhileStmt>(arguments)->getCond());
  case B::WhileStmt_getConditionVariableDeclStmt:
    return stmtResult(nodeArgument<clang::WhileStmt>(arguments)->getConditionVariableDeclStmt());
  case B::WhileStmt_getConditionVariable:
    return declResult(nodeArgument<clang::WhileStmt>(arguments)->getConditionVariable());
  default:
    break;
  }
  // The families of one node class, by their id ranges.
  const uint32_t n = uint32_t(id);
  // The range tests rely on the enumeration keeping each family together, with the two named ids
  // at its ends; an id that slips outside would be passed on to evaluateAnyStatement.
  if (n >= uint32_t(B::CoroutineBodyStmt_getAllocate) && n <= uint32_t(B::CoroutineBodyStmt_getReturnValueInit))
    return evaluateCoroutine(id, *nodeArgument<clang::CoroutineBodyStmt>(arguments));
  if (n >= uint32_t(B::CXXForRangeStmt_getBeginStmt) && n <= uint32_t(B::CXXForRangeStmt_getRangeStmt))
    return evaluateForRange(id, *nodeArgument<clang::CXXForRangeStmt>(arguments));
  if (n >= uint32_t(B::IfStmt_getCond) && n <= uint32_t(B::IfStmt_isConstexpr))
    return evaluateIf(id, *nodeArgument<clang::IfStmt>(arguments), context.astContext);
  if (n >= uint32_t(B::SwitchStmt_getBody) && n <= uint32_t(B::SwitchStmt_isAllEnumCasesCovered))
    return evaluateSwitch(id, *nodeArgument<clang::SwitchStmt>(arguments));
  // No range test guards this call: whatever is left is taken to be one of the Stmt ids. A new id
  // for a specific class therefore needs a case or a range above.
  return evaluateAnyStatement(id, *node, context.astContext);
}

} // namespace tarvex
