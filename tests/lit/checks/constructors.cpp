// Constructors: a new expression in a constructor of a class without a user-provided copy
// constructor (1733), copy assignment operator (1732) or destructor (1524); bases left out
// of the member initializers (1928, and 1538 for copy and move constructors); copy
// constructors whose parameter is no const reference (1724); constructors usable for
// implicit conversions (1931, and 9169 from a fundamental type).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e1733 +e1732 +e1524 constructors.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1733:' --implicit-check-not=' 1732:' --implicit-check-not=' 1524:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e1928 +e1538 +e1724 +e1931 +e9169 constructors.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=CTOR --implicit-check-not=' 1928:' --implicit-check-not=' 1538:' --implicit-check-not=' 1724:' --implicit-check-not=' 1931:' --implicit-check-not=' 9169:' %s
struct A { int *p; A() : p(new int) {} };
// CHECK: {{^}}constructors.cpp:[[@LINE-1]]:27: info 1733: new in constructor for class 'A' which has no user-provided copy constructor{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-2]]:27: info 1732: new in constructor for class 'A' which has no user-provided copy assignment operator{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-3]]:27: warning 1524: new in constructor for class 'A' which has no explicit destructor{{$}}
/* A declared copy constructor, or a deleted one, removes 1733; a defaulted one does not. */
struct B { int *p; B() : p(new int) {} B(const B &); };
// CHECK: {{^}}constructors.cpp:[[@LINE-1]]:27: info 1732: new in constructor for class 'B' which has no user-provided copy assignment operator{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-2]]:27: warning 1524: new in constructor for class 'B' which has no explicit destructor{{$}}
struct C { int *p; C() : p(new int) {} C(const C &) = delete; };
// CHECK: {{^}}constructors.cpp:[[@LINE-1]]:27: info 1732: new in constructor for class 'C' which has no user-provided copy assignment operator{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-2]]:27: warning 1524: new in constructor for class 'C' which has no explicit destructor{{$}}
struct D { int *p; D() : p(new int) {} D(const D &) = default; };
// CHECK: {{^}}constructors.cpp:[[@LINE-1]]:27: info 1733: new in constructor for class 'D' which has no user-provided copy constructor{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-2]]:27: info 1732: new in constructor for class 'D' which has no user-provided copy assignment operator{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-3]]:27: warning 1524: new in constructor for class 'D' which has no explicit destructor{{$}}
/* A user-declared move constructor deletes the copy constructor: no 1733. */
struct E { int *p; E() : p(new int) {} E(E &&); };
// CHECK: {{^}}constructors.cpp:[[@LINE-1]]:27: warning 1524: new in constructor for class 'E' which has no explicit destructor{{$}}
/* Two new expressions give two reports each; a nested one is not reported separately. */
struct F { int **p; int *q; F() { p = new int *(new int); q = new int; } ~F(); };
// CHECK: {{^}}constructors.cpp:[[@LINE-1]]:38: info 1733: new in constructor for class 'F' which has no user-provided copy constructor{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-2]]:38: info 1732: new in constructor for class 'F' which has no user-provided copy assignment operator{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-3]]:62: info 1733: new in constructor for class 'F' which has no user-provided copy constructor{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-4]]:62: info 1732: new in constructor for class 'F' which has no user-provided copy assignment operator{{$}}
struct G { int *p; G(); };
G::G() { p = new int; }
// CHECK: {{^}}constructors.cpp:[[@LINE-1]]:13: info 1733: new in constructor for class 'G' which has no user-provided copy constructor{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-2]]:13: info 1732: new in constructor for class 'G' which has no user-provided copy assignment operator{{$}}
// CHECK: {{^}}constructors.cpp:[[@LINE-3]]:13: warning 1524: new in constructor for class 'G' which has no explicit destructor{{$}}
struct Base { Base(); };
struct Derived : Base {
  Derived() {}
// CTOR: {{^}}constructors.cpp:[[@LINE-1]]:2: note 1928: base class Base absent from initializer list for constructor{{$}}
  Derived(const Derived &) {}
// CTOR: {{^}}constructors.cpp:[[@LINE-1]]:2: warning 1538: base class Base absent from initializer list for copy constructor{{$}}
  Derived(Derived &&) = default;
};
struct X {
  X(X &);
// CTOR: {{^}}constructors.cpp:[[@LINE-1]]:4: info 1724: parameter of copy constructor for class 'X' should be a const reference{{$}}
  explicit X(int);
  X(long);
// CTOR: {{^}}constructors.cpp:[[@LINE-1]]:2: note 1931: constructor 'X::X(long)' can be used for implicit conversions{{$}}
// CTOR: {{^}}constructors.cpp:[[@LINE-2]]:2: note 9169: constructor 'X::X(long)' can be used for implicit conversions from fundamental type 'long'{{$}}
  X(const char *);
// CTOR: {{^}}constructors.cpp:[[@LINE-1]]:2: note 1931: constructor 'X::X(const char *)' can be used for implicit conversions{{$}}
  X(double, int = 0);
// CTOR: {{^}}constructors.cpp:[[@LINE-1]]:2: note 1931: constructor 'X::X(double, int)' can be used for implicit conversions{{$}}
// CTOR: {{^}}constructors.cpp:[[@LINE-2]]:2: note 9169: constructor 'X::X(double, int)' can be used for implicit conversions from fundamental type 'double'{{$}}
  X(int, int);
};
struct Y { Y(const volatile Y &); Y(const Y &, int = 0) = delete; };
// CTOR: {{^}}constructors.cpp:[[@LINE-1]]:13: info 1724: parameter of copy constructor for class 'Y' should be a const reference{{$}}
