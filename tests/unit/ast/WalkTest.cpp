// The syntax-tree walk with the usage recorders and the unused-entity checks: the
// messages each source gives, with their arguments, and that units leave nothing behind.
#include "ast/DeclUsageInfo.h"
#include "ast/LintASTConsumer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Decl.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tarvex;

namespace {

/// Collects the messages of the checks as "number arg0 arg1 ..." lines.
class CaptureConsumer : public clang::DiagnosticConsumer {
public:
  explicit CaptureConsumer(std::vector<std::string> &out) : out_(out) {}
  // The arguments belong to the diagnostic in flight, so they are turned into text here, before
  // the call returns.
  void HandleDiagnostic(clang::DiagnosticsEngine::Level, const clang::Diagnostic &info) override {
    // Messages with other numbers are dropped, so an expected list says nothing about them. A case
    // for a further message needs its number added here first.
    static const std::set<unsigned> wanted = {528, 529, 550, 551, 715, 1531, 1788, 2400, 2702};
    unsigned number = messageNumberOf(info.getID());
    if (!wanted.count(number))
      return;
    std::string line = std::to_string(number);
    // Arguments are written in their stored order, not as the message's wording places them: "715
    // unused_param non-virtual f" is the number followed by three arguments.
    for (unsigned i = 0; i < info.getNumArgs(); ++i) {
      line += ' ';
      switch (info.getArgKind(i)) {
      // The engine keeps a declaration argument as an integer holding its pointer, hence the cast.
      // The name comes out unqualified, so a member m of S reads "m".
      case clang::DiagnosticsEngine::ak_nameddecl:
        line += reinterpret_cast<const clang::NamedDecl *>(info.getRawArg(i))->getNameAsString();
        break;
      case clang::DiagnosticsEngine::ak_std_string:
        line += info.getArgStdStr(i);
        break;
      case clang::DiagnosticsEngine::ak_c_string:
        line += info.getArgCStr(i);
        break;
      default:
        // A placeholder keeps the later arguments in their places and makes an argument of another
        // kind visible in the comparison.
        line += "?";
      }
    }
    out_.push_back(line);
  }

private:
  std::vector<std::string> &out_;
};

class WalkAction : public clang::ASTFrontendAction {
public:
  // The action keeps a reference to `out` through its capture member, so the vector must outlive
  // the run; `lint` owns it.
  explicit WalkAction(std::vector<std::string> &out) : capture_(out) {}

protected:
  // Clang calls this before it creates the AST consumer, so the messages are registered and the
  // capture is in place before any check can report.
  bool BeginSourceFileAction(clang::CompilerInstance &ci) override {
    registerSystemDiagnostics(*ci.getDiagnostics().getDiagnosticIDs());
    // The capture is a member of this action, so the engine must not delete it.
    ci.getDiagnostics().setClient(&capture_, /*ShouldOwnClient=*/false);
    return true;
  }
  std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance &ci,
                                                        llvm::StringRef) override {
    return createModuleASTConsumer(ci);
  }

private:
  CaptureConsumer capture_;
};

std::vector<std::string> lint(const std::string &code, bool cpp,
                              const clang::tooling::FileContentMappings &headers = {}) {
  std::vector<std::string> out;
  // The standard and the file extension chosen below must name the same language. The -w option
  // silences clang's own warnings.
  std::vector<std::string> args = {cpp ? "-std=c++20" : "-std=c11", "-w"};
  bool ok = clang::tooling::runToolOnCodeWithArgs(
      std::make_unique<WalkAction>(out), code, args, cpp ? "/m/input.cpp" : "/m/input.c",
      "tarvex-test", std::make_shared<clang::PCHContainerOperations>(), headers);
  EXPECT_TRUE(ok) << code;
  // Asked after the whole run: the unit must have ended its usage records by itself.
  EXPECT_EQ(currentUnitUsage(), nullptr) << "usage records outlived their unit";
  // Sorting makes the result independent of report order. It sorts text, not numbers, so "1788
  // ..." comes before "529 ...". Duplicates stay, so a message given twice fails the comparison.
  std::sort(out.begin(), out.end());
  return out;
}

struct Case {
  const char *what;
  bool cpp;
  const char *code;
  std::vector<std::string> expected; // sorted
};

