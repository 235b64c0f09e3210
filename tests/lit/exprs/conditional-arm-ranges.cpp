// A true arm that throws yields no value: the conditional operator's value is the false
// arm's, and a comparison of it with a constant outside that arm's range is still decided.
// A true arm that assigns may hold any value of its type.
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e650 +e587 +e685 conditional-arm-ranges.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 650:' --implicit-check-not=' 587:' --implicit-check-not=' 685:' %s

int thrown(bool c, unsigned char uc, int &slot, int v) {
  int r = 0;
  r += (c ? throw 1 : uc) == 300;
// CHECK: {{^}}conditional-arm-ranges.cpp:[[@LINE-1]]:26: warning 650: constant '300' out of range for operator '=='{{$}}
// CHECK: {{^}}conditional-arm-ranges.cpp:[[@LINE-2]]:26: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += (c ? (slot = v) : 0) == 300;
  return r;
}
