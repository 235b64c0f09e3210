// The hook event and hook field tables: constant data (HookEvents.def, HookFields.def),
// looked up by name when an option names an event or a request names a field.
#pragma once
#include "llvm/ADT/StringRef.h"

#include <cstdint>

namespace tarvex {

/// Event ids 0..84.
constexpr int kHookEventCount = 85;
/// The id of an event name that the table does not know.
constexpr int kUnknownHookEvent = 38;
/// Event ids of the frames that walks push.
enum HookFrameEvent : int {
  kWalkedExpressionEvent = 23,
  kWalkedStatementEvent = 62,
  kWalkedTypeEvent = 70,
};

/// What a frame's subject is, by event kind.
enum class HookEventKind : uint8_t { None = 0, ValueTracking = 1, Expression = 2, Statement = 3,
                                      Declaration = 4, Other = 5 };

/// Field ids 0..432.
constexpr int kHookFieldCount = 433;
/// The id of a field name that the table does not know.
constexpr int kUnknownHookField = 83;
/// Bits of a field's flag word.
enum HookFieldFlag : uint8_t {
  HookFieldText = 0x02,
  HookFieldIndexed = 0x04,
  HookFieldWalk = 0x08,
  HookFieldBoolean = 0x10,
};

/// The id of an event name (exact spelling); kUnknownHookEvent when there is none.
int hookEventId(llvm::StringRef name);
/// The first name of an event id; "unknown" for an id without a name.
llvm::StringRef hookEventName(int id);
/// The kind of an event id; None outside 0..84.
HookEventKind hookEventKind(int id);
/// How many event names the table holds.
unsigned hookEventNameCount();

/// The id of a field name; kUnknownHookField when there is none.
int hookFieldId(llvm::StringRef name);
/// The flag word of a field id (0x01 for an id outside the table).
uint8_t hookFieldFlags(int id);
/// How many field names the table holds.
unsigned hookFieldNameCount();

/// The event ids by name, for the raisers.
namespace he {
enum : int {
#define TRVX_HOOK_EVENT(Id, Name, Kind) Name = Id,
#define TRVX_HOOK_EVENT_ALIAS(Id, Name, Kind)
#include "hooks/HookEvents.def"
};
} // namespace he

/// The field ids by name, for the evaluators.
namespace hf {
enum : int {
#define TRVX_HOOK_FIELD(Id, Name, Flags) Name = Id,
#define TRVX_HOOK_FIELD_ALIAS(Id, Name, Flags)
#include "hooks/HookFields.def"
};
} // namespace hf

} // namespace tarvex
