#include "diag/DiagnosticFormatter.h"
#include "diag/LintDiagBuilder.h"
#include "diag/MessageParameters.h"
#include "diag/catalogue/Catalogue.h"
#include "ast/WalkExtensions.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/ASTDiagnostic.h"
#include "clang/AST/Decl.h"
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/DiagnosticLex.h"
#include "clang/Basic/DiagnosticOptions.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"
#include "clang/AST/DeclTemplate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace tarvex;

namespace {

/// Formats one diagnostic with `description`, its arguments streamed by `fill`.
class FormatProbe : public clang::DiagnosticConsumer {
public:
  std::string text;
  MessageParameters params;
  std::string description;
  bool withTypes = false;
  bool mayHoldBlankRun = false;
  void HandleDiagnostic(clang::DiagnosticsEngine::Level, const clang::Diagnostic &info) override {
    llvm::SmallString<128> out;
    mayHoldBlankRun = formatDiagnostic(info, description, withTypes, &params, out);
    text = out.str().str();
  }
};

std::string formatWith(clang::DiagnosticsEngine &diags, FormatProbe &probe, const std::string &description,
                       const std::function<void(LintDiagBuilder &)> &fill) {
  probe.description = description;
  probe.params = MessageParameters();
  unsigned id = diags.getDiagnosticIDs()->getCustomDiagID(clang::DiagnosticIDs::Warning, "probe");
  {
    LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, id);
    fill(b);
  }
  return probe.text;
}

struct Engine {
  FormatProbe probe;
  clang::DiagnosticsEngine diags{new clang::DiagnosticIDs(), new clang::DiagnosticOptions(), &probe, false};
};

} // namespace

