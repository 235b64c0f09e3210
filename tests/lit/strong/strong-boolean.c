// The Boolean strong type: conditions of if, while, do and for statements.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e640 '-strong(B,Bool)' strong-boolean.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 640:' %s
// With the letter b the type is Boolean but conditions are not checked.
// RUN: cd %S && %tarvex -b -v -h1 -e686 -w0 '-width(0)' +e640 '-strong(b,Bool)' strong-boolean.c 2>&1 | FileCheck --allow-empty --check-prefix=UNCHECKED %s
// UNCHECKED-NOT: {{.}}

typedef int Bool;
int x; Bool flag;
void f(void)
{
    if (x) { }
// CHECK: {{^}}strong-boolean.c:[[@LINE-1]]:4: warning 640: strong type mismatch: '<non-strong>' is not an acceptable boolean type for an 'if' statement (expected 'Bool'){{$}}
    if (x > 0) { }
    if (flag) { }
    if (!x) { }
    while (x) { }
// CHECK: {{^}}strong-boolean.c:[[@LINE-1]]:4: warning 640: strong type mismatch: '<non-strong>' is not an acceptable boolean type for a 'while' statement (expected 'Bool'){{$}}
    do { } while (x);
// CHECK: {{^}}strong-boolean.c:[[@LINE-1]]:4: warning 640: strong type mismatch: '<non-strong>' is not an acceptable boolean type for a 'do' statement (expected 'Bool'){{$}}
    for (;;) { break; }
    for (; x < 3;) { }
}
