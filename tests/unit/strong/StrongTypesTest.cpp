/*
 * Tests strong types: reading their flags, building products and quotients, linking parents and
 * copying the registry. Names and expressions resolve through strongTypes(), the thread's own
 * registry, where a compound is kept as factors with exponents, so that equal dimensions give the
 * same object. Types have to be registered before find() can return them. The fixture empties the
 * registry around each test but leaves the context flags alone, so a test that switches a flag
 * also sets it back.
 */
#include "contexts/LintContextManager.h"
#include "options/LintContext.h"
#include "strong/StrongTypes.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

/// A fresh registry for each test: the thread's own, emptied.
class StrongTypesTest : public ::testing::Test {
protected:
  void SetUp() override { strongTypes() = StrongTypes(); }
  void TearDown() override { strongTypes() = StrongTypes(); }
  StrongType *parse(const char *text) { return parseStrongTypeExpression(text, UniversalLocation()); }
  std::string nameOf(const char *text) {
    StrongType *type = parse(text);
    return type ? type->name() : "<none>";
  }
};

// Bits combine by letter: A is 0x01 and c adds 0x20, so "Ac" is 0x21. Without A, c also brings
// 0x010000. Q adds nothing to "AQ".
TEST_F(StrongTypesTest, FlagLettersReadAndWritten) {
  struct Case {
    const char *letters;
    uint32_t word;
  } cases[] = {
      {"Airpz", 0x00004F}, {"AirX", 0x000087}, {"C", 0x010020}, {"c", 0x010020},
      {"Ac", 0x000021},    {"J", 0x001100},    {"Jdn", 0x002100}, {"AQ", 0x000001},
      {"@", 0x400000},     {"", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parseStrongFlags(c.letters, UniversalLocation()), c.word) << c.letters;
  EXPECT_EQ(strongFlagLetters(0x000103), "AiJ");
  EXPECT_EQ(strongFlagLetters(0x400000), "@");
  EXPECT_EQ(strongFlagLetters(0x0C0000), "Bb");
  EXPECT_EQ(strongFlagLetters(0), "");
  // With dd off, a plain J gives 0x4100 in place of 0x1100. The flag is set again at once, as
  // later tests rely on it.
  currentContext().setFlag(Flag::dd, 0);
  EXPECT_EQ(parseStrongFlags("J", UniversalLocation()), 0x004100u);
  currentContext().setFlag(Flag::dd, 1);
  EXPECT_EQ(parseStrongIndexFlags("cd", UniversalLocation()), 0x01);
  EXPECT_EQ(parseStrongIndexFlags("", UniversalLocation()), 0x00);
}

// Factors are sorted by name, capitals before small letters, and equal ones cancel. Operators
// group to the left: A/B*C is (A/B)*C and so becomes (A*C)/B. Malformed text gives a type named
// PARSE_ERROR, which differs from the null of a dimensionless result.
TEST_F(StrongTypesTest, ExpressionsAreNamedByTheirFactors) {
  struct Case {
    const char *text, *name;
  } cases[] = {
      {"Meters/Seconds", "Meters/Seconds"}, {"Seconds*Meters", "Meters*Seconds"},
      {"A*B/B", "A"},                       {"A/A", "<none>"},
      {"1", "<none>"},                      {"(A)", "A"},
      {"1/A", "1/A"},                       {"A/B*C", "(A*C)/B"},
      {"A/(B*C)", "A/(B*C)"},               {"(A*B)/(C*D)", "(A*B)/(C*D)"},
      {"A*A", "A*A"},                       {"(A*A)/A", "A"},
      {"A B", "PARSE_ERROR"},               {"A*", "PARSE_ERROR"},
      {"A)", "PARSE_ERROR"},                {"(A", "PARSE_ERROR"},
      {"()", "PARSE_ERROR"},                {"B*a", "B*a"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(nameOf(c.text), c.name) << c.text;
  StrongType *speed = parse("Meters/Seconds");
  ASSERT_TRUE(speed && speed->flags);
  EXPECT_EQ(*speed->flags, 0x400000u);
  // Parsing the same expression again must return the same object, as types are compared by
  // address.
  EXPECT_EQ(parse("Meters/Seconds"), speed);
}

// Arithmetic sees through an alias: Velocity times Seconds is (Meters/Seconds)*Seconds, which
// leaves the registered Meters. The result is named by its factors, so Velocity/Meters is
// "1/Seconds" even though Frequency stands for the same dimension.
TEST_F(StrongTypesTest, AliasesOfCompoundsStandForTheirFactors) {
  handleStrongOption("AJd", {"Meters", "Seconds", "Frequency = 1/Seconds",
                             "Velocity = Meters/Seconds"},
                     UniversalLocation());
  StrongTypes &registry = strongTypes();
  StrongType &velocity = *registry.find("Velocity");
  StrongType &seconds = *registry.find("Seconds"), &meters = *registry.find("Meters");
  EXPECT_EQ(multiplyStrongTypes(velocity, seconds), &meters);
  EXPECT_EQ(divideStrongTypes(velocity, meters)->name(), "1/Seconds");
  // The arguments are the type at hand and the type wanted. Seconds become Meters when multiplied
  // by Velocity; in the other direction Meters have to be divided by it.
  StrongFactorSuggestion multiply = suggestStrongFactor(seconds, meters);
  ASSERT_TRUE(multiply.factor);
  EXPECT_EQ(multiply.factor->name(), "Velocity");
  EXPECT_FALSE(multiply.divide);
  StrongFactorSuggestion divide = suggestStrongFactor(meters, seconds);
  ASSERT_TRUE(divide.factor);
  EXPECT_EQ(divide.factor->name(), "Velocity");
  EXPECT_TRUE(divide.divide);
  EXPECT_FALSE(suggestStrongFactor(meters, registry.getOrCreate("Grams")).factor);
}

TEST_F(StrongTypesTest, LongProductsHoldEachFactorOnce) {
  // A chain of products a * a * ... keeps one factor and its exponent: each step costs
  // the same, and the name is spelled out only when asked for.
  StrongTypes &registry = strongTypes();
  StrongType &meters = registry.getOrCreate("Meters"), &seconds = registry.getOrCreate("Seconds");
  StrongType *product = &meters;
  const int length = 20000;
  for (int i = 1; i < length; ++i)
    product = multiplyStrongTypes(*product, meters);
  ASSERT_EQ(product->dimension.size(), 1u);
  EXPECT_EQ(product->dimension.front(), StrongFactor(&meters, length));
  // Each factor takes seven characters with its '*', less one for the last: 20000 * 7 - 1 =
  // 139999.
  EXPECT_EQ(product->name().size(), length * std::string("Meters*").size() - 1);
  StrongType *quotient = divideStrongTypes(*product, seconds);
  ASSERT_EQ(quotient->dimension.size(), 2u);
  EXPECT_EQ(quotient->dimension.back(), StrongFactor(&seconds, -1));
  for (int i = 1; i < length; ++i)
    product = divideStrongTypes(*product, meters);
  // After 19999 divisions the exponent is back to 1, and the result must be Meters itself, not a
  // compound with one factor. One more division leaves no dimension, hence null.
  EXPECT_EQ(product, &meters);
  EXPECT_EQ(divideStrongTypes(*product, meters), nullptr);
  struct Case {
    int up, down;
    const char *name;
  } cases[] = {{3, 0, "Meters*Meters*Meters"}, {2, 1, "(Meters*Meters)/Seconds"},
               {0, 2, "1/(Seconds*Seconds)"},   {1, 2, "Meters/(Seconds*Seconds)"}};
  for (const Case &c : cases) {
    StrongType *type = nullptr;
    // Null means that nothing has been built yet. As the arithmetic takes references, the first
    // step uses Meters itself or the inverse of Seconds.
    for (int i = 0; i < c.up; ++i)
      type = type ? multiplyStrongTypes(*type, meters) : &meters;
    for (int i = 0; i < c.down; ++i)
      type = type ? divideStrongTypes(*type, seconds) : invertStrongType(seconds);
    ASSERT_TRUE(type) << c.name;
    EXPECT_EQ(type->name(), c.name);
    EXPECT_EQ(parse(c.name), type) << c.name;
  }
}

TEST_F(StrongTypesTest, CopiesKeepProductsAndTheirLinks) {
  handleStrongOption("AJd", {"Meters", "Seconds", "Velocity = Meters/Seconds"},
                     UniversalLocation());
  StrongType *area = parse("Meters*Meters");
  ASSERT_TRUE(area);
  StrongTypes copy(strongTypes());
  // Assigning the copy back replaces the registry's contents, so types are looked up again below
  // instead of reusing earlier pointers. Factors, parents and children must all point into the new
  // contents.
  strongTypes() = copy;
  StrongTypes &registry = strongTypes();
  StrongType &meters = *registry.find("Meters");
  StrongType *copied = multiplyStrongTypes(meters, meters);
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->dimension.front().first, &meters);
  EXPECT_EQ(copied->name(), "Meters*Meters");
  StrongType &velocity = *registry.find("Velocity");
  ASSERT_TRUE(velocity.parent);
  EXPECT_EQ(velocity.parent, parse("Meters/Seconds"));
  EXPECT_EQ(velocity.parent->children.front(), &velocity);
  EXPECT_EQ(multiplyStrongTypes(velocity, *registry.find("Seconds")), &meters);
  std::vector<std::string> names;
  for (const StrongType *type : registry.typesByName())
    names.push_back(type->name());
  // The products computed above were found, not added again: a second "Meters*Meters" would appear
  // in this list.
  EXPECT_EQ(names, (std::vector<std::string>{"Meters", "Meters*Meters", "Meters/Seconds",
                                             "Seconds", "Velocity"}));
}

TEST_F(StrongTypesTest, HierarchyLinksAndSubtypes) {
  StrongTypes &registry = strongTypes();
  StrongType &p = registry.getOrCreate("P"), &q = registry.getOrCreate("Q");
  StrongType &t = registry.getOrCreate("T");
  linkStrongTypeParent(t, p, false, UniversalLocation());
  linkStrongTypeParent(t, p, false, UniversalLocation()); // no change
  EXPECT_EQ(p.children.size(), 1u);
  linkStrongTypeParent(t, q, false, UniversalLocation()); // 635, moved under Q
  EXPECT_EQ(t.parent, &q);
  // Moving a type must also remove it from its former parent's children.
  EXPECT_TRUE(p.children.empty());
  EXPECT_TRUE(isStrongSubtypeOf(&t, &q));
  EXPECT_TRUE(isStrongSubtypeOf(&q, &t)); // downcast across -parent under hd
  currentContext().setFlag(Flag::hd, 0);
  EXPECT_FALSE(isStrongSubtypeOf(&q, &t));
  currentContext().setFlag(Flag::hd, 1);
  linkStrongTypeParent(q, t, false, UniversalLocation()); // 138: loop
  // Q is already the parent of T, so the link is refused and Q stays without a parent.
  EXPECT_EQ(q.parent, nullptr);
  StrongType &f = registry.getOrCreate("F");
  linkStrongTypeParent(f, p, true, UniversalLocation());
  EXPECT_FALSE(isStrongSubtypeOf(&p, &f)); // no downcast across -father
  EXPECT_TRUE(isStrongSubtypeOf(&f, &p));
}

// A parent link in the copy must lead to the copy's own Length, not back into the source registry.
TEST_F(StrongTypesTest, ThreadCopiesAreDeep) {
  handleStrongOption("AJX", {"Meters", "Seconds"}, UniversalLocation());
  linkStrongTypeHierarchy("Length", {"Meters"}, false, UniversalLocation());
  StrongTypes copy(strongTypes());
  StrongType *meters = copy.find("Meters");
  ASSERT_TRUE(meters && meters->parent);
  EXPECT_EQ(meters->parent, copy.find("Length"));
  EXPECT_NE(meters, strongTypes().find("Meters"));
  // Length was created by the hierarchy link alone, so it prints without flag letters. "AJX" comes
  // back as "AXJd": letters in a fixed order, with the d that a plain J implies under dd written
  // out.
  EXPECT_EQ(printStrongOptions(), "/* Strong options */\n"
                                  "-strong(, Length)\n"
                                  "-strong(AXJd, Meters)\n"
                                  "-parent(Length, Meters)\n"
                                  "-strong(AXJd, Seconds)\n");
}

} // namespace
