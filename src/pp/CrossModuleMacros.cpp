#include "pp/CrossModuleMacros.h"

#include "core/UniversalLocation.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/StringMap.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

namespace {

struct TokenCopy {
  clang::tok::TokenKind kind;
  bool startOfLine, leadingSpace;
  bool hasIdentifier;
  int parameter; // the parameter it names, -1 for none
  std::string text;
};

struct DefinitionCopy {
  unsigned long long unit = 0;
  unsigned parameters = 0;
  bool functionLike = false, c99Varargs = false, gnuVarargs = false;
  std::vector<TokenCopy> tokens;
  std::string file;
  unsigned line = 0;
};

/// The distinct definitions of one name that the unit which defined it last has made.
struct UnitDefinitions {
  unsigned long long unit = 0;
  std::vector<DefinitionCopy> definitions;
};

std::mutex tableMutex;
llvm::StringMap<UnitDefinitions> &table() {
  static llvm::StringMap<UnitDefinitions> definitions;
  return definitions;
}

/// Enough to hold the variants a header gives one name under its conditions.
constexpr size_t kDefinitionsPerUnit = 16;

DefinitionCopy copyDefinition(clang::Preprocessor &pp, const clang::MacroInfo &mi, clang::SourceLocation at,
                              unsigned long long unit) {
  DefinitionCopy d;
  d.unit = unit;
  d.parameters = mi.getNumParams();
  d.functionLike = mi.isFunctionLike();
  d.c99Varargs = mi.isC99Varargs();
  d.gnuVarargs = mi.isGNUVarargs();
  for (const clang::Token &t : mi.tokens()) {
    TokenCopy c{t.getKind(), t.isAtStartOfLine(), t.hasLeadingSpace(), false, -1, std::string()};
    if (const clang::IdentifierInfo *ii = t.getIdentifierInfo()) {
      c.hasIdentifier = true;
      c.parameter = mi.getParameterNum(ii);
      c.text = ii->getName().str();
    } else {
      c.text = pp.getSpelling(t);
    }
    d.tokens.push_back(std::move(c));
  }
  clang::PresumedLoc p = pp.getSourceManager().getPresumedLoc(at);
  if (p.isValid()) {
    d.file = p.getFilename();
    d.line = p.getLine();
  }
  return d;
}

bool sameDefinition(const DefinitionCopy &a, const DefinitionCopy &b) {
  if (a.tokens.size() != b.tokens.size() || a.parameters != b.parameters || a.functionLike != b.functionLike ||
      a.c99Varargs != b.c99Varargs || a.gnuVarargs != b.gnuVarargs)
    return false;
  for (size_t i = 0; i < a.tokens.size(); ++i) {
    const TokenCopy &x = a.tokens[i], &y = b.tokens[i];
    if (x.kind != y.kind)
      return false;
    if (i > 0 && (x.startOfLine != y.startOfLine || x.leadingSpace != y.leadingSpace))
      return false;
    if (x.hasIdentifier || y.hasIdentifier) {
      if (x.text != y.text && !(x.parameter >= 0 && x.parameter == y.parameter))
        return false;
    } else if (x.text != y.text) {
      return false;
    }
  }
  return true;
}

/// The start of `line` of the file named `name`, entered into this unit's source manager.
clang::SourceLocation locationInThisUnit(clang::SourceManager &sm, const std::string &name, unsigned line) {
  if (name.empty() || line == 0)
    return clang::SourceLocation();
  llvm::Expected<clang::FileEntryRef> file = sm.getFileManager().getFileRef(name);
  if (!file) {
    llvm::consumeError(file.takeError());
    return clang::SourceLocation();
  }
  clang::FileID fid = sm.translateFile(*file);
  if (fid.isInvalid())
    fid = sm.createFileID(*file, clang::SourceLocation(), clang::SrcMgr::C_User);
  return fid.isValid() ? sm.translateLineCol(fid, line, 1) : clang::SourceLocation();
}

} // namespace

void compareCrossModuleMacro(clang::Preprocessor &pp, const clang::MacroInfo &mi, llvm::StringRef name,
                             clang::SourceLocation at, unsigned long long unit) {
  DefinitionCopy mine = copyDefinition(pp, mi, at, unit);
  // A definition is compared with every definition that the other unit made of the name,
  // not only its last one: a module that reads the same header as another, one which
  // redefines a name in steps, defines nothing differently.
  std::optional<DefinitionCopy> other;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    UnitDefinitions &entry = table()[name];
    auto same = [&](const DefinitionCopy &d) { return sameDefinition(mine, d); };
    if (entry.unit == unit) {
      if (entry.definitions.size() < kDefinitionsPerUnit && std::none_of(entry.definitions.begin(), entry.definitions.end(), same))
        entry.definitions.push_back(std::move(mine));
    } else if (entry.definitions.empty() || std::any_of(entry.definitions.begin(), entry.definitions.end(), same)) {
      entry.unit = unit;
      entry.definitions.assign(1, std::move(mine));
    } else {
      other = entry.definitions.back(); // the entry stays: later modules are compared with it
    }
  }
  if (!other)
    return;
  clang::SourceManager &sm = pp.getSourceManager();
  UniversalLocation(at, &sm).report(diag::macro_inconsistency) << name;
  clang::SourceLocation previous = locationInThisUnit(sm, other->file, other->line);
  if (previous.isValid())
    UniversalLocation(previous, &sm).report(diag::note_previous_definition);
}

} // namespace tarvex
