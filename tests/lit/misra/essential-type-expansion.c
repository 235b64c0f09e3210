// The essential types of full expressions, level by level (flag 12): literals, constants,
// enumerations, bit-fields, character arithmetic, shifts and conditional arms.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9903 +f12 essential-type-expansion.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9903:' %s
// Without the flag, nothing.
// RUN: cd %S && %tarvex -b -v -h1 -e686 -w0 '-width(0)' +e9903 essential-type-expansion.c 2>&1 | FileCheck --allow-empty --check-prefix=OFF %s
// OFF-NOT: {{.}}

#define true 1
enum { LONELY = 300 };
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:16: note 9903: signed16{{$}}
enum e { A1, A2 } ev;
typedef enum { T1, T2 } t;
enum onoff { OFF = 0, ON = 1 };
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:19: note 9903: signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:27: note 9903: signed8{{$}}
struct bits { unsigned int f : 3; int g : 12; } b;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:31: note 9903: signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:42: note 9903: signed8{{$}}
int a, bb, c; unsigned u; unsigned short us; unsigned char uc; char ch;
t tv; short sh; long long ll;

void expansions(void)
{
    a = a + bb * c;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = signed32 + signed32 * signed32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = signed32 + signed32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32 = signed32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-4]]:4: note 9903: signed32{{$}}
    a = 1 + 1;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = signed8 + signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = 100000 + 1;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = signed32 + signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = signed32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = 300u;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = unsigned16{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32{{$}}
    a = 0u;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = unsigned8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32{{$}}
    a = -1;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = -signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = -u;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = -unsigned32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = unsigned32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = ~0u;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = ~unsigned8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = unsigned32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = ~(unsigned char)0;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = ~(unsigned8)signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = ~unsigned8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32 = unsigned8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-4]]:4: note 9903: signed32{{$}}
    a = 'a' + 1;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = character + signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = character{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = 'a' + 'b';
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = character + character{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = signed32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = us << 2;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = unsigned16 << signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = unsigned16{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = 1u << 31;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = unsigned8 << signed8{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = unsigned32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = (a, bb);
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = (signed32 , signed32){{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = (signed32){{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a += bb;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 += signed32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32{{$}}
    a = true;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = boolean{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32{{$}}
    a = LONELY;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = signed16{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32{{$}}
    a = A1 + T1 + ON;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = enum (e) + enum (t) + boolean{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = signed32 + boolean{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32 = signed32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-4]]:4: note 9903: signed32{{$}}
    a = b.f + b.g;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = unsigned8 + signed16{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = signed32{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
    a = c ? (short)1 : 2LL;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = signed32 ? (signed16)signed8 : signed64{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = signed32 ? signed16 : signed64{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32 = signed64{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-4]]:4: note 9903: signed32{{$}}
    a = c ? uc : 2.0;
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-1]]:4: note 9903: signed32 = signed32 ? unsigned8 : float64{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-2]]:4: note 9903: signed32 = float64{{$}}
// CHECK: {{^}}essential-type-expansion.c:[[@LINE-3]]:4: note 9903: signed32{{$}}
}
