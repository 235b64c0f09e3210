// Expression statements whose top operation does nothing (522), built-in post-increments
// whose value is unused (2902) and allocations used in pointer arithmetic unsaved (815).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e522 +e2902 +e815 '-sem(pureRead, pure)' '-sem(pureWrite, pure)' discarded.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 522:' --implicit-check-not=' 2902:' --implicit-check-not=' 815:' %s

void *malloc(unsigned long);
int impure(void);
int pureRead(const int *p);
int pureWrite(int *p);
volatile int vol;
/* A weak definition is a default a strong one may replace at link time; a static
   function's body is the one called. */
__attribute__((weak)) int weakDefault(int v) { return v; }
static int plain(int v) { return v; }

void statements(int x, int i, int j, int c, int *p)
{
    x == 1;
// CHECK: {{^}}discarded.c:[[@LINE-1]]:6: warning 522: highest operation, operator '==', lacks side effects{{$}}
    impure() + 1;
// CHECK: {{^}}discarded.c:[[@LINE-1]]:13: warning 522: highest operation, operator '+', lacks side effects{{$}}
    x;
// CHECK: {{^}}discarded.c:[[@LINE-1]]:4: warning 522: highest operation, symbol reference 'x', lacks side effects{{$}}
    (void)x;
    (void)impure();
    vol;
    pureWrite(p);
    pureRead(p);
// CHECK: {{^}}discarded.c:[[@LINE-1]]:4: warning 522: highest operation, function 'pureRead', lacks side effects{{$}}
    weakDefault(x);
    plain(x);
// CHECK: {{^}}discarded.c:[[@LINE-1]]:4: warning 522: highest operation, function 'plain', lacks side effects{{$}}
    x = ({ x; i + j; });
// CHECK: {{^}}discarded.c:[[@LINE-1]]:11: warning 522: highest operation, symbol reference 'x', lacks side effects{{$}}
    for (i = 0; i < 3; i + 1) { }
}

int increments(int i, int j, int c, int *a)
{
    i++;
// CHECK: {{^}}discarded.c:[[@LINE-1]]:5: note 2902: discarded instance of post-increment operator{{$}}
    (i++);
// CHECK: {{^}}discarded.c:[[@LINE-1]]:6: note 2902: discarded instance of post-increment operator{{$}}
    i++, j++;
// CHECK: {{^}}discarded.c:[[@LINE-1]]:5: note 2902: discarded instance of post-increment operator{{$}}
// CHECK: {{^}}discarded.c:[[@LINE-2]]:10: note 2902: discarded instance of post-increment operator{{$}}
    for (; j > 0; j--) { }
// CHECK: {{^}}discarded.c:[[@LINE-1]]:19: note 2902: discarded instance of post-decrement operator{{$}}
    if (c) i++;
    a[0] = i++;
    return statements(i++, 0, 0, 0, a), j++;
}

char allocations(void)
{
    char *p = (char *)malloc(10) + 1;
// CHECK: {{^}}discarded.c:[[@LINE-1]]:33: info 815: unsaved pointer used in pointer arithmetic{{$}}
    p = malloc(10);
    char c = ((char *)malloc(8))[3];
// CHECK: {{^}}discarded.c:[[@LINE-1]]:13: info 815: unsaved pointer used in pointer arithmetic{{$}}
    return malloc(4) == 0 ? *p : c;
// CHECK: {{^}}discarded.c:[[@LINE-1]]:21: info 815: unsaved pointer used in pointer arithmetic{{$}}
}

// A function found pure only while the impure function that calls it back was under
// way is impure: its call is an effect.
int configured;
int config(int op);
void setDefault(void) { config(1); }
int config(int op) { if (op) { setDefault(); } configured = op; return 0; }

// The target of a computed goto is an operand, not a statement.
void dispatch(int i)
{
    static void *table[] = { &&first, &&second };
    goto *table[i];
first:
    goto *table[1];
second:
    return;
}

// An atomic store, exchange or read-modify-write writes what its pointer designates: a
// function doing one to static data or through a parameter has an effect. A load, and a
// store to the function's own object, have none.
static _Atomic unsigned long pending[4];
static unsigned long counters[4];
static void setPending(int i, unsigned long n) { __c11_atomic_store(&pending[i], n, 5); }
static void bump(int i) { __atomic_fetch_add(&counters[i], 1, 0); }
static void bumpThrough(unsigned long *at) { __atomic_add_fetch(at, 1, 0); }
static void swapOld(unsigned long *old) { unsigned long mine = 1; __atomic_exchange(&mine, &mine, old, 0); }
static unsigned long peek(int i) { return __c11_atomic_load(&pending[i], 0); }
static int ownStore(void) { _Atomic int mine; __c11_atomic_store(&mine, 1, 0); return 0; }
void atomics(unsigned long *at)
{
    setPending(0, 1);
    bump(1);
    bumpThrough(at);
    swapOld(at);
    peek(2);
// CHECK: {{^}}discarded.c:[[@LINE-1]]:4: warning 522: highest operation, function 'peek', lacks side effects{{$}}
    ownStore();
// CHECK: {{^}}discarded.c:[[@LINE-1]]:4: warning 522: highest operation, function 'ownStore', lacks side effects{{$}}
}

// A statement expression under `__extension__`, as the C library writes its macros that
// update an object (CPU_SET), stands under an operation that counts as an effect; a bare
// statement expression is reported.
#define SET_BIT(n, set) (__extension__ ({ unsigned long b = (n); b < 64 ? ((set)[0] |= 1ul << b) : 0; }))
void bits(unsigned long *set, int n)
{
    SET_BIT(n, set);
    ({ unsigned long b = n; b < 64 ? (set[0] |= 1ul << b) : 0; });
// CHECK: {{^}}discarded.c:[[@LINE-1]]:4: warning 522: highest operation, a 'GNU statement expression', lacks side effects{{$}}
}
