// Increments and decrements combined with other side effects in one full expression (9049).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9049 combined-side-effects.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9049:' %s

int f(void);

int full_expressions(int i, int j, int x, int *a)
{
    i++;
    x = i++;
// CHECK: {{^}}combined-side-effects.c:[[@LINE-1]]:9: note 9049: increment/decrement operation combined with other operation with side-effects{{$}}
    a[i++] = f();
// CHECK: {{^}}combined-side-effects.c:[[@LINE-1]]:7: note 9049: increment/decrement operation combined with other operation with side-effects{{$}}
    i++, j++;
// CHECK: {{^}}combined-side-effects.c:[[@LINE-1]]:5: note 9049: increment/decrement operation combined with other operation with side-effects{{$}}
    int b = i++ + f();
// CHECK: {{^}}combined-side-effects.c:[[@LINE-1]]:13: note 9049: increment/decrement operation combined with other operation with side-effects{{$}}
    int c = i++;
    if ((x = i--))
// CHECK: {{^}}combined-side-effects.c:[[@LINE-1]]:14: note 9049: increment/decrement operation combined with other operation with side-effects{{$}}
        x = 0;
    for (; i < j; i++, j--)  /* the increment clause is no full expression here */
        x += a[i];
    while (--j > f())
// CHECK: {{^}}combined-side-effects.c:[[@LINE-1]]:11: note 9049: increment/decrement operation combined with other operation with side-effects{{$}}
        ;
    x = f() + f();  /* no increment */
    return i++ + f() + b + c;
// CHECK: {{^}}combined-side-effects.c:[[@LINE-1]]:12: note 9049: increment/decrement operation combined with other operation with side-effects{{$}}
}
