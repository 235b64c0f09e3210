// Thrown pointers (9154), objects of classes without non-static data members (1502) and
// empty declarations (1972) in C++, where conditions are not judged by essential type.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check  +e9154 +e520 +e521 +e1502 +e1972 +e1534 +e9036 thrown-pointers-and-conditions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9154:' --implicit-check-not=' 520:' --implicit-check-not=' 521:' --implicit-check-not=' 1502:' --implicit-check-not=' 1972:' --implicit-check-not=' 1534:' --implicit-check-not=' 9036:' %s
struct E {};
struct Empty {};
struct WithData { int d; };
struct Derived : WithData {};
struct OnlyStatic { static int s; };
struct Bits { int : 0; };
struct Incomplete;
Empty e;
// CHECK: {{^}}thrown-pointers-and-conditions.cpp:[[@LINE-1]]:6: warning 1502: defined object 'e' of type 'Empty' has no non-static data members{{$}}
/* A declaration only, a class whose base has data, an unnamed bit-field: no 1502. */
extern Empty declared;
Derived d;
OnlyStatic os;
// CHECK: {{^}}thrown-pointers-and-conditions.cpp:[[@LINE-1]]:11: warning 1502: defined object 'os' of type 'OnlyStatic' has no non-static data members{{$}}
Bits bits;
WithData wd;
Empty *pe;
template <class T> T tv{};
void f(int *p, Empty param) {
  Empty local;
// CHECK: {{^}}thrown-pointers-and-conditions.cpp:[[@LINE-1]]:8: warning 1502: defined object 'local' of type 'Empty' has no non-static data members{{$}}
  if (p) throw new E;
// CHECK: {{^}}thrown-pointers-and-conditions.cpp:[[@LINE-1]]:9: note 9154: throwing a pointer{{$}}
  /* Objects and rethrows are no pointers. */
  if (!p) throw E();
  if (p == nullptr) throw p;
// CHECK: {{^}}thrown-pointers-and-conditions.cpp:[[@LINE-1]]:20: note 9154: throwing a pointer{{$}}
  try { throw 1; } catch (...) { throw; }
}
template <class T> void tf(T t) { throw t; }
void use() { tf<int *>(nullptr); tv<Empty>; }
;
// CHECK: {{^}}thrown-pointers-and-conditions.cpp:[[@LINE-1]]:0: note 1972: empty declaration{{$}}
namespace ns { ; }
// CHECK: {{^}}thrown-pointers-and-conditions.cpp:[[@LINE-1]]:15: note 1972: empty declaration{{$}}
