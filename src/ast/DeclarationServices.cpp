/*
 * Answers questions about a clang declaration, type or expression by reading the syntax tree. Tag
 * lookup, the search for a written sign and the search for a const twin each pair a public
 * function with small helpers in unnamed namespaces. messageFileName also reads the fn flag of the
 * current lint context, so its text depends on the options in force. DeclSerials is the one part
 * that remembers anything: it asks clang for one declaration's ID, works out which allocator slab
 * holds that declaration, and numbers later declarations of the slab from their addresses.
 */
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/AST/TypeLoc.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/Support/Allocator.h"

#include <algorithm>
#include <optional>
#include <type_traits>

namespace tarvex {

namespace {

const clang::TagDecl *tagOfType(clang::QualType type) {
  if (type.isNull())
    return nullptr;
  // Typedefs are looked through as well as references, but pointers are not: `S &` gives S, `S *`
  // gives null.
  return type.getNonReferenceType()->getAsTagDecl();
}

/// The unqualified written type of a declaration as a built-in type location, if it is one.
std::optional<clang::BuiltinTypeLoc> writtenBuiltin(const clang::TypeSourceInfo *info) {
  if (!info)
    return std::nullopt;
  // Dropping the qualifiers lets `const unsigned` match. A pointer, a function or a typedef name
  // is a different kind of type location and gives nothing.
  clang::TypeLoc loc = info->getTypeLoc().getUnqualifiedLoc();
  if (auto builtin = loc.getAs<clang::BuiltinTypeLoc>())
    return builtin;
  return std::nullopt;
}

} // namespace

bool isUsedWithoutReference(const clang::FunctionDecl *f) {
  // The most recent declaration carries the attributes of all before it.
  const clang::FunctionDecl *latest = f->getMostRecentDecl();
  // Passing false asks only for the front end's own mark; the `used` attribute is tested
  // separately, on the latest declaration.
  return f->isUsed(false) || latest->hasAttr<clang::UsedAttr>() ||
         latest->hasAttr<clang::ConstructorAttr>() || latest->hasAttr<clang::DestructorAttr>();
}

bool isNamedThroughInstantiations(const clang::VarDecl *v) {
  return v->isStaticDataMember() || llvm::isa<clang::VarTemplateSpecializationDecl>(v);
}

const clang::Decl *instantiatedFrom(const clang::ASTContext &unit, const clang::Decl *d) {
  // C has no templates: nothing there is instantiated from anything.
  if (!unit.getLangOpts().CPlusPlus)
    return nullptr;
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
    const clang::FunctionDecl *pattern = f->getTemplateInstantiationPattern();
    // Clang may name a declaration as its own pattern; that counts as none, so a non-null answer
    // is never `d` itself.
    return pattern == f ? nullptr : pattern;
  }
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d)) {
    const clang::VarDecl *pattern = v->getTemplateInstantiationPattern();
    return pattern == v ? nullptr : pattern;
  }
  if (const auto *r = llvm::dyn_cast<clang::CXXRecordDecl>(d)) {
    const clang::CXXRecordDecl *pattern = r->getTemplateInstantiationPattern();
    return pattern == r ? nullptr : pattern;
  }
  const auto *field = llvm::dyn_cast<clang::FieldDecl>(d);
  if (!field)
    return nullptr;
  // Clang is asked for no pattern of a field directly, so the search goes through the pattern of
  // the class that holds it.
  const auto *parent = llvm::dyn_cast<clang::CXXRecordDecl>(field->getParent());
  const clang::CXXRecordDecl *pattern = parent ? parent->getTemplateInstantiationPattern() : nullptr;
  if (!pattern || pattern == parent)
    return nullptr;
  // Without a name, as for an unnamed bit-field, there is nothing to look up in the pattern class.
  if (!field->getDeclName())
    return field->getASTContext().getInstantiatedFromUnnamedFieldDecl(const_cast<clang::FieldDecl *>(field));
  // Named fields keep their name and position in the instantiation: the pattern's field
  // of that name (the class's lookup table is hashed) at the same index.
  for (const clang::NamedDecl *candidate : pattern->lookup(field->getDeclName()))
    if (const auto *patternField = llvm::dyn_cast<clang::FieldDecl>(candidate))
      if (patternField->getFieldIndex() == field->getFieldIndex())
        return patternField;
  return nullptr;
}

