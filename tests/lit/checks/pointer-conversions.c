// Conversions between pointers and integers (9091 for explicit casts of a pointer to an
// integer, 9078 for every conversion between an object pointer and an integer, 9010 from
// an integer to a pointer), from a void pointer to another pointer (9079), null pointer
// constants (910 when implicit, 9080 when not the NULL macro) and pointer arithmetic
// (9016, 9017).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -e893 +e9091 +e9078 +e9079 +e9010 +e910 +e9080 +e9016 +e9017 pointer-conversions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9091:' --implicit-check-not=' 9078:' --implicit-check-not=' 9079:' --implicit-check-not=' 9010:' --implicit-check-not=' 910:' --implicit-check-not=' 9080:' --implicit-check-not=' 9016:' --implicit-check-not=' 9017:' %s
#define NULL 0
void f(char *p, void *vp, char *q) {
  long a = (long)p;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:11: note 9091: casting from pointer type 'char *' to integer type 'long'{{$}}
// CHECK: {{^}}pointer-conversions.c:[[@LINE-2]]:11: note 9078: conversion between object pointer type 'char *' and integer type 'long'{{$}}
  // A void pointer is no object pointer.
  long b = (long)vp;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:11: note 9091: casting from pointer type 'void *' to integer type 'long'{{$}}
  _Bool c = (_Bool)p;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:12: note 9078: conversion between object pointer type 'char *' and integer type '_Bool'{{$}}
  int *d = (int *)vp;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:11: note 9079: conversion from pointer to void to other pointer type ('int *'){{$}}
  // A null pointer constant is no conversion of a void pointer.
  int *e = (int *)(void *)0;
  int *g = 0;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:11: note 910: implicit conversion of null pointer constant to pointer{{$}}
// CHECK: {{^}}pointer-conversions.c:[[@LINE-2]]:11: note 9080: integer null pointer constant is not the NULL macro{{$}}
  int *h = NULL;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:11: note 910: implicit conversion of null pointer constant to pointer{{$}}
  int *arr[4] = {0};
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:17: note 910: implicit conversion of null pointer constant to pointer{{$}}
  char *r = p + 1;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:14: note 9016: performing pointer arithmetic via addition{{$}}
  r = 1 + p;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:8: note 9016: performing pointer arithmetic via addition{{$}}
  r -= 2;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:4: note 9016: performing pointer arithmetic via subtraction{{$}}
  // The difference of two pointers is no pointer.
  long s = p - q;
  p++;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:2: note 9017: incrementing pointer{{$}}
  --p;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:2: note 9017: decrementing pointer{{$}}
  int *t = (int *)a;
// CHECK: {{^}}pointer-conversions.c:[[@LINE-1]]:11: note 9078: conversion between object pointer type 'int *' and integer type 'long'{{$}}
// CHECK: {{^}}pointer-conversions.c:[[@LINE-2]]:11: note 9010: conversion from integer type 'long' to pointer type 'int *'{{$}}
  (void)b; (void)c; (void)d; (void)e; (void)g; (void)h; (void)arr; (void)r; (void)s; (void)t;
}
