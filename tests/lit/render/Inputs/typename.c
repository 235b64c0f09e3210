/* Names a struct member's type through a typedef and leaves a local variable unused. */
typedef unsigned int uInt;
struct s { uInt n; };
int f(void) { int unused; return 0; }
