// fopen mode strings.
#include "vt/FopenMode.h"

#include "llvm/ADT/StringSwitch.h"

#include <initializer_list>

namespace tarvex {

namespace {

// Judges a mode string in two stages. checkFopenMode first scans it character by character,
// setting flags and reporting what is non-standard, repeated or misplaced. Only a scan without
// errors, and with a source location, goes on to the exact, order-sensitive lists here; a mode
// missing from them gets one reason, worked out from the flags alone.
bool isAcceptedMode(llvm::StringRef mode, bool u) {
  for (const char *m : {"r", "w", "a", "wx", "rb", "wb", "ab", "r+", "w+", "a+", "wbx", "w+x",
                        "r+b", "w+b", "a+b", "rb+", "wb+", "ab+", "w+bx", "wb+x"})
    if (mode == m)
      return true;
  if (!u)
    return false;
  for (const char *m : {"uw", "ua", "uwx", "uwb", "uab", "uw+", "ua+", "uwbx", "uw+x", "uw+b",
                        "uwb+", "ua+b", "uab+", "uw+bx", "uwb+x"})
    if (mode == m)
      return true;
  return false;
}

/// The first rule the flags break, or the proposal of the normal order.
std::string illegalModeReason(const FopenModeFlags &f) {
  if (f.r && (f.w || f.a || f.x))
    return "the mode character 'r' cannot be combined with 'w', 'a', or 'x'";
  if (f.w && f.a)
    return "the mode character 'w' cannot be combined with 'a'";
  if (f.a && (f.r || f.x))
    return "the mode character 'a' cannot be combined with 'r' or 'x'";
  // The checks above leave at most one of r, w and a set, so the remaining rules only look for a
  // missing partner.
  bool base = f.r || f.w || f.a;
  if (f.plus && !base)
    return "the mode character '+' must be combined with 'r', 'w', or 'a'";
  if (f.b && !base)
    return "the mode character 'b' must be combined with 'r', 'w', or 'a'";
  if (f.x && !f.w)
    return "the mode character 'x' must be combined with 'w'";
  if (f.u && !f.w && !f.a)
    return "the mode character 'u' must be combined with 'w' or 'a'";
  // The flags do not record order, so "br" breaks no rule above and ends here with the proposal
  // "rb".
  return "invalid mode order, use '" + fopenModeString(f) + "' instead";
}

} // namespace

FopenModeFlags checkFopenMode(llvm::StringRef mode, bool allowU, bool located,
                              const std::function<void(const FopenModeFinding &)> &report) {
  FopenModeFlags f;
  bool error = false;
  auto component = [&](int select, llvm::StringRef text) {
    FopenModeFinding finding;
    finding.number = 2472, finding.select = select, finding.text = text.str();
    report(finding);
  };
  auto illegal = [&](std::string reason) {
    FopenModeFinding finding;
    finding.number = 2473, finding.reason = std::move(reason);
    report(finding);
  };
  for (size_t i = 0; i < mode.size(); ++i) {
    char c = mode[i];
    bool *flag = c == 'r' ? &f.r : c == 'w' ? &f.w : c == 'a' ? &f.a : c == '+' ? &f.plus
               : c == 'b' ? &f.b : c == 'x' ? &f.x : nullptr;
    if (flag) {
      // A repetition sets no new flag, so it must be caught here; the later rules could not see
      // it.
      if (*flag && located) {
        illegal(std::string("duplicated character '") + c + "'");
        error = true;
      }
      *flag = true;
      continue;
    }
    if (c == 'u') {
      if (!allowU)
        component(0, "u");
      f.u = true;
      if (i != 0 && located) {
        illegal("character 'u' must appear at beginning of mode string");
        error = true;
      }
      continue;
    }
    if (c == ',') {
      component(0, ",");
      while (i + 1 < mode.size() && (mode[i + 1] == ' ' || mode[i + 1] == '\t'))
        ++i;
      // Blanks up to the end: nothing more to judge.
      if (i + 1 >= mode.size())
        return f;
      // Steps to the first character after the blanks: in "r, ccs=UTF-8" i goes from 1 to 3. From
      // here the text is tested only as a "ccs=" component, so even a standard letter is reported.
      c = mode[++i];
    }
    llvm::StringRef rest = mode.substr(i);
    if (rest.starts_with("ccs=") && rest.size() > 4) {
      component(1, rest);
      return f;
    }
    component(0, llvm::StringRef(&mode.data()[i], 1));
    error = true;
  }
  // The list is chosen by f.u, not allowU: a "uw" already reported as non-standard gets no second
  // finding for its order.
  if (error || !located || isAcceptedMode(mode, f.u))
    return f;
  illegal(illegalModeReason(f));
  return f;
}

std::string fopenModeString(const FopenModeFlags &f) {
  std::string s;
  // Spelling out the first pair fixes the element type of the list, which the bare braces after it
  // rely on.
  for (auto [set, c] : {std::pair{f.u, 'u'}, {f.r, 'r'}, {f.w, 'w'}, {f.a, 'a'}, {f.plus, '+'},
                        {f.b, 'b'}, {f.x, 'x'}})
    if (set)
      s += c;
  return s;
}

} // namespace tarvex
