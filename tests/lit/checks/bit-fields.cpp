// Bit-fields in C++: a plain int bit-field is signed from C++14 on (no 846); unions of a
// template are reported in the template only.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9202 -std=c++11 bit-fields.cpp 2>&1 | FileCheck --strict-whitespace --check-prefixes=CHECK,CXX11 --implicit-check-not=' 846:' --implicit-check-not=' 9202:' --implicit-check-not=' 806:' %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9202 -std=c++17 bit-fields.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 846:' --implicit-check-not=' 9202:' --implicit-check-not=' 806:' %s

struct S {
  int a:5;
// CXX11: {{^}}bit-fields.cpp:[[@LINE-1]]:6: info 846: signedness of bitfield 'S::a' of type 'int' is implementation-defined{{$}}
// CHECK: {{^}}bit-fields.cpp:[[@LINE-2]]:6: info 806: small signed bitfield{{$}}
  unsigned b:5;
};

template <class T> union U { T a:3; unsigned b:2; };
// CHECK: {{^}}bit-fields.cpp:[[@LINE-1]]:31: note 9202: bitfield 'U::a' declared as member of union 'U'{{$}}
// CHECK: {{^}}bit-fields.cpp:[[@LINE-2]]:45: note 9202: bitfield 'U::b' declared as member of union 'U'{{$}}
U<int> u;
