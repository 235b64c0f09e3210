// Value kinds: text forms, clones, merge and history.
#include "TestIntervals.h"
#include "vt/FloatValue.h"
#include "vt/FunctionValue.h"
#include "vt/Value.h"
#include "vt/ValueSummary.h"

#include "clang/AST/APValue.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

/// A stand-in for a pointer value (kind 8) as the shape of an unknown pointer.
class ShapeStandIn final : public Value {
public:
  // The kind has to be a pointer kind for setPointeeShape to take the object; a VoidValue passed
  // there ends the process, as ConstantsOfTheFrontEnd checks.
  ShapeStandIn() : Value(ValueKind::BufferPointer) {}
  std::unique_ptr<Value> clone() const override { return std::make_unique<ShapeStandIn>(); }
  // Prints the depth it is handed, so the expected texts show how far down the owner asked for it:
  // "buf@1" comes from toString(0) of the unknown value around it.
  std::string toString(unsigned depth) const override { return "buf@" + std::to_string(depth); }
};

TEST(ValueText, SimpleKinds) {
  UnknownValue withAll;
  withAll.setPointeeShape(std::make_unique<ShapeStandIn>());
  withAll.addressNonZero = true;
  withAll.uninitializedBeforeCall = true;
  UnknownValue zero;
  zero.possiblyZero = true;
  UnknownValue nonZero;
  nonZero.addressNonZero = true;
  UninitializedValue maybe;
  maybe.possibly = true;
  struct Case {
    const Value &value;
    unsigned depth;
    const char *text;
  };
  // The reference members bind to temporaries written inside the braces, and aggregate
  // initialization lets those live as long as the array; a constructor taking the reference would
  // end that. The last two rows mark the depth limit: from 9 the shape is still printed at 10,
  // from 10 it gives way to "<...>".
  const Case cases[] = {
      {VoidValue(), 0, "void"},
      {NullptrValue(), 0, "std::nullptr_t"},
      {UninitializedValue(), 0, "uninitialized"},
      {maybe, 0, "uninitialized?"},
      {IntegerValue(sOne(7)), 0, "7"},
      {IntegerValue(uRange(0, 255, 8)), 0, "0:255"},
      {UnknownValue(), 0, "unknown"},
      {zero, 0, "0?"},
      {nonZero, 0, "unknown; &!0"},
      {withAll, 0, "unknown; *(buf@1); &!0; .()?"},
      {withAll, 9, "unknown; *(buf@10); &!0; .()?"},
      {withAll, 10, "unknown; *(<...>); &!0; .()?"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.value.toString(c.depth), c.text);
}

TEST(ValueKinds, KindsAndClones) {
  EXPECT_EQ(VoidValue().getKind(), ValueKind::Void);
  EXPECT_EQ(UnknownValue().getKind(), ValueKind::Unknown);
  // Pins the number behind the enumerator, so inserting a kind before Integer fails here.
  EXPECT_EQ(static_cast<int>(IntegerValue(sOne(1)).getKind()), 4);
  EXPECT_TRUE(isPointerKind(ValueKind::ScalarPointer));
  EXPECT_FALSE(isPointerKind(ValueKind::Record));

  UnknownValue u;
  u.setPointeeShape(std::make_unique<ShapeStandIn>());
  u.nulPosition = sOne(3, 128);
  u.fromPointerParameter = true;
  // The map doubles its input and leaves the flag alone, so the copy can be checked by calling it:
  // 2 maps back to 4 below.
  u.inverseMap = InverseMap{[](const APSIntInterval &i, bool &) { return i.add(i); }, 42};
  std::unique_ptr<Value> copy = u.clone();
  auto *c = llvm::dyn_cast<UnknownValue>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->pointeeShape(), u.pointeeShape()); // the shape is owned, so it is copied
  EXPECT_EQ(c->toString(0), u.toString(0));
  EXPECT_TRUE(c->fromPointerParameter);
  EXPECT_EQ(*c->nulPosition, sOne(3, 128));
  ASSERT_TRUE(c->inverseMap.has_value());
  bool reversed = false;
  EXPECT_EQ(c->inverseMap->mapBack(sOne(2), reversed), sOne(4));
  EXPECT_EQ(c->inverseMap->targetTag, 42u);
  EXPECT_FALSE(llvm::isa<IntegerValue>(copy.get()));
}

