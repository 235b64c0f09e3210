// Bit-fields of class templates (9420): a field whose type is known in the template is
// judged once, at the template; a field whose type is a template parameter is judged in
// each instantiation, once however often the instantiation is named. Templates never
// instantiated, partial specializations, member templates of instantiated classes,
// explicit specializations and the local classes of instantiated functions are covered.
// The other bit-field checks judge the template's own fields only.
// RUN: cd %S && not %tarvex -w0 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9420 +e9149 +e9212 +e678 +e9088 +e806 bit-field-instantiations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9420:' --implicit-check-not=' 9149:' --implicit-check-not=' 9212:' --implicit-check-not=' 678:' --implicit-check-not=' 9088:' --implicit-check-not=' 806:' %s
enum class EU : unsigned { x, y };
template <class T> struct S {
  T t : 3;
  unsigned k : 2;
  struct In { T n : 2; };
  In in;
};
S<int> a;
S<int> b;
S<unsigned> c;
S<EU> e;
S<char> d;
template struct S<long>;
// Never instantiated: its field of type T is never judged.
template <class T> struct Unused { T t : 3; };
template <class T> struct P { T p : 2; };
template <class T> struct P<T *> { T q : 2; };
P<short *> ps;
P<unsigned *> pu;
// A width that depends on a parameter: judged at the template, once.
template <int N> struct W { signed int w : N; };
// CHECK: {{^}}bit-field-instantiations.cpp:[[@LINE-1]]:39: note 9420: bitfield 'W::w' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
W<3> w3;
W<4> w4;
template <class T> struct O { template <class U> struct M { U m : 2; unsigned o : 2; }; };
O<int>::M<signed char> om;
template <> struct S<bool> { unsigned x : 2; signed int y : 2; };
// CHECK: {{^}}bit-field-instantiations.cpp:[[@LINE-1]]:56: info 806: small signed bitfield{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:[[@LINE-2]]:56: note 9420: bitfield 'S<bool>::y' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
S<bool> sb;
template <class T> int lf(T v) {
  struct L { T x : 2; unsigned y : 2; struct N { T z : 2; } n; };
  L l{};
  l.x = v;
  return l.x + l.y + l.n.z;
}
template <class T> struct Holder {
  int m(T v) { struct M { T w : 2; } k{}; k.w = v; return k.w; }
};
int use() { Holder<int> h; return lf(1) + lf(2) + lf(1u) + lf('c') + h.m(1); }
// The instantiations are judged after the unit: the explicit instantiation first, then
// the others, latest first.
// CHECK: {{^}}bit-field-instantiations.cpp:10:4: note 9420: bitfield 'S<long>::t' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:12:16: note 9420: bitfield 'S<long>::In::n' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:10:4: note 9420: bitfield 'S<char>::t' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:12:16: note 9420: bitfield 'S<char>::In::n' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:10:4: note 9420: bitfield 'S<int>::t' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:12:16: note 9420: bitfield 'S<int>::In::n' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:24:37: note 9420: bitfield 'P<short *>::q' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:32:62: note 9420: bitfield 'O<int>::M<signed char>::m' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:39:15: note 9420: bitfield 'lf(int)::L::x' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:39:51: note 9420: bitfield 'lf(int)::L::N::z' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:39:15: note 9420: bitfield 'lf(char)::L::x' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:39:51: note 9420: bitfield 'lf(char)::L::N::z' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-instantiations.cpp:45:28: note 9420: bitfield 'Holder<int>::m(int)::M::w' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
