#include "ast/CrossModuleKeys.h"

#include "ast/DeclUsageInfo.h"
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/NodeKeyInfo.h"
#include "contexts/LintContextManager.h"
#include "core/DeclarationKeying.h"
#include "core/InternalError.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/GlobalDecl.h"
#include "clang/AST/Mangle.h"
#include "clang/AST/TypeLoc.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace tarvex {

namespace {
thread_local std::unique_ptr<clang::MangleContext> mangler;

bool isCxx(const clang::Decl *decl) { return decl->getASTContext().getLangOpts().CPlusPlus; }

clang::MangleContext &currentMangler(const clang::Decl *decl) {
  if (!mangler || &mangler->getASTContext() != &decl->getASTContext())
    mangler.reset(decl->getASTContext().createMangleContext());
  return *mangler;
}

std::string mangledTypeName(const clang::TagDecl *tag) {
  std::string text;
  llvm::raw_string_ostream os(text);
  clang::QualType type = tag->getASTContext().getTypeDeclType(tag);
  DeclarationKeyingScope keying(tag);
  currentMangler(tag).mangleCanonicalTypeName(type, os);
  return os.str();
}

bool isExternC(const clang::Decl *decl) {
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl))
    return v->isExternC();
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(decl))
    return f->isExternC();
  return false;
}

std::string tagKey(const clang::TagDecl *tag) {
  if (isCxx(tag))
    return "TD@" + mangledTypeName(tag);
  // An unnamed tag is known by the typedef that names it (one key for all of them would
  // merge unrelated structures).
  if (tag->getDeclName().isEmpty())
    if (const clang::TypedefNameDecl *typedefName = tag->getTypedefNameForAnonDecl())
      return "TD@" + typedefName->getName().str();
  return "TD@" + declarationNameText(tag);
}
} // namespace

const std::set<const clang::Decl *> &lookupMangledName(const clang::Decl *decl) {
  // Nothing is filed under the keys, so every lookup finds the empty set and no key is
  // kept: the trace names an empty one. It opens the declaration's usage record, as a
  // look-up always did.
  static const std::set<const clang::Decl *> none;
  if (currentContext().flag(Flag::dbg_m) > 0) {
    (void)usageInfo(decl);
    threadErrs() << "IM: looking up mangled name ''\n";
  }
  return none;
}

void addMangledTypeName(clang::QualType type, const clang::ASTContext &context) {
  TRVX_CHECK(!type.isNull());
  if (currentContext().flag(Flag::dbg_m) <= 0)
    return;
  if (type->isDependentType() || type->isVariablyModifiedType() || type->isFunctionNoProtoType())
    return;
  clang::QualType canonical = type.getCanonicalType();
  if (canonical->isVariableArrayType() || canonical->isFunctionNoProtoType())
    return;
  std::string name;
  if (context.getLangOpts().CPlusPlus) {
    llvm::raw_string_ostream os(name);
    if (!mangler || &mangler->getASTContext() != &context)
      mangler.reset(const_cast<clang::ASTContext &>(context).createMangleContext());
    mangler->mangleCanonicalTypeName(type, os);
  } else {
    name = type.getAsString();
  }
  threadErrs() << "IM: adding mangled name '" << name << "'\n";
}

void openCrossModuleKeys(clang::ASTContext &context) {
  mangler.reset(context.createMangleContext());
}

void closeCrossModuleKeys() { mangler.reset(); }

bool isIntermoduleEntity(const clang::Decl *decl) {
  TRVX_CHECK(decl);
  if (decl->isInvalidDecl() || llvm::isa<clang::CXXDeductionGuideDecl>(decl))
    return false;
  // C has no templates: none of its declarations is templated or in a dependent context.
  if (isCxx(decl) && (decl->isTemplated() || decl->getDeclContext()->isDependentContext()))
    return false;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl)) {
    TRVX_CHECK(!v->getType().isNull());
    return !v->getType()->isDependentType();
  }
  if (llvm::isa<clang::EnumConstantDecl, clang::FunctionDecl, clang::TagDecl>(decl))
    return true;
  if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(decl))
    return field->getIdentifier() != nullptr;
  return false;
}

bool hasCrossModuleKey(const clang::Decl *decl) {
  if (llvm::isa<clang::ParmVarDecl>(decl))
    return false;
  if (!llvm::isa<clang::FieldDecl, clang::TagDecl, clang::EnumConstantDecl>(decl)) {
    const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl);
    if (!named || !named->isExternallyVisible())
      return false;
    // A local extern declaration has linkage; a local variable has none.
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(decl); v && v->isLocalVarDecl() &&
                                                               !v->hasExternalStorage())
      return false;
  }
  if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(decl))
    if (!llvm::isa<clang::RecordDecl>(field->getDeclContext()))
      return false;
  if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(decl))
    if (tag->getDeclName().isEmpty() && !tag->getTypedefNameForAnonDecl())
      return false;
  return isIntermoduleEntity(decl);
}

