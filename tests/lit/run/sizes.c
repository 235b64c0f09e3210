// Size options decide what clang computes for sizeof; contradicting sizes are fatal.
// RUN: %tarvex -b '-width(0)' -v -si2 %s | FileCheck %s --allow-empty --check-prefix=TWO
// TWO-NOT: error
// RUN: not %tarvex -b '-width(0)' -v %s | FileCheck %s --check-prefix=FOUR
// FOUR: static assertion failed
// RUN: not %tarvex -b '-width(0)' -v -sb16 -si8 %s | FileCheck %s --check-prefix=BAD
// BAD: error 319: size option misconfiguration: 'int' has size 128 and 'INT_MAX_BITS' has size 64
// RUN: not %tarvex -b '-width(0)' -v -si17 %s | FileCheck %s --check-prefix=RANGE
// RANGE: bad option '-si17': size must be between 1 and 16
_Static_assert(sizeof(int) == 2, "int has two bytes");
