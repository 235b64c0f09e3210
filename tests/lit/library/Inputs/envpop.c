//lint -env_push
#define LIMIT 1
#include <envpop.h>
#define LIMIT 3
