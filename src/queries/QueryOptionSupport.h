// Queries as options carry them: compiling an option's query text with its messages
// (72 or 686 followed by 891 pointing into the query) and dumps, the effects queries have
// on the analysis, and the query record of +equery/-equery.
#pragma once
#include "queries/QueryEvaluator.h"

#include <memory>
#include <string>

namespace tarvex {

struct OptionInvocation;
class MessageQuery;

/// Compiles `text`, named "<" + description + ">", with "currentnode" of class
/// `currentNodeClass`; an invalid query when it does not parse (the messages said why).
CompiledQuery compileQueryOption(const std::string &text, const std::string &description,
                                 const OptionInvocation &invocation, LintQueryParser &parser,
                                 AstNodeClass currentNodeClass);

/// The effects of queries run by the analysis: messages through the diagnostic pipeline,
/// progress lines under the query-message verbosity.
QueryEffects &analysisQueryEffects();

/// The record that lets a compiled query decide about a message; each thread evaluates
/// its own copy of the variables, which survive from one message to the next.
std::shared_ptr<const MessageQuery> makeMessageQuery(CompiledQuery query);

} // namespace tarvex
