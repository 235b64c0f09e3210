// Classes and their special members: implicit function-to-pointer decay outside calls
// (9147), zero-size data members (1501), implicit non-trivial destructors (1907), copy
// assignment operators taking no const reference (1720, 1719), non-trivial destructors
// over bases with trivial or non-virtual destructors (1510, 1509), several bases that are
// not interfaces (9432 with 831), bases that are not abstract (1932), casts to lvalue
// reference types (1920), public data in classes (1925), non-private data in non-POD
// records (9150), non-member functions returning references (1929), conversion operators
// that are not explicit (1930), the return types of ++ and -- (1758, 1759).
// RUN: cd %S && not %tarvex -w0 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9147 +e1501 +e1907 +e1720 +e1719 +e1510 +e1509 +e9432 +e831 +e1932 +e1920 +e1925 +e9150 +e1929 +e1930 +e1758 +e1759 special-members.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9147:' --implicit-check-not=' 1501:' --implicit-check-not=' 1907:' --implicit-check-not=' 1720:' --implicit-check-not=' 1719:' --implicit-check-not=' 1510:' --implicit-check-not=' 1509:' --implicit-check-not=' 9432:' --implicit-check-not=' 831:' --implicit-check-not=' 1932:' --implicit-check-not=' 1920:' --implicit-check-not=' 1925:' --implicit-check-not=' 9150:' --implicit-check-not=' 1929:' --implicit-check-not=' 1930:' --implicit-check-not=' 1758:' --implicit-check-not=' 1759:' %s
namespace std { struct string { string(); string(const string &); ~string(); }; }
void f(void);
void takes(void (*)(void));
void decay() {
  void (*fp)(void) = f;
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:21: note 9147: implicit function-to-pointer decay{{$}}
  f();
  takes(f);
  fp = f;
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:7: note 9147: implicit function-to-pointer decay{{$}}
}
struct Z { int a[0]; int b; };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:15: warning 1501: data member 'Z::a' has zero size{{$}}
template <class T> struct ZT { T a[sizeof(T) - sizeof(T)]; };
struct HasString { std::string s; };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:7: note 1907: implicit non-trivial destructor generated for 'HasString'{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:31: note 9150: non-private data member 'HasString::s' within a non-POD structure{{$}}
void destroy() { HasString h; }
struct Ints { int i; };
void destroyInts() { Ints i; }
struct X {
  X &operator=(X &);
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:5: info 1720: reference parameter of copy assignment operator 'X::operator=(X &)' should be 'const X &'{{$}}
  X &operator=(X);
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:5: info 1719: reference parameter of copy assignment operator 'X::operator=(X)' should be 'X &'{{$}}
  X &operator=(const X &);
};
struct Y { Y &operator=(const Y &); };
/* A deleted copy assignment operator is never called: its parameter is not judged. */
struct DelX { DelX &operator=(DelX &) = delete; DelX &operator=(DelX) = delete; };
Y &Y::operator=(const Y &) { return *this; }
struct TB { int i; };
struct TD : TB { ~TD() {} };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:12: warning 1510: the destructor of derived class 'TD' is non-trivial, but no destructor provided for base class 'TB'{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:12: note 1932: base class 'TB' is not abstract{{$}}
struct NB { ~NB() {} };
struct ND : NB { ~ND() {} };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:12: warning 1509: the destructor of derived class 'ND' is non-trivial, but the destructor of base class 'NB' is not virtual{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:12: note 1932: base class 'NB' is not abstract{{$}}
struct VB { virtual ~VB() {} };
struct VD : VB { ~VD() {} };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:12: note 1932: base class 'VB' is not abstract{{$}}
struct SD : TB { std::string s; };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:7: note 1907: implicit non-trivial destructor generated for 'SD'{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:12: note 1932: base class 'TB' is not abstract{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-3]]:29: note 9150: non-private data member 'SD::s' within a non-POD structure{{$}}
class I1 { public: virtual void f() = 0; virtual ~I1() = default; };
class A1 { public: int a; };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:23: note 1925: symbol 'A1::a' is public data member{{$}}
class B1 { public: int b; };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:23: note 1925: symbol 'B1::b' is public data member{{$}}
class C3 : public I1, public A1, public B1 {};
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:6: note 1907: implicit non-trivial destructor generated for 'C3'{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:6: note 9432: class 'C3' has multiple non-interface bases{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-3]]:6: supplemental 831: bases A1 and B1 are not interfaces{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-4]]:29: note 1932: base class 'A1' is not abstract{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-5]]:40: note 1932: base class 'B1' is not abstract{{$}}
class C2 : public I1, public A1 {};
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:6: note 1907: implicit non-trivial destructor generated for 'C2'{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:29: note 1932: base class 'A1' is not abstract{{$}}
class C4 : public A1, public B1, public TB {};
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:6: note 9432: class 'C4' has multiple non-interface bases{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:6: supplemental 831: bases A1, B1 and TB are not interfaces{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-3]]:18: note 1932: base class 'A1' is not abstract{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-4]]:29: note 1932: base class 'B1' is not abstract{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-5]]:40: note 1932: base class 'TB' is not abstract{{$}}
struct ConstStatic { static const int k = 1; virtual void f() = 0; };
struct ConstexprStatic { static constexpr int k = 1; virtual void f() = 0; };
struct CS2 : ConstStatic, A1, B1 {};
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:7: note 9432: class 'CS2' has multiple non-interface bases{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:7: supplemental 831: bases ConstStatic, A1 and B1 are not interfaces{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-3]]:26: note 1932: base class 'A1' is not abstract{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-4]]:30: note 1932: base class 'B1' is not abstract{{$}}
struct CS3 : ConstStatic, ConstexprStatic, A1 {};
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:7: note 9432: class 'CS3' has multiple non-interface bases{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:7: supplemental 831: bases ConstStatic and A1 are not interfaces{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-3]]:43: note 1932: base class 'A1' is not abstract{{$}}
class NotAbstract : public B1 {};
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:27: note 1932: base class 'B1' is not abstract{{$}}
class IsAbstract : public I1 {};
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:6: note 1907: implicit non-trivial destructor generated for 'IsAbstract'{{$}}
int &cast(int x, long &l) {
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:5: note 1929: non-member function 'cast' returns reference type 'int &'{{$}}
  int &a = (int &)x;
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:11: note 1920: casting to reference type 'int &'{{$}}
  int &b = static_cast<int &>(x);
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:11: note 1920: casting to reference type 'int &'{{$}}
  int &&c = static_cast<int &&>(x);
  return (int &)l;
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:9: note 1920: casting to reference type 'int &'{{$}}
}
class C { int a; public: int b; protected: int c; };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:29: note 1925: symbol 'C::b' is public data member{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:29: note 9150: non-private data member 'C::b' within a non-POD structure{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-3]]:47: note 9150: non-private data member 'C::c' within a non-POD structure{{$}}
struct SPub { int b; };
struct NP { NP(); int b; private: int p; };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:22: note 9150: non-private data member 'NP::b' within a non-POD structure{{$}}
struct PodS { int b; };
int &ref();
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:5: note 1929: non-member function 'ref' returns reference type 'int &'{{$}}
struct WithRef { int &ref(); };
int &WithRef::ref() { static int i; return i; }
struct Conv { operator bool() const; explicit operator int() const; };
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:14: note 1930: conversion operator 'Conv::operator bool' found{{$}}
struct Inc {
  Inc operator++();
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:6: info 1758: prefix 'Inc::operator++' does not return a reference{{$}}
  Inc &operator++(int);
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:7: info 1759: postfix 'Inc::operator++' returns a reference{{$}}
  Inc &operator--();
  Inc operator--(int);
};
struct Inc2 {};
Inc2 operator++(Inc2 &);
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:5: info 1758: prefix 'operator++' does not return a reference{{$}}
Inc2 &operator--(Inc2 &, int);
// CHECK: {{^}}special-members.cpp:[[@LINE-1]]:6: note 1929: non-member function 'operator--' returns reference type 'Inc2 &'{{$}}
// CHECK: {{^}}special-members.cpp:[[@LINE-2]]:6: info 1759: postfix 'operator--' returns a reference{{$}}
