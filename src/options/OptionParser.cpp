// The option tokenizer: one option word (with its argument list) or one file word from
// the front of option text.
#include "contexts/LintContextManager.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"
#include "core/FilePatterns.h"
#include "hooks/HookRequest.h"

#include "clang/Basic/SourceManager.h"

namespace tarvex {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool isOpener(char c) { return c == '(' || c == '[' || c == '{' || c == '='; }
char closerOf(char opener) { return opener == '(' ? ')' : opener == '[' ? ']' : '}'; }

/// Characters a backslash may escape in option text (while the flag `be` is on).
bool escapeTranslation(char c, char &out) {
  switch (c) {
  case 'n': out = '\n'; return true;
  case 't': out = '\t'; return true;
  case '\\': case '"': case ',': case '!': case '(': case ')': case '[': case ']': case '{':
  case '}': case '=': case ' ': case '\'':
    out = c;
    return true;
  default:
    return false;
  }
}

UniversalLocation offsetLocation(const UniversalLocation &base, size_t offset) {
  if (base.isEmpty() || offset == 0 || !base.location().isValid())
    return base;
  return UniversalLocation(base.location().getLocWithOffset(int(offset)), base.auxiliary(),
                           &base.sourceManager());
}

class Tokenizer {
public:
  Tokenizer(OptionRegistry &registry, std::string_view text, OptionInvocation &out, uint32_t origin)
      : registry_(registry), text_(text), out_(out), origin_(origin),
        wholeWord_(origin == OriginCommandLine),
        escapes_(currentContext().isOn(Flag::be)) {}

  size_t run(const UniversalLocation &location);

private:
  bool atWordEnd() const { return pos_ >= text_.size() || (!wholeWord_ && isBlank(text_[pos_])); }
  void fail(llvm::StringRef detail);
  bool readEscape(std::string &into);
  void readFileWord();
  void readEqualsArgument();
  void readArgumentList(char opener);
  void finishWord();

  OptionRegistry &registry_;
  std::string_view text_;
  OptionInvocation &out_;
  uint32_t origin_;
  bool wholeWord_;
  bool escapes_;
  size_t start_ = 0;
  size_t pos_ = 0;
  uint32_t bits_ = 0;
};

void Tokenizer::fail(llvm::StringRef detail) {
  if (out_.malformed)
    return;
  out_.malformed = true;
  // Name the option as far as it was written: up to the end of its word.
  size_t end = pos_;
  while (end < text_.size() && !(isBlank(text_[end]) && !wholeWord_))
    ++end;
  // An unclosed quote runs to the end of the text: the line end is not part of the name.
  while (end > start_ && isBlank(text_[end - 1]))
    --end;
  reportBadOption(out_.location, std::string(text_.substr(start_, end - start_)), detail);
}

bool Tokenizer::readEscape(std::string &into) {
  // pos_ is at the backslash.
  if (pos_ + 1 >= text_.size()) {
    ++pos_;
    fail("unrecognized backslash escape character");
    return false;
  }
  char translated;
  if (!escapeTranslation(text_[pos_ + 1], translated)) {
    pos_ += 2;
    fail("unrecognized backslash escape character");
    return false;
  }
  into.push_back(translated);
  pos_ += 2;
  return true;
}

void Tokenizer::readFileWord() {
  out_.isFileName = true;
  bool quoted = false;
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && !wholeWord_ && isBlank(c))
      break;
    ++pos_;
  }
  out_.nameText = std::string(text_.substr(start_, pos_ - start_));
}

void Tokenizer::readEqualsArgument() {
  // After "=" the rest of the word is one argument; a double-quoted region at its start
  // may hold blanks.
  std::string arg;
  bool keepQuotes = bits_ & OptionKeepQuotes;
  if (pos_ < text_.size() && text_[pos_] == '"') {
    size_t close = text_.find('"', pos_ + 1);
    if (close == std::string_view::npos) {
      pos_ = text_.size();
      fail("expected closing quote to terminate quoted region");
      return;
    }
    arg.append(text_.substr(keepQuotes ? pos_ : pos_ + 1,
                            keepQuotes ? close - pos_ + 1 : close - pos_ - 1));
    pos_ = close + 1;
  }
  while (!atWordEnd()) {
    if (escapes_ && text_[pos_] == '\\') {
      if (!readEscape(arg))
        return;
      continue;
    }
    arg.push_back(text_[pos_++]);
  }
  out_.arguments.push_back(std::move(arg));
}

