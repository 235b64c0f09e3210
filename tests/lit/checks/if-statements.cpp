// A discarded then-branch of an `if constexpr` is the front end's empty block, not the
// writer's body; chains inside template instantiations are judged in the template.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9012 +e548 +e9013 +e9063 +e891 if-statements.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9012:' --implicit-check-not=' 548:' --implicit-check-not=' 9013:' --implicit-check-not=' 9063:' --implicit-check-not=' 891:' %s

void f();

template <int N> void pick()
{
    if constexpr (N == 1) {
        f();
    } else
        f();
// CHECK: {{^}}if-statements.cpp:[[@LINE-1]]:8: note 9012: body should be a compound statement{{$}}
    if (N) {
// CHECK: {{^}}if-statements.cpp:[[@LINE-1]]:4: note 9013: no 'else' at end of 'if ... else if' chain{{$}}
// CHECK: {{^}}if-statements.cpp:[[@LINE+2]]:6: supplemental 891: final 'else if' is here{{$}}
        f();
    } else if (N > 1) {
        f();
    }
}

void use()
{
    pick<1>();
    pick<2>();
}
