// The shape of switch statements: clauses without an unconditional break, case values
// outside the condition's values, a case after the default, constant and Boolean
// conditions, too few cases and bodies that are no block.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9077 +e9090 +e650 +e9139 +e837 +e764 +e9081 +e9181 +e868 +e9042 +e483 switch-structure.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9077:' --implicit-check-not=' 9090:' --implicit-check-not=' 650:' --implicit-check-not=' 9139:' --implicit-check-not=' 837:' --implicit-check-not=' 764:' --implicit-check-not=' 9081:' --implicit-check-not=' 9181:' --implicit-check-not=' 868:' --implicit-check-not=' 9042: departure from MISRA switch syntax: no compound' --implicit-check-not=' 483:' %s

void f(void);
void g(void);

void clauses(int x)
{
    switch (x) {
    case 1:
        f();
        break;
    default:
        g();
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:8: note 9077: missing unconditional break from final switch case{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-3]]:4: note 9090: switch case lacks unconditional break or throw{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-8]]:4: note 9181: switch contains fewer than two non-default switch cases{{$}}
    }
    switch (x) {
    case 1: { f(); break; }
    case 2:
    case 3:
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:4: note 9090: switch case lacks unconditional break or throw{{$}}
        f();
    case 4:
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:4: note 9090: switch case lacks unconditional break or throw{{$}}
        return;
    case 5: {
        f();
    case 6:
        g();
        break;
    }
    case 7:
        break;
    }
    switch (x) {
    case 1:
        break;
    case 2:
        f();
        break;
    }
}

void values(unsigned char c, int x, _Bool b)
{
    switch (c) {
    case 1:
        break;
    case 300:
// CHECK-DAG: {{^}}switch-structure.c:[[@LINE-1]]:4: warning 650: constant '300' out of range for operator 'case'{{$}}
        break;
    case 255:
        break;
    // A label in parentheses is the literal it holds; a negative or computed label and a
    // character constant are worked out by the evaluator. The labels are reported from the
    // last one up.
    case (256):
// CHECK-DAG: {{^}}switch-structure.c:[[@LINE-1]]:4: warning 650: constant '256' out of range for operator 'case'{{$}}
        break;
    case -1:
// CHECK-DAG: {{^}}switch-structure.c:[[@LINE-1]]:4: warning 650: constant '-1' out of range for operator 'case'{{$}}
        break;
    case 1 << 9:
// CHECK-DAG: {{^}}switch-structure.c:[[@LINE-1]]:4: warning 650: constant '512' out of range for operator 'case'{{$}}
        break;
    case 'a':
        break;
    }
    switch (0) {
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:12: info 837: switch condition is a constant expression{{$}}
    case 0:
        break;
    case 1:
        break;
    }
    switch (x > 0) {
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:12: warning 483: switching on a boolean value{{$}}
    case 0:
        break;
    case 1:
        break;
    }
    switch (b) {
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:12: warning 483: switching on a boolean value{{$}}
    case 0:
        break;
    case 1:
        break;
    }
}

void shapes(int x)
{
    switch (x) {
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:4: info 764: switch with no cases{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-2]]:4: note 9081: too few independent cases for switch{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-3]]:4: note 9181: switch contains fewer than two non-default switch cases{{$}}
    default:
        break;
    }
    switch (x) {
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:4: note 9081: too few independent cases for switch{{$}}
    case 1:
    case 2:
        break;
    }
    switch (x) {
    case 1:
    case 2:
        break;
    default:
        break;
    }
    switch (x) {
    default:
        f();
        break;
    case 1:
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:4: note 9139: case label follows default in switch statement{{$}}
        break;
    case 2:
        break;
    }
    switch (x)
    case 1:
        f();
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:8: note 9077: missing unconditional break from final switch case{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-4]]:4: note 9081: too few independent cases for switch{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-5]]:4: note 9181: switch contains fewer than two non-default switch cases{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-5]]:4: info 868: degenerate switch encountered{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-7]]:4: note 9042: departure from MISRA switch syntax: no compound statement for the body{{$}}
    switch (x) {
// CHECK: {{^}}switch-structure.c:[[@LINE-1]]:4: info 764: switch with no cases{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-2]]:4: note 9081: too few independent cases for switch{{$}}
// CHECK: {{^}}switch-structure.c:[[@LINE-3]]:4: note 9181: switch contains fewer than two non-default switch cases{{$}}
    }
}