void Tokenizer::readArgumentList(char opener) {
  const char closer = closerOf(opener);
  const bool literalBang = bits_ & OptionLiteralBang;
  const bool keepQuotes = bits_ & OptionKeepQuotes;
  const bool innerQuotes = bits_ & OptionInnerQuotes;
  std::vector<std::string> &args = out_.arguments;
  std::string current;
  size_t currentBlankTail = 0; // trailing blanks of `current` to drop at its end
  int depth = 0;

  auto endArgument = [&] {
    current.resize(current.size() - currentBlankTail);
    args.push_back(std::move(current));
    current.clear();
    currentBlankTail = 0;
  };
  auto skipBlanks = [&] {
    while (pos_ < text_.size() && isBlank(text_[pos_]))
      ++pos_;
  };

  skipBlanks();
  bool atArgumentStart = true;
  while (true) {
    if (pos_ >= text_.size()) {
      fail(std::string("expected '") + closer + "' to terminate argument list");
      return;
    }
    char c = text_[pos_];
    if (atArgumentStart && c == '"' && !innerQuotes) {
      // A quoted region that begins an argument groups its text.
      size_t close = pos_ + 1;
      std::string quoted;
      while (close < text_.size() && text_[close] != '"') {
        if (escapes_ && text_[close] == '\\') {
          pos_ = close;
          if (!readEscape(quoted))
            return;
          close = pos_;
          continue;
        }
        quoted.push_back(text_[close++]);
      }
      if (close >= text_.size()) {
        pos_ = text_.size();
        fail("expected closing quote to terminate quoted region");
        return;
      }
      if (keepQuotes)
        current.append("\"").append(quoted).append("\"");
      else
        current.append(quoted);
      pos_ = close + 1;
      skipBlanks();
      if (pos_ < text_.size()) {
        char n = text_[pos_];
        if (!(n == ',' || n == closer || (n == '!' && !literalBang))) {
          fail("expected closing quote to terminate quoted region");
          return;
        }
      }
      atArgumentStart = false;
      continue;
    }
    atArgumentStart = false;
    if (escapes_ && c == '\\') {
      if (!readEscape(current))
        return;
      currentBlankTail = 0;
      continue;
    }
    if (innerQuotes && c == '"') {
      // A quoted region inside the argument: separators and brackets do not act.
      size_t close = text_.find('"', pos_ + 1);
      if (close == std::string_view::npos) {
        pos_ = text_.size();
        fail("expected closing quote to terminate quoted region");
        return;
      }
      current.append(text_.substr(pos_, close - pos_ + 1));
      currentBlankTail = 0;
      pos_ = close + 1;
      continue;
    }
    if (depth == 0 && c == closer) {
      // "()" holds one empty argument, as "(,)" holds two.
      ++pos_;
      endArgument();
      return;
    }
    if (depth == 0 && (c == ',' || (c == '!' && !literalBang))) {
      ++pos_;
      endArgument();
      skipBlanks();
      atArgumentStart = true;
      continue;
    }
    if (c == '(' || c == '[' || c == '{')
      ++depth;
    else if ((c == ')' || c == ']' || c == '}') && depth > 0)
      --depth;
    if (isBlank(c))
      ++currentBlankTail;
    else
      currentBlankTail = 0;
    current.push_back(c);
    ++pos_;
  }
}

void Tokenizer::finishWord() {
  if (!out_.malformed && !atWordEnd()) {
    fail("trailing characters after option");
  }
  // Skip the rest of a malformed word so that reading goes on with the next one.
  while (!atWordEnd())
    ++pos_;
  size_t end = pos_;
  std::string_view word = text_.substr(start_, end - start_);
  while (!word.empty() && isBlank(word.back()))
    word.remove_suffix(1);
  out_.text = std::string(word);
}

size_t Tokenizer::run(const UniversalLocation &location) {
  while (pos_ < text_.size() && isBlank(text_[pos_]))
    ++pos_;
  if (pos_ >= text_.size())
    return 0;
  start_ = pos_;
  out_ = OptionInvocation();
  out_.origin = origin_;
  out_.location = offsetLocation(location, start_);

  char first = text_[pos_];
  // A command-line option word ends at its last visible character: blanks the shell
  // passed on after it are no part of the option.
  if (wholeWord_ && (first == '-' || first == '+'))
    while (text_.size() > pos_ + 1 && isBlank(text_.back()))
      text_.remove_suffix(1);
  bool optionWord = first == '-' || first == '+' || first == '?' ||
                    (first == '!' && origin_ != OriginCommandLine && origin_ != OriginLintVariable) ||
                    (origin_ & OriginSubOption);
  if (!optionWord) {
    readFileWord();
    out_.text = out_.nameText;
    return pos_;
  }

  // The name runs to the first delimiter that opens an argument list.
  while (!atWordEnd()) {
    char c = text_[pos_];
    if (c == '"' && (bits_ & OptionKeepQuotes)) {
      // An option that keeps its quotes keeps a quoted region whole, blanks included
      // (-DV="a b").
      size_t close = text_.find('"', pos_ + 1);
      if (close == std::string_view::npos) {
        pos_ = text_.size();
        fail("expected closing quote to terminate quoted region");
        break;
      }
      pos_ = close + 1;
      continue;
    }
    if (!isOpener(c)) {
      ++pos_;
      continue;
    }
    out_.nameText = std::string(text_.substr(start_, pos_ - start_));
    OptionInvocation probe;
    probe.nameText = out_.nameText;
    probe.opener = c;
    OptionMatch match = findOptionSpec(registry_, probe);
    bits_ = match ? match.spec->getFlags() : 0;
    if ((bits_ & OptionNoArgumentList) || (c == '(' && (bits_ & OptionParenInName))) {
      ++pos_;
      continue;
    }
    out_.opener = c;
    ++pos_;
    if (c == '=')
      readEqualsArgument();
    else
      readArgumentList(c);
    finishWord();
    return pos_;
  }
  out_.nameText = std::string(text_.substr(start_, pos_ - start_));
  finishWord();
  return pos_;
}

} // namespace

size_t parseOptionString(OptionRegistry &registry, std::string_view text, OptionInvocation &out,
                         uint32_t origin, const UniversalLocation &location) {
  Tokenizer tokenizer(registry, text, out, origin);
  size_t consumed = tokenizer.run(location);
  // Options of hook actions (and the lists -cond runs) read the event's fields.
  if ((origin & OriginHookAction) && consumed != 0 && !out.malformed && !out.isFileName)
    expandHookArguments(out);
  return consumed;
}

std::vector<SubOption> parseSubOptions(OptionRegistry &registry, const OptionInvocation &invocation) {
  std::vector<SubOption> subOptions;
  for (const std::string &argument : invocation.arguments) {
    OptionInvocation sub;
    parseOptionString(registry, trim(argument), sub, OriginSubOption, invocation.location);
    for (std::string &a : sub.arguments)
      a = trim(a);
    subOptions.push_back({trim(sub.nameText), std::move(sub.arguments)});
  }
  return subOptions;
}

} // namespace tarvex
