// The check registry: slot order per hook, and the mask of slots enabled in a context.
#include "ast/CheckRegistry.h"
#include "UnitAnalyzerAction.h"

#include "ast/LintASTAnalyzer.h"
#include "core/MessageNumberSet.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "diag/IssueDecision.h"
#include "options/LintContext.h"

#include "clang/AST/Expr.h"
#include "clang/Tooling/Tooling.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// Fills the function member of the slots that slot() builds. The tests on those registries look at
// order, lookup and masks and never run a check, so an empty body is enough.
void noop(LintASTAnalyzer &, const void *) {}

// Builds a slot by aggregate initialization up to the message count and array; members after those
// keep their defaults, and tests that need a wanted test assign it on the returned copy. The given
// numbers must fit the slot's message array.
CheckSlot slot(Hook hook, int rank, SlotKind kind, const char *name,
               std::initializer_list<unsigned> messages = {}) {
  CheckSlot s{hook, rank, kind, name, &noop, 0, {}};
  // The count starts at 0 and doubles as the write position: for {529, 550} it stores 529 at index
  // 0 and 550 at index 1 and ends at 2, so the first messageCount entries are the valid ones.
  for (unsigned n : messages)
    s.messages[s.messageCount++] = n;
  return s;
}

// Lists the names of one hook's slots in registry order. The hook owns the half-open index range
// from firstSlot to endSlot, so a hook without slots gives an empty vector.
std::vector<std::string> namesOf(const CheckRegistry &r, Hook h) {
  std::vector<std::string> out;
  for (uint32_t i = r.firstSlot(h); i < r.endSlot(h); ++i)
    out.push_back(r.slots()[i].name);
  return out;
}

// The slots are handed over with hooks mixed and ranks out of order. Both "c" and "c2" have rank
// 300, so their expected order, the order given, shows that the sort within a hook must be stable.
TEST(CheckRegistry, SlotsGroupedByHookAndOrderedByRankStably) {
  CheckRegistry r({slot(Hook::VarDecl, 300, SlotKind::Recorder, "c"),
                   slot(Hook::Decl, 100, SlotKind::Recorder, "d"),
                   slot(Hook::VarDecl, 100, SlotKind::Recorder, "a"),
                   slot(Hook::VarDecl, 300, SlotKind::Recorder, "c2"),
                   slot(Hook::FunctionEnd, 5, SlotKind::Recorder, "e"),
                   slot(Hook::VarDecl, 200, SlotKind::Recorder, "b")});
  EXPECT_EQ(namesOf(r, Hook::VarDecl), (std::vector<std::string>{"a", "b", "c", "c2"}));
  EXPECT_EQ(namesOf(r, Hook::Decl), (std::vector<std::string>{"d"}));
  EXPECT_EQ(namesOf(r, Hook::FunctionEnd), (std::vector<std::string>{"e"}));
  EXPECT_FALSE(r.hasSlots(Hook::IfStmt));
  EXPECT_EQ(r.find(Hook::VarDecl, "c2"), 4); // after the Decl slot and a, b, c
  // The lookup matches hook and name together: "a" exists, but under VarDecl, so asking for it
  // under Decl gives -1.
  EXPECT_EQ(r.find(Hook::Decl, "a"), -1);
}

// Walks every hook value from 0 to kHookCount - 1, so the range lookup has to hold for hooks that
// no slot mentions.
TEST(CheckRegistry, EmptyRegistryHasNoSlotsAnywhere) {
  CheckRegistry r({});
  for (size_t h = 0; h < kHookCount; ++h)
    EXPECT_FALSE(r.hasSlots(static_cast<Hook>(h)));
}

// Uses the program's own tables instead of slots built here, so renaming a row, moving it past its
// neighbour or changing its message list shows up in this test.
TEST(CheckRegistry, ProgramTablesRegisterTheUsageChecksInOrder) {
  const CheckRegistry &r = CheckRegistry::instance();
  // find returns an index into the registry's whole slot list, or -1 when no row matches. The two
  // indexes can be compared as running order because both belong to the same hook.
  int referenced = r.find(Hook::FunctionEnd, "CheckLocalsReferenced");
  int accessed = r.find(Hook::FunctionEnd, "CheckLocalsAccessed");
  ASSERT_GE(referenced, 0);
  ASSERT_GE(accessed, 0);
  EXPECT_LT(referenced, accessed);
  int statics = r.find(Hook::FunctionDecl, "CheckStaticReferenced");
  ASSERT_GE(statics, 0);
  // The index is used only after the assertion above has ruled out -1.
  const CheckSlot &s = r.slots()[statics];
  EXPECT_EQ(s.kind, SlotKind::Ungated);
  // Compares the filled part of the message array as a vector, so the order of the numbers counts
  // as well as their values.
  EXPECT_EQ(std::vector<unsigned>(s.messages, s.messages + s.messageCount),
            (std::vector<unsigned>{528, 2702}));
  EXPECT_GE(r.find(Hook::DeclRefExpr, "RecordDeclRefUsage"), 0);
  // The variable hook skips structured bindings: their initializers are recorded from the
  // decomposition's own hook.
  int variable = r.find(Hook::VarDecl, "RecordInitializerReferences");
  // The same name is looked up under two hooks, which gives two separate slots; the check of the
  // kind below concerns the decomposition's slot.
  int decomposition = r.find(Hook::DecompositionDecl, "RecordInitializerReferences");
  ASSERT_GE(variable, 0);
  ASSERT_GE(decomposition, 0);
  EXPECT_EQ(r.slots()[decomposition].kind, SlotKind::Recorder);
}

