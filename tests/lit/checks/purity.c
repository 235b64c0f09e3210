// The purity of functions: a pure body not marked pure (979) and each impurity of a
// function designated pure (453).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e979 '-sem(designated, pure)' purity.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 979:' --implicit-check-not=' 453:' %s

int g;
volatile int v;
int arr[4];
struct S { int x; } s, *gp;
int lib(int);
int proto(int x);
// CHECK: {{^}}purity.c:[[@LINE-1]]:4: note 979: function 'proto' could be marked with a 'pure' semantic{{$}}

static int reader(void) { return g + arr[1]; }
// CHECK: {{^}}purity.c:[[@LINE-1]]:11: note 979: function 'reader' could be marked with a 'pure' semantic{{$}}
static int writer(void) { g = 1; return 0; }
static int fact(int n) { return n > 1 ? n * fact(n - 1) : 1; }
// CHECK: {{^}}purity.c:[[@LINE-1]]:11: note 979: function 'fact' could be marked with a 'pure' semantic{{$}}
static int callsLib(int x) { return lib(x); }
static int viaPointer(int (*f)(int)) { return f(1); }
int proto(int x) { return x + 1; }
// CHECK: {{^}}purity.c:[[@LINE-1]]:4: note 979: function 'proto' could be marked with a 'pure' semantic{{$}}
static int local(void) { struct S t; struct S *lp = &t; lp->x = 0; return t.x; }
// CHECK: {{^}}purity.c:[[@LINE-1]]:11: note 979: function 'local' could be marked with a 'pure' semantic{{$}}
/* A weak definition may be replaced at link time: neither it nor its callers are pure. */
__attribute__((weak)) int weakDefault(int x) { return x; }
static int callsWeak(int x) { return weakDefault(x); }

static int designated(int x)
{
    g = x;
// CHECK: {{^}}purity.c:[[@LINE-1]]:4: warning 453: function 'designated(int)', previously designated pure, assigns to static variable 'g'{{$}}
    g += 1;
// CHECK: {{^}}purity.c:[[@LINE-1]]:4: warning 453: function 'designated(int)', previously designated pure, assigns to static variable 'g'{{$}}
    ++g;
// CHECK: {{^}}purity.c:[[@LINE-1]]:4: warning 453: function 'designated(int)', previously designated pure, modifies static data 'g'{{$}}
    arr[x] = 0;
// CHECK: {{^}}purity.c:[[@LINE-1]]:4: warning 453: function 'designated(int)', previously designated pure, assigns to static variable 'arr'{{$}}
    s.x = 0;
// CHECK: {{^}}purity.c:[[@LINE-1]]:4: warning 453: function 'designated(int)', previously designated pure, assigns to static variable 's'{{$}}
    gp->x = 0;
// CHECK: {{^}}purity.c:[[@LINE-1]]:4: warning 453: function 'designated(int)', previously designated pure, assigns to static variable 'gp'{{$}}
    int *p = &g;
// CHECK: {{^}}purity.c:[[@LINE-1]]:13: warning 453: function 'designated(int)', previously designated pure, assigns to pointer-to-non-const the address of static variable 'g'{{$}}
    const int *q = &g;
    x += v;
// CHECK: {{^}}purity.c:[[@LINE-1]]:9: warning 453: function 'designated(int)', previously designated pure, references volatile data 'v'{{$}}
    x += lib(x);
// CHECK: {{^}}purity.c:[[@LINE-1]]:9: warning 453: function 'designated(int)', previously designated pure, calls impure function 'lib'{{$}}
    return x + *p + *q;
}

int main(void)
{
    return reader() + writer() + fact(3) + callsLib(1) + viaPointer(lib) + proto(1) + local() + designated(1);
}

// Writing the caller's objects through a pointer is an effect; so is taking a pointer to
// them. Recursion through an impure function makes every function of the cycle impure.
struct Node { int mark; struct Node *next; };
static void markAll(struct Node *n) { n->mark = 1; }
static int countLocal(void) { int a[4]; int *p = a; p[0] = 1; return a[0]; }
// CHECK: {{^}}purity.c:[[@LINE-1]]:11: note 979: function 'countLocal' could be marked with a 'pure' semantic{{$}}
static void alias(struct Node *n) { struct Node *m = n->next; (void)m; }
static int cycleB(int x);
static int cycleA(int x) { if (x) g = x; return x ? cycleB(x - 1) : 0; }
static int cycleB(int x) { return cycleA(x); }
static int cycleD(int x);
// Each declaration has its own purity: the prototype is analysed where it is met.
// CHECK: {{^}}purity.c:[[@LINE-2]]:11: note 979: function 'cycleD' could be marked with a 'pure' semantic{{$}}
static int cycleC(int x) { return x ? cycleD(x - 1) : 0; }
// CHECK: {{^}}purity.c:[[@LINE-1]]:11: note 979: function 'cycleC' could be marked with a 'pure' semantic{{$}}
static int cycleD(int x) { return cycleC(x); }
// CHECK: {{^}}purity.c:[[@LINE-1]]:11: note 979: function 'cycleD' could be marked with a 'pure' semantic{{$}}
int useAll(struct Node *n) { markAll(n); alias(n); return countLocal() + cycleA(1) + cycleB(2) + cycleC(1); }
