// The stack report of the whole program, from the functions' stack records.
#pragma once

namespace tarvex {

/// Whole-program stack figures: recursive functions (9070), the worst case (974), one note
/// per function (2901) and the report file. Main thread, after every module is merged.
void produceStackReport();

} // namespace tarvex
