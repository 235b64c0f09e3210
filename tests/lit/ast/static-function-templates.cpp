// A static function template is referenced through any of its specializations, whether the
// call names the template arguments or deduces them; one never used gives 528.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' static-function-templates.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 528:' %s

template <class T> static T explicitArgs(T v) { return v; }
template <class T> static T deduced(T v) { return v; }
template <class T> static T neverUsed(T v) { return v; }
// CHECK: {{^}}static-function-templates.cpp:7:28: warning 528: static symbol 'neverUsed' not referenced{{$}}
template <class T> static T onlySpecialized(T v) { return v; }
template <> int onlySpecialized<int>(int v) { return v + 1; }

int main() { return (int)explicitArgs<long>(3) + deduced(4) + onlySpecialized(5); }
