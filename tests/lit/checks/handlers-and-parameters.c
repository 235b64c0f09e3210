// Floating-point objects read through pointers of another type (9110), calls that do not
// return on the left of && and || (664, with -sem r_no too), writes into string literals
// (489), narrow types compared with EOF (583), enumerators of one enumeration combined
// (655, 656) and modified parameters (9044, 608).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check '-sem(check,r_no)' +e1766 +e1966 +e1752 +e1572 +e1940 +e1781 +e9110 +e664 +e489 +e583 +e655 +e656 +e9044 +e608 handlers-and-parameters.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1766:' --implicit-check-not=' 1966:' --implicit-check-not=' 1752:' --implicit-check-not=' 1572:' --implicit-check-not=' 1940:' --implicit-check-not=' 1781:' --implicit-check-not=' 9110:' --implicit-check-not=' 664:' --implicit-check-not=' 489:' --implicit-check-not=' 583:' --implicit-check-not=' 655:' --implicit-check-not=' 656:' --implicit-check-not=' 9044:' --implicit-check-not=' 608:' %s
#define EOF (-1)
_Noreturn void fatal(void);
void quit(void) __attribute__((noreturn));
int check(int);
enum Color { RED = 1, GREEN = 2, BLUE = 4 };
enum Other { BLUE2 = 4 };
void f(int p, int a[10], char *s, float *fp, double *dp) {
  char ch = 'a';
  int i = 0;
  unsigned char uc = 0;
  void *v = fp;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:12: note 9110: bit representation of a floating point type used (conversion from 'float *' to 'void *'){{$}}
  char *c = (char *)dp;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:12: note 9110: bit representation of a floating point type used (conversion from 'double *' to 'char *'){{$}}
  const float *cf = fp;
  int *ip = (int *)fp;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:12: note 9110: bit representation of a floating point type used (conversion from 'float *' to 'int *'){{$}}
  if (ch == EOF) {}
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:12: warning 583: comparing type 'char' with EOF{{$}}
// CHECK-NEXT: {{^}}handlers-and-parameters.c:6:12: supplemental 893: expanded from macro 'EOF'{{$}}
  if (EOF != ch) {}
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:6: warning 583: comparing type 'char' with EOF{{$}}
// CHECK-NEXT: {{^}}handlers-and-parameters.c:6:12: supplemental 893: expanded from macro 'EOF'{{$}}
  if (uc == EOF) {}
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:12: warning 583: comparing type 'unsigned char' with EOF{{$}}
// CHECK-NEXT: {{^}}handlers-and-parameters.c:6:12: supplemental 893: expanded from macro 'EOF'{{$}}
  if (i == EOF) {}
  if (ch == -1) {}
  if (fatal(), 1 && i) {}
  if (check(i) || i) {}
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:6: warning 664: left hand side of logical operator contains call to function that does not return{{$}}
  if ((quit(), 0) || i) {}
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:7: warning 664: left hand side of logical operator contains call to function that does not return{{$}}
  if (i && (fatal(), 1) && i) {}
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:12: warning 664: left hand side of logical operator contains call to function that does not return{{$}}
  if ((i || (fatal(), 1)) || p) {}
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:13: warning 664: left hand side of logical operator contains call to function that does not return{{$}}
  "abc"[0] = 'x';
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: warning 489: attempting to modify the contents of a string literal{{$}}
  0["abc"] = 'x';
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: warning 489: attempting to modify the contents of a string literal{{$}}
  *"abc" = 'x';
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: warning 489: attempting to modify the contents of a string literal{{$}}
  *("abc" + 1) = 'x';
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: warning 489: attempting to modify the contents of a string literal{{$}}
  s[0] = 'x';
  i = RED | GREEN;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:6: warning 655: bitwise operation uses compatible enums (of type 'enum Color'){{$}}
  i = RED | BLUE2;
  i = RED * GREEN;
  i = GREEN - RED;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:6: warning 656: arithmetic operation uses compatible enums (of type 'enum Color'){{$}}
  i = RED + i;
  p = 0;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: note 9044: function parameter 'p' modified{{$}}
  p += 1;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: note 9044: function parameter 'p' modified{{$}}
  a = 0;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: note 9044: function parameter 'a' modified{{$}}
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-2]]:2: warning 608: assigning to array parameter 'a'{{$}}
  p++;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: note 9044: function parameter 'p' modified{{$}}
  --p;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:4: note 9044: function parameter 'p' modified{{$}}
  (p)--;
// CHECK: {{^}}handlers-and-parameters.c:[[@LINE-1]]:2: note 9044: function parameter 'p' modified{{$}}
  i++;
  (void)v; (void)c; (void)cf; (void)ip; (void)s;
}
