// The ranges under each macro-expansion note, found by our own walk of the expansion
// graph, against the front end's renderer asked the same question, for every expression
// of small units written in nested macros.
#include "diag/render/MacroNoteRanges.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/DiagnosticOptions.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Frontend/DiagnosticRenderer.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

/// The front end's renderer, keeping the ranges of the expansion notes it would print.
class FrontEndNotes final : public clang::DiagnosticRenderer {
public:
  // Filled in the order the renderer emits the notes, outermost expansion first. compare() relies
  // on that order when it pairs notes with levels.
  std::vector<std::pair<clang::SourceLocation, NoteRanges>> notes;
  FrontEndNotes(const clang::LangOptions &lang, clang::DiagnosticOptions *options)
      : clang::DiagnosticRenderer(lang, options) {}

protected:
  // The renderer calls this for the message itself and again for each expansion note. compare()
  // sends its message as a Warning, so the level alone tells the two apart; a message sent as a
  // Note would be recorded among the expansions and upset the pairing.
  void emitCodeContext(clang::FullSourceLoc loc, clang::DiagnosticsEngine::Level level,
                       llvm::SmallVectorImpl<clang::CharSourceRange> &ranges, llvm::ArrayRef<clang::FixItHint>) override {
    if (level == clang::DiagnosticsEngine::Note)
      notes.push_back({loc, NoteRanges(ranges.begin(), ranges.end())});
  }
  // This hook and the ones below are pure virtual in clang's renderer, so they need bodies, but
  // they carry nothing that is compared and print nothing.
  void emitDiagnosticMessage(clang::FullSourceLoc, clang::PresumedLoc, clang::DiagnosticsEngine::Level,
                             llvm::StringRef, llvm::ArrayRef<clang::CharSourceRange>,
                             clang::DiagOrStoredDiag) override {}
  void emitDiagnosticLoc(clang::FullSourceLoc, clang::PresumedLoc, clang::DiagnosticsEngine::Level,
                         llvm::ArrayRef<clang::CharSourceRange>) override {}
  void emitIncludeLocation(clang::FullSourceLoc, clang::PresumedLoc) override {}
  void emitImportLocation(clang::FullSourceLoc, clang::PresumedLoc, llvm::StringRef) override {}
  void emitBuildingModuleLocation(clang::FullSourceLoc, clang::PresumedLoc, llvm::StringRef) override {}
};

/// The expansion levels of `loc` as the renderer lists them, outermost first.
std::vector<clang::SourceLocation> levelsOf(const clang::SourceManager &sm, clang::SourceLocation loc) {
  // Collected from the innermost level outwards and reversed at the end. For "M(1)" with "#define
  // M(x) x", the token 1 is an argument, so the use of x in the body is listed instead. Its caller
  // is already in the file, so the walk steps on through the listed x, reaches the invocation of M
  // and stops with one level.
  std::vector<clang::SourceLocation> levels;
  while (loc.isMacroID()) {
    // An argument's token is replaced by the place in the macro body where the parameter is used,
    // because that is where the note for this level points.
    levels.push_back(sm.isMacroArgExpansion(loc) ? sm.getImmediateExpansionRange(loc).getBegin() : loc);
    loc = sm.getImmediateMacroCallerLoc(loc);
    // The caller of an argument is where the argument was written, which can be in the file while
    // the macro that used it is itself inside further expansions. Going on from the last listed
    // level keeps those outer levels; without it the list would end too early.
    if (loc.isFileID())
      loc = sm.getImmediateMacroCallerLoc(levels.back());
  }
  std::reverse(levels.begin(), levels.end());
  return levels;
}

// Turns ranges into text that can be compared and printed: a token range from 15 to 20 becomes
// "15-20t ", a character range "15-20c ". Order counts, and an empty list gives an empty text.
// Only offsets are written, so equal offsets in different files look the same.
std::string describe(const clang::SourceManager &sm, const NoteRanges &ranges) {
  std::string text;
  for (const clang::CharSourceRange &r : ranges)
    text += std::to_string(sm.getFileOffset(r.getBegin())) + "-" + std::to_string(sm.getFileOffset(r.getEnd())) +
            (r.isTokenRange() ? "t " : "c ");
  return text;
}

struct Compared {
  unsigned messages = 0;    // expressions in macros compared
  unsigned rangedNotes = 0; // notes with at least one range
  std::vector<std::string> differences;
};

// Walks a tree and puts each expression located in a macro through both range finders, adding the
// outcome to a tally the caller owns. The context and the tally are held by reference and must
// outlive the object.
class Comparison {
public:
  Comparison(clang::ASTContext &context, Compared &out) : context_(context), out_(out) {}

