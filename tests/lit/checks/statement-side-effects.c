// Expression statements whose whole evaluation has no side effect (523).
// RUN: cd %S && not %tarvex -b -unit_check -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e523 '-sem(pureVoid, pure)' '-sem(pureRead, pure)' statement-side-effects.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 523:' %s

int impure(void);
void pureVoid(void);
int pureRead(const int *p);
volatile int vol;

int statements(int x, int *p, int i)
{
    x == 1;
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving operator '==' lacks side effects{{$}}
    impure() + 1;
    (void)x;
    (void)x, (void)i;  /* each operand dropped on purpose */
    (void)x, x;
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving operator ',' lacks side effects{{$}}
    (void)pureVoid();
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving a 'cast' lacks side effects{{$}}
    (void)impure();
    vol;
    pureRead(p);
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving function 'pureRead' lacks side effects{{$}}
    x = ({ i; i + 1; });
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:11: warning 523: expression statement involving symbol reference 'i' lacks side effects{{$}}
    for (i = 0; i < 3; i + 1) { }
    return x + 1;
}

/* Effects that show in the syntax, effects only a callee's body shows, and a string in a
   statement expression inside an asm operand. */
struct pair { int a; int *b; };
static int counter;
static int twice(int v) { return v * 2; }
static void bump(void) { counter++; }
/* A weak definition is a default that a strong one may replace at link time. */
__attribute__((weak)) void traceHook(const void *object) { (void)object; }

void evident(int x, int *p, struct pair *s, int a[4])
{
    x++;
    p[1] = 2;
    *p += x;
    s->a = 1;
    a[0]--;
    bump();
    twice(x), x = 1;
    twice(x);
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving function 'twice' lacks side effects{{$}}
    /* A prefetch is a hint, called for what it does to the machine; a likelihood hint
       alone does nothing. */
    __builtin_prefetch(p);
    __builtin_expect(x, 1);
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving function '__builtin_expect' lacks side effects{{$}}
    traceHook(p);
    __asm__("" : : "r"(({ "in asm"; 0; })));
    ({ "text"; 0; });
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving a 'GNU statement expression' lacks side effects{{$}}
// CHECK: {{^}}statement-side-effects.c:[[@LINE-2]]:7: warning 523: expression statement involving a 'constant' lacks side effects{{$}}
}

/* A struct or union passed by value still points into the caller's memory: writing through
   a pointer member of the copy is an effect, as writing through a pointer parameter is.
   Changing the copy itself, or only reading through it, is not. */
struct node { int count; int size; };
union handle { int inlined; struct node *ptr; };
struct span { struct node *items[2]; unsigned length; };

static void resetThroughMember(union handle self) { self.ptr->count = 0; }
static void resetThroughArray(struct span s) { s.items[1]->size = 0; }
static void resetThroughStar(union handle self) { *self.ptr = (struct node){0, 0}; }
static void resetThroughIndex(union handle self, int i) { self.ptr[i].count = 0; }
static void resetThroughOffset(union handle self) { (*(self.ptr + 1)).size = 0; }
static void changeCopy(union handle self) { self.inlined = 0; }
static void changeCopiedArray(struct span s) { s.items[0] = 0; s.length = 0; }
static int readThroughMember(union handle self) { return self.ptr->count; }

void byValue(union handle h, struct span s, int i)
{
    resetThroughMember(h);
    resetThroughArray(s);
    resetThroughStar(h);
    resetThroughIndex(h, i);
    resetThroughOffset(h);
    changeCopy(h);
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving function 'changeCopy' lacks side effects{{$}}
    changeCopiedArray(s);
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving function 'changeCopiedArray' lacks side effects{{$}}
    readThroughMember(h);
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving function 'readThroughMember' lacks side effects{{$}}
}

/* A volatile asm, and one without outputs, act beyond the function that holds them: the
   compiler keeps them though nothing reads what they do. An asm that only gives outputs
   changes nothing but those. */
static inline void pauseCpu(void) { __asm__ volatile("pause" ::: "memory"); }
static void barrier(void) { __asm__ __volatile__("" : : : "memory"); }
static void noOperation(void) { __asm__("nop"); }
static unsigned readClock(void) { unsigned lo; __asm__ volatile("rdtsc" : "=a"(lo) : : "edx"); return lo; }
static unsigned swapped(unsigned v) { __asm__("bswap %0" : "+r"(v)); return v; }

void assembly(unsigned x)
{
    pauseCpu();
    barrier();
    noOperation();
    readClock();
    swapped(x);
// CHECK: {{^}}statement-side-effects.c:[[@LINE-1]]:4: warning 523: expression statement involving function 'swapped' lacks side effects{{$}}
}
