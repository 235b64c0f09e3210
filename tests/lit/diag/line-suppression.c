// "!e" suppresses only from a lint comment of the message's line: the same text inside a
// string literal suppresses neither a message of the syntax-tree walk nor one the front
// end reports while it parses.
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' %s | FileCheck --implicit-check-not=' 529 ' --implicit-check-not=' 40 ' %s

int g(void) { int x = "/*lint !e40 */" + yy; return x; }
// CHECK: 6 40 use of undeclared identifier 'yy'
const char *f(void) { int never; return "//lint !e529"; }
// CHECK: 8 529 local variable 'never' declared in 'f' not subsequently referenced
int h(void) { int x = zz; /*lint !e40 */ int quiet; //lint !e529
  return x; }
