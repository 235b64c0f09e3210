#include "pp/LexicalChecks.h"

#include "contexts/LintContextManager.h"
#include "core/ServedSources.h"
#include "core/UniversalLocation.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "pp/TokenWatchers.h"

#include "clang/Basic/CharInfo.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"

#include <array>
#include <cstring>

namespace tarvex {

namespace {

bool isTrigraphCharacter(char c) { return c && std::strchr("=/'()!<>-", c) != nullptr; }
bool isOctal(char c) { return c >= '0' && c <= '7'; }

} // namespace

void checkNumericSuffix(llvm::StringRef text, bool microsoft, const std::function<void(LiteralFinding)> &report) {
  size_t i = 0, n = text.size();
  bool hex = n > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  bool binary = n > 1 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B');
  if (hex || binary)
    i = 2;
  bool fp = false, exponentSeen = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (clang::isDigit(c) || c == '\'' || (hex && !exponentSeen && clang::isHexDigit(c)))
      continue;
    if (c == '.') {
      fp = true;
      continue;
    }
    bool exponent = hex ? (c == 'p' || c == 'P') : (!binary && (c == 'e' || c == 'E'));
    if (exponent && !exponentSeen) {
      fp = exponentSeen = true;
      if (i + 1 < n && (text[i + 1] == '+' || text[i + 1] == '-'))
        ++i;
      continue;
    }
    break;
  }
  bool isUnsigned = false, isLong = false, isFloat = false, isImaginary = false, special = false;
  const bool zeroPoint = text.starts_with("0.");
  while (i < n) {
    char c = text[i];
    llvm::StringRef rest = text.substr(i);
    switch (c) {
    case 'u':
    case 'U':
      if (c == 'u')
        report({unsigned(i), diag::lower_case_literal_suffix, "u", ""});
      if (fp || isUnsigned)
        return;
      isUnsigned = true;
      ++i;
      continue;
    case 'f':
    case 'F':
      if (c == 'f')
        report({unsigned(i), diag::lower_case_literal_suffix, "f", ""});
      if (!fp || isLong || isFloat)
        return;
      isFloat = true;
      ++i;
      continue;
    case 'l':
    case 'L':
      if (c == 'l') {
        if (!isUnsigned && !isLong && !isFloat && !isImaginary)
          report({unsigned(i), diag::lower_case_ell_suffix, "", ""});
        report({unsigned(i), diag::lower_case_literal_suffix, "l", ""});
      }
      if (isLong || isFloat)
        return;
      isLong = true;
      i += (i + 1 < n && text[i + 1] == c) ? 2 : 1;
      continue;
    case 'q':
    case 'Q':
      if (!fp)
        return;
      report({unsigned(i), diag::non_standard_literal_suffix, std::string(1, c), ""});
      ++i;
      continue;
    case 'n':
    case 'N':
      if (fp && zeroPoint && !special && text.size() >= 5 && text.take_front(5).equals_insensitive("0.nan") &&
          i == 2) {
        special = true;
        report({unsigned(i), diag::non_standard_literal_suffix, rest.take_front(3).str(), ""});
        i += 3;
        continue;
      }
      return;
    case 'i':
    case 'I':
      if (fp && zeroPoint && !special && i == 2 && text.size() >= 10 &&
          text.take_front(10).equals_insensitive("0.infinity")) {
        special = true;
        report({unsigned(i), diag::non_standard_literal_suffix, rest.take_front(8).str(), ""});
        i += 8;
        continue;
      }
      if (!fp && microsoft) {
        size_t width = 0;
        llvm::StringRef digits = rest.drop_front();
        if (digits.starts_with("8"))
          width = 2;
        else if (digits.starts_with("16") || digits.starts_with("32") || digits.starts_with("64"))
          width = 3;
        if (width) {
          std::string suffix = rest.take_front(width).str();
          if (c == 'i')
            report({unsigned(i), diag::lower_case_literal_suffix, suffix, ""});
          report({unsigned(i), diag::non_standard_literal_suffix, suffix, ""});
          return;
        }
      }
      [[fallthrough]];
    case 'j':
    case 'J':
      if (c == 'i' || c == 'j')
        report({unsigned(i), diag::lower_case_literal_suffix, std::string(1, c), ""});
      if (isImaginary)
        return;
      isImaginary = true;
      ++i;
      continue;
    default:
      return;
    }
  }
}

void checkEscapes(llvm::StringRef text, const std::function<void(LiteralFinding)> &report) {
  size_t open = text.find_first_of("'\"");
  if (open == llvm::StringRef::npos || (open > 0 && text[open - 1] == 'R'))
    return;
  char quote = text[open];
  size_t end = text.rfind(quote);
  if (end == llvm::StringRef::npos || end <= open)
    end = text.size();
  for (size_t i = open + 1; i < end; ++i) {
    if (text[i] != '\\' || i + 1 >= end)
      continue;
    size_t start = i;
    char c = text[i + 1];
    if (isOctal(c)) {
      size_t j = i + 1;
      while (j < end && j < i + 4 && isOctal(text[j]))
        ++j;
      size_t digits = j - (i + 1);
      if (digits > 1 || c != '0')
        report({unsigned(start), diag::octal_escape_used, "", ""});
      if (digits < 3 && j < end && (text[j] == '8' || text[j] == '9'))
        report({unsigned(start), diag::decimal_character_in_octal_sequence, std::string(1, text[j]),
                text.slice(start, j).str()});
      if (j < end && text[j] != '\\')
        report({unsigned(start), diag::prohibited_escape_sequence_used, "octal", ""});
      i = j - 1;
      continue;
    }
    if (c == 'x') {
      size_t j = i + 2;
      if (j < end && text[j] == '{') {
        size_t close = text.find('}', j);
        if (close == j + 1) {
          i = close;
          continue;
        }
        j = close == llvm::StringRef::npos || close > end ? end : close + 1;
      } else if (j < end && clang::isHexDigit(text[j])) {
        while (j < end && clang::isHexDigit(text[j]))
          ++j;
      } else {
        i = i + 1;
        continue;
      }
      report({unsigned(start), diag::hex_escape_used, "", ""});
      if (j < end && text[j] != '\\')
        report({unsigned(start), diag::prohibited_escape_sequence_used, "hexadecimal", ""});
      i = j - 1;
      continue;
    }
    ++i; // any other escape: the escaped character is not examined further
  }
}

namespace {

enum CharClass : uint8_t { Other, Blank, Newline, Word, Special };

/// What the re-scan does with a character that begins something: runs of blanks, word
/// characters and other punctuation pass without a look at their neighbours.
constexpr std::array<uint8_t, 256> kCharClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (unsigned char c : {' ', '\t', '\v', '\f', '\r'})
    classes[c] = Blank;
  classes['\n'] = Newline;
  for (unsigned c = 0; c < 256; ++c)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
      classes[c] = Word;
  for (unsigned char c : {'\\', '#', '/', '*', '"', '\'', '?', '<', ':', '%'})
    classes[c] = Special;
  return classes;
}();

/// The characters a literal's scan stops at.
constexpr std::array<bool, 256> kLiteralStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'\\', '?', '"', '\'', '\n', '\r'})
    stops[c] = true;
  return stops;
}();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

char trigraphValue(char third) {
  switch (third) {
  case '=': return '#';
  case '/': return '\\';
  case '\'': return '^';
  case '(': return '[';
  case ')': return ']';
  case '!': return '|';
  case '<': return '{';
  case '>': return '}';
  case '-': return '~';
  default: return 0;
  }
}

/// Reads a file's text as the lexer does where it matters to the re-scan: line splices
/// (a backslash, blanks and a newline) are read through, and "??/" is a backslash when
/// trigraphs are on.
struct TextReader {
  llvm::StringRef text;
  bool trigraphs;

  char at(size_t k) const { return k < text.size() ? text[k] : '\0'; }