TEST(CheckRegistry, StatementChecksKeepTheirRanksAmongTheStatementSlots) {
  // The checks of expressions standing as statements are gated slots of the statement hook
  // that the walk leaves out for operands; the other slots of that hook keep running for
  // every node, in one rank order with them.
  const CheckRegistry &r = CheckRegistry::instance();
  const char *const statementChecks[] = {"CheckHighestOperationSideEffects", "CheckStatementSideEffects",
                                         "CheckIgnoredReturnValue"};
  // Starting at -1 lets the first check sit at index 0; after that each index must be strictly
  // greater than the one before, which pins the order of the three names.
  int previous = -1;
  for (const char *name : statementChecks) {
    int index = r.find(Hook::Stmt, name);
    ASSERT_GE(index, 0) << name;
    EXPECT_GT(index, previous) << name;
    previous = index;
    EXPECT_EQ(r.slots()[index].kind, SlotKind::Gated) << name;
    EXPECT_TRUE(r.slots()[index].statementsOnly) << name;
  }
  // This slot must lie between the first and the second statement check. It shares their hook but
  // is not marked statementsOnly, so it shows that the mark belongs to single slots and not to the
  // hook.
  int precedence = r.find(Hook::Stmt, "CheckOperatorPrecedenceDependence");
  ASSERT_GE(precedence, 0);
  EXPECT_FALSE(r.slots()[precedence].statementsOnly);
  EXPECT_GT(precedence, r.find(Hook::Stmt, "CheckHighestOperationSideEffects"));
  EXPECT_LT(precedence, r.find(Hook::Stmt, "CheckStatementSideEffects"));
  EXPECT_FALSE(r.slots()[r.find(Hook::CallExpr, "NoteConstUses")].statementsOnly);
}

// Compares each operator set with the matching predicate for every binary opcode, in both
// directions: an operator missing from a set fails just as one too many does.
TEST(CheckRegistry, OperatorSetsAgreeWithTheFrontEndsTests) {
  // The sets the rows name are those the check functions test with the front end's own
  // predicates, operator by operator.
  using clang::BinaryOperator;
  // A set keeps one bit per opcode, at the position of the opcode's value. With only bit 2 set the
  // set is 4, and (4 >> 2) & 1 gives 1 for opcode 2, while opcode 1 gives (4 >> 1) & 1, which is
  // 0.
  auto has = [](uint64_t set, unsigned op) { return ((set >> op) & 1) != 0; };
  // BO_PtrMemD and BO_Comma are the first and last binary opcodes, so the loop covers the whole
  // enumeration; an opcode added by a newer front end is compared without a change here.
  for (unsigned k = clang::BO_PtrMemD; k <= clang::BO_Comma; ++k) {
    const auto op = clang::BinaryOperatorKind(k);
    // Adds the operator's spelling to any failure in this round, since the expectations themselves
    // would show just true and false.
    SCOPED_TRACE(BinaryOperator::getOpcodeStr(op).str());
    EXPECT_EQ(has(operators::kRelational, k), BinaryOperator::isRelationalOp(op));
    EXPECT_EQ(has(operators::kEquality, k), BinaryOperator::isEqualityOp(op));
    EXPECT_EQ(has(operators::kComparison, k), BinaryOperator::isComparisonOp(op));
    EXPECT_EQ(has(operators::kAssignment, k), BinaryOperator::isAssignmentOp(op));
    EXPECT_EQ(has(operators::kCompoundAssignment, k), BinaryOperator::isCompoundAssignmentOp(op));
    EXPECT_EQ(has(operators::kLogical, k), BinaryOperator::isLogicalOp(op));
    EXPECT_EQ(has(operators::kBitwise, k), BinaryOperator::isBitwiseOp(op));
    // The shift set holds the assigning forms too, so two predicates are joined: isShiftOp covers
    // << and >>, isShiftAssignOp covers <<= and >>=.
    EXPECT_EQ(has(operators::kShifts, k),
              BinaryOperator::isShiftOp(op) || BinaryOperator::isShiftAssignOp(op));
    // Here the compound forms stay out: * / % + - are in the set, while *= or += must not be,
    // because neither predicate accepts them.
    EXPECT_EQ(has(operators::kMultiplicativeAndAdditive, k),
              BinaryOperator::isMultiplicativeOp(op) || BinaryOperator::isAdditiveOp(op));
    // Checks the mapping both ways: += must lead back to +, and a set holding just + must contain
    // += once withCompoundForms has widened it. The guard is needed because
    // getOpForCompoundAssignment is defined for compound assignments alone.
    if (BinaryOperator::isCompoundAssignmentOp(op)) {
      EXPECT_EQ(operators::operatorOfCompound(k), unsigned(BinaryOperator::getOpForCompoundAssignment(op)));
      const uint64_t plain = uint64_t(1) << BinaryOperator::getOpForCompoundAssignment(op);
      EXPECT_TRUE(has(operators::withCompoundForms(plain), k));
    }
  }
  // A set of several operators gains exactly their compound forms: & ^ | add &= ^= |= and nothing
  // else. The loop above tests membership one operator at a time and would not notice extra bits.
  EXPECT_EQ(operators::withCompoundForms(operators::kBitwise),
            operators::kBitwise | operators::setOf({clang::BO_AndAssign, clang::BO_XorAssign, clang::BO_OrAssign}));
}

