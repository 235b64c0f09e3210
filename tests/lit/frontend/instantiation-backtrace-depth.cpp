// Clang prints an instantiation backtrace once per depth. A diagnostic that our options
// suppress prints none, so the next one at that depth still gets it; two that are both
// reported share one.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w2 -e714 -e765 -e529 -e534 -e5104 instantiation-backtrace-depth.cpp | FileCheck --implicit-check-not=supplemental --implicit-check-not=error %s
template <class T> int first(T t) {
  int a = T::missing;
  return t.nothing;
}
template <class T> int both(T t) {
  int a = t.one;
  return t.two;
}
void use() {
  first(1);
  both(2);
}
// CHECK:      instantiation-backtrace-depth.cpp  7  error 5812: member reference base type 'int' is not a structure or union
// CHECK-NEXT: instantiation-backtrace-depth.cpp  14  supplemental 891: in instantiation of function template specialization 'first<int>' requested here
// CHECK-NEXT: instantiation-backtrace-depth.cpp  14  supplemental 897: in instantiation of function template 'first<int>' triggered here
// CHECK-NEXT: instantiation-backtrace-depth.cpp  10  error 5812: member reference base type 'int' is not a structure or union
// CHECK-NEXT: instantiation-backtrace-depth.cpp  15  supplemental 891: in instantiation of function template specialization 'both<int>' requested here
// CHECK-NEXT: instantiation-backtrace-depth.cpp  15  supplemental 897: in instantiation of function template 'both<int>' triggered here
// CHECK-NEXT: instantiation-backtrace-depth.cpp  11  error 5812: member reference base type 'int' is not a structure or union
