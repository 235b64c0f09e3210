// The dispatch of builtin query functions: a table by id of the families' entry
// functions, built from the catalogue rows; and the helpers of the call frame.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "llvm/ADT/DenseMap.h"

#include <array>
#include <atomic>

namespace tarvex {

namespace {

using FamilyFunction = QueryValue (*)(BuiltinId, QueryEvalContext &, const BuiltinArguments &);

enum class Family : uint32_t {
#define TRVX_BUILTIN_FAMILY(family, defined) family,
#include "queries/builtins/BuiltinFamilies.def"
};

#define TRVX_FAMILY_FUNCTION_1(family) &evaluate##family##Builtin
#define TRVX_FAMILY_FUNCTION_0(family) nullptr
constexpr FamilyFunction kFamilyFunctions[] = {
#define TRVX_BUILTIN_FAMILY(family, defined) TRVX_FAMILY_FUNCTION_##defined(family),
#include "queries/builtins/BuiltinFamilies.def"
};

std::array<FamilyFunction, kBuiltinIdCount> buildDispatchTable() {
  std::array<FamilyFunction, kBuiltinIdCount> table{};
#define TRVX_BUILTIN(id, family, name, result, first, second, text)                                \
  TRVX_CHECK(id < kBuiltinIdCount && !table[id]);                                                  \
  table[id] = kFamilyFunctions[uint32_t(Family::family)];
#include "queries/BuiltinCatalogue.def"
  return table;
}

} // namespace

QueryValue dispatchBuiltinFunction(uint32_t id, QueryEvalContext &context, const std::vector<QueryValue> &arguments) {
  static const std::array<FamilyFunction, kBuiltinIdCount> table = buildDispatchTable();
  // Id 0 (Location()) has no implementation: its call is an Empty Location.
  if (id == 0 || id >= kBuiltinIdCount || !table[id])
    return emptyResult();
  return table[id](BuiltinId(id), context, arguments);
}

QueryValue integralResultFromBits(const llvm::APInt &value) {
  if (value.getBitWidth() <= 64)
    return QueryValue::ofIntegral(int64_t(value.getZExtValue()));
  if (value.getActiveBits() <= 64)
    return QueryValue::ofIntegral(int64_t(value.getZExtValue()));
  return QueryValue::ofIntegral(-1);
}

namespace {
/// Raised whenever a unit's front-end context goes away: no memo outlives its nodes, even
/// when a later unit's context takes the same address.
std::atomic<uint64_t> unitGeneration{1};
void unitContextGone(void *) { unitGeneration.fetch_add(1); }
} // namespace

bool unitStampStillValid(UnitStamp &stamp, clang::ASTContext &context) {
  const uint64_t now = unitGeneration.load();
  if (stamp.context == &context && stamp.generation == now)
    return true;
  if (stamp.context != &context)
    context.AddDeallocation(unitContextGone, nullptr);
  stamp.context = &context;
  stamp.generation = now;
  return false;
}

const std::vector<const clang::Decl *> &
positionalDeclarations(const clang::Decl &owner, unsigned walk,
                       llvm::function_ref<void(std::vector<const clang::Decl *> &)> fill) {
  thread_local UnitStamp stamp;
  thread_local llvm::DenseMap<std::pair<const clang::Decl *, unsigned>, std::vector<const clang::Decl *>> memo;
  if (!unitStampStillValid(stamp, owner.getASTContext()))
    memo.clear();
  auto [it, inserted] = memo.try_emplace({&owner, walk});
  if (inserted)
    fill(it->second);
  return it->second;
}

std::string builtinDeclName(const clang::NamedDecl &decl) {
  std::string name = decl.getNameAsString();
  return name.empty() ? "(unnamed)" : name;
}

} // namespace tarvex
