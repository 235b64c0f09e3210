// memcmp over floating-point values (2499) and over structures whose compared bytes reach
// a floating-point field (2498 with its notes).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e2499 +e2498 memcmp-floating.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 2499:' --implicit-check-not=' 2498:' --implicit-check-not=' 891:' %s

int memcmp(const void *a, const void *b, unsigned long n);

struct A { int i; double d; };
struct B { char c; struct A a; };
struct Plain { int i; char *p; double v[4]; };

int compare(double x, double y, float z, struct A a1, struct A a2, struct B b1, struct B b2,
            struct Plain p1, struct Plain p2)
{
    int r = memcmp(&x, &y, sizeof x);
// CHECK: {{^}}memcmp-floating.c:[[@LINE-1]]:12: warning 2499: comparison of object representations of floating point values of type 'double' may produce unexpected results that differ from a value equality test{{$}}
    r += memcmp(&z, (const void *)&y, sizeof z);
// CHECK: {{^}}memcmp-floating.c:[[@LINE-1]]:9: warning 2499: comparison of object representations of floating point values of types 'float' and 'double' may produce unexpected results that differ from a value equality test{{$}}
    r += memcmp(&a1, &a2, 4);  /* ends before d */
    r += memcmp(&a1, &a2, 9);
// CHECK: {{^}}memcmp-floating.c:[[@LINE-1]]:9: warning 2498: comparison of object representations of floating point values of member 'A::d' of type 'double' may produce unexpected results that differ from a value equality test{{$}}
// CHECK: {{^}}memcmp-floating.c:7:25: supplemental 891: declared here{{$}}
    r += memcmp(&b1, &b2, sizeof b1);
// CHECK: {{^}}memcmp-floating.c:[[@LINE-1]]:9: warning 2498: comparison of object representations of floating point values of member 'A::d' of type 'double' may produce unexpected results that differ from a value equality test{{$}}
// CHECK: {{^}}memcmp-floating.c:7:25: supplemental 891: declared here{{$}}
// CHECK: {{^}}memcmp-floating.c:8:7: supplemental 891: nested within compared type 'struct B'{{$}}
    r += memcmp(&b1, &b2, 16);  /* B::a.d starts at 16 */
    r += memcmp(&p1, &p2, sizeof p1);  /* no floating field outside arrays */
    r += memcmp(&a1, &b1, sizeof a1);  /* different structures */
    return r;
}