  /// The size of the newline at `k` ("\n", "\r", "\r\n" or "\n\r"); 0 when there is none.
  size_t newlineSize(size_t k) const {
    char a = at(k);
    if (a != '\n' && a != '\r')
      return 0;
    char b = at(k + 1);
    return (b == '\n' || b == '\r') && b != a ? 2 : 1;
  }

  /// For a backslash just before `k`: the size of the blanks and the newline after it
  /// that make it a line splice; 0 when it is none.
  size_t spliceAfter(size_t k) const {
    size_t p = k;
    while (isBlank(at(p)))
      ++p;
    size_t newline = newlineSize(p);
    return newline ? p - k + newline : 0;
  }

  struct Char {
    char c;
    size_t next;
  };
  /// The character at `k` with splices and (when on) trigraphs decoded, and where the
  /// next one starts.
  Char decode(size_t k) const {
    for (;;) {
      char c = at(k);
      if (c == '\\') {
        if (size_t splice = spliceAfter(k + 1)) {
          k += 1 + splice;
          continue;
        }
      } else if (c == '?' && trigraphs && at(k + 1) == '?' && trigraphValue(at(k + 2))) {
        char value = trigraphValue(at(k + 2));
        if (value == '\\')
          if (size_t splice = spliceAfter(k + 3)) {
            k += 3 + splice;
            continue;
          }
        return {value, k + 3};
      }
      return {c, k < text.size() ? k + 1 : k};
    }
  }

  /// True when the '\n' at `k` ends a line that ends in a splice.
  bool endsInSplice(size_t k) const {
    size_t p = k;
    if (p > 0 && text[p - 1] == '\r')
      --p;
    while (p > 0 && isBlank(text[p - 1]))
      --p;
    return (p > 0 && text[p - 1] == '\\') || (trigraphs && p >= 3 && text.substr(p - 3, 3) == "??/");
  }

  /// The '*' that stands before the '/' at `m`, directly or across line splices, at or
  /// after `from`; npos when there is none.
  size_t starBefore(size_t m, size_t from) const {
    size_t p = m;
    while (p > from) {
      char b = text[p - 1];
      if (b == '*')
        return p - 1;
      if (b != '\n' && b != '\r')
        return llvm::StringRef::npos;
      size_t q = p - 1;
      if (q > 0 && (text[q - 1] == '\n' || text[q - 1] == '\r') && text[q - 1] != b)
        --q;
      while (q > 0 && isBlank(text[q - 1]))
        --q;
      if (q > 0 && text[q - 1] == '\\')
        p = q - 1;
      else if (trigraphs && q >= 3 && text.substr(q - 3, 3) == "??/")
        p = q - 3;
      else
        return llvm::StringRef::npos;
    }
    return llvm::StringRef::npos;
  }

  /// True when the backslash at `k` begins a universal character name.
  bool beginsUniversalCharacterName(size_t k) const {
    char kind = at(k + 1), next = at(k + 2);
    if (kind == 'u' || kind == 'U')
      return clang::isHexDigit(next) || next == '{';
    return kind == 'N' && next == '{';
  }
};

/// The '?' and '/' of a range of text in order, found with memchr: a '?' is looked for
/// only up to the next '/', so each byte is passed over about twice.
class MarkScanner {
public:
  MarkScanner(llvm::StringRef text, size_t from, size_t to) : text_(text), from_(from), to_(to) {}

  /// The next '?' or '/'; the end of the range when none is left.
  size_t next() {
    if (slash_ == kNone || slash_ < from_)
      slash_ = find('/', from_, to_);
    if (question_ == kNone || question_ < from_)
      question_ = find('?', from_, slash_);
    size_t m = std::min(question_, slash_);
    from_ = m + 1;
    return m;
  }
  /// Goes on at `k`.
  void skipTo(size_t k) { from_ = std::max(from_, k); }

private:
  static constexpr size_t kNone = ~size_t(0);
  size_t find(char c, size_t from, size_t to) const {
    if (from >= to)
      return to;
    const void *found = std::memchr(text_.data() + from, c, to - from);
    return found ? size_t(static_cast<const char *>(found) - text_.data()) : to;
  }
  llvm::StringRef text_;
  size_t from_, to_;
  size_t slash_ = kNone, question_ = kNone;
};

