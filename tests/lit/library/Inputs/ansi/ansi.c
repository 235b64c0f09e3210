/* LIMIT is set before the includes, so the quoted stdio.h beside this source redefines it. */
#define LIMIT 1
#include "stdio.h"
#include "cstdio"
