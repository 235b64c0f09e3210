// Casts that drop qualifiers, integer division made floating, function pointers cast to
// other types, sign extension and void cast to void, in C, with long wider than int.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -sl8 +e9005 +e891 +e653 +e611 +e9074 +e9237 +e571 +e792 casts.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9005:' --implicit-check-not=' 891:' --implicit-check-not=' 653:' --implicit-check-not=' 611:' --implicit-check-not=' 9074:' --implicit-check-not=' 9237:' --implicit-check-not=' 571:' --implicit-check-not=' 792:' %s

const char *name;
const volatile char *port;
char **words;

void cv(const char *param)
{
    char *a = (char *)name;
// CHECK: {{^}}casts.c:[[@LINE-1]]:14: note 9005: cast drops const qualifier{{$}}
// CHECK: {{^}}casts.c:[[@LINE-8]]:12: supplemental 891: declared here{{$}}
    char *b = (char *)port;
// CHECK: {{^}}casts.c:[[@LINE-1]]:14: note 9005: cast drops const and volatile qualifiers{{$}}
// CHECK: {{^}}casts.c:[[@LINE-10]]:21: supplemental 891: declared here{{$}}
    /* Qualifiers below the first pointer level are not examined; adding one is fine. */
    const char **c = (const char **)words;
    char **d = (char **)(const char **)words;
    /* A parameter gets no note. */
    char *e = (char *)param;
// CHECK: {{^}}casts.c:[[@LINE-1]]:14: note 9005: cast drops const qualifier{{$}}
    const char *f = (const char *)a;
    (void)b; (void)c; (void)d; (void)e; (void)f;
}

void division(int a, int b, unsigned u)
{
    double d1 = a / b;
// CHECK: {{^}}casts.c:[[@LINE-1]]:18: warning 653: result of integer division being converted to double{{$}}
    double d2 = (a / b);   /* a parenthesized division is not examined */
    double d3 = 6 / 3;     /* exact */
    double d4 = 7 / 2;
// CHECK: {{^}}casts.c:[[@LINE-1]]:18: warning 653: result of integer division being converted to double{{$}}
    double d5 = 7 / 0;
// CHECK: {{^}}casts.c:[[@LINE-1]]:18: warning 653: result of integer division being converted to double{{$}}
    double d6 = a % b;
    float f1 = u / 2u;
// CHECK: {{^}}casts.c:[[@LINE-1]]:17: warning 653: result of integer division being converted to float{{$}}
    (void)d1; (void)d2; (void)d3; (void)d4; (void)d5; (void)d6; (void)f1;
}

typedef void (*handler)(void);
void target(void);

void pointers(handler fp)
{
    void *vp = (void *)fp;
// CHECK: {{^}}casts.c:[[@LINE-1]]:15: warning 611: cast between pointer to function type 'handler' (aka 'void (*)(void)') and pointer to object type 'void *'{{$}}
// CHECK: {{^}}casts.c:[[@LINE-2]]:15: note 9074: conversion between pointer to function type 'handler' (aka 'void (*)(void)') and differing type 'void *'{{$}}
// CHECK: {{^}}casts.c:[[@LINE-3]]:15: note 9237: conversion between pointer to function type 'handler' (aka 'void (*)(void)') and differing non-integral type 'void *'{{$}}
    long n = (long)fp;
// CHECK: {{^}}casts.c:[[@LINE-1]]:13: note 9074: conversion between pointer to function type 'handler' (aka 'void (*)(void)') and differing type 'long'{{$}}
    (void)fp;
// CHECK: {{^}}casts.c:[[@LINE-1]]:4: note 9237: conversion between pointer to function type 'handler' (aka 'void (*)(void)') and differing non-integral type 'void'{{$}}
    handler back = (handler)vp;
// CHECK: {{^}}casts.c:[[@LINE-1]]:19: warning 611: cast between pointer to function type 'handler' (aka 'void (*)(void)') and pointer to object type 'void *'{{$}}
// CHECK: {{^}}casts.c:[[@LINE-2]]:19: note 9074: conversion between pointer to function type 'handler' (aka 'void (*)(void)') and differing type 'void *'{{$}}
// CHECK: {{^}}casts.c:[[@LINE-3]]:19: note 9237: conversion between pointer to function type 'handler' (aka 'void (*)(void)') and differing non-integral type 'void *'{{$}}
    /* Null pointer constants, truth values and comparisons with functions are fine. */
    handler none = (handler)0;
    int *ip = (int *)vp;
    if (fp) {}
    if (fp == target) {}
    (void)ip;
}

int get(void);
void nothing(void);

void extension(int i, short s, unsigned u, long long ll)
{
    unsigned long a = (unsigned long)i;
// CHECK: {{^}}casts.c:[[@LINE-1]]:22: warning 571: cast from 'int' to 'unsigned long' results in sign extension{{$}}
    unsigned long b = (unsigned long)5;   /* constants, same widths, unsigned and char targets */
    unsigned int c = (unsigned int)i;
    unsigned long d = (unsigned long)s;
// CHECK: {{^}}casts.c:[[@LINE-1]]:22: warning 571: cast from 'short' to 'unsigned long' results in sign extension{{$}}
    unsigned char e = (unsigned char)i;
    unsigned long f = (unsigned long)u;
    unsigned long long g = (unsigned long long)ll;
    unsigned long h = (unsigned long)(i & 0xFF);   /* a masked value is never negative */
    unsigned int k = (unsigned int)"\05\05\04"[u];   /* no character of the literal is negative */
    unsigned int m = (unsigned int)"\x80"[u];
// CHECK: {{^}}casts.c:[[@LINE-1]]:21: warning 571: cast from 'char' to 'unsigned int' results in sign extension{{$}}
    (void)(void)get();
// CHECK: {{^}}casts.c:[[@LINE-1]]:4: info 792: casting void expression to void{{$}}
    (void)nothing();
// CHECK: {{^}}casts.c:[[@LINE-1]]:4: info 792: casting void expression to void{{$}}
}
