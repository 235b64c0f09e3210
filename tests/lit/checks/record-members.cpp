// Anonymous structures in C++ without +fas (1504), data after an incomplete array (157).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1504 +e9040 record-members.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1504:' --implicit-check-not=' 9040:' %s
// RUN: cd %S && %tarvex -h1 -e686 -w0 '-width(0)' +fas '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1504 record-members.cpp 2>&1 | FileCheck --implicit-check-not=' 1504:' --check-prefix=ALLOWED %s

struct U { struct { int c; }; union { int d; float e; }; };
// CHECK: {{^}}record-members.cpp:[[@LINE-1]]:11: warning 1504: anonymous structure declaration without the '+fas' option{{$}}
struct Hack { int n; char d[1]; };  /* no struct hack in C++ */
// ALLOWED-NOT: 1504
