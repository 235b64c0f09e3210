// In C++ a reference to an enumerator has the enumeration's type: the conversion the front
// end inserts above it is judged by the check of implicit conversions, which reports each
// use once; the check of enumeration references keeps to enumerators inside their own
// enumeration (of type int there) and to variables assigned or stepped as numbers.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e641 +e2641 -unit_check enum-conversions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 641:' --implicit-check-not=' 2641:' %s
// RUN: cd %S && %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e641 +e2641 -unit_check +fie enum-conversions.cpp 2>&1 | FileCheck --check-prefix=INTEGER --implicit-check-not=' 641:' --implicit-check-not=' 2641:' %s

// CHECK: {{^}}--- Module:   enum-conversions.cpp (C++){{$}}
// INTEGER: {{^}}--- Module:   enum-conversions.cpp (C++){{$}}
enum Color { RED, GREEN };
void paint(int);
void shade(double);

int uses(int n) {
  int x = RED;
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:10: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  int sum = n + GREEN;
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:16: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  Color c = RED;
  c = static_cast<Color>(n);
  switch (c) { case RED: break; default: break; }
  return x + sum + c;
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:19: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
}

// The uses of an enumerator one by one: a call argument, an operand of * and of a
// comparison with an int, and a double argument report; a subscript, a switch condition,
// a case label, && and ||, a condition, a comparison within the enumeration, pointer
// arithmetic and an explicit cast do not.
int table[2];
typedef enum { P, Q } Named;
enum { ANON };
int enumerators(int n, Color c, const char *p) {
  paint(GREEN);
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:8: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  int r = GREEN * 2;
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:10: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  r += n == RED;
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:12: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  shade(RED);
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:8: warning 2641: implicit conversion of enum 'Color' to floating point type 'double'{{$}}
  r += table[GREEN];
  switch (GREEN) { case RED: break; default: break; }
  r += RED && n;
  r += n || GREEN;
  if (GREEN) r++;
  r += c == RED;
  r += c != GREEN;
  p = p + GREEN;
  r += (int)RED + static_cast<int>(GREEN);
  r += P;
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:7: warning 641: implicit conversion of enum 'Named' to integral type 'int'{{$}}
  r += ANON;
  r += n ? RED : GREEN;
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:7: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  return r + *p;
}

// Inside its own enumeration an enumerator has type int: the reference check judges it,
// once; after the closing brace the enumeration's type is back, and the conversion check.
enum Step { FIRST, SECOND = FIRST, THIRD = FIRST + 1, FOURTH = GREEN + 1 };
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:43: warning 641: implicit conversion of enum 'Step' to integral type 'int'{{$}}
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-2]]:63: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}

// An enumerator as an array bound or a bit-field width stays a size (the front end inserts
// no conversion); in arithmetic inside a bound, or as the argument of an int template
// parameter, it is converted like anywhere else.
int bound[GREEN];
int sized[GREEN + 1];
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:10: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
struct Bits { int bits : GREEN; };
template <int N> struct Fixed {};
Fixed<GREEN> fixed;
// CHECK: {{^}}enum-conversions.cpp:[[@LINE-1]]:6: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
