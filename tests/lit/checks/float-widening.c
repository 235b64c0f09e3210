// Conversions involving a floating type that go to a type of more bits.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e919 float-widening.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 919:' %s

double w(float f) { return f; }
// CHECK: {{^}}float-widening.c:[[@LINE-1]]:20: note 919: implicit conversion (return) from lower precision type 'float' to higher precision type 'double'{{$}}

struct Point { int x; };

void inits(float f, double d, int i, long long ll, short s, struct Point *p)
{
    double from_float = f;
// CHECK: {{^}}float-widening.c:[[@LINE-1]]:11: note 919: implicit conversion (initialization) from lower precision type 'float' to higher precision type 'double'{{$}}
    float from_double = d;
    double from_int = i;
// CHECK: {{^}}float-widening.c:[[@LINE-1]]:11: note 919: implicit conversion (initialization) from lower precision type 'int' to higher precision type 'double'{{$}}
    int from_float_int = f;   /* equal sizes */
    long long wide = f;
// CHECK: {{^}}float-widening.c:[[@LINE-1]]:14: note 919: implicit conversion (initialization) from lower precision type 'float' to higher precision type 'long long'{{$}}
    long long integers = s;   /* integer to integer is never judged here */
    struct Point *same = p;
    d = f;
// CHECK: {{^}}float-widening.c:[[@LINE-1]]:6: note 919: implicit conversion (assignment) from lower precision type 'float' to higher precision type 'double'{{$}}
}
