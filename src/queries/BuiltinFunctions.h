// The table of builtin query functions as the parser, the printer and the evaluator use
// it: entries with a name, an id, a result type and parameter types, several of them
// possibly sharing a name. The catalogue (BuiltinCatalogue.def) fills it before first use;
// the implementations are dispatched by id (builtins/BuiltinDispatch.cpp).
#pragma once
#include "queries/QueryValue.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvex {

struct QueryEvalContext;

struct BuiltinFunction {
  std::string name;
  uint32_t id = 0;
  QueryType resultType;
  std::vector<QueryType> parameterTypes;
  std::string reference;
};

/// The entries in table order. Filled once before any query is parsed, read-only after.
const std::vector<BuiltinFunction> &builtinFunctionTable();
/// Replaces the table (start-up of the builtin functions, and tests with tables of their own).
void setBuiltinFunctionTable(std::vector<BuiltinFunction> table);

bool isBuiltinFunctionName(llvm::StringRef name);
/// Names beginning with "msg": usable only in queries that decide about a message.
bool isMessageOnlyBuiltin(llvm::StringRef name);
/// name(Type, Type): the parameter type names joined by ", ".
std::string formatBuiltinSignature(const BuiltinFunction &function);
/// Chooses among two or more viable candidates by conversion distance, position by
/// position; none when no single candidate is never worse (an ambiguous call).
std::optional<BuiltinFunction> selectBuiltinOverload(const std::vector<BuiltinFunction> &candidates,
                                                     std::vector<QueryType> argumentTypes,
                                                     const QueryType &implicitType);

/// The listing: per entry in table order its signature, " -> " and the result type.
std::string dumpBuiltinFunctionList();
/// The LaTeX reference of the entries with a reference text, non-member functions first,
/// then the member functions by the type of their first argument.
std::string writeBuiltinFunctionReferenceLatex();

/// Runs the builtin of the given id; no value for an unknown id or where it has no answer.
using BuiltinImplementation = QueryValue (*)(uint32_t id, QueryEvalContext &context,
                                             const std::vector<QueryValue> &arguments);
/// Replaces the dispatch (tests with tables of their own); null restores the catalogue's.
void setBuiltinImplementation(BuiltinImplementation implementation);
/// The catalogue's dispatch by id; Empty outside 1..842.
QueryValue dispatchBuiltinFunction(uint32_t id, QueryEvalContext &context, const std::vector<QueryValue> &arguments);
QueryValue callBuiltinFunction(uint32_t id, QueryEvalContext &context, const std::vector<QueryValue> &arguments);

} // namespace tarvex
