// How a class declares its members and bases: default arguments of virtual functions
// (1735), assignment operators that are not copy or move assignments (1721, 1919) or do
// not return a const reference to the class (1941) or any reference (1722), 'inline' on
// virtual functions (1558) and its absence on member functions defined in the class
// (9449), base specifiers without an access specifier (1505), data members hiding
// inherited members (1516; unnamed bit-fields hide nothing), repeated friends (1533), and
// switch statements whose default is neither the first nor the last label (9082).
// RUN: cd %S && not %tarvex -w0 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1735 +e1721 +e1558 +e1941 +e1722 +e9449 +e1505 +e1516 +e1919 +e1533 +e9082 member-declarations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1735:' --implicit-check-not=' 1721:' --implicit-check-not=' 1558:' --implicit-check-not=' 1941:' --implicit-check-not=' 1722:' --implicit-check-not=' 9449:' --implicit-check-not=' 1505:' --implicit-check-not=' 1516:' --implicit-check-not=' 1919:' --implicit-check-not=' 1533:' --implicit-check-not=' 9082:' %s
struct B { virtual void f(int x = 1, int = 2); virtual void g(int); };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:30: info 1735: parameter 'x' of virtual function 'B::f(int, int)' has a default argument{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:41: info 1735: parameter '' of virtual function 'B::f(int, int)' has a default argument{{$}}
void B::f(int x, int) {}
struct D : B { void g(int y = 3) override; };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:11: warning 1505: base specifier with no access specifier is implicitly public{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:26: info 1735: parameter 'y' of virtual function 'D::g(int)' has a default argument{{$}}
class C { C &operator=(int); };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:13: note 1919: 'C::operator=(int)' is not a copy assignment operator{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:10: info 1721: operator=() for class 'C' is not a copy nor move assignment operator{{$}}
class C2 { C2 &operator=(int); C2 &operator=(const C2 &); };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:15: note 1919: 'C2::operator=(int)' is not a copy assignment operator{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:35: note 1941: copy assignment operator 'C2::operator=(const C2 &)' does not return 'const C2 &'{{$}}
class C3 { C3 &operator=(int &&); };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:15: note 1919: 'C3::operator=(int &&)' is not a move assignment operator{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:11: info 1721: operator=() for class 'C3' is not a copy nor move assignment operator{{$}}
struct S { S &operator=(const S &); S &operator=(S &&); };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:14: note 1941: copy assignment operator 'S::operator=(const S &)' does not return 'const S &'{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:39: note 1941: move assignment operator 'S::operator=(S &&)' does not return 'const S &'{{$}}
struct V { void operator=(const V &); };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:16: note 1941: copy assignment operator 'V::operator=(const V &)' does not return 'const V &'{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:16: info 1722: assignment operator 'V::operator=(const V &)' should return 'V &'{{$}}
struct K { const K &operator=(const K &); };
/* A deleted assignment operator is never called: its return type is not judged. */
struct Del { Del operator=(const Del &) = delete; Del operator=(Del &&) = delete; };
struct Impl { int i; };
struct In {
  virtual inline void f();
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:2: warning 1558: inline virtual function is unusual{{$}}
  virtual void g() {}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:2: note 9449: inlined member function 'In::g' is not marked as inline{{$}}
  inline void h() {}
  constexpr int k() const { return 1; }
  In() = default;
  void plain() {}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:2: note 9449: inlined member function 'In::plain' is not marked as inline{{$}}
  void later();
};
void In::later() {}
template <class T> struct TT { void m() {} };
struct Base { int n; void m(); int : 3; };
class PD : Base {};
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:11: warning 1505: base specifier with no access specifier is implicitly private{{$}}
struct PS : Base {};
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:12: warning 1505: base specifier with no access specifier is implicitly public{{$}}
class PP : public Base {};
struct Hide : Base { int n; int m; int : 3; };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:14: warning 1505: base specifier with no access specifier is implicitly public{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:25: warning 1516: data member 'Hide::n' hides inherited member 'Base::n'{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-3]]:32: warning 1516: data member 'Hide::m' hides inherited member 'Base::m'{{$}}
struct L : Base {};
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:11: warning 1505: base specifier with no access specifier is implicitly public{{$}}
struct R : Base {};
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:11: warning 1505: base specifier with no access specifier is implicitly public{{$}}
struct Diamond : L, R { int n; };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:17: warning 1505: base specifier with no access specifier is implicitly public{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:20: warning 1505: base specifier with no access specifier is implicitly public{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-3]]:28: warning 1516: data member 'Diamond::n' hides inherited member 'Base::n'{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-4]]:28: warning 1516: data member 'Diamond::n' hides inherited member 'Base::n'{{$}}
void g();
class A;
class F { friend class A; friend class A; friend void g(); friend void g(); friend struct Base; };
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:33: warning 1533: repeated friend declaration for symbol 'F'{{$}}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-2]]:71: warning 1533: repeated friend declaration for symbol 'F'{{$}}
int sw(int x) {
  switch (x) { case 1: default: case 2: break; }
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:2: note 9082: switch should begin or end with default{{$}}
  switch (x) { default: case 1: break; }
  switch (x) { case 1: break; }
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:2: note 9082: switch should begin or end with default{{$}}
  switch (x) { case 1: break; default: break; }
  switch (x) {}
// CHECK: {{^}}member-declarations.cpp:[[@LINE-1]]:2: note 9082: switch should begin or end with default{{$}}
  return 0;
}
