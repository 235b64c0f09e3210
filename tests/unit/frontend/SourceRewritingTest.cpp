/*
 * Drives rewriteSourceText, which changes source text before the front end reads it: directive
 * words, type library imports, sizeof in conditions, dropped words, absolute addresses, linkage
 * strings in C, nested comments and special floating suffixes. Replacements are padded with
 * blanks, so the served text is as long as the original and offsets hold in both. The helpers wrap
 * one pass each with different tables and flags, and return the input itself when the pass reports
 * no change. The last tests compare the pass that skips runs between stops with the token-by-token
 * scan, using the latter as the reference.
 */
#include "frontend/SourceRewriting.h"

#include "diag/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tarvex {
namespace {

// Expected texts have to be exactly as long as their input, so the runs of blanks in them are
// counted: "#elseif 1" becomes "#elif   1", with two blanks for the two lost letters.
struct Case {
  const char *name;
  const char *text;
  const char *served; // nullptr: served unchanged
};

std::string serve(const std::string &text, const PreprocessorWords &words,
                  const std::map<std::string, int32_t> &sizes, std::vector<SizeofUse> *uses = nullptr,
                  std::map<std::string, DropMeaning> drops = {}) {
  std::string served;
  std::vector<SizeofUse> local;
  std::vector<std::pair<uint32_t, char>> changes;
  SourceRewriteTables tables{words, sizes, std::move(drops)};
  // The served string is not read when the pass returns false; the text itself is the result then,
  // and no changed bytes may have been recorded.
  if (!rewriteSourceText(text, tables, served, uses ? *uses : local, nullptr, nullptr, &changes)) {
    EXPECT_TRUE(changes.empty());
    return text;
  }
  EXPECT_EQ(served.size(), text.size());
  // The changed bytes, in order, give the text back from the served one.
  EXPECT_TRUE(std::is_sorted(changes.begin(), changes.end()));
  // Each recorded byte is the original one at its offset. Writing them all over the served text
  // must restore the input, so a changed byte missing from the list shows up here, and the check
  // in the loop catches an entry for a byte that did not change.
  std::string back = served;
  for (auto [offset, byte] : changes) {
    EXPECT_NE(served[offset], byte);
    back[offset] = byte;
  }
  EXPECT_EQ(back, text);
  return served;
}

// Capitals keep a word's length while the front end, which compares directive names by case, no
// longer takes it for one of its own. A #macro line is blanked along with its backslash and its
// continued line, but the line breaks stay, so later lines keep their numbers.
TEST(SourceRewriting, DefaultWordTable) {
  const Case cases[] = {
      {"active words stay", "#include <a.h>\n# define X 1\n#if X\n#endif\n", nullptr},
      {"front-end words that are no words here", "#warning w\n#  include_next <a.h>\n#elifdef X\n",
       "#WARNING w\n#  INCLUDE_NEXT <a.h>\n#ELIFDEF X\n"},
      {"unknown words are left to the front end", "#foo bar\n", nullptr},
      {"the word macro loses its line", "#macro a b \\\n c\nint x;\n", "            \n  \nint x;\n"},
      {"a line marker", "# 12 \"a.c\"\n", nullptr},
      {"not at the start of a line", "x # warning\n#define S(a) #a\n#define T(a) \\\n  #warning\n", nullptr},
      {"inside comments and literals",
       "/*\n#warning\n*/ \"\\\n#warning\" // \\\n#warning\nR\"x(\n#warning\n)x\"\n", nullptr},
      {"after a comment at the start of a line", "/* c */ #warning\n", "/* c */ #WARNING\n"},
  };
  PreprocessorWords words;
  for (const Case &c : cases)
    EXPECT_EQ(serve(c.text, words, {}), c.served ? c.served : c.text) << c.name;
}

TEST(SourceRewriting, WordOptions) {
  PreprocessorWords words;
  // The result tells whether the word was newly enabled: "if" is active by default and gives
  // false.
  EXPECT_TRUE(words.enablePreprocessorWord("warning"));
  EXPECT_FALSE(words.enablePreprocessorWord("if"));
  EXPECT_TRUE(words.enablePreprocessorWord("asm"));
  EXPECT_EQ(words.preprocessorWordId("asm"), 27);
  EXPECT_TRUE(words.assignPreprocessorWord("elseif", "elif"));
  EXPECT_TRUE(words.assignPreprocessorWord("w", "include_next"));
  EXPECT_TRUE(words.assignPreprocessorWord("inc", "include"));
  // Assigning to an unknown word is refused and must leave no trace, so "x" still has the id 0 of
  // a word that is not in the table.
  EXPECT_FALSE(words.assignPreprocessorWord("x", "nosuch"));
  EXPECT_EQ(words.preprocessorWordId("x"), 0);
  words.removePreprocessorWord("pragma");
  // A longer replacement takes its extra letters from the blanks behind the word. "include_next"
  // has 11 letters more than "w", so 14 blanks shrink to 3; "inc" needs 4 and has a single blank
  // before "<a.h>", so that line stays as it is. A skipped #asm line is blanked up to a block
  // comment, which is kept together with the text after it.
  const Case cases[] = {
      {"enabled", "#warning w\n", nullptr},
      {"skipped to the end of its line", "#asm mov /* c\n */ x\n", "         /* c\n */ x\n"},
      {"assigned, shorter", "#elseif 1\n", "#elif   1\n"},
      {"assigned, longer with blanks to take", "#w              <a.h>\n#w\n", "#include_next   <a.h>\n#w\n"},
      {"assigned, longer without room", "#inc <a.h>\n", nullptr},
      {"assigned, longer at the end of a line", "#inc    \n", "#include\n"},
      {"removed", "#pragma once\n", "#PRAGMA once\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(serve(c.text, words, {}), c.served ? c.served : c.text) << c.name;
}

// The directory is dropped, the extension becomes .tlh and the attributes are blanked, apart from
// comments and continuations. "#include" is one character longer than "#import", so the blank
// before the name may go. Written without that blank, #import"ab" has 11 characters where
// #include"ab.tlh" needs 16, and it is left alone.
TEST(SourceRewriting, TypeLibraryImports) {
  PreprocessorWords words;
  EXPECT_TRUE(words.enablePreprocessorWord("import"));
  const Case cases[] = {
      {"a type library becomes the include of its header", "#import \"lib/x.tlb\" no_namespace\nint i;\n",
       "#include \"x.tlh\"                \nint i;\n"},
      {"angled names stay angled, without a blank when room is short", "#import <x.dll>\n",
       "#include<x.tlh>\n"},
      {"a longer name", "#import \"ab.tlb\"\n",
       "#include\"ab.tlh\"\n"},
      {"too long to fit", "#import\"ab\"\n",
       nullptr},
      {"continued attributes keep their continuation", "#import \"x.olb\" rename(\"a\", \\\n \"b\")\n",
       "#include \"x.tlh\"            \\\n     \n"},
      {"a block comment on the line stays one", "#import \"x.tlb\" /* a\n b */\n",
       "#include \"x.tlh\"/* a\n b */\n"},
      {"identifiers of libraries are no files", "#import \"progid:a.b\"\n#import \"libid:1\"\n",
       nullptr},
  };
  std::map<std::string, int32_t> sizes;
  for (const Case &c : cases) {
    std::string served;
    std::vector<SizeofUse> uses;
    // The fourth member turns the import rewriting on. The serve helper leaves it off, which is
    // why the pass is called directly here.
    SourceRewriteTables tables{words, sizes, {}, true};
    bool changed = rewriteSourceText(c.text, tables, served, uses);
    EXPECT_EQ(changed ? served : std::string(c.text), c.served ? c.served : c.text) << c.name;
    EXPECT_EQ(changed ? served.size() : 0u, changed ? std::string(c.text).size() : 0u) << c.name;
  }
  // Outside Microsoft compatibility #import is left to the front end.
  EXPECT_EQ(serve("#import \"x.tlb\"\n", words, {}), "#import \"x.tlb\"\n");
}

TEST(SourceRewriting, LintCommentsActInTextOrder) {
  PreprocessorWords words;
  // The first #warning comes before any option and goes to capitals; the second follows +ppw and
  // stays, and #asm is now blanked. After the block comment #warning is no word again, yet #msg is
  // served as "#warning": its four extra letters come out of five blanks, leaving one.
  const char *text = "#warning a\n//lint +ppw(warning, asm)\n#warning b\n#asm c\n"
                     "/*lint -ppw(warning) -ppw_asgn(msg, warning) */\n#warning d\n#msg     e\n";
  const char *served = "#WARNING a\n//lint +ppw(warning, asm)\n#warning b\n      \n"
                       "/*lint -ppw(warning) -ppw_asgn(msg, warning) */\n#WARNING d\n#warning e\n";
  // The words passed in are not changed by the comments in a text: this pass enables asm, and the
  // next one, given the same object, still starts with #asm unknown.
  EXPECT_EQ(serve(text, words, {}), served);
  // A word read before an option changes what it is is read afresh after it.
  EXPECT_EQ(serve("#asm x\n#asm y\n//lint +ppw(asm)\n#asm z\n#warning\n", words, {}),
            "#asm x\n#asm y\n//lint +ppw(asm)\n      \n#WARNING\n");
  // A comment that is no lint comment changes nothing.
  EXPECT_EQ(serve("// lint +ppw(warning)\n#warning\n", words, {}), "// lint +ppw(warning)\n#WARNING\n");
}

// Just #if and #elif lines are rewritten; sizeof in code or in a #define stays. The value replaces
// the whole expression, so the 11 characters of "sizeof(int)" become "4u" and nine blanks. A type
// without a size counts as 0 and is reported as not known, until the lint comment gives long the
// size 8; the letter after that number is ignored.
TEST(SourceRewriting, SizeofInConditions) {
  PreprocessorWords words;
  std::map<std::string, int32_t> sizes{{"int", 4}, {"unsigned long", -8}};
  std::vector<SizeofUse> uses;
  const char *text = "#if sizeof(int) == 4 && sizeof ( unsigned long ) < 0\n"
                     "#elif sizeof(long)\n"
                     "int n = sizeof(int);\n"
                     "#define S sizeof(int)\n"
                     "//lint -pp_sizeof(long, 8x)\n"
                     "#if sizeof(long) \\\n  + sizeof(int(*)[2]) + sizeof\n#endif\n";
  // A size is unsigned: the value carries the suffix u where it fits.
  const char *served = "#if 4u          == 4 && -8u                      < 0\n"
                       "#elif 0u          \n"
                       "int n = sizeof(int);\n"
                       "#define S sizeof(int)\n"
                       "//lint -pp_sizeof(long, 8x)\n"
                       "#if 8u           \\\n  + 0u                + 0     \n#endif\n";
  EXPECT_EQ(serve(text, words, sizes, &uses), served);
  // One entry for each sizeof replaced, in text order. long is there twice, first unknown and then
  // known, because the option stands between its two uses.
  ASSERT_EQ(uses.size(), 6u);
  // A sizeof that ends the directive has no operand: 0, reported without a value. The
  // text as collected keeps one blank before a first word that blanks precede.
  const std::pair<const char *, bool> expected[] = {{"int", true},  {" unsigned long", true}, {"long", false},
                                                    {"long", true}, {"int(*)[2]", false},   {"", false}};
  for (size_t i = 0; i < uses.size(); ++i) {
    EXPECT_EQ(uses[i].operand, expected[i].first) << i;
    EXPECT_EQ(uses[i].known, expected[i].second) << i;
    // Offsets point at the s of sizeof in the original text, and hold for the served text too as
    // both have the same length.
    EXPECT_EQ(std::string(text + uses[i].offset, 6), "sizeof") << i;
  }
}

// Each meaning fixes how far the blanking runs from the word. Gobble takes one more token, and the
// meanings that look for brackets take the closing one as well, with nested pairs counted. ToSemi
// passes over semicolons inside braces, so "S { a; b; } c;" goes as a whole, but it stops before a
// brace that closes the surrounding block, which the front end still needs.
TEST(SourceRewriting, DroppedWords) {
  PreprocessorWords words;
  std::map<std::string, DropMeaning> drops{{"G", DropMeaning::Gobble},       {"B", DropMeaning::ToBrackets},
                                           {"U", DropMeaning::UpToBrackets}, {"E", DropMeaning::ToEol},
                                           {"S", DropMeaning::ToSemi},       {"I", DropMeaning::IgnoreInit}};
  const Case cases[] = {
      {"gobble", "G 2 int x;\n", "    int x;\n"},
      {"gobble keeps comments", "G /* c */ 2 int x;\n", "  /* c */   int x;\n"},
      {"to brackets, nested", "B(a(b)[c]) int x;\n", "           int x;\n"},
      {"to brackets without brackets", "B 7 int x;\n", "    int x;\n"},
      {"up to brackets", "U 7 x [a] int x;\n", "          int x;\n"},
      {"to the end of the line", "E a b (\nint x;\n", "       \nint x;\n"},
      {"to the semicolon outside braces", "S { a; b; } c; int x;\n", "               int x;\n"},
      {"the word alone", "I void f(void);\n", "  void f(void);\n"},
      {"not in directive lines, strings or longer words", "#define M G 2\nchar *s = \"G 1\"; int GG;\n",
       nullptr},
      {"the dropped text ends before a directive line", "G\n#define X\n", " \n#define X\n"},
      {"to the semicolon stops at the brace that closes the block", "void f(void) { S a }\nint y;\n",
       "void f(void) {     }\nint y;\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(serve(c.text, words, {}, nullptr, drops), c.served ? c.served : c.text) << c.name;
  // Lint comments change the words for the text after them.
  EXPECT_EQ(serve("A 1 x;\n//lint -rw_asgn(A, _gobble)\nA 1 y;\n//lint -rw(A)\nA 1 z;\n", words, {}),
            "A 1 x;\n//lint -rw_asgn(A, _gobble)\n    y;\n//lint -rw(A)\nA 1 z;\n");
}

/// The served text of a C or C++ module, with the offsets and messages of its notices.
std::string serveNotices(const std::string &text, bool cLanguage, bool atSignSpecifier,
                         std::vector<ServedNotice> &notices) {
  PreprocessorWords words;
  std::map<std::string, int32_t> sizes;
  std::string served;
  std::vector<SizeofUse> uses;
  // The flags are set by position: type library imports and nested comments are off, then come the
  // C language and the at sign as a specifier. Adding a member in between would shift them without
  // an error, since they are all bool.
  SourceRewriteTables tables{words, sizes, {}, false, false, cLanguage, atSignSpecifier};
  if (!rewriteSourceText(text, tables, served, uses, nullptr, &notices))
    return text;
  EXPECT_EQ(served.size(), text.size());
  return served;
}

// What follows the at sign is read as a cast-expression, so in "struct S @ 0x100 *p" the star ends
// the address and "*p" survives. The at sign and its operand are blanked at file scope and in
// function bodies; those of members and parameters are left for the front end, which is why the
// scan has to tell a class body from a function's.
TEST(SourceRewriting, AbsoluteAddresses) {
  struct AddressCase {
    const char *name;
    const char *text;
    const char *served;
    // Offsets of the at signs that were blanked, one notice for each: "int a @ 1, b @ 2;" gives 6
    // and 13. An at sign left in place gives no notice.
    std::vector<uint32_t> at;
  };
  const AddressCase cases[] = {
      {"a number", "int x @ 0x2000;\n", "int x         ;\n", {6}},
      {"before a body", "void f(void) @ 0x40 { }\n", "void f(void)        { }\n", {13}},
      {"before an initializer", "int y @ 16 = 5;\n", "int y      = 5;\n", {6}},
      {"two declarators", "int a @ 1, b @ 2;\n", "int a    , b    ;\n", {6, 13}},
      {"a segment name", "char p @ \"SEG\" \"B\";\n", "char p            ;\n", {7}},
      {"a cast-expression only", "struct S @ 0x100 *p;\n", "struct S         *p;\n", {9}},
      {"parentheses and unary operators", "int z @ -(4 + 1) = 1;\n", "int z            = 1;\n", {6}},
      {"a cast and a member", "int w @ (int)b.c[2];\n", "int w              ;\n", {6}},
      {"a keyword after it stays for the front end", "static @ int v;\n", nullptr, {}},
      {"not in comments, strings or directives", "/* @ 1 */ char *s = \"@ 2\";\n#define A @ 3\n", nullptr, {}},
      {"a member's stays for the front end", "struct T { int m @ 4; };\n", nullptr, {}},
      {"a member's after a nested body", "struct U { struct { int i; } in; int j @ 1; };\n", nullptr, {}},
      {"a parameter's stays for the front end", "void g(int p @ 2);\n", nullptr, {}},
      {"in a function's body", "void h(void) { static int v @ 8; }\n", "void h(void) { static int v    ; }\n", {28}},
      {"after a class body closes", "struct V { int k; };\nint q @ 3;\n", "struct V { int k; };\nint q    ;\n", {27}},
  };
  for (const AddressCase &c : cases) {
    std::vector<ServedNotice> notices;
    EXPECT_EQ(serveNotices(c.text, false, false, notices), c.served ? c.served : c.text) << c.name;
    std::vector<uint32_t> at;
    for (const ServedNotice &n : notices) {
      at.push_back(n.offset);
      EXPECT_EQ(n.diagID, unsigned(diag::non_standard_at_absolute_address)) << c.name;
    }
    EXPECT_EQ(at, c.at) << c.name;
  }
  // Under @m an at sign before a keyword goes alone.
  std::vector<ServedNotice> notices;
  // The same text is served unchanged without the flag; with it, the one byte of the at sign
  // becomes a blank and int stays.
  EXPECT_EQ(serveNotices("static @ int v;\n", false, true, notices), "static   int v;\n");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].offset, 7u);
}

TEST(SourceRewriting, LinkageSpecificationsInC) {
  std::vector<ServedNotice> notices;
  // extern inside a longer word, or in a directive, begins nothing.
  for (const char *text : {"xextern \"C\" int f(void);\n", "externC \"C\" int g(void);\n",
                           "aaaaaaaaaaaaaaaaextern \"C\" int h(void);\n", "#define L extern \"C\"\n"}) {
    EXPECT_EQ(serveNotices(text, true, false, notices), text);
    EXPECT_TRUE(notices.empty()) << text;
  }
  // Before a single declaration just the string goes, since extern is still meaningful in C. The
  // notice points at the string, at offset 7, and not at extern.
  EXPECT_EQ(serveNotices("extern \"C\" int f(void);\n", true, false, notices), "extern     int f(void);\n");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].offset, 7u);
  EXPECT_EQ(notices[0].diagID, unsigned(diag::language_linkage_spec_in_c));
  notices.clear();
  // A block: extern, the string and both braces go; inner braces and blocks stay paired.
  EXPECT_EQ(serveNotices("extern \"C\" {\nstruct S { int a; };\nextern \"C\" { int g(void); }\n}\nint h;\n", true,
                         false, notices),
            "            \nstruct S { int a; };\n             int g(void);  \n \nint h;\n");
  // The outer and the inner block each give a notice. The braces of struct S must not be taken for
  // the end of either block.
  EXPECT_EQ(notices.size(), 2u);
  notices.clear();
  // C++ keeps its linkage specifications; extern without a string stays.
  EXPECT_EQ(serveNotices("extern \"C\" int f(void);\n", false, false, notices), "extern \"C\" int f(void);\n");
  // The first extern has no string and is kept; the second loses its string with the L prefix.
  EXPECT_EQ(serveNotices("extern int e; extern L\"C\" int w;\n", true, false, notices),
            "extern int e; extern      int w;\n");
  EXPECT_EQ(notices.size(), 1u);
}

// A backslash before "\n" or "\r\n" joins the lines, so from 0 the end is the newline at 9, after
// "c". The last line has no newline and ends at the size of the text, 11.
TEST(SourceRewriting, LogicalLineEnd) {
  llvm::StringRef text = "a \\\nb\\\r\nc\nd";
  EXPECT_EQ(logicalLineEnd(text, 0), 9u);
  EXPECT_EQ(logicalLineEnd(text, 10), text.size());
}

} // namespace
} // namespace tarvex

