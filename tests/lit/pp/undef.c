// '#undef' is worth a note, except for the name the C library lets programs undefine and
// for the undefinitions that macro options make.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e9021 -uGONE undef.c | FileCheck --implicit-check-not=9021 %s
// CHECK: undef.c  [[#@LINE+1]]  note 9021: use of '#undef' is discouraged: 'LEVEL'
#undef LEVEL
#undef __STDC_WANT_LIB_EXT1__
//lint -uALSO
// CHECK: undef.c  [[#@LINE+1]]  note 9021: use of '#undef' is discouraged: 'NEVER_DEFINED'
#undef NEVER_DEFINED
int x;
