// Dimensional strong types: products and quotients join, sums of different dimensions do not.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e639 '-strong(AJd,Meters,Seconds)' strong-dimensions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 639:' %s

typedef double Meters, Seconds;
Meters m; Seconds s;
double f(void) { return m * s + m; }
// CHECK: {{^}}strong-dimensions.c:[[@LINE-1]]:30: warning 639: strong type mismatch: cannot join 'Meters*Seconds' and 'Meters' using operator '+'{{$}}
double g(void) { return m / s * s + m; }
