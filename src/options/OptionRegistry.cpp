#include "options/OptionRegistry.h"

#include "diag/LintDiagBuilder.h"
#include "driver/Lint.h"
#include "driver/ThreadState.h"

#include "clang/Basic/DiagnosticIDs.h"
#include "llvm/Support/raw_ostream.h"

namespace tarvex {

void OptionRegistry::addOptionSpec(const OptionSpec &spec) {
  auto [it, inserted] = specs_.insert_or_assign(spec.getName(), spec);
  if (inserted)
    order_.push_back(spec.getName());
}

const OptionSpec *OptionRegistry::find(const std::string &name) const {
  auto it = specs_.find(name);
  return it == specs_.end() ? nullptr : &it->second;
}

size_t parseOptionString(OptionRegistry &, const std::string &text, ParsedOption &out,
                         int sourceKind, const UniversalLocation &location) {
  size_t start = text.find_first_not_of(" \t\r\n\f\v");
  if (start == std::string::npos)
    return 0;
  size_t end = sourceKind == CommandLineWord ? text.size() : text.find_first_of(" \t\r\n\f\v", start);
  if (end == std::string::npos)
    end = text.size();
  out.text = text.substr(start, end - start);
  out.name = out.text;
  out.location = location;
  out.isFileWord = !(out.text[0] == '-' || out.text[0] == '+' || out.text[0] == '?');
  return end;
}

static void reportBadOption(const ParsedOption &option, llvm::StringRef detail) {
  clang::DiagnosticsEngine &diags = currentLint().globalDiagnostics();
  unsigned id = diags.getDiagnosticIDs()->getCustomDiagID(clang::DiagnosticIDs::Error,
                                                           "bad option '%0': %1");
  LintDiagBuilder(diags, clang::SourceLocation(), nullptr, id) << option.text << detail;
}

void dispatchOption(OptionRegistry &registry, const ParsedOption &option) {
  if (option.isFileWord) {
    reportBadOption(option, "module runs are not available in this build");
    return;
  }
  const OptionSpec *spec = registry.find(option.name);
  if (!spec) {
    reportBadOption(option, "not recognized");
    return;
  }
  if (spec->getHandler())
    spec->getHandler()(option);
}

static void bannerOption(const ParsedOption &) {
  // The banner is decided by a scan of the command line before any option runs.
}
static void verbosityOption(const ParsedOption &) {}

void registerAllOptions(OptionRegistry &registry) {
  registry.addOptionSpec(OptionSpec("-b").setDescription("suppress the banner").setHandler(bannerOption));
  registry.addOptionSpec(OptionSpec("+b").setDescription("banner to standard output").setHandler(bannerOption));
  registry.addOptionSpec(OptionSpec("-v").setDescription("verbosity: no progress output").setHandler(verbosityOption));
}

void printOptionHelp(OptionRegistry &registry) {
  for (const std::string &name : registry.registrationOrder())
    threadOuts() << name << "  " << registry.find(name)->getDescription() << "\n";
}

} // namespace tarvex
