// The two listings of the builtin function catalogue: the plain list of signatures and
// result types, and the LaTeX reference of the entries with a reference text.
#include "queries/BuiltinFunctions.h"

#include "core/InternalError.h"
#include "core/TextServices.h"

#include <algorithm>

namespace tarvex {

std::string dumpBuiltinFunctionList() {
  std::string text;
  for (const BuiltinFunction &f : builtinFunctionTable())
    text += formatBuiltinSignature(f) + " -> " + queryTypeName(f.resultType) + "\n";
  return text;
}

namespace {

/// Pairs of `delimiter` enclose text put between `open` and `close`; a doubled delimiter
/// stands for the delimiter itself. An unpaired delimiter is a broken catalogue.
std::string applyMarkupToggles(const std::string &text, char delimiter, const char *open, const char *close) {
  std::string out;
  bool inside = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != delimiter) {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == delimiter) {
      out += delimiter;
      ++i;
      continue;
    }
    out += inside ? close : open;
    inside = !inside;
  }
  TRVX_CHECK(!inside);
  return out;
}

/// A non-member function takes nothing or a Boolean, Integral or Floating first.
bool isMemberFunction(const BuiltinFunction &f) {
  if (f.parameterTypes.empty())
    return false;
  QueryValueKind k = f.parameterTypes.front().kind;
  return k != QueryValueKind::Boolean && k != QueryValueKind::Integral && k != QueryValueKind::Floating;
}

} // namespace

std::string writeBuiltinFunctionReferenceLatex() {
  struct Item {
    const BuiltinFunction *f;
    bool member;
    std::string section;
  };
  std::vector<Item> items;
  for (const BuiltinFunction &f : builtinFunctionTable()) {
    bool member = isMemberFunction(f);
    items.push_back({&f, member, member ? queryTypeName(f.parameterTypes.front()) : ""});
  }
  std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
    if (a.member != b.member)
      return !a.member;
    if (a.section != b.section)
      return a.section < b.section;
    return a.f->name < b.f->name;
  });
  std::string text = "\\subsubsection{Non-member functions}\n";
  std::string section = "Empty";
  for (const Item &item : items) {
    const BuiltinFunction &f = *item.f;
    if (f.reference.empty() || f.reference[0] == '-')
      continue;
    if (item.member && item.section != section) {
      section = item.section;
      text += "\\subsubsection{" + section + " functions}\n";
    }
    text += "{\\small\\texttt{\\textbf{" + f.name + "} (";
    for (size_t i = 0; i < f.parameterTypes.size(); ++i)
      text += (i ? " " : "") + std::string("\\textit{") + queryTypeName(f.parameterTypes[i]) + "}";
    text += ") $\\Rightarrow$ \\textit{" + queryTypeName(f.resultType) + "}}}\n";
    std::string converted = escapeLatex(f.reference, /*doubleBackslashes=*/true, /*allowUnderscoreBreaks=*/false);
    converted = applyMarkupToggles(converted, '*', "\\textit{", "}");
    converted = applyMarkupToggles(converted, '`', "\\texttt{", "}");
    text += "\\begin{adjustwidth}{1cm}{}{\\footnotesize " + converted + "}\\end{adjustwidth}\n";
  }
  return text;
}

} // namespace tarvex
