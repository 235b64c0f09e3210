// Macro options define and undefine for the modules that follow.
// RUN: %tarvex -b '-width(0)' -v -dLIMIT=3 -dGONE -uGONE %s | FileCheck %s --allow-empty
// RUN: not %tarvex -b '-width(0)' -v %s | FileCheck %s --check-prefix=UNDEF
// CHECK-NOT: {{error|warning}}
// UNDEF: error {{[0-9]+}}: {{.*}}LIMIT
_Static_assert(LIMIT == 3, "LIMIT comes from -d");
#ifdef GONE
#error GONE was undefined by -u
#endif
