// How an integer or floating literal is spelled: unsigned octal and hexadecimal values
// without a 'U' suffix (9105), lower-case hexadecimal digits (9439), digit separators not
// every n digits (9440), unsigned literals without a 'u' suffix (9048), octal constants
// (9001) and a lower-case 'l' after 'u' (9057). Each check reads the literal's first token
// as written.
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Basic/TargetInfo.h"
#include "llvm/ADT/StringExtras.h"

#include <string>

namespace tarvex {

namespace {

/// The literal's first token as written. The checks of one literal run one after another,
/// so the last literal's spelling is kept for the next check that asks.
const std::string &literalSpelling(LintASTAnalyzer &analyzer, const clang::Expr *literal) {
  // This cache holds one entry per thread. The returned reference is overwritten by the next call
  // on the same thread with a different literal, so a caller must finish with it before asking
  // about another one.
  thread_local struct {
    unsigned generation = 0;
    const clang::Expr *literal = nullptr;
    std::string spelling;
  } last;
  unsigned generation = unitGeneration(*analyzer.astContext);
  // The pointer alone is not a sufficient key, because a literal of another ASTContext can have
  // the same address. The generation tells the two apart.
  if (last.literal != literal || last.generation != generation) {
    last.spelling = firstTokenSpelling(literal, *analyzer.astContext);
    last.literal = literal;
    last.generation = generation;
  }
  return last.spelling;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexPrefixed(llvm::StringRef s) { return s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }

/// Whether the literal's value has the width of an unsigned type of the target: exactly
/// int's or long's significant bits, or at least long long's.
bool hasUnsignedWidth(const clang::IntegerLiteral *literal, const clang::ASTContext &context) {
  // With a 32-bit int and a 64-bit long, 0x80000000 has 32 active bits and qualifies. 0x7FFFFFFF
  // has 31 and 0x1FFFFFFFF has 33, so neither does.
  unsigned bits = literal->getValue().getActiveBits();
  const clang::TargetInfo &target = context.getTargetInfo();
  return bits == target.getIntWidth() || bits == target.getLongWidth() || bits >= target.getLongLongWidth();
}

bool isOperandOfUnaryMinus(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  const auto *parent = llvm::dyn_cast_or_null<clang::UnaryOperator>(firstParentStatement(analyzer, e));
  return parent && parent->getOpcode() == clang::UO_Minus;
}

// One routine serves both the octal and the hexadecimal check, with hex choosing the spelling that
// is accepted. With a 32-bit int, 0xFFFFFFFF is reported when hex is true and 037777777777 when it
// is false.
void checkNeedsU(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal, bool hex) {
  const std::string &spelling = literalSpelling(analyzer, literal);
  llvm::StringRef s(spelling);
  if (s.size() < 2 || s[0] != '0')
    return;
  bool hexSpelling = s[1] == 'x' || s[1] == 'X';
  bool binary = s[1] == 'b' || s[1] == 'B';
  // Binary literals also start with 0 and have to be kept out of the octal run explicitly. The
  // suffix must be a capital U: 0xFFFFFFFFu is still reported.
  if (hex != hexSpelling || (!hex && binary) || s.contains('U'))
    return;
  if (isOperandOfUnaryMinus(analyzer, literal) || !hasUnsignedWidth(literal, *analyzer.astContext))
    return;
  analyzer.diag(literal->getLocation(), literal, diag::octal_needs_U);
}

/// The substituted template argument a literal stands for, through implicit casts.
bool standsForTemplateArgument(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  bool found = false;
  visitWalkAncestors(analyzer, e, [&](const clang::Stmt *parent, const clang::Stmt *) {
    if (llvm::isa<clang::SubstNonTypeTemplateParmExpr>(parent)) {
      found = true;
      return true;
    }
    // Returning true ends the walk. It goes on through implicit casts, so any other parent, such
    // as an addition, means that the literal was not itself the substituted argument.
    return !llvm::isa<clang::ImplicitCastExpr>(parent);
  });
  return found;
}

// The result of classify, which separatorViolation reads. The defaults describe a decimal literal,
// with groups of three as in 1'000'000.
struct SeparatorScan {
  int base = 2;       // %1: 0 binary, 1 octal, 2 decimal, 3 hexadecimal
  unsigned n = 3;     // group size of the integer and fractional parts
  size_t start = 0;   // first character of the digits
  bool hexDigits = false;
  char exponent = 'e';
};

// Reads s[0] and s[1] without a length test, so the caller must pass at least two characters. The
// prefixed forms are tested first because they too begin with 0.
SeparatorScan classify(llvm::StringRef s) {
  SeparatorScan scan;
  if (s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
    scan.base = 0, scan.n = 4, scan.start = 2;
  } else if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    scan.base = 3, scan.n = 2, scan.start = 2, scan.hexDigits = true, scan.exponent = 'p';
  } else if (s[0] == '0') {
    scan.base = 1, scan.start = 1;
  }
  return scan;
}

/// The part (0 integer literal, 1 integer part, 2 fraction, 3 exponent) whose separators
/// are misplaced, or -1.
int separatorViolation(llvm::StringRef s, const SeparatorScan &scan, bool floating, unsigned &groupSize) {
  // The exponent of a hexadecimal floating literal is written in decimal, so letters stop counting
  // as digits once that part is reached.
  auto isDigit = [&](char c, bool exponentPart) {
    return exponentPart || !scan.hexDigits ? isDecimalDigit(c) : llvm::isHexDigit(c);
  };
  groupSize = scan.n;
  if (!floating) {
    size_t i = scan.start, groupStart = i;
    bool separated = false;
    for (; i < s.size() && (isDigit(s[i], false) || s[i] == '\''); ++i) {
      if (s[i] != '\'')
        continue;
      size_t digits = i - groupStart;
      // The first group may be shorter than n but not longer; later groups must match it exactly.
      // Thus 12'345'678 passes, while 1234'567 fails at its first separator.
      if (separated ? digits != scan.n : digits > scan.n)
        return 0;
      separated = true;
      groupStart = i + 1;
    }
    // The loop stops at a suffix or at the end, leaving the last group unchecked. 1'00 fails here
    // with two digits instead of three; a literal without separators gives -1.
    return separated && i - groupStart != scan.n ? 0 : -1;
  }
  int part = 1;
  // size is the group length in force for the current part. It starts as scan.n and becomes 3 at
  // the exponent, which is why groupSize is set again at each failure.
  unsigned size = scan.n;
  size_t groupStart = scan.start, partStart = scan.start;
  bool boundary = false;     // a separator (or the point after a separated integer part)
  bool integerTooLong = false, fractionTooLong = false, integerSeparated = false;
  bool pointReference = false; // the fraction counts its first group from the point
  size_t i = scan.start;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (isDigit(c, part == 3))
      continue;
    if (c == '.' && part == 1) {
      // A separated integer part must end in a full group before the point. An unseparated one is
      // merely remembered as too long, since that matters only if a separator turns up later, as
      // in 12345.678'9, where part 1 is then blamed.
      if (boundary) {
        if (i - groupStart != size)
          return groupSize = size, 1;
        integerSeparated = true;
      } else {
        integerTooLong = i - partStart > size;
      }
      part = 2;
      groupStart = partStart = i + 1;
      // After a separated integer part the point acts as a separator itself, so the fraction is
      // held to the grouping even without a separator of its own: 1'000.25 passes and 1'000.2500
      // fails.
      boundary = integerSeparated;
      pointReference = !integerSeparated;
      continue;
    }
    // Setting bit 0x20 maps an upper-case ASCII letter to lower case, so E and P match too. In a
    // hexadecimal literal e has already been consumed as a digit.
    if (part != 3 && (c | 0x20) == scan.exponent) {
      if (boundary) {
        size_t digits = i - groupStart;
        // An integer group before the exponent must be full, whereas the last group of a fraction
        // may be short.
        if (part == 1 ? digits != size : digits > size)
          return groupSize = size, part;
      } else if (part == 2 && pointReference) {
        fractionTooLong = i - partStart > size;
      }
      part = 3;
      size = 3;
      // The sign is stepped over so that it is not counted as a digit of the first exponent group.
      if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-'))
        ++i;
      groupStart = partStart = i + 1;
      boundary = false;
      pointReference = false;
      continue;
    }
    if (c == '\'') {
      if (integerTooLong)
        return groupSize = scan.n, 1;
      if (fractionTooLong)
        return groupSize = scan.n, 2;
      size_t digits = i - groupStart;
      // The first fraction group is counted from the point and must be full, since the short group
      // belongs at the end: 3.141'59 passes and 3.14'159 returns part 2.
      if (part == 2 && pointReference && !boundary) {
        if (digits != size)
          return groupSize = size, 2;
      } else if (boundary) {
        if (digits != size)
          return groupSize = size, part;
      } else if (digits > size) {
        return groupSize = size, part;
      }
      boundary = true;
      pointReference = false;
      groupStart = i + 1;
      continue;
    }
    break;
  }
  // Without an open boundary the last part has no grouping to check. This includes a plain
  // exponent after separated digits, as in 1'000.5e3, because the exponent clears the flag.
  if (!boundary)
    return -1;
  size_t digits = i - groupStart;
  bool wrong = part == 2 ? digits > size : digits != size;
  return wrong ? (groupSize = size, part) : -1;
}

void checkDigitSeparators(LintASTAnalyzer &analyzer, const clang::Expr *literal, clang::SourceLocation loc,
                          bool floating) {
  if (!analyzer.instantiationStack.empty())
    return;
  const std::string &spelling = literalSpelling(analyzer, literal);
  llvm::StringRef s(spelling);
  if (s.size() < 2 || !s.contains('\''))
    return;
  SeparatorScan scan = classify(s);
  if (s.size() < scan.start + 2)
    return;
  // separatorViolation may replace this value: a bad exponent in a hexadecimal literal is reported
  // with 3, not with the group size 2 of its other digits.
  unsigned groupSize = scan.n;
  int part = separatorViolation(s, scan, floating, groupSize);
  if (part < 0)
    return;
  analyzer.diag(loc, literal, diag::digit_sequence_separators_not_every_n)
      << part << scan.base << int(floating) << spelling << groupSize;
}

void checkHexCase(LintASTAnalyzer &analyzer, const clang::Expr *literal, clang::SourceLocation loc,
                  bool floating) {
  const std::string &spelling = literalSpelling(analyzer, literal);
  llvm::StringRef s(spelling);
  if (s.size() < 3 || !isHexPrefixed(s))
    return;
  // The scan starts at the prefix, hence the x and X among the accepted characters. It stops at
  // the first lower-case digit, giving one report per literal, or at a suffix or exponent letter,
  // so the final f of 0x1Fp2f is not taken for a digit.
  for (char c : s) {
    if (c >= 'a' && c <= 'f') {
      analyzer.diag(loc, literal, diag::hex_constant_not_upper_case) << int(floating) << spelling;
      return;
    }
    if (!((c >= 'A' && c <= 'F') || isDecimalDigit(c) || c == '.' || c == '\'' || c == 'x' || c == 'X'))
      return;
  }
}

} // namespace

