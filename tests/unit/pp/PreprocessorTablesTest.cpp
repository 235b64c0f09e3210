#include "frontend/MacroOptions.h"
#include "pp/IdentifierClash.h"
#include "pp/ReservedIdentifiers.h"

#include "clang/Basic/LangOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

LintMacroDefinition definition(const std::string &text, int kind) {
  LintMacroDefinition d;
  parseMacroDefinition(d, text, kind);
  return d;
}

/// Each case: two options for one name, and what the store keeps in force afterwards.
TEST(MacroDefinitionStore, ResolvesAgainstTheEarlierDefinition) {
  struct Case {
    const char *first;
    int firstKind;
    const char *second;
    int secondKind;
    int keptKind;        // kind of the last definition in force
    const char *keptValue;
    size_t records;      // definitions in force
  } cases[] = {
      {"X=1", MacroDefineLocked, "X=2", MacroDefine, MacroDefineLocked, "1", 2}, // refused: old value kept
      {"X=1", MacroDefine, "X=2", MacroDefineLocked, MacroDefineLocked, "2", 2},
      {"X", MacroDefineFixed, "X", MacroUndefine, MacroDefineFixed, "1", 1},    // ignored
      {"X", MacroDefineFixed, "X", MacroUndefineAll, MacroUndefineAll, "1", 2},
      {"X", MacroUndefine, "X", MacroUndefine, MacroUndefine, "1", 1},          // ignored
      {"X", MacroUndefineAll, "X", MacroUndefine, MacroUndefineAll, "1", 1},    // ignored
      {"X", MacroUndefineAll, "X=1", MacroDefine, MacroDefine, "1", 2},
      {"X=1", MacroDefineFixed, "X=2", MacroDefineLocked, MacroDefineFixed, "1", 2},
  };
  for (const Case &c : cases) {
    LintMacroDefinitionStore store;
    store.addDefinition(definition(c.first, c.firstKind), 0);
    store.addDefinition(definition(c.second, c.secondKind), store.definitionHistory.size());
    EXPECT_EQ(store.definitionHistory.size(), 2u) << c.first << " " << c.second;
    std::vector<LintMacroDefinition> inForce = store.definitionsInForce(store.definitionHistory.size());
    ASSERT_EQ(inForce.size(), c.records) << c.first << " " << c.second;
    const LintMacroDefinition *last = findLastMacroDefinition(inForce, "X");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, c.keptKind) << c.first << " " << c.second;
    EXPECT_EQ(last->value, c.keptValue) << c.first << " " << c.second;
  }
}

TEST(MacroDefinitionStore, FindsFunctionLikeNamesByTheirIdentifier) {
  std::vector<LintMacroDefinition> defs = {definition("F(a)=a", MacroDefine), definition("G=1", MacroDefine)};
  ASSERT_NE(findLastMacroDefinition(defs, "F"), nullptr);
  EXPECT_EQ(findLastMacroDefinition(defs, "F")->name, "F(a)");
  EXPECT_EQ(findLastMacroDefinition(defs, "F(b)"), nullptr);
  EXPECT_EQ(findLastMacroDefinition(defs, "H"), nullptr);
}

