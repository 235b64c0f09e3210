// Bit-field sizes in C++ (a width from a template argument included), anonymous structures
// in classes (657) and anonymous unions, which C++ allows unless --fan forbids them (658).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check  +e542 +e657 +e658 +e814 record-forms.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 542:' --implicit-check-not=' 657:' --implicit-check-not=' 658:' --implicit-check-not=' 814:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check --fan +e658 record-forms.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=FORBID --implicit-check-not=' 658:' %s
struct Outer {
  struct { int ia; };
// CHECK: {{^}}record-forms.cpp:[[@LINE-1]]:2: warning 657: unusual (nonportable) anonymous struct or union{{$}}
  union { int ua; float uf; };
  struct { int nested; };
// CHECK: {{^}}record-forms.cpp:[[@LINE-1]]:2: warning 657: unusual (nonportable) anonymous struct or union{{$}}
  int f : 2;
};
template <int N> struct T { int b : N; };
void assign(Outer &o, T<3> &t) {
  o.f = 2;
// CHECK: {{^}}record-forms.cpp:[[@LINE-1]]:2: warning 542: excessive size for bit field{{$}}
  o.f = 1;
  t.b = 4;
// CHECK: {{^}}record-forms.cpp:[[@LINE-1]]:2: warning 542: excessive size for bit field{{$}}
  static union { int la; };
}
// FORBID: {{^}}record-forms.cpp:8:2: warning 658: anonymous union assumed (use flag +fan){{$}}
// FORBID: {{^}}record-forms.cpp:20:9: warning 658: anonymous union assumed (use flag +fan){{$}}
