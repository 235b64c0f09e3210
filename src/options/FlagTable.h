// The table of every flag: index, name, default, group, category, description.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvex {

/// Flag indexes, in the order of Flags.def. Code names flags by their table name
/// (`Flag::lo`; debug flags as `Flag::dbg_g` for "^g").
namespace Flag {
enum Index : uint16_t {
#define TRVX_FLAG(Id, Name, Default, Group, Category, Description, Obsolete) Id,
#define TRVX_FLAG_ALIAS(Id, Description)
#include "options/Flags.def"
#undef TRVX_FLAG
#undef TRVX_FLAG_ALIAS
  Count
};
} // namespace Flag

struct FlagEntry {
  uint16_t index;
  std::string_view name;
  bool defaultOn;
  int defaultValue;
  std::string_view group;
  std::string_view category;
  std::string_view description;
  std::string_view obsoleteNote; // empty: not obsolete
  bool isObsolete() const { return !obsoleteNote.empty(); }
  bool isDebug() const { return !name.empty() && name[0] == '^'; }
};

/// Lookup of flags by index and by name. Built from the fixed list; every
/// `LintGlobalContext` (and every copy of one) holds one.
class FlagTable {
public:
  FlagTable();
  /// The index of a flag name (no entry for an unknown name). Names are table names:
  /// "lo", "^g" (not "flo").
  std::optional<uint16_t> findIndex(std::string_view name) const;
  /// The first row of an index.
  const FlagEntry &findFlag(uint16_t index) const;
  /// Every row in table order, alias rows included.
  const std::vector<FlagEntry> &rows() const;
  static constexpr uint16_t size() { return Flag::Count; }
};

} // namespace tarvex
