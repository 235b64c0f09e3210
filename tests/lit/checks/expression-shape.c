// Reliance on operator precedence (9050) and sizeof without parentheses (9097).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9050 +e9097 expression-shape.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9050:' --implicit-check-not=' 9097:' %s

int sum(int a, int b, int c)
{
    return a + b * c;
// CHECK: {{^}}expression-shape.c:[[@LINE-1]]:13: note 9050: dependence placed on operator precedence (operators '+' and '*'){{$}}
}

int quiet(int a, int b, int c, int d, int x)
{
    x = a + b;
    x += (a + b) * c;
    x += a + b + c;
    x += a + (b * c);
    x += a == b == c;
    x += (int)(a * b) + c;
    x += -a * b;
    return x;
}

int loud(int a, int b, int c, int d)
{
    int x = a << b + c;
// CHECK: {{^}}expression-shape.c:[[@LINE-1]]:14: note 9050: dependence placed on operator precedence (operators '<<' and '+'){{$}}
    x += a && b || c;
// CHECK: {{^}}expression-shape.c:[[@LINE-1]]:16: note 9050: dependence placed on operator precedence (operators '||' and '&&'){{$}}
    x += a < b ? c : d;
// CHECK: {{^}}expression-shape.c:[[@LINE-1]]:9: note 9050: dependence placed on operator precedence (operators '?:' and '<'){{$}}
    x += a ? b + 1 : c;
// CHECK: {{^}}expression-shape.c:[[@LINE-1]]:9: note 9050: dependence placed on operator precedence (operators '?:' and '+'){{$}}
    x += a * b + c * d;
// CHECK: {{^}}expression-shape.c:[[@LINE-1]]:15: note 9050: dependence placed on operator precedence (operators '+' and '*'){{$}}
// CHECK: {{^}}expression-shape.c:[[@LINE-2]]:15: note 9050: dependence placed on operator precedence (operators '+' and '*'){{$}}
    return x;
}

unsigned long sizes(int x)
{
    unsigned long n = sizeof x;
// CHECK: {{^}}expression-shape.c:[[@LINE-1]]:29: note 9097: unparenthesized argument to sizeof operator{{$}}
    n += sizeof (x);
    n += sizeof(int);
    n += _Alignof(int);
    return n;
}
