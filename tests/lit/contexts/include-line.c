// A lint comment after an #include on the same line is refused: message 373, and its
// options are not run.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l: %%t %%n %%m' include-line.c | FileCheck %s

#include "Inputs/e.h" //lint -e529
// CHECK: include-line.c:5: error 373 lint comments cannot appear after a #include directive on the same line
static void a(void){int u1;}
// CHECK: include-line.c:7: warning 529 {{.*}}u1
