// The value-tracking walk of function bodies: each message fires once where the values
// show it; `-debug -f^t` switches value tracking off.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-e*' +e530 +e644 +e613 +e414 +e774 +e681 +e838 +e2415 +e9906 +e891 +e415 +e416 +e661 +e662 +e676 +e428 +e2662 -e831 value-tracking.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=value-tracking.c %s
// RUN: cd %S && %tarvex -debug -f^t -b -v -h1 '-width(0)' '-e*' +e530 +e644 +e613 +e414 +e774 +e681 +e838 +e2415 +e9906 +e891 +e415 +e416 +e661 +e662 -e831 value-tracking.c 2>&1 | FileCheck --allow-empty --check-prefix=OFF %s
// OFF-NOT: {{.}}
typedef void __vt_alert;
int uninit(void){int x; return x;}
// CHECK: {{^}}value-tracking.c  7  warning 530: 'x' is likely uninitialized{{$}}
// CHECK-NEXT: {{^}}value-tracking.c  7  supplemental 891: allocated here{{$}}
int oneBranch(int c){int x; if (c) x = 1; return x;}
// CHECK-NEXT: {{^}}value-tracking.c  10  warning 644: 'x' is potentially uninitialized{{$}}
// CHECK-NEXT: {{^}}value-tracking.c  10  supplemental 891: allocated here{{$}}
int nullOnOnePath(int c){int v = 0; int *p = 0; if (c) p = &v; return *p;}
// CHECK-NEXT: {{^}}value-tracking.c  13  warning 613: potential use of null pointer 'p'{{$}}
int avg(int t, int c){ if (c < 0) return -1; return t / c; }
// CHECK-NEXT: {{^}}value-tracking.c  15  warning 414: possible division by zero{{$}}
int neverEntered(void){int n = 0; while (0) { n++; } return n;}
// CHECK-NEXT: {{^}}value-tracking.c  17  info 774: boolean condition for 'while' always evaluates to 'false'{{$}}
// CHECK-NEXT: {{^}}value-tracking.c  17  warning 681: loop is likely not entered{{$}}
int unread(int a)
{ int r = 0;
  r = a * 2;
  r = a + 1;
  return r; }
