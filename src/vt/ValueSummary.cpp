// The order of value summaries.
#include "vt/ValueSummary.h"

#include "core/InternalError.h"

namespace tarvex {

int compareIntervals(const APSIntInterval &x, const APSIntInterval &y) {
  // Sign and width are settled first because APSInt comparisons need operands that agree in both.
  if (x.isUnsigned() != y.isUnsigned())
    return x.isUnsigned() ? -1 : 1;
  if (x.getBitWidth() != y.getBitWidth())
    return x.getBitWidth() < y.getBitWidth() ? -1 : 1;
  for (auto bound : {&APSIntInterval::min, &APSIntInterval::max}) {
    const llvm::APSInt &a = x.*bound, &b = y.*bound;
    TRVX_CHECK(a.getBitWidth() == b.getBitWidth() && a.isUnsigned() == b.isUnsigned());
    if (a != b)
      return a < b ? -1 : 1;
  }
  return 0;
}

bool ValueSummary::operator<(const ValueSummary &other) const {
  if (interval && other.interval)
    return compareIntervals(*interval, *other.interval) == -1;
  if (detail && other.detail) {
    const Detail &a = *detail, &b = *other.detail;
    if (a.kind != b.kind)
      return a.kind < b.kind;
    if (a.nullness != b.nullness)
      return a.nullness < b.nullness;
    // A detail without bounds sorts before one with them; if neither has any, neither is less.
    if (!a.bounds)
      return b.bounds.has_value();
    if (!b.bounds)
      return false;
    int c = compareIntervals(a.bounds->first, b.bounds->first);
    if (c != 0)
      return c == -1;
    c = compareIntervals(a.bounds->second, b.bounds->second);
    if (c != 0)
      return c == -1;
    if (a.bounds->nul != b.bounds->nul)
      return a.bounds->nul < b.bounds->nul;
    return a.bounds->plainString < b.bounds->plainString;
  }
  // Reached when the two share no form: an empty summary sorts before an interval, an interval
  // before a detail, and two empty ones are equivalent.
  return !detail && (other.interval || other.detail);
}

bool lessValueSummaries(llvm::ArrayRef<ValueSummary> a, llvm::ArrayRef<ValueSummary> b) {
  if (a.size() != b.size())
    return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] < b[i])
      return true;
    // When neither direction holds, the elements are equivalent and the next pair decides.
    if (b[i] < a[i])
      return false;
  }
  return false;
}

bool RecordedCallOrder::operator()(const RecordedCall &a, const RecordedCall &b) const {
  return lessValueSummaries(a.arguments, b.arguments);
}

void mergeRecordedCalls(RecordedCallTable &into, RecordedCallTable &from) {
  for (auto &[key, calls] : from) {
    auto &target = into[key];
    // `it++` steps on before `extract` unlinks the node, whose value can then be moved. A
    // duplicate leaves the size unchanged, so a target holding 255 calls still takes one new one
    // after it.
    for (auto it = calls.begin(); it != calls.end() && target.size() < kMaxRecordedCallsPerCallee;)
      target.insert(std::move(calls.extract(it++).value()));
  }
  // Drops the calls left over where a callee reached its limit.
  from.clear();
}

} // namespace tarvex
