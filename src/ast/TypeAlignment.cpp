#include "ast/TypeAlignment.h"

#include "ast/ExpressionServices.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/TargetInfo.h"
#include "llvm/ADT/DenseMap.h"

#include <algorithm>

namespace tarvex {

namespace {

/// Classes with more subobjects than this are aligned from their parts.
constexpr uint64_t kLaidOutSubobjects = 4096;

struct AlignmentMemo {
  unsigned generation = ~0u;
  llvm::DenseMap<const clang::RecordDecl *, uint64_t> subobjects;
  llvm::DenseMap<const clang::RecordDecl *, uint64_t> alignments;
};
thread_local AlignmentMemo memo;

AlignmentMemo &unitMemo(const clang::ASTContext &context) {
  if (const unsigned generation = unitGeneration(context); memo.generation != generation) {
    memo.subobjects.clear();
    memo.alignments.clear();
    memo.generation = generation;
  }
  return memo;
}

const clang::RecordDecl *recordOf(clang::QualType type, const clang::ASTContext &context) {
  const clang::Type *element = context.getBaseElementType(type).getTypePtrOrNull();
  const auto *record = element ? element->getAs<clang::RecordType>() : nullptr;
  return record ? record->getDecl()->getDefinition() : nullptr;
}

/// The class's subobjects: itself, its bases' and its members', saturated at the bound.
uint64_t subobjectCount(const clang::RecordDecl *r, const clang::ASTContext &context) {
  AlignmentMemo &m = unitMemo(context);
  if (auto it = m.subobjects.find(r); it != m.subobjects.end())
    return it->second;
  m.subobjects[r] = 1; // a class that contains itself is broken code: count it once
  uint64_t n = 1;
  auto add = [&](const clang::RecordDecl *part) {
    if (part)
      n = std::min(kLaidOutSubobjects + 1, n + subobjectCount(part, context));
  };
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(r))
    for (const clang::CXXBaseSpecifier &base : cxx->bases())
      add(recordOf(base.getType(), context));
  for (const clang::FieldDecl *field : r->fields())
    add(recordOf(field->getType(), context));
  m.subobjects[r] = n;
  return n;
}

uint64_t alignmentOf(clang::QualType type, const clang::ASTContext &context);

/// A class's alignment from its parts: the strictest of its bases, members and virtual
/// table pointer, each under the class's packing, and of its own alignment attributes.
uint64_t alignmentFromParts(const clang::RecordDecl *r, const clang::ASTContext &context) {
  AlignmentMemo &m = unitMemo(context);
  if (auto it = m.alignments.find(r); it != m.alignments.end())
    return it->second;
  const uint64_t charBits = context.getCharWidth();
  uint64_t packing = 0; // the most a part contributes; 0 for no bound
  if (r->hasAttr<clang::PackedAttr>())
    packing = charBits;
  if (const auto *pack = r->getAttr<clang::MaxFieldAlignmentAttr>())
    packing = packing ? std::min<uint64_t>(packing, pack->getAlignment()) : pack->getAlignment();
  auto bounded = [&](uint64_t a) { return packing ? std::min(a, packing) : a; };
  uint64_t alignment = charBits;
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(r)) {
    if (cxx->isDynamicClass())
      alignment = std::max(alignment, bounded(context.getTargetInfo().getPointerAlign(clang::LangAS::Default)));
    for (const clang::CXXBaseSpecifier &base : cxx->bases())
      alignment = std::max(alignment, bounded(alignmentOf(base.getType(), context)));
  }
  for (const clang::FieldDecl *field : r->fields()) {
    uint64_t a = field->hasAttr<clang::PackedAttr>() ? charBits : alignmentOf(field->getType(), context);
    alignment = std::max(alignment, std::max(bounded(a), uint64_t(field->getMaxAlignment())));
  }
  alignment = std::max<uint64_t>(alignment, r->getMaxAlignment());
  m.alignments[r] = alignment;
  return alignment;
}

uint64_t alignmentOf(clang::QualType type, const clang::ASTContext &context) {
  const clang::RecordDecl *r = recordOf(type, context);
  if (!r || r->isInvalidDecl() || subobjectCount(r, context) <= kLaidOutSubobjects)
    return context.getTypeAlign(type);
  uint64_t alignment = alignmentFromParts(r, context);
  // An alignment written on a typedef of the class still holds.
  if (const auto *typedefType = type->getAs<clang::TypedefType>())
    alignment = std::max<uint64_t>(alignment, typedefType->getDecl()->getMaxAlignment());
  return alignment;
}

} // namespace

uint64_t typeAlignmentInBits(clang::QualType type, const clang::ASTContext &context) {
  return alignmentOf(type, context);
}

} // namespace tarvex
