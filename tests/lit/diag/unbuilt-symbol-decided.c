// A message let through by its symbol before it is built is not decided again, and what
// comes after that decision still applies: a lint comment on its line, a function pattern
// (counted in the same decision) and the function in force where it stands.
// RUN: cd %S && not %tarvex -b -h1 '-width(0)' '-format=%%l %%t %%n: %%m' -e2701 -e526 -e714 -e765 '-esym(534,drop*)' '-efunc(534,quiet)' unbuilt-symbol-decided.c 2>&1 | FileCheck --implicit-check-not=' 534:' --implicit-check-not=' 891:' %s
int keep(int);
int dropMe(int);
void use(int x) {
  keep(x);
  keep(x); //lint !e534
  dropMe(x);
}
void quiet(int x) {
  keep(x);
}
void loud(int x) {
  keep(x);
}

// CHECK:      8 warning 534: ignoring return value of function 'keep'
// CHECK-NEXT: 5 supplemental 891: declared here
// CHECK-NEXT: 16 warning 534: ignoring return value of function 'keep'
// CHECK-NEXT: 5 supplemental 891: declared here
