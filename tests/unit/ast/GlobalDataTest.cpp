// The external-declaration registry's combination rules, the shared hold of the run's
// data, the merge, and the cross-module keys of C and C++ declarations.
#include "ast/CrossModuleKeys.h"
#include "ast/DeclarationServices.h"
#include "ast/DeclUsageInfo.h"
#include "ast/ExternalRegistry.h"
#include "ast/GlobalData.h"
#include "core/DeclarationKeying.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <atomic>
#include <thread>

using namespace tarvex;

namespace {

ExternalDeclRecord record(uint32_t module, bool definition, uint32_t line) {
  ExternalDeclRecord r;
  r.moduleNumber = module;
  r.isDefinition = definition;
  r.line = line;
  r.fileName = "m" + std::to_string(module) + ".c";
  return r;
}

TEST(ExternalDeclRecords, PositionFollowsTheFirstDefinition) {
  struct Case {
    uint32_t firstModule;
    bool firstDefines;
    uint32_t secondModule;
    bool secondDefines;
    uint32_t expectedModule;
    bool expectedDefinition;
  } cases[] = {
      {5, true, 2, false, 5, true},  // declared in 2, defined in 5: the definition
      {5, true, 3, true, 3, true},   // defined in 3 and 5: the lower module
      {3, true, 5, true, 3, true},
      {4, false, 1, false, 1, false}, // declarations only: the lower module
      {2, false, 2, false, 2, false},
  };
  for (const Case &c : cases) {
    ExternalDeclRecord first = record(c.firstModule, c.firstDefines, 10);
    ExternalDeclRecord second = record(c.secondModule, c.secondDefines, 20);
    ExternalDeclRecord r = combineExternalDeclRecords(first, second);
    EXPECT_EQ(r.moduleNumber, c.expectedModule);
    EXPECT_EQ(r.isDefinition, c.expectedDefinition);
    EXPECT_EQ(r.fileName, "m" + std::to_string(c.expectedModule) + ".c");
  }
  // On a tie the filed (second) record keeps its position.
  EXPECT_EQ(combineExternalDeclRecords(record(2, false, 10), record(2, false, 20)).line, 20u);
}

TEST(ExternalDeclRecords, ReferencesAcrossModulesAndFunctions) {
  ExternalDeclRecord a = record(1, true, 1), b = record(4, false, 1);
  a.referenced = b.referenced = true;
  a.referencingFunction = "f";
  b.referencingFunction = "g";
  ExternalDeclRecord r = combineExternalDeclRecords(a, b);
  EXPECT_TRUE(r.referencedInSeveralModules);
  EXPECT_EQ(r.referencingFunction, "f"); // the first combination still keeps the name
  r = combineExternalDeclRecords(record(4, false, 2), r);
  EXPECT_EQ(r.referencingFunction, "");

  ExternalDeclRecord same1 = record(1, true, 1), same2 = record(1, false, 2);
  same1.referenced = same2.referenced = true;
  EXPECT_FALSE(combineExternalDeclRecords(same1, same2).referencedInSeveralModules);

  ExternalDeclRecord several = record(1, true, 1);
  several.referencedInSeveralFunctions = true;
  several.referencingFunction = "f";
  EXPECT_EQ(combineExternalDeclRecords(several, record(2, false, 1)).referencingFunction, "");
}

TEST(ExternalDeclRecords, ImplicitDeclarationsDoNotDecideTheLibraryState) {
  ExternalDeclRecord implicitLibrary = record(1, false, 1);
  implicitLibrary.isImplicit = implicitLibrary.inLibrary = true;
  ExternalDeclRecord explicitUser = record(2, false, 1);
  explicitUser.outsideLibrary = true;
  ExternalDeclRecord r = combineExternalDeclRecords(implicitLibrary, explicitUser);
  EXPECT_FALSE(r.inLibrary);
  EXPECT_TRUE(r.outsideLibrary);
  EXPECT_FALSE(r.isImplicit);
  ExternalDeclRecord otherImplicit = implicitLibrary;
  otherImplicit.inLibrary = false;
  otherImplicit.outsideLibrary = true;
  r = combineExternalDeclRecords(implicitLibrary, otherImplicit);
  EXPECT_TRUE(r.inLibrary && r.outsideLibrary && r.isImplicit);
}

TEST(ExternalDeclRecords, AlignmentOfTheMostRestrictiveDeclaration) {
  auto aligned = [](uint32_t module, const char *spelling, uint32_t value, uint8_t basis) {
    ExternalDeclRecord r = record(module, basis != 0, 1);
    r.alignmentSpelling = spelling;
    r.alignmentValue = value;
    r.alignmentBasis = basis;
    r.alignmentModule = module;
    r.alignmentLine = 7;
    return r;
  };
  ExternalDeclRecord r = combineExternalDeclRecords(aligned(2, "default", 4, 0), aligned(1, "8", 8, 1));
  EXPECT_EQ(r.alignmentSpelling, "8");
  EXPECT_TRUE(r.alignmentConflict);
  r = combineExternalDeclRecords(aligned(2, "double", 8, 1), aligned(1, "8", 8, 1));
  EXPECT_EQ(r.alignmentSpelling, "double"); // equal values: the greater text
  EXPECT_TRUE(r.alignmentConflict);
  r = combineExternalDeclRecords(aligned(2, "16", 16, 0), aligned(1, "8", 8, 1));
  EXPECT_EQ(r.alignmentSpelling, "8"); // a definition ranks above a greater value
  // A record without an alignment declaration never causes a conflict.
  r = combineExternalDeclRecords(record(2, false, 1), aligned(1, "8", 8, 1));
  EXPECT_FALSE(r.alignmentConflict);
  EXPECT_EQ(r.alignmentSpelling, "8");
  EXPECT_EQ(r.alignmentModule, 1u);
}

// Combined in place, the filed record takes over what the combination keeps of the other
// one (its position, type digest and alignment, when they decide) and the union of the two
// sets of initializer references, whichever way round the two are filed.
TEST(ExternalDeclRecords, CombiningInPlaceKeepsWhatTheCombinationKeeps) {
  ExternalDeclRecord defined = record(2, true, 7);
  defined.name = "defined";
  defined.hasTypeHash = true;
  defined.typeHash[0] = 1;
  defined.typeHash[1] = 2;
  defined.initializerReferences = {"x"};
  ExternalDeclRecord declared = record(1, false, 3);
  declared.name = "declared";
  declared.initializerReferences = {"y"};
  declared.alignmentLine = 9;
  declared.alignmentSpelling = "16";
  declared.alignmentValue = 16;
  declared.alignmentFileName = "a.h";
  declared.alignmentModule = 1;
  for (bool definitionFiled : {false, true}) {
    ExternalDeclRecord filed = definitionFiled ? defined : declared;
    combineIntoFiledRecord(filed, definitionFiled ? ExternalDeclRecord(declared) : ExternalDeclRecord(defined));
    EXPECT_EQ(filed.moduleNumber, 2u) << definitionFiled;
    EXPECT_EQ(filed.line, 7u) << definitionFiled;
    EXPECT_EQ(filed.fileName, "m2.c") << definitionFiled;
    EXPECT_EQ(filed.name, "defined") << definitionFiled;
    EXPECT_TRUE(filed.hasTypeHash && filed.typeHash[0] == 1 && filed.typeHash[1] == 2) << definitionFiled;
    EXPECT_TRUE(filed.isDefinition) << definitionFiled;
    EXPECT_EQ(filed.initializerReferences, (std::set<std::string>{"x", "y"})) << definitionFiled;
    EXPECT_EQ(filed.alignmentSpelling, "16") << definitionFiled;
    EXPECT_EQ(filed.alignmentValue, 16u) << definitionFiled;
    EXPECT_EQ(filed.alignmentFileName, "a.h") << definitionFiled;
    EXPECT_EQ(filed.alignmentLine, 9u) << definitionFiled;
    EXPECT_EQ(filed.alignmentModule, 1u) << definitionFiled;
  }
}

TEST(GlobalData, MergeCombinesRecordsAndKeepsTheFirstStackRecord) {
  LintGlobalData first, second;
  first.externalDeclarations["g"] = record(1, false, 3);
  first.externalDeclarations["g"].referenced = true;
  first.stackUsageRecords["g"].autoUsage = 16;
  second.externalDeclarations["g"] = record(2, true, 9);
  second.stackUsageRecords["g"].autoUsage = 99;
  mergeGlobalData(first);
  mergeGlobalData(second);
  EXPECT_TRUE(first.externalDeclarations.empty());
  GlobalDataReader hold;
  const ExternalDeclRecord &r = sharedGlobalData().externalDeclarations.at("g");
  EXPECT_EQ(r.moduleNumber, 2u);
  EXPECT_TRUE(r.isDefinition && r.referenced);
  EXPECT_EQ(sharedGlobalData().stackUsageRecords.at("g").autoUsage, 16u);
}

// Into empty maps the first module's records are taken whole; the next is filed one by one.
TEST(GlobalData, MergeIntoEmptyMapsTakesTheFirstModuleWhole) {
  {
    GlobalDataWriter hold;
    sharedGlobalData().externalDeclarations.clear();
    sharedGlobalData().stackUsageRecords.clear();
  }
  LintGlobalData first, second;
  first.externalDeclarations["a"] = record(1, true, 2);
  first.externalDeclarations["b"] = record(1, false, 4);
  first.stackUsageRecords["a"].autoUsage = 8;
  second.externalDeclarations["b"] = record(2, true, 6);
  second.externalDeclarations["c"] = record(2, false, 1);
  second.stackUsageRecords["a"].autoUsage = 32;
  second.stackUsageRecords["c"].autoUsage = 4;
  mergeGlobalData(first);
  mergeGlobalData(second);
  EXPECT_TRUE(first.externalDeclarations.empty() && first.stackUsageRecords.empty());
  EXPECT_TRUE(second.externalDeclarations.empty() && second.stackUsageRecords.empty());
  GlobalDataReader hold;
  const LintGlobalData &shared = sharedGlobalData();
  ASSERT_EQ(shared.externalDeclarations.size(), 3u);
  EXPECT_EQ(shared.externalDeclarations.at("a").moduleNumber, 1u);
  EXPECT_EQ(shared.externalDeclarations.at("a").line, 2u);
  EXPECT_EQ(shared.externalDeclarations.at("b").moduleNumber, 2u); // the definition
  EXPECT_EQ(shared.externalDeclarations.at("c").moduleNumber, 2u);
  ASSERT_EQ(shared.stackUsageRecords.size(), 2u);
  EXPECT_EQ(shared.stackUsageRecords.at("a").autoUsage, 8u);
  EXPECT_EQ(shared.stackUsageRecords.at("c").autoUsage, 4u);
}

// A module's keys are placed in the run's map from where the one before it was: keys of
// the run's a step or many steps apart, new keys before, between and after them, each
// combined or filed as one by one.
TEST(GlobalData, MergeFilesEachKeyAsFilingItAloneWould) {
  {
    GlobalDataWriter hold;
    sharedGlobalData().externalDeclarations.clear();
  }
  auto key = [](int i) { return (i < 10 ? "k0" : "k") + std::to_string(i); };
  std::map<std::string, ExternalDeclRecord> expected;
  LintGlobalData first, second;
  for (int i = 10; i < 80; i += 3) {
    first.externalDeclarations[key(i)] = record(1, i % 2 == 0, uint32_t(i));
    fileExternalDeclRecord(expected, key(i), record(1, i % 2 == 0, uint32_t(i)));
  }
  const int later[] = {0, 1, 10, 11, 12, 13, 16, 19, 20, 55, 56, 58, 79, 80, 95};
  for (int i : later) {
    second.externalDeclarations[key(i)] = record(2, true, uint32_t(100 + i));
    second.externalDeclarations[key(i)].referenced = i % 3 == 0;
    ExternalDeclRecord r = record(2, true, uint32_t(100 + i));
    r.referenced = i % 3 == 0;
    fileExternalDeclRecord(expected, key(i), r);
  }
  mergeGlobalData(first);
  mergeGlobalData(second);
  EXPECT_TRUE(second.externalDeclarations.empty());
  GlobalDataReader hold;
  const std::map<std::string, ExternalDeclRecord> &merged = sharedGlobalData().externalDeclarations;
  ASSERT_EQ(merged.size(), expected.size());
  for (auto a = merged.cbegin(), b = expected.cbegin(); a != merged.cend(); ++a, ++b) {
    EXPECT_EQ(a->first, b->first);
    EXPECT_EQ(a->second.moduleNumber, b->second.moduleNumber) << a->first;
    EXPECT_EQ(a->second.line, b->second.line) << a->first;
    EXPECT_EQ(a->second.isDefinition, b->second.isDefinition) << a->first;
    EXPECT_EQ(a->second.referenced, b->second.referenced) << a->first;
  }
}

TEST(GlobalData, HeaderMacrosKeepTheLowestModuleAndAnyUse) {
  LintGlobalData data;
  recordModuleMacro(data, "GUARD_H", false, 3);
  recordModuleMacro(data, "GUARD_H", true, 1);
  recordModuleMacro(data, "GUARD_H", false, 2);
  recordModuleMacro(data, "ONLY", false, 4);
  EXPECT_EQ(data.headerMacros.at("GUARD_H").moduleNumber, 1u);
  EXPECT_TRUE(data.headerMacros.at("GUARD_H").used);
  EXPECT_EQ(data.headerMacros.at("ONLY").moduleNumber, 4u);
  EXPECT_FALSE(data.headerMacros.at("ONLY").used);

  EXPECT_FALSE(data.headerMacros.at("GUARD_H").library);
  recordModuleMacro(data, "GUARD_H", false, 5, /*library=*/true);
  EXPECT_TRUE(data.headerMacros.at("GUARD_H").library);

  LintGlobalData a, b;
  recordModuleMacro(a, "MERGED_M", false, 7);
  recordModuleMacro(b, "MERGED_M", true, 9, /*library=*/true);
  recordModuleMacro(b, "UNUSED_M", false, 9);
  mergeGlobalData(a);
  mergeGlobalData(b);
  EXPECT_TRUE(a.headerMacros.empty() && b.headerMacros.empty());
  GlobalDataReader hold;
  const HeaderMacroRecord &merged = sharedGlobalData().headerMacros.at("MERGED_M");
  EXPECT_EQ(merged.moduleNumber, 7u);
  EXPECT_TRUE(merged.used && merged.library);
  EXPECT_FALSE(sharedGlobalData().headerMacros.at("UNUSED_M").used);
}

TEST(GlobalData, NestedReadersDoNotWaitBehindAWriter) {
  std::atomic<bool> writerDone{false};
  {
    GlobalDataReader outer;
    EXPECT_EQ(globalDataReaderDepth(), 1);
    std::thread writer([&] {
      GlobalDataWriter hold;
      writerDone = true;
    });
    // Give the writer time to queue behind the outer hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
      GlobalDataReader inner; // would deadlock if it took a second shared lock
      EXPECT_EQ(globalDataReaderDepth(), 2);
    }
    EXPECT_FALSE(writerDone);
    writer.detach();
  }
  EXPECT_EQ(globalDataReaderDepth(), 0);
  for (int i = 0; i < 200 && !writerDone; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(writerDone);
}

/// The keys of the named declarations of `code`, "name=key" in declaration order, for
/// declarations that get one; "name-" for those that do not.
std::vector<std::string> keysOf(const std::string &code, const std::vector<std::string> &args,
                                const char *fileName) {
  std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(code, args, fileName);
  EXPECT_TRUE(unit);
  std::vector<std::string> out;
  clang::ASTContext &context = unit->getASTContext();
  openCrossModuleKeys(context);
  struct Walk {
    static void each(const clang::DeclContext *dc, std::vector<std::string> &out) {
      for (const clang::Decl *d : dc->decls()) {
        const auto *named = llvm::dyn_cast<clang::NamedDecl>(d);
        if (named && !d->isImplicit() && !named->getDeclName().isEmpty())
          out.push_back(named->getNameAsString() +
                        (hasCrossModuleKey(d) ? "=" + intermoduleKey(d) : std::string("-")));
        if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
          for (const clang::ParmVarDecl *p : f->parameters())
            out.push_back(p->getNameAsString() + (hasCrossModuleKey(p) ? "=?" : "-"));
        if (const auto *inner = llvm::dyn_cast<clang::DeclContext>(d))
          if (!llvm::isa<clang::FunctionDecl>(d))
            each(inner, out);
      }
    }
  };
  Walk::each(context.getTranslationUnitDecl(), out);
  closeCrossModuleKeys();
  return out;
}

TEST(CrossModuleKeys, CKeys) {
  EXPECT_EQ(keysOf("struct s { int a; int b; int c; }; enum e { RED };\n"
                   "int f(int x); static int helper(void) { return 0; } extern int v;\n",
                   {"-xc"}, "k.c"),
            (std::vector<std::string>{"s=TD@s", "a=FD@s::{0/3}a", "b=FD@s::{1/3}b",
                                      "c=FD@s::{2/3}c", "e=TD@e", "RED=EC@RED", "f=f", "x-",
                                      "helper-", "v=v"}));
  // The record part of a field's key as the front end names the record: a nested record by
  // its own name, one named by a typedef by that name, a name holding '$' as written.
  EXPECT_EQ(keysOf("struct o { struct n { int i; } m; }; typedef struct { int t; } T; struct d$x { int q; };\n",
                   {"-xc"}, "k.c"),
            (std::vector<std::string>{"o=TD@o", "n=TD@n", "i=FD@n::{0/1}i", "m=FD@o::{0/1}m",
                                      "t=FD@T::{0/1}t", "T-", "d$x=TD@d$x", "q=FD@d$x::{0/1}q"}));
}

TEST(CrossModuleKeys, CxxKeys) {
  EXPECT_EQ(keysOf("int f(int p); extern \"C\" int g(void);\n"
                   "namespace n { enum E { RED }; }\n"
                   "struct C { C(); ~C(); int m; };\n"
                   "template <typename T> int t(T q);\n",
                   {"-std=c++17"}, "k.cpp"),
            (std::vector<std::string>{"f=_Z1fi", "p-", "g=g", "n-", "E=TD@_ZTSN1n1EE",
                                      "RED=EC@_ZTSN1n1EERED", "C=TD@_ZTS1C", "C=_ZN1CC2Ev",
                                      "~C=_ZN1CD2Ev", "m=FD@_ZTS1C::{0/1}m", "t-"}));
  // A variable of the global namespace and `main` keep the names the front end keeps
  // unmangled, those of C; a variable of a namespace and a static member are mangled.
  EXPECT_EQ(keysOf("extern int v; int w = 1; namespace n { extern int v; }\n"
                   "struct S { static int s; }; int main() { return 0; }\n",
                   {"-std=c++17"}, "k.cpp"),
            (std::vector<std::string>{"v=v", "w=w", "n-", "v=_ZN1n1vE", "S=TD@_ZTS1S", "s=_ZN1S1sE",
                                      "main=main"}));
}

/// The keys of every field of `unit`, records inside records too, in declaration order or
/// last first.
std::vector<std::string> fieldKeysOf(clang::ASTUnit &unit, bool lastFirst) {
  std::vector<const clang::FieldDecl *> fields;
  struct Walk {
    static void each(const clang::DeclContext *dc, std::vector<const clang::FieldDecl *> &fields) {
      for (const clang::Decl *d : dc->decls()) {
        if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(d))
          fields.push_back(field);
        if (const auto *record = llvm::dyn_cast<clang::RecordDecl>(d))
          each(record, fields);
      }
    }
  };
  Walk::each(unit.getASTContext().getTranslationUnitDecl(), fields);
  if (lastFirst)
    std::reverse(fields.begin(), fields.end());
  std::vector<std::string> keys;
  for (const clang::FieldDecl *field : fields)
    keys.push_back(intermoduleKey(field));
  return keys;
}

