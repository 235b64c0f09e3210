// Expressions that begin at the same place: -e( reaches the narrowest of them, and --e(
// outside any enclosing expression falls back to the widest; inside one it reaches all of it.
// RUN: not %tarvex -b -h1 -width=0 '-format=%%l %%n %%m' -e528 %s | FileCheck --implicit-check-not=' 529 ' %s

static int a(void) { int v = /*lint -e(529) */ ({ int h1; 0; }) + ({ int s1; 0; }); return v; }
// CHECK: 5 529 local variable 's1' declared in 'a' not subsequently referenced
static int b(void) { int w = /*lint --e(529) */ ({ int h2; 0; }) + ({ int h3; 0; }); return w; }
static int c(void) { int x = ({ int s2; 0; }) + /*lint --e(529) */ ({ int h4; 0; }) + ({ int s3; 0; }); return x; }
// Of the declarations and statements that begin at the same place, -e{ reaches the widest.
static void d(void) { /*lint -e{529} */ int h5 = ({ int h6; 0; }), h7; int s4; }
// CHECK: 10 529 local variable 's4' declared in 'd' not subsequently referenced