TEST(MacroDefinitionStore, LocksDecideWhichDirectivesTakeEffect) {
  LintMacroDefinition plain = definition("X", MacroDefine), locked = definition("X", MacroDefineLocked),
                      fixed = definition("X", MacroDefineFixed), undef = definition("X", MacroUndefine),
                      undefAll = definition("X", MacroUndefineAll);
  struct Case {
    const LintMacroDefinition *last;
    bool isDefine;
    const LintMacroDefinition *reading; // null: a directive of the source
    bool allowed;
  } cases[] = {
      {nullptr, true, nullptr, true},   {&plain, true, nullptr, true},     {&locked, true, nullptr, false},
      {&locked, true, &plain, false},   {&locked, false, nullptr, true},   {&fixed, false, nullptr, false},
      {&fixed, false, &undef, false},   {&fixed, false, &undefAll, true},  {&undefAll, true, nullptr, false},
      {&undefAll, true, &plain, true},  {&undefAll, true, &fixed, true},   {&undef, true, nullptr, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(macroDirectiveAllowed(c.last, c.isDefine, c.reading), c.allowed)
        << (c.last ? c.last->kind : 0) << " " << c.isDefine << " " << (c.reading ? c.reading->kind : 0);
}

TEST(ReservedNames, ClassifiesByLanguage) {
  clang::LangOptions c90, c99, cxx;
  c99.C99 = true;
  cxx.CPlusPlus = true;
  struct Case {
    const char *name;
    const clang::LangOptions *lang;
    ReservedKind kind;
    const char *reason;
  } cases[] = {
      {"strlen", &c90, ReservedKind::Reserved, ""},
      {"snprintf", &c90, ReservedKind::None, ""},
      {"snprintf", &c99, ReservedKind::Reserved, ""},
      {"_x", &c90, ReservedKind::Pattern, ""},
      {"__assert", &c90, ReservedKind::None, ""},
      {"uint_least16_t", &c90, ReservedKind::Pattern, ""},
      {"INT_X_MAX", &c90, ReservedKind::None, ""},
      {"INT_X_MAX", &c99, ReservedKind::Obscure, "because it specifies the signedness and size of a type"},
      {"PRId8", &c90, ReservedKind::Pattern, ""},
      {"SCNxFAST16", &c90, ReservedKind::Pattern, ""},
      {"PRIuLEAST32", &c90, ReservedKind::Pattern, ""},
      {"PRIX64", &c90, ReservedKind::Pattern, ""},
      {"PRIdFAST", &c90, ReservedKind::None, ""},
      {"PRIdLEAST32x", &c90, ReservedKind::None, ""},
      {"PRId", &c99, ReservedKind::Obscure, "because it begins with 'PRI' and a following lowercase letter"},
      {"PRIq8", &c90, ReservedKind::None, ""},
      {"SCNXA", &c99, ReservedKind::Obscure, "because it begins with 'SCNX'"},
      {"SCNX8", &c99, ReservedKind::Obscure, "because it begins with 'SCNX'"},
      {"LC_ALLX", &c90, ReservedKind::Obscure, "because it begins with 'LC_' and a following uppercase letter"},
      {"SIG_X", &c90, ReservedKind::Obscure, "because it begins with 'SIG_' and a following uppercase letter"},
      {"memo", &c90, ReservedKind::Obscure, "because it begins with 'mem' and a following lowercase letter"},
      {"wcsx", &c90, ReservedKind::Obscure, "because it begins with 'wcs' and a following lowercase letter"},
      {"toString", &c99, ReservedKind::None, ""},
      {"int8_t", &cxx, ReservedKind::Reserved, ""},
      {"PRIxFOO", &cxx, ReservedKind::None, ""},
      {"E", &c90, ReservedKind::None, ""},
  };
  for (const Case &c : cases) {
    ReservedVerdict v = classifyReservedName(c.name, *c.lang);
    EXPECT_EQ(int(v.kind), int(c.kind)) << c.name;
    EXPECT_EQ(v.reason.substr(0, std::string(c.reason).size()), c.reason) << c.name;
  }
}

TEST(IdentifierClash, KeysAndMacroTable) {
  EXPECT_EQ(clashKey("Buffer_size", 6, true), "Buffer");
  EXPECT_EQ(clashKey("Buffer_size", 6, false), "BUFFER");
  EXPECT_EQ(clashKey("ab", 6, false), "AB");

  MacroClashTable table;
  EXPECT_TRUE(table.define("ABC1", clang::SourceLocation(), {}, 3, true).empty());
  std::vector<MacroClashTable::Clash> c = table.define("ABC2", clang::SourceLocation(), {}, 3, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_STREQ(c[0].kind, "macro vs macro");
  EXPECT_EQ(c[0].earlierName, "ABC1");
  // The same name again is no clash with itself.
  EXPECT_TRUE(table.define("ABC1", clang::SourceLocation(), {}, 3, true).empty());
  table.undefine("ABC1", 3, true);
  c = table.define("ABC3", clang::SourceLocation(), {}, 3, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].earlierName, "ABC2");
  // Parameters: of a defined macro against a new macro, and of one macro with each other.
  c = table.define("M", clang::SourceLocation(), {"xyz1", "xyz2"}, 3, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_STREQ(c[0].kind, "macro parameter vs macro parameter");
  c = table.define("xyzw", clang::SourceLocation(), {}, 3, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_STREQ(c[0].kind, "macro vs macro parameter");
  EXPECT_EQ(c[0].earlierName, "xyz1");
  table.undefine("M", 3, true);
  table.undefine("xyzw", 3, true);
  EXPECT_TRUE(table.define("xyzq", clang::SourceLocation(), {}, 3, true).empty());
}

} // namespace
} // namespace tarvex
