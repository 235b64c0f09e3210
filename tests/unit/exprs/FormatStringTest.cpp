// The format-string parser over tables of texts: the callbacks it makes, in order, with the
// offsets and lengths it passes; and the expected argument types of conversions.
#include "exprs/FormatString.h"

#include "clang/AST/ASTContext.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvex;

namespace {

/// Writes every callback as one short line: the event, offsets from the text's start,
/// lengths, and for a specification its conversion, modifier and argument index.
class RecordingHandler : public FormatParseHandler {
public:
  // The handler turns pointers into offsets by subtracting begin, so begin must be the first
  // character of the same buffer that is handed to the parser. Only the pointer is kept, so that
  // buffer has to outlive the handler.
  explicit RecordingHandler(const char *begin) : begin_(begin) {}
  std::string log;

  void HandleNullChar(const char *p) override { add("nul@" + at(p)); }
  void HandlePosition(const char *s, uint32_t n) override { add("pos@" + at(s) + "+" + num(n)); }
  void HandleInvalidPosition(const char *s, uint32_t n, unsigned context) override {
    // Any non-zero context is written as a precision and zero as a width, which is how "%1$*x$d"
    // and "%1$.*2x" get different lines in the table.
    add("badpos@" + at(s) + "+" + num(n) + (context ? " precision" : " width"));
  }
  void HandleZeroPosition(const char *s, uint32_t n) override { add("zero@" + at(s) + "+" + num(n)); }
  void HandleIncompleteSpecifier(const char *s, uint32_t n) override {
    add("incomplete@" + at(s) + "+" + num(n));
  }
  bool HandleInvalidPrintfConversion(const PrintfSpecification &spec, const char *s,
                                     uint32_t n) override {
    add("invalid@" + at(s) + "+" + num(n) + " arg" + num(spec.argIndex));
    // Returning true lets parsing go on after a bad conversion. In "%y%d" the unknown conversion
    // is logged with arg0 and the following %d still appears, with arg1.
    return true;
  }
  bool HandlePrintfSpecifier(const PrintfSpecification &spec, const char *s, uint32_t n) override {
    add(describe(spec, s, n));
    return true;
  }
  bool HandleInvalidScanfConversion(const ScanfSpecification &spec, const char *s,
                                    uint32_t n) override {
    add("invalid@" + at(s) + "+" + num(n) + " arg" + num(spec.argIndex));
    return true;
  }
  bool HandleScanfSpecifier(const ScanfSpecification &spec, const char *s, uint32_t n) override {
    add(describe(spec, s, n) + (spec.suppressAssignment.present ? " suppressed" : ""));
    return true;
  }
  void HandleIncompleteScanList(const char *s, const char *e) override {
    // This callback passes two pointers instead of a start and a length, so the line uses ".."
    // between offsets where the others use "+".
    add("scanlist@" + at(s) + ".." + at(e));
  }

private:
  std::string at(const char *p) const { return std::to_string(p - begin_); }
  static std::string num(uint64_t n) { return std::to_string(n); }
  void add(const std::string &line) { log += (log.empty() ? "" : "; ") + line; }
  // The text is rebuilt from the length modifier and the conversion's own characters, so flags,
  // width and precision are left out of it: "%10d" becomes "%d" with a separate w10. For a scan
  // list the conversion text ends before the closing bracket, so "%[a-z]" is logged as "%[a-z".
  std::string describe(const FormatSpecification &spec, const char *s, uint32_t n) const {
    std::string text = std::string("%") + lengthModifierText(spec.lengthModifier.kind) +
                       std::string(spec.conversion.position, spec.conversion.textLength());
    std::string line = text + "@" + at(s) + "+" + num(n);
    // These two conversions take no argument, so an index would mean nothing for them. The %d in
    // "%%%m%d" is accordingly still arg0.
    if (spec.conversion.kind != ConversionKind::Percent && spec.conversion.kind != ConversionKind::m)
      line += " arg" + num(spec.argIndex);
    if (spec.fieldWidth.how == FormatAmount::Constant)
      line += " w" + num(spec.fieldWidth.amount);
    // An asterisk marks the number as the index of the argument holding the width, not the width
    // itself. In "%*.*ld" the width takes argument 0, the precision argument 1 and the value
    // argument 2; the precision is not logged and shows only through arg2.
    if (spec.fieldWidth.how == FormatAmount::Arg)
      line += " w*" + num(spec.fieldWidth.amount);
    return line;
  }
  const char *begin_;
};

struct ParseCase {
  // A plain C string loses everything after its first null when converted to std::string, so texts
  // with an embedded null cannot go in these tables.
  const char *text;
  const char *expected;
};

// Runs one parser over the text and returns the log, with " [stop]" added when the parser returned
// true. The end is passed explicitly, so a null inside the text reaches the parser as an ordinary
// position. The boundsChecked flag affects scanf parsing only.
std::string parse(const std::string &text, bool scanf, bool boundsChecked = false,
                  bool c99 = true) {
  clang::LangOptions options;
  options.C99 = c99;
  RecordingHandler handler(text.data());
  bool stopped = scanf ? parseScanfString(handler, text.data(), text.data() + text.size(), options,
                                          boundsChecked)
                       : parsePrintfString(handler, text.data(), text.data() + text.size(), options);
  return handler.log + (stopped ? " [stop]" : "");
}

TEST(FormatParser, Printf) {
  // Positions in the text count from one and logged indexes from zero, so "%2$d" gives arg1.
  // Numbers too large for 32 bits are expected to stick at 4294967295 instead of wrapping:
  // "%4294967297$d" gives that limit minus one, arg4294967294, where wrapping would have given
  // arg0.
  const ParseCase cases[] = {
      {"abc%", "incomplete@3+1 [stop]"},
      {"%12", "incomplete@0+3 [stop]"},
      {"%-", "incomplete@0+2 [stop]"},
      {"%0$d", "pos@0+3; zero@0+3 [stop]"},
      {"%2$d", "pos@0+3; %d@0+4 arg1"},
      {"%1$*0$d", "pos@0+3; zero@3+3 [stop]"},
      {"%1$*x$d", "pos@0+3; badpos@3+1 width [stop]"},
      {"%1$.*2x", "pos@0+3; badpos@4+2 precision [stop]"},
      {"%y%d", "invalid@0+2 arg0; %d@2+2 arg1"},
      {"%%%m%d", "%%@0+2; %m@2+2; %d@4+2 arg0"},
      {"%*.*ld", "%ld@0+6 arg2 w*0"},
      {"%10d", "%d@0+4 arg0 w10"},
      {"%4294967297$d", "pos@0+12; %d@0+13 arg4294967294"},
      {"%99999999999d", "%d@0+13 arg0 w4294967295"},
      {"%I64d%I32u%Iu%Ix", "%I64d@0+5 arg0; %I32u@5+5 arg1; %Iu@10+3 arg2; %Ix@13+3 arg3"},
      {"%hhd%lld%Lf%qd%jd%zd%td%wc", "%hhd@0+4 arg0; %lld@4+4 arg1; %Lf@8+3 arg2; %qd@11+3 arg3; "
                                     "%jd@14+3 arg4; %zd@17+3 arg5; %td@20+3 arg6; %wc@23+3 arg7"},
  };
  for (const ParseCase &c : cases)
    EXPECT_EQ(parse(c.text, false), c.expected) << c.text;
  // The explicit length keeps the null and what follows it in the string. The %d after the null
  // must not be reported, because parsing ends there.
  EXPECT_EQ(parse(std::string("a\0%d", 4), false), "nul@1 [stop]");
  EXPECT_EQ(parse(std::string("%d\0", 3), false), "%d@0+2 arg0; nul@2 [stop]");
  // A null in the middle of a specification is reported as a null character, not as an incomplete
  // specification.
  EXPECT_EQ(parse(std::string("%l\0", 3), false), "nul@2 [stop]");
}

TEST(FormatParser, Scanf) {
  // A suppressed conversion uses up no argument, so both conversions of "%*d%d" show arg0. A
  // closing bracket directly after "[" or "[^" belongs to the set, which is why "%[]]" is complete
  // and "%[]" is not.
  const ParseCase cases[] = {
      {"%*d%d", "%d@0+3 arg0 suppressed; %d@3+2 arg0"},
      {"%[]]", "%[]@0+3 arg0"},
      {"%[]", "scanlist@1..2 [stop]"},
      {"%[^]", "scanlist@1..3 [stop]"},
      {"%[a", "scanlist@1..2 [stop]"},
      {"%[", "scanlist@1..2 [stop]"},
      {"%[a-z]x%d", "%[a-z@0+5 arg0; %d@7+2 arg1"},
      {"%Id", "%Id@0+3 arg0"},
      {"ab%Ixd", "invalid@0+4 arg0"},
      {"%5s%*5c", "%s@0+3 arg0 w5; %c@3+4 arg0 w5 suppressed"},
      {"%12", "incomplete@0+3 [stop]"},
      {"%*", "incomplete@0+2 [stop]"},
      {"%ms%m", "%ms@0+3 arg0; incomplete@3+2 [stop]"},
      {"%2$d%1$s", "pos@0+3; %d@0+4 arg1; pos@4+3; %s@4+4 arg0"},
  };
  for (const ParseCase &c : cases)
    EXPECT_EQ(parse(c.text, true), c.expected) << c.text;
  // The bounds-checked family counts a size argument after c, s and [.
  EXPECT_EQ(parse("%s%d", true, true), "%s@0+2 arg0; %d@2+2 arg2");
  EXPECT_EQ(parse("%*s%d", true, true), "%s@0+3 arg0 suppressed; %d@3+2 arg1");
  // "%as" is the allocating modifier only before C99.
  EXPECT_EQ(parse("%as", true, false, true), "%a@0+2 arg0");
  EXPECT_EQ(parse("%as", true, false, false), "%as@0+3 arg0");
}

TEST(FormatParser, Predicates) {
  // The ten conversions are checked below by position, so adding or moving one shifts the indexes.
  // The collected specifications hold pointers into this string, which therefore must stay alive
  // and unchanged.
  std::string text = "%+s%#x%-0d%'u%.3c%hs%Ld%ln%qd%D";
  struct Collect : FormatParseHandler {
    std::vector<PrintfSpecification> specs;
    bool HandlePrintfSpecifier(const PrintfSpecification &s, const char *, uint32_t) override {
      specs.push_back(s);
      return true;
    }
  } collect;
  parsePrintfString(collect, text.data(), text.data() + text.size(), clang::LangOptions());
  // A fatal check is needed because the lines below index up to s[9], which would read past the
  // end of a shorter vector.
  ASSERT_EQ(collect.specs.size(), 10u);
  const auto &s = collect.specs;
  EXPECT_FALSE(hasValidPlusPrefix(s[0]));
  EXPECT_TRUE(hasValidAlternativeForm(s[1]));
  EXPECT_TRUE(hasValidLeadingZeros(s[2]) && hasValidLeftJustified(s[2]));
  EXPECT_TRUE(hasValidThousandsGrouping(s[3]));
  EXPECT_FALSE(hasValidPrecision(s[4]));
  EXPECT_TRUE(hasValidLengthModifier(s[5]));
  // Being accepted and being standard are separate questions: L before an integer conversion
  // passes the first test and fails the second.
  EXPECT_TRUE(hasValidLengthModifier(s[6]) && !hasStandardLengthConversionCombination(s[6]));
  EXPECT_TRUE(hasValidLengthModifier(s[7]));
  EXPECT_FALSE(hasStandardLengthModifier(s[8]));
  EXPECT_FALSE(hasStandardConversionSpecifier(s[9]));
}

/// The expected type of the first conversion of `format`, named as in messages, and
/// whether it matches the type of the variable `argument` of `declarations`.
struct TypeCase {
  const char *format;
  bool scanf;
  const char *expectedName;
  const char *argument;
  bool matches;
};

TEST(FormatArgTypes, NamesAndMatches) {
  // The fixed target makes size_t an unsigned long on every host, which the expected names rely
  // on. The negative enumerator gives the enumeration a signed integer type, so en matches %d and
  // not %u.
  std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(
      "enum E { eneg = -1 }; enum E en; unsigned u; int i; long l; char c; signed char sc;\n"
      "int *ip; void (*fp)(void); unsigned char *ucp; const char *ccp; char *cp; void *vp;\n"
      "double d; long *lp; unsigned long z;\n",
      {"-xc", "-std=c11", "-w", "--target=x86_64-linux-gnu"}, "t.c");
  ASSERT_TRUE(unit);
  clang::ASTContext &context = unit->getASTContext();
  // Finds a top-level variable by name and returns its declared type, with no argument promotion
  // applied. That is why %c, which expects int, does not match the char variable c. ADD_FAILURE is
  // used because the ASSERT macros cannot return a value from the lambda.
  auto typeOf = [&](const char *name) {
    for (clang::Decl *decl : context.getTranslationUnitDecl()->decls())
      if (auto *v = llvm::dyn_cast<clang::VarDecl>(decl); v && v->getName() == name)
        return v->getType();
    ADD_FAILURE() << name;
    return clang::QualType();
  };
  // The same conversion differs between the families because scanf stores through a pointer: "%lf"
  // expects double for printf and double * for scanf, and "%s" accepts a const char * only for
  // printf.
  const TypeCase cases[] = {
      {"%d", false, "'int'", "u", false},
      {"%d", false, "'int'", "en", true}, // an enumeration matches by its integer type
      {"%u", false, "'unsigned int'", "en", false},
      {"%p", false, "'void *'", "ip", true},
      {"%p", false, "'void *'", "fp", true},
      {"%p", false, "'void *'", "l", false},
      {"%s", false, "'char *'", "vp", true},
      {"%s", false, "'char *'", "ucp", true},
      {"%s", false, "'char *'", "ccp", true},
      {"%s", true, "'char *'", "ccp", false},
      {"%s", true, "'char *'", "cp", true},
      {"%hhd", false, "'char'", "sc", true},
      {"%hhd", false, "'char'", "i", false},
      {"%c", false, "'int'", "c", false},
      {"%lf", false, "'double'", "d", true},
      {"%lf", true, "'double *'", "d", false},
      {"%zu", false, "'size_t' (aka 'unsigned long')", "z", true},
      {"%lu", false, "'unsigned long'", "z", true},
      {"%zu", true, "'size_t *' (aka 'unsigned long *')", "z", false},
      {"%ld", true, "'long *'", "lp", true},
  };
  for (const TypeCase &c : cases) {
    std::string text = c.format;
    ArgType type;
    // A fresh handler for each case keeps a copy of the specification, so its type can be worked
    // out after the parse has returned.
    struct First : FormatParseHandler {
      PrintfSpecification printf;
      ScanfSpecification scanf;
      bool HandlePrintfSpecifier(const PrintfSpecification &s, const char *, uint32_t) override {
        printf = s;
        return false;
      }
      bool HandleScanfSpecifier(const ScanfSpecification &s, const char *, uint32_t) override {
        scanf = s;
        return false;
      }
    } first;
    // Parser and type function must come from the same family, since each fills or reads only its
    // own member of the handler.
    if (c.scanf) {
      parseScanfString(first, text.data(), text.data() + text.size(), context.getLangOpts(), false);
      type = scanfArgType(first.scanf, context);
    } else {
      parsePrintfString(first, text.data(), text.data() + text.size(), context.getLangOpts());
      type = printfArgType(first.printf, context);
    }
    EXPECT_EQ(type.representativeTypeName(context), c.expectedName) << c.format;
    EXPECT_EQ(type.matchesType(context, typeOf(c.argument)), c.matches)
        << c.format << " with " << c.argument;
  }
  // "%zd", "%tu", "%zn" and "%Ln" accept any argument.
  for (const char *format : {"%zd", "%tu"}) {
    std::string text = format;
    struct First : FormatParseHandler {
      PrintfSpecification spec;
      bool HandlePrintfSpecifier(const PrintfSpecification &s, const char *, uint32_t) override {
        spec = s;
        return false;
      }
    } first;
    parsePrintfString(first, text.data(), text.data() + text.size(), context.getLangOpts());
    // Checking the kind needs no argument variable, unlike the table above, which compares a name
    // and a match.
    EXPECT_EQ(printfArgType(first.spec, context).kind, ArgType::Unknown) << format;
  }
}

} // namespace