TEST(ValueKinds, ConstantsOfTheFrontEnd) {
  clang::APValue integer(llvm::APSInt(llvm::APInt(16, 300), true));
  EXPECT_EQ(IntegerValue::fromAPValue(integer)->interval, uOne(300, 16));
  clang::APValue floating(llvm::APFloat(2.5));
  EXPECT_EQ(FloatValue::fromAPValue(floating)->toString(0), "2.5");
  // A constant of the wrong kind ends the process instead of giving a null result. EXPECT_DEATH
  // runs the statement in a child process, so the checks after it still run.
  EXPECT_DEATH(IntegerValue::fromAPValue(floating), "");
  EXPECT_DEATH(FloatValue::fromAPValue(integer), "");
  EXPECT_DEATH(UnknownValue().setPointeeShape(std::make_unique<VoidValue>()), "");
}

// The result tells the caller what became of the target. Only Merged and MarkedPossibly change its
// text in these rows; with BecomesUnknown the target still prints its old value, so replacing it
// is left to the caller.
TEST(ValueMerge, ByKindTable) {
  using R = ValueMergeResult;
  auto integer = [](APSIntInterval i) { return std::make_unique<IntegerValue>(std::move(i)); };
  auto floating = [](double lo, double hi) {
    return std::make_unique<FloatValue>(FloatInterval(llvm::APFloat(lo), llvm::APFloat(hi)));
  };
  struct Case {
    std::unique_ptr<Value> target, source;
    R result;
    const char *text; // the target afterwards
  };
  // The first row is a hull, not a union: 0:3 with 5:9 gives 0:9, which takes in 4 as well. In the
  // second, an 8-bit target takes a 32-bit source and reaches 300, so the result is not cut to 8
  // bits.
  Case cases[] = {
      {integer(sRange(0, 3)), integer(sRange(5, 9)), R::Merged, "0:9"},
      {integer(uRange(1, 2, 8)), integer(uRange(0, 300)), R::Merged, "0:300"},
      {integer(sRange(1, 2, 8)), integer(sRange(0, 300)), R::Unchanged, "1:2"},
      {integer(sOne(1)), std::make_unique<UnknownValue>(), R::BecomesUnknown, "1"},
      {floating(1, 2), floating(0.5, 1.5), R::Merged, "0.5:2"},
      {floating(1, 2), integer(sOne(1)), R::BecomesUnknown, "1:2"},
      {std::make_unique<UninitializedValue>(), integer(sOne(1)), R::MarkedPossibly, "uninitialized?"},
      {std::make_unique<UninitializedValue>(), std::make_unique<UninitializedValue>(), R::BecomesUnknown, "uninitialized"},
      {std::make_unique<UnknownValue>(), integer(sOne(1)), R::Unchanged, "unknown"},
      {std::make_unique<VoidValue>(), std::make_unique<VoidValue>(), R::BecomesUnknown, "void"},
      {std::make_unique<NullptrValue>(), std::make_unique<NullptrValue>(), R::BecomesUnknown, "std::nullptr_t"},
      {std::make_unique<ShapeStandIn>(), integer(sOne(1)), R::OwnedByKind, "buf@0"},
  };
  for (Case &c : cases) {
    // The merge has to come before the text check, since it works on the target in place. The
    // expected text doubles as the label of a failing row.
    EXPECT_EQ(mergeValueInto(*c.target, *c.source), c.result) << c.text;
    EXPECT_EQ(c.target->toString(0), c.text);
  }
}

