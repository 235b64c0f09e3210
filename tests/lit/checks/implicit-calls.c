// Conversions the front end inserted: enumeration values used as numbers by the
// operation that receives them (641, 2641), converting constructors and conversion
// functions called implicitly (1911, 1912), string literals as pointers to non-const
// (1776), fields left to a user-provided default constructor (1926).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e1911 +e1912 +e1776 +e1926 +e641 +e2641 implicit-calls.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1911:' --implicit-check-not=' 1912:' --implicit-check-not=' 1776:' --implicit-check-not=' 1926:' --implicit-check-not=' 641:' --implicit-check-not=' 2641:' %s

enum color { RED, GREEN };
void paint(int c);
void f(enum color col) {
  paint(col);
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:8: warning 641: implicit conversion of enum 'color' to integral type 'int'{{$}}
  paint(GREEN);
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:8: warning 641: implicit conversion of enum 'color' to integral type 'int'{{$}}
  if (col == RED) { }
}
// Uses that stay within the enumeration, or decide nothing as a number, are left alone:
// conditions, subscripts, && and ||, same-enumeration comparisons, pointer arithmetic,
// switch conditions and case labels, explicit casts.
enum mode { FAST, SLOW };
typedef enum { ON, OFF } state;
enum { ANON_A, ANON_B };
int table[2];
void take_double(double);
int uses(enum mode m, enum color c, state s, const char *p, int i) {
  int r = 0;
  if (m) r++;
  r += table[m];
  r += m && c;
  r += m == c;
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:7: warning 641: implicit conversion of enum 'mode' to integral type 'unsigned int'{{$}}
// CHECK: {{^}}implicit-calls.c:[[@LINE-2]]:12: warning 641: implicit conversion of enum 'color' to integral type 'unsigned int'{{$}}
  r += c != RED;
  p = p + m;
  switch (m) {
  case FAST: break;
  default: break;
  }
  r += (int)m;
  r += m * 2;
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:7: warning 641: implicit conversion of enum 'mode' to integral type 'unsigned int'{{$}}
  r += i < m;
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:11: warning 641: implicit conversion of enum 'mode' to integral type 'unsigned int'{{$}}
  r += -m;
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:8: warning 641: implicit conversion of enum 'mode' to integral type 'unsigned int'{{$}}
  take_double(m);
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:14: warning 2641: implicit conversion of enum 'mode' to floating point type 'double'{{$}}
  paint(s);
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:8: warning 641: implicit conversion of enum 'state' to integral type 'int'{{$}}
  r += i ? m : c;
// CHECK: {{^}}implicit-calls.c:[[@LINE-1]]:11: warning 641: implicit conversion of enum 'mode' to integral type 'unsigned int'{{$}}
// CHECK: {{^}}implicit-calls.c:[[@LINE-2]]:15: warning 641: implicit conversion of enum 'color' to integral type 'unsigned int'{{$}}
  return r;
}