TEST(CrossModuleKeys, FieldPlacesCountedOncePerRecordOfTheUnit) {
  // Records inside records, keyed in turn with their outer record's fields, and an
  // anonymous member; while a unit's usage table is open the places are counted once per
  // record, and they must read as a count of every field would.
  const std::string code = "struct outer { int a; struct inner { int x; int y; } in; union { int u; float w; };\n"
                           "  int b; struct { int z; } anon; int c; };\n"
                           "struct other { char p; };\n";
  const std::vector<std::string> expected{
      "FD@outer::{0/6}a", "FD@inner::{0/2}x", "FD@inner::{1/2}y", "FD@outer::{1/6}in",
      "FD@outer::union (anonymous at f.c:1:58)::{0/2}u", "FD@outer::union (anonymous at f.c:1:58)::{1/2}w",
      "FD@outer::{2/6}", "FD@outer::{3/6}b", "FD@outer::struct (unnamed at f.c:2:10)::{0/1}z",
      "FD@outer::{4/6}anon", "FD@outer::{5/6}c", "FD@other::{0/1}p"};
  std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(code, {"-xc"}, "f.c");
  ASSERT_TRUE(unit);
  openCrossModuleKeys(unit->getASTContext());
  EXPECT_EQ(fieldKeysOf(*unit, false), expected); // no usage table: each record counted afresh
  UnitUsage &usage = beginUnitUsage();
  EXPECT_EQ(fieldKeysOf(*unit, false), expected);
  std::vector<std::string> reversed(expected.rbegin(), expected.rend());
  EXPECT_EQ(fieldKeysOf(*unit, true), reversed);
  // Another syntax tree while the same table is open: its records are its own.
  std::unique_ptr<clang::ASTUnit> second =
      clang::tooling::buildASTFromCodeWithArgs("struct outer { int only; };\n", {"-xc"}, "f.c");
  ASSERT_TRUE(second);
  openCrossModuleKeys(second->getASTContext());
  EXPECT_EQ(fieldKeysOf(*second, false), (std::vector<std::string>{"FD@outer::{0/1}only"}));
  endUnitUsage(usage.unitId());
  // A later unit over a new tree, which may take the addresses of the first one's records.
  unit.reset();
  std::unique_ptr<clang::ASTUnit> third =
      clang::tooling::buildASTFromCodeWithArgs("struct outer { int d; int e; int f; };\n", {"-xc"}, "f.c");
  ASSERT_TRUE(third);
  openCrossModuleKeys(third->getASTContext());
  UnitUsage &later = beginUnitUsage();
  EXPECT_EQ(fieldKeysOf(*third, true),
            (std::vector<std::string>{"FD@outer::{2/3}f", "FD@outer::{1/3}e", "FD@outer::{0/3}d"}));
  endUnitUsage(later.unitId());
  // The names of records without one of their own are those of the tree the unit walks.
  third.reset();
  std::unique_ptr<clang::ASTUnit> fourth = clang::tooling::buildASTFromCodeWithArgs(
      "struct outer { int d; union { int q; int r; }; };\n", {"-xc"}, "f.c");
  ASSERT_TRUE(fourth);
  openCrossModuleKeys(fourth->getASTContext());
  UnitUsage &last = beginUnitUsage();
  EXPECT_EQ(fieldKeysOf(*fourth, false),
            (std::vector<std::string>{"FD@outer::{0/2}d", "FD@outer::union (anonymous at f.c:1:23)::{0/2}q",
                                      "FD@outer::union (anonymous at f.c:1:23)::{1/2}r", "FD@outer::{1/2}"}));
  endUnitUsage(last.unitId());
  closeCrossModuleKeys();
}