  void walk(const clang::Stmt *s) {
    // Null comes from declarations without a body, variables without an initializer and optional
    // children such as a missing else. It has to be caught before dyn_cast, which does not accept
    // null.
    if (!s)
      return;
    if (const auto *e = llvm::dyn_cast<clang::Expr>(s))
      compareExpr(e);
    for (const clang::Stmt *child : s->children())
      walk(child);
  }

private:
  void compareExpr(const clang::Expr *e) {
    const clang::SourceManager &sm = context_.getSourceManager();
    clang::SourceLocation loc = e->getExprLoc();
    // A location in the file has no expansion levels, so there would be no notes to compare.
    // walk() still visits the children, so "ONE * 3" is passed over here while the parts of ONE
    // are compared.
    if (!loc.isMacroID())
      return;
    // The expression's range, and its operator's alone, as messages carry them.
    std::vector<std::vector<clang::CharSourceRange>> rangeSets = {
        {clang::CharSourceRange::getTokenRange(e->getSourceRange())},
        {clang::CharSourceRange::getTokenRange(e->getSourceRange()), clang::CharSourceRange::getTokenRange(loc, loc)}};
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e))
      rangeSets.push_back({clang::CharSourceRange::getTokenRange(b->getLHS()->getSourceRange()),
                           clang::CharSourceRange::getTokenRange(b->getRHS()->getSourceRange())});
    for (const auto &ranges : rangeSets)
      compare(clang::FullSourceLoc(loc, sm), ranges);
    // A message at one operand that points at another one.
    llvm::SmallVector<const clang::Expr *, 4> operands;
    // Children may be null or may be statements that are not expressions; both are left out.
    for (const clang::Stmt *child : e->children())
      if (const auto *operand = llvm::dyn_cast_or_null<clang::Expr>(child))
        operands.push_back(operand);
    // Ordered pairs, so two operands give up to two messages, each at one operand with the other
    // as its range. The caret and the range can then come from different arguments or different
    // expansions.
    for (const clang::Expr *at : operands)
      for (const clang::Expr *other : operands)
        if (at != other && at->getBeginLoc().isMacroID())
          compare(clang::FullSourceLoc(at->getBeginLoc(), sm),
                  {clang::CharSourceRange::getTokenRange(other->getExprLoc(), other->getExprLoc())});
  }

  // Asks both sides about one message and records each level where the answers differ. Being void
  // lets ASSERT_EQ leave just this comparison; the walk then goes on with the next one.
  void compare(clang::FullSourceLoc loc, llvm::ArrayRef<clang::CharSourceRange> ranges) {
    const clang::SourceManager &sm = loc.getManager();
    std::vector<clang::SourceLocation> levels = levelsOf(sm, loc);
    std::vector<NoteRanges> ours = macroNoteRanges(loc, ranges, levels);

    llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> options(new clang::DiagnosticOptions());
    // Zero means no limit on the backtrace. With a limit, the front end would leave out middle
    // levels of a deep expansion and their ranges could not be compared.
    options->MacroBacktraceLimit = 0;
    FrontEndNotes frontEnd(context_.getLangOpts(), options.get());
    frontEnd.emitDiagnostic(loc, clang::DiagnosticsEngine::Warning, "", ranges, {});
    // Counted per call, so an expression tried with several range sets adds several.
    ++out_.messages;
    ASSERT_EQ(ours.size(), levels.size());
    // Both lists run outermost first, so the search resumes after the last match. Two levels can
    // be spelled at the same place, as with SQ inside SQ, and each must take its own note and not
    // the first one twice.
    size_t next = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
      NoteRanges theirs;
      // The renderer emits an expansion note at the spelling location of its level, so the level
      // is converted before the two are compared.
      clang::SourceLocation at = sm.getSpellingLoc(levels[i]);
      for (size_t j = next; j < frontEnd.notes.size(); ++j)
        if (frontEnd.notes[j].first == at) {
          theirs = frontEnd.notes[j].second;
          next = j + 1;
          break;
        }
      // A level without a matching note leaves this empty, and our ranges for that level must then
      // be empty too.
      out_.rangedNotes += !theirs.empty();
      std::string a = describe(sm, ours[i]), b = describe(sm, theirs);
      if (a != b)
        out_.differences.push_back("at " + std::to_string(sm.getFileOffset(sm.getFileLoc(loc))) + " level " +
                                   std::to_string(i) + ": ours '" + a + "' front end '" + b + "'");
    }
  }

  clang::ASTContext &context_;
  Compared &out_;
};

// Parses one unit and compares the bodies of its top-level functions and the initializers of its
// top-level variables. Function templates are not FunctionDecls and are passed over. The tree is
// destroyed on return, so the result holds only counts and text.
Compared compareUnit(const std::string &code, const char *fileName) {
  Compared out;
  std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCodeWithArgs(code, {"-w"}, fileName);
  // ASSERT_TRUE cannot be used in a function that returns a value, hence the check and the early
  // return with an empty tally.
  EXPECT_TRUE(ast != nullptr);
  if (!ast)
    return out;
  Comparison comparison(ast->getASTContext(), out);
  for (const clang::Decl *d : ast->getASTContext().getTranslationUnitDecl()->decls()) {
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
      comparison.walk(f->getBody());
    else if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
      comparison.walk(v->getInit());
  }
  return out;
}

