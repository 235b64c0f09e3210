/*
 * Keeps extra texts by message number and selects, for one issue, those whose qualifier equals a
 * symbol, string or type in its parameters, so these must be filled in before the lookup.
 */
#include "diag/AppendTable.h"

#include "diag/MessageParameters.h"

#include "clang/AST/Decl.h"

namespace tarvex {

void AppendTable::add(unsigned number, AppendEntry entry) {
  // Changes go into a private copy, installed only at the end, so other holders of the old map see
  // none of them.
  auto copy = entries_ ? std::make_shared<std::map<unsigned, std::vector<AppendEntry>>>(*entries_)
                       : std::make_shared<std::map<unsigned, std::vector<AppendEntry>>>();
  std::vector<AppendEntry> &list = (*copy)[number];
  // A duplicate returns before the swap, leaving the current map shared.
  for (const AppendEntry &e : list)
    if (e.text == entry.text && e.qualifier == entry.qualifier)
      return;
  list.push_back(std::move(entry));
  entries_ = std::move(copy);
}

std::string AppendTable::textFor(unsigned number, const MessageParameters &params) const {
  if (!entries_)
    return {};
  auto it = entries_->find(number);
  if (it == entries_->end())
    return {};
  auto qualifies = [&](const std::string &q) {
    if (q.empty())
      return true;
    for (const clang::NamedDecl *d : params.symbols)
      if (d && d->getNameAsString() == q)
        return true;
    for (const std::string &s : params.strings)
      if (s == q)
        return true;
    // Types compare by their spelling as written: a `size_t` parameter does not match "unsigned
    // long".
    for (clang::QualType t : params.types)
      if (!t.isNull() && t.getAsString() == q)
        return true;
    return false;
  };
  std::string joined;
  for (const AppendEntry &e : it->second) {
    if (!qualifies(e.qualifier))
      continue;
    if (!joined.empty())
      joined += ", ";
    joined += e.text;
  }
  return joined;
}

std::string AppendTable::print() const {
  std::string out = "/* Append Options */\n";
  if (entries_)
    for (const auto &[number, list] : *entries_)
      for (const AppendEntry &e : list)
        out += "-append(" + std::to_string(number) + "," + e.text + ")\n";
  return out;
}

} // namespace tarvex
