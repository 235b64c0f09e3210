// Negation of unsigned values (501, 2501), Boolean operands of relational, arithmetic and
// equality operators (503, 514, 731), chained designators beside positional initializers
// (2903) and union initialization (708).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e501 +e2501 +e503 +e514 +e731 negation-and-boolean-operands.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 501:' --implicit-check-not=' 2501:' --implicit-check-not=' 503:' --implicit-check-not=' 514:' --implicit-check-not=' 731:' %s
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e2903 +e708 negation-and-boolean-operands.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 2903:' --implicit-check-not=' 891:' --implicit-check-not=' 708:' --check-prefix=INIT %s

int operands(unsigned u, unsigned short h, int i, _Bool b, _Bool b2, int a, int c, int d) {
  unsigned v = -u;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:15: warning 501: negation of value of unsigned type 'unsigned int' yields a value of unsigned type 'unsigned int'{{$}}
  int r = -h;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:10: warning 2501: negation of value of unsigned type 'unsigned short' yields a value of signed type 'int' due to integral promotion{{$}}
  r += -i;
  r += (a < c) < i;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:4: warning 514: boolean argument to arithmetic operator '+='{{$}}
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-2]]:15: warning 503: boolean argument to relational{{$}}
  r += b >= 1;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:4: warning 514: boolean argument to arithmetic operator '+='{{$}}
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-2]]:9: warning 503: boolean argument to relational{{$}}
  r += b + 1;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:9: warning 514: boolean argument to arithmetic operator '+'{{$}}
  r += b & b2;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:9: warning 514: boolean argument to bitwise operator '&'{{$}}
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-2]]:9: warning 514: boolean argument to bitwise operator '&'{{$}}
  r += b << 1;
  r += (a < c) == (c < d);
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:4: warning 514: boolean argument to arithmetic operator '+='{{$}}
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-2]]:15: info 731: boolean arguments to =={{$}}
  r += (a < c) == b;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:4: warning 514: boolean argument to arithmetic operator '+='{{$}}
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-2]]:15: info 731: boolean arguments to =={{$}}
  r += (a < c) == 1;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:4: warning 514: boolean argument to arithmetic operator '+='{{$}}
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-2]]:15: info 731: boolean argument to =={{$}}
  r += b == b2;
// CHECK: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:4: warning 514: boolean argument to arithmetic operator '+='{{$}}
  return r + (int)v;
}
struct In { int x, y; };
struct Out { struct In a; int b; };
union V { int i; float f; };
struct Out o1 = { .a.x = 1, 2 };
// INIT: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:28: note 2903: initializer list has a chained designator and at least one other field without a designator{{$}}
// INIT: {{^}}negation-and-boolean-operands.c:[[@LINE-2]]:16: supplemental 891: containing initializer list starts here{{$}}
struct Out o2 = { {1, 2}, .a.y = 2 };
// INIT: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:26: note 2903: initializer list has a chained designator and at least one other field without a designator{{$}}
// INIT: {{^}}negation-and-boolean-operands.c:[[@LINE-2]]:16: supplemental 891: containing initializer list starts here{{$}}
struct Out o3 = { .a = {1}, 2 };
union V v1 = { 1 };
// INIT: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:13: info 708: union initialization{{$}}
union V v2 = { .f = 2.0f };
// An argument for a transparent union parameter is made a union by the compiler, not by
// the code: it draws nothing; the same union written as a braced list does.
typedef union { int *ip; long *lp; } __attribute__((transparent_union)) either;
int takesEither(either e);
int passesEither(int *p) { return takesEither(p); }
either e1 = { 0 };
// INIT: {{^}}negation-and-boolean-operands.c:[[@LINE-1]]:12: info 708: union initialization{{$}}