namespace {
struct FieldPlace {
  unsigned position = 0; // 0 as well for a field its record does not list
  unsigned count = 0;
};

FieldPlace countFieldPlace(const clang::RecordDecl *parent, const clang::FieldDecl *field) {
  FieldPlace place;
  for (const clang::FieldDecl *f : parent->fields()) {
    if (f == field)
      place.position = place.count;
    ++place.count;
  }
  return place;
}

/// The places of the fields of the complete records met in one unit's usage table, each
/// record counted once: the fields of a record are keyed one after the other, and counting
/// the record again for each made its keys cost the square of its size. A record still
/// being defined gains fields, so it is counted afresh each time. The table belongs to one
/// unit (by its number, never reused) and one syntax tree, so that a later tree's record at
/// an address of an earlier one is counted anew. The names of the records in their fields'
/// keys, where the front end prints them (a record without a name of its own, or one not of
/// file scope), are kept in the table as well: they are asked for each field.
struct FieldPlaces {
  uint64_t unit = 0;
  const clang::ASTContext *tree = nullptr;
  llvm::DenseMap<const clang::RecordDecl *, unsigned, NodeKeyInfo<clang::RecordDecl>> counts;
  llvm::DenseMap<const clang::FieldDecl *, unsigned, NodeKeyInfo<clang::FieldDecl>> positions;
  llvm::DenseMap<const clang::RecordDecl *, std::string, NodeKeyInfo<clang::RecordDecl>> names;
};
thread_local FieldPlaces fieldPlaces;

/// The table of the unit being walked, for a complete record of it; null for a record
/// still being defined, or outside a unit's walk.
FieldPlaces *fieldPlacesFor(const clang::RecordDecl *parent) {
  const UnitUsage *unit = currentUnitUsage();
  if (!unit || !parent->isCompleteDefinition() || parent->isBeingDefined())
    return nullptr;
  FieldPlaces &places = fieldPlaces;
  if (places.unit != unit->unitId() || places.tree != &parent->getASTContext()) {
    places.counts.clear();
    places.positions.clear();
    places.names.clear();
    places.unit = unit->unitId();
    places.tree = &parent->getASTContext();
  }
  return &places;
}

FieldPlace fieldPlace(const clang::FieldDecl *field) {
  const clang::RecordDecl *parent = field->getParent();
  FieldPlaces *table = fieldPlacesFor(parent);
  if (!table)
    return countFieldPlace(parent, field);
  FieldPlaces &places = *table;
  auto [count, counted] = places.counts.try_emplace(parent, 0);
  if (counted) {
    unsigned n = 0;
    for (const clang::FieldDecl *f : parent->fields())
      places.positions.try_emplace(f, n++);
    count->second = n;
  }
  auto position = places.positions.find(field);
  return {position == places.positions.end() ? 0 : position->second, count->second};
}
} // namespace

namespace {
/// Appends `fieldPositionKey(field)` to `key`.
void appendFieldPositionKey(std::string &key, const clang::FieldDecl *field) {
  const FieldPlace place = fieldPlace(field);
  key += '{';
  key += llvm::utostr(place.position);
  key += '/';
  key += llvm::utostr(place.count);
  key += '}';
}

/// The name of the C record `parent` in its fields' keys: the front end's qualified name,
/// which for a named record of file scope (a nested one's too, in C) is its identifier,
/// read here without the printer (which treats names holding '$' specially).
std::string cRecordKeyName(const clang::RecordDecl *parent) {
  if (const clang::IdentifierInfo *identifier = parent->getIdentifier())
    if (llvm::StringRef text = identifier->getName();
        parent->getDeclContext()->isTranslationUnit() && !text.contains('$'))
      return text.str();
  FieldPlaces *table = fieldPlacesFor(parent);
  if (!table)
    return parent->getQualifiedNameAsString();
  auto [name, inserted] = table->names.try_emplace(parent);
  if (inserted)
    name->second = parent->getQualifiedNameAsString();
  return name->second;
}
} // namespace

std::string fieldPositionKey(const clang::FieldDecl *field) {
  std::string key;
  appendFieldPositionKey(key, field);
  return key;
}

