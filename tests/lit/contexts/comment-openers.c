// "//lint" alone is an empty lint comment; a blank between the opener and "lint" makes
// an ordinary comment whose text is not run. A line suppression after an ordinary option
// in one comment is worth a remark; the reverse order is not.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l: %%t %%n %%m' comment-openers.c | FileCheck --implicit-check-not=791 %s
// CHECK: comment-openers.c:[[#@LINE+1]]: warning 2439 lint comment does not contain any options
//lint
// CHECK: comment-openers.c:[[#@LINE+1]]: warning 2439 lint comment does not contain any options
/*lint*/
// CHECK: comment-openers.c:[[#@LINE+1]]: info 791 a single line suppression followed a normal option
/*lint -e715 !e550 */
/*lint !e550 -e715 */
// CHECK: comment-openers.c:[[#@LINE+2]]: warning 529 {{.*}}u1
/* lint -e529 */
static void a(void){int u1;}
// CHECK: comment-openers.c:[[#@LINE+2]]: warning 529 {{.*}}u2
/*LINT -e529 */
static void b(void){int u2;}
