// Directives around declarations and calls: #define and #undef inside functions (9158,
// 9159, 9167), declarations named like macros (9095, 9096), a #define of a name still in
// scope (652), directives inside a call's argument list (9501).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e9158 +e9159 +e9167 +e9095 +e9096 +e652 +e9501 +e891 directives-around-declarations.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9158:' --implicit-check-not=' 9159:' --implicit-check-not=' 9167:' --implicit-check-not=' 9095:' --implicit-check-not=' 9096:' --implicit-check-not=' 652:' --implicit-check-not=' 9501:' --implicit-check-not=' 891:' %s

#define LIMIT 10
// A declaration named like a macro defined before it, or after it.
#define BEFORE 1
#undef BEFORE
int BEFORE;
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:4: note 9095: symbol 'BEFORE' has same name as previously defined macro{{$}}
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-4]]:8: supplemental 891: macro BEFORE defined here{{$}}
// #define and #undef inside a function; a macro left defined at its end.
void block(void) {
#define INNER 1
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:8: note 9158: #define used within function 'block' for macro 'INNER'{{$}}
  int x = INNER;
#undef INNER
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:7: note 9159: #undef used within function 'block' for macro 'INNER'{{$}}
#define KEPT 2
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:8: note 9158: #define used within function 'block' for macro 'KEPT'{{$}}
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-2]]:8: note 9167: macro 'KEPT' defined in function 'block' not undefined in same function{{$}}
  (void)x;
}
int value;
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:4: note 9096: symbol 'value' has same name as subsequently defined macro{{$}}
// CHECK: {{^}}directives-around-declarations.c:[[@LINE+1]]:8: supplemental 891: macro value defined here{{$}}
#define value 3
#undef value
// A #define of a name still in scope.
void scope(void) {
  int local = 1;
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:6: note 9096: symbol 'local' has same name as subsequently defined macro{{$}}
// CHECK: {{^}}directives-around-declarations.c:[[@LINE+1]]:8: supplemental 891: macro local defined here{{$}}
#define local 2
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:8: warning 652: #define of macro 'local' with same name as previously declared symbol 'local'{{$}}
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-5]]:6: supplemental 891: declared here{{$}}
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-3]]:8: note 9158: #define used within function 'scope' for macro 'local'{{$}}
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-4]]:8: note 9167: macro 'local' defined in function 'scope' not undefined in same function{{$}}
  (void)local;
}
int total(int a, int b);
// Directives inside the argument list of a call, hooked or found in the text (a null
// directive, #line); a parenthesized callee turns the check off.
void call(void) {
  total(1,
#ifdef LIMIT
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:1: note 9501: preprocessing directive in call to function 'total'{{$}}
        2
#else
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:1: note 9501: preprocessing directive in call to function 'total'{{$}}
        3
#endif
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:1: note 9501: preprocessing directive in call to function 'total'{{$}}
  );
  (total)(1,
#ifdef LIMIT
        2
#endif
  );
  total(1,
#
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:0: note 9501: preprocessing directive in call to function 'total'{{$}}
        2);
  total(1,
#line 67
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:1: note 9501: preprocessing directive in call to function 'total'{{$}}
        2);
}
// The directives of a header included in a function's body stand within the function;
// those after its end do not.
void nested(void) {
#define BEFORE_HEADER 1
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:8: note 9158: #define used within function 'nested' for macro 'BEFORE_HEADER'{{$}}
#undef BEFORE_HEADER
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:7: note 9159: #undef used within function 'nested' for macro 'BEFORE_HEADER'{{$}}
#include "Inputs/block-define.h"
// CHECK: {{^}}Inputs/block-define.h:1:8: note 9158: #define used within function 'nested' for macro 'FROM_HEADER'{{$}}
// CHECK: {{^}}Inputs/block-define.h:2:7: note 9159: #undef used within function 'nested' for macro 'FROM_HEADER'{{$}}
#define AFTER_HEADER 1
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:8: note 9158: #define used within function 'nested' for macro 'AFTER_HEADER'{{$}}
#undef AFTER_HEADER
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:7: note 9159: #undef used within function 'nested' for macro 'AFTER_HEADER'{{$}}
}
#define OUTSIDE 1
#include "Inputs/block-define.h"
// The directives of a header included in a call's argument list stand in the call too,
// in their place among the file's own.
void included(void) {
  total(
#ifdef LIMIT
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:1: note 9501: preprocessing directive in call to function 'total'{{$}}
        1,
#endif
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:1: note 9501: preprocessing directive in call to function 'total'{{$}}
#include "Inputs/call-argument.h"
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:0: note 9501: preprocessing directive in call to function 'total'{{$}}
// CHECK: {{^}}Inputs/call-argument.h:1:1: note 9501: preprocessing directive in call to function 'total'{{$}}
// CHECK: {{^}}Inputs/call-argument.h:2:1: note 9501: preprocessing directive in call to function 'total'{{$}}
        2);
}
// A call whose callee's name comes from a macro begins in the macro's expansion: the
// directives after the name count. A call written in a macro's argument stands where
// the macro is expanded, and directives in the argument are none of its own.
#define TOTAL total
#define WRAP(x) x
void expanded(void) {
  TOTAL(1,
#ifdef LIMIT
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:1: note 9501: preprocessing directive in call to function 'total'{{$}}
        2
#endif
// CHECK: {{^}}directives-around-declarations.c:[[@LINE-1]]:1: note 9501: preprocessing directive in call to function 'total'{{$}}
  );
  WRAP(total(1,
#ifdef LIMIT
        2
#endif
  ));
}
