// For clauses without side effects (520, 521), empty declarations (1972), static
// variables in inline functions of a header that are not externally visible (1534), and
// controlling expressions that are not essentially Boolean (9036).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check  +e9154 +e520 +e521 +e1502 +e1972 +e1534 +e9036 thrown-pointers-and-conditions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9154:' --implicit-check-not=' 520:' --implicit-check-not=' 521:' --implicit-check-not=' 1502:' --implicit-check-not=' 1972:' --implicit-check-not=' 1534:' --implicit-check-not=' 9036:' %s
// CHECK: {{^}}Inputs/inline-statics.h:1:45: warning 1534: static variable 'calls' defined within inline function 'counter' in header 'Inputs/inline-statics.h'{{$}}
// CHECK: {{^}}Inputs/inline-statics.h:4:55: warning 1534: static variable 't' defined within inline function 'tls' in header 'Inputs/inline-statics.h'{{$}}
#include "Inputs/inline-statics.h"
int g(int);
static inline int local_inline(void) { static int count; return ++count; }
void f(int x, int n, _Bool b, unsigned u) {
  int i;
  if (x) {}
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:2: note 9036: essential type of condition of 'if' statement is 'signed32' but should be boolean{{$}}
  /* Essentially Boolean conditions, and a for without one: no 9036. */
  if (x != 0) {}
  if (b) {}
  if (!x) {}
  if (x && n) {}
  while (1) {}
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:2: note 9036: essential type of condition of 'while' statement is 'signed8' but should be boolean{{$}}
  while (u) {}
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:2: note 9036: essential type of condition of 'while' statement is 'unsigned32' but should be boolean{{$}}
  do {} while (x);
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:2: note 9036: essential type of condition of 'do' statement is 'signed32' but should be boolean{{$}}
  do {} while (x > 0);
  for (;;) {}
  for (i = 0; i; i++) {}
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:2: note 9036: essential type of condition of 'for' statement is 'signed32' but should be boolean{{$}}
  for (i; i < n; i++) {}
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:7: warning 520: first clause of for statement lacks side effects{{$}}
  for (i = 0; i < n; i) {}
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:21: warning 521: third clause of for statement lacks side effects{{$}}
  for (g(i); i < n; i + 1) {}
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:22: warning 521: third clause of for statement lacks side effects{{$}}
  /* A declaration as first clause is not examined; assignments are effects. */
  for (int j = 0; j < n; j++) {}
  for (i = 0, n = 1; i < n; i += 1) {}
}
;
// CHECK: {{^}}thrown-pointers-and-conditions.c:[[@LINE-1]]:0: note 1972: empty declaration{{$}}
