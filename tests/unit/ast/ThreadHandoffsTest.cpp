// What the walk hands to the thread analysis, seen through a recording stand-in for the
// per-unit model: mutex variables and members of shared variables with their recursive
// and shared states, functions whose address an initializer takes, enumerators; and
// nothing while no model is installed.
#include "ModuleWalkAction.h"
#include "checks/program/ThreadHandoffs.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

/// Records every call as one line; constructors of classes named "Mutex" and
/// "RecursiveMutex" initialize mutexes, the second taking its recursive state from its
/// first argument.
class RecordingUnit : public TaUnit {
public:
  // One line for each recorded call, in the order the calls came, so a test's expected list fixes
  // the order of the handoffs as well as their content.
  std::vector<std::string> calls;
  // Cleared by a test before the walk to play a model that is installed but inactive.
  bool active = true;

  // Argument 0 stands for the mutex under construction, so the first argument written in the
  // source is number 1. In "RecursiveMutex r1(1)" the recursive state is therefore read from
  // argument 1.
  RecordingUnit() {
    plain.threadSemanticKind = ThreadKind_mutex_initialize;
    plain.setArgumentFlags(0, Arg_mutex);
    byArgument.threadSemanticKind = ThreadKind_mutex_initialize;
    byArgument.setArgumentFlags(0, Arg_mutex);
    byArgument.setArgumentFlags(1, Arg_mutex_is_recursive);
  }
  bool isActiveOutsideFunction() const override { return active; }
  // Accepts every declaration, as the next method does every type, so a variable absent from the
  // recorded calls was left out by the walk and not by this model.
  bool isTrackedDecl(const clang::Decl *) const override { return true; }
  bool isTrackableType(clang::QualType) const override { return true; }
  const FunctionSemantics *getCallSemantics(const clang::FunctionDecl *f, clang::SourceLocation) override {
    const auto *ctor = llvm::dyn_cast_or_null<clang::CXXConstructorDecl>(f);
    // A null function or one that is no constructor, such as "k" in the tests, has no semantics
    // here.
    if (!ctor)
      return nullptr;
    llvm::StringRef name = ctor->getParent()->getName();
    if (name == "Mutex")
      return &plain;
    if (name == "RecursiveMutex")
      return &byArgument;
    return nullptr;
  }
  unsigned mutexIndexOf(const clang::Decl *d) override {
    // The index returned is the number of calls recorded so far, this one included, so it grows
    // with "use" lines too: after "index r0" and "use 1 0 0", "index r1" is the third call and
    // gets 3.
    calls.push_back("index " + llvm::cast<clang::NamedDecl>(d)->getNameAsString());
    return unsigned(calls.size());
  }
  unsigned getMutexIndex(const std::string &key, const std::string &name) override {
    calls.push_back("named " + key + " " + name);
    return unsigned(calls.size());
  }
  std::string entityKey(const std::string &path, const clang::Decl *d, bool linkage) override {
    // Builds the key without recording a call, so it doesn't shift the indexes. The final sign
    // shows the linkage passed in: "#evar.s:m+" for a member of a global, "#ehidden:m-" for one of
    // a static variable.
    return "#e" + path + ":" + llvm::cast<clang::NamedDecl>(d)->getNameAsString() + (linkage ? "+" : "-");
  }
  void noteMutexUse(unsigned index, int recursive, int shared, clang::SourceLocation) override {
    calls.push_back("use " + std::to_string(index) + " " + std::to_string(recursive) + " " + std::to_string(shared));
  }
  void noteFunctionAddressTaken(const clang::FunctionDecl *f, clang::SourceLocation) override {
    calls.push_back("address " + f->getNameAsString());
  }
  void noteRecursiveMutexEnumerator(const clang::EnumConstantDecl *e) override {
    calls.push_back("enumerator " + e->getNameAsString());
  }
  void addRecursiveMutexTypeValue(int64_t value) override {
    calls.push_back("recursive type " + std::to_string(value));
  }

private:
  FunctionSemantics plain, byArgument;
};

using HandoffAction = tarvex::testing::ModuleWalkAction;

// Runs the walk over the code with the model installed and returns a copy of its calls. A model
// that isn't null must be a RecordingUnit, because the cast at the end is unchecked.
std::vector<std::string> handOffs(const std::string &code, TaUnit *model) {
  threadAnalysisUnit() = model;
  bool ok = clang::tooling::runToolOnCodeWithArgs(std::make_unique<HandoffAction>(), code, {"-std=c++20", "-w"},
                                                  "/m/input.cpp");
  // The slot outlives this call while the model is a local of the test, so it is emptied before
  // returning; otherwise a later run could reach a destroyed model.
  threadAnalysisUnit() = nullptr;
  EXPECT_TRUE(ok) << code;
  return model ? static_cast<RecordingUnit *>(model)->calls : std::vector<std::string>();
}

