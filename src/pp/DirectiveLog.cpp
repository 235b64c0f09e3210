#include "pp/DirectiveLog.h"

#include "core/TextServices.h"

#include "clang/Basic/SourceManager.h"

#include <algorithm>

namespace tarvex {

namespace {

/// Inserts `entry` at its place in translation-unit order, unless an entry sits at the same
/// place. The preprocessor reads in order, so the place is nearly always the end.
template <typename Entry>
void insertInUnitOrder(std::vector<Entry> &entries, const clang::SourceManager &sm, Entry entry,
                       DirectiveLog::LastFile &last) {
  const clang::SourceLocation loc = entry.location;
  // Within one file the unit's order is the order of offsets.
  if (!entries.empty() && last.sm == &sm && loc.isFileID() && loc.getRawEncoding() - last.begin <= last.size &&
      loc.getRawEncoding() > entries.back().location.getRawEncoding()) {
    entries.push_back(std::move(entry));
    return;
  }
  auto before = [&](const Entry &a, const Entry &b) {
    return sm.isBeforeInTranslationUnit(a.location, b.location);
  };
  if (entries.empty() || before(entries.back(), entry)) {
    entries.push_back(std::move(entry));
    last = DirectiveLog::LastFile();
    if (loc.isFileID() && loc.isValid()) {
      const clang::FileID file = sm.getFileID(loc);
      last = {&sm, sm.getLocForStartOfFile(file).getRawEncoding(), sm.getFileIDSize(file)};
    }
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
  insertInUnitOrder(macroEvents, sm, MacroEvent{location, isDefinition, false, name.str()}, lastEventFile_);
  indexed_ = false;
  fileIndexed_ = false;
  headerIndexed_ = false;
}

void DirectiveLog::recordDirective(const clang::SourceManager &sm, clang::SourceLocation location,
                                   llvm::StringRef name) {
  insertInUnitOrder(directives, sm, DirectiveEntry{location, name.str()}, lastDirectiveFile_);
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

const llvm::StringMap<clang::SourceLocation> &DirectiveLog::headerMacroLocations(const clang::SourceManager &sm) {
  if (!headerIndexed_) {
    headerMacroLocations_.clear();
    for (const MacroEvent &event : macroEvents)
      if (!sm.isInMainFile(event.location) && !isOptionPseudoFile(presumedFileName(sm, event.location)))
        headerMacroLocations_.try_emplace(event.name, event.location);
    headerIndexed_ = true;
  }
  return headerMacroLocations_;
}

// Events follow the unit's order, and the events of one file follow its offsets. Every
// event before the last event of the file of `at` that precedes it comes before `at`;
// every event from the next one of that file on comes after it. Where the file has no such
// event on one side, the span of its point of inclusion bounds that side: all of a file
// stands between the events of the including file before and after the #include.
DirectiveLog::Span DirectiveLog::eventSpan(const clang::SourceManager &sm, clang::SourceLocation at, bool after) {
  if (!fileIndexed_) {
    fileEvents_.clear();
    inclusionSpans_.clear();
    for (unsigned i = 0; i < macroEvents.size(); ++i)
      fileEvents_[sm.getFileID(macroEvents[i].location)].push_back(i);
    fileIndexed_ = true;
  }
  const clang::FileID file = sm.getFileID(at);
  llvm::ArrayRef<unsigned> inFile;
  if (auto found = fileEvents_.find(file); found != fileEvents_.end())
    inFile = found->second;
  const unsigned raw = at.getRawEncoding();
  auto rawOf = [&](unsigned index) { return macroEvents[index].location.getRawEncoding(); };
  const unsigned *bound = after ? std::upper_bound(inFile.begin(), inFile.end(), raw,
                                                   [&](unsigned r, unsigned index) { return r < rawOf(index); })
                                : std::lower_bound(inFile.begin(), inFile.end(), raw,
                                                   [&](unsigned index, unsigned r) { return rawOf(index) < r; });
  Span span{0, macroEvents.size()};
  if (bound == inFile.begin() || bound == inFile.end())
    span = inclusionSpan(sm, file);
  if (bound != inFile.begin())
    span.from = size_t(*(bound - 1)) + 1;
  if (bound != inFile.end())
    span.to = *bound;
  return span;
}

DirectiveLog::Span DirectiveLog::inclusionSpan(const clang::SourceManager &sm, clang::FileID file) {
  if (auto found = inclusionSpans_.find(file); found != inclusionSpans_.end())
    return found->second;
  // No event stands at the point of inclusion itself: it lies inside the #include line.
  const clang::SourceLocation includedAt = sm.getIncludeLoc(file);
  Span span = includedAt.isValid() && includedAt.isFileID() ? eventSpan(sm, includedAt, false)
                                                            : Span{0, macroEvents.size()};
  inclusionSpans_[file] = span;
  return span;
}

size_t DirectiveLog::eventBound(const clang::SourceManager &sm, clang::SourceLocation at, bool after) {
  at = sm.getExpansionLoc(at);
  const Span span = eventSpan(sm, at, after);
  auto from = macroEvents.begin() + std::ptrdiff_t(span.from), to = macroEvents.begin() + std::ptrdiff_t(span.to);
  auto found = after ? std::upper_bound(from, to, at,
                                        [&](clang::SourceLocation l, const MacroEvent &e) {
                                          return sm.isBeforeInTranslationUnit(l, e.location);
                                        })
                     : std::lower_bound(from, to, at, [&](const MacroEvent &e, clang::SourceLocation l) {
                         return sm.isBeforeInTranslationUnit(e.location, l);
                       });
  return size_t(found - macroEvents.begin());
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
