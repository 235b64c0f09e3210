// Comparisons decided by the range of an operand: constants out of range (650, 2650),
// quantities that cannot be negative compared with zero (568, 775), predicates that
// always have one value (587, 685) and signed operands converted to unsigned (737).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e650 +e2650 +e568 +e775 +e737 comparison-ranges.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 650:' --implicit-check-not=' 2650:' --implicit-check-not=' 568:' --implicit-check-not=' 775:' --implicit-check-not=' 737:' %s
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e587 +e685 comparison-ranges.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 587:' --implicit-check-not=' 685:' --check-prefix=ALWAYS %s

int ranges(unsigned char uc, unsigned x, int i, unsigned u, int c) {
  int r = uc == 256;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:13: warning 650: constant '256' out of range for operator '=='{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-2]]:13: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += 256 == uc;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:11: warning 650: constant '256' out of range for operator '=='{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-2]]:11: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += uc <= 255;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:10: warning 2650: constant '255' out of range for '<' portion of compound comparison operator '<=' {{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-2]]:10: warning 587: predicate '<=' can be pre-determined and always evaluates to true{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-3]]:10: warning 685: relational operator '<=' always evaluates to 'true'{{$}}
  r += uc < 200;
  r += x < 0;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:9: warning 650: constant '0' out of range for operator '<'{{$}}
// CHECK: {{^}}comparison-ranges.c:[[@LINE-2]]:9: warning 568: nonnegative quantity is never less than zero{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-3]]:9: warning 587: predicate '<' can be pre-determined and always evaluates to false{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-4]]:9: warning 685: relational operator '<' always evaluates to 'false'{{$}}
  r += 0 > x;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:9: warning 650: constant '0' out of range for operator '<'{{$}}
// CHECK: {{^}}comparison-ranges.c:[[@LINE-2]]:9: warning 568: nonnegative quantity is never less than zero{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-3]]:9: warning 587: predicate '<' can be pre-determined and always evaluates to false{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-4]]:9: warning 685: relational operator '<' always evaluates to 'false'{{$}}
  r += x <= 0;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:9: warning 2650: constant '0' out of range for '<' portion of compound comparison operator '<=' {{$}}
// CHECK: {{^}}comparison-ranges.c:[[@LINE-2]]:9: info 775: nonnegative quantity cannot be less than zero{{$}}
  r += 0 >= x;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:9: warning 2650: constant '0' out of range for '<' portion of compound comparison operator '<=' {{$}}
// CHECK: {{^}}comparison-ranges.c:[[@LINE-2]]:9: info 775: nonnegative quantity cannot be less than zero{{$}}
  r += 0 <= x;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:9: warning 2650: constant '0' out of range for '>' portion of compound comparison operator '>=' {{$}}
// CHECK: {{^}}comparison-ranges.c:[[@LINE-2]]:9: warning 568: nonnegative quantity is never less than zero{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-3]]:9: warning 587: predicate '>=' can be pre-determined and always evaluates to true{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-4]]:9: warning 685: relational operator '>=' always evaluates to 'true'{{$}}
  r += x >= 0;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:9: warning 2650: constant '0' out of range for '>' portion of compound comparison operator '>=' {{$}}
// CHECK: {{^}}comparison-ranges.c:[[@LINE-2]]:9: warning 568: nonnegative quantity is never less than zero{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-3]]:9: warning 587: predicate '>=' can be pre-determined and always evaluates to true{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-4]]:9: warning 685: relational operator '>=' always evaluates to 'true'{{$}}
  r += i < 0;    /* may be negative */
  r += 1 < 2;    /* two constants */
  r += uc < 256;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:10: warning 650: constant '256' out of range for operator '<'{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-2]]:10: warning 587: predicate '<' can be pre-determined and always evaluates to true{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-3]]:10: warning 685: relational operator '<' always evaluates to 'true'{{$}}
  r += uc == 300;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:10: warning 650: constant '300' out of range for operator '=='{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-2]]:10: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += uc > 10;
  r += 256 > uc;
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:11: warning 650: constant '256' out of range for operator '<'{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-2]]:11: warning 587: predicate '<' can be pre-determined and always evaluates to true{{$}}
// ALWAYS: {{^}}comparison-ranges.c:[[@LINE-3]]:11: warning 685: relational operator '<' always evaluates to 'true'{{$}}
  r += (int)(u + i);
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:17: info 737: loss of sign in promotion from 'int' to 'unsigned int'{{$}}
  r += (int)(c ? u : i);
// CHECK: {{^}}comparison-ranges.c:[[@LINE-1]]:21: info 737: loss of sign in promotion from 'int' to 'unsigned int'{{$}}
  r += (int)(u + 1);
  return r;
}
