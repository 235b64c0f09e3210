// An integer cast to a pointer of fewer bits, under the default sizes (32-bit pointers).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e507 +e511 +e519 +e923 cast-kinds-narrow.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 507:' --implicit-check-not=' 511:' --implicit-check-not=' 519:' --implicit-check-not=' 923:' %s

int *narrow(long long wide, int i)
{
    int *p = (int *)wide;
// CHECK: {{^}}cast-kinds-narrow.c:[[@LINE-1]]:13: warning 511: explicit cast from 'long long' to 'int *' (64 bits to 32 bits){{$}}
// CHECK: {{^}}cast-kinds-narrow.c:[[@LINE-2]]:13: note 923: explicit cast from 'long long' to 'int *'{{$}}
    int *q = (int *)i;
// CHECK: {{^}}cast-kinds-narrow.c:[[@LINE-1]]:13: note 923: explicit cast from 'int' to 'int *'{{$}}
    return p ? p : q;
}
