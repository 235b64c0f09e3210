// Single operators, casts, calls and statements: pointer subtraction and comparison (947,
// 946), casts between object pointers (9087, 9287), constant operations yielding 0 (778,
// 941), unusual shifts (504), string lengths plus one as allocation sizes (432), calls
// without a prototype (746), continue statements (9254) and null statements sharing
// their line (9138).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e947 +e946 +e9087 +e9287 +e778 +e941 +e504 +e432 +e746 +e9254 +e9138 expression-statements.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 947:' --implicit-check-not=' 946:' --implicit-check-not=' 9087:' --implicit-check-not=' 9287:' --implicit-check-not=' 778:' --implicit-check-not=' 941:' --implicit-check-not=' 504:' --implicit-check-not=' 432:' --implicit-check-not=' 746:' --implicit-check-not=' 9254:' --implicit-check-not=' 9138:' %s

typedef unsigned long size_t;
void *malloc(size_t);
void *calloc(size_t, size_t);
void *realloc(void *, size_t);
size_t strlen(const char *);

// Pointer subtraction and relational comparison; equality with 0 is neither. Casts to
// another object type, to a character type; adding const or going to void is no change.
void pointers(int *p, int *q, long *l) {
  long d = p - q;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:13: note 947: pointer subtraction{{$}}
  int lt = p < q;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:13: note 946: relational operator < applied to pointers{{$}}
  int eq = p == 0;
  long *pl = (long *)p;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:13: note 9087: cast from pointer to object type ('int *') to pointer to different object type ('long *'){{$}}
  unsigned char *pc = (unsigned char *)p;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:22: note 9287: cast from pointer to object type ('int *') to pointer to char type ('unsigned char *'){{$}}
  const int *ci = (const int *)p;
  void *pv = (void *)p;
  (void)d; (void)lt; (void)eq; (void)pl; (void)pc; (void)ci; (void)pv; (void)l;
}

// Constant operations yielding 0: with a zero operand (941) or without (778); inside a
// static assertion 778 is not given. x * 0 is no constant expression.
int zeros(int x) {
  int a = x * 0;
  int b = 3 - 3;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:12: info 778: constant expression evaluates to 0 in 'binary' operation '-'{{$}}
  int c = -0;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:10: info 778: constant expression evaluates to 0 in 'unary' operation '-'{{$}}
  int d = 0 * 5;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:12: note 941: result 0 due to operand(s) equaling 0 in operation '*'{{$}}
  _Static_assert(3 - 3 == 0, "binary");
  return a + b + c + d;
}

// Arithmetic operands of shifts without parentheses, and odd right operands; compound
// shifts are judged on their left side only.
int shifts(int a, int b, int c, int hi, int lo) {
  int r = a + b << c;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:12: warning 504: unusual shift operation (left side unparenthesized){{$}}
  r += a << b + c;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:14: warning 504: unusual shift operation (right side unparenthesized){{$}}
  r <<= b + c;
  r += a << -b;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:12: warning 504: unusual shift operation (unusually formed right argument){{$}}
  r += a << ~b;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:12: warning 504: unusual shift operation (unusually formed right argument){{$}}
  r += a << (b | c);
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:12: warning 504: unusual shift operation (unusually formed right argument){{$}}
  r += a >> (unsigned)(-b);
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:12: warning 504: unusual shift operation (unusually formed right argument){{$}}
  r += a << (b + c);
  r += hi << 8 + lo;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:15: warning 504: unusual shift operation (right side unparenthesized){{$}}
  r += (hi << 8) + lo;
  return r;
}

// strlen(s + 1) as an allocation size, for malloc, realloc and calloc.
void alloc(const char *s, void *p) {
  char *a = malloc(strlen(s + 1));
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:28: warning 432: suspicious argument to dynamic allocation function{{$}}
  char *b = malloc(strlen(s) + 1);
  char *c = realloc(p, strlen(1 + s));
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:32: warning 432: suspicious argument to dynamic allocation function{{$}}
  char *d = calloc(strlen(s + 1), 1);
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:28: warning 432: suspicious argument to dynamic allocation function{{$}}
  char *e = calloc(strlen(s), 2);
  (void)a; (void)b; (void)c; (void)d; (void)e;
}

int noproto();
int withproto(void);
void calls(void) {
  noproto();
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:2: info 746: call to function 'noproto()' not made in the presence of a prototype{{$}}
  withproto();
}

// continue statements; null statements sharing their line with code or a comment.
void loops(int n) {
  while (n--) {
    if (n == 3)
      continue;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:6: note 9254: continue statement encountered{{$}}
  }
  ;
  ; // comment
  ;/* comment */
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:2: note 9138: null statement not on line by itself{{$}}
  n++;;
// CHECK: {{^}}expression-statements.c:[[@LINE-1]]:6: note 9138: null statement not on line by itself{{$}}
  ; /* spans
  */
  for (;;) break;
#define TRACE
  TRACE;
}
