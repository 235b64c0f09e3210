/*
 * Places an include ahead of x, which is reached only if the header opens.
 */
#include "missing.h"
int x;