TEST(CheckRegistry, ProgramTablesFilterBinaryOperatorSlotsByOperator) {
  // A row names the operators its function acts on; the others keep every operator.
  const CheckRegistry &r = CheckRegistry::instance();
  // Uses EXPECT and a fallback of 0, because ASSERT macros return without a value and so cannot
  // stand in a lambda that returns one. A missing row is reported by name and then also differs
  // from the expected set.
  auto operatorsOf = [&](const char *name) {
    int index = r.find(Hook::BinaryOperator, name);
    EXPECT_GE(index, 0) << name;
    return index < 0 ? 0 : r.slots()[index].binaryOperators;
  };
  EXPECT_EQ(operatorsOf("CheckAssignmentConversion"), operators::kAssignment);
  EXPECT_EQ(operatorsOf("NoteConstUses"), operators::kAssignment);
  EXPECT_EQ(operatorsOf("CheckConstantOutOfRange"), operators::kRelationalOrEquality);
  EXPECT_EQ(operatorsOf("CheckAssignmentIntegerToFloating"), operators::kCompoundAssignment);
  // All 64 bits set means that the row has no operator filter.
  EXPECT_EQ(operatorsOf("RecordBinaryOperatorUsage"), ~uint64_t(0));
  // The row of the same name under CallExpr keeps the full set: the assignment filter belongs to
  // the BinaryOperator row alone.
  EXPECT_EQ(r.slots()[r.find(Hook::CallExpr, "NoteConstUses")].binaryOperators, ~uint64_t(0));
}

// Tests the three ways to build a set, from listed kinds, from all but the listed kinds, and
// empty, against every cast kind up to CK_HLSLArrayRValue, which the loop takes as the last one.
TEST(CheckRegistry, CastKindSetsHoldTheirKindsAlone) {
  const casts::KindSet decay = casts::only({clang::CK_ArrayToPointerDecay});
  const casts::KindSet notRead = casts::allBut({clang::CK_LValueToRValue, clang::CK_HLSLArrayRValue});
  for (unsigned k = 0; k <= clang::CK_HLSLArrayRValue; ++k) {
    EXPECT_EQ(decay.has(k), k == clang::CK_ArrayToPointerDecay) << k;
    EXPECT_EQ(notRead.has(k), k != clang::CK_LValueToRValue && k != clang::CK_HLSLArrayRValue) << k;
    EXPECT_FALSE(casts::none().has(k)) << k;
  }
}

TEST(CheckRegistry, ProgramTablesFilterImplicitConversionSlotsByKind) {
  // A row of the cast hooks names the kinds of implicit conversion its function acts on;
  // one that judges written casts alone names none.
  const CheckRegistry &r = CheckRegistry::instance();
  // Returns both 64-bit words of the row's set as a pair, so a comparison covers every kind. For a
  // missing row the EXPECT has already recorded the failure, and falling back to slot 0 keeps the
  // access off index -1.
  auto kindsOf = [&](Hook hook, const char *name) {
    int index = r.find(hook, name);
    EXPECT_GE(index, 0) << name;
    const CheckSlot &slot = r.slots()[index < 0 ? 0 : index];
    return std::pair<uint64_t, uint64_t>(slot.implicitCastKinds[0], slot.implicitCastKinds[1]);
  };
  const casts::KindSet decay = casts::only({clang::CK_ArrayToPointerDecay});
  EXPECT_EQ(kindsOf(Hook::CastExpr, "RecordArrayDecayUsage"), std::make_pair(decay.bits[0], decay.bits[1]));
  // Two zero words mean that no kind of implicit conversion reaches the check; two full words, as
  // in the next expectation, mean that each kind does.
  EXPECT_EQ(kindsOf(Hook::CastExpr, "CheckCastConversions"), std::make_pair(uint64_t(0), uint64_t(0)));
  EXPECT_EQ(kindsOf(Hook::CastExpr, "RecordCastUsage"), std::make_pair(~uint64_t(0), ~uint64_t(0)));
  const casts::KindSet toBool = casts::only({clang::CK_IntegralToBoolean});
  EXPECT_EQ(kindsOf(Hook::ImplicitCastExpr, "CheckNonBitToBool"), std::make_pair(toBool.bits[0], toBool.bits[1]));
}

TEST(CheckRegistry, DeclarationKindSetsHoldTheirKindsAlone) {
  // The variables are the front end's range of them; a set of several is their union.
  const decls::KindSet parameters = decls::only({clang::Decl::ParmVar});
  // variablesBut starts from the whole variable range and takes out the listed kinds; with an
  // empty list, as in the next set, it is the whole range.
  const decls::KindSet locals = decls::variablesBut({clang::Decl::ParmVar, clang::Decl::ImplicitParam});
  const decls::KindSet enumerators = decls::only({clang::Decl::EnumConstant}) | decls::variablesBut({});
  for (unsigned k = 0; k <= clang::Decl::lastDecl; ++k) {
    // Variable kinds lie next to each other in Decl::Kind, from firstVar to lastVar inclusive, so
    // two comparisons decide membership, derived kinds such as ParmVar and Decomposition included.
    const bool variable = k >= clang::Decl::firstVar && k <= clang::Decl::lastVar;
    EXPECT_EQ(parameters.has(k), k == clang::Decl::ParmVar) << k;
    EXPECT_EQ(locals.has(k), variable && k != clang::Decl::ParmVar && k != clang::Decl::ImplicitParam) << k;
    EXPECT_EQ(enumerators.has(k), variable || k == clang::Decl::EnumConstant) << k;
  }
  // Names some variable kinds outright, so the test does not rest on the range bounds alone;
  // Function and Field below must stay outside.
  for (clang::Decl::Kind k : {clang::Decl::Var, clang::Decl::ParmVar, clang::Decl::ImplicitParam,
                              clang::Decl::Decomposition, clang::Decl::VarTemplateSpecialization})
    EXPECT_TRUE(decls::variablesBut({}).has(k)) << k;
  EXPECT_FALSE(decls::variablesBut({}).has(clang::Decl::Function));
  EXPECT_FALSE(decls::variablesBut({}).has(clang::Decl::Field));
}

