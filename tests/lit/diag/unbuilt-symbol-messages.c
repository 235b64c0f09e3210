// A message whose only parameter is a symbol (534) is decided against the symbol patterns
// before it is built; what it leaves is what the full decision leaves: the supplemental
// message after a dropped one goes with it, a '+' pattern still counts against a '-' one,
// and a pattern on the text (-egrep) is matched as before.
// RUN: cd %S && not %tarvex -b -h1 '-width(0)' '-format=%%l %%t %%n: %%m' -e2701 -e526 -e714 -e765 '-esym(534,drop*)' unbuilt-symbol-messages.c 2>&1 | FileCheck --check-prefix=DROP --implicit-check-not=' 534:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -b -h1 '-width(0)' '-format=%%l %%t %%n: %%m' -e2701 -e526 -e714 -e765 '-esym(534,drop*)' '+esym(534,dropToo)' unbuilt-symbol-messages.c 2>&1 | FileCheck --check-prefix=PLUS --implicit-check-not=' 534:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -b -h1 '-width(0)' '-format=%%l %%t %%n: %%m' -e2701 -e526 -e714 -e765 -e534 '+esym(534,dropMe)' unbuilt-symbol-messages.c 2>&1 | FileCheck --check-prefix=ENABLED --implicit-check-not=' 534:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -b -h1 '-width(0)' '-format=%%l %%t %%n: %%m' -e2701 -e526 -e714 -e765 '-esym(534,dropMe)' '-egrep(534,keep)' unbuilt-symbol-messages.c 2>&1 | FileCheck --check-prefix=GREP --implicit-check-not=' 534:' --implicit-check-not=' 891:' %s
int keep(int);
int keep(int);
int dropMe(int);
int dropToo(int);
void use(int x) {
  keep(x);
  dropMe(x);
  dropToo(x);
}

// DROP:      14 warning 534: ignoring return value of function 'keep'
// DROP-NEXT: 10 supplemental 891: declared here

// PLUS:      14 warning 534: ignoring return value of function 'keep'
// PLUS-NEXT: 10 supplemental 891: declared here
// PLUS-NEXT: 16 warning 534: ignoring return value of function 'dropToo'
// PLUS-NEXT: 12 supplemental 891: declared here

// ENABLED:      15 warning 534: ignoring return value of function 'dropMe'
// ENABLED-NEXT: 11 supplemental 891: declared here

// GREP:      16 warning 534: ignoring return value of function 'dropToo'
// GREP-NEXT: 12 supplemental 891: declared here
