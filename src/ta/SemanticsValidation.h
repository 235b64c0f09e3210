// The one rule set that decides whether the thread semantics of a function are
// consistent; every problem is reported as a short text, argument by argument, then for the
// function as a whole.
#pragma once
#include <cstdint>
#include <string>

namespace tarvex {
class FunctionSemantics;
}

namespace tarvex::ta {

class SemanticsErrorReporter {
public:
  virtual ~SemanticsErrorReporter() = default;
  /// Argument 0 is the object or the result of the function.
  virtual void reportArgumentError(int32_t argument, const std::string &text) = 0;
  virtual void reportFunctionError(const std::string &text) = 0;
};

void validateSemanticSet(SemanticsErrorReporter &reporter, const FunctionSemantics *semantics);

/// "'t'" for argument 0, the number otherwise.
std::string argumentText(int32_t argument);

/// Installs the validation of -sem and -function and of the built-in table.
void installSemanticsValidation();

} // namespace tarvex::ta
