// A macro name in an argument used both with and without '#' (9015) is looked for only
// where the message may be issued: off from the start, on after a lint comment turns it on
// mid-function, off again after one turns it off.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 macro-argument-uses-gate.c | FileCheck --implicit-check-not=macro-argument-uses-gate.c %s
#define M 1
#define S(x) g(#x, x)
void g(const char *, int);
void h(void) {
  S(M); // off
  /*lint +e9015 */
  S(M);
  // CHECK: macro-argument-uses-gate.c  [[#@LINE-1]]  note 9015: macro 'M' appearing in argument 1 of macro 'S' is used both with and without '#/##' and is subject to further replacement
  /*lint -e9015 */
  S(M); // off again
}
