// Conversions under the C:2004 underlying types. Without -sl8 long has the size of int:
// int to long is of equal size and the same signedness, which the interpretation allows.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9225 +e9226 +e9227 +e9228 +e9229 +e9230 +e9231 c2004-conversions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9225:' --implicit-check-not=' 9226:' --implicit-check-not=' 9227:' --implicit-check-not=' 9228:' --implicit-check-not=' 9229:' --implicit-check-not=' 9230:' --implicit-check-not=' 9231:' %s

signed char sc; unsigned u; int i; long l; long long ll; unsigned char uc; float f; double d;
enum e { E0 } ev;
void takesLong(long);
int *p;
float half(void) { return d; }
// CHECK: {{^}}c2004-conversions.c:[[@LINE-1]]:26: note 9227: floating expression of underlying type 'double' cannot be implicitly converted to type 'float' because it is not a wider floating type{{$}}
// CHECK: {{^}}c2004-conversions.c:[[@LINE-2]]:26: note 9228: floating expression of underlying type 'double' cannot be implicitly converted to type 'float' because it is a return value{{$}}
void conversions(void)
{
    u = sc + 1;
// CHECK: {{^}}c2004-conversions.c:[[@LINE-1]]:6: note 9226: integral expression of underlying type 'signed char' cannot be implicitly converted to type 'unsigned int' because it is a complex expression{{$}}
// CHECK: {{^}}c2004-conversions.c:[[@LINE-2]]:6: note 9225: integral expression of underlying type 'signed char' cannot be implicitly converted to type 'unsigned int' because it is not a wider integer type of the same signedness{{$}}
    takesLong(i);
    takesLong(5);
    ev = i;
    p = 0;
    ll = l;
    int complement = ~uc;
// CHECK: {{^}}c2004-conversions.c:[[@LINE-1]]:8: note 9226: integral expression of underlying type 'unsigned char' cannot be implicitly converted to type 'int' because it is a complex expression{{$}}
// CHECK: {{^}}c2004-conversions.c:[[@LINE-2]]:8: note 9225: integral expression of underlying type 'unsigned char' cannot be implicitly converted to type 'int' because it is not a wider integer type of the same signedness{{$}}
// CHECK: {{^}}c2004-conversions.c:[[@LINE-3]]:21: note 9231: result of ~ operator applied to operand of type unsigned char must be immediately cast to unsigned char{{$}}
    uc = (unsigned char)~uc;
    uc = (unsigned char)((~uc));
    uc = ~uc;
    f = d;
// CHECK: {{^}}c2004-conversions.c:[[@LINE-1]]:8: note 9227: floating expression of underlying type 'double' cannot be implicitly converted to type 'float' because it is not a wider floating type{{$}}
    l = (long)(i + i);
    u = (unsigned)(i + i);
// CHECK: {{^}}c2004-conversions.c:[[@LINE-1]]:18: note 9229: complex integral expression may only be cast to another integral type of the same signedness no wider than the original type{{$}}
    f = (float)(d + d);
    d = (double)(f + f);
// CHECK: {{^}}c2004-conversions.c:[[@LINE-1]]:16: note 9230: complex floating expression may only be cast to another floating type no wider than the original type{{$}}
    (void)complement;
}
