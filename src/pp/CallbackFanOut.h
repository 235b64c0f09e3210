// The lint's preprocessor callback objects share one object in the preprocessor's chain,
// which calls each only for the events its class overrides: a macro expansion costs a
// call to the few objects that look at one, not a walk through a chain of all of them.
#pragma once
#include "clang/Lex/PPCallbacks.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace clang {
class Preprocessor;
} // namespace clang

namespace tarvex {

/// The events a callback object may be called for alone, in the order of their table.
enum PreprocessorEvent : unsigned {
#define PP_EVENT(Name, Parameters, Arguments) PPEvent_##Name,
#include "pp/PreprocessorEvents.def"
  NumPreprocessorEvents
};
static_assert(NumPreprocessorEvents <= 64, "the events of an object are one 64-bit mask");

/// The events whose function `Callbacks` overrides: a function a class does not override
/// is found in the front end's base class, and its member pointer's type names that class.
template <class Callbacks> constexpr uint64_t eventsOverriddenBy() {
  uint64_t events = 0;
#define PP_EVENT(Name, Parameters, Arguments)                                                              \
  if constexpr (!std::is_same_v<decltype(&Callbacks::Name), decltype(&clang::PPCallbacks::Name)>)          \
    events |= uint64_t(1) << PPEvent_##Name;
#include "pp/PreprocessorEvents.def"
  return events;
}

/// Adds `callbacks`, called for `events`, to those of `pp`: they run before those added
/// earlier, as in the preprocessor's own chain. Callbacks are added before the
/// preprocessor runs.
void addLintCallbacks(clang::Preprocessor &pp, std::unique_ptr<clang::PPCallbacks> callbacks, uint64_t events);

/// Adds `callbacks` to those of `pp`, called for the events its class overrides.
template <class Callbacks> void addLintCallbacks(clang::Preprocessor &pp, std::unique_ptr<Callbacks> callbacks) {
  addLintCallbacks(pp, std::unique_ptr<clang::PPCallbacks>(std::move(callbacks)), eventsOverriddenBy<Callbacks>());
}

} // namespace tarvex