TEST(CheckRegistry, ProgramTablesFilterNameSlotsByDeclaration) {
  // A row of the name hook names the kinds of declaration whose names its function acts
  // on; the others keep every kind.
  const CheckRegistry &r = CheckRegistry::instance();
  // Reads the row's declaration filter as two words. A missing row is reported by EXPECT, and slot
  // 0 is then read in its place so that the lambda can still return a value.
  auto kindsOf = [&](const char *name) {
    int index = r.find(Hook::DeclRefExpr, name);
    EXPECT_GE(index, 0) << name;
    const CheckSlot &slot = r.slots()[index < 0 ? 0 : index];
    return std::pair<uint64_t, uint64_t>(slot.referencedDecls[0], slot.referencedDecls[1]);
  };
  // Turns an expected set into the same pair of words that kindsOf returns, so the two compare
  // directly.
  auto bits = [](const decls::KindSet &set) { return std::make_pair(set.bits[0], set.bits[1]); };
  EXPECT_EQ(kindsOf("NoteConstUses"), bits(decls::only({clang::Decl::ParmVar, clang::Decl::Function})));
  EXPECT_EQ(kindsOf("CheckStaticLocalInitialized"), bits(decls::variablesBut({clang::Decl::ParmVar})));
  EXPECT_EQ(kindsOf("CheckImplicitEnumConversion"),
            bits(decls::only({clang::Decl::EnumConstant}) | decls::variablesBut({clang::Decl::ParmVar})));
  EXPECT_EQ(kindsOf("CollectFileScopeStaticRead"),
            bits(decls::variablesBut({clang::Decl::ParmVar, clang::Decl::ImplicitParam})));
  EXPECT_EQ(kindsOf("RecordDeclRefUsage"), std::make_pair(~uint64_t(0), ~uint64_t(0)));
  // The declaration filter of NoteConstUses applies under DeclRefExpr; its row under CallExpr
  // keeps every bit of the first word.
  EXPECT_EQ(r.slots()[r.find(Hook::CallExpr, "NoteConstUses")].referencedDecls[0], ~uint64_t(0));
}

TEST(CheckRegistry, InstantiatedFieldsReachOnlyTheSignednessOfBitfields) {
  // The fields of instantiated classes are walked apart from the traversal; only the check
  // whose verdict depends on the template arguments runs there, so no other field check
  // judges one field twice.
  const CheckRegistry &r = CheckRegistry::instance();
  // The size of the hook's range is asserted first, because the line below takes its first slot as
  // the one check of the hook. A second check added to this hook fails here.
  ASSERT_EQ(r.endSlot(Hook::InstantiatedField) - r.firstSlot(Hook::InstantiatedField), 1u);
  const CheckSlot &s = r.slots()[r.firstSlot(Hook::InstantiatedField)];
  EXPECT_STREQ(s.name, "CheckBitfieldNotUnsigned");
  EXPECT_EQ(s.kind, SlotKind::Gated);
  EXPECT_EQ(std::vector<unsigned>(s.messages, s.messages + s.messageCount),
            (std::vector<unsigned>{9420}));
  // The same check also has a row under FieldDecl, the hook of the ordinary traversal, so it must
  // be registered twice.
  EXPECT_GE(r.find(Hook::FieldDecl, "CheckBitfieldNotUnsigned"), 0);
}

TEST(CheckRegistry, GateOnlySlotsOfClassesAndTemplates) {
  // 1577 and 1795 have no diagnostic: their slots only ask the gate, on every class and on
  // every class, function, variable and alias template.
  const CheckRegistry &r = CheckRegistry::instance();
  const std::pair<Hook, const char *> rows[] = {
      {Hook::CXXRecordDecl, "GateMessage1577"},
      {Hook::RedeclarableTemplateDecl, "GateMessage1795"},
  };
  // The exact numbers are compared after the loop; inside it the message count of 1 makes sure
  // that messages[0] is the whole list.
  for (const auto &[hook, name] : rows) {
    int index = r.find(hook, name);
    ASSERT_GE(index, 0) << name;
    const CheckSlot &s = r.slots()[index];
    EXPECT_EQ(s.kind, SlotKind::Gated) << name;
    EXPECT_EQ(s.messageCount, 1u) << name;
  }
  EXPECT_EQ(r.slots()[r.find(Hook::CXXRecordDecl, "GateMessage1577")].messages[0], 1577u);
  EXPECT_EQ(r.slots()[r.find(Hook::RedeclarableTemplateDecl, "GateMessage1795")].messages[0],
            1795u);
}

/// Messages 529, 550 and 551 on whatever the default warning level says.
void enableTestMessages(LintContext &context) {
  // Enables the three numbers explicitly, so a mask in these tests depends on what the test
  // suppresses and not on the context's defaults. It has to run before any suppression in the same
  // test, since enabling afterwards would work against it.
  MessageNumberSet set;
  for (unsigned n : {529u, 550u, 551u})
    set.insert(n);
  context.suppressions().enableMessages(set);
}

