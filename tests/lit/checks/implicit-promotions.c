// Implicit conversions the language inserts in C: prototype coercions (917), compound
// assignments converting a floating value back to an integer (524 with 9118), and
// operands promoted and converted by the usual arithmetic conversions (912).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e917 +e912 +e9115 +e9118 +e911 -e9019 -e2701 implicit-promotions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 917:' --implicit-check-not=' 912:' --implicit-check-not=' 9115:' --implicit-check-not=' 9118:' --implicit-check-not=' 524:' --implicit-check-not=' 911:' %s

void takesLong(long);
void takesOld();
enum E { A };
void takesEnum(enum E);
void (*pointer)(long);

void calls(int i, enum E e) {
    takesLong(i);
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:14: note 917: implicit conversion from 'int' to 'long' due to function prototype{{$}}
    pointer(i);
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:12: note 917: implicit conversion from 'int' to 'long' due to function prototype{{$}}
    takesOld(i);
    takesEnum(A);
    takesEnum(e);
    takesEnum(0);
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:14: note 917: implicit conversion from 'int' to 'enum E' due to function prototype{{$}}
    takesLong(2L);
}

void compound(int i, double d, long l, char c, short s, float f, long double ld) {
    i += d;
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:4: warning 524: implicit truncation from 'double' to 'int'{{$}}
// CHECK: {{^}}implicit-promotions.c:[[@LINE-2]]:4: note 9118: implicit conversion from floating point to integer type{{$}}
    d += i;
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:6: note 912: right operand of binary operator '+=', originally of type 'int', will be converted to type 'double' due to usual arithmetic conversions with left operand of type 'double'{{$}}
    l += i;
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:6: note 912: right operand of binary operator '+=', originally of type 'int' and promoted to type 'int', will be further converted to type 'long' due to usual arithmetic conversions with left operand of promoted type 'long'{{$}}
    l = c + l;
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:10: note 912: left operand of binary operator '+', originally of type 'char' and promoted to type 'int', will be further converted to type 'long' due to usual arithmetic conversions with right operand of promoted type 'long'{{$}}
    i = s + c;
    d = f + d;
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:10: note 912: left operand of binary operator '+', originally of type 'float', will be converted to type 'double' due to usual arithmetic conversions with right operand of type 'double'{{$}}
    i = i << s;
    // The computed value already has the floating type: no 9115.
    ld += c;
// CHECK: {{^}}implicit-promotions.c:[[@LINE-1]]:7: note 912: right operand of binary operator '+=', originally of type 'char', will be converted to type 'long double' due to usual arithmetic conversions with left operand of type 'long double'{{$}}
}