TEST(ValueMerge, FloatHullTakesSourceBoundOnNaN) {
  // The NaN is made with double semantics to match the 2.0 beside it, as APFloat compares only
  // values of the same semantics. The lower bound comes from the source (1), the upper is the
  // larger of 2 and 3.
  FloatInterval target(llvm::APFloat::getNaN(llvm::APFloat::IEEEdouble()), llvm::APFloat(2.0));
  FloatInterval merged = target.hull(FloatInterval(llvm::APFloat(1.0), llvm::APFloat(3.0)));
  EXPECT_EQ(merged.toString(), "1:3");
}

// ---- History ------------------------------------------------------------------------------

std::vector<std::string> historyTexts(const Value &v) {
  // Keeps the order in which forEachHistoryRecord visits, so comparing the result with a list
  // checks the order of the walk too.
  std::vector<std::string> out;
  forEachHistoryRecord(v.history, [&](const ValueHistory &h) {
    out.push_back(h.text.str() + "=" + h.printedValue);
  });
  return out;
}

TEST(ValueHistory, ChainsClonesAndOperands) {
  IntegerValue v(sOne(1));
  v.addHistory("initialization", {}, {});
  // The interval is changed before the record is added, because a record keeps the value as
  // printed at that moment: the older one still says 1 after this.
  v.interval = sOne(2);
  v.addHistory("assignment", {}, {});
  EXPECT_EQ(historyTexts(v), (std::vector<std::string>{"assignment=2", "initialization=1"}));

  std::unique_ptr<Value> clone = v.clone();
  // The new record goes on top of the clone's history and links to the shared one, so the original
  // still counts two records.
  clone->addHistory("increment", {}, {});
  EXPECT_EQ(historyTexts(v).size(), 2u);
  EXPECT_EQ(clone->history->links[0], v.history); // both share the older record

  IntegerValue a(sOne(3)), b(sOne(4));
  a.addHistory("a", {}, {});
  b.addHistory("b", {}, {});
  // The given histories become the first links and the value's own former history the last, which
  // makes three. The interval was not touched, so the new record prints 2, not 7.
  v.addHistoryFrom({a.history, b.history}, "sum", {}, {});
  ASSERT_EQ(v.history->links.size(), 3u);
  EXPECT_EQ(v.history->links[0], a.history);
  EXPECT_EQ(v.history->links[1], b.history);
  // Depth first, the last link first.
  EXPECT_EQ(historyTexts(v), (std::vector<std::string>{"sum=2", "assignment=2", "initialization=1",
                                                       "b=4", "a=3"}));
}

TEST(ValueHistory, SharedHistoryIsVisitedOncePerRecord) {
  // Each level links the previous level twice (as x = x + x does): 2^60 paths, 61 records.
  IntegerValue v(sOne(0));
  v.addHistory("origin", {}, {});
  // The value's former record is linked in addition to the one passed in, so both links lead to
  // the same record. After two rounds there are 4 paths but 3 records; a walk that did not
  // remember visited records would not finish 60 rounds.
  for (int i = 0; i < 60; ++i)
    v.addHistoryFrom({v.history}, "doubling", {}, {});
  size_t visits = 0;
  forEachHistoryRecord(v.history, [&](const ValueHistory &) { ++visits; });
  EXPECT_EQ(visits, 61u);
}

TEST(ValueHistory, LongChainsAreReleasedWithoutDeepRecursion) {
  auto v = std::make_unique<IntegerValue>(sOne(0));
  for (int i = 0; i < 200000; ++i) // deep enough to overflow a recursive release
    v->addHistory("step", {}, {});
  // A weak pointer watches the oldest record without owning it, so it cannot keep the chain alive
  // past the reset below.
  std::weak_ptr<ValueHistory> oldest;
  {
    const ValueHistory *h = v->history.get();
    // Stops one record short of the end, where the next one has no links. For a chain c, b, a
    // (newest first) h moves from c to b and stays there, and a becomes the oldest.
    while (!h->links.empty() && h->links[0]->links.size())
      h = h->links[0].get();
    oldest = h->links.empty() ? std::weak_ptr<ValueHistory>() : h->links[0];
  }
  v.reset();
  // Shows that the release reached the far end of the chain; surviving the reset would not by
  // itself prove that, since leaked records do not crash.
  EXPECT_TRUE(oldest.expired());
}

