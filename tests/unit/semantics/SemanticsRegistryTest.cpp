/*
 * Checks the registry of function semantics from its built-in table to single records, copies and
 * cached lookups, and then a few text helpers. Records are found by name or signature, and their
 * argument flags are kept in words indexed by argument number. The registry's generation number
 * ties it to the lookup cache: it changes when a record is added, and a copied registry has a
 * different one, so that one cache can serve several registries. Copies may share records at
 * first, but a change in one must not show in the other.
 */
#include "core/TextServices.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// The totals depend on each other: the fifteen class sizes listed below add up to 93 member names,
// and 715 records less 93 leave 622. A change to the built-in table therefore has to be carried
// through all of these numbers.
TEST(BuiltinSemantics, CountsOfTheTable) {
  SemanticsRegistry empty;
  // A fresh registry holds the built-in table once; counting it again gives the same sets.
  SemanticsRegistry registry;
  EXPECT_EQ(registry.all().size(), 715u);
  EXPECT_EQ(registry.classes().size(), 15u);
  size_t members = 0;
  for (const auto &[cls, names] : registry.classes())
    members += names.size();
  EXPECT_EQ(members, 93u);
  EXPECT_EQ(registry.all().size() - members, 622u);
  SemanticsRegistry scratch;
  // One record is removed first, so the final 715 also proves that adding the table again restores
  // what was missing.
  scratch.eraseSemantics("abort");
  // Re-adding to a filled registry changes no count; the thread rows name 140 plain names.
  EXPECT_EQ(addBuiltinSemantics(scratch), 140u);
  EXPECT_EQ(scratch.all().size(), 715u);
  const std::pair<const char *, size_t> classSizes[] = {
      {"std::atomic", 1},          {"std::atomic_flag", 1},  {"std::condition_variable", 8},
      {"std::condition_variable_any", 8}, {"std::lock_guard", 2}, {"std::mutex", 5},
      {"std::recursive_mutex", 5}, {"std::recursive_timed_mutex", 7}, {"std::scoped_lock", 2},
      {"std::shared_lock", 13},    {"std::shared_mutex", 8}, {"std::shared_timed_mutex", 12},
      {"std::thread", 1},          {"std::timed_mutex", 7},  {"std::unique_lock", 13},
  };
  for (const auto &[cls, size] : classSizes) {
    // Null means that the class has no recorded members, hence the fatal check before the size is
    // read.
    const auto *names = registry.findClassMemberNames(cls);
    ASSERT_NE(names, nullptr) << cls;
    EXPECT_EQ(names->size(), size) << cls;
  }
}

// Arguments are counted from 1, so the buffer, size and stream of fgets are 1, 2 and 3. Whole flag
// words are compared, which means that an extra bit fails the test just as a missing one does.
TEST(BuiltinSemantics, RecordsOfNote) {
  SemanticsRegistry registry;
  const FunctionSemantics &fgets = *registry.findSemanticsNamed("fgets");
  EXPECT_TRUE(fgets.r_null);
  EXPECT_EQ(fgets.functionKind, FunctionKind_fgets);
  EXPECT_EQ(fgets.argumentFlags(1), ArgPointer | Arg_nulterm);
  EXPECT_EQ(fgets.argumentFlags(2), uint64_t(Arg_chneg));
  EXPECT_EQ(fgets.argumentFlags(3), ArgPointer | Arg_stream_read | Arg_stream_byte);

  const FunctionSemantics &fopen = *registry.findSemanticsNamed("fopen");
  EXPECT_EQ(fopen.fopenNameArgument, 1);
  EXPECT_EQ(fopen.fopenModeArgument, 2);
  // freopen takes the name and mode first, as fopen does, and the stream to reopen third.
  const FunctionSemantics &freopen = *registry.findSemanticsNamed("std::freopen");
  EXPECT_EQ(freopen.fopenStreamArgument, 3);
  EXPECT_EQ(freopen.functionKind, FunctionKind_freopen);

  // The flag sits on argument 1 alone but covers every later one, as these functions take a
  // variable number of locks. Argument 5 thus counts as a mutex without a flag word of its own.
  for (const char *name : {"std::lock", "std::try_lock"}) {
    const FunctionSemantics &lock = *registry.findSemanticsNamed(name);
    EXPECT_EQ(lock.argumentFlags(1), uint64_t(Arg_mutex_remaining)) << name;
    EXPECT_EQ(lock.mutexRemainingIndex, 1) << name;
    EXPECT_TRUE(lock.isMutexArgument(5)) << name;
    EXPECT_EQ(lock.threadSemanticKind, ThreadKind_mutex_lock) << name;
  }
  // The kind tells which result means that the lock is held: std::try_lock returns -1 on success,
  // pthread_mutex_lock returns 0, and owns_lock, further down, returns true.
  EXPECT_EQ(registry.findSemanticsNamed("std::try_lock")->tryLockKind, try_lock_neg_1);
  EXPECT_EQ(registry.findSemanticsNamed("pthread_mutex_lock")->tryLockKind, try_lock_zero);
  EXPECT_EQ(registry.findSemanticsNamed("std::unique_lock::unique_lock")->argumentFlags(2),
            Arg_mutex_tag_adopt | Arg_mutex_tag_defer | Arg_mutex_tag_try_to_lock);
  EXPECT_EQ(registry.findSemanticsNamed("std::lock_guard::lock_guard")->argumentFlags(2),
            uint64_t(Arg_mutex_tag_adopt));
  // The format comes first in wscanf, but after the input buffer in swscanf.
  EXPECT_EQ(registry.findSemanticsNamed("wscanf")->scanfFormatArgument, 1);
  EXPECT_EQ(registry.findSemanticsNamed("swscanf")->scanfFormatArgument, 2);
  const FunctionSemantics &abort = *registry.findSemanticsNamed("std::abort");
  EXPECT_TRUE(abort.r_no && abort.async_signal_safe);
  // A key may include a parameter list and then names a record separate from the plain name. This
  // array form deduces its size, so it has no size argument to flag, whereas plain gets_s flags
  // argument 2.
  const FunctionSemantics *getsTemplate = registry.findSemanticsNamed("gets_s(char (&)[_Size])");
  ASSERT_NE(getsTemplate, nullptr);
  EXPECT_TRUE(getsTemplate->argumentFlagWords.empty());
  EXPECT_EQ(registry.findSemanticsNamed("gets_s")->argumentFlags(2), uint64_t(Arg_chneg));
  EXPECT_EQ(registry.findSemanticsNamed("std::unique_lock::owns_lock")->tryLockKind, try_lock_true);
}