// Outer has a plain field before the nested one, so finding its mutex means passing over "n" and
// going down through "s" to "m".
const char *kMutexClasses = "struct Mutex { Mutex(); };"
                            "struct RecursiveMutex { RecursiveMutex(int recursive); };"
                            "struct Inner { Mutex m; };"
                            "struct Outer { int n; Inner s; };";

// A "use" line gives the index, the recursive state and the shared state. The recursive state is 0
// or 1 where the argument is a constant and 2 where it can't be evaluated, as with "k()".
TEST(ThreadHandoffs, MutexVariablesAndMembers) {
  const struct {
    const char *what;
    std::string code;
    std::vector<std::string> expected;
  } cases[] = {
      {"a global mutex", std::string(kMutexClasses) + "Mutex g;", {"index g", "use 1 2 2"}},
      {"a constant recursive argument", std::string(kMutexClasses) + "RecursiveMutex r0(0); RecursiveMutex r1(1);",
       {"index r0", "use 1 0 0", "index r1", "use 3 1 0"}},
      {"a recursive argument not known", std::string(kMutexClasses) + "int k(); RecursiveMutex rk(k());",
       {"index rk", "use 1 2 0"}},
      {"a mutex member two levels down", std::string(kMutexClasses) + "Outer var;",
       {"named #evar.s:m+ var.s.m", "use 1 0 0"}},
      {"a static variable's member", std::string(kMutexClasses) + "static Inner hidden;",
       {"named #ehidden:m- hidden.m", "use 1 0 0"}},
      {"const, local, static local and thread-local variables", std::string(kMutexClasses) +
           "const Inner c{}; thread_local Mutex t; void f() { Mutex local; static Mutex s; }",
       {}},
  };
  for (const auto &c : cases) {
    // A fresh model for each case, since indexes count recorded calls and would otherwise carry on
    // from the case before.
    RecordingUnit model;
    EXPECT_EQ(handOffs(c.code, &model), c.expected) << c.what;
  }
}

TEST(ThreadHandoffs, InitializersAndEnumerators) {
  RecordingUnit model;
  // "cb" is reported twice, for the pointer's initializer and as an argument of "make"; the direct
  // call "cb(1)" takes no address and adds nothing.
  EXPECT_EQ(handOffs("int cb(int); int make(int (*)(int)); int (*pointer)(int) = cb; int made = make(cb);"
                     "int called = cb(1); enum Kind { mtx_plain, mtx_recursive };",
                     &model),
            (std::vector<std::string>{"address cb", "address cb", "enumerator mtx_plain", "enumerator mtx_recursive"}));
}

TEST(ThreadHandoffs, RecursiveMutexTypeEnumerators) {
  // Only the two global names give their values, a negative value sign-extended; the same
  // names inside a namespace or a scoped enumeration do not.
  RecordingUnit model;
  // Each enumerator is recorded by its unqualified name, so the names repeat in the list; a value
  // line follows directly after the enumerator it belongs to.
  EXPECT_EQ(handOffs("enum { PTHREAD_MUTEX_NORMAL, PTHREAD_MUTEX_RECURSIVE = 7 };"
                     "enum Np : long long { PTHREAD_MUTEX_RECURSIVE_NP = -3 };"
                     "namespace n { enum { PTHREAD_MUTEX_RECURSIVE = 9 }; }"
                     "enum class Scoped { PTHREAD_MUTEX_RECURSIVE_NP = 11 };",
                     &model),
            (std::vector<std::string>{"enumerator PTHREAD_MUTEX_NORMAL", "enumerator PTHREAD_MUTEX_RECURSIVE",
                                      "recursive type 7", "enumerator PTHREAD_MUTEX_RECURSIVE_NP",
                                      "recursive type -3", "enumerator PTHREAD_MUTEX_RECURSIVE",
                                      "enumerator PTHREAD_MUTEX_RECURSIVE_NP"}));
  // A value beyond the signed 64-bit range is not handed over.
  RecordingUnit wide;
  // The value is 2^64 - 1, which would turn into -1 as a signed 64-bit number; the enumerator
  // itself is still reported.
  EXPECT_EQ(handOffs("enum Wide : unsigned long long { PTHREAD_MUTEX_RECURSIVE = ~0ull };", &wide),
            (std::vector<std::string>{"enumerator PTHREAD_MUTEX_RECURSIVE"}));
}

TEST(ThreadHandoffs, NothingWithoutAnActiveModel) {
  RecordingUnit inactive;
  inactive.active = false;
  EXPECT_EQ(handOffs(std::string(kMutexClasses) + "Mutex g; int cb(int); int (*p)(int) = cb;", &inactive),
            std::vector<std::string>());
  // With no model the returned list is empty whatever happens, so what this checks is that the
  // walk completes, through the expectation inside handOffs.
  EXPECT_EQ(handOffs(std::string(kMutexClasses) + "Mutex g;", nullptr), std::vector<std::string>());
}

} // namespace
