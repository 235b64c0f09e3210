// Member functions declared in their class and defined outside it: parameters compared
// pairwise; templates as written are not judged.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e2418 +e891 '-strong(A,Meters,Seconds)' strong-declarations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 2418:' --implicit-check-not=' 891:' %s

typedef double Meters, Seconds;
struct Clock {
  Meters advance(Seconds by);
  Meters reset(Meters to);
};
Meters Clock::advance(Meters by) { return by; }
// CHECK: {{^}}strong-declarations.cpp:[[@LINE-1]]:22: warning 2418: declaration of symbol 'by' with strong type 'Meters' conflicts with previous declaration with strong type 'Seconds'{{$}}
// CHECK: {{^}}strong-declarations.cpp:[[@LINE-5]]:25: supplemental 891: previous declaration is here{{$}}
Meters Clock::reset(Meters to) { return to; }
template <typename T> T twice(T v);
template <typename T> T twice(T v) { return v + v; }
