/*
 * Rewrites, matches and cuts out text, keeping no state between calls. Escaping is a chain of
 * replaceAll passes whose order matters, and matchRegex compiles its pattern anew and frees it
 * within the same call. lineOfFileLocation takes buffer and offset from textAtFileLocation and
 * adds the line start. The views these two return point into the source manager's buffers, so they
 * must not outlive it. Lookups that fail give an empty result, a null optional or a false flag.
 */
#include "core/TextServices.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Preprocessor.h"

// Must stand before the include: pcre2.h uses it to map the unsuffixed names, such as
// pcre2_compile, to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tarvex {

std::string replaceAll(std::string text, std::string_view search, std::string_view replacement) {
  // The search resumes behind the inserted text, so a replacement that contains `search`, such as
  // a backslash doubled to two, cannot loop. An empty `search` would be found at every position
  // and never end.
  for (size_t at = text.find(search); at != std::string::npos;
       at = text.find(search, at + replacement.size()))
    text.replace(at, search.size(), replacement);
  return text;
}

std::string escapeLatex(std::string text, bool doubleBackslashes, bool allowUnderscoreBreaks) {
  // Doubling has to come first, since the table below adds backslashes of its own that must stay
  // single.
  if (doubleBackslashes)
    text = replaceAll(std::move(text), "\\", "\\\\");
  // The rows are applied one after the other to the whole text, so a later row also sees what
  // earlier ones inserted. Braces that belong to the LaTeX output are therefore written as ZWLB
  // and ZWRB until the rows for { and } are through. For example, "a<b" becomes
  // "a\textlessZWLBZWRBb" and finally "a\textless{}b".
  const std::pair<std::string_view, std::string_view> replacements[] = {
      {"#", "\\#"},
      {"$", "\\$"},
      {"%", "\\%"},
      {"&", "\\&"},
      {"<", "\\textlessZWLBZWRB"},
      {">", "\\textgreaterZWLBZWRB"},
      {"C++", "\\cpp \\ "},
      {"^", "\\^ZWLBZWRB"},
      {"_", allowUnderscoreBreaks ? "\\_\\allowbreakZWLBZWRB" : "\\_"},
      {"{", "\\{"},
      {"}", "\\}"},
      {"~", "\\textasciitildeZWLBZWRB"},
  };
  for (const auto &[search, replacement] : replacements)
    text = replaceAll(std::move(text), search, replacement);
  return replaceAll(replaceAll(std::move(text), "ZWLB", "{"), "ZWRB", "}");
}