TEST(CrossModuleKeys, UnitKeysOfNotedCDeclarationsAreTheirOwn) {
  // The keys the unit's externals are filed under: those noted for the wrap-up when the
  // declaration was noted since the map was cleared, else made afresh; alike in either case.
  const char *code = "typedef struct { int a; } T; struct s { int b; }; enum e { RED };\n"
                     "int f(void); int v; int f(void) { return v; }\n";
  std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(code, {"-xc"}, "u.c");
  ASSERT_TRUE(unit);
  clang::ASTContext &context = unit->getASTContext();
  openCrossModuleKeys(context);
  std::vector<const clang::Decl *> keyed;
  struct Walk {
    static void each(const clang::DeclContext *dc, std::vector<const clang::Decl *> &keyed) {
      for (const clang::Decl *d : dc->decls()) {
        if (!d->isImplicit() && hasCrossModuleKey(d))
          keyed.push_back(d);
        if (const auto *inner = llvm::dyn_cast<clang::DeclContext>(d); inner && !llvm::isa<clang::FunctionDecl>(d))
          each(inner, keyed);
      }
    }
  };
  Walk::each(context.getTranslationUnitDecl(), keyed);
  auto keysOfUnit = [&] {
    std::vector<std::string> keys;
    for (const clang::Decl *d : keyed)
      keys.push_back(unitKeyOf(d));
    return keys;
  };
  const std::vector<std::string> expected{"TD@T", "FD@T::{0/1}a", "TD@s",  "FD@s::{0/1}b",
                                          "TD@e", "EC@RED",       "f",     "v",
                                          "f"};
  clearUnitKeyMap();
  EXPECT_EQ(keysOfUnit(), expected); // none noted
  for (size_t i = 0; i < keyed.size(); i += 2)
    noteUnitKeyDeclaration(keyed[i]);
  EXPECT_EQ(keysOfUnit(), expected); // every other one noted
  // Both declarations of f share one key and one entry; the definition represents it.
  noteUnitKeyDeclaration(keyed.back());
  EXPECT_EQ(unitKeyMap().at("f"), keyed.back());
  EXPECT_EQ(keysOfUnit(), expected);
  // After the map is cleared, a later tree at the same addresses gets keys of its own.
  clearUnitKeyMap();
  closeCrossModuleKeys();
  unit.reset();
  std::unique_ptr<clang::ASTUnit> later = clang::tooling::buildASTFromCodeWithArgs(
      "typedef struct { int a; } U; struct t { int b; }; enum g { BLUE };\n"
      "int h(void); int w; int h(void) { return w; }\n",
      {"-xc"}, "u.c");
  ASSERT_TRUE(later);
  openCrossModuleKeys(later->getASTContext());
  keyed.clear();
  Walk::each(later->getASTContext().getTranslationUnitDecl(), keyed);
  EXPECT_EQ(keysOfUnit(), (std::vector<std::string>{"TD@U", "FD@U::{0/1}a", "TD@t", "FD@t::{0/1}b", "TD@g",
                                                     "EC@BLUE", "h", "w", "h"}));
  closeCrossModuleKeys();
}

