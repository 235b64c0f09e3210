// Texts that -append adds to later issues of a message.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {

struct MessageParameters;

struct AppendEntry {
  std::string text;
  std::string qualifier; // empty: always; else only when a parameter has this name
};

/// Per message number, the entries in the order given. Contexts copied from one another
/// share one table until one of them adds to it.
class AppendTable {
public:
  /// Adds (text, qualifier) for `number` unless the same entry is there already.
  void add(unsigned number, AppendEntry entry);
  /// The texts that apply to one issue of `number`, joined by ", "; empty when none.
  std::string textFor(unsigned number, const MessageParameters &params) const;
  bool empty() const { return !entries_ || entries_->empty(); }
  /// The section of the options dump: one -append line per entry (qualifiers are not
  /// shown).
  std::string print() const;

private:
  std::shared_ptr<const std::map<unsigned, std::vector<AppendEntry>>> entries_;
};

} // namespace tarvex