TEST(FunctionSemantics, ArgumentFlagWords) {
  FunctionSemantics s;
  // An argument without a flag word reads as 0, and the predicates answer false for it.
  EXPECT_EQ(s.argumentFlags(4), 0u);
  EXPECT_FALSE(s.isMutexArgument(4) || s.isStreamArgument(4) || s.hasAtomicityFlag(4));
  s.addArgumentFlags(2, Arg_mutex_remaining);
  EXPECT_TRUE(s.isMutexArgument(3));
  EXPECT_TRUE(s.isMutexArgument(7));
  EXPECT_TRUE(s.isMutexArgument(2));
  EXPECT_FALSE(s.isMutexArgument(1));
  // Clearing the word must also end the range that began at 2; otherwise argument 3, which never
  // had a word, would still count as a mutex.
  s.clearArgumentFlags(2);
  EXPECT_FALSE(s.isMutexArgument(3) || s.isMutexArgument(2));
  s.addArgumentFlags(1, Arg_chneg | Arg_pod);
  s.removeArgumentFlags(1, Arg_chneg);
  EXPECT_EQ(s.argumentFlags(1), uint64_t(Arg_pod));
  // When the last bit goes, the entry goes too. Code that walks argumentFlagWords would otherwise
  // meet an argument with no flags.
  s.removeArgumentFlags(1, ~uint64_t(0));
  EXPECT_EQ(s.argumentFlagWords.count(1), 0u);
  // Index 0 holds flags of the function as a whole. setLockerCreate adds its bit there and must
  // keep the shared bit already set.
  s.addArgumentFlags(0, Arg_mutex_is_shared);
  s.setLockerCreate();
  EXPECT_EQ(s.argumentFlags(0), Arg_mutex_is_shared | Arg_mutex_locker);
  s.setLockerOwns();
  EXPECT_EQ(s.tryLockKind, try_lock_true);
  // The two name functions differ at 0: thread kinds answer "unknown", function kinds "NONE". A
  // function kind without a name, such as 32, gives "unknown".
  EXPECT_STREQ(threadSemanticName(0), "unknown");
  EXPECT_STREQ(functionKindName(0), "NONE");
  EXPECT_STREQ(functionKindName(22), "reall_1");
  EXPECT_STREQ(functionKindName(32), "unknown");
}

// Copying a record copies the pointer to its expression, not the tree. Setting a new expression on
// the copy redirects only the copy's pointer, so the first record keeps its own tree.
TEST(FunctionSemantics, CopiesShareTreesUntilReplaced) {
  FunctionSemantics first;
  first.setReturnExpression(createSemExpressionParser("@n > 0")->parseExpression(0));
  FunctionSemantics copy = first;
  EXPECT_EQ(copy.returnExpression, first.returnExpression);
  copy.setReturnExpression(createSemExpressionParser("@n > 1")->parseExpression(0));
  ASSERT_TRUE(first.returnExpression);
  EXPECT_EQ(first.returnExpression->getKind(), sem::NodeKind::Binary);
  EXPECT_NE(copy.returnExpression, first.returnExpression);
}