TEST(Formatter, AnnotationsRemovedAndArgumentsPlaced) {
  Engine e;
  struct Case {
    const char *description;
    std::function<void(LintDiagBuilder &)> fill;
    const char *expected;
  } cases[] = {
      {"identifier clash (%0 $(string)$): %1 $(string)$ '%2 $(string)$' clashes with %3 $(string)$",
       [](LintDiagBuilder &b) { b << "a" << "b" << "c" << "d"; }, "identifier clash (a): b 'c' clashes with d"},
      {"'%0$()$%1$(string)$'", [](LintDiagBuilder &b) { b << "x" << "y"; }, "'xy'"},
      {"mixing narrow and %select{wide|Unicode}0 $(wide/Unicode)$ string literals in concatenation",
       [](LintDiagBuilder &b) { b << 1; }, "mixing narrow and Unicode string literals in concatenation"},
      {"%0 item%s0, %ordinal1 try, %plural{1:one|[2,4]:few|:many}2", [](LintDiagBuilder &b) { b << 3 << 22 << 3; },
       "3 items, 22nd try, few"},
      // An unterminated annotation is skipped up to the last character, which is kept.
      {"100%% sure $(unterminated", [](LintDiagBuilder &) {}, "100% sured"},
      {"%0", [](LintDiagBuilder &b) { b << "only $(kept)$"; }, "only $(kept)$"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(formatWith(e.diags, e.probe, c.description, c.fill), c.expected) << c.description;
}

/// Formats every diagnostic with the description of its id.
class MessageProbe : public clang::DiagnosticConsumer {
public:
  std::vector<std::string> texts, strings;
  void HandleDiagnostic(clang::DiagnosticsEngine::Level, const clang::Diagnostic &info) override {
    llvm::SmallString<128> out;
    MessageParameters params;
    formatMessage(info, false, &params, out);
    texts.push_back(out.str().str());
    strings.insert(strings.end(), params.strings.begin(), params.strings.end());
  }
};

TEST(Formatter, MessageOfAnIdStrippedOnceFormattedEachTime) {
  initializeCatalogue();
  MessageProbe probe;
  clang::DiagnosticsEngine diags{new clang::DiagnosticIDs(), new clang::DiagnosticOptions(), &probe, false};
  // The catalogue's text of this id carries an annotation; the stripped text is kept from
  // the first message on, and each message still gets its own arguments.
  ASSERT_EQ(diagnosticTextOf(clang::diag::ext_unterminated_char_or_string),
            "missing terminating %select{'|'\"'}0 $('/'\"')$ character");
  for (unsigned pass = 0; pass < 2; ++pass)
    for (int alternative : {1, 0}) {
      LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, clang::diag::ext_unterminated_char_or_string);
      b << alternative;
    }
  EXPECT_EQ(probe.texts, (std::vector<std::string>{"missing terminating '\"' character", "missing terminating ' character",
                                                   "missing terminating '\"' character", "missing terminating ' character"}));
  EXPECT_EQ(probe.strings, (std::vector<std::string>{"'\"'", "'", "'\"'", "'"}));
}

// The closing brace of a modifier's argument, kept per place of a description that stays
// in place: asked over ends nearer and farther than the ones asked before, the answer is
// that of a fresh search (nested braces and "%%" escapes skipped).
TEST(Formatter, ClosingBraceKeptPerPlaceAnswersAsASearch) {
  static const std::string texts[] = {"a|b}c", "x{y}|z}w", "%%}q}", "{{}}", "none", "}"};
  for (const std::string &text : texts) {
    const char *begin = text.data();
    for (size_t round = 0; round < 2; ++round)
      for (size_t cut : {size_t(2), text.size(), size_t(1), size_t(0), text.size() - 1, text.size()}) {
        const char *end = begin + std::min(cut, text.size());
        EXPECT_EQ(closingBraceOfArgument(begin, end), scanFormat(begin, end, '}')) << text << " " << cut;
      }
  }
}

// Whether a formatted text may hold two blanks in a row: "no" only when it holds none,
// wherever the run would come from.
TEST(Formatter, BlankRunsFoundWhereverTheyForm) {
  Engine e;
  struct Case {
    const char *description;
    std::function<void(LintDiagBuilder &)> fill;
    const char *expected;
    bool blankRun;
  } cases[] = {
      {"plain %0 text '%1'", [](LintDiagBuilder &b) { b << "x" << "y z"; }, "plain x text 'y z'", false},
      // The description's own text, or the choice of a modifier.
      {"two  blanks %0", [](LintDiagBuilder &b) { b << "x"; }, "two  blanks x", true},
      {"a%select{  b|c}0", [](LintDiagBuilder &b) { b << 0; }, "a  b", true},
      // (The description's text is read whole, alternatives not chosen included.)
      {"a%select{  b|c}0", [](LintDiagBuilder &b) { b << 1; }, "ac", true},
      {"a%select{ b|c}0 ", [](LintDiagBuilder &b) { b << 0; }, "a b ", false},
      // An argument's own text, or its ends against the blanks around it.
      {"name %0", [](LintDiagBuilder &b) { b << "p  q"; }, "name p  q", true},
      {"name %0 here", [](LintDiagBuilder &b) { b << " p"; }, "name  p here", true},
      {"name %0 here", [](LintDiagBuilder &b) { b << "p "; }, "name p  here", true},
      {"%0 first", [](LintDiagBuilder &b) { b << "p "; }, "p  first", true},
      {"last %0", [](LintDiagBuilder &b) { b << " p"; }, "last  p", true},
      // A placeholder that prints nothing between two blanks: an empty argument or choice,
      // an argument that is missing, two arguments in a row.
      {"a %0 b", [](LintDiagBuilder &b) { b << ""; }, "a  b", true},
      {"a %select{|x}0 b", [](LintDiagBuilder &b) { b << 0; }, "a  b", true},
      {"a %select{|x}0 b", [](LintDiagBuilder &b) { b << 1; }, "a x b", false},
      {"a %5 b", [](LintDiagBuilder &) {}, "a  b", true},
      {"a %0%1 b", [](LintDiagBuilder &b) { b << "x " << " y"; }, "a x  y b", true},
      {"a %0%1 b", [](LintDiagBuilder &b) { b << "x" << "y"; }, "a xy b", false},
      // A bare string argument is read whole.
      {"%0", [](LintDiagBuilder &b) { b << "p  q"; }, "p  q", true},
      {"%0", [](LintDiagBuilder &b) { b << "p q"; }, "p q", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(formatWith(e.diags, e.probe, c.description, c.fill), c.expected) << c.description;
    EXPECT_EQ(e.probe.mayHoldBlankRun, c.blankRun) << c.description << " -> " << c.expected;
  }
}

TEST(Formatter, SelectRecordsChosenAlternative) {
  Engine e;
  formatWith(e.diags, e.probe, "width of%select{ anonymous|}0 $( [anonymous])$ bit-field%select{| %1 $(symbol)$}0",
             [](LintDiagBuilder &b) { b << 0; });
  EXPECT_EQ(e.probe.text, "width of anonymous bit-field");
  ASSERT_EQ(e.probe.params.strings.size(), 2u);
  EXPECT_EQ(e.probe.params.strings[0], " anonymous");
  EXPECT_EQ(e.probe.params.strings[1], "");
  EXPECT_TRUE(e.probe.params.symbols.empty());
}

TEST(Formatter, LongDescriptionIsCut) {
  Engine e;
  std::string longText(3000, 'x');
  EXPECT_EQ(formatWith(e.diags, e.probe, longText, [](LintDiagBuilder &) {}).size(), kMaxDescriptionLength);
  // The cut counts the text that is kept: an annotation near the end takes no room, and
  // the blank before it goes with it.
  std::string nearEnd = std::string(2040, 'x') + " $(a)$" + std::string(10, 'y');
  EXPECT_EQ(formatWith(e.diags, e.probe, nearEnd, [](LintDiagBuilder &) {}),
            std::string(2040, 'x') + std::string(7, 'y'));
  EXPECT_EQ(formatWith(e.diags, e.probe, "ab $(", [](LintDiagBuilder &) {}), "ab(");
}

TEST(Formatter, NamedDeclarationsAndTypes) {
  std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCodeWithArgs(
      "namespace n { template <class T> struct bad {}; template struct bad<int>; }"
      "template <class T> T twice(T v) { return v; } int use = twice(2);"
      "struct B { void f(int); }; int *p; void g(void); void h(int, ...); bool k(bool);",
      {"-xc++", "-std=c++17"});
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  // Finds a declaration by name: members of classes and namespaces, then template
  // specialisations (`specialization` set).
  std::function<const clang::NamedDecl *(const clang::DeclContext *, llvm::StringRef, bool)> find =
      [&](const clang::DeclContext *dc, llvm::StringRef name, bool specialization) -> const clang::NamedDecl * {
    for (const clang::Decl *d : dc->decls()) {
      if (const auto *ctd = llvm::dyn_cast<clang::ClassTemplateDecl>(d); ctd && specialization)
        for (const clang::NamedDecl *s : ctd->specializations())
          if (s->getName() == name)
            return s;
      if (const auto *ftd = llvm::dyn_cast<clang::FunctionTemplateDecl>(d); ftd && specialization)
        for (const clang::NamedDecl *s : ftd->specializations())
          if (s->getName() == name)
            return s;
      const auto *nd = llvm::dyn_cast<clang::NamedDecl>(d);
      if (!nd)
        continue;
      if (!specialization && nd->getName() == name)
        return nd;
      if (const auto *inner = llvm::dyn_cast<clang::DeclContext>(d))
        if (const clang::NamedDecl *found = find(inner, name, specialization))
          return found;
    }
    return nullptr;
  };
  auto lookup = [&](llvm::StringRef name) { return find(ctx.getTranslationUnitDecl(), name, false); };
  const clang::NamedDecl *f = lookup("f"), *p = lookup("p"), *g = lookup("g"), *h = lookup("h"), *k = lookup("k");
  const clang::NamedDecl *bad = find(ctx.getTranslationUnitDecl(), "bad", true);
  const clang::NamedDecl *twice = find(ctx.getTranslationUnitDecl(), "twice", true);
  ASSERT_TRUE(f && p && g && h && k && bad && twice);
  Engine e;
  struct Case {
    const char *description;
    std::vector<const clang::NamedDecl *> declarations;
    const char *expected;
  } cases[] = {
      // Named declarations are quoted as the front end quotes them; no modifier and q
      // qualify, Q does not, p adds the parameter types of a function.
      {"member function %p0 $(symbol)$ and %Q0", {f}, "member function 'B::f(int)' and 'f'"},
      {"%0 %q0 %pQ0 %Qp0 %qp0", {f}, "'B::f' 'B::f' 'f(int)' 'f(int)' 'B::f(int)'"},
      {"%p0 %p1 %p2", {g, h, k}, "'g(void)' 'h(int, ...)' 'k(bool)'"},
      {"variable %p0 has no parameter list", {p}, "variable 'p' has no parameter list"},
      // Template arguments are part of the name.
      {"%0 and %Q0", {bad}, "'n::bad<int>' and 'bad<int>'"},
      {"%p0", {twice}, "'twice<int>(int)'"},
  };
  // Afresh, then while a unit is walked (the texts of declarations are kept: the second
  // round reads them, with and without the types of values), then after the walk.
  auto check = [&](const char *when) {
    e.probe.withTypes = false;
    for (const Case &c : cases) {
      EXPECT_EQ(formatWith(e.diags, e.probe, c.description,
                           [&](LintDiagBuilder &b) {
                             for (const clang::NamedDecl *d : c.declarations)
                               b << d;
                           }),
                c.expected)
          << c.description << " " << when;
      EXPECT_EQ(e.probe.params.symbols.size(), llvm::StringRef(c.description).count('%')) << c.description;
    }
    e.probe.withTypes = true;
    EXPECT_EQ(formatWith(e.diags, e.probe, "likely use of null pointer %0 $(symbol)$", [&](LintDiagBuilder &b) { b << p; }),
              "likely use of null pointer 'p' of type 'int *' ")
        << when;
    EXPECT_EQ(formatWith(e.diags, e.probe, "%0 %Q0", [&](LintDiagBuilder &b) { b << f; }),
              "'B::f' of type 'void (int)'  'f' of type 'void (int)' ")
        << when;
  };
  check("afresh");
  setCurrentASTContextSlot(&ctx);
  check("walk, round 0");
  check("walk, round 1");
  setCurrentASTContextSlot(nullptr);
  check("after the walk");
}

TEST(Formatter, KeptNamesOfManyDeclarationsAcrossUnits) {
  // Names longer than a short string holds in place, many more than the first room of the
  // kept texts: each is read back whole after the store grew, and a second unit walked
  // after the first reads its own names.
  auto unitOf = [](const char *prefix) {
    std::string code;
    for (int i = 0; i < 300; ++i)
      code += "int " + std::string(prefix) + "_variable_with_a_long_name_" + std::to_string(i) + ";\n";
    return clang::tooling::buildASTFromCodeWithArgs(code, {"-xc", "-std=c11"});
  };
  std::unique_ptr<clang::ASTUnit> first = unitOf("first"), second = unitOf("second");
  ASSERT_TRUE(first && second);
  Engine e;
  auto checkUnit = [&](clang::ASTUnit &unit, const char *prefix) {
    setCurrentASTContextSlot(&unit.getASTContext());
    std::vector<const clang::VarDecl *> vars;
    for (const clang::Decl *d : unit.getASTContext().getTranslationUnitDecl()->decls())
      if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
        vars.push_back(v);
    ASSERT_EQ(vars.size(), 300u);
    for (int round = 0; round < 2; ++round)
      for (size_t i = 0; i < vars.size(); ++i)
        EXPECT_EQ(formatWith(e.diags, e.probe, "%0 and %Q0", [&](LintDiagBuilder &b) { b << vars[i]; }),
                  "'" + std::string(prefix) + "_variable_with_a_long_name_" + std::to_string(i) + "' and '" + prefix +
                      "_variable_with_a_long_name_" + std::to_string(i) + "'")
            << prefix << " round " << round << " #" << i;
  };
  checkUnit(*first, "first");
  checkUnit(*second, "second");
  checkUnit(*first, "first");
  setCurrentASTContextSlot(nullptr);
}

TEST(Formatter, UnprintableCharactersInStringArguments) {
  Engine e;
  struct Case {
    std::string argument;
    const char *expected;
  } cases[] = {
      {std::string("c\001d\377e"), "c<U+0001>d<FF>e"},
      {std::string("tab\tnew\nline"), "tab\tnew\nline"},
      {std::string("del\x7f"), "del<U+007F>"},
      {std::string("caf\xc3\xa9 \xe2\x80\x8b"), "caf\xc3\xa9 \xe2\x80\x8b"}, // printable and formatting
      {std::string("c1\xc2\x85"), "c1<U+0085>"},                               // a C1 control
      {std::string("cut\xe2\x80"), "cut<E2><80>"},                             // a truncated sequence
      {std::string("nul\0in", 6), "nul<U+0000>in"},
  };
  for (const Case &c : cases) {
    // Both the bare "%0" and a placeholder inside text escape, and both record the
    // unescaped string.
    EXPECT_EQ(formatWith(e.diags, e.probe, "%0", [&](LintDiagBuilder &b) { b << c.argument; }), c.expected);
    ASSERT_EQ(e.probe.params.strings.size(), 1u);
    EXPECT_EQ(e.probe.params.strings[0], c.argument);
    EXPECT_EQ(formatWith(e.diags, e.probe, "[%0 $(string)$]", [&](LintDiagBuilder &b) { b << c.argument; }),
              std::string("[") + c.expected + "]");
    ASSERT_EQ(e.probe.params.strings.size(), 1u);
    EXPECT_EQ(e.probe.params.strings[0], c.argument);
  }
}

// A character that is not written as it stands, at every place of a longer text: the text
// around it is taken up to eight characters at a time, and a run must neither swallow it
// nor stop short of it.
TEST(Formatter, EveryByteEscapedAtEveryPlaceOfARun) {
  Engine e;
  const std::string around = "abcdefghijklmnopqrstuvwxyz{|}~ 0123";
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = char(byte);
    char escaped[16];
    std::string expected(1, c);
    if ((byte < 0x20 && !(byte >= 0x09 && byte <= 0x0D)) || byte == 0x7F)
      expected.assign(escaped, size_t(std::snprintf(escaped, sizeof escaped, "<U+%04X>", byte)));
    else if (byte >= 0x80)
      expected.assign(escaped, size_t(std::snprintf(escaped, sizeof escaped, "<%02X>", byte)));
    for (size_t at = 0; at <= 18; ++at) {
      const std::string argument = around.substr(0, at) + c + around.substr(at);
      ASSERT_EQ(formatWith(e.diags, e.probe, "%0", [&](LintDiagBuilder &b) { b << argument; }),
                around.substr(0, at) + expected + around.substr(at))
          << "byte " << byte << " at " << at;
    }
  }
}

// While a unit is walked, the types of messages are printed once and kept: each text must be
// the one the front end prints afresh, with its "aka" decided by the message's own types.
TEST(Formatter, TypesKeptDuringAWalkPrintAsTheFrontEndPrintsThem) {
  std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCodeWithArgs(
      "typedef unsigned int U; typedef U V; struct S { int m; }; U u; V v; unsigned int w; struct S s;",
      {"-xc", "-std=c11"});
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  auto typeOf = [&](llvm::StringRef name) {
    for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
      if (const auto *var = llvm::dyn_cast<clang::VarDecl>(d); var && var->getName() == name)
        return var->getType();
    return clang::QualType();
  };
  clang::QualType u = typeOf("u"), v = typeOf("v"), w = typeOf("w"), s = typeOf("s");
  ASSERT_FALSE(u.isNull() || v.isNull() || w.isNull() || s.isNull());
  Engine e;
  e.diags.SetArgToStringFn(&clang::FormatASTNodeDiagnosticArgument, &ctx);
  struct Case {
    const char *description;
    std::vector<clang::QualType> types;
    const char *expected;
  } cases[] = {
      {"%0", {u}, "'U' (aka 'unsigned int')"},
      {"%0 then %1", {u, u}, "'U' (aka 'unsigned int') then 'U'"},
      {"%0 then %1", {u, w}, "'U' (aka 'unsigned int') then 'unsigned int'"},
      {"%0 then %1", {v, u}, "'V' (aka 'unsigned int') then 'U' (aka 'unsigned int')"},
      {"%0", {w}, "'unsigned int'"},
      {"%0 and again %0", {u}, "'U' (aka 'unsigned int') and again 'U'"},
      {"%0 and %1", {s, w}, "'struct S' and 'unsigned int'"},
  };
  auto run = [&](const Case &c) {
    return formatWith(e.diags, e.probe, c.description, [&](LintDiagBuilder &b) {
      for (clang::QualType t : c.types)
        b << t;
    });
  };
  for (const Case &c : cases)
    EXPECT_EQ(run(c), c.expected) << c.description << " (afresh)";
  setCurrentASTContextSlot(&ctx);
  for (int round = 0; round < 2; ++round)
    for (const Case &c : cases)
      EXPECT_EQ(run(c), c.expected) << c.description << " (walk, round " << round << ")";
  setCurrentASTContextSlot(nullptr);
  for (const Case &c : cases)
    EXPECT_EQ(run(c), c.expected) << c.description << " (after the walk)";
}

namespace {

/// Formats every diagnostic with the description of its id, keeping all it recorded.
class RecordingProbe : public clang::DiagnosticConsumer {
public:
  bool withTypes = false;
  struct Formatted {
    std::string text;
    bool mayHoldBlankRun;
    std::vector<std::string> strings;
    std::vector<const clang::NamedDecl *> symbols;
    std::vector<clang::QualType> types;
    bool operator==(const Formatted &) const = default;
  };
  std::vector<Formatted> formatted;
  void HandleDiagnostic(clang::DiagnosticsEngine::Level, const clang::Diagnostic &info) override {
    llvm::SmallString<128> out("kept ");
    MessageParameters params;
    params.strings.push_back("before");
    const bool blankRun = formatMessage(info, withTypes, &params, out);
    formatted.push_back({out.str().str(), blankRun, params.strings, params.symbols, params.types});
  }
};

} // namespace

// While a unit is walked, a message formatted before with the same arguments is read back
// with what formatting recorded: text, blank-run answer, strings, symbols and types are those
// of a message formatted afresh, appended after what the output and the record held. Another
// string (of the same length), number, declaration, type or typed flag is another message,
// and another unit walked reads its own declarations.
TEST(Formatter, MessagesKeptDuringAWalkFormatAsAfresh) {
  initializeCatalogue();
  auto unitOf = [](const char *prefix) {
    std::string code = "typedef unsigned int U; U " + std::string(prefix) + "_u; int " + prefix + "_plain;";
    return clang::tooling::buildASTFromCodeWithArgs(code, {"-xc", "-std=c11"});
  };
  std::unique_ptr<clang::ASTUnit> first = unitOf("first"), second = unitOf("second");
  ASSERT_TRUE(first && second);
  RecordingProbe probe;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs());
  registerSystemDiagnostics(*ids);
  clang::DiagnosticsEngine diags{ids, new clang::DiagnosticOptions(), &probe, false};
  auto run = [&](clang::ASTUnit &unit) {
    clang::ASTContext &ctx = unit.getASTContext();
    diags.SetArgToStringFn(&clang::FormatASTNodeDiagnosticArgument, &ctx);
    std::vector<const clang::VarDecl *> vars;
    for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
      if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
        vars.push_back(v);
    EXPECT_EQ(vars.size(), 2u);
    const clang::VarDecl *u = vars[0], *plain = vars[1];
    probe.formatted.clear();
    for (bool withTypes : {false, true}) {
      probe.withTypes = withTypes;
      for (const std::string &text : {std::string("a string longer than a short one holds"), std::string("a string  longer than a short one held")})
        for (int number : {3, 4}) {
          LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, diag::alignment_specification_mismatch);
          b << static_cast<const clang::NamedDecl *>(u) << number << text << "other";
        }
      for (const clang::VarDecl *v : {u, plain, u}) {
        LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, diag::arithmetic_conversion);
        b << "initialization" << v->getType() << plain->getType();
      }
      for (int member : {0, 1, 0}) {
        LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, diag::autosar_assignment_operator_not_returning_this);
        b << member << static_cast<const clang::NamedDecl *>(plain);
      }
    }
    return probe.formatted;
  };
  setCurrentASTContextSlot(nullptr);
  const std::vector<RecordingProbe::Formatted> firstAfresh = run(*first), secondAfresh = run(*second);
  ASSERT_EQ(firstAfresh.size(), 20u);
  EXPECT_EQ(firstAfresh[0].text, "kept declaration of 'first_u' specifies an alignment of 3 differently from another "
                                 "declaration that derives an equivalent alignment on a different basis (a string "
                                 "longer than a short one holds vs other)");
  EXPECT_EQ(firstAfresh[10].text, "kept declaration of 'first_u' of type 'unsigned int'  specifies an alignment of 3 "
                                  "differently from another declaration that derives an equivalent alignment on a "
                                  "different basis (a string longer than a short one holds vs other)");
  EXPECT_TRUE(firstAfresh[10].mayHoldBlankRun);
  EXPECT_FALSE(firstAfresh[0].mayHoldBlankRun);
  EXPECT_EQ(firstAfresh[0].strings, (std::vector<std::string>{"before", "3", "a string longer than a short one holds", "other"}));
  for (clang::ASTUnit *unit : {first.get(), second.get(), first.get()}) {
    setCurrentASTContextSlot(&unit->getASTContext());
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(run(*unit), unit == first.get() ? firstAfresh : secondAfresh) << "round " << round;
  }
  setCurrentASTContextSlot(nullptr);
  EXPECT_EQ(run(*second), secondAfresh);
}

