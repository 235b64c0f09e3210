// The subject "file": line counts, include directives and Halstead counts of every file
// the preprocessor enters, and the subject "translation_unit" that totals a module's files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace clang {
class CompilerInstance;
class FileID;
class SourceManager;
} // namespace clang

namespace tarvex {

struct FileMetricRecord;

struct LineCounts {
  uint32_t total = 0, comment = 0, code = 0, blank = 0;
};

/// Physical, comment, code and blank lines of a text. String and character literals end
/// at their quote or at the line end, and comment marks inside them are no comments.
LineCounts countTextLines(const char *text, size_t length);
/// The `#include` lines of a text as a line-start pattern sees them: comments and
/// excluded branches included, `#include_next` and `#import` not. Linear in the text.
uint32_t countIncludeDirectives(const char *text, size_t length);

/// Measures the file `fid` into `record` (line counts replaced, include directives and
/// Halstead totals added).
void collectFileMetrics(FileMetricRecord &record, clang::CompilerInstance &ci, clang::FileID fid);

/// Follows the preprocessor into every file it enters while metrics are collected in the
/// first run; nothing is installed otherwise.
void installMetricFileCallbacks(clang::CompilerInstance &ci);
/// The module's translation-unit record, at the end of its first-run walk.
void collectTranslationUnitMetrics(const clang::SourceManager &sm);

} // namespace tarvex
