// Calls expanded from type-generic math macros (a stand-in for <tgmath.h> whose macros
// pass their arguments through): arguments of different types (9218; a promoted short
// and an int agree, a typedef of double does not), non-arithmetic arguments (2504) and
// arguments of unsupported essential types (9504). Calls written directly and calls in
// unevaluated operands give nothing.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 +e9218 +e2504 +e9504 type-generic-math.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9218:' --implicit-check-not=' 2504:' --implicit-check-not=' 9504:' --implicit-check-not=' 893:' %s
// The same after a module that defines none of the macros and calls functions of their
// names directly: what one module defined is not taken for the next.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 +e9218 +e2504 +e9504 Inputs/tgmath-none.c type-generic-math.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9218:' --implicit-check-not=' 2504:' --implicit-check-not=' 9504:' --implicit-check-not=' 893:' %s
#include "Inputs/tgmath-stub.h"
typedef double real;
double calls(float f, double d, short s, int i, real r, int *ip, _Bool b, char c, double _Complex z)
{
    double v = pow(f, d);
// CHECK: {{^}}type-generic-math.c:[[@LINE-1]]:15: note 9218: arguments to type-generic macro 'pow' resulting in call to function '__tg_pow' have different types 'float' and 'double'{{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:6:18: supplemental 893: expanded from macro 'pow'{{$}}
    v += pow(s, i);
    v += pow(d, r);
// CHECK: {{^}}type-generic-math.c:[[@LINE-1]]:9: note 9218: arguments to type-generic macro 'pow' resulting in call to function '__tg_pow' have different types 'double' and 'real' (aka 'double'){{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:6:18: supplemental 893: expanded from macro 'pow'{{$}}
    v += frexp(d, ip);
    v += ldexp(d, i);
// CHECK: {{^}}type-generic-math.c:[[@LINE-1]]:9: note 9218: arguments to type-generic macro 'ldexp' resulting in call to function '__tg_ldexp' have different types 'double' and 'int'{{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:8:20: supplemental 893: expanded from macro 'ldexp'{{$}}
    v += sqrt(ip);
// CHECK: {{^}}type-generic-math.c:[[@LINE-1]]:14: warning 2504: argument of type 'int *' supplied to type-generic macro 'sqrt' resulting in call to function '__tg_sqrt' should have a real or complex arithmetic type{{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:9:26: supplemental 893: expanded from macro 'sqrt'{{$}}
// CHECK: {{^}}type-generic-math.c:[[@LINE-3]]:14: note 9504: argument with essential type 'unknown' supplied to type-generic macro 'sqrt' resulting in call to function '__tg_sqrt' should have an essentially signed, essentially unsigned, or essentially (real or complex) floating type{{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:9:26: supplemental 893: expanded from macro 'sqrt'{{$}}
    v += ceil(z);
// CHECK: {{^}}type-generic-math.c:[[@LINE-1]]:14: warning 2504: argument of type '_Complex double' supplied to type-generic macro 'ceil' resulting in call to function '__tg_ceil' should have a real arithmetic type{{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:10:26: supplemental 893: expanded from macro 'ceil'{{$}}
// CHECK: {{^}}type-generic-math.c:[[@LINE-3]]:14: note 9504: argument with essential type 'complex float64x2' supplied to type-generic macro 'ceil' resulting in call to function '__tg_ceil' should have an essentially signed, essentially unsigned, or essentially real floating type{{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:10:26: supplemental 893: expanded from macro 'ceil'{{$}}
    v += sqrt(b);
// CHECK: {{^}}type-generic-math.c:[[@LINE-1]]:14: note 9504: argument with essential type 'boolean' supplied to type-generic macro 'sqrt' resulting in call to function '__tg_sqrt' should have an essentially signed, essentially unsigned, or essentially (real or complex) floating type{{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:9:26: supplemental 893: expanded from macro 'sqrt'{{$}}
    v += sqrt(c);
// CHECK: {{^}}type-generic-math.c:[[@LINE-1]]:14: note 9504: argument with essential type 'character' supplied to type-generic macro 'sqrt' resulting in call to function '__tg_sqrt' should have an essentially signed, essentially unsigned, or essentially (real or complex) floating type{{$}}
// CHECK-NEXT: {{^}}Inputs/tgmath-stub.h:9:26: supplemental 893: expanded from macro 'sqrt'{{$}}
    v += sqrt(z);
    v += __tg_pow(f, d);
    v += (double)sizeof(pow(f, d));
    return v;
}
