#include "queries/BuiltinFunctions.h"

#include "core/InternalError.h"

namespace tarvex {

namespace {
std::vector<BuiltinFunction> &table() {
  static std::vector<BuiltinFunction> entries;
  return entries;
}
BuiltinImplementation implementation = nullptr;
} // namespace

const std::vector<BuiltinFunction> &builtinFunctionTable() { return table(); }
void setBuiltinFunctionTable(std::vector<BuiltinFunction> entries) { table() = std::move(entries); }

bool isBuiltinFunctionName(llvm::StringRef name) {
  for (const BuiltinFunction &f : table())
    if (f.name == name)
      return true;
  return false;
}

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
  if (!implementation)
    return QueryValue::none();
  return implementation(id, context, arguments);
}

} // namespace tarvex
