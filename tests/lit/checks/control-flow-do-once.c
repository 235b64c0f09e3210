// A `do` statement whose body cannot complete (a `return`, a call that does not return)
// ends there: the body runs before the condition is asked, so `do { ...; return e; }
// while (0)`, the usual shape of an error macro, reaches no case label below it (616, 825)
// and no statement after it (527). A `break` of its own, or a `continue` of its own that goes
// to the condition, lets control leave it; a `continue` inside a nested switch is the loop's.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e825 +e827 control-flow-do-once.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 616:' --implicit-check-not=' 825:' --implicit-check-not=' 527:' --implicit-check-not=' 827:' %s
void exit(int);
int g(int);
#define FAIL(e) do { (void)g(e); return e; } while (0)
#define FAIL_BOTH(e) do { if (e) { return e; } return 0; } while (0)
#define DIE(e) do { (void)g(e); exit(e); } while (0)
#define MAYBE(e) do { if (e) return e; } while (0)
int cases(int k) {
  switch (k) {
  case 1:
    FAIL(3);
  case 2:
    FAIL_BOTH(k);
  case 3:
    DIE(k);
  case 4:
    MAYBE(k);
  case 5:
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-1]]:2: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-2]]:2: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
    do { if (g(k)) break; return 1; } while (0);
  case 6:
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-1]]:2: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-2]]:2: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
    do { if (g(k)) continue; return 1; } while (0);
  case 7:
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-1]]:2: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-2]]:2: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
    do { switch (g(k)) { case 0: continue; default: return 2; } } while (0);
  case 8:
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-1]]:2: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-2]]:2: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
    /* The inner loop's continue is its own: the body still ends in return. */
    do { while (g(k)) { if (k) continue; } return 3; } while (0);
  default:
    return 0;
  }
}
int after(int k) {
  if (k)
    FAIL(k);
  FAIL(k + 1);
  (void)g(k);
// CHECK: {{^}}control-flow-do-once.c:[[@LINE-1]]:2: warning 527: statement is unreachable due to unconditional transfer of control by 'return' statement{{$}}
}