// CHECK-NEXT: {{^}}value-tracking.c  23  info 838: previous value assigned to 'r' not used{{$}}
// CHECK-NEXT: {{^}}value-tracking.c  22  supplemental 891: previous assignment is here{{$}}
void alert(unsigned char c){ unsigned char n = 300; (__vt_alert)n; unsigned m = c & 0x0F; (__vt_alert)m; }
// CHECK-NEXT: {{^}}value-tracking.c  27  note 9906: value tracking debug value: 44{{$}}
// CHECK-NEXT: {{^}}value-tracking.c  27  note 9906: value tracking debug value: 0:15{{$}}
void narrowLoop(unsigned char *buf){ int n = 300; unsigned char i; for (i = 0; i < n; i++) *buf++ = 0; }
// CHECK-NEXT: {{^}}value-tracking.c  30  warning 2415: loop comparison value '300' out of range for operator '<'{{$}}
// Pointers into arrays of known size: accesses and pointers beyond the end.
int beyond(void){ int v[10]; int *p = v; return *(p + 10); }
// CHECK-NEXT: {{^}}value-tracking.c  33  warning 415: likely out of bounds pointer access: excess of 4 bytes{{$}}
int oneByte(void){ char v[10]; char *p = v + 11; return p != 0; }
// CHECK-NEXT: {{^}}value-tracking.c  35  warning 416: likely creating out-of-bounds pointer: excess of 1 byte{{$}}
int stepped(void){ int v[10]; int *p = v; p += 9; p++; return *p; }
// CHECK-NEXT: {{^}}value-tracking.c  37  warning 415: likely out of bounds pointer access: excess of 4 bytes{{$}}
int narrowedIndex(int i){ int v[10]; int *p = v; if (i >= 0 && i <= 10) return p[i]; return 0; }
// CHECK-NEXT: {{^}}value-tracking.c  39  warning 661: potential out of bounds pointer access: excess of 0:4 bytes{{$}}
int trackedIndex(void){ int v[10]; int n = 10; return v[n]; }
// CHECK-NEXT: {{^}}value-tracking.c  41  warning 415: likely out of bounds pointer access: excess of 4 bytes{{$}}
int backAndForth(int c){ short v[4]; short *p = c ? v + 1 : v + 3; return *(p + 2); }
// CHECK-NEXT: {{^}}value-tracking.c  43  warning 662: possibly creating out-of-bounds pointer: excess of 0:2 bytes{{$}}
// Conditions of if statements that always have one value, and where their value comes from.
#define DEBUG_LEVEL 0
int knownIf(int a){ int rc = 0; if (rc) return a; if (DEBUG_LEVEL) return 1; if (!(rc < 1)) return 2; if (0) return 3; return 4; }
// CHECK-NEXT: {{^}}value-tracking.c  47  info 774: boolean condition for 'if' always evaluates to 'false' (involving variable 'rc'){{$}}
// CHECK-NEXT: {{^}}value-tracking.c  47  info 774: boolean condition for 'if' always evaluates to 'false' (involving macro DEBUG_LEVEL){{$}}
// CHECK-NEXT: {{^}}value-tracking.c  47  info 774: boolean condition for 'if' always evaluates to 'false' (involving variable 'rc'){{$}}
// CHECK-NEXT: {{^}}value-tracking.c  47  info 774: boolean condition for 'if' always evaluates to 'false'{{$}}
int alwaysTrue(int a){ int *p = &a; int n = 3; if (a) n = 4; if (p) a++; else a--; if (a) return 0; else if (n > 2) return 1; return 2; }
int next(void);
// CHECK-NEXT: {{^}}value-tracking.c  52  info 774: boolean condition for 'if' always evaluates to 'true' (involving variable 'p'){{$}}
// CHECK-NEXT: {{^}}value-tracking.c  52  info 774: boolean condition for 'if' always evaluates to 'true' (involving variable 'n'){{$}}
int fromCall(void){ int v = next(); int k = 5; if (next() == k) return 1; if (k == 5) return v; return 0; }
// CHECK-NEXT: {{^}}value-tracking.c  56  info 774: boolean condition for 'if' always evaluates to 'true' (involving variable 'k'){{$}}
int constantFor(int a){ int n = 0; for (; 1; ) { if (n++ > a) break; } return n; }
// CHECK-NEXT: {{^}}value-tracking.c  58  info 774: boolean condition for 'for' always evaluates to 'true'{{$}}
int emptyFor(int a){ int i; for (i = 0; i < 0; i++) a++; return a; }
// CHECK-NEXT: {{^}}value-tracking.c  60  info 774: boolean condition for 'for' always evaluates to 'false' (involving variable 'i'){{$}}
// CHECK-NEXT: {{^}}value-tracking.c  60  warning 681: loop is likely not entered{{$}}
// Pointers before the beginning of their array, and steps away from a single variable.
int before(void){ int v[10]; int *p = v; return *(p - 1); }
// CHECK-NEXT: {{^}}value-tracking.c  64  warning 676: possibly indexing before the beginning of an allocation{{$}}
int maybeNegative(int i){ int v[10]; int *p = v; if (i >= -2 && i < 10) return p[i]; return 0; }
// CHECK-NEXT: {{^}}value-tracking.c  66  warning 676: possibly indexing before the beginning of an allocation{{$}}
int negative(void){ int v[10]; int *p = v + 2; return p[-3]; }
// CHECK-NEXT: {{^}}value-tracking.c  68  warning 428: likely indexing before the beginning of an allocation{{$}}
int nextToSingle(void){ int x = 1; int *p = &x; return p[1]; }
// CHECK-NEXT: {{^}}value-tracking.c  70  warning 2662: pointer arithmetic on pointer that may not refer to an array{{$}}
int stepFromSingle(void){ int x = 1; int *p = &x; p = p + 2; return *p; }
// CHECK-NEXT: {{^}}value-tracking.c  72  warning 2662: pointer arithmetic on pointer that may not refer to an array{{$}}
// The members of a local structure variable are cells of their own.
struct pt { int x, y; };
int member(void){ struct pt p; p.x = 3; return p.x + p.y; }
// CHECK-NEXT: {{^}}value-tracking.c  76  warning 530: 'y' is likely uninitialized{{$}}
// CHECK-NEXT: {{^}}value-tracking.c  76  supplemental 891: allocated here{{$}}
int memberBranch(int c){ struct pt p; p.x = 0; if (c) p.y = 1; return p.y; }
// CHECK-NEXT: {{^}}value-tracking.c  79  warning 644: 'y' is potentially uninitialized{{$}}
// CHECK-NEXT: {{^}}value-tracking.c  79  supplemental 891: allocated here{{$}}
int memberDivisor(int a){ struct pt p; p.x = 0; p.y = a; if (p.y < 0) return p.x; return a / p.y; }
// CHECK-NEXT: {{^}}value-tracking.c  82  warning 414: possible division by zero{{$}}
