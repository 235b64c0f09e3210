#define DEREF(p) *p
int a = DEREF(3);
int b = DEREF(4);
/*lint +fin */
int c = DEREF(5);
/*lint -fin +fcc */
int d = DEREF(6);
/*lint -fcc -width(40,2) */
int e = DEREF(7);
/*lint -width(0) */
int f = DEREF(8);