/// The re-scan of one file's original text, resumed where it stopped.
struct FileScan {
  llvm::StringRef text;
  size_t position = 0;
};

class LexicalChecks : public clang::PPCallbacks {
public:
  explicit LexicalChecks(clang::CompilerInstance &ci)
      : pp_(ci.getPreprocessor()), sm_(ci.getSourceManager()), lang_(ci.getLangOpts()) {}

  void onToken(const clang::Token &token) {
    clang::SourceLocation loc = token.getLocation();
    if (loc.isFileID())
      scanUpTo(loc);
    const bool stringToken = clang::tok::isStringLiteral(token.getKind());
    if (!stringToken)
      finishStringRun();
    if (!isLiteral(token.getKind()))
      return;
    clang::SourceLocation spelling = sm_.getSpellingLoc(loc);
    if (stringToken)
      stringRun_.push_back({spelling, token.getKind()});
    checkLiteral(token, spelling);
  }

  /// The literals of an #if or #elif condition, as written.
  void If(clang::SourceLocation directive, clang::SourceRange, ConditionValueKind) override {
    checkDirectiveLiterals(directive);
  }
  void Elif(clang::SourceLocation directive, clang::SourceRange, ConditionValueKind value,
            clang::SourceLocation) override {
    if (value != CVK_NotEvaluated)
      checkDirectiveLiterals(directive);
  }
  /// The literals of a #pragma's arguments, as written.
  void PragmaDirective(clang::SourceLocation loc, clang::PragmaIntroducerKind introducer) override {
    if (introducer == clang::PIK_HashPragma)
      checkDirectiveLiterals(loc);
  }

  void SourceRangeSkipped(clang::SourceRange range, clang::SourceLocation) override {
    clang::SourceLocation begin = range.getBegin(), end = range.getEnd();
    if (!begin.isFileID() || !end.isFileID())
      return;
    scanUpTo(begin);
    std::pair<clang::FileID, unsigned> e = sm_.getDecomposedLoc(end);
    if (FileScan *scan = scanOf(e.first))
      scan->position = std::max<size_t>(scan->position, e.second);
  }

  void LexedFileChanged(clang::FileID, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID prevFID, clang::SourceLocation) override {
    if (reason == LexedFileChangeReason::ExitFile && prevFID.isValid())
      scanToEnd(prevFID);
  }

  void EndOfMainFile() override {
    finishStringRun();
    scanToEnd(sm_.getMainFileID());
  }

private:
  UniversalLocation at(clang::SourceLocation loc) const { return UniversalLocation(loc, &sm_); }

  static bool isLiteral(clang::tok::TokenKind kind) {
    return kind == clang::tok::numeric_constant || clang::tok::isStringLiteral(kind) ||
           kind == clang::tok::char_constant || kind == clang::tok::wide_char_constant ||
           kind == clang::tok::utf8_char_constant || kind == clang::tok::utf16_char_constant ||
           kind == clang::tok::utf32_char_constant;
  }

  /// The suffix, escape and character checks of a literal token spelt at `spelling`, once
  /// per spelling.
  void checkLiteral(const clang::Token &token, clang::SourceLocation spelling) {
    if (!checkedLiterals_.insert(spelling.getRawEncoding()).second)
      return;
    llvm::StringRef text = originalSpelling(spelling, token);
    if (text.empty())
      return;
    auto report = [&](const LiteralFinding &f) {
      LintDiagBuilder b = at(spelling.getLocWithOffset(int(f.offset))).report(f.diagID);
      if (!f.first.empty() || f.diagID == diag::non_standard_literal_suffix)
        b << f.first;
      if (!f.second.empty())
        b << f.second;
    };
    if (token.is(clang::tok::numeric_constant)) {
      checkNumericSuffix(text, lang_.MicrosoftExt, report);
      return;
    }
    if (clang::tok::isStringLiteral(token.getKind()))
      checkUnusualCharacters(text, spelling);
    checkEscapes(text, report);
  }

