// Conversions to bool in C++ under the flag bo (909), member calls (no prototype coercion
// through the bound member), and overloaded operators called as functions (917).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e917 +e909 +fbo -e2701 implicit-promotions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 917:' --implicit-check-not=' 909:' %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e909 -fbo -e2701 -e917 implicit-promotions.cpp 2>&1 | FileCheck --check-prefix=OFF --implicit-check-not=' 909:' %s

struct M { void m(long); };
struct N {};
int operator+(N, long);

bool conversions(int *p, int i, M &obj, N n) {
  obj.m(i);
  int sum = n + i;
// CHECK: {{^}}implicit-promotions.cpp:[[@LINE-1]]:16: note 917: implicit conversion from 'int' to 'long' due to function prototype{{$}}
  bool b = p;
// CHECK: {{^}}implicit-promotions.cpp:[[@LINE-1]]:11: note 909: implicit boolean conversion from 'int *'{{$}}
  bool c = (bool) p;
  bool d = i;
// CHECK: {{^}}implicit-promotions.cpp:[[@LINE-1]]:11: note 909: implicit boolean conversion from 'int'{{$}}
  return b && c && d && sum;
// CHECK: {{^}}implicit-promotions.cpp:[[@LINE-1]]:24: note 909: implicit boolean conversion from 'int'{{$}}
}
// OFF: --- Global Wrap-up
