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
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"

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

/// The "*/" that closes the comment opened at `i` when comments nest (npos when none).
size_t nestedClose(llvm::StringRef t, size_t i) {
  unsigned depth = 0;
  for (size_t k = i + 3; k + 1 < t.size() + 1 && k < t.size(); ++k) {
    if (t[k] == '/' && t[k - 1] == '*') {
      if (depth == 0)
        return k - 1;
      --depth;
    } else if (t[k] == '/' && k + 1 < t.size() && t[k + 1] == '*' && (k + 2 >= t.size() || t[k + 2] != '/')) {
      ++depth;
      ++k;
    }
  }
  return llvm::StringRef::npos;
}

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
    if (token.isNot(clang::tok::numeric_constant) && token.isNot(clang::tok::char_constant) &&
        token.isNot(clang::tok::wide_char_constant) && token.isNot(clang::tok::utf8_char_constant) &&
        token.isNot(clang::tok::utf16_char_constant) && token.isNot(clang::tok::utf32_char_constant) &&
        !stringToken)
      return;
    clang::SourceLocation spelling = sm_.getSpellingLoc(loc);
    if (stringToken)
      stringRun_.push_back({spelling, token.getKind()});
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
    if (stringToken)
      checkUnusualCharacters(text, spelling);
    checkEscapes(text, report);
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
    llvm::StringRef t = scan.text;
    const size_t n = t.size();
    clang::SourceLocation start = sm_.getLocForStartOfFile(fid);
    auto loc = [&](size_t offset) { return start.getLocWithOffset(int(offset)); };
    auto charAt = [&](size_t k) { return k < n ? t[k] : '\0'; };
    auto trigraphIn = [&](size_t k, size_t stop) {
      // "??" and a third character: the offset of a trigraph's first '?', or npos.
      return k + 2 < stop && t[k] == '?' && t[k + 1] == '?' && isTrigraphCharacter(t[k + 2]);
    };
    // "??" not followed by a trigraph character, outside comments.
    auto invalidTrigraph = [&](size_t k) {
      if (charAt(k) == '?' && charAt(k + 1) == '?' && !isTrigraphCharacter(charAt(k + 2)) && charAt(k + 2) != '?')
        at(loc(k)).report(diag::invalid_trigraph_sequence) << std::string(1, charAt(k + 2));
      else if (charAt(k) == '?' && charAt(k + 1) == '?' && charAt(k + 2) == '?' && isTrigraphCharacter(charAt(k + 3)))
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
      char c = t[i];
      if (c == '\n') {
        lineStart = true;
        ++i;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r') {
        ++i;
        continue;
      }
      const bool first = lineStart;
      lineStart = false;
      if (first && c == '#') {
        size_t w = i + 1;
        while (w < n && (t[w] == ' ' || t[w] == '\t'))
          ++w;
        if (t.substr(w).starts_with("define"))
          defineEnd = logicalLineEnd(t, i);
      }
      if (c == '\\' && first && (charAt(i + 1) == '\n' || charAt(i + 1) == '\r') &&
          !(i >= 2 && t[i - 1] == '\n' && t[i - 2] == '\\')) {
        at(loc(i)).report(diag::backslash_newline) << "\\";
        i += 2;
        lineStart = true;
        continue;
      }
      if (c == '/' && charAt(i + 1) == '/') {
        at(loc(i)).report(diag::line_comment_encountered);
        size_t k = i + 2;
        for (; k < n && t[k] != '\n'; ++k) {
          if (trigraphIn(k, n))
            at(loc(k)).report(diag::trigraph_in_comment);
          else if (t[k] == '/' && charAt(k + 1) == '*')
            at(loc(k)).report(diag::c_comment_in_cplusplus_comment);
        }
        i = k;
        continue;
      }
      if (c == '/' && charAt(i + 1) == '*' && i < defineEnd && t.substr(i + 2).starts_with("lint") &&
          std::strchr(" \t\v\f\r\n", charAt(i + 6)) && charAt(i + 6)) {
        // A lint comment of a #define belongs to the macro: nothing is reported for it.
        size_t close = t.find("*/", i + 2);
        i = close == llvm::StringRef::npos ? n : close + 2;
        continue;
      }
      if (c == '/' && charAt(i + 1) == '*') {
        if (cplusplus)
          at(loc(i)).report(diag::block_comment);
        size_t close = nested ? nestedClose(t, i) : t.find("*/", i + 2);
        size_t stop = close == llvm::StringRef::npos ? n : close;
        for (size_t k = i + 2; k < stop; ++k) {
          if (trigraphIn(k, stop + 2))
            at(loc(k + 1)).report(diag::trigraph_in_comment);
          if (t[k] == '/' && k > i + 2 && charAt(k + 1) == '/') {
            if (t[k - 1] == ':')
              at(loc(k - 1)).report(diag::url_in_c_comment);
            else
              at(loc(k)).report(diag::cplusplus_comment_in_c_comment);
          }
        }
        i = close == llvm::StringRef::npos ? n : close + 2;
        continue;
      }
      if (c == '*' && charAt(i + 1) == '/') {
        at(loc(i)).report(diag::apparent_end_of_comment_ignored);
        ++i;
        continue;
      }
      if (c == '"' || c == '\'') {
        // A literal (its prefix was scanned as a word): "??" inside it is examined too.
        size_t k = i + 1;
        for (; k < n && t[k] != c && t[k] != '\n'; ++k) {
          if (t[k] == '\\') {
            ++k;
            continue;
          }
          if (t[k] == '?')
            invalidTrigraph(k);
        }
        i = k < n && t[k] == c ? k + 1 : k;
        continue;
      }
      if (c == 'R' && charAt(i + 1) == '"' && cplusplus) {
        // A raw string: nothing inside it is examined.
        size_t paren = t.find('(', i + 2);
        if (paren != llvm::StringRef::npos) {
          std::string closer = ")" + t.slice(i + 2, paren).str() + "\"";
          size_t close = t.find(closer, paren);
          i = close == llvm::StringRef::npos ? n : close + closer.size();
          continue;
        }
      }
      if (clang::isAsciiIdentifierContinue(c)) {
        size_t k = i + 1;
        while (k < n && (clang::isAsciiIdentifierContinue(t[k]) || t[k] == '.' ||
                         (t[k] == '\'' && clang::isDigit(c) && clang::isAsciiIdentifierContinue(charAt(k + 1))) ||
                         ((t[k] == '+' || t[k] == '-') && clang::isDigit(c) && std::strchr("eEpP", t[k - 1]))))
          ++k;
        i = k;
        continue;
      }
      if (c == '?') {
        invalidTrigraph(i);
        ++i;
        continue;
      }
      if (c == '<' || c == ':' || c == '%') {
        char d = charAt(i + 1);
        if ((c == '<' && (d == '<' || d == '=')) || (c == ':' && d == ':') || (c == '%' && d == '=')) {
          i += 2;
          continue;
        }
        const char *digraph = nullptr;
        size_t length = 2;
        if (c == '<' && d == ':') {
          if (!(lang_.CPlusPlus11 && charAt(i + 2) == ':' && charAt(i + 3) != ':' && charAt(i + 3) != '>'))
            digraph = "<:";
        } else if (c == '<' && d == '%') {
          digraph = "<%";
        } else if (c == ':' && d == '>') {
          digraph = ":>";
        } else if (c == '%' && d == '>') {
          digraph = "%>";
        } else if (c == '%' && d == ':') {
          if (charAt(i + 2) == '%' && charAt(i + 3) == ':')
            digraph = "%:%:", length = 4;
          else if (!(charAt(i + 2) == '@' && lang_.MicrosoftExt))
            digraph = "%:";
        }
        if (digraph) {
          at(loc(i)).report(diag::possible_digraph) << digraph;
          i += length;
          continue;
        }
      }
      ++i;
    }
    return std::max(i, limit);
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
