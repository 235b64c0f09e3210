// What every builtin query function shares: the ids of the catalogue, the families'
// entry functions, the checked reading of arguments (casts to the front end's classes,
// index arguments counted from 1) and the making of results (Empty for null answers).
#pragma once
#include "core/InternalError.h"
#include "queries/BuiltinFunctions.h"
#include "queries/QueryEvaluator.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/STLFunctionalExtras.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvex {

/// Every catalogue entry by first parameter type and name: BuiltinId::CXXRecordDecl_getBase.
enum class BuiltinId : uint32_t {
#define TRVX_BUILTIN(id, family, name, result, first, second, text) first##_##name = id,
#include "queries/BuiltinCatalogue.def"
};
constexpr uint32_t kBuiltinIdCount = 843;

using BuiltinArguments = std::vector<QueryValue>;

#define TRVX_BUILTIN_FAMILY(family, defined)                                                       \
  QueryValue evaluate##family##Builtin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments);
#include "queries/builtins/BuiltinFamilies.def"

// --- reading arguments (a wrong kind, category or class is a broken invariant) ------------

inline const QueryValue &builtinArgument(const BuiltinArguments &arguments, size_t position) {
  TRVX_CHECK(position < arguments.size() && arguments[position].hasPayload);
  return arguments[position];
}

/// The argument as a node of front-end class T (clang::Decl or clang::Stmt or below).
template <class T> const T *queryValueAs(const QueryValue &value) {
  TRVX_CHECK(value.hasPayload && value.kind() == QueryValueKind::ASTNode && value.node);
  if constexpr (std::is_base_of_v<clang::Decl, T>) {
    TRVX_CHECK(value.category == QueryNodeCategory::Decl);
    const auto *decl = static_cast<const clang::Decl *>(value.node);
    TRVX_CHECK(llvm::isa<T>(decl));
    return llvm::cast<T>(decl);
  } else {
    TRVX_CHECK(value.category == QueryNodeCategory::Stmt);
    const auto *stmt = static_cast<const clang::Stmt *>(value.node);
    TRVX_CHECK(llvm::isa<T>(stmt));
    return llvm::cast<T>(stmt);
  }
}
template <class T> const T *nodeArgument(const BuiltinArguments &arguments, size_t position = 0) {
  return queryValueAs<T>(builtinArgument(arguments, position));
}

inline int64_t integralArgument(const BuiltinArguments &arguments, size_t position) {
  const QueryValue &v = builtinArgument(arguments, position);
  TRVX_CHECK(v.kind() == QueryValueKind::Integral);
  return v.integral;
}
inline bool booleanArgument(const BuiltinArguments &arguments, size_t position) {
  const QueryValue &v = builtinArgument(arguments, position);
  TRVX_CHECK(v.kind() == QueryValueKind::Boolean);
  return v.boolean;
}
inline const std::string &stringArgument(const BuiltinArguments &arguments, size_t position) {
  const QueryValue &v = builtinArgument(arguments, position);
  TRVX_CHECK(v.kind() == QueryValueKind::String);
  return v.string;
}
inline clang::QualType typeArgument(const BuiltinArguments &arguments, size_t position) {
  const QueryValue &v = builtinArgument(arguments, position);
  TRVX_CHECK(v.kind() == QueryValueKind::ASTType);
  return v.qualTypeValue();
}
inline clang::SourceLocation locationArgument(const BuiltinArguments &arguments, size_t position) {
  const QueryValue &v = builtinArgument(arguments, position);
  TRVX_CHECK(v.kind() == QueryValueKind::Location);
  return clang::SourceLocation::getFromRawEncoding(v.location);
}

/// The 0-based position an index argument (counted from 1) selects among `count`
/// elements; none below 1 or beyond the last.
inline std::optional<size_t> indexArgument(const BuiltinArguments &arguments, size_t position, uint64_t count) {
  int64_t n = integralArgument(arguments, position);
  if (n < 1 || uint64_t(n) > count)
    return std::nullopt;
  return size_t(n - 1);
}

// --- making results ----------------------------------------------------------------------

inline QueryValue emptyResult() { return QueryValue::none(); }
/// A declaration node, Empty for null.
inline QueryValue declResult(const clang::Decl *decl) { return decl ? QueryValue::ofDecl(decl) : emptyResult(); }
/// A statement or expression node, Empty for null.
inline QueryValue stmtResult(const clang::Stmt *stmt) { return stmt ? QueryValue::ofStmt(stmt) : emptyResult(); }
/// A type, Empty for the null type.
inline QueryValue typeResult(clang::QualType type) { return type.isNull() ? emptyResult() : QueryValue::ofType(type); }
/// An unsigned count or size as Integral (keeps its value).
inline QueryValue countResult(uint64_t n) { return QueryValue::ofIntegral(int64_t(n)); }
/// A front-end integer by its bits: up to 64 bits zero-extended, wider values their low
/// 64 bits when they fit, all ones otherwise; the signedness is not consulted.
QueryValue integralResultFromBits(const llvm::APInt &value);
/// The declarations a positional walk over `owner` considers, `walk` telling which walk
/// (an enumeration of the family); `fill` computes them once per declaration and unit in
/// the calling thread, so visiting every position costs one walk.
const std::vector<const clang::Decl *> &
positionalDeclarations(const clang::Decl &owner, unsigned walk,
                       llvm::function_ref<void(std::vector<const clang::Decl *> &)> fill);
/// Memoised answers about the nodes of one unit stay good while `stamp` is renewed without
/// change: false when the unit differs or a unit's front-end context has gone since (the
/// caller then empties its memo); the stamp then names `context`.
struct UnitStamp {
  const clang::ASTContext *context = nullptr;
  uint64_t generation = 0;
};
bool unitStampStillValid(UnitStamp &stamp, clang::ASTContext &context);

/// The name of a declaration as the front end prints it, "(unnamed)" where it prints "".
std::string builtinDeclName(const clang::NamedDecl &decl);

} // namespace tarvex
