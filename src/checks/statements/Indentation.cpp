// The layout of the source: a statement indented as if the control statement before it
// still controlled it (539), a controlled statement not indented more than its control
// statement (725, 525), a definition that ends in another file than it starts (404).
#include "checks/statements/Indentation.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/FileSpans.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/bit.h"
#include "llvm/Support/Endian.h"

#include <cstring>
#include <tuple>

namespace tarvex {

namespace {

constexpr uint64_t kEightSpaces = 0x2020202020202020ull;

/// How many spaces stand right before `data[end]`, read eight at a time.
unsigned spacesBefore(const char *data, unsigned end) {
  unsigned at = end;
  for (; at >= 8; at -= 8)
    if (const uint64_t others = llvm::support::endian::read64le(data + at - 8) ^ kEightSpaces)
      return end - at + unsigned(llvm::countl_zero(others)) / 8;
  while (at > 0 && data[at - 1] == ' ')
    --at;
  return end - at;
}

/// How many spaces `data` begins with, of its first `size` characters.
unsigned spacesAfter(const char *data, size_t size) {
  size_t at = 0;
  for (; at + 8 <= size; at += 8)
    if (const uint64_t others = llvm::support::endian::read64le(data + at) ^ kEightSpaces)
      return unsigned(at + llvm::countr_zero(others) / 8);
  while (at < size && data[at] == ' ')
    ++at;
  return unsigned(at);
}

/// The offset of the start of the line that holds `data[end - 1]`: just after the last
/// line feed or carriage return before `end`, or 0.
unsigned lineStart(const char *data, unsigned end) {
  const void *feed = memrchr(data, '\n', end);
  const unsigned from = feed ? unsigned(static_cast<const char *>(feed) - data) + 1 : 0;
  const void *ret = memrchr(data + from, '\r', end - from);
  return ret ? unsigned(static_cast<const char *>(ret) - data) + 1 : from;
}

} // namespace

int locationColumn(const LintASTAnalyzer &analyzer, clang::SourceLocation begin, StatementSourceText &text) {
  if (begin.isInvalid())
    return 0;
  // A location in the file of the last one asked about is decomposed without looking its
  // file up: the file's locations are those from its start to its end.
  unsigned offset = begin.getRawEncoding() - text.start;
  if (!begin.isFileID() || text.file.isInvalid() || begin.getRawEncoding() < text.start ||
      offset > text.buffer.size()) {
    const clang::SourceManager &sm = *analyzer.sourceManager;
    clang::FileID file;
    std::tie(file, offset) = sm.getDecomposedExpansionLoc(begin);
    if (file != text.file || text.file.isInvalid()) {
      bool invalid = false;
      llvm::StringRef buffer = sm.getBufferData(file, &invalid);
      text = {file, invalid ? llvm::StringRef() : buffer, sm.getLocForStartOfFile(file).getRawEncoding()};
    }
  }
  const llvm::StringRef buffer = text.buffer;
  if (buffer.data() == nullptr || offset > buffer.size())
    return 0;
  // Most lines are indented with spaces alone: those before the statement are counted
  // eight at a time on the way back to the line's start, and the column is their number.
  const char *const data = buffer.data();
  const unsigned spaces = offset - spacesBefore(data, offset);
  int column = 0;
  if (spaces == 0 || data[spaces - 1] == '\n' || data[spaces - 1] == '\r') {
    column = static_cast<int>(offset - spaces);
  } else {
    // The statement follows other text on its line: the line's indentation is read from
    // its start, the spaces at once.
    offset = lineStart(data, spaces);
    const unsigned indented = offset + spacesAfter(data + offset, buffer.size() - offset);
    column = static_cast<int>(indented - offset);
    offset = indented;
  }
  int tab = 0; // the tab width of the context in force, read at the first tab
  for (; offset < buffer.size(); ++offset) {
    char c = buffer[offset];
    if (c == '\t') {
      if (tab == 0)
        tab = std::max(1, currentContext().tabWidth);
      column = (column / tab + 1) * tab;
    }
    else if (c == ' ' || c == '\v' || c == '\f')
      ++column;
    else
      break;
  }
  return column;
}

int statementColumn(const LintASTAnalyzer &analyzer, const clang::Stmt *s, StatementSourceText &text) {
  return locationColumn(analyzer, s->getBeginLoc(), text);
}

namespace {

/// The statement that labels and attributes stand before.
const clang::Stmt *withoutLabels(const clang::Stmt *s) {
  while (s) {
    if (const auto *label = llvm::dyn_cast<clang::LabelStmt>(s))
      s = label->getSubStmt();
    else if (const auto *clause = llvm::dyn_cast<clang::SwitchCase>(s))
      s = clause->getSubStmt();
    else if (const auto *attributed = llvm::dyn_cast<clang::AttributedStmt>(s))
      s = attributed->getSubStmt();
    else
      break;
  }
  return s;
}

bool isMacroLocation(const clang::Stmt *s) { return s->getBeginLoc().isMacroID(); }

/// The text the indentation checks of the unit being walked read their columns from, kept
/// from one control statement or block to the next: nearly all lie in the file of the one
/// before.
StatementSourceText &unitSourceText(const LintASTAnalyzer &analyzer) {
  struct Kept {
    const clang::SourceManager *sourceManager = nullptr;
    unsigned generation = 0;
    StatementSourceText text;
  };
  thread_local Kept kept;
  const unsigned generation = unitGeneration(*analyzer.astContext);
  if (kept.sourceManager != analyzer.sourceManager || kept.generation != generation)
    kept = {analyzer.sourceManager, generation, StatementSourceText()};
  return kept.text;
}

/// Where the head of a control statement ends: the closing parenthesis of its condition
/// or clauses, or the statement's beginning for one without them.
clang::SourceLocation headerEnd(const clang::Stmt *control) {
  clang::SourceLocation end;
  if (const auto *s = llvm::dyn_cast<clang::IfStmt>(control))
    end = s->getRParenLoc();
  else if (const auto *s = llvm::dyn_cast<clang::WhileStmt>(control))
    end = s->getRParenLoc();
  else if (const auto *s = llvm::dyn_cast<clang::ForStmt>(control))
    end = s->getRParenLoc();
  else if (const auto *s = llvm::dyn_cast<clang::SwitchStmt>(control))
    end = s->getRParenLoc();
  return end.isValid() ? end : control->getBeginLoc();
}

/// Whether `s` begins on a line of the control statement's head: on the line of the
/// keyword, or after a condition written over several lines, on the line that closes it
/// (`) continue;`). Such a statement is written beside its control, not under it.
bool beginsInControlHeader(LintASTAnalyzer &analyzer, const clang::Stmt *control, const clang::Stmt *s) {
  const clang::SourceManager &sm = *analyzer.sourceManager;
  FileSpans &files = analyzer.fileSpans;
  clang::SourceLocation begin = sm.getExpansionLoc(control->getBeginLoc());
  clang::SourceLocation end = sm.getExpansionLoc(headerEnd(control));
  clang::SourceLocation at = sm.getExpansionLoc(s->getBeginLoc());
  unsigned line = files.expansionLine(sm, at);
  if (files.expansionLine(sm, begin) == line)
    return true;
  return files.fileOf(sm, end) == files.fileOf(sm, at) && line <= files.expansionLine(sm, end);
}

void checkBody(LintASTAnalyzer &analyzer, const clang::Stmt *control, const clang::Stmt *body) {
  if (!body || !analyzer.instantiationStack.empty())
    return;
  StatementSourceText &text = unitSourceText(analyzer);
  IndentationState state{analyzer, control, statementColumn(analyzer, control, text), CheckStatementIndentation,
                         text};
  CheckStatementIndentation(state, body);
}

} // namespace

void CheckStatementIndentation(const IndentationState &state, const clang::Stmt *s) {
  s = withoutLabels(s);
  if (!s)
    return;
  if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(s)) {
    for (const clang::Stmt *inner : block->body())
      state.callback(state, inner);
    return;
  }
  // The cheap tests first: most controlled statements are indented, and finding the lines
  // of the control statement's head costs more than reading a column.
  const clang::SourceLocation begin = s->getBeginLoc();
  if (begin.isMacroID())
    return;
  int column = locationColumn(state.analyzer, begin, state.text);
  if (column > state.reference)
    return;
  if (beginsInControlHeader(state.analyzer, state.control, s))
    return;
  state.analyzer.diag(s->getBeginLoc(), s,
                      column == state.reference ? diag::unexpected_lack_of_indentation
                                                : diag::unexpected_negative_indentation);
  state.analyzer.diag(state.control->getBeginLoc(), state.control, diag::note_controlled_by);
}

