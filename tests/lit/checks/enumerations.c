// Enumerations in C: an enumerator beyond the range of int (575), enumerators that reuse
// a value (488 when one of the two values is implicit, then 849 for every equal pair, each
// with a note at the earlier enumerator) and mixed explicit and implicit values (9148).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e575 +e488 +e849 +e891 +e9148 enumerations.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 575:' --implicit-check-not=' 488:' --implicit-check-not=' 849:' --implicit-check-not=' 891:' --implicit-check-not=' 9148:' %s
enum Wide { WIDE = 0x1FFFFFFFF };
// CHECK: {{^}}enumerations.c:[[@LINE-1]]:12: warning 575: enumeration constant exceeds range for integers{{$}}
/* A negative value of 32 bits fits. */
enum Negative { NEG = -1 };
/* C names A: skipped. */
enum E { A, B = 0, C = A };
// CHECK: {{^}}enumerations.c:[[@LINE-1]]:12: warning 488: enumerator 'B' reuses the constant value '0' previously used implicitly by enumerator 'A'{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-2]]:9: supplemental 891: previous use is here{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-3]]:12: info 849: enumerator 'B' reuses the constant value '0' previously used by enumerator 'A'{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-4]]:9: supplemental 891: previous use is here{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-5]]:5: note 9148: '=' should initialize either all enum members or only the first for enumerator 'E'{{$}}
enum F { X = 1, Y = 1 };
// CHECK: {{^}}enumerations.c:[[@LINE-1]]:16: info 849: enumerator 'Y' reuses the constant value '1' previously used by enumerator 'X'{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-2]]:9: supplemental 891: previous use is here{{$}}
enum G { P = 1, Q = 1, R = 1 };
// CHECK: {{^}}enumerations.c:[[@LINE-1]]:16: info 849: enumerator 'Q' reuses the constant value '1' previously used by enumerator 'P'{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-2]]:9: supplemental 891: previous use is here{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-3]]:23: info 849: enumerator 'R' reuses the constant value '1' previously used by enumerator 'P'{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-4]]:9: supplemental 891: previous use is here{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-5]]:23: info 849: enumerator 'R' reuses the constant value '1' previously used by enumerator 'Q'{{$}}
// CHECK: {{^}}enumerations.c:[[@LINE-6]]:16: supplemental 891: previous use is here{{$}}
/* Only the first initialized, or all: no 9148. */
enum H1 { H1A = 1, H1B, H1C };
enum H2 { H2A, H2B = 2 };
// CHECK: {{^}}enumerations.c:[[@LINE-1]]:5: note 9148: '=' should initialize either all enum members or only the first for enumerator 'H2'{{$}}
enum H3 { H3A = 1, H3B = 2 };
