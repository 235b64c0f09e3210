/*
 * Expands the field references in the text of a hook action or option. expandHookArguments passes
 * each argument through expandHookRequest to expandHookText, which copies plain text, decodes
 * escapes and hands each "%format[reference]" to a ReferenceReader. The reader walks from node to
 * node by pushing frames on the manager and pops them when it is destroyed, so the frames are as
 * before once a reference is done. The format is applied last, to the finished value.
 */
#include "hooks/HookRequest.h"

#include "diag/catalogue/Catalogue.h"
#include "hooks/HookEvaluation.h"
#include "hooks/LintHookManager.h"
#include "options/OptionMessages.h"
#include "options/TextUtilities.h"

namespace tarvex {

namespace {

bool isFormatCharacter(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

/// An unsigned number whose first digit chooses the base (a leading 0: octal); a value
/// beyond 64 bits reads 0. `pos` ends after the digits of that base.
uint64_t readFormatNumber(llvm::StringRef text, size_t &pos) {
  // `pos` must stand on a digit. "010" reads 8; "08" reads 0 and leaves `pos` on the 8, which is
  // no octal digit.
  unsigned base = text[pos] == '0' ? 8 : 10;
  uint64_t value = 0;
  bool overflow = false;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c < '0' || c > (base == 8 ? '7' : '9'))
      break;
    uint64_t digit = uint64_t(c - '0');
    // Tested before multiplying, so the wrap is noticed; the loop still goes on to pass all the
    // digits.
    if (value > (UINT64_MAX - digit) / base)
      overflow = true;
    value = value * base + digit;
  }
  return overflow ? 0 : value;
}

/// Reads one reference after its "[" and produces its value; `pos` ends after it. False
/// when the text ended inside the reference (the expansion then ends).
class ReferenceReader {
public:
  ReferenceReader(LintHookManager &manager, const char *text, size_t &pos, HookFieldErrorSink report)
      : manager_(manager), text_(text), pos_(pos), report_(report) {}
  // Takes back the frames that this reference's walks pushed, on success and failure alike.
  ~ReferenceReader() {
    for (int i = 0; i < walkFrames_; ++i)
      manager_.frames.pop_back();
  }

  // Characters gather into a name until "." walks through it or "]" evaluates it. In
  // "parent(2).name{none}" the walk gets index 1, then the last field is evaluated in the new
  // frame and "none" stands in if it is empty.
  bool read(std::string &value) {
    for (;;) {
      char c = text_[pos_];
      if (c == '\0')
        return false;
      ++pos_;
      if (isNameCharacter(c)) {
        name_.push_back(c);
      } else if (c == '(') {
        uint64_t n = 0;
        while (text_[pos_] >= '0' && text_[pos_] <= '9') {
          // Stops at INT64_MAX instead of wrapping.
          n = n > (INT64_MAX - 9) / 10 ? INT64_MAX : n * 10 + uint64_t(text_[pos_] - '0');
          ++pos_;
        }
        if (text_[pos_] == '\0')
          return false;
        ++pos_;
        // References count from 1 and indexes from 0: "(3)" gives index 2, while "(0)" and "()"
        // give index 0. The number as written is kept beside it for message counts.
        index_ = n >= 1 ? int64_t(n - 1) : 0;
        number_ = int64_t(n);
      } else if (c == '{') {
        defaultText_.clear();
        while (text_[pos_] != '\0' && text_[pos_] != '}')
          defaultText_.push_back(text_[pos_++]);
        if (text_[pos_] == '\0')
          return false;
        ++pos_;
      } else if (c == '.') {
        int id = hookFieldId(name_);
        if (id == kUnknownHookField || !(hookFieldFlags(id) & HookFieldWalk)) {
          report_("'" + name_ + "'" +
                  (id == kUnknownHookField ? " is not a valid field name" : " is not a walkable field"));
          return skipRest(value);
        }
        int pushed = evaluateHookWalk(manager_, id, index_);
        walkFrames_ += pushed;
        if (pushed == 0)
          return skipRest(value);
        // The next element starts afresh, but the default text stays, as it belongs to the whole
        // reference.
        name_.clear();
        index_ = 0;
        number_ = 0;
      } else if (c == ']') {
        value = finalValue();
        return true;
      }
    }
  }

private:
  std::string finalValue() {
    int id = hookFieldId(name_);
    if (id == kUnknownHookField) {
      report_("'" + name_ + "' is not a valid field name");
      return std::string();
    }
    uint8_t flags = hookFieldFlags(id);
    if (flags & HookFieldWalk) {
      int pushed = evaluateHookWalk(manager_, id, index_);
      walkFrames_ += pushed;
      // A walk as the last element has no text: it gives an empty string when it finds a node and
      // the default when it does not.
      return pushed == 0 ? defaultText_ : std::string();
    }
    // A message count names its message by number: "(n)" counts message n, no number
    // (or "(0)") gives the total.
    std::string value = evaluateHookField(manager_, id, id == hf::msg_count ? number_ : index_);
    // An empty boolean field reads "false" even when a default is given.
    if (value.empty())
      return (flags & HookFieldBoolean) ? std::string("false") : defaultText_;
    return value;
  }