TEST(CrossModuleKeys, StackKeysNumberLocalFunctionsAsTheirUnit) {
  // The stack report's key of a function other modules cannot see ends with the
  // declaration's serial in its unit. The unit's serials are shared by the checks that
  // number declarations: asked first about other declarations, across slabs of several
  // sizes and last function first, they must give the front end's own numbers.
  std::string code = "int visible(void) { return 0; }\n";
  for (int i = 0; i < 3000; ++i)
    code += "static int f" + std::to_string(i) + "(int a, long b) { int local = a; return local + (int)b; }\n";
  std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(code, {"-xc"}, "s.c");
  ASSERT_TRUE(unit);
  openCrossModuleKeys(unit->getASTContext());
  std::vector<const clang::FunctionDecl *> functions;
  for (const clang::Decl *d : unit->getASTContext().getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d); f && !f->isImplicit())
      functions.push_back(f);
  ASSERT_EQ(functions.size(), 3001u);
  DeclSerials serials;
  for (size_t i = 1; i < functions.size(); i += 7)
    EXPECT_EQ(serials.of(functions[i]->getParamDecl(1)), functions[i]->getParamDecl(1)->getID());
  EXPECT_EQ(functionStackKey(functions.front(), 3, serials), "visible");
  for (size_t i = functions.size() - 1; i > 0; --i) {
    const clang::FunctionDecl *f = functions[i];
    ASSERT_EQ(functionStackKey(f, 3, serials),
              "3_" + std::to_string(f->getLocation().getRawEncoding()) + "_" + std::to_string(f->getID()));
  }
  closeCrossModuleKeys();
}

