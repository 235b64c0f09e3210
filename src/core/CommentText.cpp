/*
 * Finds where a line or block comment ends and, given a callback, reports suspect text inside it.
 * Both scans take their candidate '?' and '/' bytes from MarkScanner and leave line splices to
 * TextReader. Offsets count from the start of the reader's text, not of the comment.
 */
#include "core/CommentText.h"

#include "diag/catalogue/Catalogue.h"

#include "clang/Basic/DiagnosticLex.h"

namespace tarvex {

size_t scanLineComment(const TextReader &r, size_t k, CommentReport report) {
  llvm::StringRef t = r.text;
  const size_t n = t.size();
  size_t end = k;
  for (;;) {
    const void *newline = end < n ? std::memchr(t.data() + end, '\n', n - end) : nullptr;
    end = newline ? size_t(static_cast<const char *>(newline) - t.data()) : n;
    if (end >= n || !r.endsInSplice(end))
      break;
    ++end;
  }
  // The second pass serves the messages alone.
  if (!report)
    return end;
  MarkScanner marks(t, k, end);
  for (size_t m; (m = marks.next()) < end;) {
    if (t[m] == '?') {
      if (r.at(m + 1) == '?' && isTrigraphCharacter(r.at(m + 2)))
        report(m, diag::trigraph_in_comment);
    } else if (r.at(m + 1) == '*') {
      report(m, diag::c_comment_in_cplusplus_comment);
    }
  }
  return end;
}

size_t scanBlockComment(const TextReader &r, size_t k, const BlockCommentReading &reading, CommentReport report,
                        bool *closed) {
  llvm::StringRef t = r.text;
  const size_t n = t.size();
  unsigned depth = 0;
  if (closed)
    *closed = true;
  MarkScanner marks(t, k, n);
  for (size_t m; (m = marks.next()) < n;) {
    if (t[m] == '?') {
      if (report && r.at(m + 1) == '?' && isTrigraphCharacter(r.at(m + 2)))
        report(m + 1, diag::trigraph_in_comment);
      continue;
    }
    // A '/' right after a '*' (or after a '*' and line splices) ends the comment, or a level.
    if (m > k && r.starBefore(m, k) != llvm::StringRef::npos) {
      if (!reading.nested || depth == 0)
        return m + 1;
      --depth;
      continue;
    }
    if (report && m > k && r.at(m + 1) == '/') {
      if (t[m - 1] == ':')
        report(m - 1, diag::url_in_c_comment);
      else
        report(m, diag::cplusplus_comment_in_c_comment);
    }
    if (m > k && r.at(m + 1) == '*' && r.at(m + 2) != '/') {
      if (report && reading.reportOpeners)
        report(m, reading.nested ? unsigned(diag::entering_nested_comment) : unsigned(clang::diag::warn_nested_block_comment));
      if (reading.nested) {
        ++depth;
        marks.skipTo(m + 2);
      }
    }
  }
  if (closed)
    *closed = false;
  return n;
}

} // namespace tarvex
