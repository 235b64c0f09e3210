// Replacement lists: every operator (9024), the second and later once more (9023), '#'
// then a parameter then '##' (484), parameters without parentheses (9022); identical
// redefinitions (760) and conflicting ones (547), each with the earlier definition (891);
// macro names in an argument used both with and without '#'/'##' (9015).
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e9024 +e9023 +e484 +e9022 +e760 +e547 +e9015 +e2430 -e750 macro-definitions.c | FileCheck --implicit-check-not=macro-definitions.c %s
#define C(a,b) #a ## b
// CHECK: macro-definitions.c  [[#@LINE-1]]  note 9024: stringize operator used in definition of function-like macro 'C'
// CHECK-NEXT: macro-definitions.c  [[#@LINE-2]]  warning 484: stringize operator followed by macro parameter followed by pasting operator
// CHECK-NEXT: macro-definitions.c  [[#@LINE-3]]  note 9023: multiple use of stringize/pasting operators in definition of macro C
// CHECK-NEXT: macro-definitions.c  [[#@LINE-4]]  note 9024: pasting operator used in definition of function-like macro 'C'
#define O x ## y ## z
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9024: pasting operator used in definition of object-like macro 'O'
// CHECK-NEXT: macro-definitions.c  [[#@LINE-2]]  note 9023: multiple use of stringize/pasting operators in definition of macro O
// CHECK-NEXT: macro-definitions.c  [[#@LINE-3]]  note 9024: pasting operator used in definition of object-like macro 'O'
#define HASH # x
#define W+1
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  warning 2430: missing whitespace between macro name 'W' and definition
#define X(a) a
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9022: unparenthesized macro parameter 'a' in definition of macro 'X'
#define P(a) (a) + f(a)
#define Y(a,b) f(a,b)
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9022: unparenthesized macro parameter 'a' in definition of macro 'Y' surrounded by commas
// CHECK-NEXT: macro-definitions.c  [[#@LINE-2]]  note 9022: unparenthesized macro parameter 'b' in definition of macro 'Y' surrounded by commas
#define S1(a) "x" a
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9022: unparenthesized macro parameter 'a' in definition of macro 'S1' adjacent to string literal
#define S2(a) u8"x" a
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9022: unparenthesized macro parameter 'a' in definition of macro 'S2'
#define A 1
#define A 1
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  info 760: redundant macro 'A' defined identically
// CHECK-NEXT: macro-definitions.c  [[#@LINE-3]]  supplemental 891: previous definition is here
#define B 1
#define B 2
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  warning 547: redefinition of macro 'B' conflicts with previous definition
// CHECK-NEXT: macro-definitions.c  [[#@LINE-3]]  supplemental 891: previous definition is here
#define D 1+2
#define D 1 + 2
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  warning 547: redefinition of macro 'D' conflicts with previous definition
// CHECK-NEXT: macro-definitions.c  [[#@LINE-3]]  supplemental 891: previous definition is here
#define M 1
#define S(x) g(#x, x)
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9024: stringize operator used in definition of function-like macro 'S'
// CHECK-NEXT: macro-definitions.c  [[#@LINE-2]]  note 9022: unparenthesized macro parameter 'x' in definition of macro 'S' surrounded by commas
#define T(x) #x
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9024: stringize operator used in definition of function-like macro 'T'
void g(const char *, int);
void h(void) {
  S(M);
  // CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9015: macro 'M' appearing in argument 1 of macro 'S' is used both with and without '#/##' and is subject to further replacement
  S(N); // no 9015: N is no macro
  // CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  error 40: use of undeclared identifier 'N'
  // CHECK-NEXT: macro-definitions.c  41  supplemental 893: expanded from macro 'S'
  (void)T(M); // must not fire: one kind of use only
}
#if 0
#define E(a) #a ## a
#define A 2
#endif
// A __VA_OPT__ group's own '(' stands for no parenthesis: what precedes the parameter is
// the __VA_OPT__; parentheses written inside or around the group still count.
#define VO1(a, ...) __VA_OPT__(a)
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9022: unparenthesized macro parameter 'a' in definition of macro 'VO1'
#define VO2(a, ...) f(__VA_OPT__(a,) 1)
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9022: unparenthesized macro parameter 'a' in definition of macro 'VO2'
#define VO3(a, ...) __VA_OPT__((a))
#define VO4(a, ...) f((a) __VA_OPT__(,) (__VA_ARGS__))
#define VO5(a, ...) (a __VA_OPT__(+) 1)
// CHECK-NEXT: macro-definitions.c  [[#@LINE-1]]  note 9022: unparenthesized macro parameter 'a' in definition of macro 'VO5'
