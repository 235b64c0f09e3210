// In C++11 and later a side effect in an initializer list is ordered: no 446; 9069 is a C
// check.
// RUN: cd %S && %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c++11 +e446 +e9069 initializer-lists.cpp 2>&1 | FileCheck --strict-whitespace --allow-empty --implicit-check-not=' 446:' --implicit-check-not=' 9069:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c++98 +e446 initializer-lists.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=CXX98 --implicit-check-not=' 446:' %s
int f();
int g();
struct P { int x, y; };
struct Q { P a, b; };
void h() {
  int a[2] = { f(), g() };
// CXX98: {{^}}initializer-lists.cpp:[[@LINE-1]]:15: warning 446: side-effect in initializer list{{$}}
// CXX98: {{^}}initializer-lists.cpp:[[@LINE-2]]:20: warning 446: side-effect in initializer list{{$}}
  Q q = { 1, 2, 3, 4 };
  (void)a; (void)q;
}
