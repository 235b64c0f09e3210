/* A deprecated function, plus a macro whose body calls it wherever it expands. */
void old(void) __attribute__((deprecated));
#define CALL_OLD() old()
