// The option contexts of one driver instance. For now it holds the context in force;
// the regions opened by lint comments build on it.
#pragma once
#include "options/LintContext.h"

namespace tarvex {

class LintContextManager {
public:
  /// The context in force.
  LintContext &current() { return current_; }
  const LintContext &current() const { return current_; }
  /// Makes a copy of `context` the one in force.
  void setCurrent(const LintContext &context) { current_ = context; }

private:
  LintContext current_;
};

/// The context in force on the calling thread (of the thread's Lint).
LintContext &currentContext();

} // namespace tarvex
