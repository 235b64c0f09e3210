// Zero operands (835), shift counts (598, 9053, 572) and shifts of signed quantities
// (701 to 704).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e835 +e598 +e572 +e701 +e702 +e703 +e704 zero-operands-and-shifts.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 835:' --implicit-check-not=' 598:' --implicit-check-not=' 572:' --implicit-check-not=' 701:' --implicit-check-not=' 702:' --implicit-check-not=' 703:' --implicit-check-not=' 704:' %s
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9053 zero-operands-and-shifts.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9053:' --check-prefix=MISRA %s

enum { ZERO, ONE };
int zeros(int x) {
  int r = x * 0;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:12: info 835: zero given as right argument to *{{$}}
  r += 0 + x;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:9: info 835: zero given as left argument to +{{$}}
  r += x * ZERO;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:9: info 835: zero given as right argument to *{{$}}
  r += -0;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:7: info 835: zero given as argument to - in a constant expression{{$}}
  r += x == 0;   /* comparisons are not judged */
  r += x + ZERO; /* an enumerator 0 added or shifted is not judged */
  r += -(0);
  r += 4 * 0;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:9: info 835: zero given as right argument to * in a constant expression{{$}}
  return r;
}
int shifts(int i, unsigned char c, long long ll, unsigned u) {
  int r = i << 32;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:15: warning 598: excessive shift value (precision '32' shifted by '32'){{$}}
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-2]]:10: info 701: shift left of signed quantity (int){{$}}
// MISRA: {{^}}zero-operands-and-shifts.c:[[@LINE-3]]:10: note 9053: the shift value is at least the precision of the essential type of the left hand side{{$}}
  r += i << -1;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:12: warning 598: excessive shift value (precision '32' shifted by '-1'){{$}}
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-2]]:7: info 701: shift left of signed quantity (int){{$}}
// MISRA: {{^}}zero-operands-and-shifts.c:[[@LINE-3]]:7: note 9053: the shift value is negative{{$}}
  r += i << 31;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:7: info 701: shift left of signed quantity (int){{$}}
  i <<= 40;      /* compound shifts are not judged by 598 */
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:2: info 701: shift left of signed quantity (int){{$}}
// MISRA: {{^}}zero-operands-and-shifts.c:[[@LINE-2]]:2: note 9053: the shift value is at least the precision of the essential type of the left hand side{{$}}
  r += c >> 8;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:7: warning 572: excessive shift value (precision 8 shifted right by 8){{$}}
// MISRA: {{^}}zero-operands-and-shifts.c:[[@LINE-2]]:7: note 9053: the shift value is at least the precision of the essential type of the left hand side{{$}}
  r += c >> 7;
  r += i << 1;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:7: info 701: shift left of signed quantity (int){{$}}
  r += (int)(ll << 1);
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:13: info 703: shift left of signed quantity (long long){{$}}
  r += 5 >> 1;
  r += -5 >> 1;
// CHECK: {{^}}zero-operands-and-shifts.c:[[@LINE-1]]:7: info 702: shift right of signed quantity (int){{$}}
  r += (int)(u << 3);
  return r;
}