// The second argument of escapeLatex doubles a backslash, and the third adds a permitted line
// break after an underscore. replaceAll must not search its own output again: "aaa" with a
// replaced by aa gives six letters, where a repeated search would never end.
TEST(TextServices, EscapeLatexAndRegex) {
  EXPECT_EQ(escapeLatex("a_b", false, true), "a\\_\\allowbreak{}b");
  EXPECT_EQ(escapeLatex("x<y", false, false), "x\\textless{}y");
  EXPECT_EQ(escapeLatex("{}", false, false), "\\{\\}");
  EXPECT_EQ(escapeLatex("C++", false, false), "\\cpp \\ ");
  EXPECT_EQ(escapeLatex("ZWLBxZWRB", false, false), "{x}");
  EXPECT_EQ(escapeLatex("a\\b", true, false), "a\\\\b");
  EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");

  std::map<std::string, std::string> captures;
  std::string error;
  EXPECT_TRUE(matchRegex("v=(?<num>[0-9]+)(?<tail>x)?", "v=12", &error, &captures));
  EXPECT_EQ(captures["num"], "12");
  // An optional group that took no part in the match still gets an entry, with empty text.
  EXPECT_EQ(captures.count("tail"), 1u);
  EXPECT_EQ(captures["tail"], "");
  EXPECT_FALSE(matchRegex("v=(?<num>[0-9]+)", "w", &error, &captures));
  // The 12 of the earlier match must not survive a failed one.
  EXPECT_EQ(captures["num"], "");
  // A text that does not match is no error; only the message distinguishes it from a pattern that
  // cannot be compiled, as both return false.
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(matchRegex("(", "abc", &error, nullptr));
  EXPECT_EQ(error.rfind("error in pattern '(': ", 0), 0u) << error;
}

} // namespace