// ---- Function values ----------------------------------------------------------------------

struct FakeCells : CellValueSource {
  // Holds plain pointers, so the values put here must outlive their use. An absent tag gives null,
  // which the death check on tag 9 relies on.
  std::map<Tag, const Value *> cells;
  const Value *cellValue(Tag tag) const override {
    auto it = cells.find(tag);
    return it == cells.end() ? nullptr : it->second;
  }
};

// Searches depth first and returns the first declaration that has both the kind T and the full
// name, or null. For "n::S::get" it goes into n, then S. T must be a named declaration. A static
// member function is used because it can call itself by name.
template <class T> const T *findDecl(clang::ASTContext &ctx, llvm::StringRef qualifiedName) {
  struct Finder {
    static const T *in(const clang::DeclContext *dc, llvm::StringRef name) {
      for (const clang::Decl *d : dc->decls()) {
        if (auto *t = llvm::dyn_cast<T>(d); t && t->getQualifiedNameAsString() == name)
          return t;
        if (auto *inner = llvm::dyn_cast<clang::DeclContext>(d))
          if (const T *t = in(inner, name))
            return t;
      }
      return nullptr;
    }
  };
  return Finder::in(ctx.getTranslationUnitDecl(), qualifiedName);
}

TEST(FunctionValues, TextForms) {
  // The .cc name makes the front end parse C++, which the namespace and the member function need.
  // The declarations found below belong to this tree and are valid only while ast lives.
  auto ast = clang::tooling::buildASTFromCode(
      "namespace n { struct S { int x; int get() const; }; }\nint f(int);", "input.cc");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  const auto *f = findDecl<clang::FunctionDecl>(ctx, "f");
  const auto *get = findDecl<clang::CXXMethodDecl>(ctx, "n::S::get");
  const auto *x = findDecl<clang::FieldDecl>(ctx, "n::S::x");
  const auto *s = findDecl<clang::CXXRecordDecl>(ctx, "n::S");
  ASSERT_TRUE(f && get && x && s);

  EXPECT_EQ(FunctionValue(f).toString(0), "f()");
  EXPECT_EQ(MemberLocatorValue(x).toString(0), "&n::S::x");
  EXPECT_EQ(MemberLocatorValue(get).toString(0), "&n::S::get");

  FakeCells cells;
  IntegerValue object(sOne(1));
  cells.cells[7] = &object;
  // Printing a bound member function looks up its object's cell through this pointer: tag 7 leads
  // to the integer 1, hence "1.get()". It refers to a local, so it has to be cleared before the
  // test ends or later tests would find it dangling.
  currentCellValues() = &cells;
  EXPECT_EQ(BoundMemberFunctionValue(7, get, true).toString(0), "1.get()");
  EXPECT_EQ(BoundMemberFunctionValue(7, nullptr, true).toString(0), "1.?()");
  // The object is printed one level deeper than the value itself, so at depth 10 it is already cut
  // short while the method name still appears.
  EXPECT_EQ(BoundMemberFunctionValue(7, get, false).toString(10), "<...>.get()");
  BoundMemberFunctionValue bound(7, get, true);
  bound.pointerTag = 3;
  std::unique_ptr<Value> copy = bound.clone();
  EXPECT_EQ(llvm::cast<BoundMemberFunctionValue>(*copy).pointerTag, 3u);
  // Runs while the source is still set, so that the missing cell is what ends the process.
  EXPECT_DEATH(BoundMemberFunctionValue(9, get, true).toString(0), ""); // no such cell
  currentCellValues() = nullptr;

  EXPECT_DEATH(FunctionValue{nullptr}, "");
  // Tag 0 is refused as the object's cell, so the constructor itself ends the process, before any
  // printing.
  EXPECT_DEATH(BoundMemberFunctionValue(0, get, true), "");
  EXPECT_DEATH(MemberLocatorValue{nullptr}, "");
  // The braces matter: as a statement, MemberLocatorValue(f); would declare a new variable f
  // instead of building a value from the function.
  EXPECT_DEATH(MemberLocatorValue{f}, ""); // not a member
  (void)s;
}

