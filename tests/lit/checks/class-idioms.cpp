// C++ class design and idioms: overriding functions that lack or mix 'virtual', 'override'
// and 'final' (1909, 1915, 9421, 9422), public bases without virtual functions (1790),
// 'struct' for a non-POD class (9437), insertions of a temporary where an emplace member
// could construct in place (3701; not for a functional cast of one argument, which is a
// conversion), std::move of a forwarding reference (3403), move constructors taking an
// rvalue reference to const (3401), lambdas capturing 'this' under
// a capture default (3402 for [=], 3702 for [&]; a capture of 'this' written out and a
// lambda without a capture default draw nothing), several copy or move assignment
// operators or constructors (1520, 1521) and static members reached through an object
// (1705).
// RUN: cd %S && not %tarvex -w0 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1909 +e1915 +e9421 +e9422 +e1790 +e9437 +e3701 +e3403 +e3401 +e3402 +e3702 +e1520 +e1521 +e1705 class-idioms.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1909:' --implicit-check-not=' 1915:' --implicit-check-not=' 9421:' --implicit-check-not=' 9422:' --implicit-check-not=' 1790:' --implicit-check-not=' 9437:' --implicit-check-not=' 3701:' --implicit-check-not=' 3403:' --implicit-check-not=' 3401:' --implicit-check-not=' 3402:' --implicit-check-not=' 3702:' --implicit-check-not=' 1520:' --implicit-check-not=' 1521:' --implicit-check-not=' 1705:' %s
namespace std {
template <class T> T &&move(T &t);
struct string { string(); string(int, char); string(const char *); string(const string &); ~string(); };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 9437: non-POD class 'std::string' defined with 'struct' keyword{{$}}
template <class T> struct initializer_list { const T *b; unsigned long n; };
template <class T> struct vector {
  void push_back(const T &);
  void push_back(T &&);
  template <class... A> void emplace_back(A &&...);
};
template <class T> struct stack { void push(const T &); };
}
struct B { virtual void f(); virtual void g(); virtual void h(); virtual void k(); virtual ~B(); };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 9437: non-POD class 'B' defined with 'struct' keyword{{$}}
struct D : B {
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 9437: non-POD class 'D' defined with 'struct' keyword{{$}}
  void f();
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 1909: 'virtual' assumed; see function 'B::f'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-6]]:24: supplemental 891: declared here{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-3]]:7: note 1915: virtual function 'D::f' overrides function 'B::f' and is not marked with 'override'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-8]]:24: supplemental 891: overridden function declared here{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-5]]:7: note 9421: virtual function 'D::f' overrides function 'B::f' and is not marked with 'override' or 'final'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-10]]:24: supplemental 891: overridden function declared here{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-7]]:7: note 9422: virtual function 'D::f' should specify exactly one of 'virtual', 'override', or 'final'{{$}}
  void g() final;
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 1909: 'virtual' assumed; see function 'B::g'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-14]]:42: supplemental 891: declared here{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-3]]:7: note 1915: virtual function 'D::g' overrides function 'B::g' and is not marked with 'override'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-16]]:42: supplemental 891: overridden function declared here{{$}}
  virtual void h() override;
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:15: note 9422: virtual function 'D::h' should specify exactly one of 'virtual', 'override', or 'final'{{$}}
  void k() override;
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 1909: 'virtual' assumed; see function 'B::k'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-21]]:78: supplemental 891: declared here{{$}}
};
void D::f() {}
template <class T> struct DT : B { void f(); };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:26: note 9437: non-POD class 'DT' defined with 'struct' keyword{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-2]]:40: note 9422: virtual function 'DT::f' should specify exactly one of 'virtual', 'override', or 'final'{{$}}
struct OnlyDtor { virtual ~OnlyDtor(); };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 9437: non-POD class 'OnlyDtor' defined with 'struct' keyword{{$}}
struct Root { virtual void r(); };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 9437: non-POD class 'Root' defined with 'struct' keyword{{$}}
struct Mid : Root {};
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 9437: non-POD class 'Mid' defined with 'struct' keyword{{$}}
class P1 : public OnlyDtor {};
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:11: info 1790: public base 'OnlyDtor' of 'P1' has no non-destructor virtual functions{{$}}
class P2 : public Mid {};
class P3 : private OnlyDtor {};
struct S { std::string s; };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 9437: non-POD class 'S' defined with 'struct' keyword{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE+2]]:7: supplemental 891: 'S' is also declared with 'struct' keyword here{{$}}
struct Pod { int a; };
struct S;
struct Pair { Pair(int, int); };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: note 9437: non-POD class 'Pair' defined with 'struct' keyword{{$}}
void emplace(std::vector<std::string> &v, std::vector<Pair> &w, std::stack<std::string> &st, std::string s) {
  v.push_back(std::string(3, 'x'));
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:4: info 3701: use of 'push_back' implicitly invokes converting constructor 'string(int, char)'; 'emplace_back' could be used{{$}}
  v.push_back(s);
  w.push_back({1, 2});
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:4: info 3701: use of 'push_back' implicitly invokes converting constructor 'Pair(int, int)'; 'emplace_back' could be used without braces{{$}}
  v.push_back("abc");
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:4: info 3701: use of 'push_back' implicitly invokes converting constructor 'string(const char *)'; 'emplace_back' could be used{{$}}
  v.push_back(std::string{3, 'x'});
  v.push_back(std::string("abc"));
  v.push_back((std::string("abc")));
  st.push(std::string(3, 'x'));
}
void g(int);
template <class T> void fwd(T &&t) { g(std::move(t)); }
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:39: warning 3403: use of std::move on value of forwarding reference type 'T &&'; was std::forward<T> intended?{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-2]]:32: supplemental 891: declared here{{$}}
template <class T> void fwdc(const T &&t) { g(std::move(t)); }
struct M { M(M &&); M(const M &&); M(const M &); };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:20: warning 1521: multiple move constructors for class 'M'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-2]]:7: note 9437: non-POD class 'M' defined with 'struct' keyword{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-3]]:20: warning 3401: parameter to move constructor 'M::M(const M &&)' is an rvalue reference to const{{$}}
struct Two {
  Two &operator=(const Two &);
  Two &operator=(Two &);
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: warning 1520: multiple copy assignment operators for class 'Two'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-3]]:7: supplemental 891: other declaration is here{{$}}
  Two &operator=(const volatile Two &);
  Two &operator=(Two &&);
  Two &operator=(const Two &&);
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:7: warning 1520: multiple move assignment operators for class 'Two'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-3]]:7: supplemental 891: other declaration is here{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-10]]:7: note 9437: non-POD class 'Two' defined with 'struct' keyword{{$}}
};
struct Three { Three(const Three &); Three(Three &); Three(volatile Three &); Three(Three &&); Three(const Three &&); };
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:37: warning 1521: multiple copy constructors for class 'Three'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-2]]:53: warning 1521: multiple copy constructors for class 'Three'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-3]]:95: warning 1521: multiple move constructors for class 'Three'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-4]]:7: note 9437: non-POD class 'Three' defined with 'struct' keyword{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-5]]:95: warning 3401: parameter to move constructor 'Three::Three(const Three &&)' is an rvalue reference to const{{$}}
struct Cap {
  int x;
  int byRef() { return [&] { return x; }(); }
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:23: info 3702: lambda capture default captures 'this' by reference{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-2]]:36: supplemental 891: captured here{{$}}
  int byVal() { return [=] { return x; }(); }
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:23: warning 3402: lambda capture default captures 'this' by value{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-2]]:36: supplemental 891: captured here{{$}}
  int explicitThis() { return [this] { return x; }(); }
  int explicitAfterDefault() { return [=, this] { return x; }(); }
  int noThis() { int y = 1; return [&] { return y; }(); }
};
struct St { static int n; static int fn(); enum { E1 }; int m; };
int useStatic(St o, St *p) { return o.n + p->fn() + o.E1 + o.m; }
// CHECK: {{^}}class-idioms.cpp:[[@LINE-1]]:38: info 1705: static member 'St::n' could be accessed using a nested name specifier instead of applying operator '.' to an instance of class 'St'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-2]]:45: info 1705: static member 'St::fn' could be accessed using a nested name specifier instead of applying operator '->' to an instance of class 'St'{{$}}
// CHECK: {{^}}class-idioms.cpp:[[@LINE-3]]:54: info 1705: static member 'St::E1' could be accessed using a nested name specifier instead of applying operator '.' to an instance of class 'St'{{$}}
