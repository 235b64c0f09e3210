// Environment references in a lint comment are expanded once for the whole comment: a
// value that names itself ends with the comment instead of growing forever.
// RUN: cd %S && env X='-e529 %%X%%' not %tarvex -b '-width(0)' env-references.c 2>&1 | FileCheck --implicit-check-not=529 %s
// CHECK: error 305: unable to open module '%X%'
/*lint %X% */
static void a(void){int u1;}
