// Conversions, casts and operators judged by C++ underlying types.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9114 +e9116 +e9117 +e9119 +e9120 +e9121 +e9122 +e9123 +e9124 +e9125 +e9126 +e9130 +e9134 underlying-type-conversions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9114:' --implicit-check-not=' 9116:' --implicit-check-not=' 9117:' --implicit-check-not=' 9119:' --implicit-check-not=' 9120:' --implicit-check-not=' 9121:' --implicit-check-not=' 9122:' --implicit-check-not=' 9123:' --implicit-check-not=' 9124:' --implicit-check-not=' 9125:' --implicit-check-not=' 9126:' --implicit-check-not=' 9130:' --implicit-check-not=' 9134:' %s

unsigned char u8a, u8b; unsigned u; int i, j; short s; float f; double d; long long ll;
unsigned char c; int *p;
void take(unsigned);
void conversions()
{
    unsigned sum = u8a + u8b;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:13: note 9114: implicit conversion of underlying type of integer cvalue expression from 'unsigned char' to 'unsigned int'{{$}}
    unsigned five = 5;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:13: note 9117: implicit conversion from 'signed char' to 'unsigned int' changes signedness of underlying type{{$}}
    u = i;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:6: note 9117: implicit conversion from 'int' to 'unsigned int' changes signedness of underlying type{{$}}
    const unsigned &r = i;
    short narrow = i;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:19: note 9119: implicit conversion of integer to smaller underlying type ('int' to 'short'){{$}}
    short named = static_cast<short>(i);
    float single = d;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:19: note 9120: implicit conversion of floating point to smaller underlying type ('double' to 'float'){{$}}
    s += i;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:6: note 9114: implicit conversion of underlying type of integer cvalue expression from 'int' to 'short'{{$}}
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-2]]:6: note 9119: implicit conversion of integer to smaller underlying type ('int' to 'short'){{$}}
    p += 2;
    long long wide = static_cast<long long>(i + j);
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:21: note 9123: cast of integer cvalue expression to larger type{{$}}
    unsigned flipped = (unsigned)(i + j);
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:23: note 9125: cast of integer cvalue expression changes signedness{{$}}
    int truncated = (int)(f * 2.0f);
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:20: note 9122: cast of cvalue expression from floating point to integer type{{$}}
    double widened = (double)(i + 1);
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:21: note 9121: cast of cvalue expression from integer to floating point type{{$}}
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-2]]:21: note 9123: cast of integer cvalue expression to larger type{{$}}
    int plain = (int)f;
    int complement = 0;
    complement = ~c;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:15: note 9114: implicit conversion of underlying type of integer cvalue expression from 'unsigned char' to 'int'{{$}}
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-2]]:15: note 9117: implicit conversion from 'unsigned char' to 'int' changes signedness of underlying type{{$}}
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-3]]:17: note 9126: the result of the ~ operator applied to an object with an underlying type of 'unsigned char' must be cast to 'unsigned char' in this context{{$}}
    c = (unsigned char)~c;
    c = (unsigned char)(~c);
    int masked = i & 1;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:19: note 9130: bitwise operator '&' applied to signed underlying type{{$}}
    u = u >> i;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:10: note 9130: bitwise operator '>>' applied to signed underlying type{{$}}
    u <<= i;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:6: note 9130: bitwise operator '<<=' applied to signed underlying type{{$}}
    int negated = -u;
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-1]]:8: note 9114: implicit conversion of underlying type of integer cvalue expression from 'unsigned int' to 'int'{{$}}
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-2]]:8: note 9117: implicit conversion from 'unsigned int' to 'int' changes signedness of underlying type{{$}}
// CHECK: {{^}}underlying-type-conversions.cpp:[[@LINE-3]]:18: note 9134: unary minus applied to operand with unsigned underlying type{{$}}
    int negative = -i;
    (void)sum; (void)five; (void)r; (void)narrow; (void)named; (void)single; (void)wide;
    (void)flipped; (void)truncated; (void)widened; (void)plain; (void)masked; (void)negated;
    (void)negative;
}
