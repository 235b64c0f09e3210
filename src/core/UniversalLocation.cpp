/*
 * Pairs a raw location with its source manager, so that it can be decoded, compared, reported and
 * printed later without further context. The constructors taking a syntax tree or declaration only
 * fetch the manager and delegate. Members that need the manager check for emptiness first, except
 * dump, which prints a marker instead.
 */
#include "core/UniversalLocation.h"

#include "diag/LintDiagBuilder.h"
#include "core/InternalError.h"
#include "core/ThreadState.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclBase.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

UniversalLocation::UniversalLocation(clang::SourceLocation loc, const clang::ASTContext &ctx)
    : UniversalLocation(loc, &ctx.getSourceManager()) {}
UniversalLocation::UniversalLocation(clang::SourceLocation loc, const void *aux,
                                     const clang::ASTContext &ctx)
    : UniversalLocation(loc, aux, &ctx.getSourceManager()) {}
UniversalLocation::UniversalLocation(const clang::Decl *decl)
    : UniversalLocation(decl->getLocation(), &decl->getASTContext().getSourceManager()) {}

bool UniversalLocation::isValid() const {
  TRVX_CHECK(!isEmpty());
  // Raw encoding 0 is clang's invalid location; an object can thus be non-empty and still invalid.
  return raw_ != 0;
}

clang::SourceLocation UniversalLocation::location() const {
  TRVX_CHECK(!isEmpty());
  return clang::SourceLocation::getFromRawEncoding(raw_);
}

const clang::SourceManager &UniversalLocation::sourceManager() const {
  TRVX_CHECK(!isEmpty());
  return *sourceManager_;
}

bool UniversalLocation::isBefore(const UniversalLocation &other) const {
  TRVX_CHECK(!isEmpty() && !other.isEmpty());
  // Raw locations are offsets into one manager's address space, so an order across managers would
  // mean nothing.
  TRVX_CHECK(sourceManager_ == other.sourceManager_);
  return sourceManager_->isBeforeInTranslationUnit(location(), other.location());
}

LintDiagBuilder UniversalLocation::report(unsigned diagID) const {
  TRVX_CHECK(!isEmpty());
  return LintDiagBuilder(sourceManager_->getDiagnostics(), location(), auxiliary_, diagID);
}

void UniversalLocation::dump() const {
  llvm::raw_ostream &os = threadErrs();
  if (isEmpty()) {
    os << "[[empty location]]";
    return;
  }
  const clang::SourceManager &sm = *sourceManager_;
  clang::SourceLocation loc = location();
  os << "[[";
  loc.print(os, sm);
  // Macro locations are mapped to a file first, because only file entries have an include
  // location. The loop then climbs from each file to the directive that included it, adding "@"
  // and that place, until the main file, which has no includer.
  clang::SourceLocation at = sm.getFileLoc(loc);
  while (at.isValid()) {
    clang::FileID fid = sm.getFileID(at);
    bool invalid = false;
    const clang::SrcMgr::SLocEntry &entry = sm.getSLocEntry(fid, &invalid);
    if (invalid || !entry.isFile())
      break;
    clang::SourceLocation includer = entry.getFile().getIncludeLoc();
    if (includer.isInvalid())
      break;
    os << "@";
    includer.print(os, sm);
    at = includer;
  }
  os << "<" << raw_ << ">]]";
}

} // namespace tarvex
