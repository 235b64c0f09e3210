// The checks of a module's #define and #include directives, run once the module is
// parsed, before its declarations are walked: function-like
// macros (9026), macros hiding a function with semantics (683, 828), macro names that are
// keywords (9051, 9052), replacement lists that are unparenthesized expressions (773, 973),
// multi-statement macros outside do ... while (0) (9502), replacement lists beginning with
// '=' or ending with ';' (723, 823); repeated include files (537) and headers without an
// include guard (451, 967).
#include "checks/macros/DefineAndIncludeDirectives.h"

#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "pp/DirectiveLog.h"
#include "pp/MacroScan.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/Basic/IdentifierTable.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/HeaderSearch.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/PreprocessingRecord.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/Support/FileSystem/UniqueID.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace tarvex {

namespace {

/// The gate: whether any of the messages may be issued in the current context.
bool mayIssue(std::initializer_list<unsigned> numbers) {
  LintContext &context = currentContext();
  return context.isOn(Flag::dbg_g) || canIssueAnyMessage(context, numbers.begin(), numbers.size());
}

bool isPredefinedName(llvm::StringRef name) {
  return name == "<built-in>" || name == "<-d option>" || name == "<command line option>";
}

/// Whether the directive stands in the front end's predefines or a macro option's buffer,
/// or has no presumed location.
bool isPredefined(const clang::SourceManager &sm, clang::SourceLocation loc) {
  const bool lineDirectives = currentContext().isOn(Flag::ln);
  // A file read from disk, whose lines no #line directive that counts renames, is presumed
  // to be the file its entry names: its name is read without working out the line and
  // column, as the presumed location would.
  if (loc.isValid()) {
    bool invalid = false;
    const clang::SrcMgr::SLocEntry &entry = sm.getSLocEntry(sm.getFileID(sm.getExpansionLoc(loc)), &invalid);
    if (!invalid && entry.isFile()) {
      const clang::SrcMgr::FileInfo &file = entry.getFile();
      const clang::SrcMgr::ContentCache &content = file.getContentCache();
      if (content.OrigEntry && content.getBufferIfLoaded() && !(lineDirectives && file.hasLineDirectives()))
        return isPredefinedName(content.OrigEntry->getName());
    }
  }
  clang::PresumedLoc p = sm.getPresumedLoc(loc, lineDirectives);
  return p.isInvalid() || isPredefinedName(p.getFilename());
}

std::string spellingOf(const clang::SourceManager &sm, const clang::Token &t) {
  bool invalid = false;
  const char *text = sm.getCharacterData(t.getLocation(), &invalid);
  return invalid ? std::string() : std::string(text, t.getLength());
}

/// Whether a numeric literal spells zero with automatic base and a suffix of L, U, l, u
/// only, or "I64".
bool spellsZero(llvm::StringRef spelling) {
  if (spelling.empty() || spelling[0] != '0')
    return false;
  std::string text = spelling.str();
  errno = 0;
  char *end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno == ERANGE || value != 0)
    return false;
  llvm::StringRef suffix(end);
  return suffix == "I64" || suffix.find_first_not_of("LUlu") == llvm::StringRef::npos;
}

struct MacroDefinition {
  LintASTAnalyzer &analyzer;
  const clang::MacroInfo &info;
  const clang::IdentifierInfo &name;
  clang::SourceLocation directive; // the location of the macro's name
};

void CheckUnparenthesizedMacroExpression(const MacroDefinition &m) {
  if (!mayIssue({773}))
    return;
  const clang::SourceManager &sm = *m.analyzer.sourceManager;
  if (isPredefined(sm, m.directive))
    return;
  clang::Preprocessor &pp = m.analyzer.compilerInstance->getPreprocessor();
  MacroScanResult scan = scanMacroBodyOperators(m.info.tokens(), [&](const clang::Token &t) {
    const clang::MacroInfo *mi = pp.getMacroInfo(t.getIdentifierInfo());
    return mi && mi->isFunctionLike();
  });
  if (!scan.expression)
    return;
  m.analyzer.diagAtLocation(m.directive, scan.prefixOnly ? diag::unparenthesized_unary_exp_macro
                                                         : diag::unparenthesized_exp_macro)
      << m.name.getName();
}

