// Loop bodies that are not compound (9012), comma bodies (687), loops with several exits
// (9011), unreferenced labels (563) and extern arrays without a dimension (9067).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9012 +e687 +e9011 +e563 +e9067 loops-labels-try.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9012:' --implicit-check-not=' 687:' --implicit-check-not=' 9011:' --implicit-check-not=' 891:' --implicit-check-not=' 563:' --implicit-check-not=' 9067:' %s

void g(void);
extern int a[];
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:11: note 9067: extern array declared without size or initializer{{$}}
extern int b[10];
static int c[];
void loops(int x, int p[]) {
  int i = 0, j = 0;
  while (x) g();
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:12: note 9012: body should be a compound statement{{$}}
  while (x) { g(); }
  do g(); while (x);
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:5: note 9012: body should be a compound statement{{$}}
  for (;;) i = 1, j = 2;
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:11: note 9012: body should be a compound statement{{$}}
// CHECK: {{^}}loops-labels-try.c:[[@LINE-2]]:16: warning 687: body of 'for' is an unparenthesized comma operator{{$}}
  if (x) i = 1, j = 2;
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:9: note 9012: body should be a compound statement{{$}}
// CHECK: {{^}}loops-labels-try.c:[[@LINE-2]]:14: warning 687: body of 'if' is an unparenthesized comma operator{{$}}
  if (x) g(); else i = 1, j = 2;
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:9: note 9012: body should be a compound statement{{$}}
// CHECK: {{^}}loops-labels-try.c:[[@LINE-2]]:19: note 9012: body should be a compound statement{{$}}
// CHECK: {{^}}loops-labels-try.c:[[@LINE-3]]:24: warning 687: body of 'if' is an unparenthesized comma operator{{$}}
  while (x) {
    if (i) break;
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:11: note 9012: body should be a compound statement{{$}}
    switch (j) { case 1: break; }
    if (j) break;
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:11: note 9012: body should be a compound statement{{$}}
    if (i) break;
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:11: note 9012: body should be a compound statement{{$}}
  }
// The second exit of the loop, then the first, once the loop has been walked.
// CHECK: {{^}}loops-labels-try.c:[[@LINE-6]]:11: note 9011: multiple loop exits{{$}}
// CHECK: {{^}}loops-labels-try.c:[[@LINE-10]]:11: supplemental 891: previous exit is here{{$}}
  for (i = 0; i < x; i++) {
    if (j) goto inside;
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:11: note 9012: body should be a compound statement{{$}}
    if (i) goto out;
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:11: note 9012: body should be a compound statement{{$}}
  inside:
    g();
  }
out:
unused:
// CHECK: {{^}}loops-labels-try.c:[[@LINE-1]]:0: warning 563: label unused not referenced{{$}}
  g();
}
void address(void) {
  static void *where = &&target;
target:
  (void)where;
}