  /// The literals of the directive whose name or '#' is at `begin` (up to the end of its
  /// line), read from the original text: the preprocessor hands these tokens to no one.
  void checkDirectiveLiterals(clang::SourceLocation begin) {
    if (begin.isInvalid() || !begin.isFileID())
      return;
    std::pair<clang::FileID, unsigned> d = sm_.getDecomposedLoc(begin);
    FileScan *scan = scanOf(d.first);
    if (!scan || d.second >= scan->text.size())
      return;
    llvm::StringRef text = scan->text;
    clang::Lexer lexer(sm_.getLocForStartOfFile(d.first), lang_, text.begin(), text.begin() + d.second,
                       text.end());
    lexer.setParsingPreprocessorDirective(true);
    clang::Token token;
    for (;;) {
      lexer.LexFromRawLexer(token);
      if (token.isOneOf(clang::tok::eod, clang::tok::eof))
        break;
      if (!isLiteral(token.getKind()))
        continue;
      scanUpTo(token.getLocation());
      checkLiteral(token, token.getLocation());
    }
  }

  /// The literal as the file has it (the served text may have rewritten it).
  llvm::StringRef originalSpelling(clang::SourceLocation spelling, const clang::Token &token) {
    std::pair<clang::FileID, unsigned> d = sm_.getDecomposedLoc(spelling);
    FileScan *scan = scanOf(d.first);
    if (!scan || d.second >= scan->text.size())
      return {};
    llvm::StringRef rest = scan->text.substr(d.second);
    if (token.is(clang::tok::numeric_constant)) {
      // A preprocessing number: digits, letters, '.', digit separators, exponent signs.
      size_t k = 1;
      while (k < rest.size() && (clang::isAsciiIdentifierContinue(rest[k]) || rest[k] == '.' || rest[k] == '\'' ||
                                 ((rest[k] == '+' || rest[k] == '-') && std::strchr("eEpP", rest[k - 1]))))
        ++k;
      return rest.take_front(k);
    }
    return rest.take_front(std::min<size_t>(token.getLength(), rest.size()));
  }

  /// 972 for each byte outside the usual characters of a string literal (raw strings
  /// are not examined).
  void checkUnusualCharacters(llvm::StringRef text, clang::SourceLocation spelling) {
    size_t open = text.find('"');
    if (open == llvm::StringRef::npos || (open > 0 && text[open - 1] == 'R'))
      return;
    size_t close = text.rfind('"');
    for (size_t i = open + 1; i < close; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      bool usual = c == 0x09 || c == 0x0C || (c >= 0x20 && c <= 0x5F) || (c >= 0x61 && c <= 0x7E);
      if (usual)
        continue;
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%x", unsigned(c));
      at(spelling.getLocWithOffset(int(i))).report(diag::unusual_char_in_literal) << 1 << hex;
    }
  }

  /// 707 for each narrow literal of a concatenation whose result is wide or Unicode.
  void finishStringRun() {
    if (stringRun_.size() < 2) {
      stringRun_.clear();
      return;
    }
    clang::tok::TokenKind result = clang::tok::string_literal;
    for (const auto &[loc, kind] : stringRun_) {
      if (kind == clang::tok::string_literal)
        continue;
      if (result != clang::tok::string_literal && result != kind) {
        stringRun_.clear();
        return; // the front end's unsupported concatenation
      }
      result = kind;
    }
    if (result != clang::tok::string_literal)
      for (const auto &[loc, kind] : stringRun_)
        if (kind == clang::tok::string_literal)
          at(loc).report(diag::narrow_wide_unicode_string_concat) << (result == clang::tok::wide_string_literal ? 0 : 1);
    stringRun_.clear();
  }

