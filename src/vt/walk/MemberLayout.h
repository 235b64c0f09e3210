// The members of a record type that the walk gives cells, read from the record's
// declaration once per unit and kept for every walk that meets an object of the type.
#pragma once

#include <clang/AST/Type.h>
#include <llvm/ADT/SmallPtrSet.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace clang {
class FieldDecl;
class RecordDecl;
} // namespace clang

namespace tarvex::vt::walk {

/// A member of a record the walk keeps: a scalar with a cell of its own, a member of
/// record type (a nested structure or union, anonymous ones included) whose members
/// follow it, or a reference member, which names the object it was bound to. `parent`
/// is the index of the nested record member that contains it, -1 for the record's own.
struct MemberEntry {
  enum Kind : uint8_t { Scalar, Record, Reference };
  const clang::FieldDecl *field;
  int parent;
  Kind kind;
};

/// The most entries a record kept member by member may have.
inline constexpr unsigned kMaxMemberCells = 64;

/// Appends the members of `r` (with `parent` as their parent) to `out`: the members of its
/// bases (in base order, each base's own bases first), then its own; named scalars that
/// are not bit-fields, nested records followed by their members (when `nested`),
/// reference members. False for an invalid declaration, a virtual base, a base reached
/// twice (`bases` holds those met) or more than `kMaxMemberCells` entries.
bool gatherMembers(const clang::RecordDecl *r, std::vector<MemberEntry> &out,
                   llvm::SmallPtrSetImpl<const clang::RecordDecl *> &bases, int parent,
                   bool nested);

/// The members of the record defined by `r` the walk keeps, nested records first and
/// without them where those make the record too large; null when it is not tracked
/// member by member (see `gatherMembers`, and a record without a scalar member).
std::unique_ptr<std::vector<MemberEntry>> readTrackedMembers(const clang::RecordDecl *r);

/// The members kept of objects of type `t`: `readTrackedMembers` of its record's
/// definition, read once for the syntax tree of `generation` (see `unitGeneration`); null
/// for a type that is no record, an incomplete, volatile or dependent one.
const std::vector<MemberEntry> *trackedMembersOf(clang::QualType t, unsigned generation);

} // namespace tarvex::vt::walk
