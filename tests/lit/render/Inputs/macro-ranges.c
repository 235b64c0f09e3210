/* Builds invalid * and + expressions whose operator and operands come from macro bodies,
   arguments, nested expansions or plain text. */
#define DEREF(p) *p
#define TWICE(q) DEREF(q) + DEREF(q)
#define ID(x) x
#define THREE 3
#define PLUS(a, b) ((a) + (b))
struct S { int m; };
int y1 = DEREF(3);
int y2 = TWICE(4);
int y3 = ID(*5);
int y4 = DEREF(THREE);
int y5 = ID(DEREF(6));
struct S s;
int y6 = PLUS(s, 1);
int y7 = PLUS(1, ID(s));
#define ADD + 1
int y8 = s ADD;
