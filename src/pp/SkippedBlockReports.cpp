#include "pp/SkippedBlockReports.h"

#include "core/InternalError.h"
#include "pp/CallbackFanOut.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/PreprocessorLexer.h"
#include "llvm/ADT/DenseMap.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarvex {

namespace {

/// The held reports of one preprocessor. Owned by that preprocessor as one of its
/// callback objects, so it lives as long as the preprocessor does.
class HeldReports : public clang::PPCallbacks {
public:
  HeldReports(clang::Preprocessor &pp, clang::SourceManager &sm);
  ~HeldReports() override;

  void hold(clang::SourceLocation loc, llvm::unique_function<void()> report) {
    held_.push_back({loc, std::move(report)});
  }

  void SourceRangeSkipped(clang::SourceRange, clang::SourceLocation) override { release(); }
  void EndOfMainFile() override { release(); }

private:
  /// Runs the held reports in the order of their places (those at one place in the order
  /// they were held). A report may hold further ones: they wait for the next block.
  void release() {
    if (held_.empty())
      return;
    std::vector<std::pair<clang::SourceLocation, llvm::unique_function<void()>>> due;
    due.swap(held_);
    std::stable_sort(due.begin(), due.end(), [this](const auto &a, const auto &b) {
      return a.first != b.first && sm_.isBeforeInTranslationUnit(a.first, b.first);
    });
    for (auto &entry : due)
      entry.second();
  }

  clang::Preprocessor &pp_;
  clang::SourceManager &sm_;
  std::vector<std::pair<clang::SourceLocation, llvm::unique_function<void()>>> held_;
};

/// The held reports of the thread's live preprocessors.
thread_local llvm::DenseMap<const clang::Preprocessor *, HeldReports *> lists;

HeldReports::HeldReports(clang::Preprocessor &pp, clang::SourceManager &sm) : pp_(pp), sm_(sm) { lists[&pp] = this; }
HeldReports::~HeldReports() { lists.erase(&pp_); }

} // namespace

void holdSkippedBlockReport(clang::Preprocessor &pp, clang::SourceLocation loc, llvm::unique_function<void()> report) {
  auto it = lists.find(&pp);
  TRVX_CHECK(it != lists.end());
  it->second->hold(loc, std::move(report));
}

bool whileSkippingBlock(const clang::Preprocessor &pp) {
  const clang::PreprocessorLexer *lexer = pp.getCurrentLexer();
  return lexer && lexer->isLexingRawMode();
}

void installSkippedBlockReports(clang::CompilerInstance &ci) {
  clang::Preprocessor &pp = ci.getPreprocessor();
  if (lists.count(&pp))
    return;
  addLintCallbacks(pp, std::make_unique<HeldReports>(pp, ci.getSourceManager()));
}

} // namespace tarvex
