// What a walk learns from a unit's syntax tree alone, kept for the unit's other walks.
#pragma once

namespace tarvex::vt::walk {

/// A map kept for one syntax tree: asked with the generation of another tree (see
/// `unitGeneration`), it starts empty, so that a later unit's nodes at the same addresses
/// never find what was kept for an earlier one. One per thread: a unit is walked on one.
template <typename Map> class UnitCache {
public:
  Map &forGeneration(unsigned generation) {
    if (generation != generation_) {
      map_.clear();
      generation_ = generation;
    }
    return map_;
  }

private:
  unsigned generation_ = 0;
  Map map_;
};

} // namespace tarvex::vt::walk