void CheckLoopBodyIndentation(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  checkBody(analyzer, s, s->getBody());
}
void CheckLoopBodyIndentation(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  checkBody(analyzer, s, s->getBody());
}
void CheckLoopBodyIndentation(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  checkBody(analyzer, s, s->getBody());
}
void CheckLoopBodyIndentation(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  checkBody(analyzer, s, s->getThen());
}

namespace {

/// Whether a preprocessor directive stands between two statements of one file: the text
/// it leaves out (an `else` in an inactive `#ifdef`) may justify the indentation.
bool directiveBetween(const LintASTAnalyzer &analyzer, const clang::Stmt *first, const clang::Stmt *second) {
  const clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation from = sm.getFileLoc(first->getEndLoc()), to = sm.getFileLoc(second->getBeginLoc());
  if (from.isInvalid() || to.isInvalid() || sm.getFileID(from) != sm.getFileID(to))
    return false;
  unsigned begin = sm.getFileOffset(from), end = sm.getFileOffset(to);
  if (begin >= end)
    return false;
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(sm.getFileID(from), &invalid);
  if (invalid || end > buffer.size())
    return false;
  llvm::StringRef between = buffer.slice(begin, end);
  for (size_t line = between.find('\n'); line != llvm::StringRef::npos; line = between.find('\n', line + 1))
    if (between.substr(line + 1).ltrim(" \t").starts_with("#"))
      return true;
  return false;
}

} // namespace