const clang::TagDecl *getTagDeclOfExpression(const clang::Expr *e) {
  if (!e)
    return nullptr;
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    const clang::ValueDecl *d = ref->getDecl();
    // In C an enumerator has type int, so its enumeration can only be found through the context
    // that declares it.
    if (const auto *enumerator = llvm::dyn_cast<clang::EnumConstantDecl>(d))
      return llvm::dyn_cast<clang::EnumDecl>(enumerator->getDeclContext());
    if (llvm::isa<clang::VarDecl, clang::BindingDecl>(d))
      return tagOfType(d->getType());
  } else if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(e)) {
    // In C `c ? RED : GREEN` has type int although both arms name one enumeration. Nested
    // conditionals are handled by the recursion; arms that disagree or have no tag fall through to
    // the type of the whole expression.
    const clang::Expr *t = conditional->getTrueExpr(), *f = conditional->getFalseExpr();
    if (t && f) {
      const clang::TagDecl *a = getTagDeclOfExpression(ignoreParenImpCasts(t));
      const clang::TagDecl *b = getTagDeclOfExpression(ignoreParenImpCasts(f));
      if (a && b && a->getCanonicalDecl() == b->getCanonicalDecl())
        return a->getCanonicalDecl();
    }
  }
  return e->getType().isNull() ? nullptr : e->getType()->getAsTagDecl();
}

bool hasExplicitSignSpecifier(const clang::DeclaratorDecl *d) {
  std::optional<clang::BuiltinTypeLoc> written;
  if (const auto *typedefType = d->getType()->getAs<clang::TypedefType>()) {
    // Walks from the outermost typedef inwards, and a later find overwrites an earlier one. With
    // `typedef unsigned int u32; typedef u32 word;`, a `word` variable finds nothing at `word`,
    // then `unsigned int` at `u32`, so the answer is true.
    for (const clang::TypedefNameDecl *name = typedefType->getDecl(); name;) {
      if (auto builtin = writtenBuiltin(name->getTypeSourceInfo()))
        written = builtin;
      const auto *next = name->getUnderlyingType()->getAs<clang::TypedefType>();
      name = next ? next->getDecl() : nullptr;
    }
    if (!written)
      return false;
  } else {
    // Without a typedef only the outermost written type counts, so `unsigned *p` gives false.
    written = writtenBuiltin(d->getTypeSourceInfo());
    if (!written)
      return false;
  }
  // Types such as plain `char` and `bool` store no record of the specifiers written, so there is
  // no sign to read.
  if (!written->needsExtraLocalData())
    return false;
  clang::TypeSpecifierSign sign = written->getWrittenSignSpec();
  return sign == clang::TypeSpecifierSign::Signed || sign == clang::TypeSpecifierSign::Unsigned;
}

namespace {

bool isConstMethod(const clang::CXXMethodDecl *m) {
  const auto *proto = m->getType()->getAs<clang::FunctionProtoType>();
  return proto && proto->getMethodQuals().hasConst();
}

// Return types are not compared, so `T &get()` and `const T &get() const` count as twins.
bool differsOnlyInConst(const clang::CXXMethodDecl *m, const clang::CXXMethodDecl *c,
                        const clang::ASTContext &context) {
  if (isConstMethod(m) == isConstMethod(c))
    return false;
  // The equal parameter counts also keep the index of the loop below within both lists.
  if (m->getNameAsString() != c->getNameAsString() || m->getNumParams() != c->getNumParams())
    return false;
  if (m->getMethodQualifiers().hasVolatile() != c->getMethodQualifiers().hasVolatile() ||
      m->getRefQualifier() != c->getRefQualifier())
    return false;
  for (unsigned i = 0; i < m->getNumParams(); ++i)
    if (!context.hasSameType(m->getParamDecl(i)->getType(), c->getParamDecl(i)->getType()))
      return false;
  return true;
}

} // namespace

