// Case labels reached from the statement above (616, 825) and statements that control
// cannot reach (527, 827).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e825 +e827 control-flow.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 616:' --implicit-check-not=' 825:' --implicit-check-not=' 527:' --implicit-check-not=' 827:' %s
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e825 +e827 +fub control-flow.c 2>&1 | FileCheck --strict-whitespace --check-prefix=UB %s

void exit(int);
#define EMPTY(x)
void g(int);
enum E { A, B };
struct Bits { unsigned one : 1; };

static int fall(int x)
{
    int r = 0;
    switch (x) {
    case 1: r = 1;
    case 2: r = 2; break;
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:4: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow.c:[[@LINE-2]]:4: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
    case 3: r = 3;
        /* on to the next */
    case 4: r = 4; break;
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:4: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
    case 5: r = 5;
        //lint -fallthrough
    case 6: r = 6; break;
    case 11: {
        r = 11;
        /* on to the next */
    }
    case 12: {
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:4: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
        r = 12;
        __attribute__((fallthrough));
    }
    case 7: case 8: r = 8; break;
    case 13: EMPTY(13);
    case 14: EMPTY(14);
    case 15: r = 15; break;
    case 9: if (r) return 1; else return 2;
    case 10: { r = 10; break; }
    default: break;
    }
    return r;
}

static int unreachable(int x, int y)
{
    if (x) {
        return 1;
        x++;
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:8: warning 527: statement is unreachable due to unconditional transfer of control by 'return' statement{{$}}
        y++;
    again:
        x--;
        goto again;
        y--;
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:8: warning 527: statement is unreachable due to unconditional transfer of control by 'goto' statement{{$}}
    }
    if (y) {
        exit(0);
        while (x) { g(x); }
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:8: info 827: loop can only be reached via goto due to unconditional transfer of control by 'non-returning call expression' statement{{$}}
    }
    for (;;) {
        if (x) break;
    }
    while (0) { }
    while (y) { }
    for (;;) { g(1); }
    g(2);
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:4: warning 527: statement is unreachable due to unconditional transfer of control by 'for' statement{{$}}
    return 0;
}

static int switches(int x, enum E e, struct Bits bits)
{
    switch (x) {
        int quiet;
        int loud = 1;
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:8: warning 527: statement is unreachable due to unconditional transfer of control by 'switch' statement{{$}}
    case 1:
// The unreachable declaration completes, so the label is entered from it.
// CHECK: {{^}}control-flow.c:[[@LINE-2]]:4: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
        g(loud + quiet);
        break;
    default:
        break;
    }
    switch (x) {
    case 1:
        return 1;
        break;
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:8: warning 527: statement is unreachable due to unconditional transfer of control by 'return' statement{{$}}
// UB-NOT: control-flow.c:[[@LINE-2]]:
        break;
// UB: {{^}}control-flow.c:[[@LINE-1]]:8: warning 527: statement is unreachable due to unconditional transfer of control by 'return' statement{{$}}
    default:
        return 2;
    }
    switch (e) { case A: return 1; case B: return 2; }
    g(3);
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:4: warning 527: statement is unreachable due to unconditional transfer of control by 'switch' statement{{$}}
    switch (x) { case 0: return 1; case 1: return 2; }
    switch ((_Bool)x) { case 0: return 1; case 1: return 2; }
    switch (bits.one) { case 0: return 1; case 1: return 2; }
    g(4);
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:4: warning 527: statement is unreachable due to unconditional transfer of control by 'switch' statement{{$}}
    return 0;
}

int main(void) { int x = 0; return x; x = 1; }
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:38: warning 527: statement is unreachable due to unconditional transfer of control by 'return' statement{{$}}

int use(void) { return fall(1) + unreachable(1, 2) + switches(1, A, (struct Bits){0}); }
