// Enumerations in C++11: unscoped (9419) and without a written underlying type (9418);
// reused values as in C.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c++11 +e9419 +e9418 +e488 +e849 -e891 enumerations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9419:' --implicit-check-not=' 9418:' --implicit-check-not=' 488:' --implicit-check-not=' 849:' %s
enum E { A };
// CHECK: {{^}}enumerations.cpp:[[@LINE-1]]:5: note 9419: enum 'E' is not a scoped enumeration{{$}}
// CHECK: {{^}}enumerations.cpp:[[@LINE-2]]:5: note 9418: enum 'E' does not have an explicitly specified underlying type{{$}}
enum class S { SA };
// CHECK: {{^}}enumerations.cpp:[[@LINE-1]]:11: note 9418: enum 'S' does not have an explicitly specified underlying type{{$}}
/* A written underlying type, or no definition: nothing. */
enum class T : int { TA };
enum U : int;
enum class Bits : bool { Off, On = false };
// CHECK: {{^}}enumerations.cpp:[[@LINE-1]]:30: warning 488: enumerator 'Bits::On' reuses the constant value '0' previously used implicitly by enumerator 'Bits::Off'{{$}}
// CHECK: {{^}}enumerations.cpp:[[@LINE-2]]:30: info 849: enumerator 'Bits::On' reuses the constant value '0' previously used by enumerator 'Bits::Off'{{$}}
template <class X> struct W { enum Inner { I = sizeof(X), J = sizeof(X) }; };
// CHECK: {{^}}enumerations.cpp:[[@LINE-1]]:35: note 9419: enum 'W::Inner' is not a scoped enumeration{{$}}
// CHECK: {{^}}enumerations.cpp:[[@LINE-2]]:35: note 9418: enum 'W::Inner' does not have an explicitly specified underlying type{{$}}
W<int> w;
