// Indentation: a statement indented as if the control statement before it still
// controlled it (539 with a note at that statement), a controlled statement not indented
// more than its control statement (725 at the same column, 525 at a smaller one, with a
// note at the control statement). A tab advances to the next tab stop (-t, default 8).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e539 +e891 indentation.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 539:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e725 +e525 +e891 indentation.c 2>&1 | FileCheck --strict-whitespace --check-prefix=BODY --implicit-check-not=' 725:' --implicit-check-not=' 525:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e725 +e525 +e891 -t4 indentation.c 2>&1 | FileCheck --strict-whitespace --check-prefix=TAB4 --implicit-check-not=' 725:' --implicit-check-not=' 525:' --implicit-check-not=' 891:' %s
void a(void); void b(void); void c(void); void d(void); void foo(void);
#define CALL a()
void positive(int x) {
  if (x)
    a();
    b();
// CHECK: {{^}}indentation.c:[[@LINE-1]]:4: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation.c:[[@LINE-4]]:2: supplemental 891: statement is not controlled by preceding control structure{{$}}
  while (x)
    a();
    b();
// CHECK: {{^}}indentation.c:[[@LINE-1]]:4: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation.c:[[@LINE-4]]:2: supplemental 891: statement is not controlled by preceding control structure{{$}}
  for (;x;)
    a();
    b();
// CHECK: {{^}}indentation.c:[[@LINE-1]]:4: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation.c:[[@LINE-4]]:2: supplemental 891: statement is not controlled by preceding control structure{{$}}
  /* An if without else is compared as it is, braces or not. */
  if (x) {
    a();
  }
    b();
// CHECK: {{^}}indentation.c:[[@LINE-1]]:4: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation.c:[[@LINE-5]]:2: supplemental 891: statement is not controlled by preceding control structure{{$}}
  /* A braced loop body ends the descent: nothing. */
  while (x) {
    a();
  }
    b();
  /* A do statement is no control statement here: nothing. */
  do a(); while (x);
    b();
  /* The descent goes to the else-branch. */
  if (x) a(); else
    c();
    d();
// CHECK: {{^}}indentation.c:[[@LINE-1]]:4: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation.c:[[@LINE-4]]:2: supplemental 891: statement is not controlled by preceding control structure{{$}}
  /* A null statement and a statement from a macro are not compared. */
  if (x)
    a();
      ;
  if (x)
    a();
      CALL;
}
void body(int x) {
while (x)
foo();
// BODY: {{^}}indentation.c:[[@LINE-1]]:0: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:0: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:0: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-5]]:0: supplemental 891: statement is controlled by preceding control structure{{$}}
    while (x)
// CHECK: {{^}}indentation.c:[[@LINE-1]]:4: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation.c:[[@LINE-8]]:0: supplemental 891: statement is not controlled by preceding control structure{{$}}
  foo();
// BODY: {{^}}indentation.c:[[@LINE-1]]:2: warning 525: unexpected negative indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-5]]:4: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:2: warning 525: unexpected negative indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-7]]:4: supplemental 891: statement is controlled by preceding control structure{{$}}
  /* On the loop's own line: nothing. */
  while (x) foo();
  /* Beside the parenthesis that closes a condition written over several lines: nothing. */
  if (x &&
      x
  ) foo();
  for (;
       x;
  );
  /* Under such a condition it is measured as any other. */
  while (x &&
         x)
  foo();
// BODY: {{^}}indentation.c:[[@LINE-1]]:2: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-4]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:2: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-6]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
  /* Each statement of a braced body is measured, labels looked through. */
  for (;;) {
  a();
// BODY: {{^}}indentation.c:[[@LINE-1]]:2: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:2: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-5]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
  lab: b();
// BODY: {{^}}indentation.c:[[@LINE-1]]:7: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-8]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:7: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-10]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
    c();
  }
  do
  a();
// BODY: {{^}}indentation.c:[[@LINE-1]]:2: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:2: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-5]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
  while (x);
  /* Only the then-branch of an if. */
  if (x)
  a();
// BODY: {{^}}indentation.c:[[@LINE-1]]:2: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:2: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-5]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
  else
  b();
        while (x)
// CHECK: {{^}}indentation.c:[[@LINE-1]]:8: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation.c:[[@LINE-10]]:2: supplemental 891: statement is not controlled by preceding control structure{{$}}
 	foo();
// BODY: {{^}}indentation.c:[[@LINE-1]]:2: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-5]]:8: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:2: warning 525: unexpected negative indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-7]]:8: supplemental 891: statement is controlled by preceding control structure{{$}}
        /* Blanks after a tab still count one each. */
        while (x)
	  foo();
// TAB4: {{^}}indentation.c:[[@LINE-1]]:3: warning 525: unexpected negative indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:8: supplemental 891: statement is controlled by preceding control structure{{$}}
}
/* A braced body whose statements lie in two files: each is measured in its own file's
   text, the one in the header included inside the body as well as the one after it. */
void twoFiles(int x) {
  while (x) {
#include "Inputs/indentation-body.h"
  foo();
// BODY: {{^}}Inputs/indentation-body.h:2:0: warning 525: unexpected negative indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-4]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:2: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-6]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}Inputs/indentation-body.h:2:0: warning 525: unexpected negative indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-8]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-7]]:2: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-10]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
  }
}
/* A tab after other text on the line is not indentation: both statements are measured
   from the blanks that start their line. */
void tabAfterText(int x) {
  while (x) {
  a();	b();
// BODY: {{^}}indentation.c:[[@LINE-1]]:2: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:7: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-5]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-5]]:2: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-7]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-7]]:7: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-9]]:2: supplemental 891: statement is controlled by preceding control structure{{$}}
  }
}
/* Deep indentation in blanks alone is measured the same: ten blanks under ten. */
void deep(int x) {
          while (x)
          foo();
// BODY: {{^}}indentation.c:[[@LINE-1]]:10: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:10: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:10: info 725: unexpected lack of indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-5]]:10: supplemental 891: statement is controlled by preceding control structure{{$}}
}
/* Blanks after a tab: a tab and nine blanks (17 columns, 13 at -t4) over two tabs and a
   blank (17, 9 at -t4). */
void deepAfterTab(int x) {
	         while (x)
		 foo();
// BODY: {{^}}indentation.c:[[@LINE-1]]:3: info 725: unexpected lack of indentation{{$}}
// BODY: {{^}}indentation.c:[[@LINE-3]]:10: supplemental 891: statement is controlled by preceding control structure{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-3]]:3: warning 525: unexpected negative indentation{{$}}
// TAB4: {{^}}indentation.c:[[@LINE-5]]:10: supplemental 891: statement is controlled by preceding control structure{{$}}
}
