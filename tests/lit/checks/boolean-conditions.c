// Conditions that are not Boolean before their conversion (9177, 9178) and case labels of
// another type than the enumeration switched on (408).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9177 +e9178 +e408 boolean-conditions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9177:' --implicit-check-not=' 9178:' --implicit-check-not=' 408:' %s

enum Color { RED, GREEN };
enum Other { GREEN2 = 5 };

int conditions(int n, int *p, int a, int b, _Bool flag)
{
    int r = 0;
    if (n)
// CHECK: {{^}}boolean-conditions.c:[[@LINE-1]]:8: note 9177: condition of 'if' statement has non-Boolean type 'int'{{$}}
        r++;
    if (n != 0 && flag)
        r++;
    if (flag || !n)
        r++;
    if ((_Bool)n)
        r++;
    while (p)
// CHECK: {{^}}boolean-conditions.c:[[@LINE-1]]:11: note 9177: condition of 'while' statement has non-Boolean type 'int *'{{$}}
        p = 0;
    while (a < b)
        a++;
    for (;;)
        break;
    for (; n; n--)
// CHECK: {{^}}boolean-conditions.c:[[@LINE-1]]:11: note 9177: condition of 'for' statement has non-Boolean type 'int'{{$}}
        r++;
    do
        r--;
    while (r - 1);
// CHECK: {{^}}boolean-conditions.c:[[@LINE-1]]:11: note 9177: condition of 'do' statement has non-Boolean type 'int'{{$}}
    r = n ? a : b;
// CHECK: {{^}}boolean-conditions.c:[[@LINE-1]]:8: note 9178: predicate of conditional operator has non-Boolean type 'int'{{$}}
    r = (a > b) ? a : b;
    return r;
}

int cases(enum Color c, int i)
{
    switch (c) {
    case RED:
        return 0;
    case 1:
        return 1;
    case GREEN2:
        return 2;
    }
// CHECK: {{^}}boolean-conditions.c:[[@LINE-3]]:9: warning 408: case expression type ('int') differs from switch expression type ('enum Color'){{$}}
// CHECK: {{^}}boolean-conditions.c:[[@LINE-6]]:9: warning 408: case expression type ('int') differs from switch expression type ('enum Color'){{$}}
    switch (i) {  /* not an enumeration: any label */
    case RED:
    case GREEN2:
        return 3;
    }
    return 4;
}
