/*
 * Reads option files and runs the words in them. readOptionFile checks the nesting depth, loads
 * the file and hands its text to processIndirectFile, which alternates between skipping comments,
 * parsing a word and dispatching it until the text ends or nothing is consumed. A word may itself
 * name an option file, so these calls can recurse; the depth counter in the thread state and the
 * list of open files grow and shrink with that recursion.
 */
#include "options/OptionFiles.h"

#include "contexts/LintContextManager.h"
#include "core/ExitLint.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/EnvironmentReferences.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include "clang/Basic/DiagnosticLex.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/MemoryBuffer.h"

namespace tarvex {

bool hasIndirectFileExtension(std::string_view name) {
  return currentContext().hasIndirectFileExtension(std::string(name));
}

size_t skipBlanksAndComments(std::string_view text, size_t pos, size_t *unclosedComment, CommentReport report) {
  const TextReader reader{llvm::StringRef(text.data(), text.size()), /*trigraphs=*/false};
  while (pos < text.size()) {
    char c = text[pos];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++pos;
    } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
      bool closed = true;
      size_t open = pos;
      pos = scanBlockComment(reader, pos + 2, {currentContext().isOn(Flag::nc), /*reportOpeners=*/true}, report,
                             &closed);
      if (!closed && unclosedComment)
        *unclosedComment = open;
    } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
      pos = scanLineComment(reader, pos + 2, report);
      // Steps over the character that ended the line comment, unless the comment ran to the end of
      // the text.
      pos = pos < text.size() ? pos + 1 : pos;
    } else {
      break;
    }
  }
  return pos;
}

// Expansion comes before the first word runs, so an option in this text that changes the
// environment does not affect references further down in it.
void processIndirectFile(const std::string &rawText, const std::string &bufferName, uint32_t origin) {
  Lint &lint = currentLint();
  // Environment references are expanded once, over the whole file.
  std::string text = expandEnvironmentReferences(rawText);
  clang::SourceManager &sm = lint.optionFileCompilerInstance().getSourceManager();
  // Gives each word a source location for messages. Offsets count in the expanded text, not in the
  // file as stored.
  clang::FileID fid = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, bufferName));
  clang::SourceLocation base = sm.getLocForStartOfFile(fid);
  // The buffer owns the text the locations point into; read from it.
  std::string_view view = sm.getBufferData(fid);
  OptionRegistry &registry = lint.optionRegistry();
  size_t unclosed = std::string_view::npos;
  auto report = [&](size_t offset, unsigned id) { UniversalLocation(base.getLocWithOffset(int(offset)), &sm).report(id); };
  size_t pos = skipBlanksAndComments(view, 0, &unclosed, report);
  while (pos < view.size()) {
    OptionInvocation invocation;
    UniversalLocation at(base.getLocWithOffset(int(pos)), &sm);
    size_t consumed = parseOptionString(registry, view.substr(pos), invocation, origin, at);
    // Without progress the loop would parse the same offset forever.
    if (consumed == 0)
      break;
    pos += consumed;
    dispatchOption(registry, invocation);
    // Comments are skipped after the dispatch because the word just run may change flag nc, which
    // decides whether block comments nest.
    pos = skipBlanksAndComments(view, pos, &unclosed, report);
  }
  // As in source: the comment ran to the end of the file.
  if (unclosed != std::string_view::npos)
    UniversalLocation(base.getLocWithOffset(int(unclosed)), &sm).report(diag::err_unterminated_block_comment);
}

void readOptionFile(Lint &lint, const std::string &path, const UniversalLocation &reference) {
  LintThreadState &ts = threadState();
  // Depth 100 still opens one more file, the 101st; at depth 101 the run ends.
  if (ts.indirectFileDepth >= kIndirectFileDepthLimit) {
    // The run ends here even when 311 is suppressed: a file that names itself twice
    // would otherwise be read 2^101 times.
    reportAt(reference, diag::lnt_entry_depth_limit) << kIndirectFileDepthLimit;
    noteFatalMessage(311);
    exitLint(lint, true);
  }
  // Opened before the depth and the list change, so the early return below leaves both as they
  // were.
  auto buffer = llvm::MemoryBuffer::getFile(path, /*IsText=*/true);
  if (!buffer) {
    reportAt(reference, diag::cannot_open_options_file) << path;
    return;
  }
  std::vector<std::string> &open = lint.globalContext().openOptionFiles;
  ++ts.indirectFileDepth;
  open.push_back(path);
  processIndirectFile(std::string((*buffer)->getBuffer()), path, OriginOptionFile);
  open.pop_back();
  --ts.indirectFileDepth;
}

} // namespace tarvex
