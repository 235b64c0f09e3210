// Guards of the value-tracking walk: where every path initializes, tests or bounds a
// value, and where the walk cannot follow the code, it stays silent.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-e*' +e40 +e530 +e644 +e613 +e413 +e414 +e774 +e681 +e838 +e2415 +e891 +e415 +e416 +e661 +e662 +e676 +e428 +e2662 -e831 value-tracking-quiet.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=value-tracking-quiet.c %s
void take(int *);
void stop(void) __attribute__((noreturn));
int bothBranches(int c){int x; if (c) x = 1; else x = 2; return x;}
int tested(int c){int v = 0; int *p = 0; if (c) p = &v; if (p) return *p; return 0;}
int avg(int t, int c){ if (c <= 0) return -1; return t / c; }
int reset(int a){ int r; r = 0; r = a; return r; }
void literalBound(unsigned char *buf){ unsigned char i; for (i = 0; i < 300; i++) *buf++ = 0; }
int throughCall(void){ int x; take(&x); return x; }
int chain(int c){ int x; if (c == 1) x = 1; else if (c == 2) x = 2; else x = 3; return x; }
int loopInit(int n){ int x; int i; for (i = 0; i < n; i++) x = i; return n > 0 ? 0 : 1; }
int noReturn(int *q){ int *p = 0; if (q) p = q; if (!p) stop(); return *p; }
int viaGoto(int c){ int x; if (c) goto set; x = 2; goto out; set: x = 1; out: return x; }
int readBetween(int a){ int r; r = a * 2; a = r; r = a + 1; return r; }
int loopDivision(int n, int t){ int i; int s = 0; for (i = 1; i < n; i++) s += t / i; return s; }
int switchAll(int c){ int x; switch (c) { case 1: x = 1; break; default: x = 0; break; } return x; }
int doWhileZero(void){ int n = 0; do { n++; } while (0); return n; }
int *find(void);
int get(int *);
int tonum(int k, int *o, int *p){ int n1; int n2; if ((k ? (n1 = *o, 1) : 0) && (k > 1 ? (n2 = *p, 1) : 0)) return n1 + n2; return 0; }
int expected(void){ int *p = find(); if (__builtin_expect(p == 0, 0)) return 0; return *p; }
int testedOnly(void){ int *p = find(); if (p == 0) get(0); return *p; }
int valueUsed(int *a){ int rc; if ((0 != (rc = get(a))) || (0 != (rc = get(a + 1)))) return rc; return 0; }
int computed(unsigned u, int t){ unsigned e = u / 5; return t / e; }
int correlated(int n){ int v = 1; int *p = 0; if (n > 0) p = &v; if (n > 0) return *p; return 0; }
int earlyExit(int n, int failed){ int v = 1; int *p = 0; if (n > 0) p = &v; if (failed) return 0; return *p; }
int broken(void){ int r; r = nosuch * 2; return r; }
// CHECK: {{^}}value-tracking-quiet.c  29  error 40: use of undeclared identifier 'nosuch'{{$}}
// A pointer tested for null and then used on the path where the test found it null is
// reported (line 24).
// CHECK-NEXT: {{^}}value-tracking-quiet.c  24  warning 613: potential use of null pointer 'p'{{$}}
int onePast(void){ int v[10]; int *end = v + 10; return end != v; }
int inside(void){ int v[10]; int *p = v; p += 9; return *p; }
int unknownIndex(int i){ int v[10]; int *p = v; return p[i]; }
int boundedIndex(int i){ int v[10]; int *p = v; if (i > 0 && i < 10) return p[i]; return 0; }
int loopWalk(void){ int v[10]; int *p; int s = 0; for (p = v; p < v + 10; p++) s += *p; return s; }
int otherType(void){ int v[10]; char *c = (char *)v; return *(c + 39); }
int afterCall(int *q){ int v[4]; int *p = v; p = q; return *(p + 10); }
int unknownIf(int a){ int n = 0; if (a > 2) n = 1; if (n) return 1; return 0; }
int ifInLoop(int a){ int i; int s = 0; for (i = 0; i < a; i++) { int k = 0; if (k) s++; } return s; }
int ifInSwitch(int a){ int k = 1; switch (a) { case 1: if (k) return 2; break; default: break; } return 0; }
int ifInDeadCode(int a){ int k = 1; return a; if (k) return 2; return 0; }
static const char *const tokens[] = {"a", "b", "c"};
const char *tokenName(int token){ if (token < 257) return 0; return tokens[token - 257]; }
int foreverLoops(int a){ int n = 0; for (;;) { if (n++ > a) break; } while (1) { if (n++ > a) break; } return n; }
int innerLoop(int a){ int i; for (i = 0; i < a; i++) { while (0) a++; } return a; }
// Indexes bounded only by their type, the single variable itself, its bytes, a struct, a
// loop index and the start of an array reached back from its end.
int typeBound(int i){ int v[10]; int *p = v; if (i < 10) return p[i]; return 0; }
int singleZero(void){ int x = 1; int *p = &x; return p[0] + *(p + 0); }
int singleBytes(void){ int x = 1; char *c = (char *)&x; return c[1]; }
int singleLoop(int n){ int x = 1; int *p = &x; int s = 0; for (int i = 0; i < n; i++) s += p[i]; return s; }
struct Pair { int a, b; };
int structAddress(void){ struct Pair s = {1, 2}; struct Pair *p = &s; return p[0].a; }
int backFromEnd(void){ int v[10] = {0}; int *p = v + 10; int *q = p - 10; return *q; }
// Structure members: initialized by braces, filled through the address, copied, filled in
// a loop, written through a pointer.
struct pt { int x, y; };
void fillPoint(struct pt *);
int braces(void){ struct pt p = {1, 2}; return p.x + p.y; }
int filled(void){ struct pt p; fillPoint(&p); return p.x + p.y; }
int copied(void){ struct pt p, q; q.x = 1; q.y = 2; p = q; return p.x + p.y; }
int filledInLoop(int n){ struct pt p; for (int i = 0; i < n; i++) fillPoint(&p); return n ? p.x : 0; }
int throughPointer(void){ struct pt p; struct pt *pp = &p; pp->x = 1; return p.x; }
