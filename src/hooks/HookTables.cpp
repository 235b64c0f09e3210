/*
 * Turns the event and field definition lists into lookup tables and answers queries by name or by
 * id. The lists expand into constant rows, from which one shared Tables instance fills arrays
 * indexed by id and maps keyed by name. Lookups go through tables() and read that instance without
 * locking, which works because it does not change after construction. Unknown names and ids
 * outside the range get fixed fallback values rather than errors.
 */
#include "hooks/HookTables.h"

#include "llvm/ADT/StringMap.h"

#include <array>

namespace tarvex {

namespace {

struct EventRow {
  int id;
  const char *name;
  uint8_t kind;
};
constexpr EventRow kEventRows[] = {
#define TRVX_HOOK_EVENT(Id, Name, Kind) {Id, #Name, Kind},
#define TRVX_HOOK_EVENT_UNNAMED(Id, Kind) {Id, nullptr, Kind},
#include "hooks/HookEvents.def"
};

struct FieldRow {
  int id;
  const char *name;
  uint8_t flags;
};
constexpr FieldRow kFieldRows[] = {
#define TRVX_HOOK_FIELD(Id, Name, Flags) {Id, #Name, Flags},
#define TRVX_HOOK_FIELD_UNNAMED(Id, Flags) {Id, nullptr, Flags},
#include "hooks/HookFields.def"
};

/// Per id: the first name and the kind (events) or flags (fields); name maps, first
/// registration winning. Built once, read-only afterwards.
struct Tables {
  std::array<const char *, kHookEventCount> eventNames{};
  std::array<HookEventKind, kHookEventCount> eventKinds{};
  llvm::StringMap<int> eventIds;
  std::array<uint8_t, kHookFieldCount> fieldFlags{};
  llvm::StringMap<int> fieldIds;

  Tables() {
    for (const EventRow &row : kEventRows) {
      // A row without a name leaves the slot null, so a later named row of the same id can still
      // fill it.
      if (!eventNames[row.id])
        eventNames[row.id] = row.name;
      // Unlike the name, the kind is overwritten by each row, so the last row of an id decides it.
      eventKinds[row.id] = HookEventKind(row.kind);
      if (row.name)
        eventIds.try_emplace(row.name, row.id);
    }
    // Ids without a row keep 0x01, the value hookFieldFlags also gives for ids outside the table.
    fieldFlags.fill(0x01);
    for (const FieldRow &row : kFieldRows) {
      fieldFlags[row.id] = row.flags;
      if (row.name)
        fieldIds.try_emplace(row.name, row.id);
    }
  }
};

const Tables &tables() {
  static const Tables instance;
  return instance;
}

// Built before the program's entry runs, so that threads only read them.
[[maybe_unused]] const Tables &builtAtStart = tables();

} // namespace

int hookEventId(llvm::StringRef name) {
  auto it = tables().eventIds.find(name);
  return it == tables().eventIds.end() ? kUnknownHookEvent : it->second;
}

llvm::StringRef hookEventName(int id) {
  if (id < 0 || id >= kHookEventCount || !tables().eventNames[id])
    return "unknown";
  return tables().eventNames[id];
}

HookEventKind hookEventKind(int id) {
  return id < 0 || id >= kHookEventCount ? HookEventKind::None : tables().eventKinds[id];
}

unsigned hookEventNameCount() { return tables().eventIds.size(); }

int hookFieldId(llvm::StringRef name) {
  auto it = tables().fieldIds.find(name);
  return it == tables().fieldIds.end() ? kUnknownHookField : it->second;
}

uint8_t hookFieldFlags(int id) {
  return id < 0 || id >= kHookFieldCount ? 0x01 : tables().fieldFlags[id];
}

unsigned hookFieldNameCount() { return tables().fieldIds.size(); }

} // namespace tarvex
