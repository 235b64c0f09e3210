// Where a reported value came from: supplemental 831 lines after the message, newest
// record first, each record once, at most 20 of them.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-e*' +e613 +e414 +e415 +e774 +e831 value-tracking-history.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=value-tracking-history.c %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-e*' +e613 +e414 +e415 +e774 -e831 value-tracking-history.c 2>&1 | FileCheck --strict-whitespace --check-prefix=NONE %s
// NONE-NOT: 831
int nullOnOnePath(int c){int v = 0; int *p = 0; if (c) p = &v; return *p;}
// CHECK: {{^}}value-tracking-history.c  6  warning 613: potential use of null pointer 'p'{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  6  supplemental 831: initialization yields nullptr{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  6  supplemental 831: assignment yields &(0){{$}}
int avg(int t, int c){ if (c < 0) return -1; return t / c; }
// CHECK-NEXT: {{^}}value-tracking-history.c  10  warning 414: possible division by zero{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  10  supplemental 831: when reversed, inference yields 0:2147483647{{$}}
int moved(void){int v[10]; int *p = v; int n = 3; n += 7; return *(p + n);}
// CHECK-NEXT: {{^}}value-tracking-history.c  13  warning 415: likely out of bounds pointer access: excess of 4 bytes{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  13  supplemental 831: compound assignment yields 10{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  13  supplemental 831: initialization yields 3{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  13  supplemental 831: initialization yields [40]@0/4{{$}}
int counted(int a){ int rc = 0; rc++; rc--; if (rc) return a; return 0; }
// CHECK-NEXT: {{^}}value-tracking-history.c  18  info 774: boolean condition for 'if' always evaluates to 'false' (involving variable 'rc'){{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  18  supplemental 831: decrement yields 0{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  18  supplemental 831: increment yields 1{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  18  supplemental 831: initialization yields 0{{$}}
// Conversions: the integral conversion of a value with a history (not of a constant), and a
// pointer cast from a constant address.
int converted(void){ int v[10]; unsigned char n = 266; int *p = v; return *(p + n); }
// CHECK-NEXT: {{^}}value-tracking-history.c  25  warning 415: likely out of bounds pointer access: excess of 4 bytes{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  25  supplemental 831: integral conversion yields 10{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  25  supplemental 831: initialization yields 10{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  25  supplemental 831: initialization yields [40]@0/4{{$}}
int constantAddress(void){ int *p = (int *)4096; if (p) return 1; return 0; }
// CHECK-NEXT: {{^}}value-tracking-history.c  30  info 774: boolean condition for 'if' always evaluates to 'true' (involving variable 'p'){{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  30  supplemental 831: initialization yields &(unknown){{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  30  supplemental 831: cast from integer constant yields &(unknown){{$}}
// A long history stops after 20 lines.
int longHistory(int a){ int k = 0;
  k++; k++; k++; k++; k++; k++; k++; k++; k++; k++;
  k--; k--; k--; k--; k--; k--; k--; k--; k--; k--;
  k++; k--; k++; k--; k++; k--;
  if (k) return a; return 0; }
// CHECK-NEXT: {{^}}value-tracking-history.c  39  info 774: boolean condition for 'if' always evaluates to 'false' (involving variable 'k'){{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  38  supplemental 831: decrement yields 0{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  38  supplemental 831: increment yields 1{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  38  supplemental 831: decrement yields 0{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  38  supplemental 831: increment yields 1{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  38  supplemental 831: decrement yields 0{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  38  supplemental 831: increment yields 1{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 0{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 1{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 2{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 3{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 4{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 5{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 6{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 7{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 8{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  37  supplemental 831: decrement yields 9{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  36  supplemental 831: increment yields 10{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  36  supplemental 831: increment yields 9{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  36  supplemental 831: increment yields 8{{$}}
// CHECK-NEXT: {{^}}value-tracking-history.c  36  supplemental 831: increment yields 7{{$}}
// CHECK-EMPTY:
