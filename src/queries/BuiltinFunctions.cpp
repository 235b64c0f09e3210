/*
 * Keeps one table of builtins, filled from the catalogue on first access, and a set of names
 * derived from it that answers whether a name is a builtin. The two must change together, so
 * replacing the table rebuilds the set. A call passes through here in two stages: the overload is
 * chosen by how far the argument types are from the parameter types, and the chosen entry's id is
 * later run through a replaceable function pointer.
 */
#include "queries/BuiltinFunctions.h"

#include "core/InternalError.h"

#include "llvm/ADT/StringSet.h"


namespace tarvex {

namespace {

// Value kinds are tried before node classes, so a name known to both would mean the value kind. A
// name known to neither fails the check, which makes a misspelt type in the catalogue show when
// the table is built.
QueryType catalogueType(llvm::StringRef name) {
  static const QueryValueKind kinds[] = {QueryValueKind::Boolean, QueryValueKind::Integral,
                                         QueryValueKind::Floating, QueryValueKind::String,
                                         QueryValueKind::ASTType, QueryValueKind::Location};
  for (QueryValueKind kind : kinds)
    if (name == valueKindName(kind))
      return QueryType::of(kind);
  std::optional<AstNodeClass> c = nodeClassByName(name);
  TRVX_CHECK(c.has_value());
  return QueryType::node(*c);
}

std::vector<BuiltinFunction> buildBuiltinFunctionTable() {
  struct Row {
    uint32_t id;
    const char *name, *result, *first, *second, *text;
  };
  static const Row rows[] = {
#define TRVX_BUILTIN(id, family, name, result, first, second, text) {id, #name, #result, #first, #second, text},
#include "queries/BuiltinCatalogue.def"
  };
  std::vector<BuiltinFunction> entries;
  entries.reserve(std::size(rows));
  for (const Row &row : rows) {
    BuiltinFunction f;
    f.name = row.name;
    f.id = row.id;
    // A parameter the catalogue writes as None becomes the text "None" and is skipped below, so a
    // row yields zero, one or two parameter types.
    f.resultType = catalogueType(row.result);
    for (llvm::StringRef parameter : {row.first, row.second})
      if (parameter != "None")
        f.parameterTypes.push_back(catalogueType(parameter));
    // A std::string must not be made from a null pointer, so a row without text gets an empty
    // reference.
    f.reference = row.text ? row.text : "";
    entries.push_back(std::move(f));
  }
  return entries;
}

struct Catalogue {
  std::vector<BuiltinFunction> entries = buildBuiltinFunctionTable();
  llvm::StringSet<> names;
  Catalogue() { index(); }
  // Clearing first drops names that only the replaced table had. Overloads sharing a name leave a
  // single entry in the set.
  void index() {
    names.clear();
    for (const BuiltinFunction &f : entries)
      names.insert(f.name);
  }
};
Catalogue &catalogue() {
  static Catalogue instance;
  return instance;
}
BuiltinImplementation implementation = nullptr;

} // namespace

const std::vector<BuiltinFunction> &builtinFunctionTable() { return catalogue().entries; }
// The vector object stays the same, so references to the table see the new entries, while pointers
// to individual old entries become invalid.
void setBuiltinFunctionTable(std::vector<BuiltinFunction> entries) {
  catalogue().entries = std::move(entries);
  catalogue().index();
}

bool isBuiltinFunctionName(llvm::StringRef name) { return catalogue().names.contains(name); }

bool isMessageOnlyBuiltin(llvm::StringRef name) { return name.size() >= 3 && name.starts_with("msg"); }

std::string formatBuiltinSignature(const BuiltinFunction &function) {
  std::string text = function.name + "(";
  for (size_t i = 0; i < function.parameterTypes.size(); ++i)
    text += (i ? ", " : "") + queryTypeName(function.parameterTypes[i]);
  return text + ")";
}

std::optional<BuiltinFunction> selectBuiltinOverload(const std::vector<BuiltinFunction> &candidates,
                                                     std::vector<QueryType> argumentTypes,
                                                     const QueryType &implicitType) {
  // Candidates taking exactly the given number of arguments are preferred. Only when there are
  // none is `implicitType` put in front as the first argument, and then each candidate must take
  // one argument more than was written.
  std::vector<const BuiltinFunction *> taking;
  for (const BuiltinFunction &f : candidates)
    if (f.parameterTypes.size() == argumentTypes.size())
      taking.push_back(&f);
  if (taking.empty()) {
    for (const BuiltinFunction &f : candidates) {
      TRVX_CHECK(f.parameterTypes.size() == argumentTypes.size() + 1);
      taking.push_back(&f);
    }
    argumentTypes.insert(argumentTypes.begin(), implicitType);
  }
  std::vector<bool> eliminated(taking.size(), false);
  for (size_t position = 0; position < argumentTypes.size(); ++position) {
    // A candidate is out as soon as another is nearer at one position. Distances (0, 1) against
    // (0, 2) choose the first; (0, 2) against (1, 0) eliminate both, and two equal rows eliminate
    // neither, so both of these calls are ambiguous.
    int minimum = 100;
    std::vector<int> distances(taking.size());
    for (size_t i = 0; i < taking.size(); ++i) {
      distances[i] = conversionDistance(argumentTypes[position], taking[i]->parameterTypes[position]);
      TRVX_CHECK(distances[i] >= 0);
      minimum = std::min(minimum, distances[i]);
    }
    for (size_t i = 0; i < taking.size(); ++i)
      if (distances[i] > minimum)
        eliminated[i] = true;
  }
  const BuiltinFunction *chosen = nullptr;
  for (size_t i = 0; i < taking.size(); ++i)
    if (!eliminated[i]) {
      if (chosen)
        return std::nullopt;
      chosen = taking[i];
    }
  if (!chosen)
    return std::nullopt;
  return *chosen;
}

void setBuiltinImplementation(BuiltinImplementation f) { implementation = f; }

QueryValue callBuiltinFunction(uint32_t id, QueryEvalContext &context, const std::vector<QueryValue> &arguments) {
  if (implementation)
    return implementation(id, context, arguments);
  return dispatchBuiltinFunction(id, context, arguments);
}

} // namespace tarvex