  FileScan *scanOf(clang::FileID fid) {
    auto it = scans_.find(fid);
    if (it != scans_.end())
      return &it->second;
    bool invalid = false;
    llvm::StringRef buffer = sm_.getBufferData(fid, &invalid);
    if (invalid)
      return nullptr;
    const clang::SrcMgr::SLocEntry &entry = sm_.getSLocEntry(fid, &invalid);
    if (invalid || !entry.isFile() || sm_.isInSystemHeader(sm_.getLocForStartOfFile(fid)))
      buffer = {}; // nothing to scan
    FileScan &scan = scans_[fid];
    scan.text = buffer.empty() ? buffer : originalSourceText(buffer);
    if (fid == pp_.getPredefinesFileID())
      scan.text = {};
    return &scan;
  }

  void scanUpTo(clang::SourceLocation loc) {
    std::pair<clang::FileID, unsigned> d = sm_.getDecomposedLoc(loc);
    if (FileScan *scan = scanOf(d.first))
      scan->position = scan->position < d.second ? rescan(d.first, *scan, d.second) : scan->position;
  }

  void scanToEnd(clang::FileID fid) {
    if (FileScan *scan = scanOf(fid))
      if (scan->position < scan->text.size())
        scan->position = rescan(fid, *scan, scan->text.size());
  }