/// Records the front end's errors with the declaration being keyed when each came.
class KeyedErrors : public clang::DiagnosticConsumer {
public:
  void HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) override {
    llvm::SmallString<80> text;
    info.FormatDiagnostic(text);
    seen.push_back(text.str().str());
    keyed.push_back(declarationBeingKeyed());
  }
  std::vector<std::string> seen;
  std::vector<const clang::NamedDecl *> keyed;
};

TEST(CrossModuleKeys, ManglingErrorsSeeTheDeclarationOrTagBeingKeyed) {
  // A function template's specialization whose signature holds an expression the
  // mangler cannot encode, and a local class of it: the class's key mangles that
  // signature too, without a declaration at its top.
  std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(
      "struct S { int a; };\n"
      "template <class T> auto lf(T) -> decltype(__builtin_offsetof(T, a)) { struct L { int m; }; return 0; }\n"
      "unsigned long x = lf(S{});\n",
      {"-std=c++17", "-target", "x86_64-linux-gnu"}, "m.cpp");
  ASSERT_TRUE(unit);
  clang::ASTContext &context = unit->getASTContext();
  const clang::FunctionDecl *specialization = nullptr;
  for (const clang::Decl *d : context.getTranslationUnitDecl()->decls())
    if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(d))
      for (const clang::FunctionDecl *f : t->specializations())
        specialization = f;
  ASSERT_TRUE(specialization && specialization->hasBody());
  const clang::CXXRecordDecl *local = nullptr;
  for (const clang::Decl *d : specialization->decls())
    if (const auto *r = llvm::dyn_cast<clang::CXXRecordDecl>(d))
      local = r;
  ASSERT_TRUE(local);

  KeyedErrors errors;
  unit->getDiagnostics().setClient(&errors, /*ShouldOwnClient=*/false);
  openCrossModuleKeys(context);
  EXPECT_EQ(declarationBeingKeyed(), nullptr);
  intermoduleKey(specialization);
  intermoduleKey(specialization);
  intermoduleKey(local);
  closeCrossModuleKeys();
  EXPECT_EQ(declarationBeingKeyed(), nullptr);
  // Every mangling reports again; the class's report comes with the class being keyed.
  EXPECT_EQ(errors.seen, std::vector<std::string>(3, "cannot yet mangle expression type OffsetOfExpr"));
  EXPECT_EQ(errors.keyed, (std::vector<const clang::NamedDecl *>{specialization, specialization, local}));
}

} // namespace
