// The C library's assert names its test twice, in sizeof (whether it is a scalar) and in
// the if that evaluates it: a call in the test is evaluated once and 666 is not due, as for
// the operand of typeof beside the value cast to that type. A macro that evaluates its
// argument twice keeps it.
// RUN: cd %S && not %tarvex %hostlnt -b -v -h1 '-width(0)' -w1 +e666 +e2666 assert-argument.c | FileCheck --implicit-check-not=macro %s
#include <assert.h>
#include <string.h>
#define TWICE(e) ((e) + (e))
#define SAME_TYPE(e) ((__typeof__(e))(e))
size_t length(const char *s) {
  assert(strlen(s) < 256);
  assert(s[0] != 'x' || strchr(s, 'y') != NULL);
  if (SAME_TYPE(strlen(s)) > 3)
    return 3;
// CHECK: assert-argument.c  [[#@LINE+1]]  warning 666: expression with side effects passed to repeated parameter 1 of macro 'TWICE'
  return TWICE(strlen(s));
}
