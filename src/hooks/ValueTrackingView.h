// What a value-tracking walk shows of itself to the hook fields of vt_dbg_break: its scopes
// in the order it opened them, their variables and cells, and the values they hold.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace clang {
class ValueDecl;
} // namespace clang

namespace tarvex {

/// The storage classes of a walk's scopes, as the storage_class field names them.
enum class WalkScopeKind : int { Static = 0, Automatic = 1, Temporary = 2, Dynamic = 3, Unknown = 4, None = 5 };

/// The scopes of the walk at one step; implemented by the walk, asked only while an action
/// of vt_dbg_break runs.
class ValueTrackingScopes {
public:
  virtual ~ValueTrackingScopes() = default;
  virtual unsigned numScopes() const = 0;
  virtual std::string scopeName(unsigned scope) const = 0;
  virtual WalkScopeKind scopeKind(unsigned scope) const = 0;
  /// The variables declared in the scope, in the order the walk met them.
  virtual unsigned numVariables(unsigned scope) const = 0;
  virtual const clang::ValueDecl *variable(unsigned scope, unsigned index) const = 0;
  /// The cells of the scope (a variable's own and those of its members), in creation order.
  virtual unsigned numCells(unsigned scope) const = 0;
  virtual std::string cellValue(unsigned scope, unsigned index) const = 0;
  /// The text of the value the walk holds for the variable; empty when it holds none.
  virtual std::string variableValue(const clang::ValueDecl *variable) const = 0;
};

struct ValueTrackingStepRecord;

/// The subject of a frame that a value-tracking walk field pushed: one scope, or one
/// variable or cell of it.
struct ValueTrackingItem {
  const ValueTrackingStepRecord *step = nullptr;
  unsigned scope = 0;
  unsigned index = 0;
  const clang::ValueDecl *variable = nullptr;
};

/// The subject of vt_dbg_break: a statement step of a value-tracking walk. The items the
/// walk fields reach live as long as the event.
struct ValueTrackingStepRecord {
  const ValueTrackingScopes *walk = nullptr;
  mutable std::deque<ValueTrackingItem> items;
};

} // namespace tarvex
