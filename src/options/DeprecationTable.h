// Names whose use is reported (-deprecate): functions, keywords, macros, symbols,
// options, types, base types, format codes and preprocessor words, each with the user's
// commentary.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {

enum DeprecationCategory : int32_t {
  DeprecatedFunction = 0,
  DeprecatedKeyword = 1,
  DeprecatedMacro = 2,
  DeprecatedSymbol = 3,
  DeprecatedOption = 4,
  DeprecatedType = 5,
  DeprecatedBaseType = 6,
  DeprecatedPrintfCode = 7,
  DeprecatedScanfCode = 8,
  DeprecatedPreprocessorWord = 9,
};

/// The category a -deprecate word names; -1 for none.
int32_t deprecationCategory(const std::string &word);

struct DeprecationEntry {
  int32_t category = 0;
  std::string name;
  std::string commentary;
};

/// The entries in the order of their first -deprecate. Contexts copied from one another
/// share one immutable list; adding replaces this context's list with a new one, so no
/// context ever changes a list another context (or thread) can see.
class DeprecationTable {
public:
  /// A second entry of the same category and name extends the first one's commentary.
  void add(int32_t category, const std::string &name, const std::string &commentary);
  bool isDeprecated(int32_t category, const std::string &name) const {
    return find(category, name) != nullptr;
  }
  /// The commentary of the entry; empty when there is none.
  std::string commentary(int32_t category, const std::string &name) const;
  bool empty() const { return !entries_ || entries_->empty(); }
  const DeprecationEntry *find(int32_t category, const std::string &name) const;
  /// False until some table of the program has had an entry added: every table is empty
  /// then, which a check run for every token can ask without finding its context.
  static bool anyEntryAdded() { return anyEntryAdded_.load(std::memory_order_relaxed); }
  /// The flag `anyEntryAdded` reads, for a watcher that sleeps until it is set.
  static const std::atomic<bool> &anyEntryAddedFlag() { return anyEntryAdded_; }

private:
  std::shared_ptr<const std::vector<DeprecationEntry>> entries_;
  static std::atomic<bool> anyEntryAdded_;
};

} // namespace tarvex
