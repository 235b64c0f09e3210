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
// The number of records of the last unit ended on this thread: the modules of one run are
// often alike in size, so the next unit makes room for as many at once.
thread_local size_t lastUnitRecords = 0;
} // namespace

thread_local constinit UnitUsage *detail::innermostUnitUsage = nullptr;

void detail::usageOutsideUnit() { TRVX_UNREACHABLE(); }

bool isPure(const PurityState &state) {
  TRVX_CHECK(state.known);
  return state.pure;
}

UnitUsage::UnitUsage(size_t expected) : unitId_(nextUnitId.fetch_add(1)) {
  if (expected)
    index_.reserve(unsigned(expected));
}

DeclUsageInfo &UnitUsage::lookUp(const clang::Decl *decl) {
  auto [it, inserted] = index_.try_emplace(decl, nullptr);
  if (inserted) {
    const size_t at = count_ % kChunkRecords;
    if (at == 0)
      chunks_.push_back(std::make_unique<Record[]>(kChunkRecords));
    Record &record = chunks_.back()[at];
    ++count_;
    record.first = decl;
    it->second = &record.second;
  }
  return *it->second;
}

const DeclUsageInfo *UnitUsage::findInTable(const clang::Decl *decl) const {
  auto it = index_.find(decl);
  return it == index_.end() ? nullptr : it->second;
}

UnitUsage &beginUnitUsage() {
  openUnits.push_back(std::make_unique<UnitUsage>(lastUnitRecords));
  detail::innermostUnitUsage = openUnits.back().get();
  return *openUnits.back();
}

void endUnitUsage(uint64_t unitId) {
  TRVX_CHECK(!openUnits.empty() && openUnits.back()->unitId() == unitId);
  lastUnitRecords = openUnits.back()->size();
  openUnits.pop_back();
  detail::innermostUnitUsage = openUnits.empty() ? nullptr : openUnits.back().get();
}

UnitUsage *currentUnitUsage() { return detail::innermostUnitUsage; }

} // namespace tarvex
