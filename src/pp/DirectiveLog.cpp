#include "pp/DirectiveLog.h"

#include "clang/Basic/SourceManager.h"

#include <algorithm>

namespace tarvex {

namespace {

/// Inserts `entry` at its place in translation-unit order, unless an entry sits at the same
/// place. The preprocessor reads in order, so the place is nearly always the end.
template <typename Entry>
void insertInUnitOrder(std::vector<Entry> &entries, const clang::SourceManager &sm, Entry entry) {
  auto before = [&](const Entry &a, const Entry &b) {
    return sm.isBeforeInTranslationUnit(a.location, b.location);
  };
  if (entries.empty() || before(entries.back(), entry)) {
    entries.push_back(std::move(entry));
    return;
  }
  auto at = std::lower_bound(entries.begin(), entries.end(), entry, before);
  if (at != entries.end() && !before(entry, *at))
    return;
  entries.insert(at, std::move(entry));
}

bool isOptionPseudoFile(llvm::StringRef name) {
  return name == "<-d option>" || name == "<command line option>";
}

} // namespace

void DirectiveLog::recordMacroEvent(const clang::SourceManager &sm, clang::SourceLocation location,
                                    bool isDefinition, llvm::StringRef name) {
  if (isDefinition)
    definedNames.insert(name);
  insertInUnitOrder(macroEvents, sm, MacroEvent{location, isDefinition, false, name.str()});
  indexed_ = false;
  if (sm.isInMainFile(location))
    return;
  clang::PresumedLoc presumed = sm.getPresumedLoc(location);
  if (presumed.isValid() && isOptionPseudoFile(presumed.getFilename()))
    return;
  headerMacroLocations.try_emplace(name, location);
}

void DirectiveLog::recordDirective(const clang::SourceManager &sm, clang::SourceLocation location,
                                   llvm::StringRef name) {
  insertInUnitOrder(directives, sm, DirectiveEntry{location, name.str()});
}

void DirectiveLog::recordSkippedRange(clang::SourceRange range) { skippedRanges.push_back(range); }

void DirectiveLog::clear() { *this = DirectiveLog(); }

llvm::ArrayRef<unsigned> DirectiveLog::definitionsNamed(llvm::StringRef name) {
  if (!indexed_) {
    definitionIndex_.clear();
    for (unsigned i = 0; i < macroEvents.size(); ++i)
      if (macroEvents[i].isDefinition)
        definitionIndex_[macroEvents[i].name].push_back(i);
    indexed_ = true;
  }
  auto found = definitionIndex_.find(name);
  return found == definitionIndex_.end() ? llvm::ArrayRef<unsigned>() : llvm::ArrayRef<unsigned>(found->second);
}

bool DirectiveLog::isInSkippedRange(const clang::SourceManager &sm, clang::SourceLocation location) const {
  // Skipped blocks do not overlap and come in unit order.
  auto after = std::upper_bound(skippedRanges.begin(), skippedRanges.end(), location,
                                [&](clang::SourceLocation l, const clang::SourceRange &r) {
                                  return sm.isBeforeInTranslationUnit(l, r.getBegin());
                                });
  if (after == skippedRanges.begin())
    return false;
  const clang::SourceRange &range = *(after - 1);
  return !sm.isBeforeInTranslationUnit(range.getEnd(), location);
}

DirectiveLog &directiveLog() {
  thread_local DirectiveLog log;
  return log;
}

} // namespace tarvex
