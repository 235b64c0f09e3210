// -e{N} reaches the next declaration only; !eN the comment's own line only.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l: %%n %%m' special-suppressions.c | FileCheck --implicit-check-not=529 %s

/*lint -e{529} */
static void a(void){int u1;}
static void b(void){int u2;}
// CHECK: special-suppressions.c:6: 529 {{.*}}u2
static void c(void){int u3; //lint !e529
int u4;}
// CHECK: special-suppressions.c:9: 529 {{.*}}u4
static void d(void){int u5; /*lint !e5290 */ }
// CHECK: special-suppressions.c:11: 529 {{.*}}u5
/*lint -e(529) */
static void e(void){int u6;}
// CHECK: special-suppressions.c:14: 529 {{.*}}u6
