/*
 * Keeps two lists of pattern records, one that suppresses and one that enables messages, and
 * counts how often the parameters of one message match the records of a list. A record is added to
 * its list and to that list's history together, so that replay can later rebuild both lists as
 * they stood at given history lengths. Counting takes the list from its caller, skips records that
 * do not name the message number, and compares the rest according to their kind with the strings,
 * symbols, types, location or text collected for the message.
 */
#include "diag/ParameterSuppressions.h"

#include "diag/MessageParameters.h"
#include "diag/WildcardMatch.h"
#include "core/FileNames.h"
#include "core/InternalError.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/SourceManager.h"

// Must precede the include: the header maps its generic names, such as pcre2_compile, to the
// functions of this width. With 8, patterns and texts are read as bytes, which the casts from char
// rely on.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tarvex {

// The table is indexed by the enumerator's value, so its order must follow the enumeration.
// Several kinds share one word: indexes 2 and 8 to 11 all give "emacro". A value outside the table
// gives an empty word.
const char *parameterPatternKindWord(ParameterPatternKind kind) {
  static const char *const words[] = {"estring", "esym",   "emacro", "ecall",  "efunc",
                                      "efile",   "etype",  "egrep",  "emacro", "emacro",
                                      "emacro",  "emacro", "elibcall", "equery"};
  int k = int(kind);
  return k >= 0 && k < int(std::size(words)) ? words[k] : "";
}

bool ParameterPatterns::add(ParameterSuppression record, bool plus, const MessageNumberSet &frozen) {
  if (!plus)
    record.numbers.eraseAll(frozen);
  // The characters the wildcard match gives a meaning: '*', '?', the escape '`' and the
  // optional group's brackets.
  record.literalPattern = record.pattern.find_first_of("*?`[]") == std::string::npos;
  // Duplicates are sought after the frozen numbers are gone: with 900 frozen, a suppression for 40
  // and 900 equals an earlier one for 40 with the same kind and pattern. A duplicate returns false
  // and leaves the history unchanged.
  std::vector<ParameterSuppression> &list = plus ? enable_ : suppress_;
  for (const ParameterSuppression &r : list)
    if (r.kind == record.kind && r.pattern == record.pattern && r.numbers == record.numbers)
      return false;
  (plus ? enablePatternHistory : suppressionPatternHistory).append(record);
  (plus ? enableNumbers_ : suppressNumbers_).insertAll(record.numbers);
  // One bit for each kind, shared by both lists.
  kinds_ |= 1u << unsigned(record.kind);
  list.push_back(std::move(record));
  // The lists no longer match the lengths last replayed. Without this reset, a replay to those
  // same lengths would return early and keep the new record.
  replayedSuppress_ = replayedEnable_ = std::string::npos;
  return true;
}

void ParameterPatterns::replay(size_t suppressLength, size_t enableLength) {
  if (suppressLength == replayedSuppress_ && enableLength == replayedEnable_)
    return;
  // Both lists are rebuilt even if only one length changed, because the shared kind bits cannot be
  // cleared for one list alone.
  suppress_.clear();
  enable_.clear();
  suppressNumbers_.clear();
  enableNumbers_.clear();
  kinds_ = 0;
  suppressionPatternHistory.forEachApplied(suppressLength, [&](const ParameterSuppression &r) {
    suppress_.push_back(r);
    suppressNumbers_.insertAll(r.numbers);
    kinds_ |= 1u << unsigned(r.kind);
  });
  enablePatternHistory.forEachApplied(enableLength, [&](const ParameterSuppression &r) {
    enable_.push_back(r);
    enableNumbers_.insertAll(r.numbers);
    kinds_ |= 1u << unsigned(r.kind);
  });
  replayedSuppress_ = suppressLength;
  replayedEnable_ = enableLength;
}

void ParameterPatterns::appendEnvironmentRecord(HistoryRecordType type, const std::string &name) {
  enablePatternHistory.appendEnvironmentRecord(type, name);
  suppressionPatternHistory.appendEnvironmentRecord(type, name);
}

namespace {

bool matches(const std::string &text, const std::string &pattern, bool pathMode = false, bool fold = false) {
  return wildcardMatch(text.c_str(), pattern.c_str(), true, pathMode, fold) == WildcardMatch;
}

// Searches anywhere in the text, so "b+" is found in "abbc". A pattern that does not compile finds
// nothing, and a negative result, whether no match or a matching error, counts as not found.
bool regexFindsIn(const std::string &pattern, const std::string &text) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code *re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), 0,
                                 &error, &offset, nullptr);
  if (!re)
    return false;
  pcre2_match_data *md = pcre2_match_data_create_from_pattern(re, nullptr);
  int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(text.c_str()), text.size(), 0, 0, md, nullptr);
  pcre2_match_data_free(md);
  pcre2_code_free(re);
  return rc >= 0;
}

