// C++ forms: Boolean literals, condition variables, constexpr if and instantiations.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e506 +e716 +e717 constant-conditions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 506:' --implicit-check-not=' 716:' --implicit-check-not=' 717:' %s

void g(int);

void literals()
{
    while (true) { g(1); }
// CHECK: {{^}}constant-conditions.cpp:[[@LINE-1]]:11: info 716: infinite loop via while{{$}}
    while (int n = 3) { g(n); }
    g(true ?: 2);
// CHECK: {{^}}constant-conditions.cpp:[[@LINE-1]]:6: warning 506: constant value used in Boolean context (conditional operator condition){{$}}
    while (int n = 0) { g(n); }
// CHECK: {{^}}constant-conditions.cpp:[[@LINE-1]]:19: warning 506: constant value used in Boolean context (while statement condition){{$}}
    if (int n = 3) g(n);
// CHECK: {{^}}constant-conditions.cpp:[[@LINE-1]]:16: warning 506: constant value used in Boolean context (if statement condition){{$}}
    if constexpr (sizeof(int) == 4) g(2);
}

// Reported once in the template, not again for each instantiation; a condition that
// depends on the template's parameter is not judged.
template <typename T> void each(T t)
{
    if (sizeof(int) == 4) g(t);
// CHECK: {{^}}constant-conditions.cpp:[[@LINE-1]]:8: warning 506: constant value used in Boolean context (if statement condition){{$}}
    if (sizeof(T) == 4) g(t);
}
void use() { each(1); each('c'); }
