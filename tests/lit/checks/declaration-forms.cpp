// Functions redeclared outside an earlier extern "C" (1784; friends aside), declarations
// in the global namespace (9141; main, extern "C" names and namespaces aside, a template
// once), member allocation functions not written static (1707), main outside the global
// namespace with the place it is declared (9142, 891), and block-scope function
// declarations, with the namespace they belong to (1798, 9108).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check  +e1916 +e9165 +e695 +e9056 +e9428 +e1784 +e9141 +e1707 +e9142 +e9108 +e1798 +e891 declaration-forms.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1916:' --implicit-check-not=' 9165:' --implicit-check-not=' 695:' --implicit-check-not=' 9056:' --implicit-check-not=' 9428:' --implicit-check-not=' 1784:' --implicit-check-not=' 9141:' --implicit-check-not=' 1707:' --implicit-check-not=' 9142:' --implicit-check-not=' 9108:' --implicit-check-not=' 1798:' --implicit-check-not=' 891:' %s
typedef decltype(sizeof 0) size_t;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:27: note 9141: global declaration of symbol 'size_t'{{$}}
extern "C" void f();
void f();
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:5: info 1784: symbol 'f' previously declared as "C"{{$}}
extern "C" { void h(); }
void h();
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:5: info 1784: symbol 'h' previously declared as "C"{{$}}
int x;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:4: note 9141: global declaration of symbol 'x'{{$}}
void g();
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:5: note 9141: global declaration of symbol 'g'{{$}}
int main() { return 0; }
extern "C" int cvar;
namespace N {
  int inner;
  int main();
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:2: note 9142: function main declared outside the global namespace{{$}}
// CHECK-NEXT: {{^}}declaration-forms.cpp:21:10: supplemental 891: declared here{{$}}
  void outer() { void local(); }
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:17: info 1798: block scope declaration of 'N::local' is taken to mean a member of 'N' but does not introduce a name{{$}}
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-2]]:17: note 9108: function 'N::local' declared at block scope{{$}}
}
inline namespace V { int main(); }
struct Alloc {
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:7: note 9141: global declaration of symbol 'Alloc'{{$}}
  void *operator new(size_t);
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:8: info 1707: static assumed for 'Alloc::operator new'{{$}}
  static void *operator new[](size_t);
  void operator delete(void *);
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:7: info 1707: static assumed for 'Alloc::operator delete'{{$}}
  void operator delete[](void *) noexcept;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:7: info 1707: static assumed for 'Alloc::operator delete[]'{{$}}
  struct Inner { int i; } member;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:9: note 9428: object declared with the definition of struct 'Alloc::Inner'{{$}}
  void m() { void inMember(); }
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:18: note 9141: global declaration of symbol 'inMember'{{$}}
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-2]]:13: note 9108: function 'inMember' declared at block scope{{$}}
};
template <class T> void tf(T);
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:24: note 9141: global declaration of symbol 'tf'{{$}}
template <class T> struct TS { T t; };
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:26: note 9141: global declaration of symbol 'TS'{{$}}
template <class T> using TA = TS<T>;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:19: note 9141: global declaration of symbol 'TA'{{$}}
template <class T> T tvar;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:21: note 9141: global declaration of symbol 'tvar'{{$}}
typedef int Ti;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:12: note 9141: global declaration of symbol 'Ti'{{$}}
using Ui = int;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:6: note 9141: global declaration of symbol 'Ui'{{$}}
enum class Color { Red };
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:11: note 9141: global declaration of symbol 'Color'{{$}}
struct Fwd;
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:7: note 9141: global declaration of symbol 'Fwd'{{$}}
class Host { int main(); friend void f(); };
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-1]]:6: note 9141: global declaration of symbol 'Host'{{$}}
// CHECK: {{^}}declaration-forms.cpp:[[@LINE-2]]:13: note 9142: function main declared outside the global namespace{{$}}
// CHECK-NEXT: {{^}}declaration-forms.cpp:62:6: supplemental 891: declared here{{$}}
