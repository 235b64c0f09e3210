// Essential types of C operands, casts, conversions and composite expressions.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9027 +e9028 +e9029 +e9030 +e9031 +e9032 +e9033 +e9034 essential-types.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9027:' --implicit-check-not=' 9028:' --implicit-check-not=' 9029:' --implicit-check-not=' 9030:' --implicit-check-not=' 9031:' --implicit-check-not=' 9032:' --implicit-check-not=' 9033:' --implicit-check-not=' 9034:' %s
// The same code as C++ has no essential types: nothing at all.
// RUN: cp %s %t.cpp && %tarvex -b -v -h1 -e686 -w0 '-width(0)' +e9027 +e9028 +e9029 +e9030 +e9031 +e9032 +e9033 +e9034 %t.cpp 2>&1 | FileCheck --allow-empty --check-prefix=CPP %s
// CPP-NOT: {{.}}

#define true 1
#define false 0
typedef _Bool bool_t;
enum color { RED, GREEN };
enum shape { SQUARE };
enum { LONELY = 300 };
enum onoff { OFF = 0, ON = 1 };
struct bits { unsigned int f : 3; int g : 12; };

int s, s2; unsigned u; char c; unsigned char uc; short s16; long long s64;
double d; float fl; bool_t flag; enum color col; enum shape shp; struct bits b;
int arr[4];

void operands(void)
{
    s = s << 3;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9027: a signed value is not an appropriate left operand to <<{{$}}
    u = u << -1;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9027: a signed value is not an appropriate right operand to <<{{$}}
    u = u << s;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9027: a signed value is not an appropriate right operand to <<{{$}}
    u = u << 3;
    d = d + d;
    s = (d == 0.0) + (d == 1.0);
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:19: note 9027: a boolean value is not an appropriate left operand to +{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:19: note 9027: a boolean value is not an appropriate right operand to +{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-3]]:24: note 9027: a floating point value is not an appropriate left operand to =={{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-4]]:24: note 9027: a floating point value is not an appropriate right operand to =={{$}}
    s = flag && 1;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:8: note 9034: cannot assign 'boolean' to different essential type 'signed32'{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:13: note 9027: a signed value is not an appropriate right operand to &&{{$}}
    s = col + shp;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:8: note 9034: cannot assign 'unsigned32' to different essential type 'signed32'{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:12: note 9027: an enum value is not an appropriate left operand to +{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-3]]:12: note 9027: an enum value is not an appropriate right operand to +{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-4]]:12: note 9029: an enum value and an unrelated enum value cannot be used together as operands to +{{$}}
    s = 5 % 2;
    d = (double)(flag ? 1 : 2u);
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:26: note 9029: a signed value and an unsigned value cannot be used together as operands to ?:{{$}}
    s = s ? 1 : 2;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9027: a signed value is not an appropriate conditional operand to ?:{{$}}
    s = arr[c];
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:8: note 9027: a character value is not an appropriate right operand to []{{$}}
    s = -u;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:8: note 9034: cannot assign 'unsigned32' to different essential type 'signed32'{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:8: note 9027: an unsigned value is not an appropriate operand to -{{$}}
    s = !s;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:8: note 9034: cannot assign 'boolean' to different essential type 'signed32'{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:8: note 9027: a signed value is not an appropriate operand to !{{$}}
    c = c + 1;
    s = c + c;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9028: a character value is not an appropriate operand to +{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:10: note 9028: a character value is not an appropriate operand to +{{$}}
    s = 1 - c;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9029: a signed value and a character value cannot be used together as operands to -{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:10: note 9028: a character value is not an appropriate operand to -{{$}}
    s = c - 'a';
    s = flag && true;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:8: note 9034: cannot assign 'boolean' to different essential type 'signed32'{{$}}
}

void casts(void)
{
    flag = (bool_t)1;
    flag = (bool_t)0u;
    flag = (bool_t)2;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:11: note 9030: cannot cast a signed value to a boolean type{{$}}
    col = (enum color)shp;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9030: cannot cast an enum value to an unrelated enum type{{$}}
    s = (int)'a';
    c = (char)1.5;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:8: note 9030: cannot cast a floating point value to a character type{{$}}
    s64 = (long long)(s + s2);
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9033: cannot cast 'signed32' to wider essential type 'signed64'{{$}}
    u = (unsigned)(s + s2);
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:8: note 9033: cannot cast 'signed32' to different essential type 'unsigned32'{{$}}
    s16 = (short)(s + s2);
}

void conversions(void)
{
    uc = 300;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:9: note 9034: cannot assign 'signed16' to different essential type 'unsigned8'{{$}}
    uc = 200;
    uc = -1;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:9: note 9034: cannot assign 'signed8' to different essential type 'unsigned8'{{$}}
    s16 = s;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9034: cannot assign 'signed32' to narrower essential type 'signed16'{{$}}
    s = s16;
    fl = 1.0;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:9: note 9034: cannot assign 'float64' to narrower essential type 'float32'{{$}}
    uc += 1;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9034: cannot assign 'signed32' to different essential type 'unsigned8'{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:7: note 9029: an unsigned value and a signed value cannot be used together as operands to +={{$}}
    s64 = s + s2;
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9031: cannot assign a composite expression of type 'signed32' to an object of wider type 'signed64'{{$}}
    s64 = s;
    float v[3] = { 0 };
    float w[2] = { 0, 0 };
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:19: note 9034: cannot assign 'signed8' to different essential type 'float32'{{$}}
// CHECK: {{^}}essential-types.c:[[@LINE-2]]:22: note 9034: cannot assign 'signed8' to different essential type 'float32'{{$}}
    (void)v; (void)w;
    switch (uc) { case 300: break; case 200: break; }
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:23: note 9034: cannot assign 'signed16' to different essential type 'unsigned8'{{$}}
    s = s + (s16 * s16);
// CHECK: {{^}}essential-types.c:[[@LINE-1]]:10: note 9032: right operand to + is a composite expression of type 'signed16' which is smaller than the left operand of type 'signed32'{{$}}
}
