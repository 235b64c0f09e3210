// An exclusive or of characters is a character: every bit above the operands' own comes
// from their signs, so storing it back in a char loses nothing (a masking loop, a checksum).
// An operand wider than the target keeps 734.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e734 xor-precision.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 734:' %s

void mask(char *out, const char *data, const unsigned char *key, unsigned long n)
{
    for (unsigned long i = 0; i < n; i++)
        out[i] = data[i] ^ (char)key[i % 4];
}

char checksum(const signed char *p, int n, char seed)
{
    signed char s = 0;
    char c = seed;
    for (int i = 0; i < n; i++) {
        s = s ^ p[i];
        c ^= (char)p[i];
    }
    return (char)(c ^ s);
}

void wider(char *out, char c, int i, unsigned char u)
{
    out[0] = c ^ i;
// CHECK: {{^}}xor-precision.c:[[@LINE-1]]:11: info 734: loss of precision (assignment) from 31 bits to 7 bits{{$}}
    out[1] = c ^ 0x100;
// CHECK: {{^}}xor-precision.c:[[@LINE-1]]:11: info 734: loss of precision (assignment) from 9 bits to 7 bits{{$}}
    out[2] = c ^ u;
// CHECK: {{^}}xor-precision.c:[[@LINE-1]]:11: info 734: loss of precision (assignment) from 8 bits to 7 bits{{$}}
}
