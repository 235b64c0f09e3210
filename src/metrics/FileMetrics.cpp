/*
 * Measures source files from their raw text and sums the results per translation unit.
 * installMetricFileCallbacks hooks into the preprocessor, and each real file it enters goes
 * through collectFileMetrics, which scans the buffer for Halstead tokens, line kinds and include
 * directives. collectTranslationUnitMetrics then adds up the file records and takes the include
 * depth from a thread-local variable, so it has to run on the same thread, after preprocessing and
 * before the next install. The register functions publish the stored values under their metric
 * names.
 */
#include "metrics/FileMetrics.h"

#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "metrics/MetricBase.h"
#include "metrics/MetricData.h"
#include "metrics/MetricOptions.h"
#include "metrics/SubjectRegistration.h"
#include "pp/CallbackFanOut.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendOptions.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"

#include <cstring>

namespace tarvex {

namespace {

// A fixed list instead of std::isspace, whose answer depends on the locale.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Taking the formula as a template argument yields a plain function per formula, which the
// registration table can refer to without a separate wrapper for each.
template <double (*F)(const HalsteadCounts &)> double fileHalstead(const FileMetricRecord &r) { return F(r.halstead); }
double distinctOperands(const FileMetricRecord &r) { return r.halstead.distinctOperands; }
double distinctOperators(const FileMetricRecord &r) { return r.halstead.distinctOperators; }
double operandUses(const FileMetricRecord &r) { return r.halstead.totalOperands; }
double operatorUses(const FileMetricRecord &r) { return r.halstead.totalOperators; }

std::vector<MetricRecord *> definedFunctions(const FileMetricRecord &r) { return functionRecordsOf(r.definedFunctions); }
std::vector<MetricRecord *> definedClasses(const FileMetricRecord &r) { return classRecordsOf(r.definedClasses); }

} // namespace

void registerFileMetrics(MetricSubject &subject) {
  using R = FileMetricRecord;
  const MetricKind count = MetricKind::Count, measure = MetricKind::Measure;
  buildSubject(subject, {
      {"num_lines", countMember<R>(&R::numLines), count},
      {"num_comment_lines", countMember<R>(&R::numCommentLines), count},
      {"num_code_lines", countMember<R>(&R::numCodeLines), count},
      {"num_empty_lines", countMember<R>(&R::numEmptyLines), count},
      {"num_include_directives", countMember<R>(&R::numIncludeDirectives), count},
      {"halstead_vocabulary", numberFunction<R>(fileHalstead<halsteadVocabulary>), measure},
      {"halstead_length", numberFunction<R>(fileHalstead<halsteadLength>), measure},
      {"halstead_volume", numberFunction<R>(fileHalstead<halsteadVolume>), measure},
      {"halstead_level", numberFunction<R>(fileHalstead<halsteadLevel>), measure},
      {"halstead_difficulty", numberFunction<R>(fileHalstead<halsteadDifficulty>), measure},
      {"halstead_effort", numberFunction<R>(fileHalstead<halsteadEffort>), measure},
      {"halstead_time", numberFunction<R>(fileHalstead<halsteadTime>), measure},
      {"halstead_bugs", numberFunction<R>(fileHalstead<halsteadBugs>), measure},
      {"functions", listFunction<R>(definedFunctions), MetricKind::Collection, "defined functions"},
      {"classes", listFunction<R>(definedClasses), MetricKind::Collection, "defined classes"},
      {"__halstead_distinct_operands", numberFunction<R>(distinctOperands), measure},
      {"__halstead_distinct_operators", numberFunction<R>(distinctOperators), measure},
      {"__halstead_operand_uses", numberFunction<R>(operandUses), measure},
      {"__halstead_operator_uses", numberFunction<R>(operatorUses), measure},
  });
}

// Walks the text once, with pending telling which kind of comment the position is in. A line can
// count as both code and comment, so the parts may exceed the total: the line "int a; // x" adds 1
// to each. Comment markers inside a literal are ignored because the literal is consumed whole.
LineCounts countTextLines(const char *t, size_t n) {
  LineCounts c;
  enum { None, Block, Line } pending = None;
  bool inComment = false, hasCode = false;
  size_t i = 0;
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(t[i]);
    size_t advance = 1;
    if (pending == Block) {
      if (i + 1 < n && b == '*' && t[i + 1] == '/') {
        pending = None;
        advance = 2;
      }
    } else if (pending == Line) {
      if (b == '\n')
        pending = None;
    } else if (i + 1 < n && b == '/' && (t[i + 1] == '*' || t[i + 1] == '/')) {
      pending = t[i + 1] == '*' ? Block : Line;
      inComment = true;
      advance = 2;
    } else if (b == '"' || b == '\'') {
      // A literal: to its closing quote, or up to (not including) the line end.
      hasCode = true;
      size_t j = i + 1;
      while (j < n && t[j] != '\n') {
        // Steps over an escaped character so that \" does not end the literal. A backslash before
        // a line end is not skipped, which leaves the newline for the line count below.
        if (t[j] == '\\' && j + 1 < n && t[j + 1] != '\n') {
          j += 2;
          continue;
        }
        if (static_cast<unsigned char>(t[j++]) == b)
          break;
      }
      advance = std::min(j, n) - i;
    } else if (b >= 0x80 || !isSpace(b)) {
      hasCode = true;
    }
    // Reached in whichever state the scan is, since two-character steps and literals stop short of
    // a newline.
    if (b == '\n') {
      ++c.total;
      c.comment += inComment;
      c.code += hasCode;
      c.blank += !inComment && !hasCode;
      hasCode = false;
      // An open block comment marks the next line from its start, so even an empty line inside it
      // counts as comment and not as blank.
      inComment = pending == Block;
    }
    i += advance;
  }
  // Counts a last line without a newline, but only if it holds something: "a\n" is one line,
  // "a\nb" is two, and trailing spaces after the last newline add none.
  if (hasCode || inComment) {
    ++c.total;
    c.code += hasCode;
    c.comment += inComment;
  }
  return c;
}

