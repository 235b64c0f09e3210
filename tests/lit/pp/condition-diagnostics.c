// Clang's diagnostics of #if conditions under our numbers, with the arguments our texts
// name: 491 for `defined (` without `)` (no stock error, no note), 417 with the literal
// and its bits, 648 with the operator.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w2 +e417 +e648 condition-diagnostics.c | FileCheck --implicit-check-not=warning --implicit-check-not=error --implicit-check-not=supplemental %s
#if defined(X
// CHECK: condition-diagnostics.c  [[#@LINE-1]]  warning 491: non-standard use of 'defined' preprocessor operator: missing right parenthesis
#error taken
#endif
#if defined X || defined(Y) // must not fire
#endif
#if -(-9223372036854775807 - 1)
// CHECK: condition-diagnostics.c  [[#@LINE-1]]  warning 648: overflow in computing constant for operator '-'
#endif
#if 18446744073709551616
// CHECK: condition-diagnostics.c  [[#@LINE-1]]  warning 417: integral constant '18446744073709551616' has precision 65 which is longer than long long int
#endif
#if 0x1FFFFFFFFFFFFFFFF
// CHECK: condition-diagnostics.c  [[#@LINE-1]]  warning 417: integral constant '0x1FFFFFFFFFFFFFFFF' has precision 65 which is longer than long long int
#endif
#ifdef 123
// CHECK: condition-diagnostics.c  [[#@LINE-1]]  warning 491: non-standard use of 'defined' preprocessor operator: macro name is not an identifier
#error taken
#endif
#if defined 123 || defined(456)
// CHECK: condition-diagnostics.c  [[#@LINE-1]]  warning 491: non-standard use of 'defined' preprocessor operator: macro name is not an identifier
#error taken
#endif
#if 0
#ifdef 789
#endif
#if defined(Z
#endif
#endif
int x;
