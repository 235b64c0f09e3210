// Explicit casts: unrelated pointer types (9176), pointers to smaller areas (826),
// truncated arithmetic made a pointer (680), products and shifts widened after they may
// have overflowed (647).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' -sp8 -sl8 '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9176 +e826 +e680 +e647 pointer-cast-sizes.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9176:' --implicit-check-not=' 826:' --implicit-check-not=' 680:' --implicit-check-not=' 647:' %s

struct Base { int b; };
struct Derived : Base { int d; };
void casts(char *pc, Base *base, void *pv, int i, int j) {
  int *pi = (int *)pc;
// CHECK: {{^}}pointer-cast-sizes.cpp:[[@LINE-1]]:12: note 9176: pointer type 'char *' converted to unrelated pointer type 'int *'{{$}}
// CHECK: {{^}}pointer-cast-sizes.cpp:[[@LINE-2]]:12: info 826: suspicious pointer-to-pointer conversion (area too small){{$}}
  Derived *pd = (Derived *)base;
  int *fromVoid = (int *)pv;
  char *pp = (char *)(i * j);
// CHECK: {{^}}pointer-cast-sizes.cpp:[[@LINE-1]]:13: warning 680: suspicious truncation in arithmetic expression converted to pointer{{$}}
  char *pl = (char *)(long)(i * j);
  char *q = (char *)(5 * 6);
  // Of the unary operators only a complement is such arithmetic.
  char *pn = (char *)~i;
// CHECK: {{^}}pointer-cast-sizes.cpp:[[@LINE-1]]:13: warning 680: suspicious truncation in arithmetic expression converted to pointer{{$}}
  char *pm = (char *)-i;
  long l = (long)(i << 3);
// CHECK: {{^}}pointer-cast-sizes.cpp:[[@LINE-1]]:11: warning 647: possible truncation before conversion from 'int' to 'long'{{$}}
  long m = (long)(i + 1);
  int n = (int)(i << 3);
  (void)pi; (void)pd; (void)fromVoid; (void)pp; (void)pl; (void)q; (void)pn; (void)pm; (void)l; (void)m; (void)n;
}