void CheckMultiStatementMacroWithoutDoWhile(const MacroDefinition &m) {
  if (!mayIssue({9502}))
    return;
  llvm::ArrayRef<clang::Token> tokens = m.info.tokens();
  if (tokens.empty() || llvm::none_of(tokens, [](const clang::Token &t) { return t.is(clang::tok::semi); }))
    return;
  size_t n = tokens.size();
  if (n >= 7 && tokens[0].is(clang::tok::kw_do) && tokens[1].is(clang::tok::l_brace) &&
      tokens[n - 5].is(clang::tok::r_brace) && tokens[n - 4].is(clang::tok::kw_while) &&
      tokens[n - 3].is(clang::tok::l_paren) && tokens[n - 1].is(clang::tok::r_paren)) {
    const clang::Token &x = tokens[n - 2];
    const clang::SourceManager &sm = *m.analyzer.sourceManager;
    if (x.is(clang::tok::kw_false) ||
        (x.is(clang::tok::identifier) && x.getIdentifierInfo()->getName() == "false") ||
        (x.is(clang::tok::numeric_constant) && spellsZero(spellingOf(sm, x))))
      return;
  }
  m.analyzer.diagAtLocation(m.directive, diag::multi_statement_macro_without_do_while) << m.name.getName();
}

void CheckSuspiciousMacroEquals(const MacroDefinition &m) {
  if (!mayIssue({723, 823}))
    return;
  llvm::ArrayRef<clang::Token> tokens = m.info.tokens();
  if (tokens.empty())
    return;
  if (tokens.front().is(clang::tok::equal))
    m.analyzer.diagAtLocation(tokens.front().getLocation(), diag::suspiciousmacroequals);
  if (tokens.back().is(clang::tok::semi))
    m.analyzer.diagAtLocation(tokens.back().getLocation(), diag::macro_ends_with_colon) << m.name.getName();
}

void CheckFunctionLikeMacro(const MacroDefinition &m) {
  if (!mayIssue({9026}) || isPredefined(*m.analyzer.sourceManager, m.directive) || !m.info.isFunctionLike())
    return;
  m.analyzer.diagAtLocation(m.directive, diag::function_like_macro) << m.name.getName();
}

void CheckSemanticsCopied(const MacroDefinition &m) {
  SemanticsRegistry &registry = currentLint().globalContext().semanticsRegistry;
  std::string name = m.name.getName().str();
  if (!registry.hasSemanticsNamed(name) || m.info.tokens().empty())
    return;
  std::string spelling = spellingOf(*m.analyzer.sourceManager, m.info.tokens().front());
  if (spelling.empty() || registry.hasSemanticsNamed(spelling))
    return;
  int32_t copy = currentContext().flag(Flag::cm);
  bool copies = copy >= 2;
  if (copy == 1) {
    size_t at = spelling.find(name);
    copies = at != std::string::npos &&
             llvm::StringRef(spelling).take_front(at).find_first_not_of('_') == llvm::StringRef::npos &&
             llvm::StringRef(spelling).drop_front(at + name.size()).find_first_not_of('_') == llvm::StringRef::npos;
  }
  if (!copies) {
    m.analyzer.diagAtLocation(m.directive, diag::semantics_lost) << name;
    return;
  }
  FunctionSemantics &source = registry.getOrCreateSemantics(name);
  FunctionSemantics &target = registry.getOrCreateSemantics(spelling);
  if (&source != &target)
    target = source;
  m.analyzer.diagAtLocation(m.directive, diag::semantics_copied) << name << spelling;
}

void CheckMacroNameCppKeyword(const MacroDefinition &m) {
  // The name is the preprocessor's own entry for its spelling.
  clang::Preprocessor &pp = m.analyzer.compilerInstance->getPreprocessor();
  if (!m.name.isKeyword(pp.getLangOpts()))
    return;
  m.analyzer.diagAtLocation(m.directive, pp.getLangOpts().CPlusPlus ? diag::macro_name_cpp_keyword
                                                                    : diag::macro_name_c_keyword)
      << m.name.getName();
}

/// Keeps on the thread's `Lint` the value a non-function-like definition of
/// PTHREAD_MUTEX_RECURSIVE or PTHREAD_MUTEX_RECURSIVE_NP gives: one numeric literal, or
/// "-" and one.
void recordRecursiveMutexMacro(const MacroDefinition &m) {
  llvm::StringRef name = m.name.getName();
  if ((name != "PTHREAD_MUTEX_RECURSIVE" && name != "PTHREAD_MUTEX_RECURSIVE_NP") || m.info.isFunctionLike())
    return;
  llvm::ArrayRef<clang::Token> tokens = m.info.tokens();
  std::string text;
  if (tokens.size() == 2 && tokens[0].is(clang::tok::minus) && tokens[1].is(clang::tok::numeric_constant))
    text = "-" + spellingOf(*m.analyzer.sourceManager, tokens[1]);
  else if (tokens.size() == 1 && tokens[0].is(clang::tok::numeric_constant))
    text = spellingOf(*m.analyzer.sourceManager, tokens[0]);
  else
    return;
  if (std::optional<int64_t> value = recursiveMutexTypeValue(text))
    currentLint().addRecursiveMutexTypeValue(*value);
}

