// Constant values where a Boolean is expected, the loop forms while (1) and
// do ... while (0), and switch statements without default.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e506 +e716 +e717 +e744 constant-conditions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 506:' --implicit-check-not=' 716:' --implicit-check-not=' 717:' --implicit-check-not=' 744:' %s

void g(int);
enum E { A, B };

void loops(int x)
{
    if (0) g(1);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:8: warning 506: constant value used in Boolean context (if statement condition){{$}}
    while (1) { g(2); }
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:11: info 716: infinite loop via while{{$}}
    for (;;) { g(3); }
    while (2) { g(4); }
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:11: warning 506: constant value used in Boolean context (while statement condition){{$}}
    do { g(5); } while (0);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:24: info 717: monocarpic do-while used to group statements{{$}}
    do { g(6); } while (1);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:24: warning 506: constant value used in Boolean context (do statement condition){{$}}
    for (; 3 > 2;) { g(7); }
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:11: warning 506: constant value used in Boolean context (for statement condition){{$}}
    if (x = 5) g(8);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:12: warning 506: constant value used in Boolean context (if statement condition){{$}}
    g(x && 1);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:11: warning 506: constant value used in Boolean context (right operand to && operator){{$}}
    g(0 || x);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:6: warning 506: constant value used in Boolean context (left operand to || operator){{$}}
    g(2 && x);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:6: warning 506: constant value used in Boolean context (left operand to && operator){{$}}
    g(x || 3);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:11: warning 506: constant value used in Boolean context (right operand to || operator){{$}}
    g(!0);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:7: warning 506: constant value used in Boolean context (operand to ! operator){{$}}
    g(1 ? x : 2);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:6: warning 506: constant value used in Boolean context (conditional operator condition){{$}}
    g(2 ?: x);
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:6: warning 506: constant value used in Boolean context (conditional operator condition){{$}}
    g(x ?: 2);
    g(1.0 && x);    /* floating */
    g(x ? 1 : 0);
    int a[(3 > 2) ? 1 : 2];   /* an array bound */
    g(a[0]);
}

void switches(int x, enum E e)
{
    switch (x) { case 1: break; case 2: break; }
// CHECK: {{^}}constant-conditions.c:[[@LINE-1]]:4: info 744: switch statement has no default{{$}}
    switch (e) { case A: break; case B: break; }
    switch (x) { case 1: break; default: break; }
}

// Operators that are constant as a whole test nothing at run time.
_Static_assert(sizeof(int) == 4 && sizeof(char) == 1, "sizes");
enum Limits { LIMIT = (sizeof(long) > 4 || sizeof(int) > 2) ? 64 : 32 };
