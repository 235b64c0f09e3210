#include "pp/LexicalChecks.h"

#include "contexts/LintCommentHandler.h"
#include "contexts/LintContextManager.h"
#include "contexts/QuietUnits.h"
#include "core/CommentText.h"
#include "core/ServedSources.h"
#include "core/UniversalLocation.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "pp/CallbackFanOut.h"
#include "pp/PlainText.h"
#include "pp/SkippedBlockReports.h"
#include "pp/TokenWatchers.h"

#include "clang/Basic/CharInfo.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/BitVector.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"

#include <array>
#include <cstring>

namespace tarvex {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

/// The length of the line splice that begins with the backslash at `k` of `text`, 0 when
/// the backslash begins none. Out of line: most places hold no backslash.
[[gnu::noinline]] size_t spliceFromBackslash(llvm::StringRef text, size_t k) {
  size_t j = k + 1;
  while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
    ++j;
  if (j < text.size() && text[j] == '\r')
    return j + 1 < text.size() && text[j + 1] == '\n' ? j + 2 - k : j + 1 - k;
  return j < text.size() && text[j] == '\n' ? j + 1 - k : 0;
}

/// The length of the line splice at `k` of `text` (a backslash, blanks and a line end), 0
/// when there is none.
inline size_t spliceAt(llvm::StringRef text, size_t k) {
  return k < text.size() && text[k] == '\\' ? spliceFromBackslash(text, k) : 0;
}

} // namespace

void checkNumericSuffix(llvm::StringRef text, bool microsoft, llvm::function_ref<void(const LiteralFinding &)> report) {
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

void checkEscapes(llvm::StringRef text, llvm::function_ref<void(const LiteralFinding &)> report) {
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

/// The characters a literal's scan stops at.
constexpr std::array<bool, 256> kLiteralStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'\\', '?', '"', '\'', '\n', '\r'})
    stops[c] = true;
  return stops;
}();

/// The re-scan of one file's original text, resumed where it stopped.
struct FileScan {
  llvm::StringRef text;
  /// The text as the front end lexes it (served), whose characters a token points to.
  llvm::StringRef served;
  size_t position = 0;
  /// The location of the file's first character.
  clang::SourceLocation start;
  /// Where the last scan stopped, and whether the next token there is still its line's
  /// first (after a comment that begins a line): a scan resumed elsewhere starts afresh.
  size_t stoppedAt = 0;
  bool stoppedAtLineStart = true;
  /// The end of the #define line last scanned.
  size_t defineEnd = 0;
  /// How far the scan was asked to go while none of its messages could be issued.
  size_t pending = 0;
  /// The offsets of the literals checked (spelt there), once each; empty till the first.
  llvm::BitVector checkedLiterals;
};

/// Whether a family of messages may be issued in a unit.
enum class Gate : uint8_t { Undecided, Quiet, Open };

/// What the checks see in a token of each kind, one table lookup a token: annotations
/// (the pragmas' tokens) have no text of their own, literals are checked, string literals
/// also join runs.
enum TokenClass : uint8_t { PlainToken, AnnotationToken, OtherLiteral, StringLiteral };
constexpr std::array<uint8_t, clang::tok::NUM_TOKENS> tokenClasses = [] {
  std::array<uint8_t, clang::tok::NUM_TOKENS> classes{};
#define ANNOTATION(X) classes[clang::tok::annot_##X] = AnnotationToken;
#include "clang/Basic/TokenKinds.def"
  for (auto k : {clang::tok::string_literal, clang::tok::wide_string_literal, clang::tok::utf8_string_literal,
                 clang::tok::utf16_string_literal, clang::tok::utf32_string_literal})
    classes[k] = StringLiteral;
  for (auto k : {clang::tok::numeric_constant, clang::tok::char_constant, clang::tok::wide_char_constant,
                 clang::tok::utf8_char_constant, clang::tok::utf16_char_constant, clang::tok::utf32_char_constant})
    classes[k] = OtherLiteral;
  return classes;
}();
static_assert(tokenClasses[clang::tok::annot_pragma_pack] == AnnotationToken &&
              tokenClasses[clang::tok::utf8_string_literal] == StringLiteral &&
              tokenClasses[clang::tok::numeric_constant] == OtherLiteral &&
              tokenClasses[clang::tok::header_name] == PlainToken && tokenClasses[clang::tok::identifier] == PlainToken);