  /// Scans from the scan's position up to `limit` (further when a comment or literal
  /// begun before `limit` runs past it); returns where it stopped.
  size_t rescan(clang::FileID fid, FileScan &scan, size_t limit) {
    TextReader r{scan.text, lang_.Trigraphs};
    llvm::StringRef t = scan.text;
    const size_t n = t.size();
    clang::SourceLocation start = sm_.getLocForStartOfFile(fid);
    auto loc = [&](size_t offset) { return start.getLocWithOffset(int(offset)); };
    // "??" not followed by a trigraph character, outside comments.
    auto invalidTrigraph = [&](size_t k) {
      if (r.at(k + 1) != '?')
        return;
      if (!isTrigraphCharacter(r.at(k + 2)) && r.at(k + 2) != '?')
        at(loc(k)).report(diag::invalid_trigraph_sequence) << std::string(1, r.at(k + 2));
      else if (r.at(k + 2) == '?' && isTrigraphCharacter(r.at(k + 3)))
        at(loc(k)).report(diag::invalid_trigraph_sequence) << "?";
    };
    const bool cplusplus = lang_.CPlusPlus;
    const bool nested = currentContext().isOn(Flag::nc);
    size_t i = scan.position;
    if (i >= n)
      return std::max(i, limit);
    bool lineStart = i == 0 || t[i - 1] == '\n';
    size_t defineEnd = 0; // the end of the #define line being scanned
    while (i < limit && i < n) {
      const char c = t[i];
      switch (kCharClasses[uint8_t(c)]) {
      case Blank:
        ++i;
        continue;
      case Newline:
        lineStart = true;
        ++i;
        continue;
      case Other:
        lineStart = false;
        ++i;
        continue;
      case Word:
        lineStart = false;
        i = wordEnd(r, i, cplusplus);
        continue;
      case Special:
        break;
      }
      const bool first = lineStart;
      lineStart = false;
      if (c == '\\') {
        if (size_t splice = r.spliceAfter(i + 1)) {
          // A splice that makes the first token of a line, outside directives; the splice
          // is read through, elsewhere and also when blanks stand before its newline.
          if (first && splice == r.newlineSize(i + 1) &&
              !(i >= 2 && t[i - 1] == '\n' && t[i - 2] == '\\')) {
            at(loc(i)).report(diag::backslash_newline) << "\\";
            lineStart = true;
          } else {
            lineStart = first;
          }
          i += 1 + splice;
          continue;
        }
        if (i < defineEnd && !r.beginsUniversalCharacterName(i))
          at(loc(i)).report(diag::questionable_backslash);
        ++i;
        continue;
      }
      if (first && c == '#') {
        size_t w = i + 1;
        while (w < n && (t[w] == ' ' || t[w] == '\t'))
          ++w;
        if (t.substr(w).starts_with("define"))
          defineEnd = logicalLineEnd(t, i);
      }
      if (c == '/') {
        TextReader::Char second = r.decode(i + 1);
        if (second.c == '/') {
          at(loc(i)).report(diag::line_comment_encountered);
          i = lineComment(r, second.next, loc);
          lineStart = true;
          continue;
        }
        if (second.c == '*') {
          if (i < defineEnd && t.substr(second.next).starts_with("lint") &&
              std::strchr(" \t\v\f\r\n", r.at(second.next + 4)) && r.at(second.next + 4)) {
            // A lint comment of a #define belongs to the macro: nothing is reported for it.
            i = blockComment(r, second.next, false, loc, false);
            continue;
          }
          if (cplusplus)
            at(loc(i)).report(diag::block_comment);
          i = blockComment(r, second.next, nested, loc, true);
          continue;
        }
        ++i;
        continue;
      }
      if (c == '*') {
        if (r.at(i + 1) == '/')
          at(loc(i)).report(diag::apparent_end_of_comment_ignored);
        ++i;
        continue;
      }
      if (c == '"' || c == '\'') {
        // A literal (its prefix was scanned as a word): "??" inside it is examined too.
        size_t k = i + 1;
        while (k < n) {
          while (k < n && !kLiteralStops[uint8_t(t[k])])
            ++k;
          if (k >= n || t[k] == c || t[k] == '\n' || t[k] == '\r')
            break;
          if (t[k] == '\\') {
            size_t splice = r.spliceAfter(k + 1);
            k += splice ? 1 + splice : 2;
            continue;
          }
          if (t[k] == '?')
            invalidTrigraph(k);
          ++k;
        }
        i = k < n && t[k] == c ? k + 1 : k;
        continue;
      }
      if (c == '?') {
        invalidTrigraph(i);
        ++i;
        continue;
      }
      if (c == '<' || c == ':' || c == '%') {
        TextReader::Char next = r.decode(i + 1);
        const char d = next.c;
        if ((c == '<' && (d == '<' || d == '=')) || (c == ':' && d == ':') || (c == '%' && d == '=')) {
          i = next.next;
          continue;
        }
        const char *digraph = nullptr;
        size_t end = next.next;
        if (c == '<' && d == ':') {
          TextReader::Char third = r.decode(next.next);
          if (!(lang_.CPlusPlus11 && third.c == ':' && r.decode(third.next).c != ':' &&
                r.decode(third.next).c != '>'))
            digraph = "<:";
        } else if (c == '<' && d == '%') {
          digraph = "<%";
        } else if (c == ':' && d == '>') {
          digraph = ":>";
        } else if (c == '%' && d == '>') {
          digraph = "%>";
        } else if (c == '%' && d == ':') {
          TextReader::Char third = r.decode(next.next);
          TextReader::Char fourth = r.decode(third.next);
          if (third.c == '%' && fourth.c == ':')
            digraph = "%:%:", end = fourth.next;
          else if (!(third.c == '@' && lang_.MicrosoftExt))
            digraph = "%:";
        }
        if (digraph) {
          at(loc(i)).report(diag::possible_digraph) << digraph;
          i = end;
          continue;
        }
      }
      ++i;
    }
    return std::max(i, limit);
  }

  /// The end of a word: an identifier, a keyword or a preprocessing number (digit
  /// separators and exponent signs included); a raw string literal after its prefix.
  static size_t wordEnd(const TextReader &r, size_t i, bool cplusplus) {
    llvm::StringRef t = r.text;
    const size_t n = t.size();
    const bool number = clang::isDigit(t[i]);
    size_t k = i + 1;
    for (;;) {
      while (k < n && kCharClasses[uint8_t(t[k])] == Word)
        ++k;
      if (k >= n)
        return k;
      const char d = t[k];
      if (d == '.' || (number && d == '\'' && clang::isAsciiIdentifierContinue(r.at(k + 1))) ||
          (number && (d == '+' || d == '-') && std::strchr("eEpP", t[k - 1]))) {
        ++k;
        continue;
      }
      if (d == '\\') {
        if (size_t splice = r.spliceAfter(k + 1)) {
          k += 1 + splice;
          continue;
        }
      }
      break;
    }
    if (cplusplus && !number && t[k] == '"' && t[k - 1] == 'R' && isRawPrefix(t.slice(i, k))) {
      // A raw string: nothing inside it is examined.
      size_t paren = t.find('(', k + 1);
      if (paren != llvm::StringRef::npos) {
        std::string closer = ")" + t.slice(k + 1, paren).str() + "\"";
        size_t close = t.find(closer, paren);
        return close == llvm::StringRef::npos ? n : close + closer.size();
      }
    }
    return k;
  }

