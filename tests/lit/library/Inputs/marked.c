/* LIMIT takes 1, 2, 3, then 4, with the -library comment in inc/marked.h falling between 2 and 3. */
#define LIMIT 1
#include "inc/marked.h"
#define LIMIT 4
