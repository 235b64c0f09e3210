#include "core/ConfusableIdentifiers.h"

namespace tarvex {

namespace {

void lowerAscii(std::string &text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
}

} // namespace

std::string normalizeIdentifier(llvm::StringRef name, unsigned rules) {
  std::string text;
  for (char c : name)
    if (c != '_' || !(rules & ConfusableIgnoreUnderscores))
      text.push_back(c);
  if (rules & ConfusableIgnoreCase)
    lowerAscii(text);
  // Each byte is tested as steps above left it; a replacement is never looked at again.
  static constexpr struct {
    char from, to;
    unsigned rule;
  } kLookAlikes[] = {{'0', 'O', ConfusableZeroAsO},  {'1', 'I', ConfusableOneAsI},
                     {'l', 'I', ConfusableLowerLAsI}, {'5', 'S', ConfusableFiveAsS},
                     {'2', 'Z', ConfusableTwoAsZ},   {'8', 'B', ConfusableEightAsB},
                     {'h', 'n', ConfusableHAsN}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((rules & ConfusableRnAsM) && c == 'r' && i + 1 < text.size() &&
        (text[i + 1] == 'n' || (text[i + 1] == 'h' && (rules & ConfusableHAsN)))) {
      out.push_back('m');
      ++i;
      continue;
    }
    char mapped = c;
    for (const auto &look : kLookAlikes)
      if (c == look.from && (rules & look.rule)) {
        mapped = look.to;
        break;
      }
    out.push_back(mapped);
  }
  if (rules & ConfusableIgnoreCase)
    lowerAscii(out);
  return out;
}

} // namespace tarvex
