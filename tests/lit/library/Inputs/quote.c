/* The bare name h.h reaches inc/h.h only through a search path that names inc. */
#define LIMIT 1
#include "h.h"
