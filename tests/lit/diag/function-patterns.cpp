// -efunc and +efunc reach the front end's own messages: a message issued while the
// parse is inside a function body counts against the patterns for that function (in a
// lambda, the function that holds it).
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' %s | FileCheck --check-prefix=ALL --implicit-check-not=' 40 ' %s
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' '-efunc(40,f)' '-efunc(40,N::C::m)' %s | FileCheck --check-prefix=SUPPRESS --implicit-check-not=' 40 ' %s
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' -e40 '+efunc(40,g)' %s | FileCheck --check-prefix=ENABLE --implicit-check-not=' 40 ' %s

int f() { return a1 + [] { return a2; }(); }
int g() { return b1; }
namespace N { struct C { int m() { return c1; } }; }
int h = d1;

// ALL: 8 40 use of undeclared identifier 'a2'
// ALL: 8 40 use of undeclared identifier 'a1'
// ALL: 9 40 use of undeclared identifier 'b1'
// ALL: 10 40 use of undeclared identifier 'c1'
// ALL: 11 40 use of undeclared identifier 'd1'

// SUPPRESS: 9 40 use of undeclared identifier 'b1'
// SUPPRESS: 11 40 use of undeclared identifier 'd1'

// ENABLE: 9 40 use of undeclared identifier 'b1'
