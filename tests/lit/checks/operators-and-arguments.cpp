// Assignments as the false branch of ?: (1563), public copy assignment in abstract classes
// (9151), binary operators returning references (1747), repeated access specifiers
// (1736), 977 in C++, structures through an ellipsis (437), pointers to non-POD objects
// where -sem says pod (1415), and semicolons after function bodies (1902; lambdas and
// instantiations aside).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check '-sem(podf,pod(1))' +e1563 +e9151 +e1747 +e1902 +e1736 +e663 +e546 +e545 +e977 +e738 +e9132 +e437 +e1415 +e2460 +e2960 operators-and-arguments.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1563:' --implicit-check-not=' 9151:' --implicit-check-not=' 1747:' --implicit-check-not=' 1902:' --implicit-check-not=' 1736:' --implicit-check-not=' 663:' --implicit-check-not=' 546:' --implicit-check-not=' 545:' --implicit-check-not=' 977:' --implicit-check-not=' 738:' --implicit-check-not=' 9132:' --implicit-check-not=' 437:' --implicit-check-not=' 1415:' --implicit-check-not=' 2460:' --implicit-check-not=' 2960:' %s
struct A {
  virtual A &operator=(const A &) = 0;
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:13: note 9151: abstract class 'A' declares public copy assignment operator 'A::operator=(const A &)'{{$}}
  virtual void f() = 0;
};
struct D {
  virtual void f() = 0;
  D &operator=(const D &) = delete;
};
class Pr {
  virtual void f() = 0;
  Pr &operator=(const Pr &);
};
struct T {
  T &operator+(const T &);
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:5: info 1747: binary operator 'T::operator+' returns reference type 'T &'{{$}}
  T &operator+=(const T &);
  T operator-(const T &);
  T &operator*();
};
T &operator<<(T &, int);
T &operator|(T &, int);
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:3: info 1747: binary operator 'operator|' returns reference type 'T &'{{$}}
T &operator+(const T &, const T &);
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:3: info 1747: binary operator 'operator+' returns reference type 'T &'{{$}}
class C {
public:
  int a;
public:
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:0: info 1736: redundant access specifier (public){{$}}
// CHECK-NEXT: {{^}}operators-and-arguments.cpp:33:0: supplemental 891: previous use is here{{$}}
  int b;
protected:
  int c;
private:
  int d;
private:
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:0: info 1736: redundant access specifier (private){{$}}
// CHECK-NEXT: {{^}}operators-and-arguments.cpp:41:0: supplemental 891: previous use is here{{$}}
  int e;
};
struct V { V(); int v; };
void fn();
void ell(int, ...);
void hb(bool);
void podf(void *p, int n);
struct Pod { int p; };
bool gb(int x) { if (x) return x != 0; hb(x); return x; }
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:42: note 977: non-literal non-Boolean of type 'int' used in a Boolean argument{{$}}
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-2]]:46: note 977: non-literal non-Boolean of type 'int' used in a Boolean return value{{$}}
void f(int c, int a, int b) {
  int x = c ? a : b = 1;
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:10: warning 1563: unparenthesized assignment as false expression of conditional operator{{$}}
  x = c ? a : (b = 1);
  x = c ? a : b += 1;
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:6: warning 1563: unparenthesized assignment as false expression of conditional operator{{$}}
  void (*fp)() = &fn;
  auto l = [] {};
  V v;
  ell(1, v, T());
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:9: warning 437: passing a struct to an elliptic argument{{$}}
// CHECK-NEXT: {{^}}operators-and-arguments.cpp:50:5: supplemental 891: declared here{{$}}
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-3]]:12: warning 437: passing a struct to an elliptic argument{{$}}
// CHECK-NEXT: {{^}}operators-and-arguments.cpp:50:5: supplemental 891: declared here{{$}}
  (void)__builtin_constant_p(v); // a builtin's own ellipsis: the operand is not even evaluated
  Pod pod;
  podf(&v, 0);
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:7: warning 1415: pointer to non-POD 'V' passed to function 'podf' (arg. no. 1){{$}}
  podf(&pod, 0);
  podf(0, 0);
  (void)fp; (void)l;
}
void g() {};
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:11: note 1902: unnecessary semicolon follows function definition{{$}}
struct M { void m() {}; };
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:22: note 1902: unnecessary semicolon follows function definition{{$}}
template <class U> void tg(U) {};
// CHECK: {{^}}operators-and-arguments.cpp:[[@LINE-1]]:32: note 1902: unnecessary semicolon follows function definition{{$}}
void useTg() { tg(1); tg(2.0); }