namespace {

/// The column that the statements after the first one of a block line up with. A first
/// statement written on the line of the block's opening brace (`{   if (n > 8) return 1;`)
/// stands at its own column, tabs expanded; any other at the indentation of its line.
int firstStatementColumn(const LintASTAnalyzer &analyzer, const clang::CompoundStmt *block,
                         const clang::Stmt *first, StatementSourceText &text) {
  const int column = statementColumn(analyzer, first, text);
  const clang::SourceLocation brace = block->getLBracLoc(), begin = first->getBeginLoc();
  if (!brace.isFileID() || !begin.isFileID())
    return column;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  const auto [braceFile, braceOffset] = sm.getDecomposedLoc(brace);
  const auto [file, offset] = sm.getDecomposedLoc(begin);
  const llvm::StringRef buffer = text.buffer;
  if (braceFile != file || file != text.file || buffer.data() == nullptr || braceOffset >= offset ||
      offset > buffer.size())
    return column;
  const char *const data = buffer.data();
  // The brace opens its line, and the statement follows it on that line.
  for (unsigned k = lineStart(data, braceOffset); k < braceOffset; ++k)
    if (data[k] != ' ' && data[k] != '\t' && data[k] != '\v' && data[k] != '\f')
      return column;
  if (memchr(data + braceOffset, '\n', offset - braceOffset) ||
      memchr(data + braceOffset, '\r', offset - braceOffset))
    return column;
  const int tab = std::max(1, currentContext().tabWidth);
  int own = column;
  for (unsigned k = braceOffset; k < offset; ++k)
    own = data[k] == '\t' ? (own / tab + 1) * tab : own + 1;
  return own;
}

} // namespace

void CheckUnexpectedPositiveIndentation(LintASTAnalyzer &analyzer, const clang::CompoundStmt *block) {
  if (block->size() < 2)
    return;
  const clang::Stmt *previous = nullptr;
  StatementSourceText &text = unitSourceText(analyzer);
  for (const clang::Stmt *next : block->body()) {
    const clang::Stmt *p = previous;
    previous = next;
    if (!p || !llvm::isa<clang::WhileStmt, clang::ForStmt, clang::IfStmt>(p))
      continue;
    const auto *ifStmt = llvm::dyn_cast<clang::IfStmt>(p);
    if (!ifStmt || ifStmt->getElse()) {
      const clang::Stmt *x = p;
      bool braced = false;
      while (x) {
        if (const auto *i = llvm::dyn_cast<clang::IfStmt>(x))
          x = i->getElse() ? i->getElse() : i->getThen();
        else if (const auto *f = llvm::dyn_cast<clang::ForStmt>(x))
          x = f->getBody();
        else if (const auto *w = llvm::dyn_cast<clang::WhileStmt>(x))
          x = w->getBody();
        else
          break;
        if (llvm::isa_and_nonnull<clang::CompoundStmt>(x)) {
          braced = true;
          break;
        }
      }
      if (braced)
        continue;
    }
    if (isMacroLocation(p) || isMacroLocation(next) || llvm::isa<clang::NullStmt>(next))
      continue;
    const int column = p == block->body_front() ? firstStatementColumn(analyzer, block, p, text)
                                                : statementColumn(analyzer, p, text);
    if (statementColumn(analyzer, next, text) <= column || directiveBetween(analyzer, p, next))
      continue;
    analyzer.diag(next->getBeginLoc(), next, diag::unexpected_positive_indentation);
    analyzer.diag(p->getBeginLoc(), p, diag::note_not_controlled_by);
  }
}

void CheckRecordSpansMultipleFiles(LintASTAnalyzer &analyzer, const clang::TagDecl *tag) {
  if (const auto *spec = llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(tag))
    if (spec->getSpecializationKind() != clang::TSK_ExplicitSpecialization)
      return;
  if (tag->getDefinition() != tag)
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation start = tag->getBeginLoc();
  if (start.isMacroID() && sm.isMacroBodyExpansion(start))
    start = sm.getImmediateExpansionRange(start).getBegin();
  clang::SourceLocation end = tag->getSourceRange().getEnd();
  if (end.isMacroID() && sm.isMacroBodyExpansion(end))
    end = sm.getImmediateExpansionRange(end).getEnd();
  if (start.isInvalid() || end.isInvalid())
    return;
  start = sm.getFileLoc(start);
  end = sm.getFileLoc(end);
  clang::FileID startFile = sm.getFileID(start), endFile = sm.getFileID(end);
  if (startFile == sm.getMainFileID() || startFile == endFile)
    return;
  auto name = [&](clang::FileID file) -> std::string {
    if (clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(file))
      return displayFileName(std::optional<clang::FileEntryRef>(*entry));
    return displayFileName(std::optional<clang::FileEntryRef>());
  };
  analyzer.diag(tag->getBeginLoc(), tag, diag::record_spans_multiple_files)
      << static_cast<const clang::NamedDecl *>(tag) << name(startFile) << name(endFile);
}

} // namespace tarvex
