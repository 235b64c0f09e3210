// Operators and Boolean values under the C:2004 underlying types.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9232 +e9233 +e9234 +e9235 +e9236 +e9224 +e9238 c2004-operators.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9232:' --implicit-check-not=' 9233:' --implicit-check-not=' 9234:' --implicit-check-not=' 9235:' --implicit-check-not=' 9236:' --implicit-check-not=' 9224:' --implicit-check-not=' 9238:' %s

typedef _Bool bool_t;
int a, b, s, i; unsigned u; unsigned char u8; bool_t flag; int *p;
void operators(void)
{
    s = !a;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:8: note 9232: expected an effectively boolean argument for operator !{{$}}
    s = (a < b) + 1;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:16: note 9232: did not expect an effectively boolean argument for operator +{{$}}
    s = a == (a < b);
    s = a && b;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:10: note 9232: expected an effectively boolean argument for operator &&{{$}}
// CHECK: {{^}}c2004-operators.c:[[@LINE-2]]:10: note 9232: expected an effectively boolean argument for operator &&{{$}}
    s = s << 2;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:8: note 9233: bitwise operator << may not be applied to operand with signed underlying type{{$}}
    s = s << i;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:8: note 9233: bitwise operator << may not be applied to operand with signed underlying type{{$}}
// CHECK: {{^}}c2004-operators.c:[[@LINE-2]]:13: note 9233: bitwise operator << may not be applied to operand with signed underlying type{{$}}
    s <<= 2;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:4: note 9233: bitwise operator <<= may not be applied to operand with signed underlying type{{$}}
// CHECK: {{^}}c2004-operators.c:[[@LINE-2]]:10: note 9233: bitwise operator <<= may not be applied to operand with signed underlying type{{$}}
    s = u8 << 40;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:14: note 9234: shift amount exceeds size of operand's underlying type{{$}}
    s = u8 << -1;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:14: note 9233: bitwise operator << may not be applied to operand with signed underlying type{{$}}
// CHECK: {{^}}c2004-operators.c:[[@LINE-2]]:14: note 9234: shift amount exceeds size of operand's underlying type{{$}}
    s = u8 << 7;
    s = u8 << i;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:14: note 9233: bitwise operator << may not be applied to operand with signed underlying type{{$}}
    s = -u;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:8: note 9235: unary minus applied to operand with unsigned underlying type{{$}}
    s = -a;
    if ((a = b) < 3 && s) { }
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:11: note 9236: assignment operator may not be used within a boolean-valued expression{{$}}
// CHECK: {{^}}c2004-operators.c:[[@LINE-2]]:20: note 9232: expected an effectively boolean argument for operator &&{{$}}
// CHECK: {{^}}c2004-operators.c:[[@LINE-3]]:11: note 9236: assignment operator may not be used within a boolean-valued expression{{$}}
    flag = a;
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:11: note 9224: expression is not effectively boolean and must be explicitly tested for zero{{$}}
    flag = a < b;
    switch (a < b) { default: break; }
// CHECK: {{^}}c2004-operators.c:[[@LINE-1]]:4: note 9238: switch condition may not be boolean{{$}}
    switch (a) { default: break; }
}
