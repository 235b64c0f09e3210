// Case labels reached from the statement above (616, 825; in a switch a macro writes, the
// comment may stand in the macro's definition) and statements that control cannot reach
// (527, 827).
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

#define MIXED(h, k, n) switch (n) { case 2: h += k[1]; /* FALLTHROUGH */ case 1: h += k[0]; break; default: break; }
#define BARE(h, k, n) switch (n) { case 2: h += k[1]; case 1: h += k[0]; break; default: break; }
#define STEP(h) h++
int mixed(const int *k, int n) { int h = 0; MIXED(h, k, n); return h; }
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:44: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
int bare(const int *k, int n) { int h = 0; BARE(h, k, n); return h; }
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:43: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow.c:[[@LINE-2]]:43: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
int stepped(int n) { int h = 0; switch (n) { case 1: STEP(h); case 2: h++; break; default: break; } return h; }
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:62: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow.c:[[@LINE-2]]:62: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}

// A call that marks its place unreachable is not reported, after a switch whose labels
// all return (a generated parser's shape) or after a return; what follows it still is.
int marked(int n) { switch (n) { case 0: return 1; default: return 2; } __builtin_unreachable(); }
int markedTwice(int n) { return n; __builtin_unreachable(); n++; }
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:60: warning 527: statement is unreachable due to unconditional transfer of control by 'return' statement{{$}}

// A function declared not to return (_Noreturn, the noreturn attribute, a project's error
// helper) ends the path through its case as exit does; a helper that may return does not.
_Noreturn void fail(const char *why);
void stop(const char *why) __attribute__((noreturn));
void note(const char *why);
int failing(int n, int m)
{
    switch (n) {
    case 0:
        fail("zero");
    case 1: {
        switch (m) {
        case 0: return 1;
        default: break;
        }
        stop("one");
    }
    case 2:
        note("two");
    case 3:
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:4: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow.c:[[@LINE-2]]:4: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
        stop("three");
        n++;
// CHECK: {{^}}control-flow.c:[[@LINE-1]]:8: warning 527: statement is unreachable due to unconditional transfer of control by 'non-returning call expression' statement{{$}}
        break;
    default:
        return n;
    }
}
