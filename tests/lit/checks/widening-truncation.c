// Integer operations widened after they were computed: an int addition converted to long
// (776) and additions, subtractions, multiplications and left shifts converted to a
// floating type (942, 790).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e776 +e790 +e942 -si4 -sl8 -e9019 widening-truncation.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 776:' --implicit-check-not=' 790:' --implicit-check-not=' 942:' %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e776 -si4 -sl4 -e9019 widening-truncation.c 2>&1 | FileCheck --check-prefix=NARROW --implicit-check-not=' 776:' %s

long widen(int i, int j, unsigned u) {
    long l = (long)(i + j);
// CHECK: {{^}}widening-truncation.c:[[@LINE-1]]:13: info 776: possible truncation of addition{{$}}
    long m = i + j;
// CHECK: {{^}}widening-truncation.c:[[@LINE-1]]:13: info 776: possible truncation of addition{{$}}
    long small = (long)((i & 0xff) + 1);
    unsigned long n = (unsigned long)(i + j);
    return l + m + small + (long) n + u;
}

double floating(int i, int j) {
    double d = i * j;
// CHECK: {{^}}widening-truncation.c:[[@LINE-1]]:15: info 790: possibly truncated multiplication promoted to 'double'{{$}}
    d += (double)(i << j);
// CHECK: {{^}}widening-truncation.c:[[@LINE-1]]:9: info 790: possibly truncated left shift promoted to 'double'{{$}}
    d += (double)(i + j);
// CHECK: {{^}}widening-truncation.c:[[@LINE-1]]:9: note 942: possibly truncated addition promoted to 'double'{{$}}
    d += (double)(i - j);
// CHECK: {{^}}widening-truncation.c:[[@LINE-1]]:9: note 942: possibly truncated subtraction promoted to 'double'{{$}}
    d += (double)(i - 1);
    d += (double)(i / j);
    return d;
}
// NARROW: --- Global Wrap-up
