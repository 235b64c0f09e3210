// The nominal layout and the members of structures and unions: 959, 157, 9018, 9038,
// 9040, 86, 85, 9035, and 958 for records with bit-fields.
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e958 +e959 +e157 +e9018 +e9038 +e9040 +e86 +e85 +e9035 record-layout.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 958:' --implicit-check-not=' 959:' --implicit-check-not=' 157:' --implicit-check-not=' 9018:' --implicit-check-not=' 9038:' --implicit-check-not=' 9040:' --implicit-check-not=' 86:' --implicit-check-not=' 85:' --implicit-check-not=' 9035:' %s

struct S { int i; char c; };
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:7: note 959: nominal structure size of '5' bytes is not a whole multiple of its alignment of '4' bytes{{$}}
// CHECK: {{^}}record-layout.c:[[@LINE-2]]:26: note 958: padding of 3 bytes needed to align end of structure on a 4 byte boundary{{$}}
struct C { int b : 1; char c; };
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:7: note 959: nominal structure size of '5' bytes is not a whole multiple of its alignment of '4' bytes{{$}}
// CHECK: {{^}}record-layout.c:[[@LINE-2]]:30: note 958: padding of 3 bytes needed to align end of structure on a 4 byte boundary{{$}}
struct A { char c; int i; double d; };
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:7: note 959: nominal structure size of '13' bytes is not a whole multiple of its alignment of '8' bytes{{$}}
// CHECK: {{^}}record-layout.c:[[@LINE-2]]:23: note 958: padding of 3 bytes needed to align member on a 4 byte boundary{{$}}
union U { int a; float b; };
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:6: note 9018: union 'U' declared{{$}}
struct Flexible { int n; char d[]; };
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:32: note 9038: flexible array member declared{{$}}
struct Hack { int n; char d[1]; };
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:7: note 959: nominal structure size of '5' bytes is not a whole multiple of its alignment of '4' bytes{{$}}
// CHECK: {{^}}record-layout.c:[[@LINE-2]]:32: note 958: padding of 3 bytes needed to align end of structure on a 4 byte boundary{{$}}
// CHECK: {{^}}record-layout.c:[[@LINE-3]]:29: note 9040: possible struct hack declaration for structure member 'Hack::d' with 1 element{{$}}
struct Hack0 { int n; char d[0]; };
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:30: note 9040: possible struct hack declaration for structure member 'Hack0::d' with 0 elements{{$}}
union Pair { char one[1]; int two; };
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:6: note 9018: union 'Pair' declared{{$}}
// CHECK: {{^}}record-layout.c:[[@LINE-2]]:23: note 9040: possible struct hack declaration for union member 'Pair::one' with 1 element{{$}}
struct Empty { };
struct Incomplete;
void arrays(int n) {
  struct Empty e;
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:15: error 86: structure 'Empty' has zero elements{{$}}
  extern struct Incomplete inc;
  int z[0];
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:6: error 85: array 'z' has dimension 0{{$}}
  typedef int Zero[0];
  Zero y;
  int vla[n];
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:10: note 9035: variable length array of type 'int[n]' declared{{$}}
  typedef int Vla[n];
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:18: note 9035: variable length array of type 'int[n]' declared{{$}}
  Vla w;
// CHECK: {{^}}record-layout.c:[[@LINE-1]]:2: note 9035: variable length array of type 'Vla' (aka 'int[n]') declared{{$}}
  (void)e; (void)z; (void)y; (void)vla; (void)w;
}
