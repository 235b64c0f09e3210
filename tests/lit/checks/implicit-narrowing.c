// Integer narrowing into int and wider, unsigned to signed of one size and long double to
// double, with a 64-bit long.
// RUN: cd %S && not %tarvex -h1 '-width(0)' -sl8 '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e569 +e570 +e712 +e713 +e735 +e574 implicit-narrowing.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 569:' --implicit-check-not=' 570:' --implicit-check-not=' 712:' --implicit-check-not=' 713:' --implicit-check-not=' 735:' --implicit-check-not=' 574:' %s

void take(int);

int narrow(long l, unsigned u, long double ld, short s, int a, int b)
{
    int i = l;
// CHECK: {{^}}implicit-narrowing.c:[[@LINE-1]]:12: info 712: implicit conversion (initialization) from 'long' to 'int'{{$}}
    int low = l & 0xFF;   /* needs 8 bits */
    short sh = l;         /* into a type below int: not this message */
    int k = 5L;           /* constant */
    int flagged = l < 3;  /* a Boolean value */
    int m = 5u;
// CHECK: {{^}}implicit-narrowing.c:[[@LINE-1]]:12: info 713: implicit conversion (initialization) from 'unsigned int' to 'int'{{$}}
    double d = ld;
// CHECK: {{^}}implicit-narrowing.c:[[@LINE-1]]:15: info 735: implicit conversion (initialization) from 'long double' to 'double'{{$}}
    i = l;
// CHECK: {{^}}implicit-narrowing.c:[[@LINE-1]]:8: info 712: implicit conversion (assignment) from 'long' to 'int'{{$}}
    take(l);
// CHECK: {{^}}implicit-narrowing.c:[[@LINE-1]]:9: info 712: implicit conversion (call) from 'long' to 'int'{{$}}
    if (u < l) {}         /* long holds every unsigned value */
    if (u < s) {}
// CHECK: {{^}}implicit-narrowing.c:[[@LINE-1]]:12: warning 574: signed-unsigned mix with relational{{$}}
    return l + a + b + i + low + sh + k + flagged + m + (int)d;
// CHECK: {{^}}implicit-narrowing.c:[[@LINE-1]]:11: info 712: implicit conversion (return) from 'long' to 'int'{{$}}
}
