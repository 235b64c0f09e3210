// Conversions the front end inserted: enumeration values used as numbers by the
// operation that receives them (641, 2641), converting constructors and conversion
// functions called implicitly (1911, 1912), string literals as pointers to non-const
// (1776), fields left to a user-provided default constructor (1926).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e1911 +e1912 +e1776 +e1926 +e641 +e2641 implicit-calls.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1911:' --implicit-check-not=' 1912:' --implicit-check-not=' 1776:' --implicit-check-not=' 1926:' --implicit-check-not=' 641:' --implicit-check-not=' 2641:' %s

enum Color { Red, Green };
void paint(int);
// Enumerators passed to an int parameter or multiplied, a parameter compared with an
// int: each use reported once, here (in C++ an enumerator has its enumeration's type).
int f(Color c, int i) {
  paint(Red);
// CHECK: {{^}}implicit-calls.cpp:[[@LINE-1]]:8: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  int r = Green * 2;
// CHECK: {{^}}implicit-calls.cpp:[[@LINE-1]]:10: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  r += c < i;
// CHECK: {{^}}implicit-calls.cpp:[[@LINE-1]]:7: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
  r += c == Red;
  return r;
}

// Converting constructors and conversion functions called implicitly.
struct Meters {
  Meters(int);
  operator double() const;
};
void useMeters(Meters);
void useDouble(double);
void conversions(Meters m) {
  useMeters(3);
// CHECK: {{^}}implicit-calls.cpp:[[@LINE-1]]:12: note 1911: implicit call of converting constructor 'Meters::Meters(int)'{{$}}
  useDouble(m);
// CHECK: {{^}}implicit-calls.cpp:[[@LINE-1]]:12: note 1912: implicit call of conversion function from class 'Meters' to type 'double'{{$}}
  useMeters(Meters(3));
  useDouble(static_cast<double>(m));
  char *s = (char *)"text";
  char *w = "text";
// CHECK: {{^}}implicit-calls.cpp:[[@LINE-1]]:12: info 1776: converting string literal to 'char *' is not const safe{{$}}
  const char *t = "text";
  (void)s; (void)t; (void)w;
}

// Fields left to a user-provided default constructor.
struct Counted { Counted(); int n; };
struct Plain { int n; };
struct Owner {
  Counted c;
  Counted d = Counted();
  Counted e;
  Plain p;
  Owner() : e() {}
// CHECK: {{^}}implicit-calls.cpp:[[@LINE-1]]:2: note 1926: default constructor implicitly called to initialize field 'Owner::c'{{$}}
  Owner(int) = delete;
};
