//lint -env_pop
#define LIMIT 2