  /// After a failed element: the rest of the reference is skipped unread.
  bool skipRest(std::string &value) {
    // Returns true, so the expansion goes on behind the bracket, with the default only if it was
    // read before the failure.
    while (text_[pos_] != '\0' && text_[pos_] != ']')
      ++pos_;
    if (text_[pos_] == ']')
      ++pos_;
    value = defaultText_;
    return true;
  }

  LintHookManager &manager_;
  const char *text_;
  size_t &pos_;
  HookFieldErrorSink report_;
  std::string name_;
  std::string defaultText_;
  int64_t index_ = 0;
  int64_t number_ = 0;
  int walkFrames_ = 0;
};

} // namespace

// "-10.5" gives left justification, width 10 and precision 5. A '-' alone leaves `present` false
// and so has no effect.
HookFieldFormat parseHookFieldFormat(llvm::StringRef format) {
  HookFieldFormat result;
  size_t pos = 0;
  if (pos < format.size() && format[pos] == '-') {
    result.leftJustify = true;
    ++pos;
  }
  if (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    result.width = std::min(readFormatNumber(format, pos), kHookFieldFormatCap);
    result.present = true;
  }
  if (pos + 1 < format.size() && format[pos] == '.' && format[pos + 1] >= '0' && format[pos + 1] <= '9') {
    ++pos;
    result.precision = std::min(readFormatNumber(format, pos), kHookFieldFormatCap);
    result.present = true;
  }
  return result;
}

std::string applyHookFieldFormat(const HookFieldFormat &format, std::string text) {
  if (!format.present)
    return text;
  // Cut first, then padded: "abcdef" under "5.3" becomes two blanks and "abc". A width or
  // precision of 0 means none.
  if (format.precision != 0 && text.size() > format.precision)
    text.resize(format.precision);
  if (format.width != 0 && text.size() < format.width) {
    size_t pad = format.width - text.size();
    if (format.leftJustify)
      text.append(pad, ' ');
    else
      text.insert(0, pad, ' ');
  }
  return text;
}

// One pass from left to right; values are appended and not scanned again, so a '%' inside a value
// stays plain text.
std::string expandHookText(LintHookManager &manager, const std::string &input, HookFieldErrorSink report) {
  const char *text = input.c_str();
  std::string result;
  size_t pos = 0;
  for (;;) {
    char c = text[pos];
    if (c == '\\') {
      const char *cursor = text + pos + 1;
      c = char(decodeEscape(cursor));
      pos = size_t(cursor - text);
    } else if (c != '\0') {
      ++pos;
    }
    // Also reached when an escape decodes to a null character, which ends the text there.
    if (c == '\0')
      return result;
    if (c != '%') {
      result.push_back(c);
      continue;
    }
    if (text[pos] == '%') {
      result.push_back('%');
      ++pos;
      continue;
    }
    size_t formatStart = pos;
    while (isFormatCharacter(text[pos]))
      ++pos;
    llvm::StringRef format(text + formatStart, pos - formatStart);
    if (text[pos] != '[') {
      if (formatStart == pos && text[pos] == '\0')
        return result; // a lone percent sign at the end is dropped
      // Without a "[" this is no reference, so it is copied as it stands: "%5d" stays "%5d".
      result.push_back('%');
      result.append(format.str());
      if (text[pos] == '\0')
        return result;
      result.push_back(text[pos++]);
      continue;
    }
    ++pos;
    std::string value;
    {
      ReferenceReader reader(manager, text, pos, report);
      // The text ended inside the reference, which is dropped; what was expanded before it is
      // returned.
      if (!reader.read(value))
        return result;
    }
    result += applyHookFieldFormat(parseHookFieldFormat(format), std::move(value));
  }
}

std::string expandHookRequest(LintHookManager &manager, const std::string &text,
                              const UniversalLocation &location) {
  return expandHookText(manager, text, [&](const std::string &detail) {
    reportAt(location, diag::hook_field_error) << text << detail;
  });
}

void expandHookArguments(OptionInvocation &invocation) {
  LintHookManager &manager = hookManager();
  // Only the condition of -cond is expanded here; its option lists keep their references as
  // written.
  size_t count = invocation.nameText == "-cond" ? std::min<size_t>(1, invocation.arguments.size())
                                                : invocation.arguments.size();
  for (size_t i = 0; i < count; ++i)
    invocation.arguments[i] = expandHookRequest(manager, invocation.arguments[i], invocation.location);
}

} // namespace tarvex
