// Location and string builtins: where a node is, how a location classifies (library
// region, main file, macro expansion), its buffer, spelling line and column; prefix and
// suffix tests, length and case mapping of strings, and the current date and time.
#include "queries/builtins/BuiltinFrame.h"

#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/Basic/SourceManager.h"

#include <cctype>
#include <ctime>

namespace tarvex {

namespace {

/// The format with every conversion that C99 does not define turned into literal text.
std::string portableTimeFormat(const std::string &format) {
  static const std::string kConversions = "%ABCDFGHIMRSTUVWXYZabcdeghjmnprtuwxyz";
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    std::string modifier;
    size_t at = i + 1;
    if (at < format.size() && (format[at] == '#' || format[at] == 'E' || format[at] == 'O'))
      modifier = format[at++];
    if (at < format.size() && kConversions.find(format[at]) != std::string::npos) {
      out += "%" + modifier + format[at];
    } else {
      out += "%%" + modifier;
      if (at < format.size())
        out += format[at];
    }
    i = at < format.size() ? at : format.size();
  }
  return out;
}

QueryValue formatCurrentTime(const std::string &format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local))
    return emptyResult();
  // The added blank makes every fitting result non-empty, so 0 means "too long".
  const std::string rewritten = portableTimeFormat(format) + " ";
  char buffer[256];
  size_t n = std::strftime(buffer, sizeof buffer, rewritten.c_str(), &local);
  if (n == 0)
    return emptyResult();
  return QueryValue::ofString(std::string(buffer, n - 1));
}

/// Whether the option region in force at `location` is library code; none before the
/// first region of its source manager.
QueryValue libraryRegionOf(clang::SourceLocation location, clang::ASTContext &ast) {
  UniversalLocation at(location, &ast.getSourceManager());
  const LintContext *region = currentLint().contextManager().findContextForLocation(at);
  if (!region)
    return emptyResult();
  return QueryValue::ofBoolean(region->isLibraryRegion());
}

QueryValue mapBytes(const std::string &text, int (*mapping)(int)) {
  std::string out = text;
  for (char &c : out)
    c = char(mapping(static_cast<unsigned char>(c)));
  return QueryValue::ofString(std::move(out));
}

} // namespace

QueryValue evaluateLocationBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  switch (id) {
  case B::ASTNode_getLocation: {
    if (arguments.empty() || !arguments[0].hasPayload || arguments[0].kind() != QueryValueKind::ASTNode)
      return emptyResult();
    if (const clang::Decl *decl = arguments[0].decl())
      return QueryValue::ofLocation(decl->getLocation());
    if (const clang::Stmt *stmt = arguments[0].stmt())
      return QueryValue::ofLocation(stmt->getBeginLoc());
    return emptyResult();
  }
  case B::Location_isMacroLocation: return QueryValue::ofBoolean(locationArgument(arguments, 0).isMacroID());
  case B::String_startsWith:
    return QueryValue::ofBoolean(llvm::StringRef(stringArgument(arguments, 0)).starts_with(stringArgument(arguments, 1)));
  case B::String_endsWith:
    return QueryValue::ofBoolean(llvm::StringRef(stringArgument(arguments, 0)).ends_with(stringArgument(arguments, 1)));
  case B::String_length: return countResult(stringArgument(arguments, 0).size());
  case B::String_lowerCase: return mapBytes(stringArgument(arguments, 0), ::tolower);
  case B::String_upperCase: return mapBytes(stringArgument(arguments, 0), ::toupper);
  case B::String_strftime: return formatCurrentTime(stringArgument(arguments, 0));
  default: break;
  }
  // The rest read a location through the unit's source manager.
  const clang::SourceLocation location = locationArgument(arguments, 0);
  if (location.isInvalid() || !context.astContext)
    return emptyResult();
  const clang::SourceManager &sm = context.astContext->getSourceManager();
  switch (id) {
  case B::Location_isLibraryRegion: return libraryRegionOf(location, *context.astContext);
  case B::Location_isMainFile: return QueryValue::ofBoolean(sm.getFileID(location) == sm.getMainFileID());
  case B::Location_getBufferName: return QueryValue::ofString(sm.getBufferName(location).str());
  case B::Location_getSpellingColumnNumber: return countResult(sm.getSpellingColumnNumber(location));
  case B::Location_getSpellingLineNumber: return countResult(sm.getSpellingLineNumber(location));
  default: return emptyResult();
  }
}

} // namespace tarvex
