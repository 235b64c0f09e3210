// The names the walk registers for later analyses: typedefs (not alias declarations),
// fields and enumerators declared outside the main file and outside library code, each
// qualified name with the first declaration registered under it.
#include "ModuleWalkAction.h"
#include "ast/GlobalData.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace tarvex;

namespace {

/// Each registry as "name file:line" lines, read while the unit's nodes still exist.
struct Registered {
  std::vector<std::string> typedefs, fields, enumerators;
};

template <class Decl>
std::vector<std::string> lines(const std::map<std::string, const Decl *> &names, const clang::SourceManager &sm) {
  std::vector<std::string> out;
  for (const auto &[name, decl] : names) {
    clang::PresumedLoc at = sm.getPresumedLoc(decl->getLocation());
    out.push_back(name + " " + llvm::sys::path::filename(at.getFilename()).str() + ":" + std::to_string(at.getLine()));
  }
  return out;
}

class RegistryAction : public tarvex::testing::ModuleWalkAction {
public:
  explicit RegistryAction(Registered &out) : out_(out) {}

protected:
  void EndSourceFileAction() override {
    const clang::SourceManager &sm = getCompilerInstance().getSourceManager();
    const LintGlobalData &data = threadGlobalData();
    out_ = {lines(data.typedefNames, sm), lines(data.fieldNames, sm), lines(data.enumeratorNames, sm)};
  }

private:
  Registered &out_;
};

Registered registered(const std::string &code, const std::string &file, std::vector<std::string> args) {
  Registered out;
  args.push_back("-w");
  clang::tooling::FileContentMappings headers = {
      {"/m/names.h", "typedef int Count;\n"
                     "typedef int Count;\n"
                     "struct Point { int x, y; };\n"
                     "enum Shade { LIGHT, DARK };\n"},
  };
  bool ok = clang::tooling::runToolOnCodeWithArgs(std::make_unique<RegistryAction>(out), code, args, file,
                                                  "tarvex-test", std::make_shared<clang::PCHContainerOperations>(),
                                                  headers);
  EXPECT_TRUE(ok) << code;
  return out;
}

TEST(DeclarationRegistries, HeaderNamesOutsideLibraryCode) {
  // The main file's own names are not registered; of two typedefs of one name the first
  // stays.
  const std::string code = "#include \"names.h\"\n"
                           "typedef int MainCount; struct Main { int m; }; enum { MAIN_ON };\n";
  Registered c = registered(code, "/m/input.c", {});
  EXPECT_EQ(c.typedefs, (std::vector<std::string>{"Count names.h:1"}));
  EXPECT_EQ(c.fields, (std::vector<std::string>{"Point::x names.h:3", "Point::y names.h:3"}));
  EXPECT_EQ(c.enumerators, (std::vector<std::string>{"DARK names.h:4", "LIGHT names.h:4"}));
  // Library code (here everything, by the flag lb) registers nothing.
  LintContext &context = currentLint().contextManager().current();
  const int32_t saved = context.flag(Flag::lb);
  context.setFlag(Flag::lb, 1);
  Registered library = registered(code, "/m/input.c", {});
  context.setFlag(Flag::lb, saved);
  EXPECT_TRUE(library.typedefs.empty() && library.fields.empty() && library.enumerators.empty());
}

TEST(DeclarationRegistries, QualifiedNamesAndAliases) {
  // Names inside a namespace are registered by their qualified name; an alias declaration
  // is not a typedef.
  Registered cpp = registered("namespace ns {\n#include \"names.h\"\nusing Alias = int;\n}\n", "/m/input.cpp",
                              {"-std=c++17"});
  EXPECT_EQ(cpp.typedefs, (std::vector<std::string>{"ns::Count names.h:1"}));
  EXPECT_EQ(cpp.fields, (std::vector<std::string>{"ns::Point::x names.h:3", "ns::Point::y names.h:3"}));
  EXPECT_EQ(cpp.enumerators, (std::vector<std::string>{"ns::DARK names.h:4", "ns::LIGHT names.h:4"}));
  // A later unit starts from empty registries.
  Registered again = registered("int nothing;\n", "/m/other.cpp", {});
  EXPECT_TRUE(again.typedefs.empty() && again.fields.empty() && again.enumerators.empty());
}

} // namespace
