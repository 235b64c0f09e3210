// Bit-fields in C: a plain type whose signedness the implementation chooses (846), a
// bit-field in a union (9202) and signed bit-fields narrower than int (806).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9202 bit-fields.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 846:' --implicit-check-not=' 9202:' --implicit-check-not=' 806:' %s

typedef int INT;
typedef INT MYINT;
typedef signed int SINT;
typedef SINT MYSINT;
enum E { E0, E1 };

struct S {
    int a:5;
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:8: info 846: signedness of bitfield 'S::a' of type 'int' is implementation-defined{{$}}
// CHECK: {{^}}bit-fields.c:[[@LINE-2]]:8: info 806: small signed bitfield{{$}}
    signed int b:5;
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:15: info 806: small signed bitfield{{$}}
    unsigned c:5;
    _Bool d:1;
    signed char e:3;
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:16: info 806: small signed bitfield{{$}}
    enum E f:2;
    int :3;
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:4: info 806: small signed bitfield{{$}}
    long h:3;
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:9: info 846: signedness of bitfield 'S::h' of type 'long' is implementation-defined{{$}}
// CHECK: {{^}}bit-fields.c:[[@LINE-2]]:9: info 806: small signed bitfield{{$}}
    INT i:16;
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:8: info 846: signedness of bitfield 'S::i' of type 'INT' (aka 'int') is implementation-defined{{$}}
// CHECK: {{^}}bit-fields.c:[[@LINE-2]]:8: info 806: small signed bitfield{{$}}
    MYSINT j:16;
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:11: info 806: small signed bitfield{{$}}
    int k:32;
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:8: info 846: signedness of bitfield 'S::k' of type 'int' is implementation-defined{{$}}
};

union U { unsigned a:3; unsigned :2; };
// CHECK: {{^}}bit-fields.c:[[@LINE-1]]:19: note 9202: bitfield 'U::a' declared as member of union 'U'{{$}}
// CHECK: {{^}}bit-fields.c:[[@LINE-2]]:24: note 9202: bitfield 'U::(anonymous)' declared as member of union 'U'{{$}}
