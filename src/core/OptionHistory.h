// Append-only option histories. Some option state (the parameter patterns of -esym and
// its kin, the macro definitions of -d and -u) is kept once per thread as a history
// instead of being copied into every option context; a context stores only how long each
// history was when it was last brought up to date, and the state in force for it is
// rebuilt from that many records. The option-environment operations are recorded in the
// same histories, so that a rebuild to any length reproduces a pop or restore exactly.
#pragma once
#include "core/InternalError.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvex {

enum HistoryRecordType : int32_t {
  HistoryAlways = 0,  // applied whenever a rebuild reaches it
  HistoryEntry = 1,   // applied while active: until a pop or restore deactivates it
  HistoryPush = 2,    // the point to which the matching pop returns
  HistoryPop = 3,     // the active set becomes that of the most recent unmatched push
  HistorySave = 4,    // keeps the set of active entries under the record's name
  HistoryRestore = 5, // brings back the set kept under the record's name
  HistoryPlaceHolder = 6, // a slot reserved for an entry to come: never applied
  HistoryInactive = 7, // an entry that was refused: it keeps its place, never applied
};

template <class Payload> struct HistoryRecord {
  HistoryRecordType type = HistoryEntry;
  std::string name; // the environment name of a save or restore record
  Payload payload;
};

template <class Payload> class OptionHistory {
public:
  size_t size() const { return records_.size(); }
  const HistoryRecord<Payload> &operator[](size_t i) const { return records_[i]; }

  /// Appends an entry (or an always-applied record).
  void append(Payload payload, HistoryRecordType type = HistoryEntry) {
    TRVX_CHECK(type == HistoryEntry || type == HistoryAlways || type == HistoryInactive);
    records_.push_back({type, std::string(), std::move(payload)});
  }
  /// Appends the record of an environment operation (push, pop, save, restore); save and
  /// restore carry the environment's name.
  void appendEnvironmentRecord(HistoryRecordType type, const std::string &name) {
    TRVX_CHECK(type >= HistoryPush && type <= HistoryRestore);
    bool named = type == HistorySave || type == HistoryRestore;
    TRVX_CHECK(named == !name.empty());
    records_.push_back({type, name, Payload()});
  }

  /// Bit i: whether record i is active after the first `length` records.
  std::vector<bool> activeRecords(size_t length) const {
    TRVX_CHECK(length <= records_.size());
    std::vector<bool> active;
    active.reserve(length);
    std::vector<std::vector<bool>> pushes; // the active sets at the unmatched pushes
    std::map<std::string, std::vector<bool>> saved;
    for (size_t i = 0; i < length; ++i) {
      const HistoryRecord<Payload> &r = records_[i];
      active.push_back(false);
      switch (r.type) {
      case HistoryAlways:
      case HistoryInactive:
      case HistoryPlaceHolder:
        break;
      case HistoryEntry:
        active[i] = true;
        break;
      case HistoryPush:
        pushes.push_back(active);
        break;
      case HistoryPop:
        // Back to the set in force at the push, as the environment popped was copied
        // there: entries since are dropped, and so is what a restore since brought back.
        if (!pushes.empty()) {
          active = std::move(pushes.back());
          active.resize(i + 1, false);
          pushes.pop_back();
        }
        break;
      case HistorySave:
        saved[r.name] = active;
        break;
      case HistoryRestore:
        active = saved[r.name];
        active.resize(i + 1, false);
        break;
      default:
        TRVX_UNREACHABLE();
      }
    }
    return active;
  }

  /// Calls `apply` with the payload of every record in force after the first `length`
  /// records, oldest first: always-applied records and active entries.
  template <class Apply> void forEachApplied(size_t length, Apply apply) const {
    std::vector<bool> active = activeRecords(length);
    for (size_t i = 0; i < length; ++i)
      if (records_[i].type == HistoryAlways || (records_[i].type == HistoryEntry && active[i]))
        apply(records_[i].payload);
  }

private:
  std::vector<HistoryRecord<Payload>> records_;
};

} // namespace tarvex
