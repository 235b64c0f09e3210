// The bitwise complement of signed quantities and right shifts of negative constants.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e502 +e649 signed-operators.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 502:' --implicit-check-not=' 649:' %s

int f(int i, unsigned u, char c, unsigned char uc)
{
    int sum = ~i + (-8 >> 1) + (8 >> 1);
// CHECK: {{^}}signed-operators.c:[[@LINE-1]]:14: warning 502: applying bitwise not to signed quantity{{$}}
// CHECK: {{^}}signed-operators.c:[[@LINE-2]]:20: warning 649: right shifting a negative constant expression has implementation defined behavior{{$}}
    sum += ~c;
// CHECK: {{^}}signed-operators.c:[[@LINE-1]]:11: warning 502: applying bitwise not to signed quantity{{$}}
    sum += ~0 + ~5 + (int)~u + ~uc;
    sum += ~-1;
// CHECK: {{^}}signed-operators.c:[[@LINE-1]]:11: warning 502: applying bitwise not to signed quantity{{$}}
    sum += (-8 >> -1) + (i >> 1) + (-8 >> 1u);
// CHECK: {{^}}signed-operators.c:[[@LINE-1]]:36: warning 649: right shifting a negative constant expression has implementation defined behavior{{$}}
    sum >>= 1;
    return sum;
}
