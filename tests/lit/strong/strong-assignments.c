// Values converted into strong types: assignments, extractions, suggested factors and indexes;
// derived types stand for their base, and under hd a base for its derived types.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e632 +e633 +e892 +e637 '-strong(AJdX,Meters,Seconds,Frequency=1/Seconds,Velocity=Meters/Seconds)' '-parent(Length,Meters)' '-index(,Idx,Row)' strong-assignments.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 632:' --implicit-check-not=' 633:' --implicit-check-not=' 892:' --implicit-check-not=' 637:' %s
// The hierarchy as verbosity output: typedefs of strong types become their children.
// RUN: cd %S && not %tarvex -b -h1 -w0 -e686 '-width(0)' '-strong(A,Meters)' '-parent(Length,Meters)' +vh strong-assignments.c 2>&1 | FileCheck --check-prefix=TREE %s
// TREE: {{^}}=- Length{{$}}
// TREE-NEXT: {{^}}   |  {{$}}
// TREE-NEXT: {{^}}   +- Meters{{$}}
// TREE-NEXT: {{^}}      |  {{$}}
// TREE-NEXT: {{^}}      +- Distance{{$}}
// The hierarchy is printed once per module: -vh on the standard output only, +vh on the
// standard output and again on the standard error.
// RUN: cd %S && not %tarvex -b -h1 -w0 -e686 '-width(0)' '-strong(A,Meters)' '-parent(Length,Meters)' -vh strong-assignments.c 2>&1 | grep -c '^=- Length' | FileCheck --check-prefix=ONCE %s
// RUN: cd %S && not %tarvex -b -h1 -w0 -e686 '-width(0)' '-strong(A,Meters)' '-parent(Length,Meters)' +vh strong-assignments.c 2>/dev/null | grep -c '^=- Length' | FileCheck --check-prefix=ONCE %s
// RUN: cd %S && not %tarvex -b -h1 -w0 -e686 '-width(0)' '-strong(A,Meters)' '-parent(Length,Meters)' +vh strong-assignments.c 2>&1 >/dev/null | grep -c '^=- Length' | FileCheck --check-prefix=ONCE %s
// ONCE: {{^}}1{{$}}

typedef double Meters, Seconds, Frequency, Velocity, Length;
typedef int Idx, Row;
typedef Meters Distance;
Meters m; Seconds s; Velocity w; Distance dist;
Row a[10]; int i;
Meters back(void) { return s; }
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:20: warning 632: strong type mismatch: assigning 'Seconds' to 'Meters' in context 'return'{{$}}
// CHECK-NEXT: {{^}}:0:0: supplemental 892: did you mean to multiply by a factor of type 'Velocity'?{{$}}
// CHECK: {{^}}strong-assignments.c:[[@LINE-3]]:20: warning 633: strong type mismatch: extracting 'Seconds' into 'Meters' in context 'return'{{$}}
void take(Meters);
void assignments(void)
{
    Meters fromConstant = 1.0;
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:11: warning 632: strong type mismatch: assigning '<non-strong>' to 'Meters' in context 'initialization'{{$}}
    m = s;
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:6: warning 632: strong type mismatch: assigning 'Seconds' to 'Meters' in context 'assignment'{{$}}
// CHECK-NEXT: {{^}}:0:0: supplemental 892: did you mean to multiply by a factor of type 'Velocity'?{{$}}
// CHECK: {{^}}strong-assignments.c:[[@LINE-3]]:6: warning 633: strong type mismatch: extracting 'Seconds' into 'Meters' in context 'assignment'{{$}}
    take(s);
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:9: warning 632: strong type mismatch: assigning 'Seconds' to 'Meters' in context 'call'{{$}}
// CHECK-NEXT: {{^}}:0:0: supplemental 892: did you mean to multiply by a factor of type 'Velocity'?{{$}}
// CHECK: {{^}}strong-assignments.c:[[@LINE-3]]:9: warning 633: strong type mismatch: extracting 'Seconds' into 'Meters' in context 'call'{{$}}
    Meters product = m * s;
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:11: warning 632: strong type mismatch: assigning 'Meters*Seconds' to 'Meters' in context 'initialization'{{$}}
// CHECK-NEXT: {{^}}:0:0: supplemental 892: did you mean to multiply by a factor of type 'Frequency'?{{$}}
    Velocity speed = m / s;
    Seconds t = m;
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:12: warning 632: strong type mismatch: assigning 'Meters' to 'Seconds' in context 'initialization'{{$}}
// CHECK-NEXT: {{^}}:0:0: supplemental 892: did you mean to divide by a factor of type 'Velocity'?{{$}}
// CHECK: {{^}}strong-assignments.c:[[@LINE-3]]:12: warning 633: strong type mismatch: extracting 'Meters' into 'Seconds' in context 'initialization'{{$}}
    double plain = m;
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:11: warning 633: strong type mismatch: extracting 'Meters' into '<non-strong>' in context 'initialization'{{$}}
    Length total = m;
    m = total;
    m = dist;
    dist = m;
    i = a[i];
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:8: warning 637: strong type mismatch: '<non-strong>' is not an acceptable index type for 'Row' (expected 'Idx'){{$}}
    i = a[(Idx)1];
    i = a[3];
// CHECK: {{^}}strong-assignments.c:[[@LINE-1]]:8: warning 637: strong type mismatch: '<non-strong>' is not an acceptable index type for 'Row' (expected 'Idx'){{$}}
    (void)fromConstant; (void)product; (void)speed; (void)t; (void)plain;
}
