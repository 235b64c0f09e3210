// Message patterns: a message-group name, digits with the wild cards '?' and '*', or
// wild cards alone for every message.
#pragma once
#include "core/MessageNumberSet.h"
#include "options/OptionSpec.h"

#include <string>

namespace tarvex {

/// Adds the numbers of `pattern` to `set`. With `invocation`, warns about retired and
/// deprecated numbers and refuses an invalid pattern with message 72. With
/// `exemptWildcards`, a result of more than one number loses 830, 831 and 890..899.
bool parseMessagePattern(const std::string &pattern, MessageNumberSet &set,
                         const OptionInvocation *invocation, bool exemptWildcards);

} // namespace tarvex