namespace {

/// Formats every diagnostic with the description of its id twice: as messages are formatted
/// (`formatMessage`) and afresh from the catalogue's text (`formatDiagnostic`).
class TwiceFormattingProbe : public clang::DiagnosticConsumer {
public:
  std::vector<RecordingProbe::Formatted> kept, afresh;
  void HandleDiagnostic(clang::DiagnosticsEngine::Level, const clang::Diagnostic &info) override {
    for (bool fresh : {false, true}) {
      llvm::SmallString<128> out("kept ");
      MessageParameters params;
      params.strings.push_back("before");
      const bool blankRun = fresh ? formatDiagnostic(info, diagnosticTextOf(info.getID()), false, &params, out)
                                  : formatMessage(info, false, &params, out);
      (fresh ? afresh : kept).push_back({out.str().str(), blankRun, params.strings, params.symbols, params.types});
    }
  }
};

/// Prints a type argument as the number of the conversion: each one the engine makes shows.
void numberConversions(clang::DiagnosticsEngine::ArgumentKind, intptr_t, llvm::StringRef, llvm::StringRef,
                       llvm::ArrayRef<clang::DiagnosticsEngine::ArgumentValue>, llvm::SmallVectorImpl<char> &out,
                       void *cookie, llvm::ArrayRef<intptr_t>) {
  const std::string text = "conversion " + std::to_string(++*static_cast<int *>(cookie));
  out.append(text.begin(), text.end());
}

} // namespace

