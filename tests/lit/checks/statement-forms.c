// Empty bodies right after the closing parenthesis (721, 722), more than two levels of
// pointer indirection (9025), dangerous functions (421) and unreferenced static variables
// (528).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e721 +e722 +e9025 +e421 +e528 statement-forms.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 721:' --implicit-check-not=' 722:' --implicit-check-not=' 9025:' --implicit-check-not=' 421:' --implicit-check-not=' 528:' %s
char *gets(char *s);
void g(void);
int ***p3;
// CHECK: {{^}}statement-forms.c:[[@LINE-1]]:7: note 9025: more than two levels of pointer indirection{{$}}
/* Two levels, arrays of them, and a function pointer whose count starts afresh: nothing. */
int **p2;
int **a2[3];
int **(*fp)(void);
int ***f3(void);
// CHECK: {{^}}statement-forms.c:[[@LINE-1]]:7: note 9025: more than two levels of pointer indirection{{$}}
int (*fparam)(int ***);
static int unused;
// CHECK: {{^}}statement-forms.c:[[@LINE-1]]:11: warning 528: static symbol 'unused' not referenced{{$}}
static int used;
static int marked __attribute__((unused));
void f(int a, char *b) {
  static int local;
  if (a);
// CHECK: {{^}}statement-forms.c:[[@LINE-1]]:8: info 721: if statement has empty body{{$}}
  if (a) ;
  while (a);
// CHECK: {{^}}statement-forms.c:[[@LINE-1]]:11: info 722: 'while' statement has empty body{{$}}
  while (a) ;
  for (;;);
// CHECK: {{^}}statement-forms.c:[[@LINE-1]]:10: info 722: 'for' statement has empty body{{$}}
  for (;;) ;
  gets(b);
// CHECK: {{^}}statement-forms.c:[[@LINE-1]]:2: warning 421: caution -- function 'gets' is considered dangerous{{$}}
  used = local;
}
void h(int ***q);
// CHECK: {{^}}statement-forms.c:[[@LINE-1]]:14: note 9025: more than two levels of pointer indirection{{$}}
