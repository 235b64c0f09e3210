// C++ conditions: bool values, conversion operators, condition variables, dependent
// code (9177, 9178) and case labels of enumerations (408).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9177 +e9178 +e408 boolean-conditions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9177:' --implicit-check-not=' 9178:' --implicit-check-not=' 408:' %s

struct Implicit { operator bool() const; };
struct Explicit { explicit operator bool() const; };
int f();
enum class Color { Red, Green };
enum class Other { Green2 };
enum Plain { P0, P1 };

int conditions(int n, bool b, Implicit i, Explicit e)
{
    int r = 0;
    if (n)
// CHECK: {{^}}boolean-conditions.cpp:[[@LINE-1]]:8: note 9177: condition of 'if' statement has non-Boolean type 'int'{{$}}
        r++;
    if (b)
        r++;
    if (n != 0)
        r++;
    if (static_cast<bool>(n))
        r++;
    if (int x = f())
        r += x;
    if (i)
// CHECK: {{^}}boolean-conditions.cpp:[[@LINE-1]]:8: note 9177: condition of 'if' statement has non-Boolean type 'const Implicit'{{$}}
        r++;
    if (e)
        r++;
    r = i ? 1 : 2;
// CHECK: {{^}}boolean-conditions.cpp:[[@LINE-1]]:8: note 9178: predicate of conditional operator has non-Boolean type 'const Implicit'{{$}}
    r = b ? 1 : 2;
    return r;
}

template <typename T> int dependent(T t) { return t ? 1 : 0; }

int cases(Plain p, int k)
{
    switch (p) {
    case P0:
        return 0;
    case 1:
        return 1;
    }
// CHECK: {{^}}boolean-conditions.cpp:[[@LINE-3]]:9: warning 408: case expression type ('int') differs from switch expression type ('Plain'){{$}}
    switch (k) {
    case P1:
        return 2;
    }
    return dependent(k);
}
