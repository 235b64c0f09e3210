// Operations on two constants widened after they were computed (776, 790, 942): the
// result is known, so only one that leaves its type (an overflow) may have been truncated;
// a result the type holds is exact whatever the bit count of its operands suggests.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e776 +e790 +e942 -e648 -e9019 -si4 -sl8 widening-constants.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 776:' --implicit-check-not=' 790:' --implicit-check-not=' 942:' %s
#define INT_MAX 2147483647
#define CHUNK_MAX (INT_MAX / 2 + 1)
long chunk(void) { return CHUNK_MAX; }
long edge(void) { return (long)(INT_MAX - 1 + 1); }
double square(void) { return 46340 * 46340; }
double shifted(void) { return 1 << 30; }
double below(void) { return INT_MAX - 5 - 1; }
/* Past the type: the result wrapped before it was widened. */
long past(void) { return (long)(INT_MAX + 1); }
// CHECK: {{^}}widening-constants.c:[[@LINE-1]]:25: info 776: possible truncation of addition{{$}}
double past_square(void) { return 46341 * 46341; }
// CHECK: {{^}}widening-constants.c:[[@LINE-1]]:34: info 790: possibly truncated multiplication promoted to 'double'{{$}}
double past_shift(void) { return 1 << 31; }
// CHECK: {{^}}widening-constants.c:[[@LINE-1]]:33: info 790: possibly truncated left shift promoted to 'double'{{$}}
double past_sum(void) { return INT_MAX + 1; }
// CHECK: {{^}}widening-constants.c:[[@LINE-1]]:31: note 942: possibly truncated addition promoted to 'double'{{$}}
/* One operand not constant: the bit count decides as before. */
long some(int i) { return (long)(i + CHUNK_MAX); }
// CHECK: {{^}}widening-constants.c:[[@LINE-1]]:26: info 776: possible truncation of addition{{$}}
