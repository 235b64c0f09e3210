// A static function that is never referenced gives 528; one marked unused, or referenced
// anywhere in the module (even after its definition), gives nothing.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' static-functions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 528:' %s

static void helper(void){}
// CHECK: {{^}}static-functions.c:5:12: warning 528: static symbol 'helper' not referenced{{$}}

static void __attribute__((unused)) quiet(void){}

static void later(void);
int main(void) { later(); return 0; }
static void later(void) {}
