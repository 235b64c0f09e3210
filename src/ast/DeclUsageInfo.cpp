#include "ast/DeclUsageInfo.h"

#include "core/InternalError.h"

#include <atomic>
#include <vector>

namespace tarvex {

namespace {
std::atomic<uint64_t> nextUnitId{1};
// Innermost last: a unit built while another is open (a module interface built on the
// same thread) has records of its own.
thread_local std::vector<std::unique_ptr<UnitUsage>> openUnits;
} // namespace

thread_local constinit UnitUsage *detail::innermostUnitUsage = nullptr;

void detail::usageOutsideUnit() { TRVX_UNREACHABLE(); }

bool isPure(const PurityState &state) {
  TRVX_CHECK(state.known);
  return state.pure;
}

UnitUsage::UnitUsage() : unitId_(nextUnitId.fetch_add(1)) {}

DeclUsageInfo &UnitUsage::lookUp(const clang::Decl *decl) {
  auto [it, inserted] = index_.try_emplace(decl, nullptr);
  if (inserted)
    it->second = &records_.emplace_back(decl, DeclUsageInfo()).second;
  lastDecl_ = decl;
  lastRecord_ = it->second;
  return *it->second;
}

const DeclUsageInfo *UnitUsage::find(const clang::Decl *decl) const {
  auto it = index_.find(decl);
  return it == index_.end() ? nullptr : it->second;
}

UnitUsage &beginUnitUsage() {
  openUnits.push_back(std::make_unique<UnitUsage>());
  detail::innermostUnitUsage = openUnits.back().get();
  return *openUnits.back();
}

void endUnitUsage(uint64_t unitId) {
  TRVX_CHECK(!openUnits.empty() && openUnits.back()->unitId() == unitId);
  openUnits.pop_back();
  detail::innermostUnitUsage = openUnits.empty() ? nullptr : openUnits.back().get();
}

UnitUsage *currentUnitUsage() { return detail::innermostUnitUsage; }

} // namespace tarvex
