#define LIMIT 1
#define LIMIT 2
//lint -library
#define LIMIT 3
