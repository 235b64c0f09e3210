// Casts between object pointers and non-integer arithmetic essential types (9295).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9295 object-pointer-casts.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9295:' %s

enum E { E0, E1 };

void casts(int *p, void *q, void (*fp)(void), enum E e)
{
    _Bool b = (_Bool)p;
// CHECK: {{^}}object-pointer-casts.c:[[@LINE-1]]:14: note 9295: conversion between object pointer type 'int *' and non-integer arithmetic essential type 'boolean'{{$}}
    char c = (char)p;
// CHECK: {{^}}object-pointer-casts.c:[[@LINE-1]]:13: note 9295: conversion between object pointer type 'int *' and non-integer arithmetic essential type 'character'{{$}}
    int *r = (int *)e;
// CHECK: {{^}}object-pointer-casts.c:[[@LINE-1]]:13: note 9295: conversion between object pointer type 'int *' and non-integer arithmetic essential type 'enum (E)'{{$}}
    int i = (int)p;
    unsigned long u = (unsigned long)p;
    float *z = (float *)0;
    _Bool bq = (_Bool)q;
    _Bool bf = (_Bool)fp;
    (void)b; (void)c; (void)r; (void)i; (void)u; (void)z; (void)bq; (void)bf;
}
