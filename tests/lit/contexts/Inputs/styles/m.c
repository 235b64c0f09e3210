/*
 * Places options between OPEN and CLOSE at file, block and expression level, mixing plain switches
 * with one-shot suppressions.
 */
#include "h.h" OPEN -e529 CLOSE
OPEN -e550 CLOSE
OPEN evil.lnt CLOSE
OPEN -subfile(evil.lnt,options) CLOSE
OPEN -append(529,[Q=%Q%]) CLOSE
OPEN %ENCLOSING_DIRECTORY%/beside.lnt CLOSE
static void comment_in_options(void) {
  int a; OPEN !e529 // not used yet CLOSE
}
OPEN -e(529)x -e529 CLOSE
OPEN -e714 -e(529)x -e529 CLOSE
static void unparsable(void) { int c; int d; d = 1; }
OPEN -env_save() +group() CLOSE
int next_expression(int *p) {
  return OPEN -e(2453) CLOSE
    p;
}
int next_expression_all(int *p) {
  return OPEN -e(*) CLOSE
    p;
}
int not_suppressed(int *p) { return p; }
int statements(int a, int b) {
  OPEN -e{720} CLOSE
  if (a = b) return 1;
  if (a = OPEN --e(720) CLOSE
      b) return 2;
  // No option directly precedes this statement; the -e{720} above reaches only the first if, so
  // this one is the contrast.
  if (a = b) return 3;
  { OPEN --e{720} CLOSE
    if (a = b) return 4; }
  return 0;
}
