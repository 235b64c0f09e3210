// Bit-field types: not unsigned (9420), not written with an explicit sign (9149) or not
// an explicitly signed or unsigned int (9212), an enumeration wider than its bit-field
// (678), signed single-bit bit-fields, named (9088) or not (9288); data members of plain
// int or unsigned int outside unions (935). A class template's fields are judged in the
// template; a field of type T is judged for 9420 in the instantiation as well
// (bit-field-instantiations.cpp).
// RUN: cd %S && not %tarvex -w0 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9420 +e9149 +e9212 +e678 +e9088 +e9288 +e935 bit-field-types.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9420:' --implicit-check-not=' 9149:' --implicit-check-not=' 9212:' --implicit-check-not=' 678:' --implicit-check-not=' 9088:' --implicit-check-not=' 9288:' --implicit-check-not=' 935:' %s
enum E { a, b, c };
enum class EU : unsigned { x, y };
enum class ES : int { x, y };
enum Neg { m = -2, n = 1 };
struct Bits {
  unsigned int u : 1;
  int i : 1;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:6: note 9420: bitfield 'Bits::i' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:6: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:6: note 9212: bit field type 'int' is not explicitly signed int or unsigned int{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-4]]:2: note 9088: named signed single-bit bitfield{{$}}
  char ch : 3;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:7: note 9420: bitfield 'Bits::ch' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:7: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:7: note 9212: bit field type 'char' is not explicitly signed int or unsigned int{{$}}
  bool bo : 1;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:7: note 9212: bit field type 'bool' is not explicitly signed int or unsigned int{{$}}
  signed int si : 2;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:13: note 9420: bitfield 'Bits::si' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
  unsigned us : 2;
  E e : 1;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:4: note 9420: bitfield 'Bits::e' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:4: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:4: note 9212: bit field type 'E' is not explicitly signed int or unsigned int{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-4]]:4: warning 678: member 'Bits::e' field length (1) too small for enum precision (2){{$}}
  E e2 : 2;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:4: note 9420: bitfield 'Bits::e2' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:4: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:4: note 9212: bit field type 'E' is not explicitly signed int or unsigned int{{$}}
  EU eu : 2;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:5: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:5: note 9212: bit field type 'EU' is not explicitly signed int or unsigned int{{$}}
  ES es : 2;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:5: note 9420: bitfield 'Bits::es' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:5: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:5: note 9212: bit field type 'ES' is not explicitly signed int or unsigned int{{$}}
  Neg ng : 2;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:6: note 9420: bitfield 'Bits::ng' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:6: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:6: note 9212: bit field type 'Neg' is not explicitly signed int or unsigned int{{$}}
  int : 1;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:6: note 9420: bitfield 'Bits::(anonymous)' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:6: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:6: note 9212: bit field type 'int' is not explicitly signed int or unsigned int{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-4]]:2: note 9288: unnamed signed single-bit bitfield{{$}}
  unsigned char uc : 2;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:16: note 9212: bit field type 'unsigned char' is not explicitly signed int or unsigned int{{$}}
  long l : 3;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:7: note 9420: bitfield 'Bits::l' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:7: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:7: note 9212: bit field type 'long' is not explicitly signed int or unsigned int{{$}}
};
struct Members { int x; unsigned int y; long z; const int w; };
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:17: note 935: data member 'Members::x' declared as type 'int'{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:24: note 935: data member 'Members::y' declared as type 'unsigned int'{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:54: note 935: data member 'Members::w' declared as type 'const int'{{$}}
union Un { int x; };
typedef int Int;
struct Td { Int t; };
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:12: note 935: data member 'Td::t' declared as type 'Int' (aka 'int'){{$}}
template <class T> struct Tm { T t : 2; int k : 2; };
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-1]]:44: note 9420: bitfield 'Tm::k' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-2]]:44: note 9149: bit field must be explicitly signed integer, unsigned integer, or bool{{$}}
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-3]]:44: note 9212: bit field type 'int' is not explicitly signed int or unsigned int{{$}}
Tm<int> ti;
// CHECK: {{^}}bit-field-types.cpp:[[@LINE-5]]:33: note 9420: bitfield 'Tm<int>::t' does not have unsigned integer or explicitly unsigned enumeration type{{$}}
