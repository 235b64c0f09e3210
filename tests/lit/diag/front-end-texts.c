// Front-end messages whose texts hold quotes and backslashes print them once, as the
// front end words them.
// RUN: not %tarvex -b -v -h1 -width=0 %s | FileCheck --match-full-lines %s

#include foo
char q = '\q';
char e = '\e';
char *h = "\x";
char c = 'a
char *u = "abc

// CHECK:      {{.*}}front-end-texts.c  5  error 12: expected "FILENAME" or <FILENAME>
// CHECK-NEXT: {{.*}}front-end-texts.c  6  warning 606: unknown escape sequence '\q'
// CHECK-NEXT: {{.*}}front-end-texts.c  7  warning 606: use of non-standard escape character '\e'
// CHECK-NEXT: {{.*}}front-end-texts.c  8  error 2006: \x used with no following hex digits
// CHECK-NEXT: {{.*}}front-end-texts.c  9  error 2: missing terminating ' character
// CHECK:      {{.*}}front-end-texts.c  10  error 2: missing terminating '"' character
