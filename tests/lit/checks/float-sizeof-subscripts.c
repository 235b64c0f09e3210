// Floating equality (9137, 777, 9252), sizeof and its arguments (866, 9006), integer
// subscript bases (409) and ambiguous chains of / and - (834).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9137 +e777 +e9252 +e866 +e9006 +e409 +e834 float-sizeof-subscripts.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9137:' --implicit-check-not=' 777:' --implicit-check-not=' 9252:' --implicit-check-not=' 866:' --implicit-check-not=' 9006:' --implicit-check-not=' 409:' --implicit-check-not=' 834:' %s

struct P { int m; };
int f(void);
int floats(float a, float b, double d) {
  int r = a == b;
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:12: note 9137: testing floating point values for equality{{$}}
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-2]]:12: info 777: testing floating point values for equality{{$}}
  r += a == 1;
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:9: note 9137: testing floating point values for equality{{$}}
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-2]]:9: note 9252: testing floating point for equality using exact value{{$}}
  r += d == 0.1;
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:9: note 9137: testing floating point values for equality{{$}}
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-2]]:9: info 777: testing floating point values for equality{{$}}
  r += d != 0.5;
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:9: note 9137: testing floating point values for equality{{$}}
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-2]]:9: note 9252: testing floating point for equality using exact value{{$}}
  r += a < b;    /* not an equality */
  return r;
}
unsigned long sizes(int x, struct P *p, int *a, volatile int v, int i) {
  unsigned long r = sizeof(x) + sizeof(p->m) + sizeof(a[0]) + sizeof(a[1]) + sizeof(*p) + sizeof(f());
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:90: note 9006: 'sizeof' used on expression with side effect{{$}}
  r += sizeof(a[2]);
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:7: info 866: unusual argument to sizeof{{$}}
  r += sizeof(x + 1);
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:7: info 866: unusual argument to sizeof{{$}}
  r += sizeof(-x);
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:7: info 866: unusual argument to sizeof{{$}}
  r += sizeof(i++);
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:7: info 866: unusual argument to sizeof{{$}}
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-2]]:7: note 9006: 'sizeof' used on expression with side effect{{$}}
  r += sizeof(v);
  r += sizeof(int);
  return r;
}
int subscripts(int *a, int i, int b, int c) {
  return 2[a] + a[i] + a[0] / b * c + (a[0] / b) * c + a[1] - b + c + a[1] * b / c + a[2] + b - c;
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-1]]:64: info 834: operator '-' followed by operator '+' could be confusing without parentheses{{$}}
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-2]]:9: warning 409: integer base for subscript operator is suspicious{{$}}
// CHECK: {{^}}float-sizeof-subscripts.c:[[@LINE-3]]:32: info 834: operator '/' followed by operator '*' could be confusing without parentheses{{$}}
}
