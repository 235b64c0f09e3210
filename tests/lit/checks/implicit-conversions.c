// Constants that lose bits or their sign on their way into a variable, and signed values
// compared with unsigned ones, under the default sizes (long as wide as int).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e569 +e570 +e712 +e713 +e735 +e574 implicit-conversions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 569:' --implicit-check-not=' 570:' --implicit-check-not=' 712:' --implicit-check-not=' 713:' --implicit-check-not=' 735:' --implicit-check-not=' 574:' %s

unsigned char a = 256;
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:18: warning 569: loss of information (initialization) in implicit conversion from 'int' 256 (9 bits) to 'unsigned char' (8 bits){{$}}
unsigned char b = 255;
signed char c = 128;
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:16: warning 569: loss of information (initialization) in implicit conversion from 'int' 128 (8 bits) to 'signed char' (7 bits){{$}}
signed char d = -128;
// -1 needs no bits beyond the sign: the sign loss is the only message.
unsigned char e = -1;
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:18: warning 570: negative 'int' -1 loses sign during implicit conversion (initialization) to 'unsigned char'{{$}}

unsigned u1 = -1;
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:14: warning 570: negative 'int' -1 loses sign during implicit conversion (initialization) to 'unsigned int'{{$}}
unsigned u2 = ~0;
unsigned u3 = 1;
// A Boolean keeps no sign to lose.
_Bool flag = -1;
// Each element of a list is converted on its own; the list as a whole is not.
unsigned list[] = { 1, -2 };
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:23: warning 570: negative 'int' -2 loses sign during implicit conversion (initialization) to 'unsigned int'{{$}}
struct Pair { unsigned char low; unsigned high; } pair = { 300, -3 };
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:59: warning 569: loss of information (initialization) in implicit conversion from 'int' 300 (9 bits) to 'unsigned char' (8 bits){{$}}
// CHECK: {{^}}implicit-conversions.c:[[@LINE-2]]:64: warning 570: negative 'int' -3 loses sign during implicit conversion (initialization) to 'unsigned int'{{$}}

void take(unsigned char, unsigned);
unsigned char back(void) { return 511; }
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:34: warning 569: loss of information (return) in implicit conversion from 'int' 511 (9 bits) to 'unsigned char' (8 bits){{$}}

void conversions(unsigned char small, unsigned wide, int i, long l)
{
    small = 256;
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:12: warning 569: loss of information (assignment) in implicit conversion from 'int' 256 (9 bits) to 'unsigned char' (8 bits){{$}}
    small += 300;   /* compound assignments are not judged by their constant */
    wide = -4;
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:11: warning 570: negative 'int' -4 loses sign during implicit conversion (assignment) to 'unsigned int'{{$}}
    take(1000, -5);
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:9: warning 569: loss of information (call) in implicit conversion from 'int' 1000 (10 bits) to 'unsigned char' (8 bits){{$}}
// CHECK: {{^}}implicit-conversions.c:[[@LINE-2]]:15: warning 570: negative 'int' -5 loses sign during implicit conversion (call) to 'unsigned int'{{$}}
    i = l;          /* long is as wide as int */
    i = wide;
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:8: info 713: implicit conversion (assignment) from 'unsigned int' to 'int'{{$}}
    if (wide < l) {}
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:15: warning 574: signed-unsigned mix with relational{{$}}
    if (i > wide) {}
// CHECK: {{^}}implicit-conversions.c:[[@LINE-1]]:8: warning 574: signed-unsigned mix with relational{{$}}
    if (wide < 5 || small < i || wide == i || i < l) {}
}
