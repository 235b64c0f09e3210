// Side effects in the initializer of an automatic aggregate (615) matter in C90 only.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c89 -e2701 -e9019 aggregate-initializers.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 615:' %s
// RUN: cd %S && %tarvex -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -e2701 -e9019 -e446 -std=c99 aggregate-initializers.c 2>&1 | FileCheck --check-prefix=C99 --implicit-check-not=' 615:' %s

struct S { int a; int b; };
int f(void);
int counter;

int use(void) {
    struct S s = { f(), 1 };
// CHECK: {{^}}aggregate-initializers.c:[[@LINE-1]]:19: warning 615: auto aggregate initializer has side effects{{$}}
    struct S t = { 1, counter++ };
// CHECK: {{^}}aggregate-initializers.c:[[@LINE-1]]:22: warning 615: auto aggregate initializer has side effects{{$}}
    static struct S u = { 2, 3 };
    struct S v = { 1, 2 };
    return s.a + t.b + u.a + v.b;
}
// C99: --- Module:
