// Fuzz target: hook request expansion (field references, formats, walks, defaults and
// escapes) over an option event and a message event, field errors collected; the frame
// stack must be as deep afterwards as before.
#include "FuzzInput.h"

#include "diag/MessageParameters.h"
#include "hooks/HookEvaluation.h"
#include "hooks/HookRequest.h"
#include "hooks/LintHookManager.h"
#include "options/OptionSpec.h"

#include <cstdlib>

using namespace tarvex;

namespace {

/// A walk of two scopes, the second with one variable-less cell: enough for every
/// value-tracking walk and field to find something or fail at its bounds.
class TwoScopes final : public ValueTrackingScopes {
public:
  unsigned numScopes() const override { return 2; }
  std::string scopeName(unsigned scope) const override { return scope ? "compound statement" : "static storage"; }
  WalkScopeKind scopeKind(unsigned scope) const override {
    return scope ? WalkScopeKind::Automatic : WalkScopeKind::Static;
  }
  unsigned numVariables(unsigned) const override { return 0; }
  const clang::ValueDecl *variable(unsigned, unsigned) const override { return nullptr; }
  unsigned numCells(unsigned scope) const override { return scope; }
  std::string cellValue(unsigned, unsigned) const override { return "0:7"; }
  std::string variableValue(const clang::ValueDecl *) const override { return std::string(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text = fuzz::inputText(data, size);
  LintHookManager manager;
  OptionInvocation option;
  option.text = "-e(714, 715)";
  option.nameText = "-e";
  option.arguments = {"714", "715"};
  option.opener = '(';
  option.origin = OriginCommandLine;
  MessageParameters parameters;
  parameters.strings = {"alpha", "beta"};
  MessageHookRecord message;
  message.number = 529;
  message.type = MessageType::Warning;
  message.text = "local variable 'x' not referenced";
  message.parameters = &parameters;
  size_t errors = 0;
  auto sink = [&](const std::string &detail) { errors += detail.size() != 0; };
  // No frame at all: every field reads empty, every walk fails.
  (void)expandHookText(manager, text, sink);
  manager.frames.push_back(HookFrame{he::pre_option, UniversalLocation(), &option});
  (void)expandHookText(manager, text, sink);
  manager.frames.push_back(HookFrame{he::message, UniversalLocation(), &message});
  std::string result = expandHookText(manager, text, sink);
  if (manager.frames.size() != 2)
    abort();
  TwoScopes walk;
  ValueTrackingStepRecord step;
  step.walk = &walk;
  manager.frames.push_back(HookFrame{he::vt_dbg_break, UniversalLocation(), &step});
  (void)expandHookText(manager, text, sink);
  if (manager.frames.size() != 3)
    abort();
  (void)applyHookFieldFormat(parseHookFieldFormat(text), result);
  return 0;
}
