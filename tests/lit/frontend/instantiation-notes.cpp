// After clang's note for a record that instantiates a class or a function, message 897
// names the kind of template and the entity; other records get clang's note alone.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w2 -e714 -e765 -e529 -e534 instantiation-notes.cpp | FileCheck --implicit-check-not=supplemental --implicit-check-not=error %s
template <class T> struct S {
  void f() { T x = 1; x.g(); }
};
template <class T> struct Holder {
  T member; // an incomplete member: an error inside the instantiation of a class
};
struct Incomplete;
template <class T> int g(T t) { return t.nothing; }
template <class T> int v = T::missing;
void h() {
  S<double> s;
  s.f();
  Holder<Incomplete> holder;
  g(1);
  (void)v<int>; // a variable template: clang's note only
}
// The messages come in the order clang instantiates.
// CHECK:      instantiation-notes.cpp  8  error 6155: field has incomplete type 'Incomplete'
// CHECK-NEXT: instantiation-notes.cpp  16  supplemental 891: in instantiation of template class 'Holder<Incomplete>' requested here
// CHECK-NEXT: instantiation-notes.cpp  16  supplemental 897: in instantiation of class template 'Holder<Incomplete>' triggered here
// CHECK-NEXT: instantiation-notes.cpp  10  supplemental 891: forward declaration of 'Incomplete'
// CHECK-NEXT: instantiation-notes.cpp  5  error 5812: member reference base type 'double' is not a structure or union
// CHECK-NEXT: instantiation-notes.cpp  15  supplemental 891: in instantiation of member function 'S<double>::f' requested here
// CHECK-NEXT: instantiation-notes.cpp  15  supplemental 897: in instantiation of function template 'S<double>::f' triggered here
// CHECK-NEXT: instantiation-notes.cpp  11  error 5812: member reference base type 'int' is not a structure or union
// CHECK-NEXT: instantiation-notes.cpp  17  supplemental 891: in instantiation of function template specialization 'g<int>' requested here
// CHECK-NEXT: instantiation-notes.cpp  17  supplemental 897: in instantiation of function template 'g<int>' triggered here
// CHECK-NEXT: instantiation-notes.cpp  12  error 5104: type 'int' cannot be used prior to '::' because it has no members
// CHECK-NEXT: instantiation-notes.cpp  18  supplemental 891: in instantiation of variable template specialization 'v<int>' requested here