// One row of the mask table: the slot under test, the state of the context and the unit, and in
// enabled the bit expected for that slot. The last three members have defaults, so rows that do
// not concern them stop early.
struct MaskCase {
  const char *what;
  SlotKind kind;
  bool suppressBoth; // -e of both messages of the gated slot
  int gateFlag;      // value of ^g
  bool firstPass;
  bool enabled;
  bool quietUnit = false; // the unit can issue no message of levels 2 to 4
  bool quietRow = false;  // none of the slot's own messages can be issued in the unit
  int wanted = -1;        // the answer of the slot's wanted test; -1: it has none
};

// The wanted member of a slot is a plain function pointer and cannot carry a captured value, so
// the answer travels through this variable. It has to be set before the mask is computed.
bool wantedByTest = false;
bool asksTest(const LintContext &) { return wantedByTest; }

TEST(SlotMask, GateSuppressionPassesAndDebugFlag) {
  // Suppressed messages switch off gated slots alone. A gateFlag of 1 overrides suppression and a
  // refusing wanted test, but neither a later pass nor a quiet unit or row for a located slot. In
  // a later pass, of the kinds listed, just EveryPassRecorder stays on.
  const MaskCase cases[] = {
      {"gated, messages on", SlotKind::Gated, false, 0, true, true},
      {"gated, all messages suppressed", SlotKind::Gated, true, 0, true, false},
      {"gated, suppressed but gating disabled", SlotKind::Gated, true, 1, true, true},
      {"gated, later pass", SlotKind::Gated, false, 0, false, false},
      {"ungated, suppressed", SlotKind::Ungated, true, 0, true, true},
      {"ungated, later pass", SlotKind::Ungated, false, 0, false, false},
      {"ungated, quiet unit", SlotKind::Ungated, true, 0, true, true, true},
      {"located, suppressed", SlotKind::Located, true, 0, true, true},
      {"located, quiet unit", SlotKind::Located, true, 0, true, false, true},
      {"located, quiet unit, gating disabled", SlotKind::Located, true, 1, true, false, true},
      {"located, later pass", SlotKind::Located, false, 0, false, false},
      {"located, its row quiet", SlotKind::Located, false, 0, true, false, false, true},
      {"located, its row quiet, gating disabled", SlotKind::Located, false, 1, true, false, false, true},
      {"gated, marked quiet as a row", SlotKind::Gated, false, 0, true, true, false, true},
      {"gated, messages on, quiet unit", SlotKind::Gated, false, 0, true, true, true},
      {"recorder, later pass", SlotKind::Recorder, false, 0, false, false},
      {"every-pass recorder, later pass", SlotKind::EveryPassRecorder, true, 0, false, true},
      // An ungated check with a wanted test is left out where nothing it looks for can exist.
      {"ungated, wanted", SlotKind::Ungated, false, 0, true, true, false, false, 1},
      {"ungated, wanted, suppressed", SlotKind::Ungated, true, 0, true, true, false, false, 1},
      {"ungated, not wanted", SlotKind::Ungated, false, 0, true, false, false, false, 0},
      {"ungated, not wanted, gating disabled", SlotKind::Ungated, false, 1, true, true, false, false, 0},
      {"ungated, wanted, later pass", SlotKind::Ungated, false, 0, false, false, false, false, 1},
  };
  for (const MaskCase &c : cases) {
    // Rank 100 puts the tested slot at index 0 and rank 200 puts the other at index 1, which the
    // mask bits below rely on.
    CheckSlot tested = slot(Hook::IfStmt, 100, c.kind, "s", {529, 550});
    // With -1 the pointer keeps its default, so the row covers a slot without a wanted test; 0 and
    // 1 install one that refuses or agrees.
    if (c.wanted >= 0)
      tested.wanted = &asksTest;
    wantedByTest = c.wanted == 1;
    CheckRegistry r({tested, slot(Hook::IfStmt, 200, SlotKind::Gated, "other", {551})});
    LintContext context;
    enableTestMessages(context);
    // Message 551 stays enabled, so the second slot keeps its bit in the first pass whatever
    // happens to the tested one.
    if (c.suppressBoth) {
      MessageNumberSet set;
      set.insert(529);
      set.insert(550);
      context.suppressions().suppressMessages(set);
    }
    context.setFlag(Flag::dbg_g, c.gateFlag);
    // Holds one bit per slot of the registry, here two; setting bit 0 marks the tested slot's row
    // as quiet and leaves the other alone.
    SlotMask quietRows(2);
    if (c.quietRow)
      quietRows.set(0);
    SlotMask mask = computeSlotMask(r, context, c.firstPass, c.quietUnit, &quietRows);
    EXPECT_EQ(mask.test(0), c.enabled) << c.what;
    EXPECT_EQ(mask.test(1), c.firstPass) << c.what; // the other slot is unaffected
  }
}

// The wanted test for the local recorder below: it agrees while the context's dbg_m flag is above
// 0.
bool tracesMangledNames(const LintContext &context) { return context.flag(Flag::dbg_m) > 0; }