class LexicalChecks : public clang::PPCallbacks {
public:
  explicit LexicalChecks(clang::CompilerInstance &ci)
      : pp_(ci.getPreprocessor()), sm_(ci.getSourceManager()), lang_(ci.getLangOpts()), commentScan_(*this) {}

  clang::CommentHandler *commentScan() { return &commentScan_; }

  void onToken(const clang::Token &token) {
    clang::SourceLocation loc = token.getLocation();
    const uint8_t tokenClass = tokenClasses[token.getKind()];
    // Through the token's own text, so that what it holds is reported before what the
    // front end reports after lexing it.
    if (loc.isFileID()) {
      const clang::SourceLocation end =
          tokenClass == AnnotationToken ? loc : loc.getLocWithOffset(int(token.getLength()));
      // Mostly the open scan has passed the token's end already.
      if (scanGate_ == Gate::Open ? !scannedPast(end) && !passInLastFile(end)
                                  : scanGate_ == Gate::Undecided || !notePending(end))
        scanUpToElsewhere(end);
    }
    // Most tokens are neither literals nor the end of a run of string literals. The class is
    // read again rather than kept across the scan's calls.
    if (const uint8_t again = tokenClasses[token.getKind()]; again >= OtherLiteral || !stringRun_.empty())
      literalOrRunEnd(token, again);
  }

  /// A literal token, or the token after a run of string literals: out of line, so that
  /// the path every other token takes stays short.
  [[gnu::noinline]] void literalOrRunEnd(const clang::Token &token, uint8_t tokenClass) {
    const bool stringToken = tokenClass == StringLiteral;
    if (!stringToken && !stringRun_.empty())
      finishStringRun();
    if (tokenClass < OtherLiteral)
      return;
    // While the literal checks are quiet only a string literal needs its spelling, for
    // its run; the spelling of a token from a macro is a walk through the expansions.
    const bool check = !literalsQuiet();
    if (!stringToken && !check)
      return;
    clang::SourceLocation spelling = literalSpelling(token);
    if (stringToken)
      stringRun_.push_back({spelling, token.getKind()});
    if (check)
      checkLiteral(token, spelling);
  }

  /// The literals of an #if or #elif condition, as written.
  void If(clang::SourceLocation directive, clang::SourceRange, ConditionValueKind value) override {
    checkDirectiveLiterals(directive);
    skipping_ = value != CVK_True;
  }
  void Elif(clang::SourceLocation directive, clang::SourceRange, ConditionValueKind value,
            clang::SourceLocation) override {
    if (value != CVK_NotEvaluated)
      checkDirectiveLiterals(directive);
    skipping_ = value != CVK_True;
  }

  // Whether the front end skips a conditional's text, from the directives it reads: it
  // reads some at the end of a skipped block (the comments on their lines included)
  // before it tells where the block ends, and the scan must not run through the block
  // then.
  void Ifdef(clang::SourceLocation, const clang::Token &, const clang::MacroDefinition &md) override {
    skipping_ = !md;
  }
  void Ifndef(clang::SourceLocation, const clang::Token &, const clang::MacroDefinition &md) override {
    skipping_ = bool(md);
  }
  void Elifdef(clang::SourceLocation, const clang::Token &, const clang::MacroDefinition &md) override {
    skipping_ = !md;
  }
  void Elifdef(clang::SourceLocation, clang::SourceRange, clang::SourceLocation) override { skipping_ = true; }
  void Elifndef(clang::SourceLocation, const clang::Token &, const clang::MacroDefinition &md) override {
    skipping_ = bool(md);
  }
  void Elifndef(clang::SourceLocation, clang::SourceRange, clang::SourceLocation) override { skipping_ = true; }
  /// After a branch taken the #else begins a skipped block; inside one it ends it.
  void Else(clang::SourceLocation, clang::SourceLocation) override { skipping_ = !skipping_; }
  void Endif(clang::SourceLocation, clang::SourceLocation) override { skipping_ = false; }
  /// The literals of a #pragma's arguments, as written.
  void PragmaDirective(clang::SourceLocation loc, clang::PragmaIntroducerKind introducer) override {
    if (introducer == clang::PIK_HashPragma)
      checkDirectiveLiterals(loc);
  }

