// Message and thread builtins: the message a +equery/-equery query decides about (its
// number, location and parameters) and the number of the thread that evaluates.
#include "queries/builtins/BuiltinFrame.h"

#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/MessageParameters.h"

namespace tarvex {

// Answers builtins about the message under decision from the evaluation context, after dealing
// with the thread number, which needs no message. Without a message the other ids give an empty
// result. String, symbol and type parameters are separate lists, and a position is checked against
// the size of the list it reads.
QueryValue evaluateMessageBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  using B = BuiltinId;
  if (id == B::None_threadID) {
    if (threadState().isMainThread)
      return QueryValue::ofIntegral(0);
    // Adding 1 keeps 0 for the main thread: a count of 0 gives 1, a count of 2 gives 3.
    return QueryValue::ofIntegral(uint32_t(currentLint().moduleThreadCount) + 1u);
  }
  const QueryMessageInfo *message = context.messageInfo;
  if (!message)
    return emptyResult();
  // Stands in when the message carries no parameters, so the counts come out as 0 without a null
  // test in the cases below.
  static const MessageParameters kNoParameters;
  const MessageParameters &parameters = message->parameters ? *message->parameters : kNoParameters;
  switch (id) {
  case B::None_msgLocation: return QueryValue::ofLocation(clang::SourceLocation::getFromRawEncoding(message->location));
  case B::None_msgNumber: return countResult(message->number);
  case B::None_msgNumStringParams: return countResult(parameters.strings.size());
  case B::None_msgNumSymbolParams: return countResult(parameters.symbols.size());
  case B::None_msgNumTypeParams: return countResult(parameters.types.size());
  case B::Integral_msgStringParam:
    if (auto n = indexArgument(arguments, 0, parameters.strings.size()))
      return QueryValue::ofString(parameters.strings[*n]);
    return emptyResult();
  case B::Integral_msgSymbolParam:
    if (auto n = indexArgument(arguments, 0, parameters.symbols.size()))
      return declResult(parameters.symbols[*n]);
    return emptyResult();
  case B::Integral_msgTypeParam:
    if (auto n = indexArgument(arguments, 0, parameters.types.size()))
      return typeResult(parameters.types[*n]);
    return emptyResult();
  default: return emptyResult();
  }
}

} // namespace tarvex
