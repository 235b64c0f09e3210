// Integer literals that need more bits than long has while long long is not allowed: the
// flag ll is off under C89/C90 and switched on by C99 and later, by +fll and by a wider long.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -std=c89 -e569 -e713 +e435 +e799 integer-literals.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 435:' --implicit-check-not=' 799:' %s
// RUN: cd %S && %tarvex -e714 -e765 -e793 -h1 '-width(0)' -std=c89 +fll -e569 -e713 +e435 +e799 integer-literals.c 2>&1 | FileCheck --check-prefix=QUIET --allow-empty --implicit-check-not=' 435: ' --implicit-check-not=' 799: ' %s
// RUN: cd %S && %tarvex -e714 -e765 -e793 -h1 '-width(0)' -std=c89 -sl8 -e569 -e713 +e435 +e799 integer-literals.c 2>&1 | FileCheck --check-prefix=QUIET --allow-empty --implicit-check-not=' 435: ' --implicit-check-not=' 799: ' %s
// RUN: cd %S && %tarvex -e714 -e765 -h1 '-width(0)' -e569 -e713 +e435 +e799 integer-literals.c 2>&1 | FileCheck --check-prefix=QUIET --allow-empty --implicit-check-not=' 435: ' --implicit-check-not=' 799: ' %s
// QUIET-NOT: {{435|799}}
// A lint comment that forbids long long in a region of a C99 module: the literals of that
// region alone.
// RUN: rm -rf %t && mkdir -p %t && python3 -c "open('%t/region.c','w').write('long before = 5000000000;\n//lint -fll\nlong inside = 5000000000;\n//lint +fll\nlong after = 5000000000;\n')"
// RUN: cd %t && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e569 -e713 -e714 -e765 +e435 +e799 region.c 2>&1 | FileCheck --strict-whitespace --check-prefix=REGION --implicit-check-not=' 435:' --implicit-check-not=' 799:' %s
// REGION: {{^}}region.c:3:14: warning 435: integral constant '5000000000' has precision 33, use +fll to enable long long{{$}}
// REGION: {{^}}region.c:3:14: info 799: numerical constant '5000000000' larger than unsigned long{{$}}

#define BIG 0x1FFFFFFFF

long big = 5000000000;
// CHECK: {{^}}integer-literals.c:[[@LINE-1]]:11: warning 435: integral constant '5000000000' has precision 33, use +fll to enable long long{{$}}
// CHECK: {{^}}integer-literals.c:[[@LINE-2]]:11: info 799: numerical constant '5000000000' larger than unsigned long{{$}}
unsigned long fits = 4294967295u;
long max = 0xFFFFFFFF;
long viaMacro = BIG;
// CHECK: {{^}}integer-literals.c:[[@LINE-1]]:16: warning 435: integral constant '0x1FFFFFFFF' has precision 33, use +fll to enable long long{{$}}
// CHECK: {{^}}integer-literals.c:[[@LINE-2]]:16: info 799: numerical constant '0x1FFFFFFFF' larger than unsigned long{{$}}