  void SourceRangeSkipped(clang::SourceRange range, clang::SourceLocation) override {
    skipping_ = false;
    clang::SourceLocation begin = range.getBegin(), end = range.getEnd();
    if (!begin.isFileID() || !end.isFileID())
      return;
    scanUpTo(begin);
    std::pair<clang::FileID, unsigned> e = sm_.getDecomposedLoc(end);
    if (FileScan *scan = scanOf(e.first)) {
      scan->position = std::max<size_t>(scan->position, e.second);
      // The comments the front end read on the directive lines in the block (its own
      // lexer was not in raw mode there) are scanned on their own.
      // Their messages come in the order of the text, among those of the directives.
      for (clang::SourceRange comment : commentsWhileSkipping_) {
        std::pair<clang::FileID, unsigned> b = sm_.getDecomposedLoc(comment.getBegin());
        if (b.first != e.first || b.second >= scan->position)
          continue;
        holdSkippedBlockReport(pp_, comment.getBegin(),
                               [this, file = b.first, begin = b.second, end = sm_.getFileOffset(comment.getEnd())] {
                                 FileScan *held = scanOf(file);
                                 if (!held)
                                   return;
                                 const size_t resume = held->position;
                                 held->position = begin;
                                 rescan(*held, end);
                                 held->position = resume;
                               });
      }
    }
    commentsWhileSkipping_.clear();
  }

  void LexedFileChanged(clang::FileID fid, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID prevFID, clang::SourceLocation) override {
    if (reason == LexedFileChangeReason::EnterFile)
      noteTextEntered(fid);
    if (reason == LexedFileChangeReason::ExitFile && prevFID.isValid())
      scanToEnd(prevFID);
  }

  void EndOfMainFile() override {
    finishStringRun();
    scanToEnd(sm_.getMainFileID());
  }

private:
  UniversalLocation at(clang::SourceLocation loc) const { return UniversalLocation(loc, &sm_); }

  static bool isLiteral(clang::tok::TokenKind kind) { return tokenClasses[kind] >= OtherLiteral; }

  /// Where a literal token is spelt. One from a macro whose characters lie in the text of
  /// the last scan's file is spelt there, at their offset: no walk through the expansions
  /// is needed, unless another file the front end entered has the same text (a header
  /// included twice), where the token may be spelt as well.
  clang::SourceLocation literalSpelling(const clang::Token &token) const {
    const clang::SourceLocation loc = token.getLocation();
    const uintptr_t at = uintptr_t(token.getLiteralData()) - uintptr_t(lastServed_.data());
    if (loc.isMacroID() && at < lastServed_.size() && !lastServedShared_)
      return clang::SourceLocation::getFromRawEncoding(lastBase_ + unsigned(at));
    return sm_.getSpellingLoc(loc);
  }

  /// Notes the text of a file the front end enters, and whether another file entered
  /// before has the same.
  void noteTextEntered(clang::FileID fid) {
    bool invalid = false;
    const llvm::StringRef text = sm_.getBufferData(fid, &invalid);
    if (invalid)
      return;
    auto [entered, fresh] = textsEntered_.try_emplace(text.data(), fid);
    if (fresh || entered->second == fid)
      return;
    entered->second = clang::FileID(); // two files have it
    if (text.data() == lastServed_.data())
      lastServedShared_ = true;
  }