TEST(SlotMask, RecorderForAnOptionRunsWhereTheOptionAsksForIt) {
  // A recorder whose facts serve only a trace runs in the first pass where its context asks
  // for the trace, or wherever gating is off (^g); a plain recorder beside it always runs.
  struct Case {
    const char *what;
    bool traced;
    int gateFlag;
    bool firstPass;
    bool enabled;
  };
  const Case cases[] = {
      {"trace asked", true, 0, true, true},
      {"no trace", false, 0, true, false},
      {"no trace, gating off", false, 1, true, true},
      {"trace asked, later pass", true, 0, false, false},
  };
  for (const Case &c : cases) {
    // Both slots are recorders under one hook, so the wanted test is the one difference that
    // matters between bit 0 and bit 1.
    CheckSlot traced = slot(Hook::TypeLoc, 100, SlotKind::Recorder, "traced");
    traced.wanted = &tracesMangledNames;
    CheckRegistry r({traced, slot(Hook::TypeLoc, 200, SlotKind::Recorder, "plain")});
    LintContext context;
    context.setFlag(Flag::dbg_m, c.traced ? 1 : 0);
    context.setFlag(Flag::dbg_g, c.gateFlag);
    SlotMask mask = computeSlotMask(r, context, c.firstPass);
    EXPECT_EQ(mask.test(0), c.enabled) << c.what;
    EXPECT_EQ(mask.test(1), c.firstPass) << c.what;
  }
  // The program's recorders of the types for the mangled-name trace are such recorders.
  const CheckRegistry &program = CheckRegistry::instance();
  for (const auto &[hook, name] : {std::pair(Hook::TypeLoc, "RecordMangledTypeName"),
                                   std::pair(Hook::Decl, "RecordMangledDeclarationType")}) {
    const int index = program.find(hook, name);
    ASSERT_GE(index, 0) << name;
    // A fresh context leaves the trace off, so the first mask must lack the slot; setting the flag
    // on the same context must bring it in. This ties the program's rows to the flag without
    // naming their wanted function.
    LintContext context;
    EXPECT_FALSE(computeSlotMask(program, context, true).test(index)) << name;
    context.setFlag(Flag::dbg_m, 1);
    EXPECT_TRUE(computeSlotMask(program, context, true).test(index)) << name;
  }
}

TEST(SlotMask, StrongTypeChecksAskWhetherAnyTypeIsStrong) {
  // The strong-type checks are left out while no type can be strong: ungated checks with a
  // wanted test, but the gated one of declarations, which also asks its messages.
  const CheckRegistry &program = CheckRegistry::instance();
  const std::pair<Hook, const char *> rows[] = {
      {Hook::BinaryOperator, "CheckStrongJoin"},      {Hook::ConditionalOperator, "CheckStrongConditionalJoin"},
      {Hook::ArraySubscriptExpr, "CheckStrongIndex"}, {Hook::IfStmt, "CheckStrongIfCondition"},
      {Hook::WhileStmt, "CheckStrongWhileCondition"}, {Hook::DoStmt, "CheckStrongDoCondition"},
      {Hook::ForStmt, "CheckStrongForCondition"},     {Hook::ValueDecl, "CheckStrongTypeDeclMismatch"},
  };
  // Checks kind and presence of a wanted test, not its answer; the declaration row is told apart
  // by its hook.
  for (const auto &[hook, name] : rows) {
    const int index = program.find(hook, name);
    ASSERT_GE(index, 0) << name;
    const CheckSlot &s = program.slots()[index];
    EXPECT_EQ(s.kind, hook == Hook::ValueDecl ? SlotKind::Gated : SlotKind::Ungated) << name;
    EXPECT_NE(s.wanted, nullptr) << name;
  }
}

