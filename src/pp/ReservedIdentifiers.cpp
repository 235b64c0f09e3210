#include "pp/ReservedIdentifiers.h"

#include "clang/Basic/LangOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

namespace tarvex {

namespace {

constexpr llvm::StringLiteral c90Names[] = {
#define TRVX_C90_NAME(n) n,
#include "pp/ReservedNames.def"
};
constexpr llvm::StringLiteral c99Names[] = {
#define TRVX_C99_NAME(n) n,
#include "pp/ReservedNames.def"
};
constexpr llvm::StringLiteral cxxMacroNames[] = {
#define TRVX_CXX_MACRO_NAME(n) n,
#include "pp/ReservedNames.def"
};
constexpr llvm::StringLiteral cxxLibraryNames[] = {
#define TRVX_CXX_LIBRARY_NAME(n) n,
#include "pp/ReservedNames.def"
};

template <size_t N> bool inList(const llvm::StringLiteral (&list)[N], llvm::StringRef name) {
  const llvm::StringLiteral *it =
      std::lower_bound(std::begin(list), std::end(list), name,
                       [](const llvm::StringLiteral &a, llvm::StringRef b) { return a.compare(b) < 0; });
  return it != std::end(list) && *it == name;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

/// A prefix, one or more digits, then exactly the suffix.
bool matchesWidthPattern(llvm::StringRef name) {
  struct Family {
    std::array<llvm::StringLiteral, 6> prefixes;
    llvm::StringLiteral suffix;
  };
  static const Family families[] = {
      {{"INT", "UINT", "", "", "", ""}, "_C"},
      {{"INT", "INT_FAST", "INT_LEAST", "UINT", "UINT_FAST", "UINT_LEAST"}, "_MAX"},
      {{"INT", "INT_FAST", "INT_LEAST", "", "", ""}, "_MIN"},
      {{"int", "int_fast", "int_least", "uint", "uint_fast", "uint_least"}, "_t"},
  };
  auto matches = [&](llvm::StringRef prefix, llvm::StringRef suffix) {
    if (!name.starts_with(prefix))
      return false;
    llvm::StringRef rest = name.drop_front(prefix.size());
    if (rest.empty() || !isDigit(rest.front()))
      return false;
    return rest.drop_while(isDigit) == suffix;
  };
  for (const Family &f : families)
    for (llvm::StringRef prefix : f.prefixes)
      if (!prefix.empty() && matches(prefix, f.suffix))
        return true;
  // The format macros of <inttypes.h>: PRId8, SCNxFAST16, PRIuLEAST32, ...
  static const std::pair<llvm::StringLiteral, llvm::StringLiteral> formats[] = {{"PRI", "diouxX"},
                                                                               {"SCN", "dioux"}};
  for (const auto &[head, conversions] : formats) {
    if (name.size() <= head.size() || !name.starts_with(head) ||
        !conversions.contains(name[head.size()]))
      continue;
    llvm::StringRef rest = name.drop_front(head.size() + 1);
    for (llvm::StringRef width : {"", "FAST", "LEAST"}) {
      if (!rest.starts_with(width))
        continue;
      llvm::StringRef digits = rest.drop_front(width.size());
      if (!digits.empty() && isDigit(digits.front()) && digits.drop_while(isDigit).empty())
        return true;
    }
  }
  return false;
}

} // namespace

bool isExemptMacroName(llvm::StringRef name) { return name == "__STDC_WANT_LIB_EXT1__"; }

ReservedVerdict classifyReservedName(llvm::StringRef name, const clang::LangOptions &langOpts) {
  ReservedVerdict v;
  if (name.empty())
    return v;
  bool c99 = langOpts.C99 || langOpts.C11;
  bool reserved = langOpts.CPlusPlus ? inList(cxxMacroNames, name) || inList(cxxLibraryNames, name)
                  : c99              ? inList(c99Names, name)
                                     : inList(c90Names, name);
  if (reserved) {
    v.kind = ReservedKind::Reserved;
    return v;
  }
  if (name.starts_with("_") && name != "__assert" && name != "___assert") {
    v.kind = ReservedKind::Pattern;
    return v;
  }
  if (matchesWidthPattern(name)) {
    v.kind = ReservedKind::Pattern;
    return v;
  }
  auto obscure = [&](std::string reason) {
    v.kind = ReservedKind::Obscure;
    v.reason = std::move(reason);
    return v;
  };
  if (name.size() >= 2 && name[0] == 'E' && isDigit(name[1]))
    return obscure("because it begins with 'E' followed by a digit");
  for (llvm::StringRef prefix : {"E", "LC_", "SIG", "SIG_"})
    if (name.size() > prefix.size() && name.starts_with(prefix) && isUpper(name[prefix.size()]))
      return obscure("because it begins with '" + prefix.str() + "' and a following uppercase letter");
  for (llvm::StringRef prefix : {"is", "mem", "str", "to", "wcs"})
    if (name.size() > prefix.size() && name.starts_with(prefix) && isLower(name[prefix.size()]))
      return obscure("because it begins with '" + prefix.str() + "' and a following lowercase letter");
  if (c99 && !langOpts.CPlusPlus) {
    if (name.size() >= 4 && (name.starts_with("PRI") || name.starts_with("SCN"))) {
      std::string head = name.take_front(3).str();
      if (name[3] == 'X')
        return obscure("because it begins with '" + head + "X'");
      if (isLower(name[3]))
        return obscure("because it begins with '" + head + "' and a following lowercase letter");
    }
    static const std::pair<llvm::StringLiteral, llvm::StringLiteral> sized[] = {
        {"INT", "_C"}, {"INT", "_MAX"}, {"INT", "_MIN"}, {"UINT", "_C"}, {"UINT", "_MAX"},
        {"UINT", "_MIN"}, {"int", "_t"}, {"uint", "_t"}};
    for (const auto &[prefix, suffix] : sized)
      if (name.size() >= prefix.size() && name.size() >= suffix.size() && name.starts_with(prefix) &&
          name.ends_with(suffix))
        return obscure("because it specifies the signedness and size of a type");
  }
  return v;
}

} // namespace tarvex
