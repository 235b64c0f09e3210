// Exception handlers: catch(...) first or after others (1766, 1966), parameters caught by
// value (1752); static references bound to automatic variables (1572; a reference
// parameter binds its referent); addresses of reference parameters stored through pointer
// parameters (1940, 1781).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check  +e1766 +e1966 +e1752 +e1572 +e1940 +e1781 +e9110 +e664 +e489 +e583 +e655 +e656 +e9044 +e608 handlers-and-parameters.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1766:' --implicit-check-not=' 1966:' --implicit-check-not=' 1752:' --implicit-check-not=' 1572:' --implicit-check-not=' 1940:' --implicit-check-not=' 1781:' --implicit-check-not=' 9110:' --implicit-check-not=' 664:' --implicit-check-not=' 489:' --implicit-check-not=' 583:' --implicit-check-not=' 655:' --implicit-check-not=' 656:' --implicit-check-not=' 9044:' --implicit-check-not=' 608:' %s
namespace std { class exception { public: virtual ~exception(); }; }
struct Err {};
void handlers() {
  try {} catch (...) {}
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:9: info 1766: catch(...) encountered without preceding catch clause{{$}}
  try {} catch (int) {} catch (...) {}
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:24: note 1966: catch(...) encountered after catch clause{{$}}
  try {} catch (std::exception e) {}
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:9: info 1752: catch parameter is not a reference{{$}}
  try {} catch (int e) {} catch (double d) {} catch (const std::exception &e) {}
  try {} catch (char *p) {} catch (Err e) {}
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:9: info 1752: catch parameter is not a reference{{$}}
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-2]]:28: info 1752: catch parameter is not a reference{{$}}
}
template <class T> void th() { try {} catch (T t) {} }
int global;
void refs(int &x, int **pp, const int &cx, const int **cpp, int v, int &y) {
  int local;
  static int s;
  static int &r1 = local;
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:14: warning 1572: initializing a static reference variable with an auto variable 'local'{{$}}
  static int &r2 = s;
  static int &r3 = global;
  static int &r4 = x;
  static int &r5 = v;
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:14: warning 1572: initializing a static reference variable with an auto variable 'v'{{$}}
  int &r6 = local;
  *pp = &x;
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:2: note 1940: address of non-const reference parameter 'x' transferred outside of function{{$}}
  *cpp = &cx;
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:2: info 1781: passing address of const reference parameter 'cx' into caller address space{{$}}
  *pp = &v;
  *(pp) = &y;
// CHECK: {{^}}handlers-and-parameters.cpp:[[@LINE-1]]:2: note 1940: address of non-const reference parameter 'y' transferred outside of function{{$}}
  pp[0] = &x;
  (void)r1; (void)r2; (void)r3; (void)r4; (void)r5; (void)r6;
}
