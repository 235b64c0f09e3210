// The handlers of the hook and command-pipe options, registered with the query options
// (one family of user logic: command pipes, hooks and queries).
#pragma once

namespace tarvex {

class OptionHandlerTable;

void registerHookOptionHandlers(OptionHandlerTable &table);

} // namespace tarvex
