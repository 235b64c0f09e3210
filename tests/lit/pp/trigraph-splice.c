// With trigraphs on (+ftg), "??/" is a backslash: a line splice written with it that
// makes the first token of a line draws 798 as one written with a backslash does, and
// is read through in the same places without a message. The message stands at the
// backslash, or at the '/' of "??/".
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -e686 -w0 +ftg +e798 +e434 trigraph-splice.c | FileCheck --match-full-lines --implicit-check-not=798 --implicit-check-not=434 %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -e686 -w0 +ftg +e798 +e434 '-format=%%l:%%c: %%n' trigraph-splice.c | FileCheck --check-prefix=COL --match-full-lines %s
// COL:      10:2: 798
// COL-NEXT: 13:0: 798
// COL-NEXT: 21:3: 434
??/
int a;
// CHECK: trigraph-splice.c  [[#@LINE-2]]  info 798: redundant char '\'
\
int b;
// CHECK-NEXT: trigraph-splice.c  [[#@LINE-2]]  info 798: redundant char '\'
int c = 1 + ??/
  2; // must not fire: not the first token of its line
#define SPLICED 1 ??/
  + 2
int d = SPLICED; // must not fire: in a directive
??/ 
int e;
// CHECK-NEXT: trigraph-splice.c  [[#@LINE-2]]  warning 434: backslash and newline separated by space
#if 0
??/
int hidden;
#endif
