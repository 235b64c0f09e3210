// Macro arguments: an expression passed to a parameter that stands outside parentheses
// (665), side effects passed to a parameter used twice (666) or used only with '#'/'##'
// or not at all (2666, in parameter order).
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e665 +e666 +e2666 macro-arguments.c | FileCheck --implicit-check-not=macro %s
#define AREA(w, h) w*h
#define TWICE(e) ((e)+(e))
// CHECK: macro-arguments.c  [[#@LINE+2]]  warning 665: unparenthesized parameter 1 in macro 'AREA' is passed an expression
// CHECK: macro-arguments.c  [[#@LINE+1]]  warning 666: expression with side effects passed to repeated parameter 1 of macro 'TWICE'
int g(int n) { return AREA(n+1, 2) + TWICE(n++); }
// CHECK: macro-arguments.c  [[#@LINE+1]]  warning 666: expression with side effects passed to repeated parameter 1 of macro 'TWICE'
int h(int n) { return TWICE(n++) + TWICE(n) + TWICE(-n) + AREA(-n, n) + AREA((n+1), 2); }
#define PAREN(a) (a)*2
#define CALL(a) f(a, 0)
#define STR(a) #a
#define CAT(a, b) a##b
#define VAR(...) 1 + __VA_ARGS__ + 1
#define NONE(a, b) 0
#define THRICE(a) (a)+(a)+(a)
int f(int, int);
int k(int n) {
  int n1 = 0;
// CHECK: macro-arguments.c  [[#@LINE+1]]  warning 666: expression with side effects passed to repeated parameter 1 of macro 'THRICE'
  return PAREN(n+1) + CALL(n+1) + VAR(n+1) + (int)sizeof STR(n+1) + CAT(n, 1) + THRICE(f(n, 1));
}
// CHECK: macro-arguments.c  [[#@LINE+3]]  warning 2666: expression with side effects passed to unexpanded parameter 1 of macro 'NONE': parameter is not referenced in the expansion
// CHECK: macro-arguments.c  [[#@LINE+2]]  warning 2666: expression with side effects passed to unexpanded parameter 2 of macro 'NONE': parameter is not referenced in the expansion
// CHECK: macro-arguments.c  [[#@LINE+1]]  warning 2666: expression with side effects passed to unexpanded parameter 1 of macro 'STR': parameter is only used with #/## operators
int m(int n) { return NONE(n++, n--) + (int)sizeof STR(n++); }
// A call alone passed to a parameter that is not expanded is no side effect worth a
// message (a query in an assert() compiled away).
#define CHECKED(e) ((void)0)
int q(int n) { CHECKED(f(n, 0)); CHECKED(n == 1); return n; }
// A function-like macro in an argument is no call.
#define FIELD(p) ((p)->v)
struct s { int v; };
int r(struct s *p) { return TWICE(FIELD(p)); }
// A parameter that makes a whole statement is no operand.
#define AROUND(pre, post) { pre; g(1); post; }
void t(int n) { AROUND(n = 1, n = 2) }
// A use in an operand that is not evaluated (of sizeof, _Alignof, typeof, decltype) does not
// count: an assertion that asks sizeof whether its test is a scalar and then tests it
// evaluates the test once.
void fail(void);
#define ENSURE(e) ((void)sizeof((e) ? 1 : 0), (e) ? (void)0 : fail())
#define SIZED(e) (sizeof(e) + sizeof e + (e))
#define SIZED_TWICE(e) (sizeof(e) + (e) * (e))
int u(int n) {
  ENSURE(f(n, 0) == 1);
  n += (int)SIZED(f(n, 2));
// CHECK: macro-arguments.c  [[#@LINE+1]]  warning 666: expression with side effects passed to repeated parameter 1 of macro 'SIZED_TWICE'
  return n + (int)SIZED_TWICE(f(n, 3));
}
