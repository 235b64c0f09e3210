// Loss of precision, floating precision and sign, arithmetic, pointer, void-pointer and
// plain-char conversions, pointee qualifiers lost and pointers to functions without a
// prototype, in C.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e734 +e891 +e736 +e732 +e915 +e916 +e907 +e908 +e9128 +e605 +e466 implicit-conversion-kinds.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 734:' --implicit-check-not=' 736:' --implicit-check-not=' 732:' --implicit-check-not=' 915:' --implicit-check-not=' 916:' --implicit-check-not=' 907:' --implicit-check-not=' 908:' --implicit-check-not=' 9128:' --implicit-check-not=' 605:' --implicit-check-not=' 466:' %s
enum Colour { RED, GREEN };

void narrowing(int i, long long ll, int a, int b, unsigned char uc)
{
    short s1 = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:10: info 734: loss of precision (initialization) from 31 bits to 15 bits{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:15: note 915: implicit arithmetic conversion (initialization) from 'int' to 'short'{{$}}
    long l1 = i;           /* no narrowing */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:14: note 915: implicit arithmetic conversion (initialization) from 'int' to 'long'{{$}}
    int i1 = i;
    short s2 = (a < b);    /* a Boolean value */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:16: note 915: implicit arithmetic conversion (initialization) from 'int' to 'short'{{$}}
    short s3 = i & 0xFF;   /* eight bits fit */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:15: note 915: implicit arithmetic conversion (initialization) from 'int' to 'short'{{$}}
    unsigned char c1 = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:18: info 734: loss of precision (initialization) from 31 bits to 8 bits{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:18: info 732: loss of sign (initialization) ('int' to 'unsigned char'){{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-3]]:23: note 915: implicit arithmetic conversion (initialization) from 'int' to 'unsigned char'{{$}}
    unsigned char c2 = uc + 1;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:23: note 915: implicit arithmetic conversion (initialization) from 'int' to 'unsigned char'{{$}}
    short s4 = 70000;      /* a constant is 569's */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:15: note 915: implicit arithmetic conversion (initialization) from 'int' to 'short'{{$}}
    float f1 = ll;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:10: info 736: loss of precision (initialization) from 63 bits to 32 bits{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:15: note 915: implicit arithmetic conversion (initialization) from 'long long' to 'float'{{$}}
    double d1 = ll;        /* only float targets lose floating precision */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:16: note 915: implicit arithmetic conversion (initialization) from 'long long' to 'double'{{$}}
    float f2 = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:15: note 915: implicit arithmetic conversion (initialization) from 'int' to 'float'{{$}}
    unsigned char c3 = i & 0x1F0;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:18: info 734: loss of precision (initialization) from 9 bits to 8 bits{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:18: supplemental 891: incompatible bit patterns: U8_???????? vs S32_.......................?????0000{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-3]]:23: note 915: implicit arithmetic conversion (initialization) from 'int' to 'unsigned char'{{$}}
    uc += i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:7: info 734: loss of precision (assignment) from 31 bits to 8 bits{{$}}
    uc |= 0x0F;
    (void)s1; (void)l1; (void)i1; (void)s2; (void)s3; (void)c1; (void)c2; (void)s4;
    (void)f1; (void)d1; (void)f2; (void)c3;
}

void sign(int i, unsigned u, short s)
{
    unsigned u1 = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:13: info 732: loss of sign (initialization) ('int' to 'unsigned int'){{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:18: note 915: implicit arithmetic conversion (initialization) from 'int' to 'unsigned int'{{$}}
    unsigned u2 = 0;       /* constants and values of fewer than two bits keep their sign */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:18: note 915: implicit arithmetic conversion (initialization) from 'int' to 'unsigned int'{{$}}
    unsigned u3 = -0;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:18: note 915: implicit arithmetic conversion (initialization) from 'int' to 'unsigned int'{{$}}
    unsigned u4 = i & 1;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:18: note 915: implicit arithmetic conversion (initialization) from 'int' to 'unsigned int'{{$}}
    unsigned u5 = s;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:13: info 732: loss of sign (initialization) ('short' to 'unsigned int'){{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:18: note 915: implicit arithmetic conversion (initialization) from 'short' to 'unsigned int'{{$}}
    u = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:6: info 732: loss of sign (assignment) ('int' to 'unsigned int'){{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:8: note 915: implicit arithmetic conversion (assignment) from 'int' to 'unsigned int'{{$}}
    u += i;                /* the stored result is unsigned */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:9: note 915: implicit arithmetic conversion (assignment) from 'int' to 'unsigned int'{{$}}
    (void)u1; (void)u2; (void)u3; (void)u4; (void)u5;
}

void arithmetic(int i, double d, float f, enum Colour c)
{
    long l = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:13: note 915: implicit arithmetic conversion (initialization) from 'int' to 'long'{{$}}
    d = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:8: note 915: implicit arithmetic conversion (assignment) from 'int' to 'double'{{$}}
    f = d;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:6: info 736: loss of precision (assignment) from 64 bits to 32 bits{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:8: note 915: implicit arithmetic conversion (assignment) from 'double' to 'float'{{$}}
    i = d;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:8: note 915: implicit arithmetic conversion (assignment) from 'double' to 'int'{{$}}
    enum Colour e = RED;   /* an enumerator into its own enumeration */
    int from_enum = c;     /* an enumeration's signedness is the implementation's */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:20: note 915: implicit arithmetic conversion (initialization) from 'enum Colour' to 'int'{{$}}
    c = GREEN;
    (void)l; (void)e; (void)from_enum;
}

void characters(int i, char c, signed char sc)
{
    char c1 = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:9: info 734: loss of precision (initialization) from 31 bits to 7 bits{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:14: note 915: implicit arithmetic conversion (initialization) from 'int' to 'char'{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-3]]:9: note 9128: plain character data mixed with non-plain-character data{{$}}
    char c2 = 'a';         /* a character literal, plain characters, assignments */
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:14: note 915: implicit arithmetic conversion (initialization) from 'int' to 'char'{{$}}
    char c3 = c;
    char c4 = c + c;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:14: note 915: implicit arithmetic conversion (initialization) from 'int' to 'char'{{$}}
    char c5 = sc;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:14: note 915: implicit arithmetic conversion (initialization) from 'signed char' to 'char'{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:9: note 9128: plain character data mixed with non-plain-character data{{$}}
    c = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:6: info 734: loss of precision (assignment) from 31 bits to 7 bits{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:8: note 915: implicit arithmetic conversion (assignment) from 'int' to 'char'{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-3]]:6: note 9128: plain character data mixed with non-plain-character data{{$}}
    signed char s1 = i;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:16: info 734: loss of precision (initialization) from 31 bits to 7 bits{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:21: note 915: implicit arithmetic conversion (initialization) from 'int' to 'signed char'{{$}}
    (void)c1; (void)c2; (void)c3; (void)c4; (void)c5; (void)s1;
}

void take_chars(char *);

void pointers(int *ip, void *vp, const int *cip, char *cp)
{
    void *v1 = ip;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:15: note 916: implicit pointer assignment conversion (initialization) from 'int *' to 'void *'{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:15: note 907: implicit conversion (initialization) from type 'int *' to type 'void *'{{$}}
    int *i1 = vp;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:14: note 916: implicit pointer assignment conversion (initialization) from 'void *' to 'int *'{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:14: note 908: implicit conversion (initialization) from type 'void *' to type 'int *'{{$}}
    void *v2 = vp;
    void *v3 = 0;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:15: note 907: implicit conversion (initialization) from type 'int' to type 'void *'{{$}}
    const int *c1 = ip;    /* qualifiers added at any level do not count */
    unsigned *u1 = ip;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:19: note 916: implicit pointer assignment conversion (initialization) from 'int *' to 'unsigned int *'{{$}}
    char *p1 = vp;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:15: note 916: implicit pointer assignment conversion (initialization) from 'void *' to 'char *'{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:15: note 908: implicit conversion (initialization) from type 'void *' to type 'char *'{{$}}
    const char *p2 = cp;
    take_chars(vp);
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:15: note 916: implicit pointer assignment conversion (call) from 'void *' to 'char *'{{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:15: note 908: implicit conversion (call) from type 'void *' to type 'char *'{{$}}
    (void)v1; (void)i1; (void)v2; (void)v3; (void)c1; (void)u1; (void)p1; (void)p2; (void)cip;
}

void takes(char *);
void qualifiers(const char *cp, char *p, char **pp, volatile int *vip, const volatile char *cvp)
{
    takes(cp);
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:10: warning 605: pointee implicitly loses const qualifier in conversion from 'const char *' to 'char *' (call){{$}}
    const char *ok = p;    /* a qualifier gained is never reported */
    const char **cpp = pp;
    int *ip = vip;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:14: warning 605: pointee implicitly loses volatile qualifier in conversion from 'volatile int *' to 'int *' (initialization){{$}}
    char *both = cvp;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:17: warning 605: pointee implicitly loses const qualifier in conversion from 'const volatile char *' to 'char *' (initialization){{$}}
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-2]]:17: warning 605: pointee implicitly loses volatile qualifier in conversion from 'const volatile char *' to 'char *' (initialization){{$}}
    (void)ok; (void)cpp; (void)ip; (void)both;
}

void (*handler)(const char *);
void take_plain(char *);
void take_const(const char *);

void install(void)
{
    handler = take_plain;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:14: warning 605: pointee of function pointer parameter in conversion from 'void (const char *)' to 'void (char *)' implicitly loses const qualifier in conversion from 'const char *' to 'char *' (assignment){{$}}
    handler = take_const;
}

int old_style();
int prototyped(int);

void prototypes(void)
{
    int (*np)() = prototyped;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:10: warning 466: conversion to pointer to function with no prototype (initialization){{$}}
    int (*pp)(int) = old_style;
// CHECK: {{^}}implicit-conversion-kinds.c:[[@LINE-1]]:10: warning 466: conversion from pointer to function with no prototype (initialization){{$}}
    int (*same)(int) = prototyped;   /* both or neither prototyped */
    int (*none)() = old_style;
    (void)np; (void)pp; (void)same; (void)none;
}