  static bool isRawPrefix(llvm::StringRef word) {
    return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
  }

  /// The text of a "//" comment that starts at `k` (after its opener): trigraphs (9060
  /// at the first '?') and comment openers (9066). Returns the offset of the newline that
  /// ends it; a line ending in a splice goes on.
  template <class Loc> size_t lineComment(const TextReader &r, size_t k, const Loc &loc) {
    llvm::StringRef t = r.text;
    const size_t n = t.size();
    size_t end = k;
    for (;;) {
      const void *nl = end < n ? std::memchr(t.data() + end, '\n', n - end) : nullptr;
      end = nl ? size_t(static_cast<const char *>(nl) - t.data()) : n;
      if (end >= n || !r.endsInSplice(end))
        break;
      ++end;
    }
    MarkScanner marks(t, k, end);
    for (size_t m; (m = marks.next()) < end;) {
      if (t[m] == '?') {
        if (r.at(m + 1) == '?' && isTrigraphCharacter(r.at(m + 2)))
          at(loc(m)).report(diag::trigraph_in_comment);
      } else if (r.at(m + 1) == '*') {
        at(loc(m)).report(diag::c_comment_in_cplusplus_comment);
      }
    }
    return end;
  }

  /// The text of a block comment, starting at `k`: trigraphs (9060 at the second '?'),
  /// "//" (9059) and "://" (9259) when `report`; inner openers open a level when `nested`.
  /// Returns the offset after its "*/" (the text's size when it runs to the end).
  template <class Loc> size_t blockComment(const TextReader &r, size_t k, bool nested, const Loc &loc, bool report) {
    llvm::StringRef t = r.text;
    const size_t n = t.size();
    unsigned depth = 0;
    MarkScanner marks(t, k, n);
    for (size_t m; (m = marks.next()) < n;) {
      if (t[m] == '?') {
        if (report && r.at(m + 1) == '?' && isTrigraphCharacter(r.at(m + 2)))
          at(loc(m + 1)).report(diag::trigraph_in_comment);
        continue;
      }
      // A '/' right after a '*' (or after a '*' and line splices) ends the comment, or a level.
      if (m > k && r.starBefore(m, k) != llvm::StringRef::npos) {
        if (!nested || depth == 0)
          return m + 1;
        --depth;
        continue;
      }
      if (report && m > k && r.at(m + 1) == '/') {
        if (t[m - 1] == ':')
          at(loc(m - 1)).report(diag::url_in_c_comment);
        else
          at(loc(m)).report(diag::cplusplus_comment_in_c_comment);
      }
      if (nested && m > k && r.at(m + 1) == '*' && r.at(m + 2) != '/') {
        ++depth;
        marks.skipTo(m + 2);
      }
    }
    return n;
  }

  clang::Preprocessor &pp_;
  clang::SourceManager &sm_;
  const clang::LangOptions &lang_;
  llvm::DenseMap<clang::FileID, FileScan> scans_;
  llvm::DenseSet<unsigned> checkedLiterals_;
  llvm::SmallVector<std::pair<clang::SourceLocation, clang::tok::TokenKind>, 4> stringRun_;
};

} // namespace

void installLexicalChecks(clang::CompilerInstance &ci) {
  auto checks = std::make_unique<LexicalChecks>(ci);
  LexicalChecks *watcher = checks.get();
  ci.getPreprocessor().addPPCallbacks(std::move(checks));
  addTokenWatcher(ci.getPreprocessor(), [watcher](const clang::Token &token) { watcher->onToken(token); });
}

} // namespace tarvex