namespace tarvex {
namespace {

std::string serveWith(const std::string &text, bool nestedComments, std::vector<SizeofUse> *uses = nullptr) {
  PreprocessorWords words;
  std::map<std::string, int32_t> sizes;
  std::string served;
  std::vector<SizeofUse> local;
  // The fifth member lets comments nest; the sizes are empty, so any sizeof with a complete
  // operand is unknown here.
  SourceRewriteTables tables{words, sizes, {}, false, nestedComments};
  if (!rewriteSourceText(text, tables, served, uses ? *uses : local))
    return text;
  EXPECT_EQ(served.size(), text.size());
  return served;
}

// The word is replaced when it stands right after a lone "0.", which leaves 1.nan, 00.nan and
// 0.5nan alone. In "0.nanf" the f moves up behind "0.0", because a blank in between would split it
// from the number.
TEST(SourceRewriting, ZeroSpecialFloatingSuffixes) {
  const Case cases[] = {
      {"nan", "double d = 0.nan;", "double d = 0.0  ;"},
      {"any case", "double d = 0.NaN, e = 0.INFINITY;", "double d = 0.0  , e = 0.0       ;"},
      {"a suffix after the word stays", "float f = 0.nanf;", "float f = 0.0f  ;"},
      {"only zero and a period", "double d = 1.nan + 00.nan + 0.5nan;", nullptr},
      {"not in literals or comments", "char *s = \"0.nan\"; /* 0.nan */", nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(serveWith(c.text, false), c.served ? c.served : c.text) << c.name;
}

TEST(SourceRewriting, NestedComments) {
  const Case cases[] = {
      {"an inner comment's closer is blanked", "/* a /* b */ c */ int x;", "/* a /* b    c */ int x;"},
      {"two levels", "/* /* /* */ */ */x", "/* /* /*       */x"},
      {"unclosed: the inner closers stay blanked", "/* a /* b */\n", "/* a /* b   \n"},
      {"a plain comment", "/* a */ int x; /* b */", nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(serveWith(c.text, true), c.served ? c.served : c.text) << c.name;
  EXPECT_EQ(serveWith("/* a /* b */ c */", false), "/* a /* b */ c */") << "without the flag";
}

// Where the scan of blanks and comments ends decides whether a '#' begins a directive:
// a front-end word that is no word here is served in capitals only at a line's start.
TEST(SourceRewriting, BlankRunsAndCommentEnds) {
  using namespace std::string_literals;
  // The #warning in each text is a probe: capitals mean that the scan saw the '#' at the start of
  // a line with nothing but blanks and comments before it, lowercase that it was inside a comment
  // or behind a token.
  const Case cases[] = {
      {"every blank character before the '#'", " \t\f\v\r  #warning w\n", " \t\f\v\r  #WARNING w\n"},
      {"blanks, then a continuation", "  \\\n #warning\n", "  \\\n #WARNING\n"},
      {"blanks after a token", "x   \t #warning\n", nullptr},
      {"stars and slashes apart inside the comment", "/* a * b / c *\n/ **/ #warning\n",
       "/* a * b / c *\n/ **/ #WARNING\n"},
      {"the first closer ends the comment", "/* x */#warning */\n", "/* x */#WARNING */\n"},
      {"a comment without closer runs to the end", "/* a * / #warning\n", nullptr},
      {"a star as the last character", "/* a *", nullptr},
      {"a closer right after the opener's star", "/*/ #warning */ #warning\n", "/*/ #warning */ #WARNING\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(serveWith(c.text, false), c.served ? c.served : c.text) << c.name;
  // A null character inside the comment does not end the search for its closer.
  EXPECT_EQ(serveWith("/* a\0b */#warning\n"s, false), "/* a\0b */#WARNING\n"s);
  // Words glued to '$', digits or bytes above 0x7f are other words than the dropped one.
  PreprocessorWords words;
  std::map<std::string, DropMeaning> drops{{"G", DropMeaning::Gobble}};
  // Only the G standing alone is dropped, together with the 2 after it. Taking '$', digits or high
  // bytes for word boundaries would blank parts of the other words.
  EXPECT_EQ(serve("G$ G1 G\xc3\xa9 $G 1G G 2;\n", words, {}, nullptr, drops), "G$ G1 G\xc3\xa9 $G 1G    ;\n");
}

// A word right before a quote: the prefix of a raw string (whose lines are no
// directives), the prefix of an ordinary literal, or a dropped word.
TEST(SourceRewriting, WordsBeforeQuotes) {
  // The last #warning in each text proves that the literal before it ended where it should. In
  // LR"x( the sequence )" is content and just )x" closes, so the #warning inside keeps its case.
  const Case cases[] = {
      {"raw strings", "u8R\"(\n#warning\n)\" LR\"x(\n#warning )\"\n)x\"\n#warning\n",
       "u8R\"(\n#warning\n)\" LR\"x(\n#warning )\"\n)x\"\n#WARNING\n"},
      {"other prefixes", "u8\"a\" L'b' U\"\\\"\" x\"c\"\n#warning\n", "u8\"a\" L'b' U\"\\\"\" x\"c\"\n#WARNING\n"},
      {"a number before a quote", "1\"a\"\n#warning\n", "1\"a\"\n#WARNING\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(serveWith(c.text, false), c.served ? c.served : c.text) << c.name;
  PreprocessorWords words;
  std::map<std::string, DropMeaning> drops{{"G", DropMeaning::Gobble}, {"R", DropMeaning::IgnoreInit}};
  // G swallows the string as its one token. R loses its meaning as a prefix once it is blanked,
  // and "(a)" remains as an ordinary string.
  EXPECT_EQ(serve("G\"s\" x;\nG 1;\nR\"(a)\";\n", words, {}, nullptr, drops), "     x;\n   ;\n \"(a)\";\n")
      << "a dropped word goes before it is taken for a raw string's prefix";
}

TEST(SourceRewriting, SizeofAfterCommentsAndSplices) {
  std::map<std::string, int32_t> sizes{{"int", 4}};
  PreprocessorWords words;
  std::vector<SizeofUse> uses;
  // The comment between sizeof and its operand is blanked along with them, as it lies inside the
  // replaced text. In the second text the backslash and the line break are kept, so the blanks
  // continue on the next line.
  EXPECT_EQ(serve("#if sizeof /* c */ (int) == 4\n#endif\n", words, sizes, &uses),
            "#if 4u                   == 4\n#endif\n");
  EXPECT_EQ(serve("#if sizeof \\\n(int) == 4\n#endif\n", words, sizes, &uses),
            "#if 4u     \\\n      == 4\n#endif\n");
  // The pass appends to the vector: the two calls above share it, and the second entry belongs to
  // the spliced text.
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[1].operand, "int");
}

TEST(SourceRewriting, SizeofWithoutOperand) {
  std::vector<SizeofUse> uses;
  EXPECT_EQ(serveWith("#if sizeof\n#endif\n", false, &uses), "#if 0     \n#endif\n");
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].operand, "");
  EXPECT_FALSE(uses[0].known);
  uses.clear();
  // With no closing parenthesis everything up to the end of the directive is replaced by 0. The
  // use counts as known although no size for x was given.
  EXPECT_EQ(serveWith("#if sizeof(x\n#endif\n", false, &uses), "#if 0       \n#endif\n");
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_TRUE(uses[0].known) << "a missing ')' gives no 2491";
}

/// Everything one pass gives, as text: the served text (empty when unchanged), the sizeof
/// uses, the notices, the changed bytes, the words that skip bodies and the options applied.
std::string passResult(const std::string &text, bool cLanguage, bool atSignSpecifier, bool nestedComments,
                       bool tokenByToken) {
  PreprocessorWords words;
  std::map<std::string, int32_t> sizes{{"int", 4}};
  std::string served;
  std::vector<SizeofUse> uses;
  std::vector<uint32_t> ignored;
  std::vector<ServedNotice> notices;
  std::vector<std::pair<uint32_t, char>> changes;
  std::vector<ServedTextOption> applied;
  // The last member selects the token-by-token scan; the remaining ones are the same for both runs
  // that are compared.
  SourceRewriteTables tables{words, sizes, {}, false, nestedComments, cLanguage, atSignSpecifier, tokenByToken};
  tables.appliedOptions = &applied;
  // An unchanged text gives an empty first part, so two passes also have to agree on whether they
  // changed anything.
  std::string out = rewriteSourceText(text, tables, served, uses, &ignored, &notices, &changes) ? served : "";
  out += "\nuses:";
  for (const SizeofUse &u : uses)
    out += " " + std::to_string(u.offset) + "=" + u.operand + (u.known ? "+" : "-");
  out += "\nnotices:";
  for (const ServedNotice &n : notices)
    out += " " + std::to_string(n.offset) + "/" + std::to_string(n.diagID);
  out += "\nchanges:";
  // The byte is written as a number, so that line breaks, control characters and bytes above 0x7f
  // stay readable and distinct in a failure message.
  for (auto [offset, byte] : changes)
    out += " " + std::to_string(offset) + ":" + std::to_string(int(byte));
  out += "\nignored:";
  for (uint32_t w : ignored)
    out += " " + std::to_string(w);
  out += "\napplied:";
  for (const ServedTextOption &o : applied)
    out += " " + o.name + "(" + std::to_string(o.arguments.size()) + ")";
  return out;
}

/// The pass that skips runs between stops gives what the token-by-token scan gives, in C
/// and C++, with and without @m and nested comments.
void expectSkippingAgrees(const std::string &text, const std::string &label) {
  // The three low bits of mode give the flags: 5 is binary 101, which is C with nested comments
  // and without @m.
  for (int mode = 0; mode < 8; ++mode) {
    const bool c = mode & 1, atM = mode & 2, nested = mode & 4;
    EXPECT_EQ(passResult(text, c, atM, nested, false), passResult(text, c, atM, nested, true))
        << label << " (C " << c << ", @m " << atM << ", nested " << nested << "): [" << text << "]";
  }
}

TEST(SourceRewriting, SkippedRunsAgreeWithTheTokenScan) {
  // Each case also stands after fillers of several lengths, so that its stops fall at every
  // place of the blocks the stops are found in, and at the end of the text.
  const char *cases[] = {
      "extern \"C\" int f(void);\n",
      "extern \"C\" {\nint g;\n}\n",
      "} } extern \"C\" { { } int g; } }\nextern \"C\" { extern \"C\" { } { } } } int k;\n",
      "{ { extern \"C\" {\n#define B }\n{ \"}\" '}' /* } */ } } } extern \"C\" { }\n",
      "xextern \"C\" int h;\nnext text context extent\n",
      "int x @ 0x2000;\nstruct T { int m @ 4; };\n",
      "char *s = \"@ 2\"; /* @ */ int y;\n",
      "static @ int v;\n",
      "#define A @ 3\nint z;\n",
      "a = 1'000 + 0x1'F'a'b';\n",
      "b = 1e+5 + 0x1p-3 + 1.5e-2 + .5;\n",
      "c = 0.nan + 0.Infinityf + 0.0;\n",
      "d = 1e+'a';\n",
      "e = u8\"x\" L'y' R\"z(a\"b)z\" uR\"(q)\" x\"r\";\n",
      "f = R \"(no)\";\n",
      "/* c */ #warning w\n   #  include_next <a.h>\n",
      "x # warning\n#define S(a) #a\n",
      "#if sizeof(int) > 2\n#elif sizeof ( long ) \\\n > 1\n#endif\n",
      "// line \\\n#warning w\n",
      "\"\\\n#warning\" '\\'' '\\\\'\n",
      "a \\\n#warning\nb \\\r\n# warning\n",
      "/* a /* b */ c */ d;\n",
      "/*lint -ppw(warning) */\n#warning w\n",
      "//lint -rw_asgn(gone, _gobble)\ngone 1 int k;\n",
      "//lint -rw_asgn(skip, _ignore_init)\nskip void f(void) { }\n",
      "//lint -pp_sizeof(long, 8)\n#if sizeof(long) == 8\n#endif\n",
      "p->a.b[1] = (q).c;\n",
      "$x\xc3\xa9 = y\x01z;\r\n\f\v\t#define T 1\n",
      "extern/* c */\"C\" int m;\nextern\n#define X\n\"C\" int n;\n",
      "extern \\\n\"C\" int o;\n",
      "'unclosed\n\"unclosed\nint after;\n",
      "/* unclosed comment",
      "\\",
      "#",
      "@",
      "x",
  };
  // 42 characters long, with brackets and blanks of its own. Cut short, it may end inside a word
  // or an open parenthesis, and the snippet then starts in that state.
  const std::string filler = "int filler_a = (1 + 2) * b[3]; long cc;\n  ";
  for (const char *snippet : cases)
    for (size_t pad : {0, 1, 13, 47, 61, 62, 63, 64, 65, 66, 127, 128})
      for (size_t tail : {0, 1, 3, 70}) {
        std::string text;
        while (text.size() < pad)
          text += filler;
        // Whole fillers are appended first and then cut to the exact length. A pad of 61 takes
        // two, 84 characters, and keeps "(1 +" as its end; a pad of 1 leaves an "i" glued to the
        // snippet, so "extern" is read as "iextern".
        text.resize(pad);
        text += snippet;
        // A tail longer than the filler is made up with blanks: 70 is 42 characters of filler and
        // 28 blanks. Tails of 0, 1 and 3 keep the snippet close to the end of the text, where
        // there is no full block left to load.
        text += filler.substr(0, std::min(tail, filler.size())) + std::string(tail > filler.size() ? tail - filler.size() : 0, ' ');
        expectSkippingAgrees(text, std::string(snippet) + " after " + std::to_string(pad));
      }
}

// Pieces that open something are drawn independently of those that close it, so many texts hold
// unclosed quotes, comments and brackets.
TEST(SourceRewriting, SkippedRunsAgreeOnMixedTexts) {
  // Texts put together from pieces that begin or end tokens, comments, literals and
  // directives, by a fixed sequence: the two scans agree on each.
  const char *pieces[] = {"extern", " ", "\n", "\"C\"", "{", "}", "(", ")", "[", "]", "@", "0x1F", "0.nan", "1.5e+",
                          "3", "'a'", "'", "\"", "u8", "R\"x(", ")x\"", "R", "/*", "*/", "//", "#", "# define X 1",
                          "#if sizeof(int) > 2", "#warning w", "extern \"C\" {", "extern \"C\" ", "\\\n", "\\", ".", "x", "xte", "text", "struct s",
                          "int", "\t", "\r\n", "sizeof", "a.b", "p->x", "e+", "$", "\xc3\xa9", "/*lint -ppw(warning) */",
                          "//lint -rw_asgn(gone, _gobble)\n", "gone", "_", "9", ";", "+", "-", "=", "  ", "#import"};
  const size_t count = sizeof(pieces) / sizeof(pieces[0]);
  // The standard fixes the numbers this engine gives for a seed. Plain remainders are used on them
  // below, as the standard distributions may differ between libraries, so a failing text can be
  // produced again anywhere.
  std::mt19937_64 next(1500);
  for (int k = 0; k < 1500; ++k) {
    std::string text;
    // From 1 to 60 pieces, so no text is empty.
    const size_t length = 1 + next() % 60;
    for (size_t p = 0; p < length; ++p)
      text += pieces[next() % count];
    expectSkippingAgrees(text, "mixed text " + std::to_string(k));
  }
}

} // namespace
} // namespace tarvex
