// Operands that are operators of another kind, unparenthesized, and chained assignments.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9113 operator-precedence.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9113:' %s

int a, b, c, d, e, f, x, y, z, i, j;
void precedence()
{
    x = a * b + c;
// CHECK: {{^}}operator-precedence.cpp:[[@LINE-1]]:14: note 9113: dependence placed on C++ operator precedence{{$}}
    x = (a * b) + c;
    x = a + b + c;
    x = a && b || c;
// CHECK: {{^}}operator-precedence.cpp:[[@LINE-1]]:15: note 9113: dependence placed on C++ operator precedence{{$}}
    x = y = z;
// CHECK: {{^}}operator-precedence.cpp:[[@LINE-1]]:6: note 9113: dependence placed on C++ operator precedence{{$}}
    x = (y = z);
    i = 0, j = 1;
// CHECK: {{^}}operator-precedence.cpp:[[@LINE-1]]:9: note 9113: dependence placed on C++ operator precedence{{$}}
    x = c ? a + 1 : b;
// CHECK: {{^}}operator-precedence.cpp:[[@LINE-1]]:8: note 9113: dependence placed on C++ operator precedence{{$}}
    x = c ? a : d ? e : f;
}
