// Function try blocks outside constructors (1971).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1971 function-try-blocks.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1971:' %s

struct S {
  S() try { } catch (...) { }
  ~S() try { } catch (...) { }
// CHECK: {{^}}function-try-blocks.cpp:[[@LINE-1]]:7: note 1971: use of function try block for non-constructor function 'S::~S(void)'{{$}}
  void f() try { } catch (...) { }
// CHECK: {{^}}function-try-blocks.cpp:[[@LINE-1]]:11: note 1971: use of function try block for non-constructor function 'S::f(void)'{{$}}
};
void g() try { } catch (...) { }
// CHECK: {{^}}function-try-blocks.cpp:[[@LINE-1]]:9: note 1971: use of function try block for non-constructor function 'g(void)'{{$}}