int countFile(const ParameterSuppression &r, const MessageParameters &params, const ParameterMatchEnvironment &env) {
  if (params.location.isEmpty() || !params.location.isValid())
    return 0;
  const clang::SourceManager &sm = params.location.sourceManager();
  clang::PresumedLoc presumed = sm.getPresumedLoc(params.location.location(), env.honorLineDirectives);
  if (presumed.isInvalid())
    return 0;
  std::string name = presumed.getFilename();
  std::string pattern = r.pattern;
  // A name such as "<built-in>" is compared as it stands, and a leading '+' or '-' then remains
  // part of the pattern. For other names that sign selects the form of the name compared and is
  // removed first.
  if (!name.empty() && name[0] != '<') {
    // A location inside a macro expansion is first mapped to a place in a file, since an expansion
    // has no file entry.
    clang::FileID fid = sm.getFileID(sm.getFileLoc(params.location.location()));
    if (auto entry = sm.getFileEntryRefForID(fid))
      name = displayFileName(*entry);
    if (!pattern.empty() && pattern[0] == '+') {
      pattern.erase(0, 1);
      name = normalizePath(name);
    } else if (!pattern.empty() && pattern[0] == '-') {
      pattern.erase(0, 1);
      name = pathFileName(name);
    }
  }
  return matches(name, pattern, true, env.foldFileNameCase) ? 1 : 0;
}

/// The qualified names of a message's symbols, found when the first esym record is matched
/// and kept for the records after it.
class SymbolNames {
public:
  explicit SymbolNames(const MessageParameters &params) : params_(params) {}
  const llvm::SmallVectorImpl<llvm::StringRef> &get() {
    if (!found_) {
      // A short string keeps its characters inside the object, so a reallocation would leave the
      // references already taken dangling.
      printed_.reserve(params_.symbols.size());
      for (const clang::NamedDecl *d : params_.symbols) {
        TRVX_CHECK(d != nullptr);
        names_.push_back(qualifiedName(d));
      }
      // A flag of its own, since a message without symbols leaves the list empty even after the
      // search.
      found_ = true;
    }
    return names_;
  }

private:
  /// A function or variable named in the translation unit itself (every one in C) prints
  /// as its identifier: that is read without printing. Every other declaration is printed.
  llvm::StringRef qualifiedName(const clang::NamedDecl *d) {
    if (llvm::isa<clang::FunctionDecl>(d) || (llvm::isa<clang::VarDecl>(d) && !llvm::isa<clang::DecompositionDecl>(d)))
      if (const clang::IdentifierInfo *identifier = d->getIdentifier()) {
        const clang::DeclContext *context = d->getDeclContext();
        // Linkage specifications and export blocks add nothing to a qualified name, so a function
        // in a top-level extern "C" block still takes the short way.
        while (llvm::isa<clang::LinkageSpecDecl, clang::ExportDecl>(context))
          context = context->getParent();
        if (llvm::isa<clang::TranslationUnitDecl>(context))
          return identifier->getName();
      }
    printed_.push_back(d->getQualifiedNameAsString());
    return printed_.back();
  }

  const MessageParameters &params_;
  llvm::SmallVector<llvm::StringRef, 2> names_;
  /// The printed names the StringRefs above point into: room for every symbol is made first.
  llvm::SmallVector<std::string, 2> printed_;
  bool found_ = false;
};

// Returns a number of matches, not a yes or no: the pattern "a*" against the strings "ab" and "ac"
// counts 2.
int countRecord(unsigned number, const ParameterSuppression &r, const MessageParameters &params,
                const ParameterMatchEnvironment &env, SymbolNames &symbolNames) {
  int count = 0;
  switch (r.kind) {
  case ParameterPatternKind::String:
    for (const std::string &s : params.strings)
      count += matches(s, r.pattern);
    break;
  case ParameterPatternKind::Symbol:
    for (llvm::StringRef name : symbolNames.get())
      count += r.literalPattern ? name == r.pattern : matches(name.str(), r.pattern);
    if (env.stringsAsSymbols)
      for (const std::string &s : params.strings)
        count += matches(s, r.pattern);
    break;
  case ParameterPatternKind::File:
    count += countFile(r, params, env);
    break;
  case ParameterPatternKind::Type: {
    // Tries the canonical spelling and the written one, yet counts a type once. With "typedef int
    // Id", a type written Id matches both "int" and "Id", and "*" still adds 1.
    auto matchType = [&](clang::QualType t) {
      TRVX_CHECK(!t.isNull());
      return matches(t.getCanonicalType().getAsString(), r.pattern) || matches(t.getAsString(), r.pattern);
    };
    for (clang::QualType t : params.types)
      count += matchType(t);
    // The declared type of a symbol counts as well, in addition to the message's own type
    // parameters; symbols that are not values, such as classes, have none to compare.
    for (const clang::NamedDecl *d : params.symbols)
      if (const auto *vd = llvm::dyn_cast<clang::ValueDecl>(d))
        count += matchType(vd->getType());
    break;
  }
  case ParameterPatternKind::Grep:
    // Adds at most 1, however often the expression occurs in the text.
    count += regexFindsIn(r.pattern, params.text);
    break;
  case ParameterPatternKind::Call:
  case ParameterPatternKind::LibraryCall:
    // Matched against the value-tracking call stack, which is empty outside a walk.
    break;
  case ParameterPatternKind::Query:
    count += r.query && r.query->matches(number, params) ? 1 : 0;
    break;
  default:
    // emacro and efunc are matched per macro level and against the current function; the
    // macro-expansion kinds become special suppressions.
    break;
  }
  return count;
}

} // namespace

int countParameterSuppressions(unsigned number, const std::vector<ParameterSuppression> &list,
                               const MessageParameters &params, const ParameterMatchEnvironment &env) {
  int count = 0;
  // Shared by all records of this call, so the symbol names are worked out at most once, and not
  // at all when no symbol record names this number.
  SymbolNames symbolNames(params);
  for (const ParameterSuppression &r : list)
    if (r.numbers.contains(number))
      count += countRecord(number, r, params, env, symbolNames);
  return count;
}

} // namespace tarvex
