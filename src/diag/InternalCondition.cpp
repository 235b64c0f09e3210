/*
 * Reports a condition code as a message when the current lint context's debug level is above 0.
 * The location forms end in issue(), which sends the code through the source manager's diagnostics
 * engine. The statement and declaration forms share reportAtNode(), which reads the level once,
 * issues the same message and may then dump the node.
 */
#include "diag/InternalCondition.h"

#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/ThreadState.h"
#include "core/UniversalLocation.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTDumper.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

#include "llvm/Support/Format.h"

namespace tarvex {

namespace {
int conditionLevel() { return currentContext().flag(Flag::dbg_u); }

bool issue(uint32_t code, const clang::SourceManager &sm, clang::SourceLocation loc) {
  // The builder is a temporary: its destructor emits or holds the message at the end of this
  // statement, before a node dump starts.
  LintDiagBuilder(sm.getDiagnostics(), loc, nullptr, diag::unexpected_condition_internal)
      << formatConditionCode(code);
  return true;
}
} // namespace

std::string formatConditionCode(uint32_t code) {
  std::string text;
  // The temporary stream ends with the statement, so the text is complete when returned; 0x2AF
  // gives 000002AF.
  llvm::raw_string_ostream(text) << llvm::format("%08X", code);
  return text;
}

bool reportInternalCondition(uint32_t code, const clang::SourceManager &sm, clang::SourceLocation loc) {
  if (conditionLevel() <= 0)
    return false;
  return issue(code, sm, loc);
}

bool reportInternalCondition(uint32_t code, const UniversalLocation &loc) {
  if (loc.isEmpty())
    return false;
  return reportInternalCondition(code, loc.sourceManager(), loc.location());
}

namespace {
/// The node forms: the message at the node's start, then the dump at ^u 2 or more.
template <typename Node>
bool reportAtNode(uint32_t code, const clang::SourceManager *sm, const Node *node, clang::SourceLocation loc) {
  int level = conditionLevel();
  if (level <= 0)
    return false;
  if (!sm)
    return true;
  issue(code, *sm, loc);
  // A null node still gets its message, at an invalid location, but leaves nothing to dump.
  if (level < 2 || !node)
    return false;
  clang::ASTDumper dumper(threadErrs(), /*ShowColors=*/false);
  dumper.Visit(node);
  return true;
}
} // namespace

bool reportInternalCondition(uint32_t code, const clang::SourceManager *sm, const clang::Stmt *s) {
  return reportAtNode(code, sm, s, s ? s->getBeginLoc() : clang::SourceLocation());
}

bool reportInternalCondition(uint32_t code, const clang::SourceManager *sm, const clang::Decl *d) {
  return reportAtNode(code, sm, d, d ? d->getSourceRange().getBegin() : clang::SourceLocation());
}

} // namespace tarvex
