// Answers about a declaration that hold for the whole module walk (the syntax tree is
// complete when it begins), each found once per declaration: the walk asks them at every
// reference and call.
#pragma once
#include "llvm/ADT/DenseMap.h"

#include <cstdint>

namespace clang {
class Decl;
}

namespace tarvex::ta {

class DeclFacts {
public:
  enum Fact : unsigned { Tracked, SharedVariable, RecordedAccess, FactCount };

  /// The fact for `decl`, computed by `compute()` the first time it is asked. `compute` may
  /// ask other facts of this cache.
  template <typename Compute> bool get(const clang::Decl *decl, Fact fact, Compute compute) {
    const uint8_t known = uint8_t(1u << (2 * fact)), value = uint8_t(2u << (2 * fact));
    if (auto it = facts_.find(decl); it != facts_.end() && (it->second & known))
      return (it->second & value) != 0;
    bool answer = compute();
    facts_[decl] |= uint8_t(known | (answer ? value : 0));
    return answer;
  }
  size_t size() const { return facts_.size(); }

private:
  static_assert(2 * FactCount <= 8, "the facts of a declaration fit one byte");
  llvm::DenseMap<const clang::Decl *, uint8_t> facts_;
};

} // namespace tarvex::ta
