// The MISRA shape of switch statements (9042) and default clauses without a statement
// or comment (9085).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9042 +e9085 -e616 -e825 -e527 switch-syntax.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9042:' --implicit-check-not=' 9085:' %s
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9042 '+misra_interpret(any, return can replace break in switch)' switch-syntax.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=RET %s

void g(int);

void placement(int x)
{
    switch (x) {
    case 1: break;
    default: g(0); break;
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:4: note 9042: departure from MISRA switch syntax: default-clause should be either first or last{{$}}
    case 2: break;
    }
    switch (x) {
    case 1: break;
    case 2: break;
    }
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-4]]:4: note 9042: departure from MISRA switch syntax: missing default-clause{{$}}
    switch (x) { default: g(1); break; case 1: break; }
    switch (x) { case 1: break; default: g(2); break; }
    switch (x) g(3);
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:4: note 9042: departure from MISRA switch syntax: no compound statement for the body{{$}}
    switch (x) { g(4); }
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:17: note 9042: departure from MISRA switch syntax: statement before switch-case{{$}}
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-2]]:4: note 9042: departure from MISRA switch syntax: missing switch-cases{{$}}
}

int clauses(int x, bool c)
{
    switch (x) {
        int y;
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:8: note 9042: departure from MISRA switch syntax: declaration before switch-case{{$}}
    case 1:
        if (c) { case 2: g(2); }
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:17: note 9042: departure from MISRA switch syntax: switch-label's closest enclosing compound statement is not a switch body{{$}}
        break;
    case 3: g(3);
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:4: note 9042: departure from MISRA switch syntax: missing break or throw from switch-case{{$}}
    case 4: break; g(4);
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:12: note 9042: departure from MISRA switch syntax: break or throw is not the last statement in a switch-case{{$}}
    case 5: case 6: g(6); break;
    case 7: { g(7); break; }
    case 8: if (c) break; g(8);
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:4: note 9042: departure from MISRA switch syntax: missing break or throw from switch-case{{$}}
    case 9: throw 9;
    case 10: return 10;
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:4: note 9042: departure from MISRA switch syntax: missing break or throw from switch-case{{$}}
// RET-NOT: switch-syntax.cpp:[[@LINE-2]]:
    case 11: return 11; g(11);
// RET: {{^}}switch-syntax.cpp:[[@LINE-1]]:13: note 9042: departure from MISRA switch syntax: break or throw is not the last statement in a switch-case{{$}}
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-2]]:4: note 9042: departure from MISRA switch syntax: missing break or throw from switch-case{{$}}
    default: y = 0; break;
    }
    return x;
}

void defaults(int x)
{
    switch (x) { case 1: g(1); break; default: ; }
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:38: note 9042: departure from MISRA switch syntax: missing break or throw from switch-case{{$}}
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-2]]:38: note 9085: statement or comment should appear in default case{{$}}
    switch (x) { case 1: g(1); break; default: break; }
// CHECK: {{^}}switch-syntax.cpp:[[@LINE-1]]:38: note 9085: statement or comment should appear in default case{{$}}
    switch (x) { case 1: g(1); break; default: /* nothing */ break; }
    switch (x) {
    default: break;
    case 1: g(1); break; // a comment later in the body counts
    }
    switch (x) { case 1: g(1); break; default: g(0); break; }
}
