/*
 * Turns macro options into stored records, decides which of two competing definitions of a name
 * holds, and carries the result into the preprocessor. An option's word gives the kind and its
 * text the name and value; addDefinition resolves that kind against the records in force and
 * appends one record per call. A definition then becomes directive text, which is lexed as a small
 * pseudo-file. The dumps only read the two histories.
 */
#include "frontend/MacroOptions.h"

#include "core/InternalError.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/Support/MemoryBuffer.h"

namespace tarvex {

// Splits at the first '=' only, so A=1=2 gives the name A and the value 1=2, and A= gives an empty
// value. Without '=', A gets the value 1, while F(x) gets an empty body.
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

const LintMacroDefinition *findLastMacroDefinition(const std::vector<LintMacroDefinition> &definitions,
                                                   std::string_view name) {
  // Searches from the back, so the latest of several definitions wins. A stored F(x) matches the
  // name F. The result points into the vector, so it must not be used after the vector changes or
  // goes away.
  for (auto it = definitions.rbegin(); it != definitions.rend(); ++it) {
    std::string_view stored = it->name;
    if (stored.substr(0, stored.find('(')) == name)
      return &*it;
  }
  return nullptr;
}

// A name with no earlier definition is free. After +d or ++d a #define is refused even when
// another option gives it, whereas #undef is refused only after ++d, and there --u still gets
// through.
bool macroDirectiveAllowed(const LintMacroDefinition *last, bool isDefine, const LintMacroDefinition *reading) {
  if (!last)
    return true;
  if (isDefine) {
    if (last->kind == MacroDefineLocked || last->kind == MacroDefineFixed)
      return false;
    // Only an option that defines may define a name that --u keeps undefined.
    if (last->kind == MacroUndefineAll)
      return reading && reading->kind >= MacroDefine && reading->kind <= MacroDefineFixed;
    return true;
  }
  if (last->kind == MacroDefineFixed)
    return reading && reading->kind == MacroUndefineAll;
  return true;
}

// For example, +d then -d reads resolved[2][1] = 2, so the lock stays; ++d then -u reads
// resolved[3][4] = 0 and is ignored; ++d then --u reads 5 and undefines.
void LintMacroDefinitionStore::addDefinition(const LintMacroDefinition &definition, size_t length) {
  // Rows: the kind of the last earlier definition of the name; columns: the new kind;
  // 0 means the new definition is ignored.
  static const int resolved[6][6] = {
      {0, 1, 2, 3, 4, 5}, // none
      {0, 1, 2, 3, 4, 5}, // -d
      {0, 2, 2, 3, 4, 5}, // +d
      {0, 3, 3, 3, 0, 5}, // ++d
      {0, 1, 2, 3, 0, 5}, // -u
      {0, 1, 2, 3, 0, 5}, // --u
  };
  std::vector<LintMacroDefinition> inForce = definitionsInForce(length);
  std::string_view name = definition.name;
  const LintMacroDefinition *last = findLastMacroDefinition(inForce, name);
  int oldKind = last ? last->kind : 0;
  int newKind = definition.kind;
  int kind = oldKind >= 0 && oldKind <= 5 && newKind >= 0 && newKind <= 5 ? resolved[oldKind][newKind] : 0;
  if (kind == 0) {
    // An ignored option still takes up one record. Its dummy payload stays out of the dump, which
    // prints payloads for applied types only.
    definitionHistory.append(LintMacroDefinition{"1", "dummy", 0}, HistoryInactive);
    return;
  }
  // The resolved kind is stored, not the given one: after +d with A=1, a -d with A=2 is stored as
  // +d with the value 1. A null last counts as allowed, so the test below does not dereference it.
  LintMacroDefinition recorded = definition;
  recorded.kind = kind;
  // A definition the earlier lock refused leaves the earlier value in the preprocessor.
  if (newKind <= MacroDefineFixed && !macroDirectiveAllowed(last, true, &definition) && last->kind <= MacroDefineFixed)
    recorded.value = last->value;
  definitionHistory.append(std::move(recorded));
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

std::string macroDefinitionText(const LintMacroDefinition &d) {
  static constexpr const char *kOptions[] = {"", "-d", "+d", "++d", "-u", "--u"};
  const bool define = d.kind >= MacroDefine && d.kind <= MacroDefineFixed;
  const char *option = d.kind >= 0 && d.kind <= MacroUndefineAll ? kOptions[d.kind] : "";
  return std::string(option) + "\"" + d.name + (define ? "=" + d.value : std::string()) + "\"";
}

// Slots are filled from the front, so directives must arrive in the order of their options for the
// dump to line up. A refused directive closes its slot without keeping the macro name.
void MacroEventHistory::fillSlot(HistoryRecordType type, std::string macro) {
  TRVX_CHECK(type == HistoryEntry || type == HistoryInactive);
  for (Record &r : records_)
    if (r.type == HistoryPlaceHolder) {
      r = {type, type == HistoryEntry ? std::move(macro) : std::string()};
      return;
    }
  records_.push_back({type, type == HistoryEntry ? std::move(macro) : std::string()});
}

bool MacroEventHistory::hasPlaceHolder() const {
  for (const Record &r : records_)
    if (r.type == HistoryPlaceHolder)
      return true;
  return false;
}

namespace {
// The type's number indexes the table directly, so the words must stay in the order of the
// HistoryRecordType values.
const char *historyTypeWord(int32_t type) {
  static constexpr const char *kTypes[] = {"Always", "Conditional", "Push",        "Pop",
                                           "Save",   "Restore",     "Place Holder", "No-op"};
  TRVX_CHECK(type >= 0 && type <= 7);
  return kTypes[type];
}
} // namespace

std::string macroEventHistoryDump(const MacroEventHistory &history) {
  std::string out = "Dumping the macro historical record\n";
  for (const MacroEventHistory::Record &r : history.records()) {
    out += historyTypeWord(r.type);
    if (r.type == HistoryAlways || r.type == HistoryEntry)
      out += " (" + r.name + ")";
    out += "\n";
  }
  return out;
}

std::string netDefineHistoryDump(const OptionHistory<LintMacroDefinition> &history) {
  std::string out = "Dumping the net define/undefine historical record\n";
  for (size_t i = 0; i < history.size(); ++i) {
    const HistoryRecord<LintMacroDefinition> &r = history[i];
    out += historyTypeWord(r.type);
    if (r.type == HistoryAlways || r.type == HistoryEntry)
      out += " (" + macroDefinitionText(r.payload) + ")";
    out += "\n";
  }
  return out;
}

// The parameter list is part of the name, so F(x) with the value x+1 gives #define F(x) x+1. Kind
// 0 must not get here.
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
  // One call runs the directive and returns the ';'. Taking the lexer off by hand leaves the rest
  // of the pseudo-file unread, and lexing resumes in the file below it.
  pp.Lex(tok);
  pp.RemoveTopOfLexerStack();
}

} // namespace tarvex
