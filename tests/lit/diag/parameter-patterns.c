// Parameter patterns switch a message off, or back on, only for matching arguments.
// RUN: not %tarvex -b -v -h1 -width=0 %s | FileCheck --check-prefix=ALL %s
// RUN: not %tarvex -b -v -h1 -width=0 "-esym(529,never)" %s | FileCheck --check-prefix=ESYM %s
// RUN: not %tarvex -b -v -h1 -width=0 -e529 "+esym(529,o*)" %s | FileCheck --check-prefix=PLUS %s
// RUN: %tarvex -b -v -h1 -width=0 "-esym(529,never,other)" "-efile(715,-*.c)" %s | FileCheck --check-prefix=NONE --allow-empty %s
// RUN: not %tarvex -b -v -h1 -width=0 '-esym(529,a`b)' %s | FileCheck --check-prefix=TICK %s

static int f(int used, int unused_param) { int never; int other; return used; }
int main(void) { return f(1, 2); }

// ALL-DAG: warning 529: local variable 'never' declared in 'f' not subsequently referenced{{$}}
// ALL-DAG: warning 529: local variable 'other' declared in 'f' not subsequently referenced{{$}}
// ALL-DAG: info 715:

// ESYM-NOT: variable never
// ESYM: warning 529: local variable 'other' declared in 'f' not subsequently referenced{{$}}
// ESYM-NOT: variable never

// PLUS-NOT: variable never
// PLUS: warning 529: local variable 'other' declared in 'f' not subsequently referenced{{$}}
// PLUS-NOT: variable never

// NONE-NOT: {{529|715}}

// TICK: warning 686: option '-esym(529,a`b)' is suspicious: backtick preceding non-meta character 'b' is superfluous
