// The syntax tree against the directives the preprocessor read: #define and #undef inside
// a function (9158, 9159, 9167), declarations named like a macro defined before or after
// them (9095, 9096), a #define of a name still in scope (652), and directives inside the
// argument list of a call (9501).
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/QuietUnits.h"
#include "core/FileSpans.h"
#include "diag/catalogue/Catalogue.h"
#include "pp/DirectiveLog.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

#include <algorithm>
#include <map>

namespace tarvex {

namespace {

/// Whether `a` comes before `b` in the translation unit. Two file locations in one file
/// compare by their offsets there, as the source manager compares them; their files are
/// found through the unit's file spans, since the searches of the log go back and forth
/// between a call or declaration and directives of other files, where the manager's own
/// one-entry cache misses at nearly every question.
struct UnitOrder {
  const clang::SourceManager &sm;
  FileSpans &files;
  bool operator()(clang::SourceLocation a, clang::SourceLocation b) const {
    if (a.isFileID() && b.isFileID() && a.isValid() && b.isValid()) {
      const auto [fileA, offsetA] = files.decompose(sm, a);
      const auto [fileB, offsetB] = files.decompose(sm, b);
      if (fileA == fileB && fileA.isValid())
        return offsetA < offsetB;
    }
    return sm.isBeforeInTranslationUnit(a, b);
  }
};

/// The #define events of `name` (indices into the log) not before `from`.
llvm::ArrayRef<unsigned> definitionsFrom(DirectiveLog &log, UnitOrder before, llvm::StringRef name,
                                         clang::SourceLocation from) {
  llvm::ArrayRef<unsigned> all = log.definitionsNamed(name);
  auto at = std::lower_bound(all.begin(), all.end(), from,
                             [&](unsigned i, clang::SourceLocation l) { return before(log.macroEvents[i].location, l); });
  return all.drop_front(size_t(at - all.begin()));
}

/// "function", "cXXMethod", ...: the front end's class name with a lower-case initial.
std::string declarationKindText(const clang::Decl *d) {
  std::string text = d->getDeclKindName();
  if (!text.empty())
    text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

const clang::NamedDecl *macroNamedDeclaration(const clang::Decl *d, DirectiveLog &log) {
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(d);
  // An identifier the unit never defined as a macro is not looked for in the log: the
  // preprocessor marks an identifier when it defines it, before the log hears of the
  // definition, and the mark stays through an #undef.
  const clang::IdentifierInfo *identifier = named ? named->getIdentifier() : nullptr;
  if (!identifier || !identifier->hadMacroDefinition() || named->getName().empty() ||
      !log.definedNames.contains(named->getName()))
    return nullptr;
  return named;
}

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

/// The directives that no preprocessor hook reports (#error, #warning, #line, the line
/// form `# 12` and the null directive `#`), found by reading the line starts of the text
/// from `begin` to `end` outside skipped blocks.
void findUnhookedDirectives(const clang::SourceManager &sm, const DirectiveLog &log, clang::SourceLocation begin,
                            clang::SourceLocation end, std::vector<clang::SourceLocation> &found) {
  if (!begin.isFileID() || !end.isFileID())
    return;
  auto [file, from] = sm.getDecomposedLoc(begin);
  auto [endFile, to] = sm.getDecomposedLoc(end);
  if (file != endFile || from >= to)
    return;
  bool invalid = false;
  llvm::StringRef text = sm.getBufferData(file, &invalid);
  if (invalid || to > text.size())
    return;
  for (size_t i = text.find('\n', from); i != llvm::StringRef::npos && i < to; i = text.find('\n', i + 1)) {
    size_t p = i + 1;
    while (p < to && isBlankChar(text[p]))
      ++p;
    if (p >= to || text[p] != '#')
      continue;
    size_t hash = p++;
    while (p < text.size() && isBlankChar(text[p]))
      ++p;
    size_t wordEnd = p;
    while (wordEnd < text.size() && (std::isalnum(static_cast<unsigned char>(text[wordEnd])) || text[wordEnd] == '_'))
      ++wordEnd;
    llvm::StringRef word = text.slice(p, wordEnd);
    bool unhooked = word == "error" || word == "warning" || word == "line" ||
                    (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) ||
                    (word.empty() && (p >= text.size() || text[p] == '\n' || text[p] == '\r'));
    // At the directive's word, as the hooks report the others; at the '#' of a null one.
    clang::SourceLocation at = begin.getLocWithOffset(int((word.empty() ? hash : p) - from));
    if (unhooked && !log.isInSkippedRange(sm, at))
      found.push_back(at);
  }
}

} // namespace

namespace {
/// Whether the unit being walked can issue none of the block-scope messages anywhere: the
/// directives they would be given at need not be looked up then.
thread_local constinit bool blockScopeDirectivesSilent = false;
} // namespace

void NoteBlockScopeDirectiveSilence(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  blockScopeDirectivesSilent = messagesShowNothingInUnit(*analyzer.sourceManager, {9158, 9159, 9167});
}

void CheckDefineAtBlockScope(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->isImplicit() || blockScopeDirectivesSilent)
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceRange range = f->getSourceRange();
  if (range.getBegin().isInvalid() || range.getEnd().isInvalid() || range.getBegin() == range.getEnd())
    return;
  // A range that does not run forwards holds no event: the bounds cross.
  DirectiveLog &log = directiveLog();
  const size_t end = log.eventBound(sm, range.getEnd(), true);
  size_t i = log.eventBound(sm, range.getBegin(), false);
  if (i >= end)
    return;
  std::string kind = declarationKindText(f);
  std::map<std::string, clang::SourceLocation> open; // by name
  for (; i < end; ++i) {
    MacroEvent &event = log.macroEvents[i];
    if (event.processed)
      continue;
    event.processed = true;
    if (event.isDefinition) {
      open[event.name] = event.location;
      analyzer.diagAtLocation(event.location, diag::define_at_block_scope) << kind << f << event.name;
    } else {
      open.erase(event.name);
      analyzer.diagAtLocation(event.location, diag::undef_at_block_scope) << kind << f << event.name;
    }
  }
  for (const auto &[name, location] : open)
    analyzer.diagAtLocation(location, diag::define_not_undefined_block_scope) << name << kind << f;
}

void CheckIdentifierSameAsMacroName(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  DirectiveLog &log = directiveLog();
  const clang::NamedDecl *named = macroNamedDeclaration(d, log);
  clang::SourceLocation here = named ? named->getLocation() : clang::SourceLocation();
  if (!named || here.isInvalid())
    return;
  UnitOrder before{*analyzer.sourceManager, analyzer.fileSpans};
  llvm::ArrayRef<unsigned> all = log.definitionsNamed(named->getName());
  auto report = [&](unsigned index, unsigned diagID) {
    const MacroEvent &event = log.macroEvents[index];
    analyzer.diag(here, named, diagID) << named;
    analyzer.diagAtLocation(event.location, diag::note_macro_defined_here) << event.name;
  };
  if (!all.empty() && !before(here, log.macroEvents[all.front()].location))
    report(all.front(), diag::identifier_with_same_macro_name_before);
  llvm::ArrayRef<unsigned> later = definitionsFrom(log, before, named->getName(), here);
  if (!later.empty())
    report(later.front(), diag::identifier_with_same_macro_name_after);
}

void CheckDefineSymbolInScope(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  DirectiveLog &log = directiveLog();
  const clang::NamedDecl *named = macroNamedDeclaration(d, log);
  if (!named)
    return;
  UnitOrder before{*analyzer.sourceManager, analyzer.fileSpans};
  clang::SourceLocation declEnd = named->getSourceRange().getEnd();
  clang::SourceLocation scopeEnd = enclosingBodyEndLocation(analyzer);
  if (declEnd.isInvalid() || scopeEnd.isInvalid() || declEnd == scopeEnd || !before(declEnd, scopeEnd))
    return;
  for (unsigned index : definitionsFrom(log, before, named->getName(), declEnd)) {
    const MacroEvent &event = log.macroEvents[index];
    if (before(scopeEnd, event.location))
      break;
    analyzer.diagAtLocation(event.location, diag::define_symbol_in_scope) << event.name << named;
    analyzer.diagAtLocation(named->getLocation(), diag::note_declared_at);
  }
}

void CheckPpDirectiveInFunctionCall(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *function = directCalleeOf(call);
  if (!function || !call->getCallee() || llvm::isa<clang::ParenExpr>(call->getCallee()->IgnoreImpCasts()))
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  UnitOrder before{sm, analyzer.fileSpans};
  clang::SourceLocation begin = call->getBeginLoc();
  clang::SourceLocation end = call->getRParenLoc();
  if (begin.isInvalid() || end.isInvalid() || begin == end || !before(begin, end))
    return;
  DirectiveLog &log = directiveLog();
  std::vector<clang::SourceLocation> found;
  // The log's directives stand on the directive lines of files (a #pragma written as
  // _Pragma is not logged), where no macro of the code is expanded: the source manager
  // orders a location of a macro expansion against them as the place of the expansion in
  // its file, which is then compared with them by offset.
  const clang::SourceLocation from = sm.getExpansionLoc(begin), to = sm.getExpansionLoc(end);
  auto at = std::lower_bound(log.directives.begin(), log.directives.end(), from,
                             [&](const DirectiveEntry &e, clang::SourceLocation l) { return before(e.location, l); });
  for (; at != log.directives.end() && !before(to, at->location); ++at)
    found.push_back(at->location);
  findUnhookedDirectives(sm, log, begin, end, found);
  std::sort(found.begin(), found.end(), before);
  for (clang::SourceLocation location : found)
    analyzer.diagAtLocation(location, diag::pp_directive_in_function_call) << function;
}

} // namespace tarvex
