// Flag options +f, -f, ++f, --f, and the transfer of flags into every front-end
// compiler instance.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "options/SteppingRequests.h"
#include "core/ThreadState.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

#include "clang/Frontend/CompilerInstance.h"

namespace tarvex {

namespace {

bool hasUpperCase(const std::string &text) {
  for (char c : text)
    if (c >= 'A' && c <= 'Z')
      return true;
  return false;
}

void flagOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  LintContext &context = currentContext();
  const FlagTable &table = currentLint().globalContext().flagTable;
  const char sign = matchedName[0];
  const bool step = matchedName.size() == 3;
  std::string name = invocation.nameText.substr(matchedName.size());
  if (!name.empty() && name[0] == '^' && !context.debugMode)
    name.clear();
  std::optional<uint16_t> index = name.size() >= 2 ? table.findIndex(name) : std::nullopt;
  if (!index) {
    reportBadOption(invocation, "invalid flag");
    return;
  }
  const Flag::Index flag = Flag::Index(*index);
  if (sign == '+' && (flag == Flag::ce || flag == Flag::cs))
    reportSuspiciousOption(invocation,
                           "this can hide serious configuration errors, result in unreliable "
                           "analysis and should never be used in production environments");
  if (sign == '+' && flag == Flag::ff && context.flag(Flag::ff) == 0) {
    // Extensions that hold upper-case letters would match lower case once names fold.
    const FileExtensionOptions &extensions = context.extensions;
    for (const std::vector<std::string> *list : {&extensions.cppExtensions, &extensions.lntExtensions})
      for (const std::string &ext : *list)
        if (hasUpperCase(ext))
          reportSuspiciousOption(invocation, "upper case characters within extension '" + ext +
                                                 "' will match lower case when +fff is on; try -fff");
  }
  if (flag == Flag::lo && !threadState().isMainThread) {
    reportSuspiciousOption(invocation, "the value of the 'flo' flag cannot be changed within a module");
    return;
  }
  // The step debugger waits on standard input: analysed source may start it only in
  // debug mode, as with !vt_breakpoint.
  if (flag == Flag::vd && (invocation.origin & OriginLintComment)) {
    if (!context.debugMode) {
      reportBadOption(invocation, "this option cannot be used in this context");
      return;
    }
    noteSteppingInLintComment();
  }
  const FlagEntry &entry = table.findFlag(flag);
  if (entry.isObsolete())
    reportObsoleteOption(invocation, entry.obsoleteNote);
  int32_t value = context.flag(flag);
  if (sign == '+')
    value = step ? value + 1 : 1;
  else
    value = step ? value - 1 : 0;
  context.setFlag(flag, value);
}

/// Copies flag values of the context in force into the front end's options of a new
/// compiler instance, before its syntax tree exists (a lint comment's flag never changes
/// how the front end reads the module it stands in). The language options arrive as
/// clang's own driver derives them for the standard: `zd`, `aa` and `mt` enable their
/// feature where the standard does not, and leave it to the standard when off. Flags whose
/// switch the stock front end does not have (ba, at, si, rc, dm, bl, ei, ur, rd, um, fv,
/// lp, nf, es, fw, di, ti, fb, nc, ac, an, wu, @m, ho) are read by the front-end
/// extensions themselves.
void reifyFlags(clang::CompilerInstance &instance) {
  if (instance.hasASTContext())
    return;
  const LintContext &c = currentContext();
  clang::LangOptions &lang = instance.getLangOpts();
  lang.DelayedTemplateParsing = c.isOn(Flag::dt);
  lang.Digraphs = c.isOn(Flag::dg);
  lang.ShortEnums = c.isOn(Flag::se);
  lang.GNUInline = c.isOn(Flag::gi);
  lang.AsmBlocks = c.isOn(Flag::ma);
  lang.MicrosoftExt = c.isOn(Flag::ms);
  lang.CXXOperatorNames = lang.CPlusPlus ? c.flag(Flag::on) > 0 : c.flag(Flag::on) > 1;
  lang.ConstStrings = c.isOn(Flag::sc) || (lang.CPlusPlus && lang.ConstStrings);
  lang.SizedDeallocation = c.isOn(Flag::zd) || lang.SizedDeallocation;
  lang.AlignedAllocation = c.isOn(Flag::aa) || lang.AlignedAllocation;
  lang.RelaxedTemplateTemplateArgs = c.isOn(Flag::mt) || lang.RelaxedTemplateTemplateArgs;
  lang.AccessControl = c.isOn(Flag::mx);
  instance.getPreprocessorOutputOpts().UseLineDirectives = !c.isOn(Flag::gl);
  instance.getFrontendOpts().ShowStats = c.isOn(Flag::dbg_j);
}

} // namespace

void registerFlagsHandlers(OptionHandlerTable &table) {
  for (const char *name : {"+f", "-f", "++f", "--f"})
    table.add(name, flagOption);
  table.addCallback("reifyFlags", reifyFlags);
}

} // namespace tarvex
