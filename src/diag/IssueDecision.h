// The suppression decision: the cheap gate every check asks before it looks at the tree,
// and the full decision for one message.
#pragma once
#include <cstddef>

namespace tarvex {

class LintContext;
}
namespace clang {
class Sema;
}
namespace tarvex {
class LintContext;
struct MessageParameters;

/// True when any of `numbers` may be issued in `context` (a gate: a true answer does not
/// mean a message will be issued). Costs a few set lookups once the context's potentially
/// active set is computed.
bool canIssueAnyMessage(LintContext &context, const unsigned *numbers, size_t count);

/// The full decision for message `number` with its parameters in the current context.
/// `loaded`: the location lies in source loaded from a precompiled file.
bool shouldIssueMessage(LintContext &context, unsigned number, const MessageParameters &params,
                        bool loaded);

/// Whether the full decision drops a message whose only parameter is a symbol, decided from
/// `params` that hold that symbol and the location alone (its text is not built yet): true
/// only when the answer cannot depend on the rest, that is when no parameter pattern that
/// names `number` matches the text or is a query.
/// `decided` (when given) is set to whether the full decision was made, either way.
bool dropsForSymbolAlone(LintContext &context, unsigned number, const MessageParameters &params,
                         bool loaded, bool *decided = nullptr);

/// The semantic analysis of the module being parsed on this thread (null outside a parse):
/// function patterns are matched against the function it is inside.
void setActiveSema(clang::Sema *sema);
clang::Sema *currentSema();

} // namespace tarvex
