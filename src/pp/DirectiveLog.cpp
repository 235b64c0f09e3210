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

void DirectiveLog::clear() { *this = DirectiveLog(); }

DirectiveLog &directiveLog() {
  thread_local DirectiveLog log;
  return log;
}

} // namespace tarvex
