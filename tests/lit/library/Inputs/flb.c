#define LIMIT 1
//lint +flb
#include "inc/h.h"
