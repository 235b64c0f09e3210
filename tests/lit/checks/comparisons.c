// Comparison operands: the Boolean strong type compared with anything but zero (697) and
// string literals compared (779).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e697 +e779 '-strong(B,BOOL)' comparisons.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 697:' --implicit-check-not=' 779:' %s
// Without a Boolean strong type nothing is judged.
// RUN: cd %S && %tarvex -b -unit_check -h1 -e686 -w0 '-width(0)' +e697 comparisons.c 2>&1 | FileCheck --allow-empty --check-prefix=NOSTRONG %s
// NOSTRONG-NOT: 697

typedef int BOOL;

int strong(BOOL f, BOOL g, int a, int b)
{
    int r = 0;
    if (f == 1)
// CHECK: {{^}}comparisons.c:[[@LINE-1]]:10: warning 697: an expression with an integral strong boolean type should be equality-compared only to zero{{$}}
        r++;
    if (f != 0)
        r++;
    if (0 == g)
        r++;
    if (f == g)
// CHECK: {{^}}comparisons.c:[[@LINE-1]]:10: warning 697: an expression with an integral strong boolean type should be equality-compared only to zero{{$}}
        r++;
    if ((a < b) == f)
// CHECK: {{^}}comparisons.c:[[@LINE-1]]:16: warning 697: an expression with an integral strong boolean type should be equality-compared only to zero{{$}}
        r++;
    if (f < 0)  /* only equality operators are judged */
        r++;
    return r;
}

int strings(const char *s)
{
    int r = s == "abc";
// CHECK: {{^}}comparisons.c:[[@LINE-1]]:14: info 779: string constant in comparison operator '=='{{$}}
    r += "a" < "b";
// CHECK: {{^}}comparisons.c:[[@LINE-1]]:13: info 779: string constant in comparison operator '<'{{$}}
// CHECK: {{^}}comparisons.c:[[@LINE-2]]:13: info 779: string constant in comparison operator '<'{{$}}
    r += s == 0;
    return r;
}