// Three characters are the least that can hold a digit and both suffix letters. 10ul and 10Ul are
// reported; 10ull is not, because an l stands before its last letter.
void CheckLowercaseLongSuffix(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  const std::string &s = literalSpelling(analyzer, literal);
  if (s.size() >= 3 && s.back() == 'l' && (s[s.size() - 2] == 'u' || s[s.size() - 2] == 'U'))
    analyzer.diag(literal->getLocation(), literal, diag::ul_integer_suffix);
}

void CheckOctalConstant(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  const std::string &s = literalSpelling(analyzer, literal);
  // A lone 0 is too short, and 0x1F, 0b1 and 0u fail on their second character. The separator is
  // accepted there so that 0'17 is reported like 017.
  if (s.size() >= 2 && s[0] == '0' && (isDecimalDigit(s[1]) || s[1] == '\''))
    analyzer.diag(literal->getLocation(), literal, diag::octal) << s;
}

void CheckOctalConstantNeedsU(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  checkNeedsU(analyzer, literal, false);
}

void CheckHexConstantNeedsU(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  checkNeedsU(analyzer, literal, true);
}

void CheckHexConstantCase(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  checkHexCase(analyzer, literal, literal->getLocation(), false);
}

void CheckHexFloatingConstantCase(LintASTAnalyzer &analyzer, const clang::FloatingLiteral *literal) {
  checkHexCase(analyzer, literal, literal->getLocation(), true);
}

void CheckDigitSeparators(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  checkDigitSeparators(analyzer, literal, literal->getLocation(), false);
}

void CheckFloatingDigitSeparators(LintASTAnalyzer &analyzer, const clang::FloatingLiteral *literal) {
  checkDigitSeparators(analyzer, literal, literal->getLocation(), true);
}

void CheckUnsignedLiteralNeedsU(LintASTAnalyzer &analyzer, const clang::IntegerLiteral *literal) {
  // The type, not the spelling, decides: with a 32-bit int, 0xFFFFFFFF has the type unsigned int
  // although no suffix says so.
  if (literal->getType()->isSignedIntegerType())
    return;
  // The suffix of a user-defined literal names its operator, and a substituted template argument
  // was not written as a literal at this place, so a missing u means nothing in either case.
  if (llvm::isa_and_nonnull<clang::UserDefinedLiteral>(firstParentStatement(analyzer, literal)) ||
      standsForTemplateArgument(analyzer, literal))
    return;
  const std::string &s = literalSpelling(analyzer, literal);
  if (s.find_first_of("uU") == std::string::npos)
    analyzer.diag(literal->getLocation(), literal, diag::unsigned_literal_needs_u);
}

} // namespace tarvex
