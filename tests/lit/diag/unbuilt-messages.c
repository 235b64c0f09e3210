// A message of the syntax-tree walk that cannot be issued at its own location is dropped
// before it is built; what it leaves behind is what the issue decision leaves: the
// supplemental message that follows a dropped primary is dropped with it, and a message
// is decided in the option context of its location, not in the one the walk was in.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%l %%t %%n: %%m' -unit_check +e539 +e891 unbuilt-messages.c 2>&1 | FileCheck --implicit-check-not=' 539:' --implicit-check-not=' 891:' --implicit-check-not=' 9133:' %s
// The primary suppressed: neither it nor its supplemental message.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%l %%t %%n: %%m' -unit_check +e891 unbuilt-messages.c 2>&1 | FileCheck --check-prefix=QUIET --implicit-check-not=' 539:' --implicit-check-not=' 891:' --implicit-check-not=' 9133:' %s

void a(void);
void b(void);

void indented(int x) {
  if (x)
    a();
    b();
// CHECK: [[@LINE-1]] warning 539: unexpected positive indentation
// CHECK: [[@LINE-4]] supplemental 891: statement is not controlled by preceding control structure
}

void suppressedHere(int x) {
  if (x)
    a();
    b(); //lint !e539
}

int operands(int p, int q) {
  return p && /*lint +e9133 */ q;
// CHECK: [[@LINE-1]] note 9133: boolean expression required for operator '&&'; the -strong(B,...) option can help provide Boolean-by-enforcement
// QUIET: [[@LINE-2]] note 9133: boolean expression required for operator '&&'; the -strong(B,...) option can help provide Boolean-by-enforcement
}

int quietAgain(int p, int q) {
  return p || /*lint -e9133 */ q;
// CHECK: [[@LINE-1]] note 9133: boolean expression required for operator '||'; the -strong(B,...) option can help provide Boolean-by-enforcement
// QUIET: [[@LINE-2]] note 9133: boolean expression required for operator '||'; the -strong(B,...) option can help provide Boolean-by-enforcement
}

int quietStill(int p, int q) { return p || q; }