std::string intermoduleKey(const clang::Decl *decl) {
  TRVX_CHECK(decl);
  const bool cxx = isCxx(decl);
  if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(decl)) {
    const auto *parent = llvm::dyn_cast<clang::RecordDecl>(field->getDeclContext());
    TRVX_CHECK(parent);
    std::string key = "FD@";
    key += cxx ? tagKey(parent).substr(3) : cRecordKeyName(parent);
    key += "::";
    appendFieldPositionKey(key, field);
    key += field->getName();
    return key;
  }
  if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(decl))
    return tagKey(tag);
  if (const auto *enumerator = llvm::dyn_cast<clang::EnumConstantDecl>(decl)) {
    if (!cxx)
      return "EC@" + enumerator->getName().str();
    const auto *owner = llvm::cast<clang::EnumDecl>(enumerator->getDeclContext());
    return "EC@" + mangledTypeName(owner) + enumerator->getName().str();
  }
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl);
  TRVX_CHECK(named);
  if (!cxx || isExternC(decl))
    return declarationNameText(named);
  TRVX_CHECK(llvm::isa<clang::FunctionDecl>(decl) || llvm::isa<clang::VarDecl>(decl));
  TRVX_CHECK(!llvm::isa<clang::ParmVarDecl>(decl));
  clang::MangleContext &m = currentMangler(decl);
  // The front end keeps the name of a variable of the global namespace (and of `main`) as
  // it is: the symbol a C module's declaration names too.
  if (!m.shouldMangleDeclName(named))
    return declarationNameText(named);
  std::string text;
  llvm::raw_string_ostream os(text);
  DeclarationKeyingScope keying(named);
  if (const auto *ctor = llvm::dyn_cast<clang::CXXConstructorDecl>(decl))
    m.mangleName(clang::GlobalDecl(ctor, clang::Ctor_Base), os);
  else if (const auto *dtor = llvm::dyn_cast<clang::CXXDestructorDecl>(decl))
    m.mangleName(clang::GlobalDecl(dtor, clang::Dtor_Base), os);
  else
    m.mangleName(clang::GlobalDecl(named), os);
  return os.str();
}

std::string functionStackKey(const clang::Decl *function, unsigned moduleNumber, DeclSerials &serials) {
  if (hasCrossModuleKey(function))
    return intermoduleKey(function);
  // The module's number, the place of the first declaration in its unit and the
  // declaration's own number there: unique in the run and the same in every run. The place
  // orders the report; the number only tells apart the instantiations made at one place.
  const clang::Decl *canonical = function->getCanonicalDecl();
  return std::to_string(moduleNumber) + "_" +
         std::to_string(canonical->getLocation().getRawEncoding()) + "_" +
         std::to_string(serials.of(canonical));
}

namespace {

/// The numbers of a module-local key, or nothing for a cross-module key (which never
/// begins with a digit).
bool localKeyNumbers(llvm::StringRef key, uint64_t (&numbers)[3]) {
  if (key.empty() || !llvm::isDigit(key.front()))
    return false;
  for (uint64_t &number : numbers) {
    auto [head, tail] = key.split('_');
    number = 0;
    head.getAsInteger(10, number);
    key = tail;
  }
  return true;
}

} // namespace

FunctionStackOrder::FunctionStackOrder(std::string text) : key(std::move(text)) {
  local = localKeyNumbers(key, numbers);
}

bool FunctionStackOrder::operator<(const FunctionStackOrder &other) const {
  if (local != other.local)
    return local;
  if (!local)
    return key < other.key;
  return std::lexicographical_compare(std::begin(numbers), std::end(numbers), std::begin(other.numbers),
                                      std::end(other.numbers));
}

bool mangledNamesTraced(const LintContext &context) { return context.flag(Flag::dbg_m) > 0; }

void RecordMangledTypeName(LintASTAnalyzer &analyzer, const clang::TypeLoc *type) {
  if (!type->getType().isNull())
    addMangledTypeName(type->getType(), *analyzer.astContext);
}

void RecordMangledDeclarationType(LintASTAnalyzer &analyzer, const clang::Decl *decl) {
  if (const auto *value = llvm::dyn_cast<clang::ValueDecl>(decl)) {
    if (!value->getType().isNull())
      addMangledTypeName(value->getType(), *analyzer.astContext);
  } else if (const auto *type = llvm::dyn_cast<clang::TypeDecl>(decl);
             type && !llvm::isa<clang::TemplateTypeParmDecl>(type) && !type->isInvalidDecl()) {
    if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(type); record && record->isInjectedClassName())
      return;
    addMangledTypeName(analyzer.astContext->getTypeDeclType(type), *analyzer.astContext);
  }
}

} // namespace tarvex