namespace {

// One cache is questioned after each change, so an outdated answer shows up as a wrong pointer.
// Record addresses are compared across later additions and erasures, which requires the registry
// to keep a record in place while others come and go.
TEST(SemanticsLookupCache, FollowsEveryAddedOrErasedRecord) {
  // The AST unit owns the declarations that f and g refer to, so it has to live until the end of
  // the test.
  auto ast = clang::tooling::buildASTFromCode("int f(int); int g(int); int fopen_like(char *);", "t.c");
  auto function = [&](const char *name) -> const clang::FunctionDecl & {
    for (clang::Decl *d : ast->getASTContext().getTranslationUnitDecl()->decls())
      if (auto *fn = llvm::dyn_cast<clang::FunctionDecl>(d); fn && fn->getName() == name)
        return *fn;
    ADD_FAILURE() << name;
    return *llvm::cast<clang::FunctionDecl>(*ast->getASTContext().getTranslationUnitDecl()->decls_begin());
  };
  const clang::FunctionDecl &f = function("f"), &g = function("g");
  SemanticsRegistry registry;
  SemanticsLookupCache cache;
  const uint64_t start = registry.generation();
  EXPECT_EQ(cache.lookup(registry, f), nullptr);
  // Asked twice so that a repeated miss is covered as well as a first one.
  EXPECT_EQ(cache.lookup(registry, f), nullptr);
  // Lookups and a record that exists already change nothing.
  EXPECT_EQ(registry.generation(), start);
  FunctionSemantics &forF = registry.getOrCreateSemantics(SemanticsRegistry::buildSemanticsKeys(f).name);
  const uint64_t added = registry.generation();
  EXPECT_NE(added, start);
  registry.getOrCreateSemantics(SemanticsRegistry::buildSemanticsKeys(f).name);
  EXPECT_EQ(registry.generation(), added);
  // The earlier answer for f was null; the new generation must make the cache drop it.
  EXPECT_EQ(cache.lookup(registry, f), &forF);
  EXPECT_EQ(cache.lookup(registry, g), nullptr);
  // A record under the signature is preferred to the one under the name once it exists.
  FunctionSemantics &bySignature = registry.getOrCreateSignatureSemantics(f);
  EXPECT_EQ(cache.lookup(registry, f), &bySignature);
  EXPECT_EQ(cache.lookup(registry, f), registry.lookupSemantics(f));
  // With the signature record gone, the lookup has to fall back to the record under the name.
  registry.eraseSemantics(SemanticsRegistry::buildSemanticsKeys(f).signature);
  EXPECT_EQ(cache.lookup(registry, f), &forF);
  registry.eraseSemantics("no such name");
  EXPECT_EQ(cache.lookup(registry, f), &forF);
  // A copy is a registry of its own: its records, not those of the original.
  SemanticsRegistry copy = registry;
  // If copies had equal generations, the cache could not tell them apart and might answer for the
  // copy with a record of the original. The lookups below switch between both registries to show
  // this.
  EXPECT_NE(copy.generation(), registry.generation());
  EXPECT_EQ(cache.lookup(copy, f), copy.lookupSemantics(f));
  EXPECT_NE(cache.lookup(copy, f), &forF);
  EXPECT_EQ(cache.lookup(registry, f), &forF);
  SemanticsRegistry assigned;
  // Assignment has to give a new generation as well, not take over that of its source.
  assigned = registry;
  EXPECT_NE(assigned.generation(), registry.generation());
}

// Copies share their records until one hands out or changes a record; what either changes
// afterwards, in a record both had or in a new one, the other never sees, in whichever
// order the registries are used.
TEST(SemanticsRegistry, NamedRecordsByTheirWholeName) {
  // The whole key counts, scope and parameter list included. The last name has a single colon and
  // a :: inside its parentheses, so cutting it at the last :: would give the wrong word.
  SemanticsRegistry registry;
  registry.getOrCreateSemantics("ns::lock_it(int)");
  registry.getOrCreateSemantics("plain_name");
  registry.getOrCreateSemantics("Outer::member");
  registry.getOrCreateSemantics("odd::word:part(a::b)");
  for (const char *name : {"ns::lock_it(int)", "plain_name", "Outer::member", "odd::word:part(a::b)"})
    EXPECT_TRUE(registry.hasSemanticsNamed(name)) << name;
  // A name that shares only its last word with a record has none.
  for (const char *name : {"lock_it", "ns::lock_it", "lock_it(int)", "other::plain_name", "member", "Outer",
                           "plain_name(void)", "no_such_name", "word:part(a::b)", "odd::word:part", "b"})
    EXPECT_FALSE(registry.hasSemanticsNamed(name)) << name;
  registry.eraseSemantics("plain_name");
  EXPECT_FALSE(registry.hasSemanticsNamed("plain_name"));
  registry.getOrCreateSemantics("plain_name");
  EXPECT_TRUE(registry.hasSemanticsNamed("plain_name"));
}

// Each side sets a different field of the shared record and adds a name of its own, so a leak in
// either direction is visible. The three cases vary who changes first and whether the copy already
// owns its records.
TEST(SemanticsRegistryCopies, ChangesStayInTheirRegistry) {
  struct Case {
    const char *what;
    bool originalFirst; // the original changes before the copy is used, else after
    bool ownBefore;     // the copy takes its records with ownRecords first
  };
  const Case cases[] = {
      {"original changes first", true, false},
      {"copy changes first", false, false},
      {"copy owns its records first", false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SemanticsRegistry original;
    original.getOrCreateSemantics("shared").r_no = false;
    SemanticsRegistry copy = original;
    if (c.ownBefore)
      copy.ownRecords();
    auto changeOriginal = [&] {
      original.getOrCreateSemantics("shared").r_no = true;
      original.getOrCreateSemantics("fromOriginal");
      original.eraseSemantics("abort");
    };
    auto changeCopy = [&] {
      copy.getOrCreateSemantics("shared").pure = true;
      copy.getOrCreateSemantics("fromCopy");
    };
    if (c.originalFirst) {
      changeOriginal();
      changeCopy();
    } else {
      changeCopy();
      changeOriginal();
    }
    ASSERT_NE(original.findSemanticsNamed("shared"), nullptr);
    ASSERT_NE(copy.findSemanticsNamed("shared"), nullptr);
    EXPECT_TRUE(original.findSemanticsNamed("shared")->r_no);
    EXPECT_FALSE(original.findSemanticsNamed("shared")->pure);
    EXPECT_FALSE(copy.findSemanticsNamed("shared")->r_no);
    EXPECT_TRUE(copy.findSemanticsNamed("shared")->pure);
    EXPECT_TRUE(original.hasSemanticsNamed("fromOriginal"));
    EXPECT_FALSE(original.hasSemanticsNamed("fromCopy"));
    EXPECT_TRUE(copy.hasSemanticsNamed("fromCopy"));
    EXPECT_FALSE(copy.hasSemanticsNamed("fromOriginal"));
    EXPECT_FALSE(original.hasSemanticsNamed("abort"));
    EXPECT_TRUE(copy.hasSemanticsNamed("abort"));
    EXPECT_NE(original.findSemanticsNamed("shared"), copy.findSemanticsNamed("shared"));
    // The original gains one record and loses "abort", so its size stays the same, while the copy
    // only gains one.
    EXPECT_EQ(copy.all().size(), original.all().size() + 1);
  }
}

} // namespace
