/*
 * Stores registered option specs in a list in registration order and indexes their names with a
 * character trie whose nodes refer to list positions. A builder takes group and category from the
 * thread's cursor when it is created, and its destructor adds the finished spec to the cursor's
 * target. Lookups walk the trie from node 0 and filter the prefixes they pass by flags and debug
 * mode.
 */
#include "options/OptionRegistry.h"

#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"

#include <algorithm>

namespace tarvex {

OptionRegistrationCursor &registrationCursor() {
  thread_local OptionRegistrationCursor cursor;
  return cursor;
}

OptionSpecBuilder::OptionSpecBuilder(std::string name) : OptionSpec(std::move(name)) {
  const OptionRegistrationCursor &cursor = registrationCursor();
  setGroup(cursor.group);
  setCategory(cursor.category);
}

OptionSpecBuilder::~OptionSpecBuilder() {
  OptionRegistry *target = registrationCursor().target;
  // The cursor is per thread and starts with a null target, so the target must be set on this
  // thread before a builder is destroyed.
  TRVX_CHECK(target != nullptr);
  // Copying to a plain OptionSpec drops the builder part, so destroying the stored entry registers
  // nothing again.
  target->addOptionSpec(OptionSpec(*this));
}

const char *introducedInVersionText(int index) {
  static const char *const versions[] = {"\\hspace{0.1em}---", "1.0", "1.1", "1.2", "1.3",
                                         "1.3.5", "1.4", "2.0", "2.1"};
  // The bound 8 is the last index of the nine-entry table and must change with it; negative
  // indexes also give "?".
  if (index < 0 || index > 8)
    return "?";
  return versions[index];
}

OptionRegistry::OptionRegistry() : tables_(std::make_shared<Tables>()) { tables_->nodes.emplace_back(); }

int32_t OptionRegistry::child(uint32_t node, char c) const {
  const Node &n = tables_->nodes[node];
  size_t pos = n.edges.find(c);
  return pos == std::string::npos ? -1 : int32_t(n.children[pos]);
}

uint32_t OptionRegistry::childOrInsert(uint32_t node, char c) {
  int32_t existing = child(node, c);
  if (existing >= 0)
    return uint32_t(existing);
  std::vector<Node> &nodes = tables_->nodes;
  uint32_t index = uint32_t(nodes.size());
  nodes.emplace_back();
  // Taken only after emplace_back, which may reallocate the vector and leave an earlier reference
  // dangling.
  Node &n = nodes[node];
  // The same position goes into both arrays, since child() pairs them by index: adding 'b' to
  // edges "ac" inserts at 1 in each.
  size_t pos = size_t(std::lower_bound(n.edges.begin(), n.edges.end(), c) - n.edges.begin());
  n.edges.insert(n.edges.begin() + long(pos), c);
  n.children.insert(n.children.begin() + long(pos), index);
  return index;
}

void OptionRegistry::addOptionSpec(const OptionSpec &spec) {
  if (tables_.use_count() != 1)
    tables_ = std::make_shared<Tables>(*tables_);
  // This may move the stored specs, so spec pointers obtained from earlier lookups must not be
  // kept across a registration.
  tables_->ordered.push_back(spec);
  uint32_t node = 0;
  for (char c : spec.getName())
    node = childOrInsert(node, c);
  if (tables_->nodes[node].spec < 0)
    tables_->nodes[node].spec = int32_t(tables_->ordered.size() - 1);
}

const OptionSpec *OptionRegistry::find(std::string_view name) const {
  uint32_t node = 0;
  for (char c : name) {
    int32_t next = child(node, c);
    if (next < 0)
      return nullptr;
    node = uint32_t(next);
  }
  const Node &found = tables_->nodes[node];
  return found.spec < 0 ? nullptr : &tables_->ordered[size_t(found.spec)];
}

std::vector<std::string> OptionRegistry::namesInRegistryOrder() const {
  std::vector<std::string> names;
  for (const OptionSpec &spec : tables_->ordered)
    names.push_back(spec.getName());
  // Sorting comes first because std::unique removes only adjacent duplicates.
  std::sort(names.begin(), names.end(), OptionNameOrder());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

OptionMatch findOptionSpec(const OptionRegistry &registry, const OptionInvocation &invocation,
                           bool debugMode) {
  // The key is the name followed by the opener, without a copy for the common case.
  std::string_view name = invocation.nameText;
  // The exact name of a debug-only option outside debug mode is unknown: it does not
  // fall back to a shorter option (-dump is not the macro "ump" of -d).
  if (!debugMode) {
    const OptionSpec *exact = registry.find(name);
    if (exact && exact->has(OptionDebugOnly))
      return OptionMatch();
  }
  std::string keyStorage;
  std::string_view key = name;
  if (invocation.opener) {
    keyStorage.reserve(name.size() + 1);
    keyStorage.append(name).push_back(invocation.opener);
    key = keyStorage;
  }
  return registry.longestPrefix(key, [&](const OptionSpec &spec, size_t length) {
    // For the word -e714, the name -e matches 2 of 5 characters and so needs OptionPrefix. A name
    // registered with its opener is one longer than nameText and passes. Returning false lets the
    // search try the next shorter name.
    if (length < name.size() && !spec.has(OptionPrefix))
      return false;
    if (spec.has(OptionDebugOnly) && !debugMode)
      return false;
    return true;
  });
}

OptionMatch findOptionSpec(const OptionRegistry &registry, const OptionInvocation &invocation) {
  return findOptionSpec(registry, invocation, currentContext().debugMode);
}

} // namespace tarvex