TEST(SlotMask, ChecksOfCplusplusFormsStayOutOfCUnits) {
  // The rows whose checks look only at forms of C++'s own ask the unit's language: a C
  // unit, which holds none of those forms, leaves them out; a C++ unit keeps them, as does
  // a mask made with no walk under way or with gating off.
  const CheckRegistry &program = CheckRegistry::instance();
  const std::pair<Hook, const char *> rows[] = {
      {Hook::MemberExpr, "CheckStaticMemberMemberExpr"},
      {Hook::BinaryOperator, "CheckShallowPointerCopy"},
      {Hook::BinaryOperator, "CheckAssignedAddressOfRefParam"},
      {Hook::BinaryOperator, "CheckSubtractingMemberFromThis"},
      {Hook::BinaryOperator, "CheckCastResultNullComparison"},
      {Hook::DeclRefExpr, "CheckScopeQualifierLimit"},
      {Hook::DeclRefExpr, "CheckConstructorAccessesGlobalData"},
      {Hook::DeclRefExpr, "RecordQualifyingClassUsage"},
      {Hook::CallExpr, "CheckStdMoveAppliedToForwardingReference"},
      {Hook::CallExpr, "CheckUncaughtExceptions"},
      {Hook::CXXThrowExpr, "CheckUncaughtExceptions"},
      {Hook::CallExpr, "CheckFunctionInDestructorThrows"},
      {Hook::ReturnStmt, "CheckConstMethodReturnsPointerMember"},
      {Hook::ReturnStmt, "CheckMethodReturnsLowerAccessMember"},
      {Hook::ReturnStmt, "CheckMethodReturnsLowerAccessPointerMember"},
      {Hook::ReturnStmt, "CheckAssignmentOperatorNotReturningThis"},
      {Hook::ReturnStmt, "CheckReturnedAddressOfRefParam"},
      {Hook::ReturnStmt, "CheckReturnInitializerList"},
      {Hook::CastExpr, "CheckCastResultBooleanTest"},
      {Hook::ExplicitCastExpr, "CheckCastAwayQualifier"},
      {Hook::CStyleCastExpr, "CheckCStyleCast"},
      {Hook::VarDecl, "CheckStaticReferenceInitializedWithAuto"},
      {Hook::VarDecl, "CheckNoNonStaticDataMembers"},
      {Hook::VarDecl, "CheckGlobalNonPodVariable"},
      {Hook::VarDecl, "CheckAutoVarWithBracedInit"},
      {Hook::VarDecl, "RecordReferenceInitializerUsage"},
      {Hook::FunctionDecl, "CheckOperatorDeleteNullCheck"},
      {Hook::FunctionDecl, "CheckFunctionTemplateSpecializationFile"},
      {Hook::FunctionDecl, "CheckIncrementOperatorReturnTypes"},
      {Hook::FunctionDecl, "CheckBinaryOperatorReturnsRef"},
      {Hook::FunctionDecl, "CheckInlineRedeclaration"},
      {Hook::FunctionDecl, "CheckLiteralOperatorDeclared"},
  };
  for (const auto &[hook, name] : rows) {
    const int index = program.find(hook, name);
    ASSERT_GE(index, 0) << name;
    // Compares the function's address, so a row with a different wanted test fails even if that
    // test would give the same answers.
    EXPECT_EQ(program.slots()[index].wanted, &cplusplusUnit) << name;
  }
  LintContext context;
  // No unit is being walked at this point, and the answer must then be true, so that a mask made
  // outside a walk keeps these checks.
  EXPECT_TRUE(cplusplusUnit(context));
  const int recorder = program.find(Hook::DeclRefExpr, "RecordQualifyingClassUsage");
  // The file name decides the language: the front end reads t.c as C and t.cpp as C++, while the
  // code and the other arguments stay the same.
  for (const auto &[file, cplusplus] : {std::pair("t.c", false), std::pair("t.cpp", true)}) {
    bool looked = false;
    // The bindings are captured through named copies because a C++17 lambda cannot capture a
    // structured binding directly. The context is captured by reference, so the flag set inside
    // acts on the one declared above.
    auto look = [&, file = file, cplusplus = cplusplus](LintASTAnalyzer &, clang::ASTContext &) {
      looked = true;
      EXPECT_EQ(cplusplusUnit(context), cplusplus) << file;
      EXPECT_EQ(computeSlotMask(program, context, true).test(recorder), cplusplus) << file;
      // With gating off the slot must be in the mask even for the C unit, where the expectation
      // before was false. The flag goes back to 0 because the next file uses the same context.
      context.setFlag(Flag::dbg_g, 1);
      EXPECT_TRUE(computeSlotMask(program, context, true).test(recorder)) << file;
      context.setFlag(Flag::dbg_g, 0);
    };
    EXPECT_TRUE(clang::tooling::runToolOnCodeWithArgs(std::make_unique<tarvex::testing::UnitAnalyzerAction>(look),
                                                      "int i;", {"-w", "--target=x86_64-linux-gnu"}, file))
        << file;
    // The expectations inside the callback count only if it ran; without this flag a walk that
    // skipped it would pass.
    EXPECT_TRUE(looked) << file;
  }
  // Once both walks are over the answer must be true again, so the language of the last unit may
  // not linger.
  EXPECT_TRUE(cplusplusUnit(context));
}

TEST(SlotMessageAudit, ReportsANumberMissingFromTheList) {
  const CheckSlot s = slot(Hook::VarDecl, 100, SlotKind::Located, "CheckSome", {569});
  std::string text;
  llvm::raw_string_ostream errors(text);
  // Redirects this thread's error output into the string. The old target is put back before the
  // comparison, since the stream is a local that later output must not reach.
  llvm::raw_ostream *saved = threadState().errorOverride;
  threadState().errorOverride = &errors;
  auditSlotMessage(s, diag::loss_of_information);      // 569, listed
  auditSlotMessage(s, diag::note_precision_bit_patterns); // supplemental: follows another
  auditSlotMessage(s, diag::loss_of_sign);               // 732, not listed
  threadState().errorOverride = saved;
  // Comparing the whole text also proves silence for the other two calls: the listed 569 and the
  // supplemental note must add no line.
  EXPECT_EQ(errors.str(), "slot audit: CheckSome opens message 732, not in its list\n");
}

// A gated slot is left out when none of its messages can be issued. With 529 suppressed, 550 alone
// is enough to keep it.
TEST(SlotMask, OneSuppressedMessageOfTwoKeepsTheSlot) {
  CheckRegistry r({slot(Hook::IfStmt, 100, SlotKind::Gated, "s", {529, 550})});
  LintContext context;
  enableTestMessages(context);
  MessageNumberSet set;
  set.insert(529);
  context.suppressions().suppressMessages(set);
  EXPECT_TRUE(computeSlotMask(r, context, true).test(0));
}

TEST(SlotMask, ManySlotsSpanSeveralWords) {
  std::vector<CheckSlot> slots;
  // The rank equals i, so slot i ends at index i. Even ones are every-pass recorders and odd ones
  // plain recorders, 65 of each.
  for (int i = 0; i < 130; ++i)
    slots.push_back(slot(Hook::Stmt, i, i % 2 ? SlotKind::Recorder : SlotKind::EveryPassRecorder, "x"));
  CheckRegistry r(std::move(slots));
  LintContext context;
  SlotMask later = computeSlotMask(r, context, false);
  // A later pass keeps the 65 even slots. Indexes 128 and 129 lie past two 64-bit words, so the
  // checks on them catch a mask that mishandles its last, partly filled word.
  EXPECT_EQ(later.count(), 65u);
  EXPECT_TRUE(later.test(128));
  EXPECT_FALSE(later.test(129));
  EXPECT_EQ(computeSlotMask(r, context, true).count(), 130u);
}

