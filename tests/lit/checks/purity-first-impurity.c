// Where no advice to mark a function pure (979) can be issued, a function's analysis stops
// at its first impurity; the functions it calls after that point are analysed when next
// met. The verdicts the side-effect check reads (522) are those of whole walks (+e979),
// and a function designated pure still has each impurity reported (453).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e522 '-sem(designated, pure)' purity-first-impurity.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 522:' --implicit-check-not=' 453:' --implicit-check-not=' 979:' %s
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e522 +e979 '-sem(designated, pure)' purity-first-impurity.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 522:' --implicit-check-not=' 453:' --check-prefixes=CHECK,ADVICE %s

int g;
static int later(int x);
static int designated(int x);
static int cycleB(int x);
static int lowerH(int x);

// Impure at its first statement; calls a pure function, a cycle and a designated one after.
static int first(int x) { g = x; return later(x) + cycleB(x) + designated(x) + lowerH(x); }
static int later(int x) { return x + 1; }
// A cycle through an impure function: every function of it is impure.
static int cycleA(int x) { g = x; return cycleB(x - 1); }
static int cycleB(int x) { return x ? cycleA(x) : 0; }
// Relies on a function under way below the impure one.
static int lowerG(int x);
static int lowerF(int x);
static int lowerH(int x) { return x ? lowerF(x - 1) : 0; }
static int lowerF(int x) { g = x; return lowerG(x); }
static int lowerG(int x) { return lowerH(x); }
static int designated(int x)
{
    g = x;
    return x;
}

void statements(int x)
{
    first(x);
    later(x);
    cycleA(x);
    cycleB(x);
    lowerG(x);
    lowerH(x);
    designated(x);
}

// The prototype and the definition each have their own analysis.
// ADVICE: {{^}}purity-first-impurity.c:9:11: note 979: function 'later' could be marked with a 'pure' semantic{{$}}
// CHECK: {{^}}purity-first-impurity.c:28:4: warning 453: function 'designated(int)', previously designated pure, assigns to static variable 'g'{{$}}
// ADVICE: {{^}}purity-first-impurity.c:16:11: note 979: function 'later' could be marked with a 'pure' semantic{{$}}
// CHECK: {{^}}purity-first-impurity.c:28:4: warning 453: function 'designated(int)', previously designated pure, assigns to static variable 'g'{{$}}
// CHECK: {{^}}purity-first-impurity.c:35:4: warning 522: highest operation, function 'later', lacks side effects{{$}}
// CHECK: {{^}}purity-first-impurity.c:40:4: warning 522: highest operation, function 'designated', lacks side effects{{$}}
// Thread analysis on (+ftc) changes neither the quiet run nor the advice.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +ftc +e522 '-sem(designated, pure)' purity-first-impurity.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 522:' --implicit-check-not=' 453:' --implicit-check-not=' 979:' %s
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +ftc +e522 +e979 '-sem(designated, pure)' purity-first-impurity.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 522:' --implicit-check-not=' 453:' --check-prefixes=CHECK,ADVICE %s
