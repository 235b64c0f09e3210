/*
 * Flattens a record into a list of entries in which a parent index, not nesting, records
 * containment. A lookup by type finds the definition and reads it at most once per generation,
 * trying first with nested records expanded and then without them. The recursive gatherer reports
 * failure by its result and may leave a partial list behind.
 */
#include "vt/walk/MemberLayout.h"
#include "vt/walk/StaticWrites.h"
#include "vt/walk/UnitCache.h"

#include <clang/AST/Decl.h>
#include <clang/AST/DeclCXX.h>
#include <llvm/ADT/DenseMap.h>
#include <llvm/ADT/STLExtras.h>

namespace tarvex::vt::walk {

bool gatherMembers(const clang::RecordDecl *r, std::vector<MemberEntry> &out,
                   llvm::SmallPtrSetImpl<const clang::RecordDecl *> &bases, int parent,
                   bool nested) {
  if (r->isInvalidDecl())
    return false;
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(r)) {
    if (cxx->getNumVBases() != 0)
      return false;
    for (const clang::CXXBaseSpecifier &b : cxx->bases()) {
      const clang::CXXRecordDecl *base = b.getType()->getAsCXXRecordDecl();
      base = base ? base->getDefinition() : nullptr;
      // Bases pass on the same `parent`, so inherited members look like the record's own. The set
      // is shared by the whole base hierarchy.
      if (!base || !bases.insert(base).second || !gatherMembers(base, out, bases, parent, nested))
        return false;
    }
  }
  for (const clang::FieldDecl *f : r->fields()) {
    // At 64 entries this still lets a 65th in, so the caller checks the final size again.
    if (out.size() > kMaxMemberCells)
      return false;
    if (f->isBitField())
      continue;
    clang::QualType t = f->getType();
    if (walkTracksType(t) && f->getDeclName().isIdentifier()) {
      out.push_back({f, parent, MemberEntry::Scalar});
    } else if (t->isReferenceType() && f->getDeclName().isIdentifier()) {
      out.push_back({f, parent, MemberEntry::Reference});
    } else if (const auto *nt = t->getAs<clang::RecordType>();
               nested && nt && !t.isVolatileQualified() && !t->isDependentType() &&
               nt->getDecl()->getDefinition()) {
      // Taken before the push, so it is the entry's own index: for an int followed by a structure
      // holding one int, the entries' parents are -1, -1 and 1.
      int index = static_cast<int>(out.size());
      out.push_back({f, parent, MemberEntry::Record});
      // A fresh set lets a member's type share a base with the enclosing record.
      llvm::SmallPtrSet<const clang::RecordDecl *, 4> nestedBases;
      if (!gatherMembers(nt->getDecl()->getDefinition(), out, nestedBases, index, nested))
        return false;
    }
  }
  return true;
}

std::unique_ptr<std::vector<MemberEntry>> readTrackedMembers(const clang::RecordDecl *r) {
  for (bool nested : {true, false}) {
    // Each attempt starts from an empty list, since a failed one may have appended entries.
    auto members = std::make_unique<std::vector<MemberEntry>>();
    llvm::SmallPtrSet<const clang::RecordDecl *, 4> bases;
    if (gatherMembers(r, *members, bases, -1, nested) && members->size() <= kMaxMemberCells &&
        llvm::any_of(*members, [](const MemberEntry &m) { return m.kind == MemberEntry::Scalar; }))
      return members;
  }
  return nullptr;
}

const std::vector<MemberEntry> *trackedMembersOf(clang::QualType t, unsigned generation) {
  const auto *rt = t->getAs<clang::RecordType>();
  const clang::RecordDecl *r = rt ? rt->getDecl()->getDefinition() : nullptr;
  if (!r || t.isVolatileQualified() || t->isDependentType())
    return nullptr;
  static thread_local UnitCache<
      llvm::DenseMap<const clang::RecordDecl *, std::unique_ptr<std::vector<MemberEntry>>>>
      kept;
  auto [it, inserted] = kept.forGeneration(generation).try_emplace(r);
  // A null result is kept too, so an untracked record is not read again.
  if (inserted)
    it->second = readTrackedMembers(r);
  return it->second.get();
}

} // namespace tarvex::vt::walk