// Fixed answers for the enabled test of a later-run analysis, so a table row can switch an
// analysis on or off regardless of the context.
bool alwaysEnabled(LintContext &) { return true; }
bool neverEnabled(LintContext &) { return false; }
/// Enabled while message 551 may be issued.
bool enabledBy551(LintContext &context) {
  // canIssueAnyMessage takes a pointer and a count, so a single number is passed as an array of
  // one.
  unsigned n = 551;
  return canIssueAnyMessage(context, &n, 1);
}

// One registry, given by its slot kinds and declared analyses, with the four answers expected of
// it.
struct LaterRunCase {
  const char *what;
  std::vector<SlotKind> slotKinds;
  std::vector<LaterRunAnalysis> analyses;
  bool suppress551;
  bool wrapUp, extraPass; // whether the walk acts in the wrap-up run, in an extra pass
  bool walksUnit;         // whether the wrap-up walks the unit (kept or parsed again)
  bool wrapUpParse;       // whether the wrap-up needs a parse beyond a kept unit
};

TEST(CheckRegistry, WalkActsInALaterRunOnlyForItsDeclaredAnalyses) {
  // An every-pass recorder makes the walk act in both later runs and is the one thing here that
  // needs a wrap-up parse. Analyses act in the runs they declare, and the wrap-up walks the unit
  // for WrapUp or AllLaterRuns but not for WrapUpDeclarations alone. One enabled analysis
  // suffices, and a disabled one counts as absent.
  const LaterRunCase cases[] = {
      {"nothing declared", {}, {}, false, false, false, false, false},
      {"first-pass slots only",
       {SlotKind::Gated, SlotKind::Ungated, SlotKind::Recorder}, {}, false, false, false, false,
       false},
      {"an every-pass recorder", {SlotKind::Recorder, SlotKind::EveryPassRecorder}, {}, false,
       true, true, false, true},
      {"wrap-up analysis", {}, {{"w", LaterRuns::WrapUp, &alwaysEnabled}}, false, true, false,
       true, false},
      {"declaration-only wrap-up analysis",
       {},
       {{"d", LaterRuns::WrapUpDeclarations, &alwaysEnabled}},
       false, true, false, false, false},
      {"declaration-only beside a full wrap-up analysis",
       {},
       {{"d", LaterRuns::WrapUpDeclarations, &alwaysEnabled},
        {"w", LaterRuns::WrapUp, &alwaysEnabled}},
       false, true, false, true, false},
      {"extra-pass analysis", {}, {{"p", LaterRuns::ExtraPasses, &alwaysEnabled}}, false, false,
       true, false, false},
      {"analysis of all later runs", {}, {{"a", LaterRuns::AllLaterRuns, &alwaysEnabled}}, false,
       true, true, true, false},
      {"disabled analysis", {}, {{"a", LaterRuns::AllLaterRuns, &neverEnabled}}, false, false,
       false, false, false},
      {"one enabled of two",
       {},
       {{"off", LaterRuns::AllLaterRuns, &neverEnabled}, {"on", LaterRuns::WrapUp, &alwaysEnabled}},
       false, true, false, true, false},
      {"gated by a message that is on", {}, {{"g", LaterRuns::WrapUp, &enabledBy551}}, false, true,
       false, true, false},
      {"gated by a suppressed message", {}, {{"g", LaterRuns::WrapUp, &enabledBy551}}, true, false,
       false, false, false},
  };
  for (const LaterRunCase &c : cases) {
    std::vector<CheckSlot> slots;
    for (SlotKind kind : c.slotKinds)
      slots.push_back(slot(Hook::IfStmt, 100, kind, "s", {551}));
    CheckRegistry r(std::move(slots), c.analyses);
    LintContext context;
    // Enabling comes before the suppression below, so the row with 551 suppressed really ends with
    // that message off.
    enableTestMessages(context);
    if (c.suppress551) {
      MessageNumberSet set;
      set.insert(551);
      context.suppressions().suppressMessages(set);
    }
    EXPECT_EQ(r.walkActsInLaterRun(context, /*wrapUpRun=*/true), c.wrapUp) << c.what;
    EXPECT_EQ(r.walkActsInLaterRun(context, /*wrapUpRun=*/false), c.extraPass) << c.what;
    EXPECT_EQ(r.wrapUpWalksUnit(context), c.walksUnit) << c.what;
    EXPECT_EQ(r.wrapUpNeedsParse(context), c.wrapUpParse) << c.what;
  }
}

TEST(CheckRegistry, ProgramTablesDeclareTheLaterRunAnalysesOfTheWalk) {
  // Names are copied into strings so that the comparison is by text.
  std::vector<std::pair<std::string, LaterRuns>> declared;
  for (const LaterRunAnalysis &a : CheckRegistry::instance().laterRunAnalyses())
    declared.emplace_back(a.name, a.runs);
  // The whole list is compared, order included, so adding, removing or moving an analysis, or
  // changing the runs it declares, needs a matching change here.
  EXPECT_EQ(declared, (std::vector<std::pair<std::string, LaterRuns>>{
                          {"GlobalWrapUpChecks", LaterRuns::WrapUpDeclarations},
                          {"ValueTracking", LaterRuns::AllLaterRuns},
                          {"ModuleMetricLimits", LaterRuns::WrapUpDeclarations},
                          {"ThreadDefinitionConflicts", LaterRuns::WrapUp}}));
}

} // namespace