TEST(MacroNoteRanges, AgreeWithTheFrontEndsRenderer) {
  struct Case {
    const char *name;
    const char *code;
    // The extension selects the language: cases that name no file are parsed as C, while the one
    // with templates needs "m.cpp".
    const char *fileName = "m.c";
  };
  // Each unit makes ranges cross expansions in its own way. WRAP(v - 2) becomes v - 2 + 7 * 1 + v
  // - 2, where the product takes 7 from one ADD, 1 from the other and its operator from the body
  // of WRAP. Q(v + 1) repeats its argument four times, all spelled at one place.
  const Case cases[] = {
      {"object-like body", "#define ONE (1 + 2)\nint f(void) { return ONE * 3; }\n"},
      {"argument passed through levels",
       "#define A(x) ((x) + 1)\n#define B(x) A(x) * 2\n#define C(x) B(x) - 3\nint f(int v) { return C(v << 1); }\n"},
      {"argument used twice", "#define SQ(x) ((x) * (x))\n#define Q(x) SQ(SQ(x))\nint f(int v) { return Q(v + 1); }\n"},
      {"range across argument and body",
       "#define ADD(a, b) a + b\n#define WRAP(a) ADD(a, 7) * ADD(1, a)\nint f(int v) { return WRAP(v - 2); }\n"},
      {"nested calls in arguments",
       "#define F(x) (x) + 1\n#define G(x) F(x) + 2\n#define H(x, y) G(x) + y\n"
       "#define L4(x) H(p, x)\n#define L3(x) L4(x)\n#define L2(x) L3(x)\n#define L1(x) L2(x)\n"
       "int f(int p, int b) { return L1(b) + L1(F(G(b))); }\n"},
      {"token pasting and an expansion split across lines",
       "#define CAT(a, b) a##b\n#define GET(s, m) ((s)->CAT(m, _x))\nstruct S { int k_x; };\n"
       "int f(struct S *s) { return GET(s,\n k) + GET(s, k); }\n"},
      {"operation passed down as a macro name",
       "#define POW(L, a, b) ((void)L, (b == 2) ? (a) * (a) : pw(a, b))\n"
       "#define AUX(L, v1, v2, fop) { double n1 = v1; double n2 = v2; r = fop(L, n1, n2); }\n"
       "#define ARK(L, fop) { double v1 = x; AUX(L, v1, y, fop); }\n"
       "double pw(double, double);\nvoid f(double x, double y) { double r; ARK(0, POW); (void)r; }\n"},
      {"a '>>' split in two template closers",
       "template <class T> int g() { return 1; }\ntemplate <class T> struct W {};\n"
       "#define FP(T) (&g<W<T>> == &g<W<T>>)\n#define CALL(T) g<W<W<T>>>() + g<W<T>>()\n"
       "bool f() { return FP(int) && CALL(char) > 1; }\n",
       "m.cpp"},
      {"macro naming a macro",
       "#define OP(f, a, b) f(a, b)\n#define SUB(a, b) ((a) - (b))\n#define MUL(a, b) ((a) * (b))\n"
       "int f(int x, int y) { return OP(SUB, OP(MUL, x, y), OP(SUB, y, x)); }\n"},
  };
  unsigned ranged = 0;
  for (const Case &c : cases) {
    Compared got = compareUnit(c.code, c.fileName);
    EXPECT_GT(got.messages, 0u) << c.name;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(got.differences.empty()) << c.name << ": " << got.differences.front();
    ranged += got.rangedNotes;
  }
  // The cases reach notes whose excerpts do show ranges, not only empty ones.
  EXPECT_GT(ranged, 20u);
}

// The first line takes offsets 0 to 14 with its line end, so 15 to 20 is "int a" on the second
// line and the caret at 17 is inside it. A range already in the caret's file must come back with
// the same ends and still as a character range, while the default-constructed range, which has no
// valid location, is dropped.
TEST(MacroNoteRanges, FileRangesStayInTheirFileOnly) {
  std::unique_ptr<clang::ASTUnit> ast =
      clang::tooling::buildASTFromCodeWithArgs("#define M(x) x\nint a = M(1);\nint b = 2;\n", {"-w"}, "m.c");
  ASSERT_TRUE(ast != nullptr);
  const clang::SourceManager &sm = ast->getSourceManager();
  clang::SourceLocation start = sm.getLocForStartOfFile(sm.getMainFileID());
  clang::FullSourceLoc caret(start.getLocWithOffset(17), sm);
  NoteRanges mapped;
  const clang::CharSourceRange kept = clang::CharSourceRange::getCharRange(start.getLocWithOffset(15),
                                                                           start.getLocWithOffset(20));
  mapRangesToCaret(caret, {kept, clang::CharSourceRange()}, mapped);
  ASSERT_EQ(mapped.size(), 1u);
  EXPECT_EQ(mapped[0].getBegin(), kept.getBegin());
  EXPECT_EQ(mapped[0].getEnd(), kept.getEnd());
  EXPECT_FALSE(mapped[0].isTokenRange());
}

} // namespace
} // namespace tarvex
