// In C an object of an enumeration type holds any value of the enumeration's integer type,
// not only its enumerators' bits: a test of it against a constant beyond its enumerators
// checks what was stored and is neither out of range (650, 2650) nor decided (587, 685),
// and a case label beyond them is not out of range. A mask still bounds the value. Read
// as C++, where an enumeration without a fixed type has the values of its enumerators'
// bits, every one of them is out of range.
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e650 +e2650 +e587 +e685 enum-comparison-ranges.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 650:' --implicit-check-not=' 2650:' --implicit-check-not=' 587:' --implicit-check-not=' 685:' --check-prefix=C %s
// RUN: cd %S && not %tarvex '+cpp(c)' -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e650 +e2650 +e587 +e685 enum-comparison-ranges.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 650:' --implicit-check-not=' 2650:' --implicit-check-not=' 587:' --implicit-check-not=' 685:' --check-prefix=CXX %s

enum size_id { SIZE_DEFAULT = 0, SIZE_64K = 4, SIZE_256K = 5, SIZE_1M = 6, SIZE_4M = 7 };

int valid(enum size_id id) {
  int r = 0;
  r += id < SIZE_64K || id > SIZE_4M;
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-1]]:27: warning 650: constant '7' out of range for operator '>'{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-2]]:27: warning 587: predicate '>' can be pre-determined and always evaluates to false{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-3]]:27: warning 685: relational operator '>' always evaluates to 'false'{{$}}
  r += id <= 7;
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-1]]:10: warning 2650: constant '7' out of range for '<' portion of compound comparison operator '<=' {{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-2]]:10: warning 587: predicate '<=' can be pre-determined and always evaluates to true{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-3]]:10: warning 685: relational operator '<=' always evaluates to 'true'{{$}}
  r += id == 8;
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-1]]:10: warning 650: constant '8' out of range for operator '=='{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-2]]:10: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += (unsigned)id >= 8u;
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-1]]:20: warning 650: constant '8' out of range for operator '>='{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-2]]:20: warning 587: predicate '>=' can be pre-determined and always evaluates to false{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-3]]:20: warning 685: relational operator '>=' always evaluates to 'false'{{$}}
  switch (id) {
  case 9:
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-1]]:2: warning 650: constant '9' out of range for operator 'case'{{$}}
    r++;
    break;
  default:
    break;
  }
  r += (id & 7) > 7;
// C: {{^}}enum-comparison-ranges.c:[[@LINE-1]]:16: warning 650: constant '7' out of range for operator '>'{{$}}
// C: {{^}}enum-comparison-ranges.c:[[@LINE-2]]:16: warning 587: predicate '>' can be pre-determined and always evaluates to false{{$}}
// C: {{^}}enum-comparison-ranges.c:[[@LINE-3]]:16: warning 685: relational operator '>' always evaluates to 'false'{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-4]]:16: warning 650: constant '7' out of range for operator '>'{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-5]]:16: warning 587: predicate '>' can be pre-determined and always evaluates to false{{$}}
// CXX: {{^}}enum-comparison-ranges.c:[[@LINE-6]]:16: warning 685: relational operator '>' always evaluates to 'false'{{$}}
  return r;
}
