// Classes and their special members: pointer members copied by copy operations (1554,
// 1555), public non-virtual destructors of classes that are not final (9441), destructors
// virtual only through a base (1908), non-const member calls on temporaries (1793), base
// initializers of another constructor kind (1738) and reference members bound to
// parameters that are no references (1570).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9441 +e1908 -e2701 -e1539 -e1529 -e1536 -e715 class-members.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1554:' --implicit-check-not=' 1555:' --implicit-check-not=' 9441:' --implicit-check-not=' 1908:' --implicit-check-not=' 1793:' --implicit-check-not=' 1738:' --implicit-check-not=' 1570:' %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check -e2701 -e1539 -e1529 class-members.cpp 2>&1 | FileCheck --check-prefix=PLAIN %s

struct P { int *p; P(const P &o) : p(0) { p = o.p; } };
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:44: warning 1554: shallow pointer copy of 'P::p' in copy constructor 'P::P(const P &)'{{$}}
// PLAIN: class-members.cpp  [[@LINE-2]]  warning 1554: shallow pointer copy of 'P::p' in copy constructor 'P::P(const P &)'

struct A {
  int *p;
  int n;
  A(const A &o) : p(0), n(0) { this->p = o.p; n = o.n; }
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:39: warning 1554: shallow pointer copy of 'A::p' in copy constructor 'A::A(const A &)'{{$}}
  A &operator=(const A &o) { A local(o); p = o.p; p = local.p; return *this; }
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:43: warning 1555: shallow pointer copy of 'A::p' in copy assignment operator 'A::operator=(const A &)'{{$}}
  A(A &&o) : p(0), n(0) { p = o.p; }
};
struct Q { int *p; Q &operator=(const Q &) = default; };

struct S { ~S(); };
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:11: note 9441: non-final class 'S' has a public non-virtual destructor{{$}}
struct F final { ~F(); };
struct V { virtual ~V(); };
class Hidden { protected: ~Hidden(); };
struct Gone { ~Gone() = delete; };
struct D : V { ~D(); };
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:15: note 1908: destructor 'D::~D' is implicitly virtual due to virtual destructor of base class 'V' but is not explicitly marked virtual{{$}}
struct E : V { virtual ~E(); };
D::~D() {}

struct T {
  int modify() { return 0; }
  int get() const { return 0; }
  int consume() && { return 0; }
};
T make();
int temporaries(T &t, T *p) {
  return T().modify() + T().get() + T().consume() + t.modify() + p->modify() + make().modify();
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:13: info 1793: invoking non-const member function 'T::modify' of class 'T' on a temporary{{$}}
// CHECK: {{^}}class-members.cpp:[[@LINE-2]]:86: info 1793: invoking non-const member function 'T::modify' of class 'T' on a temporary{{$}}
}

struct Base { Base(); Base(const Base &); Base(int); };
struct Copy : Base {
  Copy(const Copy &d) : Base() {}
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:24: info 1738: copy constructor for class 'Copy' explicitly invokes non-copy constructor for base class 'Base'{{$}}
  Copy(Copy &&d) : Base(d) {}
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:19: info 1738: move constructor for class 'Copy' explicitly invokes non-move constructor for base class 'Base'{{$}}
  Copy(const Copy &d, int) : Base(d) {}
};

struct Ref {
  const int &r;
  const int &s;
  Ref(int v) : r(v), s((v)) {}
// CHECK: {{^}}class-members.cpp:[[@LINE-1]]:17: warning 1570: binding reference field 'Ref::r' to non-reference parameter 'v'{{$}}
// CHECK: {{^}}class-members.cpp:[[@LINE-2]]:23: warning 1570: binding reference field 'Ref::s' to non-reference parameter 'v'{{$}}
  Ref(const int &v, int w) : r(v), s(static_cast<const int &>(w)) {}
};
template <class X> struct Held { const X &r; Held(X v) : r(v) {} };
