// Messages issued while a message is being decided (its hook event runs inside the
// diagnostics engine's handling of it) are held and issued once that message is done:
// the engine keeps one diagnostic in flight, and a second one would overwrite it.
#pragma once

namespace tarvex {

/// Starts (true) or ends (false) holding the messages the calling thread issues; nests.
void holdDiagnostics(bool hold);
/// Issues the held messages, in order, unless holding is still in force.
void issueHeldDiagnostics();
/// How many held messages are being issued one inside another: 0 outside, 1 while a
/// message that a message's hook issued is decided, and so on.
unsigned heldMessageNesting();

} // namespace tarvex
