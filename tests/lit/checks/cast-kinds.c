// Explicit casts classified by their types and cast kinds, with 64-bit pointers and longs.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -sl8 -sp8 +e507 +e511 +e519 +e549 +e920 +e921 +e922 +e923 +e925 +e926 +e927 +e928 +e929 +e930 cast-kinds.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 507:' --implicit-check-not=' 511:' --implicit-check-not=' 519:' --implicit-check-not=' 549:' --implicit-check-not=' 920:' --implicit-check-not=' 921:' --implicit-check-not=' 922:' --implicit-check-not=' 923:' --implicit-check-not=' 925:' --implicit-check-not=' 926:' --implicit-check-not=' 927:' --implicit-check-not=' 928:' --implicit-check-not=' 929:' --implicit-check-not=' 930:' %s
enum Colour { RED, GREEN };

void kinds(int *ip, void *vp, char *cp, unsigned char *ucp, double d, int i, long l,
           enum Colour c, struct Opaque *op)
{
    char small = (char)ip;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:17: warning 507: explicit cast from 'int *' to 'char' (64 bits to 8 bits){{$}}
// CHECK: {{^}}cast-kinds.c:[[@LINE-2]]:17: note 923: explicit cast from 'int *' to 'char'{{$}}
    /* Made Boolean, a pointer is compared with null: no bits are cut. */
    _Bool set = (_Bool)ip;
    long wide = (long)ip;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:16: note 923: explicit cast from 'int *' to 'long'{{$}}
    int *fromInt = (int *)i;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:19: note 923: explicit cast from 'int' to 'int *'{{$}}
    int *fromLong = (int *)l;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:20: note 923: explicit cast from 'long' to 'int *'{{$}}
    (void)i;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:4: note 920: explicit cast from 'int' to 'void'{{$}}
    float f = (float)i;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:14: note 922: explicit cast from 'int' to 'float'{{$}}
    int t = (int)d;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:12: note 922: explicit cast from 'double' to 'int'{{$}}
    short s = (short)i;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:14: note 921: explicit cast from 'int' to 'short'{{$}}
    _Bool b = (_Bool)i;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:14: note 921: explicit cast from 'int' to '_Bool'{{$}}
    unsigned char *u = (unsigned char *)ip;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:23: note 928: explicit cast from 'int *' to 'unsigned char *'{{$}}
    int *back = (int *)vp;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:16: note 925: explicit cast from 'void *' to 'int *'{{$}}
    void *v = (void *)ip;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:14: note 925: explicit cast from 'int *' to 'void *'{{$}}
    int *fromChar = (int *)cp;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:20: note 927: explicit cast from 'char *' to 'int *'{{$}}
    char *chars = (char *)ucp;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:18: note 926: explicit cast from 'unsigned char *' to 'char *'{{$}}
    long *other = (long *)ip;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:18: note 929: explicit cast from 'int *' to 'long *'{{$}}
    /* A cast that adds a qualifier, or casts to the same type, converts nothing. */
    const int *same = (const int *)ip;
    long red = (long)RED;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:15: note 930: explicit cast from 'enum Colour' to 'long'{{$}}
// CHECK: {{^}}cast-kinds.c:[[@LINE-2]]:15: note 921: explicit cast from 'int' to 'long'{{$}}
    int colour = (int)c;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:17: note 930: explicit cast from 'enum Colour' to 'int'{{$}}
// CHECK: {{^}}cast-kinds.c:[[@LINE-2]]:17: note 921: explicit cast from 'enum Colour' to 'int'{{$}}
    enum Colour toEnum = (enum Colour)i;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:25: note 930: explicit cast from 'int' to 'enum Colour'{{$}}
// CHECK: {{^}}cast-kinds.c:[[@LINE-2]]:25: note 921: explicit cast from 'int' to 'enum Colour'{{$}}
    enum Colour *pe = (enum Colour *)ip;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:22: note 929: explicit cast from 'int *' to 'enum Colour *'{{$}}
    enum Colour fromPointer = (enum Colour)ip;
// CHECK: {{^}}cast-kinds.c:[[@LINE-1]]:30: warning 507: explicit cast from 'int *' to 'enum Colour' (64 bits to 32 bits){{$}}
// CHECK: {{^}}cast-kinds.c:[[@LINE-2]]:30: warning 549: explicit cast from 'int *' to 'enum Colour'{{$}}
// CHECK: {{^}}cast-kinds.c:[[@LINE-3]]:30: note 930: explicit cast from 'int *' to 'enum Colour'{{$}}
// CHECK: {{^}}cast-kinds.c:[[@LINE-4]]:30: note 923: explicit cast from 'int *' to 'enum Colour'{{$}}
    struct Opaque *again = (struct Opaque *)op;
    int whole = (int)i;
}
