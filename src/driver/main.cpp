/*
 * Sets the exit-time heap release when built in, then starts the run.
 */
#include "core/ExitLint.h"
#include "driver/HeapArena.h"
#include "driver/Run.h"

int main(int argc, char **argv) {
#ifdef TARVEX_HEAP_ARENA
  tarvex::setHeapReleaseAtExit(tarvex::releaseHeapArenaAtExit);
#endif
  tarvex::runLint(argc, argv);
}