bool matchRegex(std::string_view pattern, std::string_view subject, std::string *error,
                std::map<std::string, std::string> *captures) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  // A string_view need not end in a NUL, which PCRE2_ZERO_TERMINATED relies on, so the pattern is
  // copied.
  std::string terminated(pattern);
  // The dot also matches newlines. The NEVER options keep a pattern from switching itself to UTF
  // or Unicode properties, so matching stays bytewise, and make \C a compile error.
  pcre2_code *compiled =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(terminated.c_str()), PCRE2_ZERO_TERMINATED,
                    PCRE2_DOTALL | PCRE2_NEVER_UCP | PCRE2_NEVER_UTF | PCRE2_NEVER_BACKSLASH_C,
                    &code, &offset, nullptr);
  if (!compiled) {
    if (error) {
      PCRE2_UCHAR buffer[256];
      // The length is negative for an unknown code and also for a message that does not fit the
      // buffer.
      int length = pcre2_get_error_message(code, buffer, sizeof buffer);
      *error = "error in pattern '" + terminated + "': " +
               (length < 0 ? std::string("unknown pattern error")
                           : std::string(reinterpret_cast<char *>(buffer)));
    }
    return false;
  }
  pcre2_match_data *data = pcre2_match_data_create_from_pattern(compiled, nullptr);
  int rc = pcre2_match(compiled, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                       PCRE2_PARTIAL_SOFT, data, nullptr);
  // With PCRE2_PARTIAL_SOFT a complete match is preferred. If the subject merely ends inside a
  // possible match, as "ab" does for the pattern "abc", rc is the negative PCRE2_ERROR_PARTIAL and
  // counts as no match.
  bool matched = rc >= 0 && rc != PCRE2_ERROR_PARTIAL;
  if (captures) {
    uint32_t count = 0, entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(compiled, PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info(compiled, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(compiled, PCRE2_INFO_NAMETABLE, &table);
    for (uint32_t i = 0; i < count; ++i) {
      // An entry holds the group number in two bytes, then the NUL-terminated name, hence the
      // offset of 2 here and in the copy below.
      PCRE2_SPTR entry = table + i * entrySize;
      std::string name(reinterpret_cast<const char *>(entry + 2));
      std::string text;
      if (matched) {
        PCRE2_UCHAR buffer[512];
        // On input this is the buffer's capacity including the final NUL, so 511 characters fit;
        // on success it becomes the length of the text without the NUL.
        PCRE2_SIZE length = sizeof buffer;
        if (pcre2_substring_copy_byname(data, entry + 2, buffer, &length) == 0)
          text.assign(reinterpret_cast<char *>(buffer), length);
      }
      (*captures)[name] = std::move(text);
    }
  }
  // Freed only now because the name table lies inside the compiled pattern and the group texts are
  // read through the match data.
  pcre2_match_data_free(data);
  pcre2_code_free(compiled);
  return matched;
}

llvm::StringRef presumedFileName(const clang::SourceManager &sm, clang::SourceLocation loc) {
  if (loc.isInvalid())
    return {};
  bool invalid = false;
  // For a location inside a macro expansion this is the file where the macro is used, not the one
  // that defines it.
  const clang::SrcMgr::SLocEntry &entry = sm.getSLocEntry(sm.getDecomposedExpansionLoc(loc).first, &invalid);
  if (invalid || !entry.isFile())
    return {};
  const clang::SrcMgr::FileInfo &file = entry.getFile();
  const clang::SrcMgr::ContentCache &content = file.getContentCache();
  // With the text loaded, the line and column are always found: the name is the file's.
  if (!file.hasLineDirectives() && content.OrigEntry && content.getBufferIfLoaded())
    return content.OrigEntry->getName();
  clang::PresumedLoc presumed = sm.getPresumedLoc(loc);
  return presumed.isValid() ? llvm::StringRef(presumed.getFilename()) : llvm::StringRef();
}

std::optional<LocatedText> textAtFileLocation(const clang::SourceManager &sm, clang::SourceLocation loc) {
  if (loc.isInvalid() || !loc.isFileID())
    return std::nullopt;
  auto [file, offset] = sm.getDecomposedLoc(loc);
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(file, &invalid);
  // An offset equal to the size is accepted: it is the position at the end of the file.
  if (invalid || offset > buffer.size())
    return std::nullopt;
  return LocatedText{file, buffer, offset};
}

std::optional<LocatedLine> lineOfFileLocation(const clang::SourceManager &sm, clang::SourceLocation loc) {
  std::optional<LocatedText> text = textAtFileLocation(sm, loc);
  if (!text)
    return std::nullopt;
  // StringRef::find_last_of searches the characters before its `From` index.
  size_t lineStart = text->buffer.find_last_of("\r\n", text->offset);
  // In "ab\ncd" offset 4 finds the newline at 2 and gives 3, while offset 1 finds none and gives
  // 0. A location on the newline itself belongs to the line it ends.
  lineStart = lineStart == llvm::StringRef::npos ? 0 : lineStart + 1;
  return LocatedLine{*text, lineStart};
}

std::string parameterListText(const clang::FunctionDecl &decl, TypeTexts *texts) {
  // A C function declared without a prototype has no known parameters, so it gives "()" rather
  // than "(void)".
  const auto *prototype = decl.getType()->getAs<clang::FunctionProtoType>();
  if (!prototype)
    return "()";
  if (decl.param_empty())
    return decl.isVariadic() ? "(...)" : "(void)";
  clang::PrintingPolicy policy = decl.getASTContext().getPrintingPolicy();
  std::string text = "(";
  for (unsigned i = 0; i < decl.getNumParams(); ++i) {
    if (i)
      text += ", ";
    clang::QualType type = decl.getParamDecl(i)->getType();
    if (!texts) {
      text += type.getAsString(policy);
      continue;
    }
    // The key is a type's address with its qualifier bits, meaningful only within one syntax tree;
    // a map must not be shared between trees.
    auto [known, added] = texts->try_emplace(type.getAsOpaquePtr());
    if (added)
      known->second = type.getAsString(policy);
    text += known->second;
  }
  if (decl.isVariadic())
    text += ", ...";
  return text + ")";
}

std::string objectMacroDefinitionText(clang::Preprocessor &preprocessor, const std::string &name,
                                      clang::SourceLocation location, bool &found) {
  // Cleared first, so that each early return below reports no macro.
  found = false;
  clang::IdentifierInfo *identifier = preprocessor.getIdentifierInfo(name);
  if (!identifier->hadMacroDefinition())
    return {};
  clang::MacroDirective *history = preprocessor.getLocalMacroDirectiveHistory(identifier);
  if (!history)
    return {};
  const clang::SourceManager &sources = preprocessor.getSourceManager();
  // Gives nothing when the macro is defined only after `location` or was undefined before it.
  clang::MacroDirective::DefInfo definition = history->findDirectiveAtLoc(location, sources);
  const clang::MacroInfo *macro = definition ? definition.getMacroInfo() : nullptr;
  if (!macro || macro->isFunctionLike() || definition.getDirective()->getKind() !=
                                               clang::MacroDirective::MD_Define)
    return {};
  clang::SourceLocation begin = sources.getSpellingLoc(macro->getDefinitionLoc());
  // The definition's end location is the start of its last token, so it is moved past that token
  // to include its text.
  clang::SourceLocation end = clang::Lexer::getLocForEndOfToken(
      sources.getSpellingLoc(macro->getDefinitionEndLoc()), 0, sources, preprocessor.getLangOpts());
  // Offsets can be compared only within one file.
  if (sources.getFileID(begin) != sources.getFileID(end))
    return {};
  llvm::StringRef buffer = sources.getBufferData(sources.getFileID(begin));
  unsigned from = sources.getFileOffset(begin), to = sources.getFileOffset(end);
  // For "#define N 42" `from` is 8 and `to` is 12, and the slice from 10 gives "42"; one separator
  // is skipped, further blanks stay. For a bare "#define N" `to` is 9, equal to the end of the
  // name, and nothing is found.
  if (to <= from + name.size() || to > buffer.size())
    return {};
  found = true;
  return buffer.slice(from + name.size() + 1, to).str();
}

} // namespace tarvex
