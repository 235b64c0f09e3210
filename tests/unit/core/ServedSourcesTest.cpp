#include "core/ServedSources.h"

#include <gtest/gtest.h>

using namespace tarvex;

// A look-up finds a record exactly while its buffer is registered, whether or not other
// records are (the registry answers without its lock while it holds none).
TEST(ServedSources, RecordsFoundWhileRegistered) {
  const std::string servedA = "served a", servedB = "served b";
  auto a = std::make_shared<ServedSource>();
  a->original = "origin a";
  auto b = std::make_shared<ServedSource>();
  b->original = "origin b";
  EXPECT_EQ(servedSource(servedA.data()), nullptr);
  EXPECT_EQ(originalSourceText(servedA), servedA);
  registerServedSource(servedA.data(), a);
  registerServedSource(servedB.data(), b);
  EXPECT_EQ(originalSourceText(servedA), "origin a");
  EXPECT_EQ(originalSourceText(servedB), "origin b");
  unregisterServedSource(servedA.data());
  EXPECT_EQ(servedSource(servedA.data()), nullptr);
  EXPECT_EQ(originalSourceText(servedB), "origin b");
  unregisterServedSource(servedB.data());
  EXPECT_EQ(servedSource(servedB.data()), nullptr);
  EXPECT_EQ(originalSourceText(servedB), servedB);
  // Registered again after the registry was empty.
  registerServedSource(servedB.data(), b);
  EXPECT_EQ(originalSourceText(servedB), "origin b");
  unregisterServedSource(servedB.data());
}
