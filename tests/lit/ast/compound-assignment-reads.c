// A compound assignment whose value is used reads its target, as an increment does: the
// value is the target's new one, computed from the old. Standing as a statement, or inside
// sizeof, it reads nothing, and a plain assignment's value is what was assigned; those
// locals, written and never read, keep 550.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:\s%%t\s%%n:\s%%m' compound-assignment-reads.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 550:' %s

int returned(void) { int i = 2; return i += 5; }
int initialized(void) { int s = 1; int t = (s <<= 3); return t; }
int argument(int (*f)(int)) { int m = 3; return f(m *= 2); }
int increment(void) { int n = 2; return n++; }
void statement(void) { int d = 2; d += 5; }
// CHECK: {{^}}compound-assignment-reads.c:11: warning 550: local variable 'd' declared in 'statement' not subsequently accessed{{$}}
int plain(void) { int a; return a = 5; }
// CHECK: {{^}}compound-assignment-reads.c:13: warning 550: local variable 'a' declared in 'plain' not subsequently accessed{{$}}
int sized(void) { int z = 1; return (int)sizeof(z += 1); }
// CHECK: {{^}}compound-assignment-reads.c:15: warning 550: local variable 'z' declared in 'sized' not subsequently accessed{{$}}
