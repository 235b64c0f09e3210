/*
 * Maps the words of -deprecate to categories and keeps each table's list of reported names.
 * Lookups scan the list in order, while `add` edits a private copy and then swaps it in, so a
 * reader holding the earlier list is not disturbed.
 */
#include "options/DeprecationTable.h"

namespace tarvex {

int32_t deprecationCategory(const std::string &word) {
  static const std::pair<const char *, int32_t> kWords[] = {
      {"function", DeprecatedFunction}, {"keyword", DeprecatedKeyword},
      {"rw", DeprecatedKeyword},        {"macro", DeprecatedMacro},
      {"symbol", DeprecatedSymbol},     {"variable", DeprecatedSymbol},
      {"option", DeprecatedOption},     {"type", DeprecatedType},
      {"basetype", DeprecatedBaseType}, {"printf_code", DeprecatedPrintfCode},
      {"scanf_code", DeprecatedScanfCode}, {"ppw", DeprecatedPreprocessorWord},
  };
  // Whole words are compared, case included, and two words may share a category, as "symbol" and
  // "variable" do.
  for (const auto &[name, category] : kWords)
    if (word == name)
      return category;
  return -1;
}

const DeprecationEntry *DeprecationTable::find(int32_t category, const std::string &name) const {
  if (!entries_)
    return nullptr;
  // `add` keeps one entry for each category and name, so the first match is the only one. The
  // pointer returned is good only while the list lives, and a later `add` on this table may
  // release it.
  for (const DeprecationEntry &e : *entries_)
    if (e.category == category && e.name == name)
      return &e;
  return nullptr;
}

std::string DeprecationTable::commentary(int32_t category, const std::string &name) const {
  const DeprecationEntry *e = find(category, name);
  return e ? e->commentary : std::string();
}

std::atomic<bool> DeprecationTable::anyEntryAdded_{false};

void DeprecationTable::add(int32_t category, const std::string &name, const std::string &commentary) {
  // Before the entry can be seen: a table found not empty was filled after this store.
  anyEntryAdded_.store(true, std::memory_order_relaxed);
  auto copy = entries_ ? std::make_shared<std::vector<DeprecationEntry>>(*entries_)
                       : std::make_shared<std::vector<DeprecationEntry>>();
  bool found = false;
  for (DeprecationEntry &e : *copy) {
    if (e.category != category || e.name != name)
      continue;
    // Adding "old" and then "use g" for one name gives "old, use g".
    e.commentary = e.commentary.empty() ? commentary : e.commentary + ", " + commentary;
    found = true;
    break;
  }
  if (!found)
    copy->push_back({category, name, commentary});
  entries_ = std::move(copy);
}

} // namespace tarvex
