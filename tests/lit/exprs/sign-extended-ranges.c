// A signed operand converted to a wider or equal unsigned type may take any value of that
// type when it may be negative (-1 becomes all ones), so comparisons against large constants
// are neither out of range (650) nor decided (587, 685); a zero-extended operand still is.
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e650 +e587 +e685 sign-extended-ranges.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 650:' --implicit-check-not=' 587:' --implicit-check-not=' 685:' %s

int ranges(signed char sc, int i, unsigned u, unsigned char uc) {
  int r = 0;
  /* Sign-extended: every value of the target is possible. */
  r += (unsigned)sc > 1000u;
  r += (unsigned long long)sc > 0xFFFFFFFFull;
  r += (unsigned long long)i > 0x3FFFFFFFFFFFFFFFull;
  r += (unsigned long long)i >= 0x100000000ull;
  r += (unsigned long long)i + 1 > 0x3FFFFFFFFFFFFFFFull;
  r += 0x100000000ull <= (unsigned long long)i;
  r += (unsigned long long)i == 0xFFFFFFFFFFFFFFFFull;
  r += (unsigned)sc != 0xFFFFFF80u;
  /* Zero-extended or masked: the range is still known. */
  r += (unsigned long long)u > 0xFFFFFFFFull;
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-1]]:29: warning 650: constant '4294967295' out of range for operator '>'{{$}}
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-2]]:29: warning 587: predicate '>' can be pre-determined and always evaluates to false{{$}}
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-3]]:29: warning 685: relational operator '>' always evaluates to 'false'{{$}}
  r += (unsigned)uc > 1000u;
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-1]]:20: warning 650: constant '1000' out of range for operator '>'{{$}}
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-2]]:20: warning 587: predicate '>' can be pre-determined and always evaluates to false{{$}}
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-3]]:20: warning 685: relational operator '>' always evaluates to 'false'{{$}}
  r += (unsigned long long)(i & 0xff) > 1000ull;
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-1]]:38: warning 650: constant '1000' out of range for operator '>'{{$}}
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-2]]:38: warning 587: predicate '>' can be pre-determined and always evaluates to false{{$}}
// CHECK: {{^}}sign-extended-ranges.c:[[@LINE-3]]:38: warning 685: relational operator '>' always evaluates to 'false'{{$}}
  return r;
}
