// Brace-enclosed initializers: string concatenation inside a list (786), side effects in
// a list (446), too few initializers (785), inconsistent bracing (651), the {0} idiom
// for a larger aggregate (943) and brace-elided sub-aggregates (9069).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c99 +e786 +e446 +e785 +e651 +e943 +e9069 initializer-lists.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 786:' --implicit-check-not=' 446:' --implicit-check-not=' 785:' --implicit-check-not=' 651:' --implicit-check-not=' 943:' --implicit-check-not=' 9069:' %s
int f(void);
int g(void);
struct S { int x, y; };
struct P { int x, y; };
struct Q { struct P a, b; };
enum { ICE, FIRE };
struct weak { int wk; double v; };
struct monster { const char *name; int hp; struct weak weak[2]; };

const char *sa[] = { "x" "y", "z" };
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:21: info 786: string concatenation within initializer{{$}}
/* Outside a list: nothing. */
const char *sb = "x" "y";

void sideEffects(void) {
  int a[2] = { f(), g() };
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:15: warning 446: side-effect in initializer list{{$}}
// CHECK: {{^}}initializer-lists.c:[[@LINE-2]]:20: warning 446: side-effect in initializer list{{$}}
  /* Taking the address of a volatile object is no side effect to report. */
  volatile int vol;
  volatile int *vp[2] = { &vol, 0 };
  /* Nor is a builtin the front end knows to be const or pure (NAN, INFINITY, a hint of
     likelihood); an argument with an effect still is. */
  double limits[3] = { __builtin_nanf(""), -__builtin_inff(), __builtin_huge_val() };
  long hints[2] = { __builtin_expect(a[0], 1), __builtin_expect(f(), 0) };
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:47: warning 446: side-effect in initializer list{{$}}
  (void)a; (void)vp; (void)limits; (void)hints;
}

int a1[3] = {1, 2};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:17: info 785: too few initializers for aggregate of type 'int[3]' in initialization of 'a1'{{$}}
/* The {0} idiom, a string for a character array and an empty list: no 785. */
int a2[3] = {0};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:12: note 943: too few initializers for aggregate 'a2' of type 'int[3]'{{$}}
char s1[8] = {"abc"};
int a3[3] = {};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:12: note 943: too few initializers for aggregate 'a3' of type 'int[3]'{{$}}
struct S s2 = {1};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:16: info 785: too few initializers for aggregate of type 'struct S' in initialization of 's2'{{$}}

struct Q q1 = { {1, 2}, 3, 4 };
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:24: warning 651: inconsistent bracing in aggregate initialization{{$}}
// CHECK: {{^}}initializer-lists.c:[[@LINE-2]]:24: note 9069: in initializer for symbol 'q1', initializer of type 'struct P' needs braces or designator{{$}}
/* Consistent bracing: no 651. */
struct Q q2 = { {1, 2}, {3, 4} };
struct Q q3 = { 1, 2, 3, 4 };
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:16: note 9069: in initializer for symbol 'q3', initializer of type 'struct P' needs braces or designator{{$}}
// CHECK: {{^}}initializer-lists.c:[[@LINE-2]]:22: note 9069: in initializer for symbol 'q3', initializer of type 'struct P' needs braces or designator{{$}}

struct S s3 = {0};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:14: note 943: too few initializers for aggregate 's3' of type 'struct S'{{$}}
struct S s4 = {};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:14: note 943: too few initializers for aggregate 's4' of type 'struct S'{{$}}
/* Fewer than two elements: no 943. */
int a4[1] = {0};
struct Q q4 = { {0}, {1, 2} };
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:16: note 943: too few initializers for aggregate '<unknown-name>' of type 'struct P'{{$}}

struct monster goblin2 = {"goblin", 10, {{ICE, 2.0}, FIRE, 1.5}};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:53: warning 651: inconsistent bracing in aggregate initialization{{$}}
// CHECK: {{^}}initializer-lists.c:[[@LINE-2]]:53: note 9069: in initializer for symbol 'goblin2', initializer of type 'struct weak' needs braces or designator{{$}}
/* A designator names the element: no 9069. */
struct monster goblin3 = {"goblin", 20, .weak[0].wk = FIRE};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:54: info 785: too few initializers for aggregate of type 'struct weak[2]' in initialization of 'goblin3'{{$}}
// CHECK: {{^}}initializer-lists.c:[[@LINE-2]]:54: info 785: too few initializers for aggregate of type 'struct weak' in initialization of 'goblin3'{{$}}
struct monster goblin4 = {"goblin", 40, {0}};
// CHECK: {{^}}initializer-lists.c:[[@LINE-1]]:41: warning 651: inconsistent bracing in aggregate initialization{{$}}
// CHECK: {{^}}initializer-lists.c:[[@LINE-2]]:40: note 943: too few initializers for aggregate '<unknown-name>' of type 'struct weak[2]'{{$}}
