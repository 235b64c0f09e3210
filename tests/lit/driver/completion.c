// Message 900 sums up the run; it is a level-4 note, shown under -w4 or +e900.
// RUN: not %tarvex -b -v -h1 -width=0 +e900 %s %s | FileCheck %s
// CHECK: info 870: no
// CHECK-NEXT: note 900: execution completed producing 3 primary and 0 supplemental messages (3 total) after processing 2 modules
// RUN: not %tarvex -b -v -h1 %s | FileCheck --check-prefix=DEFAULT %s
// DEFAULT-NOT: 900
static void helper(void) {}
