// A value read and then converted (widened, narrowed, made floating, made a truth value) is
// read: every local and the static below is read only through such a conversion, of a
// variable, of a member or through a pointer, or through two conversions. Only the guard, a
// local given values and never read, fires.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:\s%%t\s%%n:\s%%m' converted-reads.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 550:' --implicit-check-not=' 551:' %s

struct pair { short lo; short hi; };
long widened(void) { short s = 1; return s; }
double floating(void) { int i = 2; return i; }
int truth(int *p) { int *q = p; if (q) return 1; return 0; }
long member(void) { struct pair pr = {1, 2}; return pr.hi; }
long pointed(const struct pair *pp) { const struct pair *at = pp; return at->lo; }
long through(short *sp) { short *cursor = sp; return *cursor; }
unsigned char narrowed(void) { long wide = 300; unsigned char c = wide; return c; }
static short level = 3;
long levelled(void) { return level; }
// Conversions over conversions: a decayed array made a pointer to const void, a value cast
// and then widened, a pointer to a function read to call through it.
int decayed(void) { int arr[2] = {1, 2}; const void *p = arr; return p != 0; }
long recast(void) { short s = 5; long x = (int)s; return x; }
int called(int (*f)(void)) { int (*g)(void) = f; return g(); }

int guard(void) { int unread = 0; unread = 4; return 0; }
// CHECK: {{^}}converted-reads.c:23: warning 550: local variable 'unread' declared in 'guard' not subsequently accessed{{$}}
// A structure copied into a member by a designator is read though the list as written has
// no conversion: a parameter, a static, and one two designators deep. A structure given a
// value and only then overwritten is not read.
struct holder { int tag; struct pair p; struct { struct pair q; } in; };
int keep(const struct holder *);
int designated(struct pair given) { struct holder h = { .tag = 1, .p = given }; return keep(&h); }
static const struct pair fixed = { 4, 5 };
int designatedStatic(void) { struct holder h = { .p = fixed, .tag = 2 }; return keep(&h); }
int designatedDeep(struct pair given) { struct holder h = { .in.q = given }; return keep(&h); }
int overwritten(struct pair given) { struct pair lost = given; lost = given; return 0; }
// CHECK: {{^}}converted-reads.c:34: warning 550: local variable 'lost' declared in 'overwritten' not subsequently accessed{{$}}
