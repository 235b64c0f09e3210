// Options in a lint comment govern the source from the comment on; -env_push and
// -env_pop bring back the options in force before.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l: %%n %%m' regions.c | FileCheck --implicit-check-not=529 %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l: %%n %%m' Inputs/env-push-pop.c | FileCheck --implicit-check-not=529 --check-prefix=ENV %s

static void a(void){int u1;}
/*lint -e529 */
static void b(void){int u2;}
// CHECK: regions.c:6: 529 {{.*}}u1
// ENV: env-push-pop.c:3: 529 {{.*}}u2
