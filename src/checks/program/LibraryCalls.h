// Library calls whose meaning reaches beyond the call: random-number generation and its
// seed, and signal-handler installation.
#pragma once

namespace tarvex {

/// At the end of a run with the wrap-up: rand or random called by some module of the
/// program while srand or srandom is called by none (2461, without a location).
void reportRandomNumberUse();

} // namespace tarvex
