/*
 * Builds the list of flags from `Flags.def` once and answers lookups by name and by index from it.
 * Table objects hold no copy of their own.
 */
#include "options/FlagTable.h"

#include "core/InternalError.h"

#include "llvm/ADT/StringMap.h"

namespace tarvex {

namespace {

struct FlagData {
  std::vector<FlagEntry> rows;
  // The position in `rows` of each flag's first row; `UINT16_MAX` marks an index with no row yet.
  std::vector<uint16_t> firstRow; // by index
  llvm::StringMap<uint16_t> byName;

  FlagData() {
#define TRVX_FLAG(Id, Name, Default, Group, Category, Description, Obsolete)                       \
  rows.push_back(FlagEntry{Flag::Id, Name, (Default) > 0, Default, Group, Category, Description, Obsolete});
// An alias copies everything but its index and description from the row before it, so in
// `Flags.def` it has to follow the flag it belongs to.
#define TRVX_FLAG_ALIAS(Id, Description)                                                           \
  rows.push_back(FlagEntry{Flag::Id, rows.back().name, rows.back().defaultOn,                      \
                           rows.back().defaultValue, rows.back().group, rows.back().category,      \
                           Description, rows.back().obsoleteNote});
#include "options/Flags.def"
#undef TRVX_FLAG
#undef TRVX_FLAG_ALIAS
    firstRow.assign(Flag::Count, UINT16_MAX);
    for (size_t i = 0; i < rows.size(); ++i) {
      const FlagEntry &row = rows[i];
      // The first row wins, so a lookup by index does not end at a later row for the same index.
      if (firstRow[row.index] == UINT16_MAX)
        firstRow[row.index] = uint16_t(i);
      byName.try_emplace(row.name, row.index);
    }
  }
};

// The list is constant; the table objects share one immutable copy of it.
const FlagData &flagData() {
  // A function-local static is initialised once, even when several threads arrive together.
  static const FlagData data;
  return data;
}

} // namespace

// Builds the shared list now rather than at the first lookup.
FlagTable::FlagTable() { (void)flagData(); }

std::optional<uint16_t> FlagTable::findIndex(std::string_view name) const {
  const FlagData &data = flagData();
  auto it = data.byName.find(llvm::StringRef(name.data(), name.size()));
  if (it == data.byName.end())
    return std::nullopt;
  return it->second;
}

const FlagEntry &FlagTable::findFlag(uint16_t index) const {
  const FlagData &data = flagData();
  TRVX_CHECK(index < Flag::Count);
  // Relies on `Flags.def` giving every index below `Flag::Count` a row.
  return data.rows[data.firstRow[index]];
}

const std::vector<FlagEntry> &FlagTable::rows() const { return flagData().rows; }

} // namespace tarvex
