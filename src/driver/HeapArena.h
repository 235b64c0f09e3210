// The program's heap in one reserved range (tarvex program with mimalloc only).
#pragma once

namespace tarvex {

/// Lets the pages of the heap's reserved range go, from several threads, when the process
/// has `expectedThreads` threads (the calling main thread and those parked until the exit):
/// the last step before the exit, once all output is out and nothing reads the heap again.
/// Does nothing when the range was not reserved or other threads are still ending.
void releaseHeapArenaAtExit(unsigned expectedThreads);

} // namespace tarvex
