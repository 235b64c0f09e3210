// Every test of this program runs with the message catalogue built, as the program
// itself builds it before any thread exists.
#include "diag/catalogue/Catalogue.h"

#include <gtest/gtest.h>

namespace {
class CatalogueEnvironment : public ::testing::Environment {
public:
  void SetUp() override { tarvex::initializeCatalogue(); }
};
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new CatalogueEnvironment);
} // namespace
