// A lint comment written in a #define belongs to the macro: its options act where the
// macro is expanded, each time, and not where the macro is defined. Continued lines and
// function-like macros alike.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e9021 macro-lint-comments.c | FileCheck --implicit-check-not=9021 %s
#define QUIET /*lint -e9021 */
// CHECK: macro-lint-comments.c  [[#@LINE+1]]  note 9021: use of '#undef' is discouraged: 'A'
#undef A
QUIET
#undef B
#define LOUD(x) x \
  /*lint +e9021 */
LOUD(int y;)
// CHECK: macro-lint-comments.c  [[#@LINE+1]]  note 9021: use of '#undef' is discouraged: 'C'
#undef C
// A comment after the directive's line is an ordinary lint comment.
#define NOTHING
//lint -e9021
#undef D
