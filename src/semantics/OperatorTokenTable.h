// The operator spellings and codes that the semantic-expression language shares with its
// users. The longer spellings stand first, so a first-match walk finds the longest operator.
#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

namespace tarvex {

struct OperatorToken {
  std::string_view spelling;
  int32_t code;
};

/// Code 26 ("@#$") is not an operator: it stands for a name, which the lexer scans itself.
inline constexpr OperatorToken kOperatorTokenTable[] = {
    {"<=", 10}, {"==", 11}, {"!=", 12}, {"<<", 18}, {">>", 19}, {"||", 20}, {"&&", 21},
    {"::", 24}, {">=", 14}, {"(", 0},   {")", 1},   {"+", 2},   {"-", 3},   {"!", 4},
    {"~", 5},   {"*", 6},   {"/", 7},   {"%", 8},   {"<", 9},   {">", 13},  {"|", 15},
    {"&", 16},  {"^", 17},  {"?", 22},  {":", 23},  {",", 25},  {"@#$", 26},
};
inline constexpr int32_t kNameTokenCode = 26;
static_assert(std::size(kOperatorTokenTable) == 27);

/// The spelling of the first entry with that code; empty when no entry has it.
constexpr std::string_view operatorSpelling(int32_t code) {
  for (const OperatorToken &entry : kOperatorTokenTable)
    if (entry.code == code)
      return entry.spelling;
  return {};
}

} // namespace tarvex
