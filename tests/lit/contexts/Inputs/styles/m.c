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
