// Function declarations in templates: a template parameter is named as written (9403);
// deduction guides are no functions to judge.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -std=c++17 -e686 -w0 +e9401 +e9402 +e9403 +e579 function-declarations-templates.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9401:' --implicit-check-not=' 9402:' --implicit-check-not=' 9403:' --implicit-check-not=' 579:' %s

template <typename T> void pair_of(const T a, T b);
// CHECK: {{^}}function-declarations-templates.cpp:[[@LINE-1]]:46: note 9403: function 'pair_of' parameter 2 has same unqualified type ('T') as previous parameter{{$}}
template <typename T> struct Holder { Holder(T); };
template <typename T> Holder(T, T, void *) -> Holder<T>;
template <typename T> Holder(T, char, ...) -> Holder<T>;
