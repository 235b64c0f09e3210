// The hidden iterator of a range-based for statement is incremented without 9017; a
// pointer the user increments is reported.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e9017 pointer-conversions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9017:' %s
int sum() {
  int v[3] = {1, 2, 3};
  int total = 0;
  for (auto x : v)
    total += x;
  int *p = v;
  p++;
// CHECK: {{^}}pointer-conversions.cpp:[[@LINE-1]]:2: note 9017: incrementing pointer{{$}}
  return total + *p;
}
