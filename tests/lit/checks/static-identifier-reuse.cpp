// In C++: names with internal linkage count as well; a function template and the function
// it declares are one entity, and instantiations are never reported.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e9103 +e891 -unit_check static-identifier-reuse.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9103:' --implicit-check-not=' 891:' %s

namespace {
int hidden;
}
template <class T> static T twice(T t) { return t + t; }
int use() { return twice(1) + twice(2L); }
struct Holder {
  static int twice;
  int hidden;
};
void local() {
  struct hidden {};
// CHECK: {{^}}static-identifier-reuse.cpp:[[@LINE-1]]:9: note 9103: identifier 'hidden' with static storage is reused{{$}}
// CHECK-NEXT: {{^}}static-identifier-reuse.cpp:6:4: supplemental 891: other name declared here{{$}}
}
