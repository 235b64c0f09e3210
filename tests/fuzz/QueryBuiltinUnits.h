// Two small units the query-language fuzz target evaluates every query at, node by node,
// with the real builtin functions: one in C, one in C++ with classes, templates, lambdas,
// forward declarations, undeduced and deduced `auto` returns and bit-fields. Also the seed
// of each builtin entry: a query that calls the entry with every kind of argument at hand.
#pragma once
#include "queries/BuiltinFunctions.h"
#include "queries/QueryValue.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace clang {
class ASTUnit;
}

namespace tarvex::fuzz {

struct FixedUnit {
  std::unique_ptr<clang::ASTUnit> ast;
  /// Every declaration and statement of the unit, each once, in walk order.
  std::vector<std::pair<QueryNodeCategory, const void *>> nodes;
  FixedUnit();
  FixedUnit(FixedUnit &&);
  ~FixedUnit();
};

/// The C unit and the C++ unit, parsed on first use.
const std::vector<FixedUnit> &fixedUnits();

/// The query text of the seed of one entry: calls of the entry with each argument choice.
std::string builtinSeedText(const BuiltinFunction &entry);

} // namespace tarvex::fuzz
