/*
 * Files each identifier under a shortened key, so that names differing only beyond the significant
 * length, or in case, meet in a hash table. The macro table compares a new definition with the
 * entries still in force, and undefining a macro takes its entries out again. The declaration
 * table keeps a stack of scopes, which must be pushed and popped in nesting order, and beside it
 * one set of externals that lasts until the next unit scope opens. Checks that enter a name look
 * it up first and report what they met, so the order of calls decides which name counts as the
 * earlier one.
 */
#include "pp/IdentifierClash.h"

#include "llvm/ADT/StringMap.h"

#include <cctype>

namespace tarvex {

// A name shorter than the length is kept whole. With length 5 and case ignored, "value_a" and
// "Value_b" both give "VALUE".
std::string clashKey(llvm::StringRef name, uint64_t length, bool caseSensitive) {
  std::string key = name.take_front(length).str();
  // The cast matters for bytes above 127: toupper is undefined for negative values other than EOF.
  if (!caseSensitive)
    for (char &c : key)
      c = char(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

namespace {

/// The first entry filed under `key` (the one entered first).
template <class Map> typename Map::const_iterator firstEntered(const Map &map, const std::string &key) {
  // An unordered_multimap promises no entry order within a key, so the smallest serial, not the
  // position, tells which came first.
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
  // With length 0 every key would be empty and all names would clash.
  if (name.empty() || length == 0)
    return clashes;
  std::string key = clashKey(name, length, caseSensitive);
  auto macro = firstEntered(macros_, key);
  // Only the oldest macro under the key is compared. When there is none, or it has the same name
  // (a redefinition), the parameters of earlier macros are searched instead, so at most one of the
  // two clashes is reported.
  if (macro != macros_.end() && macro->second.name != name) {
    clashes.push_back({"macro vs macro", "macro name", name.str(), "macro name", macro->second.name,
                       macro->second.location});
  } else if (auto parameter = firstEntered(parameters_, key); parameter != parameters_.end()) {
    clashes.push_back({"macro vs macro parameter", "macro name", name.str(), "macro parameter",
                       parameter->second.name, parameter->second.location});
  }
  // The macro and its parameters share this serial, by which `undefine` later tells them from
  // other macros' parameters under the same key.
  uint64_t serial = nextSerial_++;
  llvm::StringMap<llvm::StringRef> own;
  std::vector<std::string> parameterKeys;
  for (llvm::StringRef p : parameters) {
    std::string pkey = clashKey(p, length, caseSensitive);
    parameters_.emplace(pkey, Parameter{p.str(), location, serial});
    parameterKeys.push_back(pkey);
    // `own` covers this parameter list alone. With length 3, parameters "arg1" and "arg2" both
    // give "arg", and the second is reported against the first.
    auto [it, inserted] = own.try_emplace(pkey, p);
    if (!inserted)
      clashes.push_back({"macro parameter vs macro parameter", "macro parameter", p.str(), "macro parameter",
                         it->second.str(), clang::SourceLocation()});
  }
  macros_.emplace(std::move(key), Macro{name.str(), location, serial, std::move(parameterKeys)});
  return clashes;
}

// The length and case setting must be those given to `define`, or the key differs and the entry is
// not found.
void MacroClashTable::undefine(llvm::StringRef name, uint64_t length, bool caseSensitive) {
  if (name.empty() || length == 0)
    return;
  auto [begin, end] = macros_.equal_range(clashKey(name, length, caseSensitive));
  for (auto it = begin; it != end;) {
    // Another macro may share the key, so the full name decides; every entry of a macro defined
    // repeatedly goes.
    if (it->second.name != name) {
      ++it;
      continue;
    }
    for (const std::string &pkey : it->second.parameterKeys) {
      // Erasing from an unordered_multimap invalidates only the erased iterator, so `pend` stays
      // good throughout the loop.
      auto [pbegin, pend] = parameters_.equal_range(pkey);
      for (auto p = pbegin; p != pend;)
        p = p->second.serial == it->second.serial ? parameters_.erase(p) : std::next(p);
    }
    it = macros_.erase(it);
  }
}

void DeclarationClashTable::pushScope(int kind) {
  if (kind == 0) {
    // Scopes still open from an earlier unit are emptied here, so their names cannot clash with
    // the new unit's.
    while (depth_ > 0)
      closeInnermost();
    unitExternals_.clear();
  }
  // Growing the vector may move the scopes, so no reference to one may be held across a push.
  if (depth_ == scopes_.size())
    scopes_.emplace_back();
  scopes_[depth_++].kind = kind;
}

bool DeclarationClashTable::popScope(int kind) {
  // On a mismatch nothing is closed, and the stack stays as it was.
  if (depth_ == 0 || scopes_[depth_ - 1].kind != kind)
    return false;
  closeInnermost();
  return true;
}

void DeclarationClashTable::closeInnermost() {
  Scope &scope = scopes_[--depth_];
  // Emptying a table clears all its buckets: one that grew large is made anew instead,
  // so that a big scope does not make every later small one cost as much.
  for (Names *names : {&scope.tags, &scope.labels, &scope.internals, &scope.externals}) {
    if (names->bucket_count() > 64)
      *names = Names();
    else if (!names->empty())
      names->clear();
  }
}

std::vector<DeclarationClash> DeclarationClashTable::checkTag(llvm::StringRef name, clang::SourceLocation location,
                                                              uint64_t length, bool caseSensitive) {
  std::vector<DeclarationClash> clashes;
  llvm::MutableArrayRef<Scope> open = openScopes();
  if (length == 0 || open.empty() || name.empty())
    return clashes;
  std::string key = clashKey(name, length, caseSensitive);
  for (auto scope = open.rbegin(); scope != open.rend(); ++scope) {
    auto found = scope->tags.find(key);
    if (found == scope->tags.end())
      continue;
    // The nearest scope holding the key ends the search, and the new tag is not entered. With
    // length 4, "node_b" after "node_a" clashes, and "node_a" remains the one later tags are
    // compared with.
    if (found->second.name != name)
      clashes.push_back({"tag vs tag", "tag", "tag", found->second.name, found->second.location});
    return clashes;
  }
  open.back().tags.emplace(std::move(key), Entry{name.str(), location});
  return clashes;
}

std::vector<DeclarationClash> DeclarationClashTable::checkLabel(llvm::StringRef name, clang::SourceLocation location,
                                                                uint64_t length, bool caseSensitive) {
  std::vector<DeclarationClash> clashes;
  if (length == 0 || name.empty())
    return clashes;
  llvm::MutableArrayRef<Scope> open = openScopes();
  for (auto scope = open.rbegin(); scope != open.rend(); ++scope) {
    // Scopes inside a function, such as a `while`, are passed over; the first function scope met
    // takes the label, and outer ones are not searched.
    if (scope->kind != 1)
      continue;
    auto [found, entered] = scope->labels.try_emplace(clashKey(name, length, caseSensitive), Entry{name.str(), location});
    if (!entered)
      clashes.push_back({"label vs label", "label", "label", found->second.name, found->second.location});
    break;
  }
  return clashes;
}

std::vector<DeclarationClash> DeclarationClashTable::checkOrdinary(llvm::StringRef name, clang::SourceLocation location,
                                                                   bool external, uint64_t length, bool caseSensitive) {
  std::vector<DeclarationClash> clashes;
  llvm::MutableArrayRef<Scope> open = openScopes();
  if (length == 0 || open.empty() || name.empty())
    return clashes;
  std::string key = clashKey(name, length, caseSensitive);
  const char *w1 = external ? "external" : "internal";
  // Searches one name space of every scope, innermost first: a clash in the same scope
  // lets the search go on outwards, one in an enclosing scope ends it.
  auto search = [&](Names Scope::*names, const char *w2) {
    for (auto scope = open.rbegin(); scope != open.rend(); ++scope) {
      auto found = ((*scope).*names).find(key);
      // The same name is no clash, but the search still goes on outwards past it.
      if (found == ((*scope).*names).end() || found->second.name == name)
        continue;
      const bool same = scope == open.rbegin();
      clashes.push_back({std::string(w1) + " vs " + w2 + (same ? ", same scope" : ", enclosing scope"),
                         std::string(w1) + " identifier", std::string(w2) + " identifier", found->second.name,
                         found->second.location});
      if (!same)
        return;
    }
  };
  // Internals are searched for both kinds of name, externals only for an internal one; two
  // externals are compared in `checkExternal`.
  search(&Scope::internals, "internal");
  if (!external)
    search(&Scope::externals, "external");
  // Entered only after the searches, and an entry already under the key stays, so the first name
  // remains the reference.
  Scope &innermost = open.back();
  (external ? innermost.externals : innermost.internals).try_emplace(std::move(key), Entry{name.str(), location});
  return clashes;
}

std::vector<DeclarationClash> DeclarationClashTable::checkExternal(llvm::StringRef name, clang::SourceLocation location,
                                                                   uint64_t length, bool caseSensitive) {
  std::vector<DeclarationClash> clashes;
  // With length 6, "count" takes no part, while "count_a" is filed as "count_".
  if (length == 0 || name.size() < length)
    return clashes;
  auto [found, entered] = unitExternals_.try_emplace(clashKey(name, length, caseSensitive), Entry{name.str(), location});
  if (!entered && found->second.name != name)
    clashes.push_back({"external vs external", "external identifier", "external identifier", found->second.name,
                       found->second.location});
  return clashes;
}

std::vector<std::pair<size_t, size_t>> fieldClashes(const std::vector<llvm::StringRef> &names, uint64_t length,
                                                    bool caseSensitive) {
  std::vector<std::pair<size_t, size_t>> clashes;
  if (length == 0)
    return clashes;
  std::unordered_map<std::string, size_t> first;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty())
      continue;
    // Each pair holds the later index, then the first. With length 5, "count1", "count2", "count3"
    // give (1, 0) and (2, 0), not (2, 1).
    auto [found, entered] = first.try_emplace(clashKey(names[i], length, caseSensitive), i);
    if (!entered)
      clashes.emplace_back(i, found->second);
  }
  return clashes;
}

} // namespace tarvex
