// The registry of option specifications of one driver instance and its lookup by the
// longest registered prefix of a written name.
#pragma once
#include "options/OptionGroups.h"
#include "options/OptionSpec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

/// Longer names first, then byte order (unsigned): the order of the registry's names.
struct OptionNameOrder {
  bool operator()(std::string_view x, std::string_view y) const {
    if (x.size() != y.size())
      return x.size() > y.size();
    return x < y;
  }
};

/// Result of a lookup: the spec found (null when none) and the length of its name.
struct OptionMatch {
  const OptionSpec *spec = nullptr;
  size_t length = 0;
  explicit operator bool() const { return spec != nullptr; }
};

class OptionRegistry {
public:
  OptionRegistry();
  /// Keeps the first spec registered under a name for lookup and appends every spec to
  /// the ordered list.
  void addOptionSpec(const OptionSpec &spec);

  /// The spec registered (first) under exactly `name`, or null.
  const OptionSpec *find(std::string_view name) const;
  /// Longest registered prefix of `key` that the accept rule takes, shortest last. Cost
  /// is linear in the key's length: one walk down a trie of the registered names.
  template <typename Accept> OptionMatch longestPrefix(std::string_view key, Accept accept) const;

  /// Every registration in order (help, documentation).
  const std::vector<OptionSpec> &orderedSpecs() const { return tables_->ordered; }
  /// The distinct names in registry order (longer names first, then bytewise).
  std::vector<std::string> namesInRegistryOrder() const;
  bool empty() const { return tables_->ordered.empty(); }
  size_t size() const { return tables_->ordered.size(); }

private:
  struct Node {
    std::string edges;             // sorted child characters
    std::vector<uint32_t> children; // node index per edge
    int32_t spec = -1;             // index into `ordered` of the first spec of this name
  };
  struct Tables {
    std::vector<OptionSpec> ordered;
    std::vector<Node> nodes;
  };
  int32_t child(uint32_t node, char c) const;
  uint32_t childOrInsert(uint32_t node, char c);

  /// Copies of a registry share its tables (every driver holds a copy of the catalogue,
  /// which never changes once built); a registration into shared tables copies them first.
  std::shared_ptr<Tables> tables_;
};

template <typename Accept>
OptionMatch OptionRegistry::longestPrefix(std::string_view key, Accept accept) const {
  // Remember the spec-bearing nodes on the path, then try them from the deepest up.
  constexpr size_t kInline = 16;
  uint32_t depthBuf[kInline];
  int32_t specBuf[kInline];
  std::vector<std::pair<uint32_t, int32_t>> overflow;
  size_t count = 0;
  uint32_t node = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    int32_t next = child(node, key[i]);
    if (next < 0)
      break;
    node = uint32_t(next);
    if (tables_->nodes[node].spec >= 0) {
      if (count < kInline) {
        depthBuf[count] = uint32_t(i + 1);
        specBuf[count] = tables_->nodes[node].spec;
      } else {
        overflow.emplace_back(uint32_t(i + 1), tables_->nodes[node].spec);
      }
      ++count;
    }
  }
  for (size_t k = count; k-- > 0;) {
    uint32_t depth = k < kInline ? depthBuf[k] : overflow[k - kInline].first;
    int32_t index = k < kInline ? specBuf[k] : overflow[k - kInline].second;
    const OptionSpec &spec = tables_->ordered[size_t(index)];
    if (accept(spec, size_t(depth)))
      return OptionMatch{&spec, depth};
  }
  return OptionMatch{};
}

/// Looks up the option of an invocation: the key is `nameText` followed by `opener`
/// (when not 0); a registered name is accepted when it is at least as long as
/// `nameText` or has `OptionPrefix`, and a debug-only one only in debug mode.
OptionMatch findOptionSpec(const OptionRegistry &registry, const OptionInvocation &invocation,
                           bool debugMode);
/// The same in the debug mode of the thread's current option context.
OptionMatch findOptionSpec(const OptionRegistry &registry, const OptionInvocation &invocation);

/// Parses the first option or file word of `text` into `out`; answers the number of
/// characters consumed (0 when nothing is left). Errors are message 72.
size_t parseOptionString(OptionRegistry &registry, std::string_view text, OptionInvocation &out,
                         uint32_t origin, const UniversalLocation &location);
/// Splits every argument of an option into a sub-option name and its arguments
/// (name=value, name(a, b) or a bare name), blanks around each trimmed.
std::vector<SubOption> parseSubOptions(OptionRegistry &registry, const OptionInvocation &invocation);
/// Checks and runs one parsed option, or hands a file word to the file-argument runner.
void dispatchOption(OptionRegistry &registry, OptionInvocation &invocation);
/// Parses and dispatches every word of `text` (the LINT variable), skipping comments
/// between words; `start` locates the first character of `text`. A word is placed at its
/// offset from `start` while the flag la is on, else it has no position.
void processOptionText(OptionRegistry &registry, std::string_view text, uint32_t origin,
                       const UniversalLocation &start);

/// Registers every option of the catalogue, in its order.
void registerAllOptions(OptionRegistry &registry);
/// Writes the full help screen to the thread's output stream.
void printOptionHelp(OptionRegistry &registry);
/// Lists the options whose names or descriptions relate to `text`.
void printRelatedOptions(OptionRegistry &registry, const std::string &text);

} // namespace tarvex