// Counts on the raw text without evaluating conditionals, so a directive in a branch the
// preprocessor skips is included.
uint32_t countIncludeDirectives(const char *t, size_t n) {
  auto skipSpace = [&](size_t p) {
    while (p < n && isSpace(static_cast<unsigned char>(t[p])))
      ++p;
    return p;
  };
  uint32_t count = 0;
  size_t offset = 0;
  // The first line has no newline before it to search for, so it is tried separately.
  bool tryStart = true;
  for (;;) {
    size_t p;
    if (tryStart) {
      p = 0;
      tryStart = false;
    } else {
      const void *nl = offset < n ? std::memchr(t + offset, '\n', n - offset) : nullptr;
      if (!nl)
        break;
      p = size_t(static_cast<const char *>(nl) - t) + 1;
    }
    size_t r = skipSpace(p);
    if (r < n && t[r] == '#') {
      size_t s = skipSpace(r + 1);
      // Needs the 7 letters plus one following character. That character rejects longer words: "#
      // include <a>" counts, while "#include_next <a>" fails at the underscore. s never exceeds n,
      // so the subtraction cannot wrap.
      if (n - s >= 8 && std::memcmp(t + s, "include", 7) == 0 &&
          (isSpace(static_cast<unsigned char>(t[s + 7])) || t[s + 7] == '<' || t[s + 7] == '"')) {
        ++count;
        offset = s + 8;
        continue;
      }
    }
    // Every line start before r skips the same white space to r and fails there too.
    offset = std::max(r, p);
  }
  return count;
}

void collectFileMetrics(FileMetricRecord &record, clang::CompilerInstance &ci, clang::FileID fid) {
  record.collected = true;
  const clang::SourceManager &sm = ci.getSourceManager();
  if (clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(fid))
    record.name = displayFileName(std::optional<clang::FileEntryRef>(*entry));
  const LintContext &context = currentContext();
  if (context.isLibraryRegion())
    record.isLibrary = true;
  std::optional<llvm::StringRef> buffer = sm.getBufferDataOrNone(fid);
  // Without readable text only the name and the library mark are set, and the counts stay as they
  // were.
  if (!buffer)
    return;
  scanHalsteadTokens(record.halstead, buffer->data(), buffer->size(), ci.getLangOpts().CPlusPlus,
                     context.flag(Flag::dbg_T) > 0);
  LineCounts lines = countTextLines(buffer->data(), buffer->size());
  record.numLines = lines.total;
  record.numCommentLines = lines.comment;
  record.numCodeLines = lines.code;
  record.numEmptyLines = lines.blank;
  record.numIncludeDirectives += countIncludeDirectives(buffer->data(), buffer->size());
}