// A message without a location whose arguments are texts and numbers is kept outside a walk
// too: read back, in every round, it is what formatting afresh gives (text, blank-run answer,
// recorded strings), for other strings of one length, other numbers, selects and plurals. A
// message with a type among its arguments is not kept outside a walk: each one asks the
// engine again.
TEST(Formatter, MessagesWithoutLocationKeptAsFormattedAfresh) {
  initializeCatalogue();
  TwiceFormattingProbe probe;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs());
  registerSystemDiagnostics(*ids);
  clang::DiagnosticsEngine diags{ids, new clang::DiagnosticOptions(), &probe, false};
  setCurrentASTContextSlot(nullptr);
  for (int round = 0; round < 3; ++round) {
    for (const char *place : {"line 12 of 'a.c'", "line 13 of 'a.c'", "line 12 of 'b.c'"})
      for (const char *tail : {"", ",  repeated"}) {
        LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, diag::function_calls_at);
        b << "f(int)" << "g(void)" << place << tail;
      }
    for (unsigned which : {0u, 1u, 0u})
      for (int bits : {8, 64}) {
        LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, diag::could_not_process_extended_integer_type);
        b << which << bits;
      }
    for (unsigned qualifiers : {1u, 3u})
      for (unsigned count : {1u, 2u}) {
        LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, diag::cast_cv_loss);
        b << qualifiers << count;
      }
  }
  ASSERT_EQ(probe.kept.size(), 3u * 16u);
  EXPECT_EQ(probe.kept, probe.afresh);
  EXPECT_EQ(probe.kept[1].text, "kept function 'f(int)' calls 'g(void)' at line 12 of 'a.c',  repeated");
  EXPECT_TRUE(probe.kept[1].mayHoldBlankRun);
  EXPECT_EQ(probe.kept[1].strings,
            (std::vector<std::string>{"before", "f(int)", "g(void)", "line 12 of 'a.c'", ",  repeated"}));
  EXPECT_EQ(probe.kept[15].text, "kept cast drops const and volatile qualifiers");

  // A type argument: the engine converts it for every message, the same message included.
  int conversions = 0;
  diags.SetArgToStringFn(&numberConversions, &conversions);
  probe.kept.clear();
  probe.afresh.clear();
  const clang::QualType type = clang::QualType::getFromOpaquePtr(reinterpret_cast<void *>(uintptr_t(0x1000)));
  for (int i = 0; i < 2; ++i) {
    LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, diag::arithmetic_conversion);
    b << "initialization" << type << type;
  }
  ASSERT_EQ(probe.kept.size(), 2u);
  EXPECT_NE(probe.kept[0].text, probe.kept[1].text);
  EXPECT_EQ(conversions, 8);
}
