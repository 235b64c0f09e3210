// The types of the program's mutexes against their use: a type nobody declared (2771),
// the same when the use needs a particular type (2770), modules that disagree about a
// type (2530), and a use the declared type does not allow (2531). Mutexes are visited in
// the order of their keys.
#include "ta/ThreadWalk.h"

#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "ta/TaReport.h"

namespace tarvex::ta {

namespace {

constexpr uint8_t kRecursiveUse = 1, kSharedUse = 2;

void reportInitializations(const GlobalMutex &m) {
  for (const TaLocation &at : m.initializedAt)
    reportGlobal(diag::mutex_initialized_here) << locationText(at);
}

/// One line per lock event whose use kind has one of the bits.
void reportUses(const GlobalMutex &m, uint8_t bits) {
  for (const auto &[at, kind] : m.lockEvents)
    if (kind & bits)
      reportGlobal(diag::mutex_referenced_here) << locationText(at);
}

/// A mutex whose type is not known: incomplete (with where it was initialized) or unknown.
void reportTypeNotKnown(const GlobalMutex &m, unsigned incomplete, unsigned unknown) {
  if (m.typePartlyKnown()) {
    reportGlobal(incomplete) << m.name << mutexAttributeText(m);
    reportInitializations(m);
  } else {
    reportGlobal(unknown) << m.name;
  }
}

/// The mutexes a type check looks at: those the program declares (the analysis's own
/// pseudo-mutexes have no declaration to fix).
template <typename Check> void forEachMutex(GlobalImp &model, Check check) {
  for (uint32_t index : mutexOrder(model))
    if (!model.mutexes[index].implicit)
      check(model.mutexes[index]);
}

} // namespace

void checkMutexTypes(GlobalImp &model) {
  if (wholeProgramGateOpen(2771))
    forEachMutex(model, [](const GlobalMutex &m) {
      if (!m.typeKnown())
        reportTypeNotKnown(m, diag::mutex_type_is_incomplete, diag::mutex_type_is_unknown);
    });
  if (wholeProgramGateOpen(2770))
    forEachMutex(model, [](const GlobalMutex &m) {
      if (m.typeKnown() || !m.usedWith(kRecursiveUse | kSharedUse))
        return;
      reportTypeNotKnown(m, diag::mutex_type_is_incomplete_with_special_usage,
                         diag::mutex_type_is_unknown_with_special_usage);
      reportUses(m, kRecursiveUse | kSharedUse);
    });
  if (wholeProgramGateOpen(2530))
    forEachMutex(model, [](const GlobalMutex &m) {
      if (!m.inconsistent)
        return;
      reportGlobal(diag::inconsistent_mutex) << m.name;
      reportInitializations(m);
    });
  if (wholeProgramGateOpen(2531))
    forEachMutex(model, [](const GlobalMutex &m) {
      if (!m.typeKnown())
        return;
      bool recursive = m.recursive != 1 && m.usedWith(kRecursiveUse);
      bool shared = m.shared != 1 && m.usedWith(kSharedUse);
      if (!recursive && !shared)
        return;
      reportGlobal(diag::mutex_usage_mismatch) << m.name << mutexAttributeText(m);
      reportUses(m, uint8_t((recursive ? kRecursiveUse : 0) | (shared ? kSharedUse : 0)));
    });
}

} // namespace tarvex::ta