  /// The suffix, escape and character checks of a literal token spelt at `spelling`, once
  /// per spelling.
  void checkLiteral(const clang::Token &token, clang::SourceLocation spelling) {
    // Spellings outside the file of the last scan are looked up once each; that file's
    // are told by its bits alone.
    const unsigned rawSpelling = spelling.getRawEncoding();
    if (!inLastScan(rawSpelling) && !placesLookedUp_.insert(rawSpelling).second)
      return;
    const auto [scan, offset] = placeOf(spelling);
    if (!scan || offset >= scan->text.size())
      return;
    // One bit for each character of the file: the set does not grow with the literals.
    if (scan->checkedLiterals.empty())
      scan->checkedLiterals.resize(scan->text.size());
    if (scan->checkedLiterals.test(offset))
      return;
    scan->checkedLiterals.set(offset);
    llvm::StringRef raw = originalSpelling(*scan, offset, token);
    if (raw.empty())
      return;
    // The checks read the literal without its line splices; each finding is reported at
    // its character's own place.
    std::string joined;
    std::vector<unsigned> places;
    llvm::StringRef text = raw;
    if (raw.contains('\\')) {
      for (size_t k = 0; k < raw.size(); ++k) {
        if (size_t splice = spliceAt(raw, k)) {
          k += splice - 1;
          continue;
        }
        joined += raw[k];
        places.push_back(unsigned(k));
      }
      if (joined.size() != raw.size())
        text = joined;
      else
        places.clear();
    }
    auto place = [&](size_t offset) {
      return places.empty() ? unsigned(offset) : places[std::min(offset, places.size() - 1)];
    };
    auto report = [&](const LiteralFinding &f) {
      LintDiagBuilder b = at(spelling.getLocWithOffset(int(place(f.offset)))).report(f.diagID);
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
      checkUnusualCharacters(text, [&](size_t i) { return spelling.getLocWithOffset(int(place(i))); });
    checkEscapes(text, report);
  }

  /// The literals of the directive whose name or '#' is at `begin` (up to the end of its
  /// line), read from the original text: the preprocessor hands these tokens to no one.
  void checkDirectiveLiterals(clang::SourceLocation begin) {
    // With both kinds of check quiet the directive is not lexed again: the scan would only
    // note how far it was asked to go, which the tokens and comments after the line take
    // it past before any lint comment lets its messages out.
    if (begin.isInvalid() || !begin.isFileID() || (quiet() && literalsQuiet()))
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

  /// The scan of the file that holds `spelling` (null when its file has none) and the
  /// offset there.
  std::pair<FileScan *, size_t> placeOf(clang::SourceLocation spelling) {
    // Mostly the token just scanned up to: the file of the last scan holds it.
    const unsigned raw = spelling.getRawEncoding();
    if (inLastScan(raw))
      return {lastScan_, raw - lastBase_};
    std::pair<clang::FileID, unsigned> d = sm_.getDecomposedLoc(spelling);
    return {scanOf(d.first), d.second};
  }

  /// The literal at `offset` of the scanned file as the file has it (the served text may
  /// have rewritten it).
  llvm::StringRef originalSpelling(const FileScan &scan, size_t offset, const clang::Token &token) {
    llvm::StringRef rest = scan.text.substr(offset);
    if (token.is(clang::tok::numeric_constant)) {
      // A preprocessing number: digits, letters, '.', digit separators, exponent signs,
      // and the line splices between them.
      size_t k = 1;
      for (;;) {
        size_t splice = spliceAt(rest, k);
        if (splice && k + splice < rest.size() &&
            (clang::isAsciiIdentifierContinue(rest[k + splice]) || rest[k + splice] == '.')) {
          k += splice;
          continue;
        }
        if (k < rest.size() && (clang::isAsciiIdentifierContinue(rest[k]) || rest[k] == '.' || rest[k] == '\'' ||
                                ((rest[k] == '+' || rest[k] == '-') && std::strchr("eEpP", rest[k - 1])))) {
          ++k;
          continue;
        }
        break;
      }
      return rest.take_front(k);
    }
    return rest.take_front(std::min<size_t>(token.getLength(), rest.size()));
  }

  /// 972 for each byte outside the usual characters of a string literal (raw strings
  /// are not examined).
  void checkUnusualCharacters(llvm::StringRef text,
                              llvm::function_ref<clang::SourceLocation(size_t)> locationOf) {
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
      at(locationOf(i)).report(diag::unusual_char_in_literal) << 1 << hex;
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
      return it->second.get();
    bool invalid = false;
    llvm::StringRef buffer = sm_.getBufferData(fid, &invalid);
    if (invalid)
      return nullptr;
    const llvm::StringRef served = buffer;
    const clang::SrcMgr::SLocEntry &entry = sm_.getSLocEntry(fid, &invalid);
    if (invalid || !entry.isFile() || sm_.isInSystemHeader(sm_.getLocForStartOfFile(fid)))
      buffer = {}; // nothing to scan
    std::unique_ptr<FileScan> &slot = scans_[fid];
    slot = std::make_unique<FileScan>();
    FileScan &scan = *slot;
    scan.start = sm_.getLocForStartOfFile(fid);
    scan.served = served;
    scan.text = buffer.empty() ? buffer : originalSourceText(buffer);
    if (fid == pp_.getPredefinesFileID())
      scan.text = {};
    return &scan;
  }

  /// Scans up to a location in a file. Tokens come mostly from the file of the one
  /// before: its range of locations is kept, so that no lookup is needed then.
  [[gnu::noinline]] void scanUpTo(clang::SourceLocation loc) {
    if (!scanInLastFile(loc))
      scanUpToElsewhere(loc);
  }
  /// scanUpTo for most tokens, in line: the scan's messages may be issued and the location
  /// is in the file of the last scan. False, having done nothing, otherwise.
  bool scanInLastFile(clang::SourceLocation loc) {
    const unsigned raw = loc.getRawEncoding();
    if (scanGate_ != Gate::Open || skipping_ || !inLastScan(raw))
      return false;
    const size_t offset = raw - lastBase_;
    if (lastScan_->position < offset)
      lastScan_->position = rescan(*lastScan_, offset, /*ahead=*/true);
    return true;
  }
  /// scanInLastFile for a token's end, noting how far the scan has passed.
  bool passInLastFile(clang::SourceLocation loc) {
    if (!scanInLastFile(loc))
      return false;
    notePassed();
    return true;
  }
  /// Whether `loc` lies where the open scan of the last file has passed (see notePassed).
  bool scannedPast(clang::SourceLocation loc) const { return loc.getRawEncoding() - passedBase_ <= passedSpan_; }
  /// Takes the last file's locations up to its scan's position as passed: the scan, open,
  /// has nothing to do for them. It only goes on in a file, and stays open once open.
  void notePassed() {
    passedBase_ = lastBase_;
    passedSpan_ = unsigned(std::min<size_t>(lastScan_->position, lastEnd_ - 1));
  }
  /// scanUpTo for the other cases: a location in another file, a quiet or undecided scan,
  /// a skipped block.
  [[gnu::noinline]] void scanUpToElsewhere(clang::SourceLocation loc) {
    if (skipping_)
      return; // the scan goes on once the skipped block's end is known
    const unsigned raw = loc.getRawEncoding();
    if (!inLastScan(raw)) {
      std::pair<clang::FileID, unsigned> d = sm_.getDecomposedLoc(loc);
      FileScan *scan = scanOf(d.first);
      if (!scan)
        return;
      lastScan_ = scan;
      lastBase_ = scan->start.getRawEncoding();
      lastEnd_ = sm_.getFileIDSize(d.first) + 1;
      lastServed_ = scan->served;
      lastServedShared_ = isSharedText(lastServed_);
    }
    const size_t offset = raw - lastBase_;
    if (quiet()) {
      lastScan_->pending = std::max(lastScan_->pending, offset);
      return;
    }
    if (lastScan_->position < offset)
      lastScan_->position = rescan(*lastScan_, offset, /*ahead=*/true);
    notePassed();
  }

  void scanToEnd(clang::FileID fid) {
    if (FileScan *scan = scanOf(fid)) {
      if (quiet())
        scan->pending = scan->text.size();
      else if (scan->position < scan->text.size())
        scan->position = rescan(*scan, scan->text.size());
    }
  }

  /// What a quiet scan does with most tokens, in line: notes how far it was asked to go in
  /// the file of the last scan. False for a location elsewhere (scanUpTo finds its file).
  bool notePending(clang::SourceLocation loc) {
    const unsigned raw = loc.getRawEncoding();
    if (skipping_)
      return true;
    if (!inLastScan(raw))
      return false;
    lastScan_->pending = std::max<size_t>(lastScan_->pending, raw - lastBase_);
    return true;
  }

  /// Whether none of the text scan's messages can be issued in the unit: then the scan
  /// only notes how far it was asked to go.
  bool quiet() {
    if (scanGate_ == Gate::Undecided)
      scanGate_ = decideGate({diag::backslash_newline, diag::questionable_backslash, diag::line_comment_encountered,
                              diag::block_comment, diag::apparent_end_of_comment_ignored,
                              diag::invalid_trigraph_sequence, diag::possible_digraph, diag::trigraph_in_comment,
                              diag::c_comment_in_cplusplus_comment, diag::url_in_c_comment,
                              diag::cplusplus_comment_in_c_comment});
    return scanGate_ == Gate::Quiet;
  }

  /// Whether none of the literal checks' messages can be issued in the unit: then the
  /// tokens' literals are not examined (string runs are still collected, so that a run
  /// that goes on past a lint comment is judged whole).
  bool literalsQuiet() {
    if (literalGate_ == Gate::Undecided)
      literalGate_ = decideGate({diag::lower_case_literal_suffix, diag::lower_case_ell_suffix,
                                 diag::non_standard_literal_suffix, diag::octal_escape_used,
                                 diag::decimal_character_in_octal_sequence, diag::prohibited_escape_sequence_used,
                                 diag::hex_escape_used, diag::unusual_char_in_literal});
    return literalGate_ == Gate::Quiet;
  }

  /// Decided at the first token or comment, exactly: until a lint comment changes a
  /// context, the unit's contexts are only copied (see openGates).
  Gate decideGate(std::initializer_list<unsigned> diagIDs) const {
    llvm::SmallVector<unsigned, 12> numbers;
    for (unsigned id : diagIDs)
      numbers.push_back(messageNumberOf(id));
    return messagesShowNothingInUnitOrItsCopies(sm_, numbers) ? Gate::Quiet : Gate::Open;
  }

  /// Before a lint comment's options are read: the scans catch up with where they were
  /// asked to go (what they report there is decided in the contexts it was written in,
  /// where nothing shows) and every check runs as it comes from then on.
  void openGates() {
    literalGate_ = Gate::Open;
    if (scanGate_ == Gate::Open)
      return;
    scanGate_ = Gate::Open;
    for (auto &[fid, scan] : scans_)
      if (scan->position < scan->pending)
        scan->position = rescan(*scan, scan->pending);
  }

  /// Scans from the scan's position up to `limit` (further when a comment or literal
  /// begun before `limit` runs past it); returns where it stopped. Blanks, line breaks,
  /// plain punctuation and words are passed here; special reads the characters that may
  /// begin something else. With `ahead` the scan also passes those after `limit`, up to the
  /// next character that may begin something: nothing there is reported, and the tokens
  /// in that stretch, which most are, then find the scan past them.
  [[gnu::noinline]] size_t rescan(FileScan &scan, size_t limit, bool ahead = false) {
    llvm::StringRef t = scan.text;
    const size_t n = t.size();
    size_t i = scan.position;
    if (i >= n)
      return std::max(i, limit);
    bool lineStart = i == scan.stoppedAt ? scan.stoppedAtLineStart : i == 0 || t[i - 1] == '\n';
    const size_t end = std::min(limit, n);
    // Most stretches between two tokens hold only blanks, line breaks, plain punctuation and
    // words: they are passed without a call; the rest goes on in rescanFrom.
    i = passPlain(t, i, ahead ? n : end, lineStart);
    if (i < end)
      return rescanFrom(scan, i, lineStart, limit, ahead);
    scan.stoppedAt = i;
    scan.stoppedAtLineStart = lineStart;
    return std::max(i, limit);
  }

  /// rescan from `i`, below the limit, where passPlain stopped (and would stop again: what
  /// begins there is read first); the line's first token is still to come when `lineStart`.
  [[gnu::noinline]] size_t rescanFrom(FileScan &scan, size_t i, bool lineStart, size_t limit, bool ahead) {
    llvm::StringRef t = scan.text;
    size_t &defineEnd = scan.defineEnd;
    const size_t end = std::min(limit, t.size());
    for (;;) {
      if (kCharClasses[uint8_t(t[i])] == Word) {
        // A word wordEnd reads on through.
        lineStart = false;
        i = wordEnd(TextReader{t, lang_.Trigraphs != 0}, i, lang_.CPlusPlus);
      } else {
        i = special(scan, i, lineStart, defineEnd);
      }
      if (i >= end)
        break;
      i = passPlain(t, i, ahead ? t.size() : end, lineStart);
      if (i >= end)
        break;
    }
    scan.stoppedAt = i;
    scan.stoppedAtLineStart = lineStart;
    return std::max(i, limit);
  }

  /// Reads what begins with the special character at `i` (a splice, a directive's '#', a
  /// comment, a literal, "??", a possible digraph, or the character alone); returns
  /// where the scan goes on. `lineStart` and `defineEnd` carry the scan's state.
  [[gnu::noinline]] size_t special(FileScan &scan, size_t i, bool &lineStart, size_t &defineEnd) {
    TextReader r{scan.text, lang_.Trigraphs != 0};
    llvm::StringRef t = scan.text;
    const size_t n = t.size();
    const clang::SourceLocation start = scan.start;
    auto loc = [&](size_t offset) { return start.getLocWithOffset(int(offset)); };
    auto report = [&](size_t offset, unsigned id) { at(loc(offset)).report(id); };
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
    const char c = t[i];
    const bool first = lineStart;
    lineStart = false;
    // A backslash, written or as the trigraph "??/" (when trigraphs are on): its width.
    const size_t slash =
        c == '\\' ? 1 : c == '?' && r.trigraphs && r.at(i + 1) == '?' && r.at(i + 2) == '/' ? 3 : 0;
    if (slash) {
      if (size_t splice = r.spliceAfter(i + slash)) {
        // A splice that makes the first token of a line, outside directives; the splice
        // is read through, elsewhere and also when blanks stand before its newline. The
        // message names the backslash, whichever way it is written, and stands at the
        // "/" of a "??/".
        const bool afterSplice = i >= 2 && t[i - 1] == '\n' &&
                                 (t[i - 2] == '\\' || (r.trigraphs && i >= 4 && t.substr(i - 4, 3) == "?\?/"));
        if (first && splice == r.newlineSize(i + slash) && !afterSplice) {
          at(loc(i + slash - 1)).report(diag::backslash_newline) << "\\";
          lineStart = true;
        } else {
          lineStart = first;
        }
        return i + slash + splice;
      }
    }
    if (c == '\\') {
      if (i < defineEnd && !r.beginsUniversalCharacterName(i))
        at(loc(i)).report(diag::questionable_backslash);
      return i + 1;
    }
    if (first && c == '#') {
      size_t w = i + 1;
      while (w < n && (t[w] == ' ' || t[w] == '\t'))
        ++w;
      size_t wordEnd = w;
      while (wordEnd < n && kCharClasses[uint8_t(t[wordEnd])] == Word)
        ++wordEnd;
      llvm::StringRef directive = t.slice(w, wordEnd);
      if (directive == "define") {
        defineEnd = logicalLineEnd(t, i);
      } else if (directive == "include" || directive == "include_next" || directive == "import") {
        // An angled file name is no token: "//" or "/*" in it opens no comment.
        size_t name = wordEnd;
        while (name < n && isBlank(t[name]))
          ++name;
        if (r.at(name) == '<') {
          size_t close = t.find_first_of(">\n", name + 1);
          if (close != llvm::StringRef::npos && t[close] == '>') {
            return close + 1;
          }
        }
      }
    }
    if (c == '/') {
      TextReader::Char second = r.decode(i + 1);
      if (second.c == '/') {
        at(loc(i)).report(diag::line_comment_encountered);
        i = scanLineComment(r, second.next, report);
        lineStart = true;
        return i;
      }
      if (second.c == '*') {
        if (i < defineEnd && t.substr(second.next).starts_with("lint") &&
            std::strchr(" \t\v\f\r\n", r.at(second.next + 4)) && r.at(second.next + 4)) {
          // A lint comment of a #define belongs to the macro: nothing is reported for it.
          return scanBlockComment(r, second.next, {});
        }
        if (cplusplus)
          at(loc(i)).report(diag::block_comment);
        // The token after a block comment at the start of a line is still the line's
        // first, also when the comment runs over several lines.
        lineStart = first;
        return scanBlockComment(r, second.next, {currentContext().isOn(Flag::nc), false}, report);
      }
      return i + 1;
    }
    if (c == '*') {
      if (r.at(i + 1) == '/')
        at(loc(i)).report(diag::apparent_end_of_comment_ignored);
      return i + 1;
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
      return k < n && t[k] == c ? k + 1 : k;
    }
    if (c == '?') {
      invalidTrigraph(i);
      return i + 1;
    }
    if (c == '<' || c == ':' || c == '%') {
      TextReader::Char next = r.decode(i + 1);
      const char d = next.c;
      if ((c == '<' && (d == '<' || d == '=')) || (c == ':' && d == ':') || (c == '%' && d == '=')) {
        return next.next;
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
        return end;
      }
    }
    return i + 1;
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

  /// Scans through each comment the lexer skips before the handlers after it read the
  /// comment: a lint comment's own messages come before those of its options.
  class CommentScan : public clang::CommentHandler {
  public:
    explicit CommentScan(LexicalChecks &checks) : checks_(checks) {}
    bool HandleComment(clang::Preprocessor &pp, clang::SourceRange range) override {
      if (!range.getEnd().isFileID())
        return false;
      if ((checks_.scanGate_ != Gate::Open || checks_.literalGate_ != Gate::Open) && isLintComment(pp, range))
        checks_.openGates();
      if (checks_.skipping_)
        checks_.commentsWhileSkipping_.push_back(range);
      else
        checks_.scanUpTo(range.getEnd());
      return false; // no token was pushed
    }

  private:
    bool isLintComment(clang::Preprocessor &pp, clang::SourceRange range) {
      if (!sieve_.mayBeLintComment(pp.getSourceManager(), range))
        return false;
      bool invalid = false;
      llvm::StringRef text = clang::Lexer::getSourceText(clang::CharSourceRange::getCharRange(range),
                                                         pp.getSourceManager(), pp.getLangOpts(), &invalid);
      return !invalid && lintCommentOptionText(std::string_view(text)).has_value();
    }
    LexicalChecks &checks_;
    LintCommentSieve sieve_;
  };

  clang::Preprocessor &pp_;
  clang::SourceManager &sm_;
  const clang::LangOptions &lang_;
  CommentScan commentScan_;
  /// Whether the front end is skipping a conditional's text, and the comments it read
  /// meanwhile.
  bool skipping_ = false;
  /// Whether the text scan's and the literal checks' messages may be issued in the unit
  /// (see `quiet` and `literalsQuiet`).
  Gate scanGate_ = Gate::Undecided, literalGate_ = Gate::Undecided;
  llvm::SmallVector<clang::SourceRange, 2> commentsWhileSkipping_;
  llvm::DenseMap<clang::FileID, std::unique_ptr<FileScan>> scans_;
  /// The file of the last scan and its locations: the raw encodings `raw` with
  /// raw - lastBase_ < lastEnd_ (none while lastEnd_ is 0). A file's locations encode below
  /// the macro bit, so that the one unsigned comparison also passes over those before it.
  FileScan *lastScan_ = nullptr;
  unsigned lastBase_ = 0, lastEnd_ = 0;
  bool inLastScan(unsigned raw) const { return raw - lastBase_ < lastEnd_; }
  /// The served text of the last scan's file, and whether another file entered has it too.
  llvm::StringRef lastServed_;
  bool lastServedShared_ = false;
  /// The texts of the files entered, each with the one file that has it, or with no file
  /// (an invalid FileID) once two files or more have it.
  llvm::DenseMap<const char *, clang::FileID> textsEntered_;
  bool isSharedText(llvm::StringRef text) const {
    auto entered = textsEntered_.find(text.data());
    return entered != textsEntered_.end() && entered->second.isInvalid();
  }
  /// The locations the open scan has passed: raw encodings in [passedBase_, passedBase_ +
  /// passedSpan_] (only the largest while none is known).
  unsigned passedBase_ = ~0u, passedSpan_ = 0;
  /// The spellings of literals found outside the file of the last scan (see `checkLiteral`).
  llvm::DenseSet<unsigned> placesLookedUp_;
  llvm::SmallVector<std::pair<clang::SourceLocation, clang::tok::TokenKind>, 4> stringRun_;
};

} // namespace

std::unique_ptr<clang::PPCallbacks> makeLexicalChecks(clang::CompilerInstance &ci) {
  auto checks = std::make_unique<LexicalChecks>(ci);
  ci.getPreprocessor().addCommentHandler(checks->commentScan());
  return checks;
}

void installLexicalChecks(clang::CompilerInstance &ci, std::unique_ptr<clang::PPCallbacks> checks) {
  auto *watcher = static_cast<LexicalChecks *>(checks.get());
  addLintCallbacks(ci.getPreprocessor(), std::move(checks), eventsOverriddenBy<LexicalChecks>());
  // Every token of the unit passes through the checks.
  addInLineTokenWatcher(ci.getPreprocessor(), watcher);
}

} // namespace tarvex
