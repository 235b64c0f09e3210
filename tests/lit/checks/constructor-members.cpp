// Constructors and virtual calls: unqualified virtual calls on the object under
// construction or destruction (1506) and from any non-static member function, a lambda's
// call operator included (1933); data members that a constructor's definition leaves out
// of its initializers (1927), judged for a delegating constructor by the constructor it
// delegates to, and not for a cycle of delegations.
// RUN: cd %S && not %tarvex -w0 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1506 +e1933 +e1927 constructor-members.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1506:' --implicit-check-not=' 1933:' --implicit-check-not=' 1927:' %s
struct V {
  virtual void f();
  void n();
  V() { f(); n(); V::f(); this->f(); }
// CHECK: {{^}}constructor-members.cpp:[[@LINE-1]]:8: warning 1506: call to virtual function 'V::f' within a constructor{{$}}
// CHECK: {{^}}constructor-members.cpp:[[@LINE-2]]:8: note 1933: call to unqualified virtual function 'V::f' from non-static member function{{$}}
// CHECK: {{^}}constructor-members.cpp:[[@LINE-3]]:26: warning 1506: call to virtual function 'V::f' within a constructor{{$}}
// CHECK: {{^}}constructor-members.cpp:[[@LINE-4]]:26: note 1933: call to unqualified virtual function 'V::f' from non-static member function{{$}}
  ~V() { f(); }
// CHECK: {{^}}constructor-members.cpp:[[@LINE-1]]:9: warning 1506: call to virtual function 'V::f' within a destructor{{$}}
// CHECK: {{^}}constructor-members.cpp:[[@LINE-2]]:9: note 1933: call to unqualified virtual function 'V::f' from non-static member function{{$}}
  void m() { f(); [this] { f(); }(); }
// CHECK: {{^}}constructor-members.cpp:[[@LINE-1]]:13: note 1933: call to unqualified virtual function 'V::f' from non-static member function{{$}}
// CHECK: {{^}}constructor-members.cpp:[[@LINE-2]]:27: note 1933: call to unqualified virtual function 'V::f' from non-static member function{{$}}
  static void s(V *v) { v->f(); }
};
struct Fin final : V { Fin() { f(); } };
struct FinF : V { void f() final; FinF() { f(); } };
struct C { int a; int b = 0; C() : a(1) {} C(int) {} };
// CHECK: {{^}}constructor-members.cpp:[[@LINE-1]]:43: note 1927: data member 'C::a' absent from initializer list for constructor{{$}}
struct Dl { int a; Dl() : Dl(0) {} Dl(int) {} Dl(long) : a(1) {} Dl(char) : Dl(1L) {} };
// CHECK: {{^}}constructor-members.cpp:[[@LINE-1]]:19: note 1927: data member 'Dl::a' absent from initializer list for constructor{{$}}
// CHECK: {{^}}constructor-members.cpp:[[@LINE-2]]:35: note 1927: data member 'Dl::a' absent from initializer list for constructor{{$}}
struct Cy { int a; Cy() : Cy(0) {} Cy(int) : Cy() {} };
struct Un { union { int i; float f; }; struct { int p; int q; }; int z; Un() : i(1), p(2), z(3) {} };
// CHECK: {{^}}constructor-members.cpp:[[@LINE-1]]:72: note 1927: data member 'Un::(anonymous struct at constructor-members.cpp:[[@LINE-1]]:40)' absent from initializer list for constructor{{$}}
union U { int a; U() {} };
struct Def { int a; Def() = default; };
struct Out { int a; Out(); };
Out::Out() {}
// CHECK: {{^}}constructor-members.cpp:[[@LINE-1]]:5: note 1927: data member 'Out::a' absent from initializer list for constructor{{$}}
