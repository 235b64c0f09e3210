#define LIMIT 2
//lint -library
#define LIMIT 3