bool findConstOverload(const clang::CXXMethodDecl *method) {
  // A definition outside the class is traced back to the declaration inside it, which the searches
  // below compare with the members.
  const auto *m = llvm::cast<clang::CXXMethodDecl>(method->getFirstDecl());
  const clang::CXXRecordDecl *owner = m->getParent();
  const clang::ASTContext &context = m->getASTContext();
  // The class lists a member template as a FunctionTemplateDecl, not as the method inside it, so
  // templates need a search of their own. Parameter types such as T and U still compare equal
  // there, because canonical template parameters are told apart by depth and index, not by name.
  if (const clang::FunctionTemplateDecl *pattern = m->getDescribedFunctionTemplate()) {
    const clang::TemplateParameterList *params = pattern->getTemplateParameters();
    for (const clang::Decl *d : owner->decls()) {
      const auto *candidate = llvm::dyn_cast<clang::FunctionTemplateDecl>(d);
      if (!candidate || candidate->getCanonicalDecl() == pattern->getCanonicalDecl())
        continue;
      const clang::TemplateParameterList *other = candidate->getTemplateParameters();
      if (other->size() != params->size() || !context.isSameTemplateParameterList(params, other))
        continue;
      const auto *function = llvm::dyn_cast<clang::CXXMethodDecl>(candidate->getTemplatedDecl());
      if (function && differsOnlyInConst(m, function, context))
        return true;
    }
    return false;
  }
  // Only the class's own members are visited; a twin in a base class is not found.
  for (const clang::Decl *d : owner->decls()) {
    const auto *candidate = llvm::dyn_cast<clang::CXXMethodDecl>(d);
    if (!candidate || candidate->getFirstDecl() == m)
      continue;
    if (differsOnlyInConst(m, candidate, context))
      return true;
  }
  return false;
}

bool isConstQualifiedType(clang::QualType t) {
  // Const that comes from a typedef counts, but only at the outermost level: `const int *` is not
  // const, `int *const` is.
  return t.isConstQualified() || t.getCanonicalType().isConstQualified();
}

bool isVolatileQualifiedType(clang::QualType t) {
  return t.isVolatileQualified() || t.getCanonicalType().isVolatileQualified();
}

std::string declarationNameText(const clang::NamedDecl *d) {
  // Operators, constructors and destructors have no identifier and go to the printer below, as do
  // names holding '$'.
  if (const clang::IdentifierInfo *identifier = d->getIdentifier())
    if (llvm::StringRef text = identifier->getName(); !text.contains('$'))
      return text.str();
  return d->getDeclName().getAsString();
}

std::string messageFileName(const clang::SourceManager &sm, clang::SourceLocation loc) {
  // Stays empty for an invalid location, and for one inside a macro expansion, whose file ID has
  // no file entry; displayFileName is then given the empty optional.
  std::optional<clang::FileEntryRef> entry;
  if (loc.isValid())
    if (clang::OptionalFileEntryRef file = sm.getFileEntryRefForID(sm.getFileID(loc)))
      entry = *file;
  return applyFileNameFlag(displayFileName(entry), currentContext().flag(Flag::fn));
}

llvm::StringRef accessSpecifierName(clang::AccessSpecifier access) {
  switch (access) {
  case clang::AS_public:
    return "public";
  case clang::AS_protected:
    return "protected";
  case clang::AS_private:
    return "private";
  case clang::AS_none:
    break;
  }
  return "none";
}

