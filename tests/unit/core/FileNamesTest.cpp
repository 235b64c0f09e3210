/*
 * Checks that a type library's header takes the last path component, with its final extension, if
 * there is one, replaced by ".tlh".
 */
#include "core/FileNames.h"

#include <gtest/gtest.h>

using namespace tarvex;

TEST(FileNames, TypeLibraryHeaderPath) {
  const std::pair<const char *, const char *> cases[] = {
      {"lib/x.tlb", "x.tlh"},      {"x.dll", "x.tlh"},         {"x", "x.tlh"},
      {"dir.d/name", "name.tlh"},  {"a.b.olb", "a.b.tlh"},     {"C:/sys/mso.exe", "mso.tlh"},
  };
  for (const auto &[path, header] : cases)
    EXPECT_EQ(typeLibraryHeaderPath(path), header) << path;
}