// --- include files -----------------------------------------------------------------------

enum class GuardForm { None, Standard, Alternate };

/// The text with comments blanked out (newlines kept), so that directives can be found
/// line by line.
std::string withoutComments(llvm::StringRef text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n')
        ++i;
      if (i < text.size())
        out += '\n';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      end = end == llvm::StringRef::npos ? text.size() : end + 2;
      out += ' ';
      for (; i < end; ++i)
        if (text[i] == '\n')
          out += '\n';
      --i;
    } else if (c == '"' || c == '\'') {
      // A literal may hold what looks like a comment.
      out += c;
      for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
          out += text[i++];
        out += text[i];
      }
      if (i < text.size())
        out += text[i];
    } else {
      out += c;
    }
  }
  return out;
}

/// Whether the first directive of the text opens a conditional whose #endif is the
/// last thing in the file: a guard the front end does not take for one when its test is
/// compound (`#if !defined(A) || !defined(B)`) or its macro is defined after other
/// directives, yet the second inclusion is empty all the same.
bool conditionalWrapsFile(llvm::StringRef text) {
  std::string code = withoutComments(text);
  llvm::StringRef rest(code);
  int depth = 0;
  bool opened = false, closed = false;
  while (!rest.empty()) {
    auto [line, next] = rest.split('\n');
    rest = next;
    llvm::StringRef trimmed = line.trim();
    if (trimmed.empty())
      continue;
    if (closed)
      return false;
    if (!trimmed.consume_front("#")) {
      if (depth == 0)
        return false;
      continue;
    }
    trimmed = trimmed.ltrim(" \t");
    if (trimmed.starts_with("if")) {
      if (depth == 0 && opened)
        return false;
      // A guard tests that a macro is not defined yet.
      if (depth == 0 && !trimmed.starts_with("ifndef")) {
        llvm::StringRef test = trimmed.drop_front(2).ltrim(" \t(");
        if (!test.consume_front("!") || !test.ltrim(" \t(").starts_with("defined"))
          return false;
      }
      opened = true;
      ++depth;
    } else if (depth == 1 && (trimmed.starts_with("el"))) {
      // A guard has no other branch.
      return false;
    } else if (trimmed.starts_with("endif")) {
      if (--depth == 0)
        closed = true;
    } else if (depth == 0) {
      return false;
    }
  }
  return closed;
}

/// The include guard of a header: the standard form opens with #ifndef, the alternate
/// form with #if !defined(X).
GuardForm guardForm(clang::Preprocessor &pp, clang::FileEntryRef file, const clang::HeaderFileInfo &info) {
  bool controlled = const_cast<clang::HeaderFileInfo &>(info).getControllingMacro(pp.getExternalSource());
  clang::SourceManager &sm = pp.getSourceManager();
  std::optional<llvm::MemoryBufferRef> buffer = sm.getMemoryBufferForFileOrNone(file);
  if (!buffer)
    return controlled ? GuardForm::Standard : GuardForm::None;
  if (!controlled && !conditionalWrapsFile(buffer->getBuffer()))
    return GuardForm::None;
  // The first directive, after white space and comments.
  llvm::StringRef text = buffer->getBuffer();
  while (!text.empty()) {
    text = text.ltrim();
    if (text.consume_front("//")) {
      text = text.drop_until([](char c) { return c == '\n'; });
    } else if (text.consume_front("/*")) {
      size_t end = text.find("*/");
      text = end == llvm::StringRef::npos ? llvm::StringRef() : text.drop_front(end + 2);
    } else {
      break;
    }
  }
  if (!text.consume_front("#"))
    return GuardForm::Standard;
  text = text.ltrim(" \t");
  if (text.starts_with("ifndef"))
    return GuardForm::Standard;
  return text.starts_with("if") ? GuardForm::Alternate : GuardForm::Standard;
}

/// One inclusion as the checks read it, from the unit's own log or from a precompiled
/// header's record.
struct Inclusion {
  clang::SourceLocation hash;
  clang::OptionalFileEntryRef file;
  llvm::StringRef fileName;
};

/// The files the unit's directives included so far, each with the form of its include
/// guard once it has been worked out (the header's text and what the front end found of it
/// are final when the directives are checked, after the parse).
using IncludedFiles = llvm::DenseMap<llvm::sys::fs::UniqueID, std::optional<GuardForm>>;

