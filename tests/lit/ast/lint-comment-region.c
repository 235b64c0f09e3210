// The walk selects the option context of each declaration: a lint comment that
// suppresses 529 covers the locals after it, not those before it.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:\s%%n\s%%m' lint-comment-region.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 529 ' %s

void before(void) { int early; }
// CHECK: {{^}}lint-comment-region.c:5: 529 local variable 'early' declared in 'before' not subsequently referenced{{$}}

/*lint -e529 */
void after(void) { int late; }
