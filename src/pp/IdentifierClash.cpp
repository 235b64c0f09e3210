#include "pp/IdentifierClash.h"

#include "llvm/ADT/StringMap.h"

#include <cctype>

namespace tarvex {

std::string clashKey(llvm::StringRef name, uint64_t length, bool caseSensitive) {
  std::string key = name.take_front(length).str();
  if (!caseSensitive)
    for (char &c : key)
      c = char(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

namespace {

/// The first entry filed under `key` (the one entered first).
template <class Map> typename Map::const_iterator firstEntered(const Map &map, const std::string &key) {
  auto [begin, end] = map.equal_range(key);
  auto best = end;
  for (auto it = begin; it != end; ++it)
    if (best == end || it->second.serial < best->second.serial)
      best = it;
  return best == end ? map.end() : best;
}

} // namespace

std::vector<MacroClashTable::Clash> MacroClashTable::define(llvm::StringRef name, clang::SourceLocation location,
                                                            const std::vector<llvm::StringRef> &parameters,
                                                            uint64_t length, bool caseSensitive) {
  std::vector<Clash> clashes;
  if (name.empty() || length == 0)
    return clashes;
  std::string key = clashKey(name, length, caseSensitive);
  auto macro = firstEntered(macros_, key);
  if (macro != macros_.end() && macro->second.name != name) {
    clashes.push_back({"macro vs macro", "macro name", name.str(), "macro name", macro->second.name,
                       macro->second.location});
  } else if (auto parameter = firstEntered(parameters_, key); parameter != parameters_.end()) {
    clashes.push_back({"macro vs macro parameter", "macro name", name.str(), "macro parameter",
                       parameter->second.name, parameter->second.location});
  }
  uint64_t serial = nextSerial_++;
  llvm::StringMap<llvm::StringRef> own;
  std::vector<std::string> parameterKeys;
  for (llvm::StringRef p : parameters) {
    std::string pkey = clashKey(p, length, caseSensitive);
    parameters_.emplace(pkey, Parameter{p.str(), location, serial});
    parameterKeys.push_back(pkey);
    auto [it, inserted] = own.try_emplace(pkey, p);
    if (!inserted)
      clashes.push_back({"macro parameter vs macro parameter", "macro parameter", p.str(), "macro parameter",
                         it->second.str(), clang::SourceLocation()});
  }
  macros_.emplace(std::move(key), Macro{name.str(), location, serial, std::move(parameterKeys)});
  return clashes;
}

void MacroClashTable::undefine(llvm::StringRef name, uint64_t length, bool caseSensitive) {
  if (name.empty() || length == 0)
    return;
  auto [begin, end] = macros_.equal_range(clashKey(name, length, caseSensitive));
  for (auto it = begin; it != end;) {
    if (it->second.name != name) {
      ++it;
      continue;
    }
    for (const std::string &pkey : it->second.parameterKeys) {
      auto [pbegin, pend] = parameters_.equal_range(pkey);
      for (auto p = pbegin; p != pend;)
        p = p->second.serial == it->second.serial ? parameters_.erase(p) : std::next(p);
    }
    it = macros_.erase(it);
  }
}

} // namespace tarvex