void CheckIncludeGuard(LintASTAnalyzer &analyzer, const Inclusion &directive, bool repeated,
                       std::optional<GuardForm> &form) {
  if (!mayIssue({451, 967}))
    return;
  clang::OptionalFileEntryRef file = directive.file;
  if (!file)
    return;
  clang::Preprocessor &pp = analyzer.compilerInstance->getPreprocessor();
  const clang::HeaderFileInfo *info = pp.getHeaderSearchInfo().getExistingFileInfo(*file);
  if (!info)
    return;
  if (!form)
    form = guardForm(pp, *file, *info);
  const GuardForm guard = *form;
  if (guard == GuardForm::Standard)
    return;
  clang::SourceLocation at = directive.hash;
  std::string name = directive.fileName.str();
  if (repeated) {
    if (info->isImport || info->isPragmaOnce || guard == GuardForm::Alternate)
      return;
    analyzer.diagAtLocation(at, diag::multiple_inclusion_sans_guard) << name;
    return;
  }
  if (!info->isPragmaOnce && guard != GuardForm::Alternate && info->isImport)
    return;
  clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation top = sm.translateFileLineCol(*file, 1, 1);
  if (info->isPragmaOnce)
    analyzer.diagAtLocation(top, diag::header_without_include_guard_extra) << name << "#pragma once";
  else if (guard == GuardForm::Alternate)
    analyzer.diagAtLocation(top, diag::header_without_include_guard_extra) << name << "alternate include guard";
  else
    analyzer.diagAtLocation(top, diag::header_without_include_guard) << name;
  analyzer.diagAtLocation(at, diag::note_included_here) << name;
}

void CheckRepeatedIncludeFile(LintASTAnalyzer &analyzer, const Inclusion &directive, IncludedFiles &includedFiles) {
  clang::OptionalFileEntryRef file = directive.file;
  if (!file)
    return;
  auto [included, first] = includedFiles.try_emplace(file->getUniqueID());
  if (!first)
    analyzer.diagAtLocation(directive.hash, diag::repeated_include_file) << directive.fileName.str();
  CheckIncludeGuard(analyzer, directive, !first, included->second);
}

} // namespace

void checkMacroDefinitionDirective(LintASTAnalyzer &analyzer, const clang::IdentifierInfo &name,
                                   const clang::MacroInfo &macro, bool reporting) {
  MacroDefinition m{analyzer, macro, name, macro.getDefinitionLoc()};
  if (reporting) {
    CheckUnparenthesizedMacroExpression(m);
    CheckMultiStatementMacroWithoutDoWhile(m);
    CheckSuspiciousMacroEquals(m);
    CheckFunctionLikeMacro(m);
  }
  CheckSemanticsCopied(m);
  if (reporting)
    CheckMacroNameCppKeyword(m);
  recordRecursiveMutexMacro(m);
}

std::optional<int64_t> recursiveMutexTypeValue(llvm::StringRef text) {
  std::string digits = text.str();
  if (digits.empty() || digits == "-")
    return std::nullopt;
  errno = 0;
  char *end = nullptr;
  long long value = std::strtoll(digits.c_str(), &end, 0);
  if (errno == ERANGE || end == digits.c_str())
    return std::nullopt;
  llvm::StringRef suffix(end);
  if (suffix != "I64" && suffix.find_first_not_of("LUlu") != llvm::StringRef::npos)
    return std::nullopt;
  return static_cast<int64_t>(value);
}

void checkIncludeDirectives(LintASTAnalyzer &analyzer) {
  const clang::SourceManager &sm = *analyzer.sourceManager;
  IncludedFiles includedFiles;
  bool selected = false;
  auto check = [&](const Inclusion &inclusion) {
    // Headers that options force in are the configuration's, not the code's.
    if (isPredefined(sm, inclusion.hash))
      return;
    selectContextOfLocation(inclusion.hash, sm);
    selected = true;
    CheckRepeatedIncludeFile(analyzer, inclusion, includedFiles);
  };
  // The directives a precompiled header was read with come first: its includes count as
  // the module's own. The front end keeps them in its record of the header; the unit's
  // own come from the directive log.
  if (clang::PreprocessingRecord *record = analyzer.compilerInstance->getPreprocessor().getPreprocessingRecord())
    for (auto it = record->begin(), end = record->local_begin(); it != end; ++it)
      if (const auto *inclusion = llvm::dyn_cast_or_null<clang::InclusionDirective>(*it))
        check({inclusion->getSourceRange().getBegin(), inclusion->getFile(), inclusion->getFileName()});
  for (const InclusionEntry &inclusion : directiveLog().inclusions)
    check({inclusion.hash, inclusion.file, inclusion.fileName});
  if (selected)
    selectContextOfLocation(sm.getLocForStartOfFile(sm.getMainFileID()), sm);
}

} // namespace tarvex