TEST(Walk, UnusedAndUnreferencedEntities) {
  // In the first case `never` is not named again (529), `written` is assigned but not read (550),
  // and `unused_param` is not used (715). The call in main keeps f itself from adding a 528 line,
  // which is why other static functions here are called too. An empty list means that none of the
  // captured messages may appear.
  const Case cases[] = {
      {"unused parameter, unreferenced local, written-only local", false,
       "static int f(int used, int unused_param){ int never; int written = 0; written = 5;"
       " return used; } int main(void){return f(1,2);}",
       {"529 never f", "550 written f", "715 unused_param non-virtual f"}},
      {"a local that is read", false,
       "static int g(void){ int x = 1; return x; } int main(void){ return g(); }", {}},
      {"static function never called", false, "static void helper(void){} int main(void){return 0;}",
       {"528 helper"}},
      {"static function marked unused", false,
       "static void __attribute__((unused)) helper(void){} int main(void){return 0;}", {}},
      {"static function called after its definition point", false,
       "static void h(void); int main(void){ h(); return 0; } static void h(void){}", {}},
      {"parameter marked unused", false, "int f(int __attribute__((unused)) p){ return 0; }", {}},
      {"unnamed parameter", true, "int f(int){ return 0; }", {}},
      {"parameter of a function declared inside another", false,
       "int f(void){ int g(int inner); return 0; }", {}},
      {"static variable only written, static never referenced", false,
       "static int s; static int t; void f(void){ s = 1; }", {"528 t", "551 s"}},
      {"class with user-declared constructor", true,
       "struct G { G(); ~G(); }; void f(){ G g; }", {"1788 g G"}},
      {"class with compiler-generated members", true, "struct P { int a; }; void f(){ P p; }",
       {"529 p f"}},
      {"references named only in sizeof", true,
       "void f(int y){ int &r = y; const int &c = y; (void)sizeof(r); (void)sizeof(c); }",
       {"550 c f"}}, // binding y to a reference to const reads it
      {"capture by reference reads; by copy the copy reads", true,
       "void f(){ int v = 0; auto l = [&v]{ return 1; }; l(); int w = 0; auto m = [w]{ return 2; }; m(); }",
       {}},
      {"increment as a statement is no read, as a subscript it is", false,
       "int f(int *a){ int i = 0; int j = 0; ++i; return a[++j]; }", {"550 i f"}},
      {"function pointers called through are read", false,
       "int f(int (*cb)(int)){ int (*local)(int) = cb; return local(1); }", {}},
      {"increment inside sizeof is no read, as a call argument it is", false,
       "void g(int); int f(void){ int i = 0; int k = 0; g(k++); return (int)sizeof(i++); }",
       {"550 i f"}},
      {"static member function", true, "struct S { static void m(); }; void S::m(){}", {}},
      {"function template: reported once, for the pattern", true,
       "template <class T> T f(T x){ int unused; return x; } int g(){ return f(1); }",
       {"529 unused f"}},
      {"virtual member function", true,
       "struct B { virtual int v(int a){ return 0; } };", {"715 a virtual v"}},
      {"compound assignment as a statement is no read", false,
       "int f(void){ int k = 0; k += 2; return 0; }", {"550 k f"}},
      {"compound assignment whose value is read reads its target (C++: an lvalue)", true,
       "int f(){ int k = 0; return k += 2; }", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lint(c.code, c.cpp), c.expected) << c.what;
}

TEST(Walk, StaticFunctionsInHeaders) {
  // The header exists only in memory. It lies in /m beside the input file, which is where the
  // quoted include looks first.
  clang::tooling::FileContentMappings headers = {
      {"/m/h.h", "static void hs(void){}\nstatic inline void hi(void){}\n"}};
  // Neither function is called, but only the one without `inline` is reported, and with 2702 in
  // place of the 528 a source file's own static function gets.
  EXPECT_EQ(lint("#include \"h.h\"\nint main(void){ return 0; }", false, headers),
            (std::vector<std::string>{"2702 hs"}));
}

TEST(Walk, SameSourceTwiceGivesTheSameMessages) {
  const char *code = "static int f(int a, int b){ int n; return a; } int main(void){ return f(1,2); }";
  std::vector<std::string> first = lint(code, false);
  std::vector<std::string> second = lint(code, false);
  // The fixed list is needed as well, since two runs that are wrong in the same way would still
  // equal each other.
  EXPECT_EQ(first, (std::vector<std::string>{"529 n f", "715 b non-virtual f"}));
  EXPECT_EQ(first, second);
}

TEST(UnitUsage, RecordsBelongToTheirUnitAndUnitsAreNumberedUniquely) {
  UnitUsage &outer = beginUnitUsage();
  // Copied out because it is compared again after the outer unit has ended, when the reference
  // must no longer be used.
  uint64_t outerId = outer.unitId();
  int key = 0;
  // Only the address matters, as the key of a record. There is no declaration behind it, so
  // nothing called here may look inside it.
  auto *decl = reinterpret_cast<const clang::Decl *>(&key);
  usageInfo(decl).accessed = 1;
  // Beginning a second unit makes it current without ending the first, so the same key now leads
  // to a separate record.
  UnitUsage &inner = beginUnitUsage();
  EXPECT_NE(inner.unitId(), outerId);
  EXPECT_EQ(usageInfo(decl).accessed, 0) << "a nested unit starts empty";
  EXPECT_EQ(usageInfo(decl).lowestFieldOffset, 0xFFFFFFFFu);
  endUnitUsage(inner.unitId());
  EXPECT_EQ(currentUnitUsage(), &outer);
  // The outer record still holds the 1 written before the nested unit began.
  EXPECT_EQ(usageInfo(decl).accessed, 1);
  endUnitUsage(outerId);
  EXPECT_EQ(currentUnitUsage(), nullptr);
  UnitUsage &next = beginUnitUsage();
  // Numbers grow and are not taken up again, so an ended unit's number cannot be mistaken for that
  // of a later one.
  EXPECT_GT(next.unitId(), outerId);
  // Asked with `find`, which gives null for a missing record, whereas `usageInfo` hands back a
  // record with starting values even for a new key.
  EXPECT_EQ(next.find(decl), nullptr);
  endUnitUsage(next.unitId());
}

} // namespace
