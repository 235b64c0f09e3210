// Addresses of functions and arrays (546, 545), indirection through decayed arrays (663),
// values that are neither literals nor Boolean returned or passed as bool (977; in C a
// comparison counts as Boolean), static locals not explicitly initialized passed as
// pointers to const (738, once), arrays decaying in call arguments (9132), structures
// through an ellipsis (437), literal arguments where -sem says noliteral (2960, 2460) and
// semicolons right after function bodies (1902).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check '-sem(lit,noliteral(1),noliteral(2))' +e1563 +e9151 +e1747 +e1902 +e1736 +e663 +e546 +e545 +e977 +e738 +e9132 +e437 +e1415 +e2460 +e2960 operators-and-arguments.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1563:' --implicit-check-not=' 9151:' --implicit-check-not=' 1747:' --implicit-check-not=' 1902:' --implicit-check-not=' 1736:' --implicit-check-not=' 663:' --implicit-check-not=' 546:' --implicit-check-not=' 545:' --implicit-check-not=' 977:' --implicit-check-not=' 738:' --implicit-check-not=' 9132:' --implicit-check-not=' 437:' --implicit-check-not=' 1415:' --implicit-check-not=' 2460:' --implicit-check-not=' 2960:' %s
int printf(const char *, ...);
#define bool _Bool
#define false 0
struct S { int m; };
struct P { int x; } pt;
void fn(void);
void takes(char *p);
void readc(const int *p);
void readw(int *p);
void hb(bool b);
void lit(int n, const char *s);
bool gb(int x, int *p) {
  if (x > 1) return x;
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:13: note 977: non-literal non-Boolean of type 'int' used in a Boolean return value{{$}}
  if (x > 2) return 1;
  if (x > 3) return x != 0;
  if (x > 4) return !x;
  if (x > 5) return (bool)x;
  if (x > 6) return p;
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:13: note 977: non-literal non-Boolean of type 'int *' used in a Boolean return value{{$}}
  hb(x);
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:5: note 977: non-literal non-Boolean of type 'int' used in a Boolean argument{{$}}
  hb(p != 0);
  hb(0);
  return false;
}
void ops(struct S one[1], int n) {
  struct S a1[1];
  struct S a2[2];
  struct S *sp = a2;
  char buf[10];
  int arr[3];
  void (*fp)(void) = &fn;
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:21: warning 546: explicitly taking address of function{{$}}
  int (*pa)[3] = &arr;
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:17: warning 545: taking address of array{{$}}
  static int s;
  static int s2 = 0;
  static int s3;
  n = a1->m + a2->m + sp->m + one->m;
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:14: warning 663: array-to-pointer decay causes indirection through first element{{$}}
  takes(buf);
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:8: note 9132: array type passed to function expecting a pointer{{$}}
  takes("text");
  readc(&s);
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:9: info 738: address of static local symbol 's' not explicitly initialized before passed to a function{{$}}
  readc(&s);
  readc(&s2);
  readw(&s3);
  printf("%d", pt);
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:15: warning 437: passing a struct to an elliptic argument{{$}}
// CHECK-NEXT: {{^}}operators-and-arguments.c:8:4: supplemental 891: declared here{{$}}
  lit(5, "x");
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:6: note 2960: integer constant expression with value 5 provided as argument noliteral(1) to function 'lit'{{$}}
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-2]]:6: warning 2460: integer literal 5 provided as argument noliteral(1) to function 'lit'{{$}}
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-3]]:9: warning 2460: string literal "x" provided as argument noliteral(2) to function 'lit'{{$}}
  lit(2 + 3, 0);
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:6: note 2960: integer constant expression with value 5 provided as argument noliteral(1) to function 'lit'{{$}}
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-2]]:13: note 2960: integer constant expression with value 0 provided as argument noliteral(2) to function 'lit'{{$}}
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-3]]:13: warning 2460: integer literal 0 provided as argument noliteral(2) to function 'lit'{{$}}
  lit(n, "y");
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:9: warning 2460: string literal "y" provided as argument noliteral(2) to function 'lit'{{$}}
  lit('c', 0);
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:6: note 2960: integer constant expression with value 99 provided as argument noliteral(1) to function 'lit'{{$}}
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-2]]:6: warning 2460: character literal 'c' provided as argument noliteral(1) to function 'lit'{{$}}
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-3]]:11: note 2960: integer constant expression with value 0 provided as argument noliteral(2) to function 'lit'{{$}}
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-4]]:11: warning 2460: integer literal 0 provided as argument noliteral(2) to function 'lit'{{$}}
  (void)fp; (void)pa;
}
void semi(void) {};
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:18: note 1902: unnecessary semicolon follows function definition{{$}}
void spaced(void) {} ;
// A va_list that the target makes an array is handed on by its address, as the C
// library's v-functions and their callers do: no 545 for it. An array of them keeps it.
typedef __builtin_va_list va_list;
void takesva(va_list *ap);
void forward(va_list ap, va_list copy) {
  va_list own;
  va_list aps[2];
  takesva(&ap);
  takesva(&(copy));
  takesva(&own);
  takesva(&(own));
  va_list (*pp)[2] = &aps;
// CHECK: {{^}}operators-and-arguments.c:[[@LINE-1]]:21: warning 545: taking address of array{{$}}
  (void)pp;
}
