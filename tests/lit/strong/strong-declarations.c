// Declarations of one entity with different strong types: variables by their types, functions
// by their return types and then their parameters; pointees compared while the pointers agree.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e2418 +e891 '-strong(A,Meters,Seconds)' strong-declarations.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 2418:' --implicit-check-not=' 891:' %s
// Without a strong type nothing is compared.
// RUN: cd %S && %tarvex -b -v -h1 -e686 -w0 '-width(0)' +e2418 +e891 strong-declarations.c 2>&1 | count 0

typedef double Meters, Seconds;

extern Meters x;
Seconds x;
// CHECK: {{^}}strong-declarations.c:[[@LINE-1]]:0: warning 2418: declaration of symbol 'x' with strong type 'Seconds' conflicts with previous declaration with strong type 'Meters'{{$}}
// CHECK: {{^}}strong-declarations.c:[[@LINE-3]]:14: supplemental 891: previous declaration is here{{$}}
extern Meters same;
Meters same;
extern double plain;
Meters plain;
// CHECK: {{^}}strong-declarations.c:[[@LINE-1]]:0: warning 2418: declaration of symbol 'plain' with strong type 'Meters' conflicts with previous declaration with strong type '<non-strong>'{{$}}
// CHECK: {{^}}strong-declarations.c:[[@LINE-3]]:14: supplemental 891: previous declaration is here{{$}}

// Each later declaration is compared with the first, in order.
extern Meters thrice;
extern Meters thrice;
extern Seconds thrice;
// CHECK: {{^}}strong-declarations.c:[[@LINE-1]]:7: warning 2418: declaration of symbol 'thrice' with strong type 'Seconds' conflicts with previous declaration with strong type 'Meters'{{$}}
// CHECK: {{^}}strong-declarations.c:[[@LINE-4]]:14: supplemental 891: previous declaration is here{{$}}

// Pointers: the pointees differ.
extern Meters *pointer;
Seconds *pointer;
// CHECK: {{^}}strong-declarations.c:[[@LINE-1]]:0: warning 2418: declaration of symbol 'pointer' with strong type 'Seconds' conflicts with previous declaration with strong type 'Meters'{{$}}
// CHECK: {{^}}strong-declarations.c:[[@LINE-3]]:15: supplemental 891: previous declaration is here{{$}}

// Functions: the return type, then each parameter at its own type specifier.
Meters speed(Meters distance, Seconds time);
Seconds speed(Meters distance, Meters time) { return distance + time; }
// CHECK: {{^}}strong-declarations.c:[[@LINE-1]]:0: warning 2418: declaration of symbol 'speed' with strong type 'Seconds' conflicts with previous declaration with strong type 'Meters'{{$}}
// CHECK: {{^}}strong-declarations.c:[[@LINE-3]]:7: supplemental 891: previous declaration is here{{$}}
// CHECK: {{^}}strong-declarations.c:[[@LINE-3]]:31: warning 2418: declaration of symbol 'time' with strong type 'Meters' conflicts with previous declaration with strong type 'Seconds'{{$}}
// CHECK: {{^}}strong-declarations.c:[[@LINE-5]]:38: supplemental 891: previous declaration is here{{$}}
Meters agree(Meters distance);
Meters agree(Meters d) { return d; }
