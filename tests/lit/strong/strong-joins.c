// Operands of different strong types joined by operators, and conditions that are not of
// the Boolean strong type.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e634 +e636 +e638 +e639 '-strong(J,Meters,Seconds)' strong-joins.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 634:' --implicit-check-not=' 636:' --implicit-check-not=' 638:' --implicit-check-not=' 639:' %s

typedef int Meters, Seconds;
Meters m, *pm; Seconds s, *ps;
int f(int c)
{
    int r = m == s || m < s || (c ? m : s) || m << s;
// CHECK: {{^}}strong-joins.c:[[@LINE-1]]:14: warning 634: strong type mismatch: cannot join 'Meters' and 'Seconds' using operator '=='{{$}}
// CHECK: {{^}}strong-joins.c:[[@LINE-2]]:24: warning 638: strong type mismatch: cannot join 'Meters' and 'Seconds' using operator '<'{{$}}
// CHECK: {{^}}strong-joins.c:[[@LINE-3]]:38: warning 634: strong type mismatch: cannot join 'Meters' and 'Seconds' using operator '?:'{{$}}
    (void)(m + s);
// CHECK: {{^}}strong-joins.c:[[@LINE-1]]:13: warning 639: strong type mismatch: cannot join 'Meters' and 'Seconds' using operator '+'{{$}}
    (void)(m + 1);
// CHECK: {{^}}strong-joins.c:[[@LINE-1]]:13: warning 639: strong type mismatch: cannot join 'Meters' and '<non-strong>' using operator '+'{{$}}
    m <<= s;
// CHECK: {{^}}strong-joins.c:[[@LINE-1]]:6: warning 639: strong type mismatch: cannot join 'Meters' and 'Seconds' using operator '<<='{{$}}
    (void)(pm == ps);
// CHECK: {{^}}strong-joins.c:[[@LINE-1]]:14: warning 636: strong type difference: pointees are 'Meters' and 'Seconds'{{$}}
    (void)(m + m);
    return r;
}
