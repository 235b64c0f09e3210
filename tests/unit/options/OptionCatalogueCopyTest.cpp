// The option catalogue is registered once for the process; each driver's registry is a copy.
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvex;

namespace {

// Keeps the registry's own order, so comparing two results checks the order as well as the names.
// The strings are copies and stay valid after the registry is gone.
std::vector<std::string> names(const OptionRegistry &registry) {
  std::vector<std::string> out;
  for (const OptionSpec &spec : registry.orderedSpecs())
    out.push_back(spec.getName());
  return out;
}

/// Whether `spec` is one of the registry's own entries.
bool ownedBy(const OptionRegistry &registry, const OptionSpec *spec) {
  // This has to refer to the registry's own vector, since the test below compares addresses; a
  // copied vector would hold its entries elsewhere.
  const std::vector<OptionSpec> &specs = registry.orderedSpecs();
  return spec >= specs.data() && spec < specs.data() + specs.size();
}

} // namespace

TEST(OptionCatalogueCopy, EveryRegistryHoldsTheWholeCatalogueAndLooksUpInItsOwnEntries) {
  OptionRegistry first, second;
  registerAllOptions(first);
  registerAllOptions(second);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(names(first), names(second));
  // Each lookup must point into the entries of the registry that was asked. This also holds when
  // both registries share one set of entries, so the remaining checks compare the contents field
  // by field.
  for (const char *name : {"-w", "-e", "+e", "-width", "-i"}) {
    const OptionSpec *a = first.find(name), *b = second.find(name);
    ASSERT_NE(a, nullptr) << name;
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(ownedBy(first, a)) << name;
    EXPECT_TRUE(ownedBy(second, b)) << name;
    EXPECT_EQ(a->getName(), b->getName());
    EXPECT_EQ(a->getHandler(), b->getHandler()) << name;
    EXPECT_EQ(a->getMinArguments(), b->getMinArguments()) << name;
    EXPECT_EQ(a->getFlags(), b->getFlags()) << name;
  }
  EXPECT_EQ(first.find("no-such-option"), nullptr);
}

TEST(OptionCatalogueCopy, ARegistryOutlivesTheOneCopiedBeforeIt) {
  std::vector<std::string> expected;
  {
    // The inner scope destroys this registry before the next one is filled, so a lookup that still
    // pointed into it would fail the ownership check below.
    OptionRegistry earlier;
    registerAllOptions(earlier);
    expected = names(earlier);
  }
  OptionRegistry later;
  registerAllOptions(later);
  EXPECT_EQ(names(later), expected);
  const OptionSpec *spec = later.find("-w");
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(ownedBy(later, spec));
}

TEST(OptionCatalogueCopy, CopiesShareTheEntriesUntilOneRegistersMore) {
  OptionRegistry catalogue;
  registerAllOptions(catalogue);
  OptionRegistry copy = catalogue;
  // One set of entries for both: a driver's copy costs no copy of the catalogue.
  EXPECT_EQ(copy.find("-w"), catalogue.find("-w"));
  // Registering into the copy separates it from the shared entries: the copy grows by one and the
  // catalogue keeps its size.
  copy.addOptionSpec(OptionSpec("-registered_in_the_copy"));
  EXPECT_NE(copy.find("-registered_in_the_copy"), nullptr);
  EXPECT_EQ(catalogue.find("-registered_in_the_copy"), nullptr);
  EXPECT_EQ(copy.size(), catalogue.size() + 1);
  // The lookup is made again because the copy now has entries of its own. An old option such as -w
  // must also resolve to the new set, or the copy's index would still point into the catalogue's.
  const OptionSpec *spec = copy.find("-w");
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(ownedBy(copy, spec));
  EXPECT_FALSE(ownedBy(catalogue, spec));
  // A registry filled afterwards lacks the added name, so the process-wide catalogue was not
  // changed either.
  OptionRegistry later;
  registerAllOptions(later);
  EXPECT_EQ(later.find("-registered_in_the_copy"), nullptr);
  EXPECT_EQ(names(later), names(catalogue));
}
