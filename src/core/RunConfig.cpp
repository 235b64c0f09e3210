/*
 * Keeps the settings in a thread-local object, built on a thread's first call.
 */
#include "core/RunConfig.h"

namespace tarvex {

RunConfig &runConfig() {
  static thread_local RunConfig config;
  return config;
}

} // namespace tarvex
