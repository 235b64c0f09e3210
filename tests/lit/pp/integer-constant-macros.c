// The integer-constant macros take one plain integer literal that fits the value bits
// of their type; `defined` that a macro expansion produces is non-standard; under +fkp
// every `defined` and `#elif` is worth a warning.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e2505 +e491 integer-constant-macros.c \
// RUN:   | FileCheck --implicit-check-not=2505 --implicit-check-not=491 --implicit-check-not=517 --implicit-check-not=555 %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e517 +e555 +fkp integer-constant-macros.c \
// RUN:   | FileCheck --check-prefix=KR --implicit-check-not=517 --implicit-check-not=555 %s
#define INT8_C(c) c
#define UINT8_C(c) c
#define INT16_C(c) c
#define UINTMAX_C(c) c
int a = INT8_C(127);
// CHECK: integer-constant-macros.c  [[#@LINE+1]]  warning 2505: argument to integer constant macro 'INT8_C' requires 8 bits but macro only guarantees 7
int b = INT8_C(128);
int c = UINT8_C(255) + UINT8_C(0xff) + UINT8_C(0377);
// CHECK: integer-constant-macros.c  [[#@LINE+1]]  warning 2505: argument to integer constant macro 'UINT8_C' requires 9 bits but macro only guarantees 8
int d = UINT8_C(256);
// CHECK: integer-constant-macros.c  [[#@LINE+1]]  warning 2505: argument to integer constant macro 'INT16_C' should be an unsigned and unsuffixed integer literal
int e = INT16_C(1u);
// CHECK: integer-constant-macros.c  [[#@LINE+1]]  warning 2505: argument to integer constant macro 'INT16_C' should be an unsigned and unsuffixed integer literal
int f = INT16_C(-1);
// CHECK: integer-constant-macros.c  [[#@LINE+1]]  warning 2505: argument to integer constant macro 'UINTMAX_C' should be an unsigned and unsuffixed integer literal
double g = UINTMAX_C(1.5);
#define HAS(x) defined(x)
// CHECK: integer-constant-macros.c  [[#@LINE+3]]  warning 491: non-standard use of 'defined' preprocessor operator: usage during a macro expansion
// CHECK-NEXT: integer-constant-macros.c  [[#@LINE-2]]  supplemental 893: expanded from macro 'HAS'
// KR: integer-constant-macros.c  [[#@LINE+1]]  warning 517: defined not K&R
#if HAS(FOO)
// KR: integer-constant-macros.c  [[#@LINE+1]]  warning 555: #elif not K&R
#elif 1
#endif
// KR: integer-constant-macros.c  [[#@LINE+1]]  warning 517: defined not K&R
#if defined FOO
#endif