namespace {

/// The deepest include nesting of the thread's module: 0 for a module without includes.
thread_local uint32_t moduleMaxIncludeDepth = 0;

class MetricFileCallbacks : public clang::PPCallbacks {
public:
  explicit MetricFileCallbacks(clang::CompilerInstance &ci) : ci_(ci) {}

  void LexedFileChanged(clang::FileID fid, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID prevFID, clang::SourceLocation) override {
    const clang::SourceManager &sm = ci_.getSourceManager();
    if (reason == LexedFileChangeReason::ExitFile) {
      // prevFID is the file being left. The main file and the pseudo-files were not pushed, so
      // leaving them must not remove an entry.
      if (!included_.empty() && included_.back() == prevFID)
        included_.pop_back();
      return;
    }
    if (!sm.getFileEntryRefForID(fid))
      return; // the predefined text and option pseudo-files
    // The main file stays off the stack, which makes the stack size the nesting depth: a main file
    // including a.h, which includes b.h, gives 2.
    if (fid != sm.getMainFileID()) {
      included_.push_back(fid);
      moduleMaxIncludeDepth = std::max(moduleMaxIncludeDepth, uint32_t(included_.size()));
    }
    collectFileMetrics(getFileMetricRecord(metricData(), sm, fid), ci_, fid);
  }

private:
  clang::CompilerInstance &ci_;
  std::vector<clang::FileID> included_; // included files being read, innermost last
};

} // namespace

void installMetricFileCallbacks(clang::CompilerInstance &ci) {
  // Reset ahead of the early return, so that a thread moving to another module does not carry over
  // the previous depth.
  moduleMaxIncludeDepth = 0;
  // Limited to the first pass of a module, since later passes would read and count the same files
  // again.
  if (!isModuleThread() || passCounter() != 0 || currentLint().wrapUpRun || !metricsEnabled(metricSettings()))
    return;
  if (ci.getFrontendOpts().ProgramAction == clang::frontend::GeneratePCH)
    return;
  addLintCallbacks(ci.getPreprocessor(), std::make_unique<MetricFileCallbacks>(ci));
}

// Expects the module's files to be collected already. The line totals are added to the record, so
// it should run once per module.
void collectTranslationUnitMetrics(const clang::SourceManager &sm) {
  if (!metricsEnabled(metricSettings()))
    return;
  MetricData &store = metricData();
  TranslationUnitMetricRecord &record = store.translationUnits[currentLint().moduleNumber];
  record.collected = true;
  std::string mainName = "<unknown>";
  if (clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(sm.getMainFileID())) {
    record.name = std::string(entry->getName());
    // The record keeps the name as the compiler spells it, while the index is looked up by the
    // normalized path. Without a main file entry the placeholder name still yields an index.
    mainName = normalizePath(record.name);
  }
  record.mainFileIndex = store.fileIndex(mainName);
  record.maxIncludeDepth = moduleMaxIncludeDepth;
  record.distinctFiles = uint32_t(store.files.size());
  // Goes over file records, not inclusions, so a header's lines enter the totals once per record
  // however often it was included.
  for (const auto &[index, file] : store.files) {
    record.physicalLines += file.numLines;
    record.physicalCommentLines += file.numCommentLines;
    record.physicalCodeLines += file.numCodeLines;
  }
}

namespace {

// Resolves the stored index when the metric is read, so the record holds no pointer into the file
// table.
MetricRecord *mainFile(const TranslationUnitMetricRecord &r) {
  return findFileMetricRecord(metricData(), r.mainFileIndex);
}

} // namespace

void registerTranslationUnitMetrics(MetricSubject &subject) {
  using R = TranslationUnitMetricRecord;
  const MetricKind count = MetricKind::Count;
  buildSubject(subject, {
      {"num_physical_lines", countMember<R>(&R::physicalLines), count},
      {"num_physical_comment_lines", countMember<R>(&R::physicalCommentLines), count},
      {"num_physical_code_lines", countMember<R>(&R::physicalCodeLines), count},
      {"num_distinct_files", countMember<R>(&R::distinctFiles), count},
      {"max_include_depth", countMember<R>(&R::maxIncludeDepth), count},
      {"main_file", entityFunction<R>(mainFile), MetricKind::Entity},
  });
}

} // namespace tarvex
