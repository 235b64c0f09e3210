/*
 * Calls old twice: once spelled here, once through a macro body written in dep.h.
 */
#include <dep.h>
void f(void) { old(); CALL_OLD(); }