// ---- Value summaries ----------------------------------------------------------------------

ValueSummary withInterval(APSIntInterval i) { return ValueSummary{std::move(i), std::nullopt}; }
// Leaves the interval empty, as withInterval leaves the detail empty, so each helper exercises one
// side of the order.
ValueSummary withDetail(int kind, std::optional<ValueSummary::BufferBounds> bounds = std::nullopt) {
  return ValueSummary{std::nullopt, ValueSummary::Detail{kind, std::move(bounds), nullptr}};
}

TEST(ValueSummaryOrder, Table) {
  // Signedness and width are decided before the bounds: unsigned 5:9 sorts ahead of signed 0:1,
  // and 8 bits ahead of 32 in the next line. With both alike the lower bounds decide, then the
  // upper: 1:2 comes after 0:9, while 0:5 comes before 0:7.
  EXPECT_EQ(compareIntervals(uRange(5, 9, 8), sRange(0, 1, 8)), -1);
  EXPECT_EQ(compareIntervals(sRange(5, 9, 8), sRange(0, 1, 32)), -1);
  EXPECT_EQ(compareIntervals(sRange(0, 5), sRange(0, 7)), -1);
  EXPECT_EQ(compareIntervals(sRange(1, 2), sRange(0, 9)), 1);
  EXPECT_EQ(compareIntervals(sRange(1, 2), sRange(1, 2)), 0);

  ValueSummary neither;
  ValueSummary i = withInterval(sOne(1));
  EXPECT_FALSE(i < neither);
  EXPECT_TRUE(neither < i);
  EXPECT_TRUE(neither < withDetail(12));
  // A summary must not be less than an equal one; sorting and ordered containers need such a
  // strict order.
  EXPECT_FALSE(withDetail(12) < withDetail(12));
  EXPECT_TRUE(withDetail(8) < withDetail(12));
  ValueSummary::BufferBounds small{sRange(0, 1, 128), bound("1", 128, false), sRange(4, 4, 128)};
  ValueSummary::BufferBounds large{sRange(0, 1, 128), bound("9", 128, false), sRange(8, 8, 128)};
  // With the kind equal, a detail without bounds sorts before one with bounds, and only then are
  // the bounds themselves compared.
  EXPECT_TRUE(withDetail(8) < withDetail(8, small));
  EXPECT_TRUE(withDetail(8, small) < withDetail(8, large));
  EXPECT_FALSE(withDetail(8, large) < withDetail(8, small));
  // Bounds alike: an unknown string end first, then by the end, then a literal's last.
  ValueSummary::BufferBounds ended = small, literal = small;
  ended.nul = 1;
  literal.nul = 1;
  literal.plainString = true;
  EXPECT_TRUE(withDetail(8, small) < withDetail(8, ended));
  EXPECT_TRUE(withDetail(8, ended) < withDetail(8, literal));
  EXPECT_FALSE(withDetail(8, literal) < withDetail(8, ended));
  EXPECT_FALSE(withDetail(8, literal) < withDetail(8, literal));

  std::vector<ValueSummary> one = {withInterval(sOne(9))};
  std::vector<ValueSummary> two = {withInterval(sOne(1)), withInterval(sOne(1))};
  std::vector<ValueSummary> two2 = {withInterval(sOne(1)), withInterval(sOne(2))};
  // The length decides first, so {9} sorts before {1, 1} despite its larger value. Lists of equal
  // length compare element by element: {1, 1} and {1, 2} differ at the second.
  EXPECT_TRUE(lessValueSummaries(one, two));
  EXPECT_FALSE(lessValueSummaries(two, one));
  EXPECT_TRUE(lessValueSummaries(two, two2));
  EXPECT_FALSE(lessValueSummaries(two, two));
}

} // namespace