bool isAssignmentOperatorKind(clang::OverloadedOperatorKind kind) {
  switch (kind) {
  case clang::OO_Equal:
  case clang::OO_PlusEqual:
  case clang::OO_MinusEqual:
  case clang::OO_StarEqual:
  case clang::OO_SlashEqual:
  case clang::OO_PercentEqual:
  case clang::OO_CaretEqual:
  case clang::OO_AmpEqual:
  case clang::OO_PipeEqual:
  case clang::OO_LessLessEqual:
  case clang::OO_GreaterGreaterEqual:
    return true;
  // Comparisons such as `==` and `<=` land here, and so do `++` and `--`, although they modify
  // their operand.
  default:
    return false;
  }
}

namespace {
// The slab layout of the syntax tree's allocator: 4096 bytes, doubling every 128 slabs
// (objects above 4096 bytes get slabs of their own, with negative serials).
constexpr uint64_t kFirstSlab = 4096;
constexpr uint64_t kSlabsPerSize = 128;
constexpr uint64_t kMaxDoublings = 30;
// Slabs 0 to 127 have 4096 bytes, 128 to 255 have 8192, and so on; the cap stops the shift at 30.
uint64_t slabSize(uint64_t index) { return kFirstSlab << std::min(kMaxDoublings, index / kSlabsPerSize); }
} // namespace

int64_t DeclSerials::of(const clang::Decl *decl) {
  using Allocator = llvm::BumpPtrAllocatorImpl<llvm::MallocAllocator, 4096, 4096, 128>;
  // The slab arithmetic below holds only for these allocator parameters; should clang's allocator
  // differ, the build stops here instead of giving wrong serials.
  static_assert(std::is_same_v<std::remove_reference_t<decltype(decl->getASTContext().getAllocator())>, Allocator>);
  constexpr int64_t kAlign = alignof(clang::Decl);
  const auto address = reinterpret_cast<uintptr_t>(decl);
  // `slabs_` is sorted by start and its ranges do not overlap, so only the slab just before the
  // first one that starts after the address can hold it.
  auto it = std::upper_bound(slabs_.begin(), slabs_.end(), address,
                             [](uintptr_t a, const Slab &slab) { return a < slab.begin; });
  // The end must be checked too, since the address may lie in a slab not yet learnt.
  if (it != slabs_.begin() && address < std::prev(it)->end)
    return (std::prev(it)->base + int64_t(address - std::prev(it)->begin)) / kAlign;
  const int64_t serial = decl->getID();
  // A negative serial belongs to an object in a slab of its own, outside the layout computed
  // below, so nothing is remembered for it.
  if (serial < 0)
    return serial;
  // The slab that holds the serial's byte offset: whole runs of slabs of one size first
  // (one step each), then the slab of the run that holds it.
  const uint64_t byte = uint64_t(serial) * kAlign;
  // For example, with 8-byte alignment serial 100000 is byte 800000. The first run covers 524288
  // bytes, so the loop stops at index 128 and base 524288. The remaining 275712 bytes hold 33
  // whole slabs of 8192, giving index 161 and base 794624, and the declaration lies 5376 bytes
  // into that slab.
  uint64_t index = 0, base = 0;
  while (base + kSlabsPerSize * slabSize(index) <= byte && index / kSlabsPerSize < kMaxDoublings) {
    base += kSlabsPerSize * slabSize(index);
    index += kSlabsPerSize;
  }
  uint64_t within = (byte - base) / slabSize(index);
  // The run of the largest size has no end, so there the slab's place in the run may exceed 127.
  if (index / kSlabsPerSize < kMaxDoublings)
    within = std::min(within, kSlabsPerSize - 1);
  index += within;
  base += within * slabSize(index);
  // The declaration's offset within its slab, taken off its address, gives the address where the
  // slab starts.
  const uintptr_t begin = address - uintptr_t(byte - base);
  // `it` is still the position found by the search above, so inserting there keeps `slabs_`
  // sorted.
  slabs_.insert(it, Slab{begin, begin + uintptr_t(slabSize(index)), int64_t(base)});
  return serial;
}

} // namespace tarvex
