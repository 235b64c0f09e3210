// The shape of if statements: bodies that are no block, else-if chains without a final
// else or with an empty one, and empty if statements.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9012 +e548 +e9013 +e9063 +e891 if-statements.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9012:' --implicit-check-not=' 548:' --implicit-check-not=' 9013:' --implicit-check-not=' 9063:' --implicit-check-not=' 891:' %s

void f(void);
void g(void);

void bodies(int a, int b)
{
    if (a)
        f();
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:8: note 9012: body should be a compound statement{{$}}
    if (a) {
        f();
    } else
        g();
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:8: note 9012: body should be a compound statement{{$}}
    if (a) {
        f();
    } else if (b) {
        g();
    } else {
        f();
    }
}

void chains(int a, int b, int c)
{
    if (a);
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:10: note 9012: body should be a compound statement{{$}}
// CHECK: {{^}}if-statements.c:[[@LINE-2]]:10: warning 548: if statement has no body or else{{$}}
    if (a); else g();
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:10: note 9012: body should be a compound statement{{$}}
// CHECK: {{^}}if-statements.c:[[@LINE-2]]:17: note 9012: body should be a compound statement{{$}}
    if (a) f(); else if (b);
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:11: note 9012: body should be a compound statement{{$}}
// CHECK: {{^}}if-statements.c:[[@LINE-2]]:27: warning 548: if statement has no body or else{{$}}
// CHECK: {{^}}if-statements.c:[[@LINE-3]]:4: note 9013: no 'else' at end of 'if ... else if' chain{{$}}
// CHECK: {{^}}if-statements.c:[[@LINE-4]]:16: supplemental 891: final 'else if' is here{{$}}
// CHECK: {{^}}if-statements.c:[[@LINE-5]]:27: note 9012: body should be a compound statement{{$}}
    if (a) {
        f();
    } else if (b) {
        g();
    } else {}
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:11: note 9063: no comment or action in the 'else' that terminates 'if ... else if' chain{{$}}
    if (a) {
        f();
    } else if (b) {
        g();
    } else { /* nothing to do */ }
    if (a) {
        f();
    } else if (b) {
        g();
    } else {;}
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:11: note 9063: no comment or action in the 'else' that terminates 'if ... else if' chain{{$}}
    if (a) {
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:4: note 9013: no 'else' at end of 'if ... else if' chain{{$}}
        f();
    } else if (b) {
        g();
    } else if (c) {
// CHECK: {{^}}if-statements.c:[[@LINE-1]]:6: supplemental 891: final 'else if' is here{{$}}
        f();
    }
}
