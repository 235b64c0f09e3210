// A literal operand of a comparison read by the out-of-range check (650, 2650) and the
// predicate check (587, 685) in one run: each check takes the literal's value in its own
// type, on either side, after other literals of other types and signs, and the bit
// patterns shown are those of the literal and of the other operand.
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e650 +e2650 +e587 +e685 comparison-range-literals.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 650:' --implicit-check-not=' 2650:' --implicit-check-not=' 587:' --implicit-check-not=' 685:' --implicit-check-not=' 891:' %s

int literals(unsigned char uc, signed char sc, unsigned short us, long l) {
  int r = uc == 256;
// CHECK: {{^}}comparison-range-literals.c:[[@LINE-1]]:13: warning 650: constant '256' out of range for operator '=='{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-2]]:13: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += 256 == uc;
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-1]]:11: warning 650: constant '256' out of range for operator '=='{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-2]]:11: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += uc <= 255;
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-1]]:10: warning 2650: constant '255' out of range for '<' portion of compound comparison operator '<=' {{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-2]]:10: warning 587: predicate '<=' can be pre-determined and always evaluates to true{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-3]]:10: warning 685: relational operator '<=' always evaluates to 'true'{{$}}
  r += 255 >= uc;
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-1]]:11: warning 2650: constant '255' out of range for '<' portion of compound comparison operator '<=' {{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-2]]:11: warning 587: predicate '<=' can be pre-determined and always evaluates to true{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-3]]:11: warning 685: relational operator '<=' always evaluates to 'true'{{$}}
  r += sc < -128;
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-1]]:10: warning 650: constant '-128' out of range for operator '<'{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-2]]:10: warning 587: predicate '<' can be pre-determined and always evaluates to false{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-3]]:10: warning 685: relational operator '<' always evaluates to 'false'{{$}}
  r += sc > 127L;
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-1]]:10: warning 650: constant '127' out of range for operator '>'{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-2]]:10: warning 587: predicate '>' can be pre-determined and always evaluates to false{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-3]]:10: warning 685: relational operator '>' always evaluates to 'false'{{$}}
  r += us == 65536;
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-1]]:10: warning 650: constant '65536' out of range for operator '=='{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-2]]:10: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += 65536u != us;
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-1]]:14: warning 650: constant '65536' out of range for operator '!='{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-2]]:14: warning 587: predicate '!=' can be pre-determined and always evaluates to true{{$}}
// CHECK-NEXT: {{^}}comparison-range-literals.c:[[@LINE-3]]:14: supplemental 891: incompatible bit patterns: U32_00000000000000010000000000000000 vs U32_0000000000000000????????????????{{$}}
  r += l < 5;
  r += 5 < l;
  return r;
}
