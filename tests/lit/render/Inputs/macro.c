/* Dereferences the integer 3, with * from the macro body and 3 from its argument. */
#define DEREF(p) *p
int y = DEREF(3);
