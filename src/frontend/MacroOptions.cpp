#include "frontend/MacroOptions.h"

#include "core/InternalError.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/Support/MemoryBuffer.h"

namespace tarvex {

void parseMacroDefinition(LintMacroDefinition &out, const std::string &text, int kind) {
  out = LintMacroDefinition();
  size_t eq = text.find('=');
  if (eq != std::string::npos) {
    out.name = text.substr(0, eq);
    out.value = text.substr(eq + 1);
  } else {
    out.name = text;
    out.value = text.find('(') == std::string::npos ? "1" : "";
  }
  out.kind = kind;
}

std::vector<LintMacroDefinition> LintMacroDefinitionStore::definitionsInForce(size_t length) const {
  std::vector<LintMacroDefinition> out;
  definitionHistory.forEachApplied(length, [&](const LintMacroDefinition &d) { out.push_back(d); });
  return out;
}

int macroDefinitionKind(const std::string &optionName) {
  if (optionName == "-d" || optionName == "-D")
    return MacroDefine;
  if (optionName == "+d" || optionName == "+D")
    return MacroDefineLocked;
  if (optionName == "++d" || optionName == "++D")
    return MacroDefineFixed;
  if (optionName == "-u" || optionName == "-U")
    return MacroUndefine;
  if (optionName == "--u" || optionName == "--U")
    return MacroUndefineAll;
  return 0;
}

std::string macroDirectiveText(const LintMacroDefinition &d) {
  switch (d.kind) {
  case MacroDefine:
  case MacroDefineLocked:
  case MacroDefineFixed:
    return "#define " + d.name + " " + d.value + "\n";
  case MacroUndefine:
  case MacroUndefineAll:
    return "#undef " + d.name + "\n";
  default:
    TRVX_UNREACHABLE();
  }
}

void createOptionMacroBuffer(clang::CompilerInstance &ci, const std::string &directiveText,
                             const std::string &bufferName, unsigned optionLocation) {
  TRVX_CHECK(ci.hasSourceManager() && ci.hasPreprocessor());
  clang::SourceManager &sm = ci.getSourceManager();
  // A ';' after the directive gives the preprocessor one token to return, so that the
  // directive is processed and the pseudo-file's lexer can be taken off the stack.
  std::unique_ptr<llvm::MemoryBuffer> buffer =
      llvm::MemoryBuffer::getMemBufferCopy(directiveText + ";\n", bufferName);
  TRVX_CHECK(buffer != nullptr);
  clang::FileID fid =
      sm.createFileID(std::move(buffer), clang::SrcMgr::C_User, 0, 0,
                      clang::SourceLocation::getFromRawEncoding(optionLocation));
  TRVX_CHECK(fid.isValid());
  clang::Preprocessor &pp = ci.getPreprocessor();
  pp.EnterSourceFile(fid, nullptr, clang::SourceLocation());
  clang::Token tok;
  pp.Lex(tok);
  pp.RemoveTopOfLexerStack();
}

} // namespace tarvex
