// How numeric literals are spelled: 9105, 9439, 9440, 9048, 9001, 9057.
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9105 +e9439 +e9440 +e9048 +e9001 +e9057 numeric-literal-spelling.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9105:' --implicit-check-not=' 9439:' --implicit-check-not=' 9440:' --implicit-check-not=' 9048:' --implicit-check-not=' 9001:' --implicit-check-not=' 9057:' %s

int a = 017;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:8: note 9001: octal constant '017' used{{$}}
int b = 0;
int c = 0x17;
int d = 0'17;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:8: note 9001: octal constant '0'17' used{{$}}
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-2]]:8: note 9440: digit sequence separators in octal integer literal '0'17' should be every 3 digits{{$}}
unsigned long e = 1ul;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:18: note 9057: lowercase L follows 'u' in literal suffix{{$}}
unsigned long f = 1UL;
unsigned long g = 1uL;
unsigned h = 0xffU;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:13: note 9439: hexadecimal integral literal '0xffU' should be upper case{{$}}
unsigned i = 0xFFFFFFFF;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:13: note 9105: unsigned octal and hexadecimal literals require a 'U' suffix{{$}}
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-2]]:13: note 9048: unsigned integer literal without a 'U' suffix{{$}}
unsigned j = 0xFFFFFFFFu;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:13: note 9105: unsigned octal and hexadecimal literals require a 'U' suffix{{$}}
long k = -0xFFFFFFFF;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:10: note 9048: unsigned integer literal without a 'U' suffix{{$}}
int l = 0x7FFFFFFF;
unsigned m = 4000000000;
int n = 1'000'000 + 0x12'34 + 0b1010'1010 + 0b10'1010;
int o = 1'0000;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:8: note 9440: digit sequence separators in decimal integer literal '1'0000' should be every 3 digits{{$}}
int p = 10000'000;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:8: note 9440: digit sequence separators in decimal integer literal '10000'000' should be every 3 digits{{$}}
int q = 0b1'01;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:8: note 9440: digit sequence separators in binary integer literal '0b1'01' should be every 4 digits{{$}}
double r = 1'234.567'8 + 1.0e1'000 + 1.0e+1'000 + 1000e1'000;
double s = 1'234.5678;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:11: note 9440: digit sequence separators in fractional part of decimal floating literal '1'234.5678' should be every 3 digits{{$}}
double t = 1234.567'8;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:11: note 9440: digit sequence separators in integer part of decimal floating literal '1234.567'8' should be every 3 digits{{$}}
double u = 1.0e10'00;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:11: note 9440: digit sequence separators in exponent part of decimal floating literal '1.0e10'00' should be every 3 digits{{$}}
double v = 0.1234'5;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:11: note 9440: digit sequence separators in fractional part of octal floating literal '0.1234'5' should be every 3 digits{{$}}
double w = 0x1.fp3;
// CHECK: {{^}}numeric-literal-spelling.cpp:[[@LINE-1]]:11: note 9439: hexadecimal floating literal '0x1.fp3' should be upper case{{$}}
