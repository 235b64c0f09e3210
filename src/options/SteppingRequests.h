// Whether a lint comment switched the value-tracking step debugger on (!vt_breakpoint,
// +fvd) anywhere in the run: until one did, a walk asks no region whether it steps.
#pragma once

namespace tarvex {

void noteSteppingInLintComment();
bool steppingInLintComments();

} // namespace tarvex
