// 9045 given by a lint comment only: what needs a complete type is still taken in before
// the comment that turns the message on and after the one that suppresses it again.
// Without the comment the unit issues no 9045 at all.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' struct-definition-needs-regions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9045:' %s
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -DNO_COMMENT struct-definition-needs-regions.c 2>&1 | FileCheck --allow-empty --check-prefix=OFF %s
// OFF-NOT: 9045

extern struct Early early;

#ifndef NO_COMMENT
/*lint +e9045 */
#endif
struct Unneeded { int a; };
// CHECK: {{^}}struct-definition-needs-regions.c:[[@LINE-1]]:0: note 9045: complete definition of 'Unneeded' is unnecessary in this translation unit{{$}}
struct Unneeded *unneeded;

struct Kept { int a; };
struct Kept *kept;

struct Early { int a; };
/*lint -e9045 */

int readKept(void) { return kept->a; }
